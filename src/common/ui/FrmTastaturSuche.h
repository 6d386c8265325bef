// Small modal box for typing the beginning of a title while a result list has the focus.
// Enter hides it keeping the text; Escape or the close box hide it with the text emptied.
#pragma once

#include <QDialog>
#include <QStringList>
#include <memory>

class QLineEdit;
namespace Ui {
class FrmTastaturSuche;
}

class FrmTastaturSuche : public QDialog {
    Q_OBJECT
public:
    explicit FrmTastaturSuche(QWidget *parent = nullptr);
    ~FrmTastaturSuche() override;

    QLineEdit *tbText() const;

    // What the result list does on a printable key: opens the box over the list with the
    // typed character (upper-cased) and returns the text once the box is hidden (empty when
    // the user cancelled).
    static QString Ask(QWidget *list, QChar typed);
    // The entry to select: the first title after selected (wrapping round, stopping before
    // selected again) that begins with text in any case; -1 when none does or text is empty.
    static int NextMatch(const QStringList &titles, int selected, const QString &text);

    void reject() override; // Escape and the close box

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<Ui::FrmTastaturSuche> ui;
};
