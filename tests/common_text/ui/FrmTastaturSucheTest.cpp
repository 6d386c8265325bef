#include "common/ui/FrmTastaturSuche.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

namespace {
void type(QWidget *w, int key, const QString &text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
}

// Opens the box as the list does and plays keys into it while it is shown modally.
QString runBox(QChar first, const std::function<void(FrmTastaturSuche *)> &keys)
{
    QString result;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<FrmTastaturSuche *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Tastatur Suche"));
        keys(box);
    });
    result = FrmTastaturSuche::Ask(nullptr, first);
    return result;
}
} // namespace

TEST(FrmTastaturSucheWindow, EnterKeepsTheTypedText)
{
    const QString text = runBox(QLatin1Char('k'), [](FrmTastaturSuche *box) {
        QLineEdit *edit = box->tbText();
        edit->setSelection(1, -1); // selected, caret at the start
        QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &focus);
        QApplication::processEvents();
        EXPECT_EQ(edit->selectedText(), QString());
        EXPECT_EQ(edit->cursorPosition(), 1);
        type(edit, Qt::Key_A, QStringLiteral("a"));
        type(edit, Qt::Key_Return);
    });
    EXPECT_EQ(text, QStringLiteral("Ka"));
}

TEST(FrmTastaturSucheWindow, EscapeAndCloseBoxEmptyTheText)
{
    EXPECT_EQ(runBox(QLatin1Char('x'),
                  [](FrmTastaturSuche *box) { type(box->tbText(), Qt::Key_Escape); }),
        QString());
    EXPECT_EQ(runBox(QLatin1Char('x'), [](FrmTastaturSuche *box) { box->close(); }), QString());
}

TEST(FrmTastaturSucheWindow, NextMatchWrapsAndIgnoresCase)
{
    const QStringList titles = {QStringLiteral("Kartoffelsuppe"), QStringLiteral("Apfelkuchen"),
        QStringLiteral("kaiserschmarrn"), QStringLiteral("Brot")};
    EXPECT_EQ(FrmTastaturSuche::NextMatch(titles, 0, QStringLiteral("KA")), 2);
    EXPECT_EQ(FrmTastaturSuche::NextMatch(titles, 2, QStringLiteral("ka")), 0);
    EXPECT_EQ(FrmTastaturSuche::NextMatch(titles, 3, QStringLiteral("Ap")), 1);
    EXPECT_EQ(FrmTastaturSuche::NextMatch(titles, 1, QStringLiteral("Ap")), -1); // only itself
    EXPECT_EQ(FrmTastaturSuche::NextMatch(titles, 1, QStringLiteral("xy")), -1);
    EXPECT_EQ(FrmTastaturSuche::NextMatch(titles, 1, QString()), -1);
    EXPECT_EQ(FrmTastaturSuche::NextMatch(titles, -1, QStringLiteral("Ka")), -1);
}
