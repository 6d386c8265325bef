#include "platform/interaction/ui/WidgetAnswerer.h"

#include "platform/interaction/VbFilter.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace interaction {

namespace {
QWidget *parentWindow()
{
    return QApplication::activeWindow();
}

struct ButtonSpec {
    QMessageBox::StandardButton button;
    MsgBoxResult result;
};

QList<ButtonSpec> buttonsFor(int set)
{
    switch (set) {
    case vbOKCancel:
        return {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}};
    case vbAbortRetryIgnore:
        return {{QMessageBox::Abort, vbAbort}, {QMessageBox::Retry, vbRetry},
            {QMessageBox::Ignore, vbIgnore}};
    case vbYesNoCancel:
        return {
            {QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}};
    case vbYesNo:
        return {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}};
    case vbRetryCancel:
        return {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}};
    default:
        return {{QMessageBox::Ok, vbOK}};
    }
}
} // namespace

MsgBoxResult WidgetAnswerer::msgBox(const Question &q)
{
    QMessageBox box(parentWindow());
    box.setWindowTitle(q.title);
    box.setText(q.text);
    switch (q.icon()) {
    case vbCritical:
        box.setIcon(QMessageBox::Critical);
        break;
    case vbQuestion:
        box.setIcon(QMessageBox::Question);
        break;
    case vbExclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case vbInformation:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    const auto specs = buttonsFor(q.buttons());
    QMessageBox::StandardButtons set;
    for (const auto &s : specs)
        set |= s.button;
    box.setStandardButtons(set);
    const int defIndex = (q.style & kDefaultMask) / 256;
    if (defIndex < specs.size())
        box.setDefaultButton(specs[defIndex].button);
    // German captions, whatever the Qt translation loaded.
    const QList<QPair<QMessageBox::StandardButton, QString>> captions
        = {{QMessageBox::Yes, QStringLiteral("&Ja")}, {QMessageBox::No, QStringLiteral("&Nein")},
            {QMessageBox::Cancel, QStringLiteral("Abbrechen")},
            {QMessageBox::Abort, QStringLiteral("&Abbrechen")},
            {QMessageBox::Retry, QStringLiteral("&Wiederholen")},
            {QMessageBox::Ignore, QStringLiteral("&Ignorieren")},
            {QMessageBox::Ok, QStringLiteral("OK")}};
    for (const auto &c : captions)
        if (QAbstractButton *b = box.button(c.first))
            b->setText(c.second);
    const auto clicked = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const auto &s : specs)
        if (s.button == clicked)
            return s.result;
    // Closing the box with Escape or the title bar counts as Cancel where there is one.
    for (const auto &s : specs)
        if (s.result == vbCancel)
            return vbCancel;
    return specs.back().result;
}

std::optional<QString> WidgetAnswerer::inputBox(const Question &q)
{
    QInputDialog dialog(parentWindow());
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(q.title);
    dialog.setLabelText(q.text);
    dialog.setTextValue(q.defaultValue);
    if (q.secret)
        dialog.setTextEchoMode(QLineEdit::Password);
    // A title wider than the box is cut by the window manager ("Ausdr... ükarte"): the box is as
    // wide as its title in a bold title-bar font, with room for the window icon and the title
    // bar's three buttons.
    QFont bold = dialog.font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    int wanted = metrics.horizontalAdvance(q.title) + 6 * metrics.height();
    if (const QScreen *screen = dialog.screen())
        wanted = std::min(wanted, screen->availableGeometry().width() * 9 / 10);
    // (Its layout sets the minimum when it shows: the size given here stays.)
    const QSize natural = dialog.sizeHint();
    dialog.resize(std::max(natural.width(), wanted), natural.height());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

std::optional<QString> WidgetAnswerer::fileDialog(const Question &q)
{
    QString result;
    switch (q.kind) {
    case QuestionKind::OpenFile:
        if (const QString programs = ExecutableFilesQtFilter(q.filter); !programs.isEmpty()) {
            // The system dialogs ignore a file filter by permission; Qt's own one honours it.
            QFileDialog dialog(parentWindow(), q.title, q.defaultValue, programs);
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            dialog.setFileMode(QFileDialog::ExistingFile);
            dialog.setFilter(QDir::AllDirs | QDir::Files | QDir::Executable | QDir::NoDotAndDotDot);
            if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
                result = dialog.selectedFiles().constFirst();
        } else if (q.multiSelect) {
            const QStringList files
                = QFileDialog::getOpenFileNames(parentWindow(), q.title, q.defaultValue, q.filter);
            result = files.join(QLatin1Char('\n'));
        } else {
            result
                = QFileDialog::getOpenFileName(parentWindow(), q.title, q.defaultValue, q.filter);
        }
        break;
    case QuestionKind::SaveFile:
        result = QFileDialog::getSaveFileName(parentWindow(), q.title, q.defaultValue, q.filter);
        break;
    case QuestionKind::Folder:
        result = QFileDialog::getExistingDirectory(parentWindow(), q.title, q.defaultValue);
        break;
    default:
        break;
    }
    if (result.isEmpty())
        return std::nullopt;
    return result;
}

std::optional<QFont> WidgetAnswerer::fontDialog(const Question &q, const QFont &initial)
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial, parentWindow(), q.title);
    if (!ok)
        return std::nullopt;
    return font;
}

std::optional<QColor> WidgetAnswerer::colorDialog(const Question &q, const QColor &initial)
{
    const QColor color = QColorDialog::getColor(initial, parentWindow(), q.title);
    if (!color.isValid())
        return std::nullopt;
    return color;
}

void installWidgetAnswerer()
{
    static WidgetAnswerer answerer;
    setAnswerer(&answerer);
}

} // namespace interaction
