// What the search window hands to windows of other subsystems; the shell fills the hooks at
// start-up. An empty hook leaves its button disabled.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

class QWidget;

namespace search::ui {

struct SearchWindowHooks {
    // The print dialog for a comma list of recipe ids, shown modally.
    std::function<void(QWidget *parent, const QString &recipeIds)> printRecipes;
    // The export dialog for the marked recipes (comma id list) with the ingredient scaling text.
    std::function<void(QWidget *parent, const QString &recipeIds, const QString &scaleText)>
        exportRecipes;
    // The export dialog for the whole result list, by its item keys ("R" and the recipe id).
    std::function<void(QWidget *parent, const QStringList &itemKeys)> exportResultList;
    // The picture gallery over the result list (item keys "R" and the recipe id, and their
    // texts), started at startKey; returns the key of the picture chosen, empty when none.
    std::function<QString(QWidget *parent, const QStringList &itemKeys,
        const QStringList &itemTexts, const QString &startKey)>
        showGallery;
    // The modal food picker for the ingredient criteria: the chosen food's id (0 when none)
    // and name.
    std::function<std::pair<qint32, QString>(QWidget *owner)> pickFood;
    // The information window of one food (its id, and its code of three or more characters).
    std::function<void(qint32 foodId, const QString &code)> showFoodInfo;
};
SearchWindowHooks &searchWindowHooks();

} // namespace search::ui
