#include "common/ErrorHandler.h"

#include "common/AppContext.h"
#include "common/Status.h"
#include "platform/dao/DaoError.h"
#include "platform/interaction/Interaction.h"

#include "platform/clock/Clock.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {
QString g_logFolder;

// The first character of a locale format that is not a letter: its separator.
QString separatorOf(const QString &format, const QString &fallback)
{
    for (const QChar c : format)
        if (!c.isLetter() && c != u' ')
            return QString(c);
    return fallback;
}
} // namespace

ErrorHandlerHooks &errorHandlerHooks()
{
    static ErrorHandlerHooks hooks;
    return hooks;
}

void setErrorLogFolder(const QString &folder)
{
    g_logFolder = folder;
}

QString ErrorLogPath()
{
    QString folder = g_logFolder;
    if (folder.isEmpty()) {
        // Per-user state folder: a shared temporary folder would let other users read the
        // log or plant a file under its name.
        QString state = qEnvironmentVariable("XDG_STATE_HOME");
        if (state.isEmpty() || !QDir::isAbsolutePath(state))
            state = QDir::homePath() + QStringLiteral("/.local/state");
        folder = state + QStringLiteral("/Zemu/Tellaron");
    }
    return QDir::toNativeSeparators(QDir::cleanPath(folder + QStringLiteral("/Tellaron.LOG")));
}

QString StandardErrorText(qint32 number)
{
    switch (number) {
    case 5:
        return QStringLiteral("Ungültiger Prozeduraufruf oder ungültiges Argument");
    case 6:
        return QStringLiteral("Überlauf");
    case 7:
        return QStringLiteral("Nicht genügend Speicher");
    case 9:
        return QStringLiteral("Index außerhalb des gültigen Bereichs");
    case 11:
        return QStringLiteral("Division durch Null");
    case 13:
        return QStringLiteral("Typen unverträglich");
    case 52:
        return QStringLiteral("Dateiname oder -nummer falsch");
    case 53:
        return QStringLiteral("Datei nicht gefunden");
    case 55:
        return QStringLiteral("Datei bereits geöffnet");
    case 57:
        return QStringLiteral("Geräte-E/A-Fehler");
    case 58:
        return QStringLiteral("Datei existiert bereits");
    case 61:
        return QStringLiteral("Datenträger voll");
    case 62:
        return QStringLiteral("Einlesen hinter Dateiende");
    case 70:
        return QStringLiteral("Zugriff verweigert");
    case 75:
        return QStringLiteral("Fehler beim Zugriff auf Pfad/Datei");
    case 76:
        return QStringLiteral("Pfad nicht gefunden");
    case 91:
        return QStringLiteral("Objektvariable oder With-Blockvariable nicht festgelegt");
    case 94:
        return QStringLiteral("Unzulässige Verwendung von Null");
    default:
        return QStringLiteral("Anwendungs- oder objektdefinierter Fehler");
    }
}

QString ErrorLogLine(const ErrorInfo &error, const QString &windowName, const QString &statusText)
{
    const QLocale locale;
    const QString dateSep
        = separatorOf(locale.dateFormat(QLocale::ShortFormat), QStringLiteral("/"));
    const QString timeSep
        = separatorOf(locale.timeFormat(QLocale::ShortFormat), QStringLiteral(":"));
    const QString stamp
        = Clock::Now().toString(QStringLiteral("dd'%1'MM'%1'yyyy hh'%2'mm").arg(dateSep, timeSep));
    const AppContext &app = appContext();
    QString line = stamp + u'\t' + app.VersionText + QStringLiteral(" [") + app.BuildDate
        + QStringLiteral("]\t#") + QString::number(error.number) + u':' + error.description + u'/'
        + error.source + QStringLiteral(" on form ") + windowName;
    if (!statusText.isEmpty())
        line += QStringLiteral("/Statustext=") + statusText;
    // One record per line, whatever the texts hold.
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    line.replace(u'\r', u' ');
    line.replace(u'\n', u' ');
    return line;
}

bool WriteErrorLog(const ErrorInfo &error, const QString &windowName)
{
    return WriteErrorLogs(QList<ErrorInfo> {error}, windowName);
}

bool WriteErrorLogs(const QList<ErrorInfo> &errors, const QString &windowName)
{
    QString statusText;
    if (appContext().MainWindowLoaded && statusDisplay())
        statusText = statusDisplay()->simpleStatusText();
    const QString logPath = ErrorLogPath();
    QDir().mkpath(QFileInfo(logPath).absolutePath());
    QFile log(logPath);
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    log.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QString records;
    for (const ErrorInfo &error : errors)
        records += ErrorLogLine(error, windowName, statusText) + QStringLiteral("\r\n");
    const QByteArray bytes = records.toUtf8();
    // A full disk shows only when the buffered lines are flushed.
    const bool written = log.write(bytes) == bytes.size() && log.flush();
    log.close();
    return written && log.error() == QFileDevice::NoError;
}

bool ShowsInternals(const QString &text)
{
    static const QRegularExpression internals(
        // A statement, a table of the work database, an error number with its source.
        QStringLiteral("\\b(SELECT|INSERT|UPDATE|DELETE|CREATE|ALTER|DROP|PRAGMA)\\b.*"
                       "\\b(FROM|INTO|SET|TABLE|INDEX|WHERE|VALUES)\\b"
                       "|\\bWHERE\\b|\\bT_[A-Z][A-Z0-9_]*\\b|#\\d+:"
                       // A routine's name behind a slash (CheckDatabaseVersion), not a
                       // folder.
                       "|/(Check|Create|Open|Load|Save|Get|Set|Read|Write|Copy|Delete|Update|"
                       "Init|Make|Run|Do|Prepare|Fill|Handle)[A-Z]\\w*(?![\\w./\\\\-])"
                       // The database engines' and the system's own English texts.
                       "|\\b(ERROR|FATAL|database or disk is full|disk I/O error|syntax error|"
                       "no such|violates|constraint|duplicate key|server closed|could not|"
                       "failed|permission denied|relation|column|unable to|is locked)\\b"),
        QRegularExpression::DotMatchesEverythingOption);
    return internals.match(text).hasMatch();
}

