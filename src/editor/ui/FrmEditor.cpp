#include "editor/ui/FrmEditor.h"

#include "common/AppContext.h"
#include "common/ProgramGlobals.h"
#include "common/ResText.h"
#include "common/Status.h"
#include "common/Umlauts.h"
#include "common/ui/PrintJob.h"
#include "common/ui/RichTextHelpers.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/WindowHelpers.h"
#include "editor/EditorHooks.h"
#include "editor/TextFiles.h"
#include "editor/TextPrinting.h"
#include "editor/TextTools.h"
#include "editor/ui/EditorTextBox.h"
#include "editor/ui/FrmEditorAbsatz.h"
#include "editor/ui/FrmEditorObjects.h"
#include "editor/ui/RichTextControl.h"
#include "editor/ui/WordProcessorHandOff.h"
#include "platform/interaction/Interaction.h"
#include "platform/interaction/SaveProposal.h"
#include "platform/printing/ui/Printers.h"
#include "platform/richtext/Rtf.h"
#include "ui_FrmEditor.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextList>

using namespace interaction;
using editor::ui::kNoRightMargin;
using editor::ui::RichTextControl;

namespace {

// Width of the text box less this is the right margin when the caller gives none (twips).
constexpr qint32 kMarginInside = 300;

enum CharStyle { StyleBold, StyleItalic, StyleUnderline, StyleStrike };

QString filterOf(int textNumber)
{
    return LoadResText(textNumber);
}

} // namespace

FrmEditor::FrmEditor(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::FrmEditor>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    MeTranslate();
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    ui->txt->document()->setDefaultFont(font);
    ui->txt->setFont(font);
    ui->LoadRtfBox->hide();

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QSize area = screen->availableGeometry().size();
        resize(int(area.width() * 0.8), int(area.height() * 0.8));
    }
    ui->Mnu1Word->setEnabled(WordProcessorAvailable());
    m_inPlace = false;

    const auto on = [this](QAction *a, void (FrmEditor::*slot)()) {
        connect(a, &QAction::triggered, this, slot);
    };
    on(ui->Mnu1Word, &FrmEditor::Mnu1Word_Click);
    on(ui->Mnu1Load, &FrmEditor::Mnu1Load_Click);
    on(ui->Mnu1Savefile, &FrmEditor::Mnu1Savefile_Click);
    connect(ui->Mnu1Print_0, &QAction::triggered, this, [this] { Mnu1Print_Click(0); });
    connect(ui->Mnu1Print_1, &QAction::triggered, this, [this] { Mnu1Print_Click(1); });
    on(ui->Mnu1Abort, &FrmEditor::Mnu1Abort_Click);
    on(ui->Mnu1SaveExit, &FrmEditor::Mnu1SaveExit_Click);
    on(ui->Mnu2Copy, &FrmEditor::Mnu2Copy_Click);
    on(ui->Mnu2Paste, &FrmEditor::Mnu2Paste_Click);
    on(ui->Mnu3Cut, &FrmEditor::Mnu3Cut_Click);
    on(ui->Mnu02OleEdit, &FrmEditor::Mnu02OleEdit_Click);
    on(ui->Mnu02Umlaute, &FrmEditor::Mnu02Umlaute_Click);
    on(ui->Mnu02UmlauteElim, &FrmEditor::Mnu02UmlauteElim_Click);
    on(ui->Mnu02QuotedPrintable, &FrmEditor::Mnu02QuotedPrintable_Click);
    on(ui->Mnu02Preview, &FrmEditor::Mnu02Preview_Click);
    on(ui->Mnu3LoadText, &FrmEditor::Mnu3LoadText_Click);
    on(ui->Mnu3Font, &FrmEditor::Mnu3Font_Click);
    on(ui->Mnu3Color, &FrmEditor::Mnu3Color_Click);
    on(ui->Mnu3Absatz, &FrmEditor::Mnu3Absatz_Click);
    connect(ui->Mnu3Links, &QAction::triggered, this, [this] { Mnu3Align_Click(Qt::AlignLeft); });
    connect(ui->Mnu3Rechts, &QAction::triggered, this, [this] { Mnu3Align_Click(Qt::AlignRight); });
    connect(
        ui->Mnu3Center, &QAction::triggered, this, [this] { Mnu3Align_Click(Qt::AlignHCenter); });
    on(ui->Mnu3Bold, &FrmEditor::Mnu3Bold_Click);
    on(ui->Mnu3Italic, &FrmEditor::Mnu3Italic_Click);
    on(ui->Mnu3Underline, &FrmEditor::Mnu3Underline_Click);
    on(ui->Mnu3StrikeThru, &FrmEditor::Mnu3StrikeThru_Click);
    on(ui->Mnu3Bullet, &FrmEditor::Mnu3Bullet_Click);
    on(ui->MnuExtaKillHard, &FrmEditor::MnuExtaKillHard_Click);
    on(ui->MnuExtraToolbar, &FrmEditor::MnuExtraToolbar_Click);
    on(ui->Mnu3RightMargin, &FrmEditor::Mnu3RightMargin_Click);
    connect(ui->Toolbar, &QToolBar::actionTriggered, this, &FrmEditor::Toolbar_ButtonClick);

    connect(ui->txt, &QTextEdit::textChanged, this, [this] { m_changed = true; });
    connect(ui->txt, &QTextEdit::cursorPositionChanged, this, &FrmEditor::txt_SelChange);
    connect(ui->txt, &QTextEdit::selectionChanged, this, &FrmEditor::txt_SelChange);
    ui->txt->installEventFilter(this);
    ui->txt->viewport()->installEventFilter(this);
    m_changed = false;
}

