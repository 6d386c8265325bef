#include "categories/ui/CategoryWindows.h"

#include "categories/ui/FrmKategorieManagement.h"
#include "categories/ui/FrmKochbuchManag.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>

namespace categories::ui {

WindowHooks &windowHooks()
{
    static WindowHooks hooks;
    return hooks;
}

void ShowCookbookManager(QWidget *mainWindow)
{
    FrmKochbuchManag window(mainWindow);
    window.exec();
    if (mainWindow)
        mainWindow->setFocus();
}

void ShowCategoryManager(QWidget *mainWindow)
{
    static QPointer<FrmKategorieManagement> window;
    if (!window) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        QCoreApplication::processEvents();
        window = new FrmKategorieManagement(mainWindow);
        window->setAttribute(Qt::WA_DeleteOnClose);
        QGuiApplication::restoreOverrideCursor();
    }
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace categories::ui
