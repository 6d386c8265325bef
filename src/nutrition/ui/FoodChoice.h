// The two ways in to choosing foods that other subsystems reach through their hooks: the food
// picker for one ingredient line, and the food assignment over a series of recipes.
#pragma once

#include <QString>

class QWidget;

namespace nutrition::ui {

struct ChosenFood {
    qint32 id = 0; // above 0: a food was chosen
    QString code;
    QString name; // the name or synonym the user chose, without the synonym note
};

// Shows the food picker modally; an empty choice when the user chose nothing.
ChosenFood PickFood(QWidget *owner);

// The food assignment window over the comma id list; with more than one id it shows the
// series frame and skipComplete passes over recipes whose lines all have a food.
void MatchFoods(const QString &ids, bool skipComplete);

} // namespace nutrition::ui
