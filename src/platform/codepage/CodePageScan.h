// The code page of a byte text nobody named: UTF-8 when the bytes are valid UTF-8 (and not
// plain ASCII), else whichever of Windows-1252 (which reads Latin-1 alike), CP437 and CP850
// the bytes read as: letters inside words, box lines next to box lines, degrees and fractions
// next to numbers. Files, archive entries and the clipboard all go through this one decision.
#pragma once

#include "platform/codepage/CodePage.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace codepage {

enum class TextEncoding { Utf8, Ansi, Oem437, Oem850 };

// Decides the code page from the bytes fed in, chunk by chunk (a file need not be held whole).
class CodePageScan {
public:
    // oem: the DOS code page taken when the bytes do not tell CP437 from CP850.
    explicit CodePageScan(OemCodePage oem);

    void feed(const char *data, qint64 n);
    TextEncoding finish();
    // After finish: how well the bytes read in a single-byte code page (higher is better).
    qint64 scoreOf(TextEncoding encoding) const;
    // After finish: no byte sequence broke the UTF-8 rules (plain ASCII is valid too).
    bool validUtf8() const { return m_utf8 && m_need == 0; }

private:
    void utf8Step(unsigned char c);
    void score(unsigned char p, unsigned char c, unsigned char n);

    OemCodePage m_oem;
    const char16_t (&m_chars)[3][256]; // Windows-1252, CP437, CP850
    qint64 m_score[3] {};
    unsigned char m_a = '\n';
    unsigned char m_b = '\n';
    bool m_utf8 = true;
    bool m_ascii = true;
    int m_need = 0;
    unsigned char m_lo = 0x80;
    unsigned char m_hi = 0xBF;
};

TextEncoding detectEncoding(QByteArrayView bytes, OemCodePage oem);
// The bytes read in the given code page (a UTF-8 byte-order mark is dropped).
QString decode(const QByteArray &bytes, TextEncoding encoding);
// A text whose code page nobody wrote down: UTF-8 when it reads as such, else Windows or DOS,
// whichever the bytes read as (oemDefault when they do not tell CP437 from CP850).
QString decodeUnknown(const QByteArray &bytes, OemCodePage oemDefault);

} // namespace codepage
