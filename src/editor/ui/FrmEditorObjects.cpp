/*
 * Lists the pictures of a text box and lets the user open or delete the chosen one. SetTextControl
 * fills the list; choosing a picture fills the action list, and choosing an action unlocks its
 * button. The link between list and text is the position stored with each entry, which holds only
 * as long as the text is not changed elsewhere. The text box stays the caller's and must live as
 * long as the dialog works on it.
 */
#include "editor/ui/FrmEditorObjects.h"

#include "common/ResText.h"
#include "common/clsFile.h"
#include "common/ui/TranslateForm.h"
#include "editor/ui/RichTextControl.h"
#include "platform/interaction/Interaction.h"
#include "ui_FrmEditorObjects.h"

#include <QDesktopServices>
#include <QTextEdit>
#include <QUrl>

using namespace interaction;
using editor::ui::RichTextControl;

namespace {

// The actions a picture offers; the number is the item data of the action list.
enum class PictureVerb { Open = 0 };

// Kinds other than the three known ones get the general word, so an entry is never without a text.
QString readableKind(const QString &kind)
{
    if (kind == QLatin1String("jpg"))
        return QStringLiteral("JPEG-Bild");
    if (kind == QLatin1String("bmp"))
        return QStringLiteral("Bitmap-Bild");
    if (kind == QLatin1String("png"))
        return QStringLiteral("PNG-Bild");
    return QStringLiteral("Bild");
}

} // namespace

// One function object serves the whole program. It is handed out by reference, so an assignment to
// the result replaces the opener for later calls as well.
std::function<bool(const QString &file)> &FrmEditorObjects::openPicture()
{
    static std::function<bool(const QString &)> open
        = [](const QString &file) { return QDesktopServices::openUrl(QUrl::fromLocalFile(file)); };
    return open;
}

FrmEditorObjects::FrmEditorObjects(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::FrmEditorObjects>())
{
    ui->setupUi(this);
    TranslateForm(this);
    connect(ui->lbOLEListe, &QListWidget::itemSelectionChanged, this,
        &FrmEditorObjects::lbOLEListe_Click);
    connect(
        ui->lbAction, &QListWidget::itemSelectionChanged, this, &FrmEditorObjects::lbAction_Click);
    connect(ui->cmdAction, &QPushButton::clicked, this, &FrmEditorObjects::cmdAction_Click);
    connect(ui->cmdDel, &QPushButton::clicked, this, &FrmEditorObjects::cmdDel_Click);
    connect(ui->cmdOK, &QPushButton::clicked, this, &QDialog::accept);
}

FrmEditorObjects::~FrmEditorObjects() = default;

void FrmEditorObjects::SetTextControl(QTextEdit *box)
{
    m_box = box;
    fill();
}

// One entry per picture; the item data is the picture's position in the text, so the list
// always names the picture it shows, also after a deletion.
void FrmEditorObjects::fill()
{
    ui->lbOLEListe->clear();
    if (m_box) {
        const auto pictures = RichTextControl(m_box).Pictures();
        for (const auto &p : pictures) {
            QString text = readableKind(p.kind);
            // A picture without image data is still listed, only without its size, so that it can
            // be deleted.
            if (!p.image.isNull())
                text += QStringLiteral(" (%1 x %2)").arg(p.image.width()).arg(p.image.height());
            auto *item = new QListWidgetItem(text, ui->lbOLEListe);
            item->setData(Qt::UserRole, p.position);
        }
    }
    // Nothing is chosen in a fresh list, so actions and deletion stay locked until a picture is
    // selected.
    ui->lbAction->clear();
    ui->FrameActions->setEnabled(false);
    ui->cmdDel->setEnabled(false);
}

void FrmEditorObjects::lbOLEListe_Click()
{
    ui->lbAction->clear();
    ui->FrameActions->setEnabled(false);
    ui->cmdAction->setEnabled(false);
    // The current item can outlast its selection, so both are checked before anything is offered.
    if (!ui->lbOLEListe->currentItem() || ui->lbOLEListe->selectedItems().isEmpty()) {
        ui->cmdDel->setEnabled(false);
        return;
    }
    ui->cmdDel->setEnabled(true);
    auto *open = new QListWidgetItem(QStringLiteral("Öffnen"), ui->lbAction);
    // The number goes with the entry as its data; cmdAction_Click needs only a chosen entry, as
    // opening is the one action there is.
    open->setData(Qt::UserRole, int(PictureVerb::Open));
    ui->FrameActions->setEnabled(true);
}

void FrmEditorObjects::lbAction_Click()
{
    ui->cmdAction->setEnabled(!ui->lbAction->selectedItems().isEmpty());
}

// Reads the pictures from the text again and looks for the one at the stored position; if none is
// there, nothing happens.
void FrmEditorObjects::cmdAction_Click()
{
    const QListWidgetItem *object = ui->lbOLEListe->currentItem();
    const QListWidgetItem *verb = ui->lbAction->currentItem();
    if (!m_box || !object || !verb)
        return;
    const int position = object->data(Qt::UserRole).toInt();
    for (const auto &p : RichTextControl(m_box).Pictures()) {
        if (p.position != position)
            continue;
        const QString file = MakeTempFileName(QStringLiteral("png"));
        // Whatever its kind, the picture is written as PNG to match the file's extension. The
        // conditions run in order, so the opener is called only for a file that was saved, and
        // each of the three failures ends in the same message.
        if (p.image.isNull() || !p.image.save(file, "PNG") || !openPicture()(file))
            MsgBox(QStringLiteral("Das Bild kann nicht geöffnet werden."), vbExclamation);
        return;
    }
}

void FrmEditorObjects::cmdDel_Click()
{
    const QListWidgetItem *object = ui->lbOLEListe->currentItem();
    if (!m_box || !object)
        return;
    // "No" is the default button, so a hasty Enter deletes nothing.
    if (MsgBox(LoadResText(3506), vbYesNo | vbQuestion | vbDefaultButton2) != vbYes)
        return;
    RichTextControl(m_box).RemovePicture(object->data(Qt::UserRole).toInt());
    // The positions of the pictures behind it moved: the list is made again.
    fill();
}
