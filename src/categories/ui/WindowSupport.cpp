#include "categories/ui/WindowSupport.h"

#include "categories/CategoryAdmin.h"
#include "categories/CategoryDb.h"
#include "common/OutsidePrograms.h"
#include "platform/dao/Dao.h"
#include "platform/interaction/Interaction.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QScreen>
#include <QWidget>

namespace categories::ui {

WaitCursor::WaitCursor()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

void FitToScreen(QWidget *window)
{
    QScreen *screen = window->screen();
    if (!screen)
        return;
    const QSize free = screen->availableGeometry().size();
    QSize needed = window->minimumSize();
    if (window->layout())
        needed = needed.expandedTo(window->layout()->minimumSize());
    const QSize fitted = window->size().boundedTo(free).expandedTo(needed);
    if (fitted != window->size())
        window->resize(fitted);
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
