#include "platform/registry/PrivateProfile.h"
#include "platform/codepage/CodePage.h"

#include <QFile>
#include <QLockFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace profile {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QStringView trimBlanks(QStringView s)
{
    while (!s.isEmpty() && isBlank(s.front()))
        s = s.mid(1);
    while (!s.isEmpty() && isBlank(s.back()))
        s.chop(1);
    return s;
}

// Settings files written by us are UTF-8; older ones are in the ANSI code page. Each line is
// decoded on its own: one stray ANSI byte (a line pasted in by hand) must not turn the UTF-8
// text around it into ANSI, or the next save would write every umlaut double-encoded.
QString decodeLine(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return codepage::fromAnsi(bytes.toByteArray());
}

QString decode(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    qsizetype from = 0;
    while (from < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', from);
        end = end < 0 ? bytes.size() : end + 1;
        text += decodeLine(QByteArrayView(bytes).sliced(from, end - from));
        from = end;
    }
    return text;
}

// "[ name ]" -> "name"; an empty optional for a line that opens no section.
std::optional<QStringView> sectionName(QStringView line)
{
    line = trimBlanks(line);
    if (!line.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = line.indexOf(u']');
    if (close < 0)
        return std::nullopt;
    return trimBlanks(line.mid(1, close - 1));
}

std::optional<std::pair<QStringView, QStringView>> keyValue(QStringView line)
{
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return std::nullopt;
    return std::pair {trimBlanks(line.left(eq)), line.mid(eq + 1)};
}

qint64 &writeLimit()
{
    static qint64 limit = -1;
    return limit;
}

// All bytes written and flushed, or false; the test limit stands in for a full disk.
bool writeAll(QFileDevice &file, const QByteArray &bytes)
{
    const qint64 limit = writeLimit();
    if (limit >= 0 && bytes.size() > limit) {
        file.write(bytes.left(limit));
        file.flush();
        return false;
    }
    return file.write(bytes) == bytes.size() && file.flush();
}

// Replaces the file's contents through a temporary file renamed into place, so a full disk
// leaves the old file as it was. Where the folder takes no new file but the file itself may be
// written (a settings file beside the program), it is written in place without truncating
// first, and the old bytes go back when the new ones do not fit.
bool replaceContents(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        if (!writeAll(file, bytes)) {
            file.cancelWriting();
            file.commit();
            return false;
        }
        return file.commit();
    }
    QFile inPlace(path);
    if (!inPlace.open(QIODevice::ReadWrite))
        return false;
    const QByteArray old = inPlace.readAll();
    if (!inPlace.seek(0) || !writeAll(inPlace, bytes)) {
        inPlace.seek(0);
        inPlace.write(old);
        inPlace.flush();
        inPlace.resize(old.size());
        return false;
    }
    return inPlace.resize(bytes.size());
}

QStringList readLines(const QString &filePath, QString *lineEnd)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString all = decode(file.readAll());
    if (lineEnd)
        *lineEnd
            = all.contains(QStringLiteral("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QStringList lines = all.split(u'\n');
    for (QString &l : lines)
        if (l.endsWith(u'\r'))
            l.chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

QString readString(const QString &section, const QString &key, const QString &def,
    const QString &filePath, int bufferSize)
{
    QString result = trimBlanks(def).toString();
    const QStringList lines = readLines(filePath, nullptr);
    bool inSection = false;
    for (const QString &line : lines) {
        if (const auto name = sectionName(line)) {
            inSection = name->compare(trimBlanks(section), Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const auto kv = keyValue(line);
        if (!kv || kv->first.compare(trimBlanks(key), Qt::CaseInsensitive) != 0)
            continue;
        QStringView value = trimBlanks(kv->second);
        if (value.size() >= 2
            && ((value.front() == u'"' && value.back() == u'"')
                || (value.front() == u'\'' && value.back() == u'\'')))
            value = value.mid(1, value.size() - 2);
        result = value.toString();
        break;
    }
    if (bufferSize > 0 && result.size() > bufferSize - 1)
        result.truncate(bufferSize - 1);
    return result;
}

namespace {

// Whether the section holds the key with exactly this value.
bool storedAlready(
    const QStringList &lines, const QString &section, const QString &key, const QString &value)
{
    bool inSection = false;
    for (const QString &l : lines) {
        if (const auto name = sectionName(l)) {
            if (inSection)
                return false;
            inSection = name->compare(trimBlanks(section), Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const auto kv = keyValue(l);
        if (kv && kv->first.compare(trimBlanks(key), Qt::CaseInsensitive) == 0)
            return kv->second == value;
    }
    return false;
}

} // namespace

bool writeString(
    const QString &section, const QString &key, const QString &value, const QString &filePath)
{
    if (filePath.isEmpty() || key.trimmed().isEmpty())
        return false;
    // A line break or '=' in a name would write a line that reads back as other keys or
    // sections; such names are refused rather than stored under a different meaning.
    const auto hasBreak = [](const QString &s) {
        return s.contains(u'\n') || s.contains(u'\r') || s.contains(u'=');
    };
    if (hasBreak(key) || hasBreak(section) || section.contains(u']')
        || trimBlanks(key).startsWith(u'['))
        return false;
    // A line break would end the value and let the rest stand as lines of their own.
    QString safeValue = value;
    safeValue.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    safeValue.replace(u'\r', u' ');
    safeValue.replace(u'\n', u' ');

    const QString newLine = trimBlanks(key).toString() + u'=' + safeValue;
    // A value stored already is not written again (nor locked for): each write replaces the
    // whole file, and the options dialog stores every setting on each Apply.
    if (storedAlready(readLines(filePath, nullptr), section, key, safeValue))
        return true;

    QLockFile lock(filePath + QStringLiteral(".lock"));
    lock.tryLock(5000);
    QString lineEnd = QStringLiteral("\n");
    QStringList lines = readLines(filePath, &lineEnd);

    qsizetype sectionAt = -1; // index of the section's header line
    qsizetype lastEntry = -1; // last non-blank line of the section
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (const auto name = sectionName(lines[i])) {
            if (sectionAt >= 0)
                break;
            if (name->compare(trimBlanks(section), Qt::CaseInsensitive) == 0)
                sectionAt = lastEntry = i;
            continue;
        }
        if (sectionAt < 0)
            continue;
        if (!trimBlanks(lines[i]).isEmpty())
            lastEntry = i;
        const auto kv = keyValue(lines[i]);
        if (kv && kv->first.compare(trimBlanks(key), Qt::CaseInsensitive) == 0) {
            lines[i] = newLine;
            sectionAt = -2; // done
            break;
        }
    }
    if (sectionAt >= 0) {
        lines.insert(lastEntry + 1, newLine);
    } else if (sectionAt == -1) {
        lines.append(u'[' + trimBlanks(section).toString() + u']');
        lines.append(newLine);
    }

    return replaceContents(filePath, (lines.join(lineEnd) + lineEnd).toUtf8());
}

void setWriteLimitForTests(qint64 bytes)
{
    writeLimit() = bytes;
}

} // namespace profile
