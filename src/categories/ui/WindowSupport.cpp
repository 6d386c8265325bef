#include "categories/ui/WindowSupport.h"

#include "categories/CategoryAdmin.h"
#include "categories/CategoryDb.h"
#include "common/OutsidePrograms.h"
#include "platform/dao/Dao.h"
#include "platform/interaction/Interaction.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace categories::ui {

WaitCursor::WaitCursor()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

bool HelpKey(QKeyEvent *event, int topic)
{
    if (event->key() != Qt::Key_F1 || event->modifiers() != Qt::NoModifier)
        return false;
    ShowHelpTopic(topic);
    return true;
}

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

} // namespace categories::ui