FrmEditor::~FrmEditor() = default;

QTextEdit *FrmEditor::txt() const
{
    return ui->txt;
}

QAction *FrmEditor::action(const QString &name) const
{
    return findChild<QAction *>(name);
}

QToolBar *FrmEditor::toolbar() const
{
    return ui->Toolbar;
}

void FrmEditor::MeTranslate()
{
    TranslateForm(this);
    TranslateToolbar(ui->Toolbar, false);
}

void FrmEditor::UpdateObjectItem()
{
    ui->Mnu02OleEdit->setEnabled(!RichTextControl(ui->txt).Pictures().isEmpty());
}

void FrmEditor::SetText(const QString &richText)
{
    ui->txt->clear();
    if (richtext::LooksLikeRtf(richText))
        richtext::ReadRtf(richText, ui->txt->document());
    else
        ui->txt->setPlainText(richText);
    ui->txt->moveCursor(QTextCursor::Start);
    m_changed = false;
    UpdateObjectItem();
}

QString FrmEditor::GetText() const
{
    return richtext::WriteRtf(ui->txt->document());
}

void FrmEditor::SetTextControl(QWidget *control)
{
    m_inPlace = true;
    m_target = control;
    QString text;
    if (auto *line = qobject_cast<QLineEdit *>(control))
        text = line->text();
    else if (auto *edit = qobject_cast<QTextEdit *>(control))
        text = edit->toPlainText();
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(control))
        text = plain->toPlainText();
    // The copy marks the text changed, so closing without saving asks first.
    ui->txt->setPlainText(text);
    UpdateObjectItem();
}

void FrmEditor::FillText(const QString &plainText)
{
    ui->txt->setPlainText(plainText);
    m_changed = false;
}

void FrmEditor::SetRO(bool readOnly)
{
    if (!readOnly)
        return;
    for (QAction *a : {ui->Mnu1Savefile, ui->Mnu1SaveExit, ui->Mnu02Umlaute, ui->Mnu02UmlauteElim,
             ui->Save, ui->Underline, ui->Italic, ui->Bold, ui->Strike, ui->Font})
        a->setEnabled(false);
    ui->Mnu4->setEnabled(false);
    ui->Mnu4->menuAction()->setEnabled(false);
    ui->Mnu3->setEnabled(false);
    ui->Mnu3->menuAction()->setEnabled(false);
    ui->txt->setReadOnly(true);
}

