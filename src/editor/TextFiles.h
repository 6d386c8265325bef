// Loading and saving the editor's text as a file. The file name decides the format: ".txt"
// and ".ini" are plain text, everything else is RTF.
#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace editor {

enum class TextFileFormat { Rtf, Plain };

// The format the name asks for (by its extension, any letter case).
TextFileFormat FormatForFileName(const QString &path);

// Writes the document in the format the name says (plain text as UTF-8), through a temporary
// file, so a failed write leaves an older file as it was. False with a message in *error.
bool SaveTextFile(const QTextDocument &doc, const QString &path, QString *error);

// The text of a file: RTF when it starts with "{\rtf", else plain text (UTF-8, or the ANSI
// code page when the bytes are not UTF-8). isRtf tells which.
QString DecodeTextFile(const QByteArray &bytes, bool *isRtf);

// Replaces the document's content with the file. False with a message when it cannot be read.
bool LoadTextFile(const QString &path, QTextDocument *doc, QString *error);

} // namespace editor
