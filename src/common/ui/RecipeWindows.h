// Opening result lists and recipe windows from anywhere in the program. The search window and
// the recipe window register their factories; until then the calls say that the window is not
// available.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

// What ShowRecipeList drives on a search window (tag "REZDISPL").
class RecipeListWindow {
public:
    virtual ~RecipeListWindow() = default;
    virtual void setFixedListMode(bool fixed) = 0;
    virtual void clearMultiSelection() = 0; // lblMultiSel emptied
    virtual void SetRezListe(const QString &idList) = 0;
    // The caption of a given list (no search run names it); empty: the window's own.
    virtual void setListCaption(const QString &) { }
    virtual void setSearchParam(const QString &searchDefinition) = 0;
    virtual void setHelpTopic(qint32 topic) = 0;
    virtual void SetCookbook(qint32 bookID) = 0;
    virtual void SetSearch_All() = 0;
    virtual void showResultPage() = 0;
};

// What OpenRecipeEditor drives on a recipe window.
class RecipeEditorWindow {
public:
    virtual ~RecipeEditorWindow() = default;
    virtual void setRezNummer(qint32 recipeID) = 0; // loads and shows the recipe
    virtual void setOpener(QWidget *opener) = 0;
    virtual void makeCopy() = 0; // id 0, title, menu-card title, number and generic cleared
    virtual void markAsTemplate() = 0; // caption and generic box for a template
};

// A window that opens recipe windows and wants to hear about their saves (a menu editor, a
// weekly plan). The recipe window finds it among its opener's bases, not by a tag.
class RecipeWindowOpener {
public:
    virtual ~RecipeWindowOpener() = default;
    // The recipe was saved (wasNew: first save or saved as a copy) under this id and title.
    virtual void recipeSaved(qint32 recipeID, const QString &title, bool wasNew) = 0;
};

struct RecipeWindowFactories {
    // A new search window (a QWidget that is also a RecipeListWindow), not yet shown.
    std::function<QWidget *()> createSearchWindow;
    // A new recipe window (a QWidget that is also a RecipeEditorWindow), not yet shown.
    std::function<QWidget *()> createRecipeWindow;
    // The same for a recipe that becomes a new one (a copy); createRecipeWindow when unset.
    std::function<QWidget *()> createCopyWindow;
    // Shows a window inside the main window (or on its own without one).
    std::function<void(QWidget *)> showWindow;
    // The program's open windows in the order of its window list.
    std::function<QList<QWidget *>()> openWindows;
};
RecipeWindowFactories &recipeWindowFactories();

// Shows recipes in a search window: the given one, an open one (by caption, else the last
// one) or a new one; returns it, or null when no search window can be made.
QWidget *ShowRecipeList(const QString &idList, qint32 bookID, const QString &caption,
    const QString &searchDefinition, bool &newWindow, QWidget *&window);

// Opens a recipe in a new recipe window: mode 1 as a new copy, otherwise unchanged (as a
// template when templateFlag is not 0).
void OpenRecipeEditor(qint32 recipeID, qint16 mode, qint16 templateFlag);
