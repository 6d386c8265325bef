#include "editor/ui/WordProcessorHandOff.h"

#include "common/ResText.h"
#include "common/Status.h"
#include "common/clsFile.h"
#include "editor/TextFiles.h"
#include "editor/ui/FrmEditor.h"
#include "platform/interaction/Interaction.h"
#include "platform/richtext/Rtf.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTextEdit>
#include <QTimer>

using namespace interaction;

namespace editor::ui {

namespace {

constexpr int kAutosaveMs = 30000;
const QString kProduct = QStringLiteral("Tellaron");

QStringList defaultCommand(const QString &file)
{
    for (const char *name : {"lowriter", "soffice", "libreoffice", "abiword"}) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (program.isEmpty())
            continue;
        if (program.endsWith(QLatin1String("soffice"))
            || program.endsWith(QLatin1String("libreoffice")))
            return {program, QStringLiteral("--writer"), file};
        return {program, file};
    }
    const QString open = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!open.isEmpty()) {
        QProcess query;
        query.start(QStringLiteral("xdg-mime"),
            {QStringLiteral("query"), QStringLiteral("default"),
                QStringLiteral("application/rtf")});
        if (query.waitForFinished(3000) && !query.readAllStandardOutput().trimmed().isEmpty())
            return {open, file};
    }
    return {};
}

bool defaultStart(const QStringList &command, QString *error)
{
    if (command.isEmpty()) {
        *error = QStringLiteral("Es ist kein Textverarbeitungsprogramm installiert.");
        return false;
    }
    if (!QProcess::startDetached(command.first(), command.mid(1))) {
        *error = QStringLiteral("Das Programm \"%1\" kann nicht gestartet werden.")
                     .arg(command.first());
        return false;
    }
    return true;
}

// A file name made of the title's letters and digits.
QString fileNameFor(const QString &title)
{
    QString name;
    for (const QChar c : title.trimmed())
        name += c.isLetterOrNumber() ? c : QChar(u'_');
    if (name.isEmpty())
        name = QStringLiteral("Text");
    return name.left(60);
}

// Copies the file back into the editor when it was saved since the last look.
class Watch {
public:
    Watch(FrmEditor &editor, const QString &file)
        : m_editor(editor)
        , m_file(file)
        , m_stamp(QFileInfo(file).lastModified())
    {
    }
    bool update(bool always)
    {
        const QDateTime stamp = QFileInfo(m_file).lastModified();
        if (!always && stamp == m_stamp)
            return false;
        m_stamp = stamp;
        StatusDisplay *status = statusDisplay();
        const QString previous = status ? status->simpleStatusText() : QString();
        if (status)
            status->setStatusText(LoadResText(2511));
        QTextDocument read;
        QString error;
        const bool ok = LoadTextFile(m_file, &read, &error);
        if (ok) {
            m_editor.SetText(richtext::WriteRtf(&read));
            m_editor.MarkChanged();
        }
        if (status) {
            if (previous.isEmpty())
                status->endProgress();
            else
                status->setStatusText(previous);
        }
        return ok;
    }

private:
    FrmEditor &m_editor;
    QString m_file;
    QDateTime m_stamp;
};

} // namespace

WordProcessorHooks &wordProcessorHooks()
{
    static WordProcessorHooks hooks;
    return hooks;
}

bool WordProcessorAvailable()
{
    const auto &command = wordProcessorHooks().command;
    return !(command ? command(QStringLiteral("x.rtf")) : defaultCommand(QStringLiteral("x.rtf")))
                .isEmpty();
}

bool OpenInWordProcessor(FrmEditor &editor, const QString &title)
{
    StatusDisplay *status = statusDisplay();
    if (status)
        status->setStatusText(LoadResText(2516));
    DoEvents();

    const auto fail = [&](const QString &error) {
        editor.setEnabled(true);
        if (status)
            status->endProgress();
        QGuiApplication::restoreOverrideCursor();
        MsgBox(LoadResText(2519) + u'\n' + error + QStringLiteral("\n\n") + LoadResText(2520)
                + kProduct + LoadResText(2521),
            vbCritical);
        return false;
    };

    // The text goes out as RTF; an empty text as one empty line.
    const QString file = MakeTempFileName(QStringLiteral("rtf"), fileNameFor(title));
    {
        QTextDocument out;
        if (!editor.txt()->toPlainText().isEmpty())
            richtext::ReadRtf(editor.GetText(), &out);
        else
            out.setPlainText(QStringLiteral("\n"));
        QString error;
        if (!SaveTextFile(out, file, &error))
            return fail(error);
    }
    const QStringList command
        = wordProcessorHooks().command ? wordProcessorHooks().command(file) : defaultCommand(file);
    QString error;
    const bool started = wordProcessorHooks().start ? wordProcessorHooks().start(command, &error)
                                                    : defaultStart(command, &error);
    if (!started) {
        QFile::remove(file);
        return fail(error);
    }

    editor.setEnabled(false);
    if (status)
        status->setStatusText(LoadResText(2517) + kProduct + LoadResText(2518));
    Watch watch(editor, file);
    QTimer timer;
    timer.setInterval(kAutosaveMs);
    QObject::connect(&timer, &QTimer::timeout, [&watch] { watch.update(false); });
    timer.start();

    // The word processor may hand the file to a program already running, so its end cannot be
    // waited for: the user says when the text is done.
    const bool takeBack
        = MsgBox(QStringLiteral("Der Text wird im Textverarbeitungsprogramm bearbeitet.\n\n"
                                "Speichern Sie ihn dort (im RTF-Format) und schließen Sie ihn. "
                                "Soll der bearbeitete Text jetzt übernommen werden?"),
              vbYesNo | vbQuestion | vbDefaultButton1)
        == vbYes;
    timer.stop();
    if (takeBack)
        watch.update(true);
    editor.setEnabled(true);
    if (status)
        status->endProgress();
    QFile::remove(file);
    if (takeBack)
        editor.Mnu1SaveExit_Click();
    return takeBack;
}

} // namespace editor::ui
