// Long texts (preparation texts, notes, descriptions) are stored as RTF or as plain text.
// The helpers that fill and change rich-text boxes live in ui/RichTextHelpers.h.
#pragma once

#include <QString>

namespace dao {
class Recordset;
}

// True when the text's first five characters, in any case, are "{\rtf".
bool IsRTF(const QString &text);

// The text a box is filled with: from the current row of the record set (and, with joinRows,
// every following row, joined without separator; the record set is left at its end), else
// the given text, else the field-name argument itself (callers pass a ready text there).
QString GatherRecordsetText(
    dao::Recordset *rs, const QString &fieldName, bool joinRows, const QString &givenText);