// The right margin the rule gives: the caller's margin, else the box width less a little; no
// wrapping when the caller asks for none or the user removed the margin.
void FrmEditor::SetRightMargin(qint32 twips)
{
    m_storedMargin = twips;
    applyRightMargin();
}

void FrmEditor::applyRightMargin()
{
    qint32 margin = kNoRightMargin;
    if (!ui->Mnu3RightMargin->isChecked()) {
        if (m_storedMargin > 0)
            margin = m_storedMargin;
        else if (m_storedMargin == 0)
            margin = std::max(1, PixelsToTwips(ui->txt->width()) - kMarginInside);
    }
    if (m_preview) {
        // The preview keeps the wrapping of the paper until it is switched off.
        return;
    }
    RichTextControl(ui->txt).setRightMargin(margin);
}

qint32 FrmEditor::CurrentRightMargin() const
{
    return RichTextControl(ui->txt).RightMargin();
}

bool FrmEditor::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate)
        Form_Activate();
    return QDialog::event(e);
}

void FrmEditor::Form_Activate()
{
    if (isVisible())
        ui->txt->setFocus();
    updatePrinterItem();
    if (StatusDisplay *status = statusDisplay())
        status->endProgress();
    // The hand-off starts once per showing: coming back from it activates the window again.
    if (programGlobals().Settings.EditWord && !UseOwnTextBox && !ui->txt->isReadOnly()
        && !m_wordTried && isVisible()) {
        m_wordTried = true;
        OpenInWordProcessor(*this, windowTitle());
    }
}

void FrmEditor::updatePrinterItem()
{
    // The program's current printer; without a print system that is the PDF file printer,
    // which is always there.
    ui->Mnu1PrintChoice->setTitle(LoadResText(2502) + printing::CurrentPrinter().DeviceName);
    ui->Mnu1PrintChoice->setEnabled(true);
    ui->Mnu1PrintChoice->menuAction()->setEnabled(true);
}

