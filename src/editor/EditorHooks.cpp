#include "editor/EditorHooks.h"

namespace editor {

EditorHooks &editorHooks()
{
    static EditorHooks hooks;
    return hooks;
}

void SelectLexiconKey(const QString &text, QObject *ownerForm)
{
    if (editorHooks().selectLexiconKey)
        editorHooks().selectLexiconKey(text, ownerForm);
}

} // namespace editor
