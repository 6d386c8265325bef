/*
 * Keeps the umlaut exclusion words in a file beside the settings file and, in upper case and
 * joined by commas, in appContext().UmlautExclusionList. LoadUmlautList first decides whether a
 * newer default file may replace the user's list, then reads the list into memory. The editor gets
 * its text from memory, and SaveUmlautList writes the file before it changes memory. Two checksums
 * in the settings remember which default was copied and which one the user was told about.
 */
#include "options/UmlautList.h"

#include "common/AppContext.h"
#include "common/FileErrors.h"
#include "common/IdLists.h"
#include "common/Settings.h"
#include "platform/codepage/CodePage.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <algorithm>

namespace options {

namespace {

const QString kCopiedKey = QStringLiteral("UmlautListDefaultChecksum");
const QString kToldKey = QStringLiteral("UmlautListNewerDefaultTold");

QString checksum(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    QString cause;
    if (SaveWhole(file, bytes, cause))
        return true;
    if (error)
        *error = cause;
    return false;
}

QString upperList(const QStringList &words)
{
    QStringList upper;
    for (const QString &word : words)
        upper << word.toUpper();
    return upper.join(u',');
}

} // namespace

QStringList SplitUmlautWords(QString text)
{
    // The text is taken by value because GetToken uses it up piece by piece, which is also what
    // ends the loop.
    QStringList words;
    while (!text.isEmpty()) {
        QString piece = GetToken(text, QStringLiteral(","), true).toString().trimmed();
        const qsizetype cr = piece.indexOf(u'\r');
        const qsizetype lf = piece.indexOf(u'\n');
        const qsizetype cut = cr < 0 ? lf : lf < 0 ? cr : std::min(cr, lf);
        if (cut >= 0)
            piece.truncate(cut);
        if (!piece.isEmpty())
            words << piece;
    }
    return words;
}

// Binary order puts "Z" before "a" and "ä" after "z". Duplicates are kept.
QStringList SortedUmlautWords(const QString &text)
{
    QStringList words = SplitUmlautWords(text);
    // QString's operator< compares UTF-16 code units: binary order.
    std::stable_sort(words.begin(), words.end());
    return words;
}

QString UmlautListPath()
{
    const QString &settings = appContext().SettingsFilePath;
    // Replaces the last three characters, so the settings path must end in a three-letter
    // extension: "X.INI" becomes "X.UML".
    return settings.left(settings.size() - 3) + QStringLiteral("UML");
}

QString ReadUmlautListText(const QString &path)
{
    const QByteArray bytes = fileBytes(path);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    // The byte 0xFC, an ANSI "ü", cannot occur in UTF-8, so a list containing it is decoded again
    // as ANSI.
    return utf8.hasError() ? codepage::fromAnsi(bytes) : text;
}

QString UmlautEditorText()
{
    return SortedUmlautWords(appContext().UmlautExclusionList).join(QStringLiteral("\r\n"));
}

bool SaveUmlautList(const QString &editedText, QString *error)
{
    const QStringList words = SortedUmlautWords(editedText);
    QByteArray bytes;
    for (const QString &word : words)
        bytes += word.toUtf8() + "\r\n";
    // After a failed write the list in memory stays as it was.
    if (!writeFile(UmlautListPath(), bytes, error))
        return false;
    appContext().UmlautExclusionList = upperList(words);
    return true;
}

UmlautListLoad LoadUmlautList(const QString &defaultPath)
{
    UmlautListLoad load;
    load.defaultPath = defaultPath;
    const QString listPath = UmlautListPath();
    const QFileInfo own(listPath);
    const QFileInfo shipped(defaultPath);
    // Compared in upper case, so paths that differ only in case count as one file and the default
    // is not copied onto itself.
    const bool samePath = QDir::cleanPath(own.absoluteFilePath()).toUpper()
        == QDir::cleanPath(shipped.absoluteFilePath()).toUpper();
    if (shipped.exists() && !samePath) {
        const bool newer = own.exists() && own.lastModified() < shipped.lastModified();
        if (!own.exists() || newer) {
            const QByteArray defaultBytes = fileBytes(defaultPath);
            const QString defaultSum = checksum(defaultBytes);
            // A list that still has the checksum of the default copied last was not edited, so
            // replacing it loses nothing.
            const bool untouched = !own.exists()
                || checksum(fileBytes(listPath))
                    == GetSetting(QString(), kCopiedKey, QString(), true);
            if (untouched) {
                if (writeFile(listPath, defaultBytes, nullptr)) {
                    // Recorded only after a successful copy; after a failure the next load tries
                    // again.
                    SaveSetting(QString(), kCopiedKey, defaultSum, true);
                    load.defaultCopied = true;
                }
            } else if (GetSetting(QString(), kToldKey, QString(), true) != defaultSum) {
                // Remembering this default's checksum means the user is told once for each
                // different default.
                SaveSetting(QString(), kToldKey, defaultSum, true);
                load.newerDefaultKept = true;
            }
        }
    }
    QStringList words;
    // Asks the disk again, since the QFileInfo above may have cached that the list was missing
    // before the copy.
    if (QFileInfo::exists(listPath))
        words = SplitUmlautWords(ReadUmlautListText(listPath));
    appContext().UmlautExclusionList = upperList(words);
    return load;
}

} // namespace options
