#include "shell/ui/ShellIcons.h"

#include "common/ui/WindowHelpers.h"

#include <QApplication>
#include <QHash>
#include <QStyle>
#include <QStyleOption>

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

// A theme icon drawn at a scale factor above 1 loses its greyed look when disabled (the theme
// engine hands out its scaled pixmaps in the normal mode). An icon of plain pixmaps, each with
// its own disabled pixmap, looks disabled at every scale.
QIcon withDisabledPixmaps(const QIcon &icon)
{
    QIcon out;
    QStyleOption option;
    option.palette = QApplication::palette();
    for (const int side : {16, 22, 24, 32, 48, 64, 96}) {
        QPixmap normal = icon.pixmap(QSize(side, side), 1.0);
        if (normal.isNull())
            continue;
        normal.setDevicePixelRatio(1.0);
        out.addPixmap(normal, QIcon::Normal);
        out.addPixmap(QApplication::style()->generatedIconPixmap(QIcon::Disabled, normal, &option),
            QIcon::Disabled);
    }
    return out.isNull() ? icon : out;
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
    return withDisabledPixmaps(QIcon::fromTheme(QString::fromLatin1(it->theme), fallback));
}

void InstallShellIcons()
{
    const QString theme = QIcon::themeName();
    if (theme.isEmpty() || theme == u"hicolor")
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    setIconProvider([](const QString &key) { return ShellIcon(key); });
}

} // namespace shell::ui
