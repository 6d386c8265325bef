#include "platform/interaction/Interaction.h"

#include "platform/interaction/SaveProposal.h"
#include "platform/interaction/VbFilter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

namespace interaction {

namespace {
Answerer *g_answerer = nullptr;
QString g_title = QStringLiteral("Tellaron");
bool g_inDoEvents = false;

// Without an installed answerer (a command-line run), every question takes its default.
class DefaultAnswerer final : public Answerer {
public:
    MsgBoxResult msgBox(const Question &q) override
    {
        const int def = (q.style & kDefaultMask) / 256;
        switch (q.buttons()) {
        case vbOKCancel:
            return def == 1 ? vbCancel : vbOK;
        case vbAbortRetryIgnore:
            return def == 1 ? vbRetry : def == 2 ? vbIgnore : vbAbort;
        case vbYesNoCancel:
            return def == 1 ? vbNo : def == 2 ? vbCancel : vbYes;
        case vbYesNo:
            return def == 1 ? vbNo : vbYes;
        case vbRetryCancel:
            return def == 1 ? vbCancel : vbRetry;
        default:
            return vbOK;
        }
    }
    std::optional<QString> inputBox(const Question &) override { return std::nullopt; }
    std::optional<QString> fileDialog(const Question &) override { return std::nullopt; }
    std::optional<QFont> fontDialog(const Question &, const QFont &) override
    {
        return std::nullopt;
    }
    std::optional<QColor> colorDialog(const Question &, const QColor &) override
    {
        return std::nullopt;
    }
};

Answerer &current()
{
    static DefaultAnswerer fallback;
    return g_answerer ? *g_answerer : fallback;
}

Question make(QuestionKind kind, const QString &text, const QString &title, int style = 0)
{
    Question q;
    q.kind = kind;
    q.text = text;
    q.title = title.isEmpty() ? g_title : title;
    q.style = style;
    return q;
}

// A file question as the dialogs take it: the filter in their form, whichever form the caller
// wrote it in.
Question fileQuestion(
    QuestionKind kind, const QString &title, const QString &startPath, const QString &filter)
{
    Question q = make(kind, QString(), title);
    q.defaultValue = startPath;
    q.filter = QtFilterFromVb(filter);
    return q;
}

} // namespace

Answerer *setAnswerer(Answerer *answerer)
{
    Answerer *previous = g_answerer;
    g_answerer = answerer;
    return previous;
}

Answerer *answerer()
{
    return g_answerer;
}

QString applicationTitle()
{
    return g_title;
}

void setApplicationTitle(const QString &title)
{
    g_title = title;
}

MsgBoxResult MsgBox(const QString &text, int style, const QString &title)
{
    return current().msgBox(make(QuestionKind::MsgBox, text, title, style));
}

std::optional<QString> AskInput(
    const QString &prompt, const QString &title, const QString &defaultValue)
{
    Question q = make(QuestionKind::InputBox, prompt, title);
    q.defaultValue = defaultValue;
    return current().inputBox(q);
}

std::optional<QString> AskPassword(const QString &prompt, const QString &title)
{
    Question q = make(QuestionKind::InputBox, prompt, title);
    q.secret = true;
    return current().inputBox(q);
}

QString InputBox(const QString &prompt, const QString &title, const QString &defaultValue)
{
    return AskInput(prompt, title, defaultValue).value_or(QString());
}

std::optional<QString> AskOpenFile(
    const QString &title, const QString &startPath, const QString &filter)
{
    return current().fileDialog(fileQuestion(QuestionKind::OpenFile, title, startPath, filter));
}

std::optional<QStringList> AskOpenFiles(
    const QString &title, const QString &startPath, const QString &filter)
{
    Question q = fileQuestion(QuestionKind::OpenFile, title, startPath, filter);
    q.multiSelect = true;
    auto answer = current().fileDialog(q);
    if (!answer)
        return std::nullopt;
    return answer->split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

std::optional<QString> AskSaveFile(
    const QString &title, const QString &startPath, const QString &filter)
{
    // A name alone would land in the program's working folder.
    return current().fileDialog(
        fileQuestion(QuestionKind::SaveFile, title, ProposedPath(startPath), filter));
}

std::optional<QString> AskFolder(const QString &title, const QString &startPath)
{
    Question q = make(QuestionKind::Folder, QString(), title);
    q.defaultValue = startPath;
    return current().fileDialog(q);
}

std::optional<QFont> AskFont(const QFont &initial, const QString &title)
{
    return current().fontDialog(make(QuestionKind::Font, QString(), title), initial);
}

std::optional<QColor> AskColor(const QColor &initial, const QString &title)
{
    return current().colorDialog(make(QuestionKind::Color, QString(), title), initial);
}

void DoEvents()
{
    if (g_inDoEvents || !QCoreApplication::instance())
        return;
    g_inDoEvents = true;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    g_inDoEvents = false;
}

bool OnApplicationThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

void DoEventsSometimes()
{
    // Text helpers that call this also run on worker threads, where no events are theirs.
    if (!OnApplicationThread())
        return;
    static QElapsedTimer last; // monotonic
    if (last.isValid() && last.elapsed() < 50)
        return;
    last.start();
    DoEvents();
}

} // namespace interaction
