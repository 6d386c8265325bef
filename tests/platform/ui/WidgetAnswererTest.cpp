#include "platform/interaction/ui/WidgetAnswerer.h"
#include "common/ScriptedAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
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
