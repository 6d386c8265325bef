#include "platform/interaction/ui/WidgetAnswerer.h"
#include "common/ScriptedAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QStyle>
#include <QTimer>

// The real message box maps its buttons back to VB answers.
TEST(WidgetAnswerer, MessageBoxReturnsClickedButton)
{
    interaction::WidgetAnswerer real;
    interaction::Answerer *previous = interaction::setAnswerer(&real);
    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w)) {
                EXPECT_EQ(box->windowTitle(), QStringLiteral("Tellaron"));
                box->button(QMessageBox::No)->click();
            }
    });
    EXPECT_EQ(interaction::MsgBox(QStringLiteral("Speichern?"), interaction::vbYesNoCancel),
        interaction::vbNo);
    interaction::setAnswerer(previous);
}

// The input box is as wide as its title needs, so the window manager does not cut it: "Ausdruck
// der Menükarte" above "Anzahl Menükarten (1-999)"; OK gives back the typed text.
TEST(WidgetAnswerer, InputBoxShowsItsWholeTitle)
{
    interaction::WidgetAnswerer real;
    interaction::Answerer *previous = interaction::setAnswerer(&real);
    const QString title = QStringLiteral("Ausdruck der Menükarte");
    int width = 0;
    int needed = 0;
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QInputDialog *>(w); box && box->isVisible()) {
                EXPECT_EQ(box->windowTitle(), title);
                QFont bold = box->font();
                bold.setBold(true);
                width = box->frameGeometry().width();
                needed = QFontMetrics(bold).horizontalAdvance(title);
                QLineEdit *line = box->findChild<QLineEdit *>();
                line->setText(QStringLiteral("12"));
                box->accept();
            }
    });
    const std::optional<QString> typed = interaction::AskInput(
        QStringLiteral("Anzahl Menükarten (1-999)"), title, QStringLiteral("1"));
    EXPECT_EQ(typed, std::optional<QString>(QStringLiteral("12")));
    // The title and three title-bar buttons with the window icon beside it.
    EXPECT_GT(width, needed + 3 * QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight));
    interaction::setAnswerer(previous);
}
