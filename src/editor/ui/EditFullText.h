// The entry point other windows use to edit one of their rich-text boxes in the full-text
// editor (the recipe window's preparation text and notes, the menu and lexicon texts).
#pragma once

#include <QString>

class QTextEdit;

namespace editor::ui {

// Opens the modal editor on the box's rich text under the title; editable false opens it
// read-only; rightMargin (twips) is the editor's right margin (0: the box width, -1: none).
// Returns true when the user left the editor with saving: the box then holds the edited text
// (as RTF, pictures included). Otherwise the box keeps its text.
bool EditFullText(QTextEdit *box, const QString &title, bool editable, qint32 rightMargin);

} // namespace editor::ui

using editor::ui::EditFullText;
