/*
 * Lists topics in a tree and opens the lexicon window on the one picked. A click stores the node's
 * key in PickedNode and enables the start button; button, double click and Enter all lead to
 * cmdStart_Click, which obtains the lexicon window or reuses the one it holds. Changing the
 * read-only box drops that window, since the mode is set only when a window is obtained.
 */
#include "lexicon/ui/FrmDispLexikon.h"

#include "common/ProgramGlobals.h"
#include "common/ResText.h"
#include "common/ui/FillSinkWidgets.h"
#include "common/ui/ImageList.h"
#include "common/ui/TranslateForm.h"
#include "lexicon/ui/FrmLexikonEdit.h"
#include "platform/interaction/Interaction.h"
#include "ui_FrmDispLexikon.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>

namespace lexicon::ui {

using namespace interaction;

FrmDispLexikon::FrmDispLexikon(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<::Ui::FrmDispLexikon>())
{
    ui->setupUi(this);
    TranslateForm(this);
    setWindowIcon(ImageListIcon(QStringLiteral("Folder")));
    // Kept after translation, so SetKeyWord starts from the plain title each time instead of
    // adding to the last one.
    m_caption = windowTitle();
    m_list = std::make_unique<fill::TreeWidgetSink>(ui->lbList);
    m_list->images = ImageListIcon;
    // Who may not edit the lexicon cannot leave the read-only mode.
    const CurrentUser &user = programGlobals().User;
    // For a named user without bit 1, bit 16 decides: flags 2 disable the box, flags 18 enable it.
    if (!user.TellaronUser.isEmpty() && (user.TellaronUserFlag & 1) == 0)
        ui->chkLexView->setEnabled((user.TellaronUserFlag & 16) != 0);
    connect(ui->lbList, &QTreeWidget::itemClicked, this,
        [this](QTreeWidgetItem *item) { lbList_NodeClick(item); });
    connect(ui->lbList, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (ui->cmdStart->isEnabled())
            cmdStart_Click();
    });
    ui->lbList->installEventFilter(this);
    connect(ui->cmdStart, &QPushButton::clicked, this, [this] { cmdStart_Click(); });
    connect(ui->cmdExit, &QPushButton::clicked, this, &QWidget::close);
    connect(ui->chkLexView, &QCheckBox::clicked, this, [this] { chkLexView_Click(); });
}

FrmDispLexikon::~FrmDispLexikon() = default;

void FrmDispLexikon::SetKeyWord(const QString &word)
{
    setWindowTitle(m_caption + QStringLiteral(" - ") + word);
}

void FrmDispLexikon::lbList_NodeClick(QTreeWidgetItem *node)
{
    PickedNode = node ? fill::TreeWidgetSink::keyOf(node) : QString();
    // Keys shorter than four characters cannot be opened.
    ui->cmdStart->setEnabled(PickedNode.size() >= 4);
}

void FrmDispLexikon::cmdStart_Click()
{
    if (PickedNode.isEmpty())
        return;
    const bool readOnly = ui->chkLexView->isChecked();
    // The QPointer turns null once the window is deleted, so a new one is fetched then. A window
    // still held keeps its mode.
    if (!ResultLexWindow) {
        ResultLexWindow = FrmLexikonEdit::Instance();
        ResultLexWindow->SetROMode(readOnly);
    }
    interaction::DoEvents();
    // The lexicon window's own look-up: it selects the area and walks its tree, which has no
    // area roots.
    if (ResultLexWindow->LexActivateKey(PickedNode, false)) {
        ShowLexicon(ResultLexWindow->logic().ROMode);
        return;
    }
    MsgBox(LoadResText(2655), vbInformation);
    ResultLexWindow->close();
}

void FrmDispLexikon::chkLexView_Click()
{
    if (ResultLexWindow)
        ResultLexWindow->close();
    // Closing need not delete the window; without clearing the pointer, the next start would skip
    // SetROMode.
    ResultLexWindow.clear();
}

void FrmDispLexikon::closeEvent(QCloseEvent *event)
{
    // The lexicon window closes first; if it refuses, this window stays open too.
    if (ResultLexWindow && !ResultLexWindow->close()) {
        event->ignore();
        return;
    }
    event->accept();
}

bool FrmDispLexikon::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->lbList && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && ui->cmdStart->isEnabled()) {
            cmdStart_Click();
            // The key is used up here and does not reach the tree.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace lexicon::ui
