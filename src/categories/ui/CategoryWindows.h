// Opening the cookbook and category managers, and what the windows need from the recipe search
// and the lexicon, filled at start-up. Empty hooks do nothing.
#pragma once

#include <QString>
#include <functional>

class QIcon;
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

// The cookbook manager, modal; icon: the main window's picture "Buch".
void ShowCookbookManager(QWidget *mainWindow, const QIcon &icon);
// The category manager: one instance, not modal, owned by the main window; icon: "Kategorie".
void ShowCategoryManager(QWidget *mainWindow, const QIcon &icon);

} // namespace categories::ui
