#include "common/ui/TranslateForm.h"

#include "common/ResText.h"

#include <QAbstractButton>
#include <QAction>
#include <QDockWidget>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace {

QVariant tagOf(const QObject *o)
{
    return o->property("tag");
}

// The VB caption of a control: window title, label and button text, frame title.
bool captionOf(QObject *o, QString &caption)
{
    if (auto *a = qobject_cast<QAction *>(o)) {
        caption = a->text();
        return true;
    }
    auto *w = qobject_cast<QWidget *>(o);
    if (!w)
        return false;
    if (w->isWindow() || qobject_cast<QDockWidget *>(w)) {
        caption = w->windowTitle();
        return true;
    }
    if (auto *l = qobject_cast<QLabel *>(w)) {
        caption = l->text();
        return true;
    }
    if (auto *b = qobject_cast<QAbstractButton *>(w)) {
        caption = b->text();
        return true;
    }
    if (auto *g = qobject_cast<QGroupBox *>(w)) {
        caption = g->title();
        return true;
    }
    if (auto *m = qobject_cast<QMenu *>(w)) {
        caption = m->title();
        return true;
    }
    return false;
}

void setCaption(QObject *o, const QString &caption)
{
    if (auto *a = qobject_cast<QAction *>(o)) {
        a->setText(caption);
        return;
    }
    auto *w = qobject_cast<QWidget *>(o);
    if (w->isWindow() || qobject_cast<QDockWidget *>(w))
        w->setWindowTitle(caption);
    else if (auto *l = qobject_cast<QLabel *>(w))
        l->setText(caption);
    else if (auto *b = qobject_cast<QAbstractButton *>(w))
        b->setText(caption);
    else if (auto *g = qobject_cast<QGroupBox *>(w))
        g->setTitle(caption);
    else if (auto *m = qobject_cast<QMenu *>(w))
        m->setTitle(caption);
}

QString explicitToolTip(QObject *o)
{
    if (auto *a = qobject_cast<QAction *>(o)) {
        // An action without a tooltip of its own reports its text; that is no tooltip here.
        const QString tip = a->toolTip();
        return tip == QString(a->text()).remove(u'&') ? QString() : tip;
    }
    if (auto *w = qobject_cast<QWidget *>(o))
        return w->toolTip();
    return QString();
}

void setToolTip(QObject *o, const QString &tip)
{
    if (auto *a = qobject_cast<QAction *>(o))
        a->setToolTip(tip);
    else if (auto *w = qobject_cast<QWidget *>(o))
        w->setToolTip(tip);
}

void translateHeaderItem(QTableWidgetItem *item)
{
    if (item)
        item->setText(TranslateText(item->text(), item->text()));
}

} // namespace

void TranslateControl(QObject *control)
{
    if (!control)
        return;
    QString caption;
    if (captionOf(control, caption)) {
        const QString translated = TranslateText(tagOf(control), caption);
        if (translated != caption)
            setCaption(control, translated);
    }
    const QString tip = explicitToolTip(control);
    if (IsTextCode(tip))
        setToolTip(control, ResTextOrDefault(tip, tip));
}

void TranslateTabStrip(QTabWidget *tabs)
{
    if (!tabs)
        return;
    for (int i = 0; i < tabs->count(); ++i) {
        QWidget *page = tabs->widget(i);
        tabs->setTabText(i, TranslateText(page ? tagOf(page) : QVariant(), tabs->tabText(i)));
        const QString tip = tabs->tabToolTip(i);
        if (IsTextCode(tip))
            tabs->setTabToolTip(i, ResTextOrDefault(tip, tip));
    }
}

void TranslateTabStrip(QTabBar *tabs)
{
    if (!tabs)
        return;
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setTabText(i, TranslateText(tabs->tabData(i), tabs->tabText(i)));
        const QString tip = tabs->tabToolTip(i);
        if (IsTextCode(tip))
            tabs->setTabToolTip(i, ResTextOrDefault(tip, tip));
    }
}

void TranslateGrid(QTableWidget *grid)
{
    if (!grid)
        return;
    const QString caption = grid->property("caption").toString();
    if (!caption.isEmpty() || tagOf(grid).isValid())
        grid->setProperty("caption", TranslateText(tagOf(grid), caption));
    for (int c = 0; c < grid->columnCount(); ++c)
        translateHeaderItem(grid->horizontalHeaderItem(c));
}

void TranslateColumnHeaders(QTreeWidget *list)
{
    if (!list || !list->headerItem())
        return;
    QTreeWidgetItem *header = list->headerItem();
    for (int c = 0; c < list->columnCount(); ++c)
        header->setText(c, TranslateText(header->data(c, Qt::UserRole), header->text(c)));
}

void TranslateToolbar(QToolBar *toolbar, bool keepCaptions)
{
    if (!toolbar)
        return;
    for (QAction *action : toolbar->actions()) {
        if (!keepCaptions) {
            TranslateControl(action);
            continue;
        }
        // Only the tooltip is translated; the caption stays as it is.
        const QString tip = explicitToolTip(action);
        if (IsTextCode(tip))
            action->setToolTip(ResTextOrDefault(tip, tip));
    }
}

void TranslateForm(QWidget *window)
{
    if (!window)
        return;
    TranslateControl(window);
    const QList<QObject *> all = window->findChildren<QObject *>();
    // Toolbar buttons are left to TranslateToolbar, whose keep-captions mode would have no
    // effect on buttons already translated here. An action that a menu shows too is a menu
    // item and translated as one.
    QSet<QAction *> toolbarOnly;
    for (QObject *o : all)
        if (auto *bar = qobject_cast<QToolBar *>(o))
            for (QAction *a : bar->actions())
                toolbarOnly.insert(a);
    for (QObject *o : all)
        if (auto *menu = qobject_cast<QMenu *>(o))
            for (QAction *a : menu->actions())
                toolbarOnly.remove(a);
    for (QObject *o : all) {
        if (auto *a = qobject_cast<QAction *>(o); a && toolbarOnly.contains(a))
            continue;
        if (auto *b = qobject_cast<QToolButton *>(o);
            b && qobject_cast<QToolBar *>(b->parent()) && b->defaultAction())
            continue;
        if (auto *tabs = qobject_cast<QTabWidget *>(o)) {
            TranslateTabStrip(tabs);
            TranslateControl(tabs);
        } else if (auto *bar = qobject_cast<QTabBar *>(o)) {
            if (!qobject_cast<QTabWidget *>(bar->parent()))
                TranslateTabStrip(bar);
        } else if (auto *grid = qobject_cast<QTableWidget *>(o)) {
            TranslateGrid(grid);
            TranslateControl(grid);
        } else if (auto *tree = qobject_cast<QTreeWidget *>(o)) {
            TranslateColumnHeaders(tree);
            TranslateControl(tree);
        } else if (qobject_cast<QAction *>(o) || qobject_cast<QWidget *>(o)) {
            TranslateControl(o);
        }
    }
}
