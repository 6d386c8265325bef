// The plain text of an explanation stored as RTF, for searching: control words, font and
// colour tables, pictures and other destinations are left out, escapes become characters.
// A text that is no RTF comes back unchanged.
#pragma once

#include <QString>

namespace lexicon {

// limit > 0 stops once that many characters are out (a search that matches the start of a
// text needs no more).
QString SearchableText(const QString &text, qsizetype limit = 0);

} // namespace lexicon
