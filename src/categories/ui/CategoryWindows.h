// Opening the cookbook and category managers, and what the windows need from the shell and
// the search: the shell fills these hooks at start-up. Empty hooks do nothing.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace categories::ui {

struct WindowHooks {
    // The main window's status-bar refresh (active cookbook, user, printer).
    std::function<void()> refreshMainStatus;
    // Runs a recipe search definition; returns the number of hits with the id list and the
    // caption of the result.
    std::function<qint32(const QString &definition, QString *idList, QString *caption)> findRecipes;
    // Opens a new recipe list window for the ids; the window shows opener again when it closes.
    std::function<void(const QString &idList, qint32 bookID, const QString &caption,
        const QString &definition, QWidget *opener)>
        showRecipeList;
    // The lexicon's level picker: returns the chosen "T" key or "" for Cancel.
    std::function<QString(QWidget *parent, const QString &currentKey)> pickTypeLevel;
};
WindowHooks &windowHooks();

// The cookbook manager, modal.
void ShowCookbookManager(QWidget *mainWindow);
// The category manager: one instance, not modal, owned by the main window.
void ShowCategoryManager(QWidget *mainWindow);

} // namespace categories::ui
