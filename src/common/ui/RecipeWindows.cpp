#include "common/ui/RecipeWindows.h"

#include "common/ui/WindowHelpers.h"

#include "common/ErrorHandler.h"
#include "common/Status.h"
#include "platform/interaction/Interaction.h"

#include <QApplication>
#include <QGuiApplication>

using namespace interaction;

namespace {

const QString kResultTag = QStringLiteral("REZDISPL");

bool isSearchWindow(QWidget *w)
{
    return w && w->property("tag").toString() == kResultTag && dynamic_cast<RecipeListWindow *>(w);
}

QList<QWidget *> openWindows()
{
    const auto &f = recipeWindowFactories();
    return f.openWindows ? f.openWindows() : QApplication::topLevelWidgets();
}

void showWindow(QWidget *w)
{
    if (recipeWindowFactories().showWindow)
        recipeWindowFactories().showWindow(w);
    else
        w->show();
    w->activateWindow();
    w->setFocus();
}

// The wait pointer, shown at once.
class BusyCursor : public WaitCursor {
public:
    BusyCursor()
        : WaitCursor(true)
    {
    }
};

} // namespace

RecipeWindowFactories &recipeWindowFactories()
{
    static RecipeWindowFactories factories;
    return factories;
}

QWidget *ShowRecipeList(const QString &idList, qint32 bookID, const QString &caption,
    const QString &searchDefinition, bool &newWindow, QWidget *&window)
{
    BusyCursor busy;
    QWidget *chosen = nullptr;
    if (window) {
        if (isSearchWindow(window)) {
            chosen = window;
            newWindow = false;
        } else {
            window = nullptr;
        }
    }
    if (!chosen && !newWindow) {
        for (QWidget *w : openWindows()) {
            if (!isSearchWindow(w))
                continue;
            chosen = w;
            if (w->windowTitle() == caption)
                break;
        }
    }
    if (newWindow || !chosen) {
        if (!recipeWindowFactories().createSearchWindow)
            return nullptr;
        chosen = recipeWindowFactories().createSearchWindow();
        if (!chosen)
            return nullptr;
        chosen->setProperty("tag", kResultTag);
    }
    auto *list = dynamic_cast<RecipeListWindow *>(chosen);
    list->setFixedListMode(false);
    list->clearMultiSelection();
    if (!idList.isEmpty()) {
        list->SetRezListe(idList);
        list->setListCaption(caption);
    } else if (!searchDefinition.isEmpty()) {
        list->setFixedListMode(true);
        list->setSearchParam(searchDefinition);
    } else if (bookID == -3 || bookID == -2) {
        list->setHelpTopic(bookID == -3 ? 595 : 504);
        list->SetCookbook(bookID);
    } else {
        list->SetSearch_All();
    }
    // A feed that found nothing has closed the window; it is not shown again.
    if (chosen->property("unloaded").toBool()) {
        window = nullptr;
        return nullptr;
    }
    showWindow(chosen);
    list->showResultPage();
    return chosen;
}

void OpenRecipeEditor(qint32 recipeID, qint16 mode, qint16 templateFlag)
{
    BusyCursor busy;
    ShowStatus(100, 0, QStringLiteral("Rezept wird aktiviert"));
    if (recipeID == 0) {
        MsgBox(QStringLiteral("Es gibt ein Problem, das Rezept #%1 anzuzeigen...").arg(recipeID),
            vbCritical | vbOKOnly);
        ShowStatus(-1, -1, QString());
        return;
    }
    ShowStatus(
        100, 0, QStringLiteral("Detailformular für Rezept #%1 wird aktiviert").arg(recipeID));
    try {
        const RecipeWindowFactories &factories = recipeWindowFactories();
        const auto &create = mode == 1 && factories.createCopyWindow ? factories.createCopyWindow
                                                                     : factories.createRecipeWindow;
        if (QWidget *w = create ? create() : nullptr) {
            auto *editor = dynamic_cast<RecipeEditorWindow *>(w);
            // The search window or menu the recipe comes from, not the main window around it:
            // it is told when the recipe is saved.
            editor->setOpener(ActiveForm());
            editor->setRezNummer(recipeID);
            if (mode == 1)
                editor->makeCopy();
            else if (templateFlag != 0)
                editor->markAsTemplate();
            showWindow(w);
        }
    } catch (const std::exception &e) {
        HandleError(e, true, QStringLiteral("OpenRecipeEditor"));
    }
    ShowStatus(-1, -1, QString());
}
