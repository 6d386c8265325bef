#include "shell/ui/ShellIcons.h"

#include "common/ui/WindowHelpers.h"

#include <QApplication>
#include <QHash>
#include <QStyle>

namespace shell::ui {

namespace {

struct IconDef {
    const char *theme;
    QStyle::StandardPixmap fallback;
};

const QHash<QString, IconDef> &icons()
{
    static const QHash<QString, IconDef> map = {
        {QStringLiteral("Save"), {"drive-harddisk", QStyle::SP_DriveHDIcon}},
        {QStringLiteral("Buch"), {"x-office-address-book", QStyle::SP_FileDialogContentsView}},
        {QStringLiteral("Drucker"), {"printer", QStyle::SP_ComputerIcon}},
        {QStringLiteral("OK"), {"preferences-system", QStyle::SP_DialogApplyButton}},
        {QStringLiteral("Lupe"), {"system-search", QStyle::SP_FileDialogDetailedView}},
        {QStringLiteral("Folder"), {"accessories-dictionary", QStyle::SP_DirIcon}},
        {QStringLiteral("Notiz"), {"document-new", QStyle::SP_FileIcon}},
        {QStringLiteral("Folders"), {"x-office-calendar", QStyle::SP_DirOpenIcon}},
        {QStringLiteral("Network"), {"system-users", QStyle::SP_DriveNetIcon}},
        {QStringLiteral("Info"), {"dialog-warning", QStyle::SP_MessageBoxWarning}},
    };
    return map;
}

} // namespace

QIcon ShellIcon(const QString &key)
{
    if (key == u"Standard")
        return QIcon(QStringLiteral(":/images/tellaron.png"));
    const auto it = icons().constFind(key);
    if (it == icons().constEnd())
        return QIcon();
    const QIcon fallback = QApplication::style()->standardIcon(it->fallback);
    return QIcon::fromTheme(QString::fromLatin1(it->theme), fallback);
}

void InstallShellIcons()
{
    const QString theme = QIcon::themeName();
    if (theme.isEmpty() || theme == u"hicolor")
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    setIconProvider([](const QString &key) { return ShellIcon(key); });
}

} // namespace shell::ui
