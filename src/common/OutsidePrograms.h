// Handing work to programs outside Tellaron: the browser, the mail program, the help pages and
// programs that are started and waited for.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// The word processor's version text; empty, as no word processor is driven on this platform.
QString GetWordVersion(const QString &documentClass = QString());

// Opens the web page in the default browser after a confirmation (unless noConfirmation); an
// address without ":" or "@" gets "http://" in front. When no browser opens, the address is
// put on the clipboard with an explanation.
void OpenURL(const QString &url, bool noConfirmation = false);
// The address OpenURL opens for the text ("http://" added as described there).
QUrl WebPageUrl(const QString &url);

// Opens a new mail to the address in the default mail program after a confirmation; when none
// opens, the address is put on the clipboard with an explanation.
void SendMail(const QString &address);

// Starts the program with its arguments and waits (events keep running, the wait can be
// cancelled). Returns the exit code, -1 when it could not start (after a message), -999 when
// the time limit was reached, -998 when the user stopped waiting.
qint32 ShellAndWait(const QString &program, const QStringList &arguments, qint32 limitSeconds,
    const QString &workingFolder = QString());

// Opens the help pages at the topic (0: the start page); nothing without help pages or for a
// negative id.
void ShowHelpTopic(qint32 topicId);
