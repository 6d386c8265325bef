#include "editor/ui/EditorWindows.h"

#include "editor/ui/FrmTxtReformat.h"

namespace editor::ui {

void ShowTextReformat(QWidget *parent, const QString &idList)
{
    FrmTxtReformat dialog(parent);
    dialog.IDList = idList;
    dialog.exec();
}

} // namespace editor::ui
