// What the full-text editor needs from parts built later: the lexicon look-up of a word and the
// main window's holder of the last looked-up word. Each hook is filled by the part that owns it;
// an empty hook is skipped.
#pragma once

#include <QString>
#include <functional>

class QObject;

namespace editor {

struct EditorHooks {
    // Opens the lexicon selection on the word and shows the chosen entry in the lexicon window.
    // owner: the window the selection belongs to, or none.
    std::function<void(const QString &text, QObject *owner)> selectLexiconKey;
    // Takes the word at the caret (characters before it) of a text as the main window's
    // lexicon look-up word and returns it.
    std::function<QString(const QString &text, qsizetype caret)> setLexiconWord;
    // The food key (BLS id) of an ingredient text, found without asking; 0 when none.
    std::function<qint32(const QString &ingredientText)> matchIngredientToBLS;
};

EditorHooks &editorHooks();

// Looks the word up in the kitchen lexicon; nothing until the lexicon fills the hook.
void SelectLexiconKey(const QString &text, QObject *ownerForm = nullptr);

} // namespace editor
