// Table-driven conversions between Unicode and the single-byte code pages of DOS-era files:
// ANSI (Windows-1252) and OEM (CP850 by default, CP437 when chosen).
//
// A "byte text" is a QString in which every character stands for one byte: the character
// whose Windows-1252 code is that byte. The five bytes Windows-1252 leaves undefined (81, 8D,
// 8F, 90, 9D) stand for the C1 controls of the same code, so every byte has exactly one
// character and byte texts round-trip.
#pragma once

#include <QByteArray>
#include <QString>

namespace codepage {

enum class OemCodePage { Cp850, Cp437 };

// The OEM code page of this installation (CP850 unless set otherwise at start-up).
OemCodePage oemCodePage();
void setOemCodePage(OemCodePage cp);

// One byte to its character and back. toAnsiByte gives -1 for a character without a byte.
QChar ansiChar(unsigned char byte);
int toAnsiByte(QChar c);
QChar oemChar(unsigned char byte, OemCodePage cp);
int toOemByte(QChar c, OemCodePage cp);

// The ANSI byte of a character, substituting the base letter for accented letters outside
// Windows-1252 (Ā -> A, ş -> s) and '?' for anything else, as Windows' best fit does.
unsigned char toAnsiByteBestFit(QChar c);

QString fromAnsi(const QByteArray &bytes);
// A text whose encoding nobody wrote down: UTF-8 when it reads as such, else ANSI.
QString fromUtf8OrAnsi(const QByteArray &bytes);
QByteArray toAnsi(const QString &text); // best fit for characters outside the code page
QString fromOem(const QByteArray &bytes);
QString fromOem(const QByteArray &bytes, OemCodePage cp);
QByteArray toOem(const QString &text); // '?' for characters outside the code page
QByteArray toOem(const QString &text, OemCodePage cp);

// Byte texts: the byte behind each character and back (characters that are no byte of the
// ANSI code page are written with their best-fit byte).
QByteArray byteTextToBytes(const QString &byteText);
inline QString bytesToByteText(const QByteArray &bytes)
{
    return fromAnsi(bytes);
}

// Reads a text whose bytes (in ANSI view) are OEM bytes: every character that is an ANSI
// byte is decoded as that OEM byte; other characters stay as they are.
QString oemViewToText(const QString &ansiView);
// The reverse: the text written in the OEM code page, each byte shown as its ANSI character.
// Characters the OEM code page lacks stay as they are, so nothing is dropped silently.
QString textToOemView(const QString &text);
// The text with a plain stand-in for every character the OEM code page lacks ("„" -> '"',
// "–" -> '-', "ő" -> 'o', else '?'): written as it stands, such a character would become its
// ANSI byte, which the OEM code page reads as another letter. replaced is set when one was.
QString withOemStandIns(const QString &text, OemCodePage cp, bool *replaced = nullptr);

// UTF-8 as a byte text and back. decodeUtf8ByteText decodes every well-formed multi-byte
// sequence and keeps all other characters as they stand.
QString utf8ByteText(const QString &text);
QString decodeUtf8ByteText(const QString &byteText);

} // namespace codepage