bool FrmEditor::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == ui->txt && e->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(e);
        const Qt::KeyboardModifiers mods
            = key->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
        if (mods == Qt::AltModifier && key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9) {
            InsertFloskelInto(ui->txt, qint16(key->key() - Qt::Key_0));
            return true;
        }
        if (mods == Qt::ControlModifier && key->key() == Qt::Key_K && !ui->txt->isReadOnly()) {
            RTFToggleStyle(ui->txt, 11);
            txt_SelChange();
            return true;
        }
    }
    if (watched == ui->txt && e->type() == QEvent::Resize)
        applyRightMargin();
    if (watched == ui->txt->viewport() && e->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(e);
        if (mouse->button() == Qt::RightButton && !(mouse->modifiers() & Qt::ShiftModifier)) {
            QString word;
            if (editor::editorHooks().setLexiconWord)
                word = editor::editorHooks().setLexiconWord(
                    ui->txt->toPlainText(), ui->txt->textCursor().selectionStart());
            editor::SelectLexiconKey(word, nullptr);
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void FrmEditor::txt_SelChange()
{
    // A selection of mixed formatting leaves the marks as they are.
    const QTextCursor sel = ui->txt->textCursor();
    bool uniform[4] = {true, true, true, true};
    QTextCharFormat first = sel.hasSelection() ? QTextCharFormat() : ui->txt->currentCharFormat();
    if (sel.hasSelection()) {
        QTextCursor probe(ui->txt->document());
        probe.setPosition(sel.selectionStart() + 1);
        first = probe.charFormat();
        for (int pos = sel.selectionStart() + 2; pos <= sel.selectionEnd(); ++pos) {
            probe.setPosition(pos);
            const QTextCharFormat f = probe.charFormat();
            uniform[StyleBold]
                &= (f.fontWeight() >= QFont::DemiBold) == (first.fontWeight() >= QFont::DemiBold);
            uniform[StyleItalic] &= f.fontItalic() == first.fontItalic();
            uniform[StyleUnderline] &= f.fontUnderline() == first.fontUnderline();
            uniform[StyleStrike] &= f.fontStrikeOut() == first.fontStrikeOut();
        }
    }
    const bool states[4] = {first.fontWeight() >= QFont::DemiBold, first.fontItalic(),
        first.fontUnderline(), first.fontStrikeOut()};
    QAction *items[4] = {ui->Mnu3Bold, ui->Mnu3Italic, ui->Mnu3Underline, ui->Mnu3StrikeThru};
    QAction *buttons[4] = {ui->Bold, ui->Italic, ui->Underline, ui->Strike};
    for (int i = 0; i < 4; ++i) {
        if (!uniform[i])
            continue;
        items[i]->setChecked(states[i]);
        buttons[i]->setChecked(states[i]);
    }
    const editor::ui::BulletState bullet = RichTextControl(ui->txt).SelBullet();
    if (bullet != editor::ui::BulletState::Mixed)
        ui->Mnu3Bullet->setChecked(bullet == editor::ui::BulletState::On);
}

void FrmEditor::toggleCharStyle(int which)
{
    if (ui->txt->isReadOnly())
        return;
    const QTextCursor sel = ui->txt->textCursor();
    QTextCharFormat probe = ui->txt->currentCharFormat();
    if (sel.hasSelection()) {
        QTextCursor c(ui->txt->document());
        c.setPosition(sel.selectionStart() + 1);
        probe = c.charFormat();
    }
    QTextCharFormat f;
    switch (which) {
    case StyleBold:
        f.setFontWeight(probe.fontWeight() >= QFont::DemiBold ? QFont::Normal : QFont::Bold);
        break;
    case StyleItalic:
        f.setFontItalic(!probe.fontItalic());
        break;
    case StyleUnderline:
        f.setFontUnderline(!probe.fontUnderline());
        break;
    default:
        f.setFontStrikeOut(!probe.fontStrikeOut());
        break;
    }
    ui->txt->mergeCurrentCharFormat(f);
    txt_SelChange();
}

void FrmEditor::Mnu3Bold_Click()
{
    toggleCharStyle(StyleBold);
}

void FrmEditor::Mnu3Italic_Click()
{
    toggleCharStyle(StyleItalic);
}

void FrmEditor::Mnu3Underline_Click()
{
    toggleCharStyle(StyleUnderline);
}

void FrmEditor::Mnu3StrikeThru_Click()
{
    toggleCharStyle(StyleStrike);
}

void FrmEditor::Mnu3Bullet_Click()
{
    if (ui->txt->isReadOnly())
        return;
    RichTextControl box(ui->txt);
    box.setSelBullet(box.SelBullet() != editor::ui::BulletState::On);
    txt_SelChange();
}

void FrmEditor::Mnu3Align_Click(Qt::Alignment alignment)
{
    if (!ui->txt->isReadOnly())
        ui->txt->setAlignment(alignment);
}

void FrmEditor::Mnu3Font_Click()
{
    if (!ui->txt->isReadOnly())
        RTFChooseFont(ui->txt);
}

void FrmEditor::Mnu3Color_Click()
{
    if (!ui->txt->isReadOnly())
        RTFChooseColor(ui->txt);
}

void FrmEditor::Mnu3Absatz_Click()
{
    FrmEditorAbsatz dialog(this);
    dialog.setRTFControl(ui->txt);
    dialog.exec();
}

void FrmEditor::Mnu02OleEdit_Click()
{
    FrmEditorObjects dialog(this);
    dialog.SetTextControl(ui->txt);
    dialog.exec();
    UpdateObjectItem();
}

void FrmEditor::Toolbar_ButtonClick(QAction *button)
{
    if (button == ui->Save) {
        Mnu1SaveExit_Click();
        if (!m_inPlace)
            ui->Save->setChecked(false);
    } else if (button == ui->Underline) {
        Mnu3Underline_Click();
    } else if (button == ui->Italic) {
        Mnu3Italic_Click();
    } else if (button == ui->Bold) {
        Mnu3Bold_Click();
    } else if (button == ui->Strike) {
        Mnu3StrikeThru_Click();
    } else if (button == ui->Font) {
        Mnu3Font_Click();
    } else if (button == ui->Color) {
        RTFChooseColor(ui->txt);
    } else if (button == ui->NoMargin) {
        ui->Mnu3RightMargin->setChecked(ui->NoMargin->isChecked());
        applyRightMargin();
    }
}

void FrmEditor::Mnu3RightMargin_Click()
{
    ui->NoMargin->setChecked(ui->Mnu3RightMargin->isChecked());
    applyRightMargin();
}

void FrmEditor::MnuExtraToolbar_Click()
{
    ui->Toolbar->setVisible(ui->MnuExtraToolbar->isChecked());
}

// Files.

void FrmEditor::Mnu1Load_Click()
{
    const auto file = AskOpenFile(QString(), QString(), filterOf(2513));
    if (!file || file->isEmpty())
        return;
    if (MsgBox(LoadResText(2514), vbYesNo | vbQuestion | vbDefaultButton2) != vbYes)
        return;
    QString error;
    if (!editor::LoadTextFile(*file, ui->txt->document(), &error)) {
        MsgBox(QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2").arg(*file, error),
            vbExclamation);
        return;
    }
    ui->txt->moveCursor(QTextCursor::Start);
    UpdateObjectItem();
}

void FrmEditor::Mnu1Savefile_Click()
{
    const auto file = AskSaveFile(QString(),
        FileNameFromTitle(windowTitle(), QStringLiteral("Text")) + QStringLiteral(".rtf"),
        filterOf(2513));
    if (!file || file->isEmpty())
        return;
    QString error;
    if (!editor::SaveTextFile(*ui->txt->document(), *file, &error))
        MsgBox(
            QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(*file, error),
            vbExclamation);
}

void FrmEditor::Mnu3LoadText_Click()
{
    if (ui->txt->isReadOnly())
        return;
    const auto file = AskOpenFile(QString(), QString(), filterOf(2510));
    if (!file || file->isEmpty())
        return;
    QString error;
    if (!editor::LoadTextFile(*file, ui->LoadRtfBox->document(), &error)) {
        MsgBox(QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2").arg(*file, error),
            vbExclamation);
        return;
    }
    editor::ui::CopyPictureResources(*ui->LoadRtfBox->document(), ui->txt->document());
    ui->txt->textCursor().insertFragment(QTextDocumentFragment(ui->LoadRtfBox->document()));
    ui->LoadRtfBox->clear();
    UpdateObjectItem();
}

// Clipboard.

void FrmEditor::Mnu2Copy_Click()
{
    ui->txt->copy();
}

void FrmEditor::Mnu3Cut_Click()
{
    if (ui->txt->isReadOnly())
        ui->txt->copy();
    else
        ui->txt->cut();
}

void FrmEditor::Mnu2Paste_Click()
{
    if (!ui->txt->isReadOnly())
        ui->txt->paste();
    UpdateObjectItem();
}

// Conversions.

void FrmEditor::convert(const std::function<QString(const QString &)> &routine)
{
    if (ui->txt->isReadOnly())
        return;
    const QTextCursor sel = ui->txt->textCursor();
    int start = sel.selectionStart();
    int end = sel.selectionEnd();
    if (!sel.hasSelection()) {
        if (MsgBox(LoadResText(2522), vbYesNo | vbQuestion | vbDefaultButton1) != vbYes)
            return;
        start = 0;
        end = -1;
    }
    const editor::DocumentConversion done
        = editor::ConvertDocumentText(ui->txt->document(), start, end, routine);
    if (done.flattenedRuns > 0)
        MsgBox(QStringLiteral("Die Formatierung von %1 Textstellen konnte nicht erhalten werden: "
                              "sie haben die Formatierung ihres ersten Zeichens erhalten.")
                   .arg(done.flattenedRuns),
            vbInformation);
}

void FrmEditor::Mnu02QuotedPrintable_Click()
{
    convert([](const QString &t) { return DecodeCharEscapes(t, 0); });
}

void FrmEditor::Mnu02Umlaute_Click()
{
    convert([](const QString &t) { return DigraphsToUmlauts(t, 1, 0); });
}

void FrmEditor::Mnu02UmlauteElim_Click()
{
    convert([](const QString &t) { return UmlautsToDigraphs(t, 1, false); });
}

void FrmEditor::MnuExtaKillHard_Click()
{
    if (ui->txt->isReadOnly())
        return;
    // Paragraph ends inside the box are its line breaks; single ones are joined.
    editor::DissolveHardParagraphBreaks(ui->txt->document(), 0, -1);
}

// Word processor.

void FrmEditor::Mnu1Word_Click()
{
    OpenInWordProcessor(*this, windowTitle());
}

// Printing and preview.

void FrmEditor::Mnu1Print_Click(int index)
{
    common::ui::PrintTexts texts;
    texts.pdfName = windowTitle();
    texts.pdfFallback = QStringLiteral("Text");
    texts.failed = QStringLiteral("Der Text konnte nicht gedruckt werden.");
    const auto orientation = index == 0 ? QPageLayout::Portrait : QPageLayout::Landscape;
    common::ui::PrintOnDevice(
        texts, [this, orientation](QPagedPaintDevice &device, QString &error) {
            WaitCursor wait(true);
            if (editor::PrintText(*ui->txt->document(), &device, orientation) > 0)
                return true;
            error = QStringLiteral("Der Drucker oder die Ausgabedatei ist nicht bereit.");
            return false;
        });
}

void FrmEditor::Mnu02Preview_Click()
{
    m_preview = ui->Mnu02Preview->isChecked();
    if (m_preview) {
        const int width = editor::PrintLineWidthTwips(
            printing::PrinterObject(printing::CurrentPrinter()).pageLayout());
        RichTextControl(ui->txt).setRightMargin(width);
    } else {
        applyRightMargin();
    }
}

// Saving and closing.

void FrmEditor::Mnu1SaveExit_Click()
{
    if (ui->txt->isReadOnly())
        return;
    m_saved = true;
    if (m_inPlace && m_target) {
        const QString text = ui->txt->toPlainText();
        if (auto *line = qobject_cast<QLineEdit *>(m_target.data()))
            line->setText(text);
        else if (auto *edit = qobject_cast<QTextEdit *>(m_target.data()))
            edit->setPlainText(text);
        else if (auto *plain = qobject_cast<QPlainTextEdit *>(m_target.data()))
            plain->setPlainText(text);
    }
    leave(true);
}

void FrmEditor::Mnu1Abort_Click()
{
    m_saved = false;
    leave(false);
}

void FrmEditor::leave(bool saved)
{
    m_leaving = true;
    done(saved ? QDialog::Accepted : QDialog::Rejected);
    m_leaving = false;
}

bool FrmEditor::confirmClose()
{
    m_saved = false;
    if (m_leaving || ui->txt->isReadOnly() || !m_changed)
        return true;
    return MsgBox(LoadResText(2512), vbYesNo | vbQuestion | vbDefaultButton2) == vbYes;
}

void FrmEditor::closeEvent(QCloseEvent *e)
{
    if (!confirmClose()) {
        e->ignore();
        return;
    }
    m_leaving = true;
    QDialog::closeEvent(e);
    m_leaving = false;
}

void FrmEditor::reject()
{
    // Escape and the close box are a close request; closing counts as cancelling.
    if (!m_leaving && !confirmClose())
        return;
    m_saved = false;
    QDialog::reject();
}
