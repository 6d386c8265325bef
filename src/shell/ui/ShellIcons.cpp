#include "shell/ui/ShellIcons.h"

#include "common/ui/WindowHelpers.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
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
        {QStringLiteral("FolderOpen"), {"folder-open", QStyle::SP_DirOpenIcon}},
        {QStringLiteral("Edit"), {"accessories-text-editor", QStyle::SP_FileDialogDetailedView}},
        {QStringLiteral("Tool"), {"applications-utilities", QStyle::SP_DesktopIcon}},
        {QStringLiteral("Zutat"), {"emblem-default", QStyle::SP_DialogYesButton}},
        {QStringLiteral("Network"), {"system-users", QStyle::SP_DriveNetIcon}},
        {QStringLiteral("Info"), {"dialog-warning", QStyle::SP_MessageBoxWarning}},
    };
    return map;
}

// Draws the disabled state as a faint grey copy of the picture. The style's own disabled
// picture maps colours to greys, and most theme pictures are grey already, so without
// captions (the icon-only toolbar on small or scaled screens) disabled buttons looked enabled.
class FadedWhenDisabled : public QIconEngine {
public:
    explicit FadedWhenDisabled(QIcon base)
        : m_base(std::move(base))
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size() * ratio, mode, state, ratio));
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }
    // size is in device pixels.
    QPixmap scaledPixmap(
        const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        const qreal ratio = scale > 0 ? scale : 1.0;
        const QIcon::Mode source = mode == QIcon::Disabled ? QIcon::Normal : mode;
        QPixmap picture = m_base.pixmap(size / ratio, ratio, source, state);
        if (mode != QIcon::Disabled || picture.isNull())
            return picture;
        return faded(picture);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return m_base.actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return m_base.availableSizes(mode, state);
    }
    QString iconName() override { return m_base.name(); }
    bool isNull() override { return m_base.isNull(); }
    QString key() const override { return QStringLiteral("FadedWhenDisabled"); }
    QIconEngine *clone() const override { return new FadedWhenDisabled(m_base); }

private:
    static QPixmap faded(const QPixmap &picture)
    {
        QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int grey = qGray(line[x]);
                line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) * 2 / 5);
            }
        }
        QPixmap result = QPixmap::fromImage(std::move(image));
        result.setDevicePixelRatio(picture.devicePixelRatio());
        return result;
    }

    QIcon m_base;
};

} // namespace

QIcon ShellIcon(const QString &key)
{
    if (key == u"Standard")
        return QIcon(QStringLiteral(":/images/tellaron.png"));
    const auto it = icons().constFind(key);
    if (it == icons().constEnd())
        return QIcon();
    const QIcon fallback = QApplication::style()->standardIcon(it->fallback);
    return QIcon(new FadedWhenDisabled(QIcon::fromTheme(QString::fromLatin1(it->theme), fallback)));
}

void InstallShellIcons()
{
    const QString theme = QIcon::themeName();
    if (theme.isEmpty() || theme == u"hicolor")
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    setIconProvider([](const QString &key) { return ShellIcon(key); });
}

} // namespace shell::ui
