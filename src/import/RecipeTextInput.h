// The bytes of one recipe file handed out line by line. The code page is decided once per
// input from all its bytes: UTF-8 when it is valid UTF-8 (and not plain ASCII), else DOS (OEM,
// CP437 or CP850) or Windows-1252 (which reads Latin-1 files alike), whichever the bytes read
// as; UTF-16 with a byte-order mark (Notepad's "Unicode") is turned into UTF-8 and held whole.
// Other files are read in chunks, so memory does not grow with their size. NUL bytes are dropped
// and the other control characters (TAB excepted) read as blanks.
#pragma once

#include "platform/codepage/CodePageScan.h"

#include <QByteArray>
#include <QString>
#include <array>

class QIODevice;

class RecipeTextInput {
public:
    using Encoding = codepage::TextEncoding;

    // binaryMode: CR bytes are dropped too; only LF ends a line. Otherwise LF, CR or CR LF
    // end a line. oem: the DOS code page taken when the bytes do not tell CP437 from CP850.
    RecipeTextInput(QByteArray bytes, QString fileName, bool binaryMode = false,
        codepage::OemCodePage oem = codepage::oemCodePage());
    // Reads an open, seekable device: once through to decide the code page, then line by line.
    RecipeTextInput(QIODevice &device, QString fileName, bool binaryMode = false,
        codepage::OemCodePage oem = codepage::oemCodePage());

    // Reads on from the device when the window is used up.
    bool AtEnd() { return m_pos >= m_end && !refill(); }
    // The next line decoded by the input's code page; raw gives the undecoded bytes as byte
    // text (one character per byte), which the XML reader decodes itself.
    QString NextLine(bool raw);
    // The same into line, whose storage is reused.
    void NextLine(QString &line, bool raw);

    // The line handed out last, undecoded, as byte text.
    QString LastRawLine() const;
    // Whether a later line holds text (ASCII, any case) as the undecoded lines give it (in the
    // binary mode without their CR and NUL bytes). The rest of a device is read and the device
    // put back where it was.
    bool HoldsAhead(QLatin1String text);
    bool IsUtf8() const { return m_encoding == Encoding::Utf8; }
    // The code page the lines are decoded in now.
    Encoding LineEncoding() const { return m_encoding; }
    // The code page the bytes of the whole input read as.
    Encoding FileEncoding() const { return m_fileEncoding; }
    // The code page of the recipe that starts here (up to its end line): the input's own,
    // unless the recipe's bytes are valid UTF-8 or read clearly better in another single-byte
    // code page (a Windows recipe pasted into a DOS archive, or the other way round).
    Encoding RecipeEncoding(codepage::OemCodePage oem);
    // Decodes the lines from here on in the given code page (a part of the input whose writer
    // named its code page); FileEncoding() goes back to the input's own. The no-break space of
    // the DOS code pages (byte FF) reads as a blank, as DOS editors meant it, except in our
    // own files (ownMarks), whose writer marks lines with it.
    void UseEncoding(Encoding encoding, bool ownMarks = false);
    // Some byte sequence of the input is not valid UTF-8 (plain ASCII is valid).
    bool HasInvalidUtf8() const { return m_invalidUtf8; }
    // The encoding an XML declaration at the start names ("UTF-8" when it names none); empty
    // without a declaration.
    const QString &XmlEncoding() const { return m_xmlEncoding; }
    // The line handed out last holds no "=" (and so no mail escape).
    bool LastLinePlain() const { return m_lastPlain; }
    const QString &FileName() const { return m_fileName; }
    // Line number of the line handed out last (1-based).
    qint32 LineNumber() const { return m_line; }
    qint64 Position() const { return m_base + m_pos; }
    qint64 Length() const { return m_length; }

private:
    void setEncoding(Encoding encoding);
    bool refillPossible() const { return m_device && !m_deviceDone; }
    // Reads more of the device behind what is left; false when nothing more came.
    bool refill();
    // The bounds of the next line in the buffer (refilling as needed) and the position after
    // its end.
    void nextLineBounds(qint64 &start, qint64 &end);
    void decodeInto(QString &line, const char *data, qint64 n, bool raw);

    QByteArray m_bytes; // the whole input, or the window of the device being read
    QIODevice *m_device = nullptr;
    bool m_deviceDone = true;
    QString m_fileName;
    bool m_binary = false;
    Encoding m_encoding = Encoding::Ansi;
    Encoding m_fileEncoding = Encoding::Ansi;
    bool m_ownMarks = false;
    bool m_invalidUtf8 = false;
    QString m_xmlEncoding;
    // The character of each byte; 0 for a byte that is dropped (NUL).
    std::array<char16_t, 256> m_table {};
    qint64 m_base = 0; // input offset of m_bytes[0]
    qint64 m_pos = 0;
    qint64 m_end = 0; // valid bytes in m_bytes
    qint64 m_length = 0;
    qint32 m_line = 0;
    qint64 m_lastStart = 0;
    qint64 m_lastEnd = 0;
    bool m_lastPlain = false;
};
