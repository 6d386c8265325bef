#include "categories/ui/WindowSupport.h"

#include "categories/CategoryAdmin.h"
#include "categories/CategoryDb.h"
#include "platform/dao/Dao.h"
#include "platform/interaction/Interaction.h"

#include <QWidget>

namespace categories::ui {

bool MayChangeOrSay(bool cookbooks, dao::Database &db)
{
    try {
        if (cookbooks)
            RequireCookbookRight();
        else
            RequireCategoryRight();
        if (!db.Updatable())
            RaiseReadOnly();
        return true;
    } catch (const RightsError &e) {
        interaction::MsgBox(e.text(), interaction::vbExclamation);
    } catch (const dao::Error &e) {
        interaction::MsgBox(e.description(), interaction::vbExclamation);
    }
    return false;
}

void EnableWholeFrame(QWidget *frame, bool enabled)
{
    frame->setEnabled(enabled);
    for (QWidget *w : frame->findChildren<QWidget *>())
        w->setEnabled(enabled);
}

} // namespace categories::ui