ErrorInfo ErrorInfoOf(const std::exception &error, const QString &source)
{
    if (const auto *dao = dynamic_cast<const dao::Error *>(&error)) {
        QStringList texts = dao->details();
        texts.append(dao->description());
        return ErrorInfo {dao->number(), texts.join(QStringLiteral(", ")),
            source.isEmpty() ? dao->source() : source};
    }
    return ErrorInfo {0, QString::fromUtf8(error.what()), source};
}

namespace {
// A full disk says so, and what to do.
QString diskFullText(const QString &description)
{
    const QString advice = QStringLiteral(
        "Bitte schaffen Sie Platz (löschen Sie nicht mehr benötigte Dateien oder leeren Sie den "
        "Papierkorb des Systems) und wiederholen Sie dann den Schritt.");
    if (description.trimmed().isEmpty() || ShowsInternals(description))
        return QStringLiteral("Auf dem Datenträger ist nicht genug Platz frei. ") + advice;
    return description.trimmed() + u' ' + advice;
}

QString technicalFailureText(qint32 number)
{
    return (number != 0 ? QStringLiteral("Die Datenbank hat den Schritt mit dem Fehler Nr. %1 "
                                         "abgelehnt. ")
                              .arg(number)
                        : QStringLiteral("Der Schritt ist fehlgeschlagen. "))
        + QStringLiteral("Die Einzelheiten stehen im Fehlerprotokoll: ") + ErrorLogPath();
}
} // namespace

QString UserErrorText(const std::exception &error)
{
    if (const auto *dao = dynamic_cast<const dao::Error *>(&error)) {
        if (dao->number() == dao::errDiskFull)
            return diskFullText(dao->description());
        const QString text = dao->description().trimmed();
        return text.isEmpty() || ShowsInternals(text) ? technicalFailureText(dao->number()) : text;
    }
    const QString text = QString::fromUtf8(error.what()).trimmed();
    return text.isEmpty() || ShowsInternals(text) ? technicalFailureText(0) : text;
}

void HandleError(const ErrorInfo &current, bool askClose)
{
    ErrorInfo error = current;
    const ErrorHandlerHooks &hooks = errorHandlerHooks();
    ErrorHandlerHooks::ActiveWindow window;
    if (hooks.activeWindow) {
        try {
            window = hooks.activeWindow();
        } catch (...) {
        }
    }
    if (error.description.isEmpty())
        error.description = StandardErrorText(error.number);
    // The user reads the layer's German text; the engine's texts and the routine go to the log.
    QString shown = error.description.trimmed();
    if (error.number == dao::errDiskFull)
        shown = diskFullText(shown);
    else if (ShowsInternals(shown))
        shown = technicalFailureText(0); // the number stands in front
    if (error.number >= 3000 && error.number <= 3998 && hooks.engineErrors) {
        try {
            const QStringList list = hooks.engineErrors();
            if (!list.isEmpty())
                error.description = list.join(QStringLiteral(", "));
        } catch (...) {
        }
    }

    const AppContext &app = appContext();
    const bool logged = WriteErrorLog(error, window.name);
    const QString logPath = ErrorLogPath();

    ShowStatus(-1, -1, QString());
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();

    const QString crlf = QStringLiteral("\r\n");
    QString message = QStringLiteral("Der folgende Fehler ist aufgetreten:") + crlf
        + (error.number != 0 ? QStringLiteral("Fehler Nr. %1: ").arg(error.number) : QString())
        + shown + crlf + crlf + QStringLiteral("Formular: ") + window.name + crlf
        + (logged ? QStringLiteral("Protollierung in Datei: ") + logPath
                  : QStringLiteral("Der Fehler konnte nicht in die Protokolldatei geschrieben "
                                   "werden (Datenträger voll oder schreibgeschützt?): ")
                    + logPath);
    const QString title = QStringLiteral("Tellaron [") + app.VersionText + u' ' + app.BuildDate
        + QStringLiteral("] Fehlerbehandlung");
    if (askClose) {
        message += crlf + crlf + QStringLiteral("Soll das Formular geschlossen werden ?");
        const auto answer = interaction::MsgBox(message,
            interaction::vbCritical | interaction::vbYesNo | interaction::vbDefaultButton2, title);
        if (answer == interaction::vbYes && window.unload) {
            try {
                window.unload();
            } catch (...) {
            }
        }
    } else {
        interaction::MsgBox(message,
            interaction::vbCritical | interaction::vbOKCancel | interaction::vbDefaultButton2,
            title);
    }
}

void HandleError(const std::exception &error, bool askClose, const QString &source)
{
    if (const auto *dao = dynamic_cast<const dao::Error *>(&error)) {
        HandleError(ErrorInfo {dao->number(), dao->description(),
                        source.isEmpty() ? dao->source() : source},
            askClose);
        return;
    }
    HandleError(ErrorInfo {0, QString::fromLocal8Bit(error.what()), source}, askClose);
}

void HandleError(bool askClose)
{
    const std::exception_ptr current = std::current_exception();
    if (!current) {
        HandleError(ErrorInfo {}, askClose);
        return;
    }
    try {
        std::rethrow_exception(current);
    } catch (const std::exception &e) {
        HandleError(e, askClose);
    } catch (...) {
        HandleError(ErrorInfo {}, askClose);
    }
}
