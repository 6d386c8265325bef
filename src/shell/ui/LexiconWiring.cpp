#include "shell/ui/LexiconWiring.h"

#include "categories/ui/CategoryWindows.h"
#include "editor/EditorHooks.h"
#include "lexicon/LexTextHelpers.h"
#include "lexicon/ui/FrmLexiHierarchie.h"
#include "shell/ui/Mainform.h"

#include <QAction>

namespace shell::ui {

void InstallLexiconWiring()
{
    // The category manager picks a category type level in the level picker.
    categories::ui::windowHooks().pickTypeLevel = [](QWidget *parent, const QString &currentKey) {
        lexicon::ui::FrmLexiHierarchie picker(parent);
        picker.SetCatKey(currentKey);
        picker.exec();
        return picker.GetKey();
    };
    // The word at the caret becomes the main window's look-up word, shown in the caption of
    // its look-up entry.
    editor::editorHooks().setLexiconWord = [](const QString &text, qsizetype caret) {
        const QString word = lexicon::GetWordAtCaret(text, caret);
        if (Mainform *main = MainWindow()) {
            main->LexiconWord = word;
            if (QAction *item = main->entry(QStringLiteral("HideRTFLexikon")))
                item->setText(lexicon::LexiconWordCaption(item->text(), word));
        }
        return word;
    };
}

} // namespace shell::ui
