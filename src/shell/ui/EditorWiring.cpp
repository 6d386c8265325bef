#include "shell/ui/EditorWiring.h"

#include "common/ui/RichTextHelpers.h"
#include "editor/ui/EditFullText.h"
#include "editor/ui/FrmFloskelInfo.h"
#include "editor/ui/FrmMenuData.h"
#include "shell/MenuCommands.h"
#include "shell/ui/Mainform.h"
#include "shell/ui/frmTip.h"

#include <QAction>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTextEdit>

namespace shell::ui {

namespace {

QPointer<FrmFloskelInfo> g_phrases;

// Keeps the phrase window at the right edge of the main window, at most half as wide.
class RightEdge : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *sub = qobject_cast<QMdiSubWindow *>(watched);
        if (sub && event->type() == QEvent::Resize && !m_busy) {
            m_busy = true;
            QMdiArea *area = sub->mdiArea();
            if (area) {
                const int half = area->width() / 2;
                if (sub->width() > half)
                    sub->resize(half, sub->height());
                sub->move(area->viewport()->width() - sub->width(), sub->y());
            }
            m_busy = false;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_busy = false;
};

void togglePhraseWindow()
{
    Mainform *main = MainWindow();
    if (!main)
        return;
    QAction *item = main->findChild<QAction *>(QStringLiteral("Mnu02FloskelInfo"));
    if (item)
        item->setCheckable(true);
    if (g_phrases) {
        g_phrases->close();
        return;
    }
    auto *window = new FrmFloskelInfo;
    window->setProperty("fixedFrame", true);
    g_phrases = window;
    window->setWidthLimit(main->mdiArea()->width() / 2);
    window->FloskelUpdate();
    QObject::connect(window, &FrmFloskelInfo::closed, main, [item] {
        if (item)
            item->setChecked(false);
    });
    main->showChild(window);
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget())) {
        sub->installEventFilter(new RightEdge(sub));
        sub->move(main->mdiArea()->viewport()->width() - sub->width(), 0);
    }
    if (item)
        item->setChecked(true);
}

} // namespace

void InstallEditorWindows()
{
    RegisterMenuCommand(QStringLiteral("Mnu02FloskelInfo"), [] { togglePhraseWindow(); });
    // The recipe window edits its long texts in the full-text editor.
    editor::ui::recipeWindowHooks().editFullText = &editor::ui::EditFullText;
    // The start page shows a tip's whole explanation in the editor, read-only.
    startPageHooks().showFullText
        = [](QWidget *parent, const QString &text, const QString &caption) {
              QTextEdit box(parent);
              box.hide();
              LoadTextFromRecordset(nullptr, QString(), &box, false, text);
              editor::ui::EditFullText(&box, caption, false, 0);
          };
}

} // namespace shell::ui
