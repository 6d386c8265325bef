/*
 * Writes the editor's document to a file and reads one back, as RTF or plain text. Saving goes by
 * the file name, loading by the first bytes, so a ".txt" file that holds RTF is still read as RTF.
 * LoadTextFile relies on DecodeTextFile both for that decision and for the plain text.
 */
#include "editor/TextFiles.h"

#include "common/FileErrors.h"
#include "platform/codepage/CodePage.h"
#include "platform/richtext/Rtf.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextDocument>

namespace editor {

TextFileFormat FormatForFileName(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("txt") || suffix == QLatin1String("ini"))
        return TextFileFormat::Plain;
    return TextFileFormat::Rtf;
}

bool SaveTextFile(const QTextDocument &doc, const QString &path, QString *error)
{
    const QByteArray bytes = FormatForFileName(path) == TextFileFormat::Plain
        ? doc.toPlainText().toUtf8()
        : richtext::WriteRtf(&doc).toLatin1(); // the writer's RTF is 7-bit
    QSaveFile file(path);
    QString cause;
    if (SaveWhole(file, bytes, cause))
        return true;
    if (error)
        *error = cause;
    return false;
}

QString DecodeTextFile(const QByteArray &bytes, bool *isRtf)
{
    const bool rtf = richtext::LooksLikeRtf(QString::fromLatin1(bytes.left(5)));
    if (isRtf)
        *isRtf = rtf;
    if (rtf)
        return QString::fromLatin1(bytes); // one character per byte, read by the RTF reader
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // One invalid sequence, such as a lone byte 0xFC, is enough to have the whole file read again
    // in the ANSI code page, not just the bad bytes.
    if (utf8.hasError())
        text = codepage::fromAnsi(bytes);
    // A byte order mark left at the front would become an invisible first character of the text.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

bool LoadTextFile(const QString &path, QTextDocument *doc, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    bool rtf = false;
    const QString text = DecodeTextFile(bytes, &rtf);
    if (rtf)
        return richtext::ReadRtf(bytes, doc);
    QString plain = text;
    // The pairs go first; replacing single CRs first would turn each CR LF into two line breaks.
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    plain.replace(u'\r', u'\n');
    doc->setPlainText(plain);
    return true;
}

} // namespace editor
