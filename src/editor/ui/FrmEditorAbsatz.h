// The paragraph dialog of the editor: indents, bullets, tab stops and the right margin of a
// rich-text box, in centimetres. Every box is written into the text when it is left, so the
// dialog has only "OK".
#pragma once

#include "editor/ui/RichTextControl.h"

#include <QDialog>
#include <memory>
#include <optional>

class QLineEdit;
class QListWidgetItem;
class QTextEdit;
namespace Ui {
class FrmEditorAbsatz;
}

class FrmEditorAbsatz : public QDialog {
    Q_OBJECT
public:
    explicit FrmEditorAbsatz(QWidget *parent = nullptr);
    ~FrmEditorAbsatz() override;

    // The box to work on; fills the dialog from its selection.
    void setRTFControl(QTextEdit *box);
    Ui::FrmEditorAbsatz &controls() { return *ui; }

public slots:
    void chkBulleted_Click();
    void lbTabs_Click();
    void cmdFont_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void boxLeft(QLineEdit *box);
    void fillTabs();
    QString tabEntry(int index) const;

    std::unique_ptr<Ui::FrmEditorAbsatz> ui;
    std::optional<editor::ui::RichTextControl> m_box;
    bool m_filling = false;
};
