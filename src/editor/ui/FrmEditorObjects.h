// The embedded-objects dialog of the editor: lists the pictures of a rich-text box, runs an
// action on the chosen one (open it in the desktop's picture viewer) and deletes it.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

class QTextEdit;
namespace Ui {
class FrmEditorObjects;
}

class FrmEditorObjects : public QDialog {
    Q_OBJECT
public:
    explicit FrmEditorObjects(QWidget *parent = nullptr);
    ~FrmEditorObjects() override;

    // The box whose pictures are listed; fills the list.
    void SetTextControl(QTextEdit *box);
    Ui::FrmEditorObjects &controls() { return *ui; }

    // Opens a picture file outside Tellaron; by default in the desktop's viewer. Tests replace it.
    static std::function<bool(const QString &file)> &openPicture();

public slots:
    void lbOLEListe_Click();
    void lbAction_Click();
    void cmdAction_Click();
    void cmdDel_Click();

private:
    void fill();

    std::unique_ptr<Ui::FrmEditorObjects> ui;
    QTextEdit *m_box = nullptr;
};
