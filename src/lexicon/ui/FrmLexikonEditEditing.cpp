// The editing half of the lexicon window: the fields that mark an edit and normalise what was
// typed, the picture, the names editor, and the form the save takes.
#include "common/ui/PictureBox.h"
#include "common/ui/RichTextHelpers.h"
#include "lexicon/LexNodeKey.h"
#include "lexicon/ui/FrmLexiHierarchie.h"
#include "lexicon/ui/FrmLexikonEdit.h"
#include "platform/interaction/Interaction.h"
#include "platform/richtext/Rtf.h"
#include "ui_FrmLexikonEdit.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

namespace lexicon::ui {

namespace {

// Runs the level picker modally from the given key and returns the key it holds on closing. The
// new-entry and move-level steps pass this function to the controller, which so needs no knowledge
// of the dialog.
QString pickLevel(QWidget *parent, const QString &key)
{
    FrmLexiHierarchie picker(parent);
    picker.SetKey(key);
    picker.exec();
    return picker.GetKey();
}

// The RTF of a box, empty when it holds no text.
QString rtfOf(const QTextEdit *box)
{
    // The plain text decides: a box holding only blanks or line breaks counts as empty, whatever
    // formatting it carries.
    if (box->toPlainText().trimmed().isEmpty())
        return QString();
    return richtext::WriteRtf(box->document());
}

} // namespace

// Hands the window's actions to the controller as steps and connects the entry fields, so that
// typing marks an edit and leaving a field tidies its text.
void FrmLexikonEdit::installEditing()
{
    m_logic.steps.save = [this] {
        ui->cmdSave->setEnabled(false);
        const bool saved = m_logic.SaveEntry(GatherForm());
        refreshButtons();
        return saved;
    };
    m_logic.steps.newEntry = [this] {
        const bool made
            = m_logic.NewEntry([this](const QString &key) { return pickLevel(this, key); });
        const qint32 area = m_logic.CurrentArea;
        // A new wine opens on its wine data, the cursor in the description.
        if (made && area == areaWines && m_logic.CurrentNode.size() >= 21) {
            // cmdWeinDetail_Click toggles between the two pages, so calling it with the wine page
            // already open would switch back to the term page.
            if (m_logic.Page != DetailPage::Wine)
                cmdWeinDetail_Click();
            ui->WeinMemo->setFocus();
            return;
        }
        // Lex_Print reads a recipe's id from position 20 of the key on, so 21 characters is the
        // shortest key with anything in that part. Additives and utensils get the focus whatever
        // the key's length.
        if (m_logic.CurrentNode.size() >= 21 && area != areaWines && IsTextArea(area))
            ui->tbErklaerung->setFocus();
        else if (area == areaAdditives || area == areaUtensils)
            ui->tbErklaerung->setFocus();
    };
    m_logic.steps.deleteEntry = [this] { m_logic.DeleteEntry(); };
    m_logic.steps.moveLevel = [this] {
        m_logic.MoveLevel([this](const QString &key) { return pickLevel(this, key); });
    };
    m_logic.steps.loadPicture = [this] { cmdLoadPicture_Click(); };
    m_logic.steps.editNames = [this] { cmdVerbinden_Click(); };

    // textChanged also fires when the program sets the text; fieldEdited filters that out through
    // m_drawing.
    for (QLineEdit *box :
        {ui->tbFachbegriff, ui->tbGiftENummer, ui->tbGiftADI, ui->tbGiftFarbe, ui->tbGiftVorkommen})
        connect(box, &QLineEdit::textChanged, this, [this] { fieldEdited(); });
    connect(ui->tbErklaerung, &QTextEdit::textChanged, this, [this] { fieldEdited(); });
    // The clicked signal comes from the user only; setChecked in code does not emit it.
    connect(ui->chkGefahr, &QCheckBox::clicked, this, [this] { fieldEdited(); });

    // Leaving a field writes its text back normalised (in the viewer too; only the editor
    // counts that as an edit).
    connect(ui->tbFachbegriff, &QLineEdit::editingFinished, this, [this] {
        // Double quotes become single ones: Riesling "Alt" turns into Riesling 'Alt'. The text is
        // set only when it differs, because setText fires textChanged and would count as an edit.
        QString text = ui->tbFachbegriff->text();
        text.replace(u'"', u'\'');
        if (text != ui->tbFachbegriff->text())
            ui->tbFachbegriff->setText(text);
    });
    connect(ui->tbGiftENummer, &QLineEdit::editingFinished, this, [this] {
        const QString text = NormalizeENumber(ui->tbGiftENummer->text());
        if (text != ui->tbGiftENummer->text())
            ui->tbGiftENummer->setText(text);
    });
    connect(ui->tbGiftADI, &QLineEdit::editingFinished, this, [this] {
        const QString text = FormatADI(ParseLexNumber(ui->tbGiftADI->text()));
        if (text != ui->tbGiftADI->text())
            ui->tbGiftADI->setText(text);
    });
    ui->tbErklaerung->installEventFilter(this);
}

void FrmLexikonEdit::fieldEdited()
{
    // While the window fills its own fields, their change signals must not mark the entry as
    // edited.
    if (m_drawing)
        return;
    m_logic.MarkEdited();
    refreshButtons();
}

// Catches the style keys in the explanation box before the box sees them. Returning true consumes
// the key; everything else, including keys in a read-only box, goes on to the normal handling.
bool FrmLexikonEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->tbErklaerung && event->type() == QEvent::KeyPress
        && !ui->tbErklaerung->isReadOnly()) {
        if (const qint16 code = StyleKeyCode(static_cast<QKeyEvent *>(event))) {
            RTFToggleStyle(ui->tbErklaerung, code);
            fieldEdited();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FrmLexikonEdit::cmdLoadPicture_Click()
{
    if (m_logic.ROMode)
        return;
    // The loader's outcome is read from the tag: empty afterwards means no picture, a different
    // value means a new file, and the same value leaves m_pictureChange as it was.
    const QString before = ui->OrgPicture->property("tag").toString();
    LoadPictureFile(ui->OrgPicture);
    const QString after = ui->OrgPicture->property("tag").toString();
    if (after.isEmpty()) {
        ui->ImgBild->clear();
        if (!before.isEmpty()) {
            m_pictureChange = PictureChange::Removed;
            m_pictureFile.clear();
        }
    } else if (after != before) {
        // The loader puts the chosen file's full path into the tag.
        m_pictureChange = PictureChange::NewFile;
        m_pictureFile = after;
        // The picture may reach from its own left edge to the right edge of the name field, but
        // gets at least the box's maximum width and a height of at least 121.
        const int width = ui->tbFachbegriff->geometry().right() - ui->ImgBild->geometry().left();
        ShowPictureScaled(ui->ImgBild, ui->OrgPicture, qMax(width, ui->ImgBild->maximumWidth()),
            qMax(ui->tbErklaerung->height(), 121));
    }
    m_logic.SetSaveButtons(true);
    refreshButtons();
}

void FrmLexikonEdit::cmdVerbinden_Click()
{
    const LexiconWindowHooks &hooks = lexiconWindowHooks();
    if (!hooks.editNames || !hooks.namesEditorReady || !hooks.namesEditorReady(m_logic.CurrentArea))
        return;
    // A copy, so that the click below returns to the node the editor was opened on even if
    // CurrentNode changes meanwhile.
    const QString key = m_logic.CurrentNode;
    hooks.editNames(key, m_logic.CurrentEntryID, this);
    // The list of names is read again.
    if (m_logic.Tree.hasNode(key))
        m_logic.TrClass_NodeClick(key);
}

// Collects the fields as they stand, without checking them; the save step passes the result
// straight to SaveEntry.
LexEntryForm FrmLexikonEdit::GatherForm() const
{
    LexEntryForm form;
    form.name = ui->tbFachbegriff->text();
    // -1 stands for no language chosen.
    form.nameLanguage
        = ui->lbLanguage->currentIndex() >= 0 ? ui->lbLanguage->currentData().toInt() : -1;
    form.explanation = rtfOf(ui->tbErklaerung);
    form.explanationPlain = ui->tbErklaerung->toPlainText();
    form.eNumber = ui->tbGiftENummer->text();
    form.colour = ui->tbGiftFarbe->text();
    form.occurrence = ui->tbGiftVorkommen->text();
    form.adi = ui->tbGiftADI->text();
    form.danger = ui->chkGefahr->isChecked();
    form.picture = m_pictureChange;
    form.pictureFile = m_pictureFile;
    // The wine part is filled only while the wine page is the one in front; otherwise form.wine
    // keeps its initial state.
    if (m_logic.CurrentArea == areaWines
        && ui->FrameDetails->currentIndex() == int(DetailPage::Wine)) {
        WineForm wine;
        gatherWine(wine);
        form.wine = wine;
    }
    return form;
}

} // namespace lexicon::ui
