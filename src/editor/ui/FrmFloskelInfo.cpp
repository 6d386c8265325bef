/*
 * Shows the ten phrases as clickable labels and puts a clicked one into the text field the user
 * worked in. To know that field, it follows the focus of the whole application and remembers the
 * last text field outside its own window. The labels report clicks through the event filter, which
 * turns the label into the phrase's number. FloskelUpdate has to be called again when the phrases
 * or the width limit change, as nothing here watches them.
 */
#include "editor/ui/FrmFloskelInfo.h"

#include "common/AppContext.h"
#include "common/ResText.h"
#include "common/ui/RichTextHelpers.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/WindowHelpers.h"
#include "ui_FrmFloskelInfo.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <cmath>

namespace {

// Smallest width of the window and the labels' left edge, in twips.
constexpr int kMinWidthTwips = 2640;
constexpr int kLabelLeftTwips = 120;

bool isTextField(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w)
        || qobject_cast<const QPlainTextEdit *>(w);
}

// Climbs from the widget to its parents until a text field is met; null in, or no such parent,
// gives null.
QWidget *textFieldOf(QWidget *w)
{
    // The focus of a text box may sit on its viewport.
    for (; w; w = w->parentWidget())
        if (isTextField(w))
            return w;
    return nullptr;
}

} // namespace

FrmFloskelInfo::FrmFloskelInfo(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::FrmFloskelInfo>())
{
    ui->setupUi(this);
    TranslateForm(this);
    m_labels = {ui->lblFloskel_0, ui->lblFloskel_1, ui->lblFloskel_2, ui->lblFloskel_3,
        ui->lblFloskel_4, ui->lblFloskel_5, ui->lblFloskel_6, ui->lblFloskel_7, ui->lblFloskel_8,
        ui->lblFloskel_9};
    for (QLabel *l : m_labels)
        l->installEventFilter(this);
    // The field that has the focus now would otherwise be missed, since the signal below reports
    // only later changes.
    m_lastField = textFieldOf(QApplication::focusWidget());
    connect(qApp, &QApplication::focusChanged, this,
        [this](QWidget *, QWidget *now) { focusMoved(now); });
    FloskelUpdate();
}

FrmFloskelInfo::~FrmFloskelInfo() = default;

void FrmFloskelInfo::focusMoved(QWidget *now)
{
    QWidget *field = textFieldOf(now);
    // Focus on a button or on nothing leaves the remembered field as it is. The pointer clears
    // itself when the field is destroyed.
    if (field && !isAncestorOf(field))
        m_lastField = field;
}

void FrmFloskelInfo::FloskelUpdate()
{
    int needed = TwipsToPixels(kMinWidthTwips);
    const int left = TwipsToPixels(kLabelLeftTwips);
    for (int n = 0; n < 10; ++n) {
        const QString phrase = appContext().FloskelText[std::size_t(n)];
        QLabel *l = m_labels[std::size_t(n)];
        if (phrase.isEmpty())
            l->unsetCursor();
        else
            l->setCursor(Qt::PointingHandCursor);
        l->setText(QStringLiteral("ALT-%1 - %2")
                       .arg(n)
                       .arg(phrase.isEmpty() ? LoadResText(1815) : phrase));
        // The left edge is counted twice to leave the same room on the right.
        needed = std::max(needed, 2 * left + l->fontMetrics().horizontalAdvance(l->text()));
    }
    // The limit never goes below the smallest width: with a smallest width of 176 pixels and a
    // widest label needing 500, a limit of 300 gives 300, and one of 100 gives 176.
    if (m_widthLimit > 0)
        needed = std::min(needed, std::max(m_widthLimit, TwipsToPixels(kMinWidthTwips)));
    resize(needed, height());
}

void FrmFloskelInfo::lblFloskel_Click(int n)
{
    QWidget *field = m_lastField;
    if (!field)
        return;
    // Straight into the field the user worked in, at its caret; never as keystrokes.
    InsertFloskelInto(field, qint16(n));
    // Gives the focus back, so that the user can type on behind the phrase.
    field->activateWindow();
    field->setFocus();
}

bool FrmFloskelInfo::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        for (int n = 0; n < 10; ++n)
            if (watched == m_labels[std::size_t(n)]) {
                lblFloskel_Click(n);
                // The click is used up here; other events go on to the base class.
                return true;
            }
    return QWidget::eventFilter(watched, event);
}

void FrmFloskelInfo::closeEvent(QCloseEvent *event)
{
    // Sent before the base class handles the event, while the window still exists.
    emit closed();
    QWidget::closeEvent(event);
}
