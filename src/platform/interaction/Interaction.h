// The one place through which logic asks the user something: message boxes, input boxes and
// the file, folder, font and colour dialogs. The UI library installs a widget answerer at
// start-up; tests install a scripted one, so no test ever blocks on a dialog.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <optional>

namespace interaction {

// Button sets, icons and default buttons as VB's MsgBox combines them.
enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
};

enum MsgBoxResult : int {
    vbOK = 1,
    vbCancel = 2,
    vbAbort = 3,
    vbRetry = 4,
    vbIgnore = 5,
    vbYes = 6,
    vbNo = 7,
};

constexpr int kButtonMask = 0x0F;
constexpr int kIconMask = 0xF0;
constexpr int kDefaultMask = 0xF00;

// The kinds of question an answerer is asked.
enum class QuestionKind { MsgBox, InputBox, OpenFile, SaveFile, Folder, Font, Color };

struct Question {
    QuestionKind kind = QuestionKind::MsgBox;
    QString text; // message or prompt
    QString title; // caption actually shown
    int style = vbOKOnly;
    QString defaultValue; // input box default, start folder or file name
    QString filter; // file dialog filter ("Rezepte (*.mmf);;Alle Dateien (*)")
    bool multiSelect = false; // open dialog: several files, answered separated by newlines
    bool secret = false; // input box: the typed text is not shown (a password)
    int buttons() const { return style & kButtonMask; }
    int icon() const { return style & kIconMask; }
};

// Every answer is an optional value; an empty optional means the user cancelled.
class Answerer {
public:
    virtual ~Answerer() = default;
    virtual MsgBoxResult msgBox(const Question &q) = 0;
    virtual std::optional<QString> inputBox(const Question &q) = 0;
    // Open, save and folder dialogs; OpenFile may return several files separated by '\n'.
    virtual std::optional<QString> fileDialog(const Question &q) = 0;
    virtual std::optional<QFont> fontDialog(const Question &q, const QFont &initial) = 0;
    virtual std::optional<QColor> colorDialog(const Question &q, const QColor &initial) = 0;
};

// Installs the answerer; returns the previous one. Not owned.
Answerer *setAnswerer(Answerer *answerer);
Answerer *answerer();

// The application title every box carries unless the caller names another.
QString applicationTitle();
void setApplicationTitle(const QString &title);

MsgBoxResult MsgBox(const QString &text, int style = vbOKOnly, const QString &title = QString());
// Returns the typed text; an empty text when cancelled (as VB's InputBox).
QString InputBox(const QString &prompt, const QString &title = QString(),
    const QString &defaultValue = QString());
// Same, but tells cancel apart from an empty answer.
std::optional<QString> AskInput(const QString &prompt, const QString &title = QString(),
    const QString &defaultValue = QString());
// An input box whose typed text is not shown; empty when cancelled.
std::optional<QString> AskPassword(const QString &prompt, const QString &title = QString());
// File dialogs take filters in either form, the dialogs' own ("Rezepte (*.mmf);;Alle Dateien
// (*)") or the old one ("Rezepte|*.mmf|Alle Dateien|*.*"). A save dialog's start path without a
// folder is offered in the user's files folder (SaveProposal.h).
std::optional<QString> AskOpenFile(
    const QString &title, const QString &startPath, const QString &filter);
std::optional<QStringList> AskOpenFiles(
    const QString &title, const QString &startPath, const QString &filter);
std::optional<QString> AskSaveFile(
    const QString &title, const QString &startPath, const QString &filter);
std::optional<QString> AskFolder(const QString &title, const QString &startPath);
std::optional<QFont> AskFont(const QFont &initial, const QString &title = QString());
std::optional<QColor> AskColor(const QColor &initial, const QString &title = QString());

// Lets pending events run during a long operation (so a Cancel button can be clicked).
// A call made from inside an event that DoEvents itself delivered does nothing.
void DoEvents();
// DoEvents for loops that call it per item: runs pending events at most every 50 ms, so the
// window stays responsive without paying for the event loop on every item. Off the
// application's thread it does nothing.
void DoEventsSometimes();
// Whether the caller runs on the application's (window) thread; false without an application.
bool OnApplicationThread();

} // namespace interaction
