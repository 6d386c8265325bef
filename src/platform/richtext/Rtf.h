// RTF in and out of a QTextDocument: the rich-text box's RTF content. Covers
// what recipe texts use: paragraphs with alignment, indents and spacing, bullet and numbered
// paragraphs, bold/italic/underline/strike, fonts and sizes, colours, tabs, line breaks,
// Unicode and code-page escapes, embedded PNG/JPEG/BMP pictures (also inside shapes), nested
// numbered and bulleted lists of a list table, page breaks and table rows (cells separated by
// tabs). Unknown groups are skipped.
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
// QTextListFormat property: the list's level (0 to 8) in a nested RTF list. The level is kept
// here rather than in the list's indent, since the paragraphs' own margins already show it.
constexpr int kListLevelProperty = 0x100000 + 3;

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
