// The private-profile functions on a settings file of the form
// "[Section]" / "key=value". Sections and keys are matched without regard to case.
#pragma once

#include <QString>

namespace profile {

// The value of key in section, trimmed of blanks, with one enclosing pair of double or single
// quotes dropped and cut to bufferSize - 1 characters; def (trimmed) when the file, section
// or key is missing.
QString readString(const QString &section, const QString &key, const QString &def,
    const QString &filePath, int bufferSize = 1023);

// Stores key=value in section, creating the file, section or key when missing. Other lines,
// comments and the line-end style of the file are kept. The file is replaced atomically.
// False, and nothing written, for a key or section name holding a line break or '=' (or a
// section name holding ']', a key starting with '['): stored, it would read as other entries.
// False, with the old file kept whole, when the new file cannot be written (a full disk).
bool writeString(
    const QString &section, const QString &key, const QString &value, const QString &filePath);

// Tests stand in a full disk: a write of more than this many bytes fails (-1: no limit).
void setWriteLimitForTests(qint64 bytes);

} // namespace profile
