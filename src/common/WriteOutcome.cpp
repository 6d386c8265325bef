#include "common/WriteOutcome.h"

#include "common/ErrorHandler.h"
#include "platform/dao/Database.h"

#include <QRegularExpression>

WriteOutcome::WriteOutcome(dao::Database &db)
    : WriteOutcome(&db)
{
}

WriteOutcome::WriteOutcome(dao::Database *db)
    : m_db(db)
    , m_doubtBefore(db ? db->DoubtfulCommit() : 0)
{
}

quint64 WriteOutcome::doubtNow() const
{
    return m_db ? m_db->DoubtfulCommit() : 0;
}

bool WriteOutcome::notKnown() const
{
    const quint64 doubt = doubtNow();
    return doubt != 0 && doubt != m_doubtBefore;
}

bool WriteOutcome::mayHaveChanged() const
{
    if (notKnown())
        return true;
    if (m_doubtBefore == 0 || doubtNow() == m_doubtBefore)
        return false;
    try {
        return m_db->SettleCommit(m_doubtBefore) != dao::CommitOutcome::NotStored;
    } catch (const std::exception &) {
        return true;
    }
}

QString WriteOutcome::text(
    const std::exception &error, const QString &notDone, const QString &notKnown) const
{
    WriteErrorLog(ErrorInfoOf(error));
    return text(UserErrorText(error), notDone, notKnown);
}

QString WriteOutcome::text(
    const QString &caught, const QString &notDone, const QString &notKnown) const
{
    return text(ErrorInfo {0, caught, QStringLiteral("WriteOutcome")}, notDone, notKnown);
}

QString WriteOutcome::text(
    const ErrorInfo &failure, const QString &notDone, const QString &notKnown) const
{
    QString reason = failure.description.trimmed();
    // A record's "[3146] text": the number is for the error log, not for the user.
    static const QRegularExpression errorNumber(QStringLiteral("^\\[(-?\\d+)\\]\\s*"));
    qint32 number = failure.number;
    if (const QRegularExpressionMatch m = errorNumber.match(reason); m.hasMatch()) {
        if (number == 0)
            number = m.captured(1).toInt();
        reason = reason.mid(m.capturedLength());
    }
    // A caught text may hold the database's own words: they go to the log instead.
    if (ShowsInternals(reason)) {
        WriteErrorLog(ErrorInfo {number, reason, failure.source});
        reason = QStringLiteral("Die Einzelheiten stehen im Fehlerprotokoll: ") + ErrorLogPath();
    } else if (number != 0) {
        WriteErrorLog(ErrorInfo {number, reason, failure.source});
    }
    QString headline = this->notKnown() ? notKnown : notDone;
    // Refused because it learnt how an earlier write in doubt went: the reason tells both.
    if (m_doubtBefore != 0 && doubtNow() != m_doubtBefore && !reason.isEmpty())
        headline.clear();
    if (reason.isEmpty())
        return headline;
    return headline.isEmpty() ? reason : headline + QStringLiteral("\n\n") + reason;
}
