// The shared glue of the rich-text boxes (QTextEdit): filling a box from a record set,
// appending RTF or plain text, style keys, font and colour dialogs for the selection, and the
// text snippets. A box's dynamic property "tag" says in which form its text came: "True" for
// RTF, "False" for plain text.
#pragma once

#include "common/RichText.h"

#include <QString>

class QKeyEvent;
class QTextEdit;
class QWidget;

// Fills the box with the text gathered from the record set (see GatherRecordsetText): RTF as
// it is, plain text in Arial 9.75 with lines that begin with ":" in Courier New.
void LoadTextFromRecordset(dao::Recordset *rs, const QString &fieldName, QTextEdit *box,
    bool joinRows, const QString &givenText);

// Appends the text at the end of the box. A plain text continues the last paragraph with the
// given bold and underline, and an indent above 0 (twips) becomes that paragraph's left
// indent; an RTF document's content follows the box's content in a paragraph of its own.
void RTFInsert(QTextEdit *box, const QString &text, qint32 indent, bool bold, bool underline);

// Ctrl+B or Ctrl+F (2, 6) toggle bold, Ctrl+K (11) italic, Ctrl+U (21) underline of the
// selection; a selection with mixed style is switched on. Other codes do nothing.
void RTFToggleStyle(QTextEdit *box, qint16 keyCode);
// The style code of a key press for RTFToggleStyle: 2, 6, 11 or 21 for Ctrl+B, Ctrl+F, Ctrl+K
// and Ctrl+U, else 0.
qint16 StyleKeyCode(const QKeyEvent *key);

// Font and colour dialogs for the selection; a cancelled dialog changes nothing.
void RTFChooseFont(QTextEdit *box);
void RTFChooseColor(QTextEdit *box);

// Inserts snippet n (0 to 9) at the caret of the focused text box, replacing nothing. Other
// controls (and read-only boxes) get nothing.
void InsertFloskel(qint16 n);
// The same for a given text field (a line edit, text box or plain-text box).
void InsertFloskelInto(QWidget *field, qint16 n);
