#include "import/RecipeTextInput.h"

#include "platform/codepage/CodePage.h"

#include <QStringDecoder>

namespace {

bool isUtf8Text(const QByteArray &bytes)
{
    bool ascii = true;
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

// Windows-1252 bytes as text: Latin-1 but for the bytes 80 to 9F. plain tells whether the
// line is pure ASCII without "=".
QString ansiText(QByteArrayView bytes, bool *plain = nullptr)
{
    QString s = QString::fromLatin1(bytes);
    bool ascii = true;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x80) {
            ascii = false;
            if (c < 0xA0)
                s[i] = codepage::ansiChar(c);
        } else if (c == '=') {
            ascii = false;
        }
    }
    if (plain)
        *plain = ascii;
    return s;
}

} // namespace

RecipeTextInput::RecipeTextInput(QByteArray bytes, QString fileName, bool binaryMode)
    : m_bytes(std::move(bytes))
    , m_fileName(std::move(fileName))
    , m_binary(binaryMode)
{
    m_utf8 = isUtf8Text(m_bytes);
    if (m_utf8 && m_bytes.startsWith("\xEF\xBB\xBF"))
        m_pos = 3;
}

QString RecipeTextInput::NextLine(bool raw)
{
    const qint64 n = m_bytes.size();
    if (m_pos >= n)
        return {};
    ++m_line;
    m_lastPlain = false;
    const char *data = m_bytes.constData();
    qint64 end = m_pos;
    m_lastStart = m_pos;
    QByteArray line;
    if (m_binary) {
        while (end < n && data[end] != '\n')
            ++end;
        line.reserve(end - m_pos);
        for (qint64 i = m_pos; i < end; ++i) {
            const unsigned char c = static_cast<unsigned char>(data[i]);
            if (c == '\r' || c == 0)
                continue;
            line.append(c < 32 && c != '\t' ? ' ' : static_cast<char>(c));
        }
        m_lastEnd = end;
        m_pos = end < n ? end + 1 : end;
    } else {
        while (end < n && data[end] != '\n' && data[end] != '\r')
            ++end;
        const qint64 start = m_pos;
        m_lastEnd = end;
        m_pos = end;
        if (m_pos < n) {
            // CR LF is one line end; a lone CR or LF ends the line too.
            if (data[m_pos] == '\r' && m_pos + 1 < n && data[m_pos + 1] == '\n')
                m_pos += 2;
            else
                ++m_pos;
        }
        if (m_utf8 && !raw)
            return QString::fromUtf8(data + start, end - start);
        return ansiText(QByteArrayView(data + start, end - start), &m_lastPlain);
    }
    if (m_utf8 && !raw)
        return QString::fromUtf8(line);
    return ansiText(line, &m_lastPlain);
}

QString RecipeTextInput::LastRawLine() const
{
    return ansiText(m_bytes.mid(m_lastStart, m_lastEnd - m_lastStart));
}
