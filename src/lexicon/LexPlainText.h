// The plain text of an explanation stored as RTF, for searching: control words, font and
// colour tables, pictures and other destinations are left out, escapes become characters.
// A text that is no RTF comes back unchanged.
#pragma once

#include <QString>

namespace lexicon {

QString SearchableText(const QString &text);

} // namespace lexicon
