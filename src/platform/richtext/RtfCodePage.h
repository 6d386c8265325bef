// The ANSI code page of an RTF text (\ansicpg): Windows-1252 from our own tables, any other
// Windows code page from the system's converter; a byte-to-character table and the reverse
// look-up for the writer.
#pragma once

#include <QChar>
#include <QHash>
#include <array>

namespace richtext {

class CodePage {
public:
    static const CodePage &windows1252();
    // The Windows code page with that number; Windows-1252 when the system does not know it.
    static CodePage forWindowsNumber(int number);

    QChar toUnicode(uchar byte) const { return table_[byte]; }
    // The byte for a character, or -1 when the code page cannot hold it.
    int fromUnicode(QChar c) const;

private:
    std::array<QChar, 256> table_ {};
    QHash<char16_t, uchar> reverse_;
    static bool build(const QByteArray &name, CodePage &out);
};

} // namespace richtext
