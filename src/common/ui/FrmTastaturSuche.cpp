#include "common/ui/FrmTastaturSuche.h"

#include "common/ui/TranslateForm.h"
#include "ui_FrmTastaturSuche.h"

#include <QKeyEvent>
#include <QTimer>

FrmTastaturSuche::FrmTastaturSuche(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::FrmTastaturSuche>())
{
    ui->setupUi(this);
    TranslateForm(this);
    ui->tbText->installEventFilter(this);
}

FrmTastaturSuche::~FrmTastaturSuche() = default;

QLineEdit *FrmTastaturSuche::tbText() const
{
    return ui->tbText;
}

void FrmTastaturSuche::reject()
{
    ui->tbText->clear();
    QDialog::reject();
}

void FrmTastaturSuche::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool FrmTastaturSuche::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->tbText && event->type() == QEvent::FocusIn) {
        // After the line edit's own focus handling (which may select all): caret to the end,
        // nothing selected, so typing appends to the first character.
        QTimer::singleShot(0, ui->tbText, [edit = ui->tbText] {
            edit->deselect();
            edit->end(false);
        });
    }
    return QDialog::eventFilter(watched, event);
}

QString FrmTastaturSuche::Ask(QWidget *list, QChar typed)
{
    FrmTastaturSuche box(list ? list->window() : nullptr);
    if (list)
        box.move(list->mapToGlobal(QPoint(0, 0)));
    box.tbText()->setText(QString(typed).toUpper());
    box.exec();
    return box.tbText()->text();
}

int FrmTastaturSuche::NextMatch(const QStringList &titles, int selected, const QString &text)
{
    const int n = int(titles.size());
    if (text.isEmpty() || n == 0 || selected < 0 || selected >= n)
        return -1;
    for (int step = 1; step < n; ++step) {
        const int i = (selected + step) % n;
        if (titles[i].startsWith(text, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}
