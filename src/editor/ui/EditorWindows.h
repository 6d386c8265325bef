// Opening the editor's stand-alone windows: the reformatting tool for a list of recipes.
#pragma once

#include <QString>

class QWidget;

namespace editor::ui {

// Shows the reformatting tool modally for the recipes of the comma id list.
void ShowTextReformat(QWidget *parent, const QString &idList);

} // namespace editor::ui
