#include "categories/ui/CategoryWindows.h"

#include "categories/ui/FrmKategorieManagement.h"
#include "categories/ui/FrmKochbuchManag.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QPointer>

namespace categories::ui {

WindowHooks &windowHooks()
{
    static WindowHooks hooks;
    return hooks;
}

void ShowCookbookManager(QWidget *mainWindow, const QIcon &icon)
{
    FrmKochbuchManag window(mainWindow);
    window.setWindowIcon(icon);
    window.exec();
    if (mainWindow)
        mainWindow->setFocus();
}

void ShowCategoryManager(QWidget *mainWindow, const QIcon &icon)
{
    static QPointer<FrmKategorieManagement> window;
    if (!window) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        QCoreApplication::processEvents();
        window = new FrmKategorieManagement(mainWindow);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowIcon(icon);
        QGuiApplication::restoreOverrideCursor();
    }
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace categories::ui
