// The central error handler: logs one line per error to the error log, ends any progress
// display and tells the user what happened; optionally offers to close the window.
#pragma once

#include "platform/dao/DaoError.h"

#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

struct ErrorInfo {
    qint32 number = 0;
    QString description;
    QString source;
};

// What the handler needs from the windows and the database layer; filled at start-up.
struct ErrorHandlerHooks {
    struct ActiveWindow {
        QString name;
        std::function<void()> unload;
    };
    // The active window (empty name and no unload when there is none).
    std::function<ActiveWindow()> activeWindow;
    // Descriptions of all entries of the database engine's error list, in order.
    std::function<QStringList()> engineErrors = dao::EngineErrors;
};
ErrorHandlerHooks &errorHandlerHooks();

// Called inside a catch block: handles the exception being caught (the "current error").
// Outside a catch block it reports an unknown error.
void HandleError(bool askClose);
void HandleError(const ErrorInfo &error, bool askClose);
// For a caught exception: a dao::Error keeps its number, text and source; any other
// exception is reported with the number 0 and its what() text.
void HandleError(const std::exception &error, bool askClose, const QString &source = QString());

// Appends the error's record to the error log and tells nobody; for callers that show the
// user a message of their own. False when the record could not be written (a full disk).
bool WriteErrorLog(const ErrorInfo &error, const QString &windowName = QString());
// The same records for several errors, the log opened once (an unattended import's report has
// one line per recipe left out or cut).
bool WriteErrorLogs(const QList<ErrorInfo> &errors, const QString &windowName = QString());

// The exception as the error log records it: a dao::Error with its number, the database
// engine's own texts and its source.
ErrorInfo ErrorInfoOf(const std::exception &error, const QString &source = QString());
// What a failed step means for the user, in German and with what to do: the layer's own text,
// never a statement, an English text of the database engine or an internal routine name (those
// stay in the error log).
QString UserErrorText(const std::exception &error);
// Whether a text would show the user such internals.
bool ShowsInternals(const QString &text);

// Full path of the error log ("Tellaron.LOG" in the user's own state folder).
QString ErrorLogPath();
// Tests point the log elsewhere; an empty folder restores the default.
void setErrorLogFolder(const QString &folder);

// The record line written for an error (without the line end).
QString ErrorLogLine(const ErrorInfo &error, const QString &windowName, const QString &statusText);
// The runtime's standard message of an error number.
QString StandardErrorText(qint32 number);
