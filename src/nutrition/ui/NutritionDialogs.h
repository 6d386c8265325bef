// How the nutrient calculation shows its modal dialogs (tests answer them instead), and the
// two entries the recipe window and the recipe pop-up reach through their hooks.
#pragma once

#include <QList>
#include <functional>

class QDialog;

namespace nutrition::ui {

// Shows a dialog modally and returns its result; exec() unless a test installs another.
using ModalRunner = std::function<int(QDialog &dialog)>;
ModalRunner &modalRunner();
int RunModal(QDialog &dialog);

// The calculation window on the recipes, one after the other; servings above 0 label it and
// give the nutrient table its servings.
void CalculateNutrients(const QList<qint32> &recipeIds, qint32 servings);

} // namespace nutrition::ui
