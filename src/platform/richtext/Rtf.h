// RTF in and out of a QTextDocument: the rich-text box's RTF content. Covers
// what recipe texts use: paragraphs with alignment, indents and spacing, bullet and numbered
// paragraphs, bold/italic/underline/strike, fonts and sizes, colours, tabs, line breaks,
// Unicode and code-page escapes and embedded PNG/JPEG/BMP pictures. Unknown groups are skipped.
#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace richtext {

// Limits that keep hostile input from exhausting the stack or memory.
constexpr int kMaxGroupDepth = 256;
constexpr qint64 kMaxPicturePixels = 40'000'000; // one picture
constexpr qint64 kMaxDocumentPixels = 80'000'000; // all pictures of one document

// QTextFormat properties under which a picture read from RTF keeps its original bytes and
// kind ("png", "jpg", "bmp"), so writing it again does not re-encode it.
constexpr int kPictureDataProperty = 0x100000 + 1; // QTextFormat::UserProperty + 1
constexpr int kPictureTypeProperty = 0x100000 + 2;

// True when the text starts with "{\rtf" in any letter case.
bool LooksLikeRtf(const QString &text);

// Replaces the document's content with the RTF text. Characters of the text are taken as they
// stand (a text from the database is already Unicode). Returns false, leaving the document
// empty, when the text is not RTF.
bool ReadRtf(const QString &rtf, QTextDocument *doc);
// Same for RTF bytes from a file: bytes above 127 are read in the document's ANSI code page.
bool ReadRtf(const QByteArray &rtf, QTextDocument *doc);

// Writes the whole document as RTF (7-bit text; other characters as \'xx or \uN escapes).
QString WriteRtf(const QTextDocument *doc);

} // namespace richtext
