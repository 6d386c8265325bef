// The full-text editor: a modal window in which one long rich text is edited, with file,
// clipboard, formatting, conversion, printing and word-processor commands.
//
// Rich-text mode: SetText, exec(), then SaveMode() and GetText(). In-place mode: SetTextControl
// with a text control of the caller; saving writes the plain text back into it. Plain-text
// mode: FillText, exec(), then txt()->toPlainText(). SetRO makes any of them read-only.
#pragma once

#include <QDialog>
#include <QPointer>
#include <memory>

class QAction;
class QTextEdit;
class QToolBar;
namespace Ui {
class FrmEditor;
}

class FrmEditor : public QDialog {
    Q_OBJECT
public:
    explicit FrmEditor(QWidget *parent = nullptr);
    ~FrmEditor() override;

    // The edited text; callers may set its text, font or file before showing the window.
    QTextEdit *txt() const;

    void SetText(const QString &richText);
    QString GetText() const;
    bool SaveMode() const { return m_saved; }
    // control: a QLineEdit, QTextEdit or QPlainTextEdit of the caller.
    void SetTextControl(QWidget *control);
    void SetRO(bool readOnly);
    void SetRightMargin(qint32 twips);
    void MeTranslate();
    void FillText(const QString &plainText);

    // Keeps the text in this window even when long texts normally go to the word processor
    // (the clipboard import corrects plain text here), without touching the user's setting.
    bool UseOwnTextBox = false;

    bool Changed() const { return m_changed; }
    void MarkChanged() { m_changed = true; }
    bool InPlace() const { return m_inPlace; }
    // The right margin the text wraps at now, in twips (990000: no wrapping).
    qint32 CurrentRightMargin() const;
    QAction *action(const QString &name) const;
    QToolBar *toolbar() const;

public slots:
    void Mnu1Word_Click();
    void Mnu1Load_Click();
    void Mnu1Savefile_Click();
    void Mnu1Print_Click(int index);
    void Mnu1Abort_Click();
    void Mnu1SaveExit_Click();
    void Mnu2Copy_Click();
    void Mnu2Paste_Click();
    void Mnu3Cut_Click();
    void Mnu02OleEdit_Click();
    void Mnu02Umlaute_Click();
    void Mnu02UmlauteElim_Click();
    void Mnu02QuotedPrintable_Click();
    void Mnu02Preview_Click();
    void Mnu3LoadText_Click();
    void Mnu3Font_Click();
    void Mnu3Color_Click();
    void Mnu3Absatz_Click();
    void Mnu3Align_Click(Qt::Alignment alignment);
    void Mnu3Bold_Click();
    void Mnu3Italic_Click();
    void Mnu3Underline_Click();
    void Mnu3StrikeThru_Click();
    void Mnu3Bullet_Click();
    void MnuExtaKillHard_Click();
    void MnuExtraToolbar_Click();
    void Mnu3RightMargin_Click();
    void Toolbar_ButtonClick(QAction *button);
    // Refreshes "Objekte bearbeiten" from the pictures of the text.
    void UpdateObjectItem();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Activate();
    void applyRightMargin();
    void txt_SelChange();
    bool confirmClose();
    void leave(bool saved);
    void convert(const std::function<QString(const QString &)> &routine);
    void toggleCharStyle(int which);
    void updatePrinterItem();

    std::unique_ptr<Ui::FrmEditor> ui;
    bool m_saved = false;
    bool m_changed = false;
    bool m_inPlace = false;
    bool m_leaving = false;
    bool m_preview = false;
    bool m_wordTried = false;
    QPointer<QWidget> m_target;
    qint32 m_storedMargin = 0;
};
