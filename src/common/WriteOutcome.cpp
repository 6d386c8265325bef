#include "common/WriteOutcome.h"

#include "common/ErrorHandler.h"
#include "platform/dao/Database.h"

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
    // A caught text may hold the database's own words: they go to the log instead.
    QString reason = caught.trimmed();
    if (ShowsInternals(reason)) {
        WriteErrorLog(ErrorInfo {0, reason, QStringLiteral("WriteOutcome")});
        reason = QStringLiteral("Die Einzelheiten stehen im Fehlerprotokoll: ") + ErrorLogPath();
    }
    QString headline = this->notKnown() ? notKnown : notDone;
    // Refused because it learnt how an earlier write in doubt went: the reason tells both.
    if (m_doubtBefore != 0 && doubtNow() != m_doubtBefore && !reason.isEmpty())
        headline.clear();
    if (reason.isEmpty())
        return headline;
    return headline.isEmpty() ? reason : headline + QStringLiteral("\n\n") + reason;
}
