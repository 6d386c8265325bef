// What a command that writes tells the user when its write failed. On a server the answer to
// a COMMIT can be lost with the connection; while the server cannot be asked, whether the
// change is stored is not known (the next write asks, and is refused with the answer). The
// command notes the database before the write and asks after the failure, so it never says
// "nothing was changed" when the server may hold the change.
#pragma once

#include <QString>
#include <QtGlobal>
#include <exception>

namespace dao {
class Database;
}
struct ErrorInfo;

class WriteOutcome {
public:
    explicit WriteOutcome(dao::Database &db);
    // No database (none open): nothing is in doubt.
    explicit WriteOutcome(dao::Database *db);

    // Whether this write's COMMIT lost its answer and the server could not be asked since.
    bool notKnown() const;
    // Whether the database may hold more than before the failed write: this write's outcome
    // is not known, or it learnt that an earlier write in doubt was stored (or cannot be
    // told). Lists and counts shown are read again then.
    bool mayHaveChanged() const;
    // The user's text after the write failed with error: notDone ("Die Rezepte wurden nicht
    // gelöscht.") or, when the outcome is not known, notKnown ("Ob die Rezepte gelöscht wurden,
    // ist nicht bekannt."), then in German what happened and what to do. A write refused
    // because it learnt how an earlier one in doubt went did nothing itself; the reason says so
    // and how the earlier one went. The error itself goes to the error log.
    QString text(
        const std::exception &error, const QString &notDone, const QString &notKnown) const;
    // The same for a failure the caller caught as a text (the database's reason is in it).
    QString text(const QString &reason, const QString &notDone, const QString &notKnown) const;
    // The same for a record's failure (its error number and text): logged once, with its number.
    QString text(const ErrorInfo &failure, const QString &notDone, const QString &notKnown) const;

private:
    quint64 doubtNow() const;

    dao::Database *m_db;
    quint64 m_doubtBefore;
};
