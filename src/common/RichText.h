// Long texts (preparation texts, notes, descriptions) are stored as RTF or as plain text.
// The helpers that fill and change rich-text boxes live in ui/RichTextHelpers.h.
#pragma once

#include <QString>
#include <QVariant>

// True when the text's first five characters, in any case, are "{\rtf".
bool IsRTF(const QString &text);

// The rows of a record set as the text loader reads them (a record set adapts to this).
class TextRows {
public:
    virtual ~TextRows() = default;
    virtual bool EndOfRows() const = 0;
    virtual QVariant Value(const QString &fieldName) const = 0;
    virtual void MoveNext() = 0;
};

// The text a box is filled with: from the current row of the record set (and, with joinRows,
// every following row, joined without separator; the record set is left at its end), else
// the given text, else the field-name argument itself (callers pass a ready text there).
QString GatherRecordsetText(
    TextRows *rows, const QString &fieldName, bool joinRows, const QString &givenText);
