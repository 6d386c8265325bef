// The bytes of one recipe file handed out line by line. A file that is valid UTF-8 (and not
// plain ASCII) is read as UTF-8; any other file as Windows-1252 byte text, whose lines the
// session repairs when they read like DOS (OEM) text.
#pragma once

#include <QByteArray>
#include <QString>

class RecipeTextInput {
public:
    // binaryMode: CR and NUL bytes are dropped and the other control characters (TAB
    // excepted) read as blanks; only LF ends a line. Otherwise LF, CR or CR LF end a line.
    RecipeTextInput(QByteArray bytes, QString fileName, bool binaryMode = false);

    bool AtEnd() const { return m_pos >= m_bytes.size(); }
    // The next line decoded by the file's encoding; raw gives the undecoded bytes as byte
    // text (one character per byte), which the XML reader decodes itself.
    QString NextLine(bool raw);
    // The same into line, whose storage is reused for ANSI text.
    void NextLine(QString &line, bool raw);

    // The line handed out last, undecoded, as byte text.
    QString LastRawLine() const;
    bool IsUtf8() const { return m_utf8; }
    // The line handed out last needs no code-page repair and holds no "=" (ANSI files only).
    bool LastLinePlain() const { return m_lastPlain; }
    const QString &FileName() const { return m_fileName; }
    // Line number of the line handed out last (1-based).
    qint32 LineNumber() const { return m_line; }
    qint64 Position() const { return m_pos; }
    qint64 Length() const { return m_bytes.size(); }

private:
    QByteArray m_bytes;
    QString m_fileName;
    bool m_binary = false;
    bool m_utf8 = false;
    qint64 m_pos = 0;
    qint32 m_line = 0;
    qint64 m_lastStart = 0;
    qint64 m_lastEnd = 0;
    bool m_lastPlain = false;
};
