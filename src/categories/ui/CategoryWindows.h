// Opening the cookbook and category managers, and what the windows need from the recipe search
// and the lexicon, filled at start-up. Empty hooks do nothing.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace categories::ui {

struct WindowHooks {
    // Runs a recipe search definition; returns the number of hits with the id list and the
    // caption of the result (the recipe search fills it).
    std::function<qint32(const QString &definition, QString *idList, QString *caption)> findRecipes;
    // The lexicon's level picker: returns the chosen "T" key or "" for Cancel. Without it the
    // pick-one dialog lists the levels.
    std::function<QString(QWidget *parent, const QString &currentKey)> pickTypeLevel;
};
WindowHooks &windowHooks();

// The cookbook manager, modal.
void ShowCookbookManager(QWidget *mainWindow);
// The category manager: one instance, not modal, owned by the main window.
void ShowCategoryManager(QWidget *mainWindow);

} // namespace categories::ui
