// The database side of the bulk stamping and the duplicate clean-up.
#include "database/FingerprintBulk.h"

#include "database/ClFingerprint.h"
#include "platform/dao/Database.h"
#include "platform/dao/Transaction.h"
#include "platform/interaction/Interaction.h"

#include <QHash>
#include <QSet>

namespace fingerprints {

namespace {

qint32 intValue(dao::Recordset &rs, const QString &name)
{
    return rs.Fields(name).Value().toInt(); // Null reads as 0
}

// Keeps an area's work together: committed as a whole, or rolled back and reported.
template<typename Work>
void runArea(
    dao::Database &db, int area, const AreaStarted &started, BulkResult &result, Work &&work)
{
    // An area without a table is skipped before the callback runs, so it is neither announced nor
    // reported as failed.
    const QString table = FingerprintAreaTable(area);
    if (table.isEmpty())
        return;
    if (started)
        started(area);
    // The work counts into a result of its own, which is merged only after the commit. A
    // rolled-back area therefore adds its number to failedAreas and no counts or changes.
    BulkResult areaResult;
    try {
        dao::Transaction transaction(db);
        work(table, areaResult);
        // The commit is inside the try block so that a failing commit is reported like failing
        // work.
        transaction.Commit();
    } catch (const std::exception &) {
        // Rolled back by the guard; nothing of this area was committed.
        result.failedAreas.append(area);
        // Only this area ends here; the caller's loop goes on with the next one.
        return;
    }
    result.changed += areaResult.changed;
    result.failedRows += areaResult.failedRows;
    result.changes += areaResult.changes;
}

} // namespace

BulkResult StampFingerprints(dao::Database &db, const QList<int> &areas,
    const StampOptions &options, qint32 windowFP1, qint32 windowFP2, const AreaStarted &started)
{
    BulkResult result;
    for (int area : areas) {
        runArea(db, area, started, result, [&](const QString &, BulkResult &areaResult) {
            // An exception while opening the rows is not caught in this lambda; it reaches runArea
            // and fails the whole area, unlike an error in a single row.
            const auto rs = db.OpenRecordset(StampSql(options, area), dao::dbOpenDynaset);
            QHash<qint32, qint32> serialOfRecord; // the rows of one record share one identity
            while (!rs->EOF()) {
                try {
                    const qint32 id = intValue(*rs, QStringLiteral("ID"));
                    // A missing entry reads as 0, which here means that the record has no serial
                    // yet. If ID 7 has three rows and the first draws serial 41, the other two
                    // receive 41 as well.
                    qint32 serial = serialOfRecord.value(id);
                    if (serial == 0) {
                        serial = ClFingerprint::SerialInc();
                        // Remembered before the row is written, so the record's remaining rows use
                        // the same serial even if this one fails.
                        serialOfRecord.insert(id, serial);
                    }
                    const auto [fp1, fp2] = StampRow(options, windowFP1, windowFP2,
                        intValue(*rs, QStringLiteral("Fingerprint1")),
                        intValue(*rs, QStringLiteral("Fingerprint2")), serial);
                    rs->Edit();
                    rs->Fields(QStringLiteral("Fingerprint1")).setValue(fp1);
                    rs->Fields(QStringLiteral("Fingerprint2")).setValue(fp2);
                    rs->Update();
                    ++areaResult.changed;
                } catch (const std::exception &) {
                    ++areaResult.failedRows;
                    // The error may have come before Edit, so the pending edit is dropped only if
                    // there is one. It has to be closed before moving on to the next row.
                    if (rs->EditMode() != dao::dbEditNone)
                        rs->CancelUpdate();
                }
                // Runs after a failed row too; otherwise the loop would try the same row forever.
                rs->MoveNext();
                interaction::DoEvents();
            }
            rs->Close();
        });
    }
    return result;
}

BulkResult RemoveDuplicateSerials(
    dao::Database &db, const QList<int> &areas, qint32 minFP1, const AreaStarted &started)
{
    BulkResult result;
    for (int area : areas) {
        runArea(db, area, started, result, [&](const QString &table, BulkResult &areaResult) {
            const QString type = QString::number(area);
            const bool lexicon = IsLexiconArea(area);
            // One read of the whole table (or lexicon area) builds the index; the newer
            // records are then checked against it in table order.
            IdentityIndex index;
            QList<std::pair<qint32, qint32>> newer; // (id, Fingerprint2), each record once
            // The rows of one record that carry the same Fingerprint2 are listed once, since the
            // UPDATE below changes them together.
            QSet<std::pair<qint32, qint32>> seen;
            {
                const auto rs
                    = db.OpenRecordset(QStringLiteral("SELECT Fingerprint1,Fingerprint2,ID FROM ")
                            + table + (lexicon ? QStringLiteral(" WHERE Type=") + type : QString()),
                        dao::dbOpenForwardOnly);
                while (!rs->EOF()) {
                    const qint32 id = intValue(*rs, QStringLiteral("ID"));
                    const qint32 fp2 = intValue(*rs, QStringLiteral("Fingerprint2"));
                    // Older rows are indexed as well, so a newer record is also recognised as a
                    // duplicate of one that may not be changed itself.
                    index.add(id, fp2);
                    const std::pair<qint32, qint32> record {id, fp2};
                    if (intValue(*rs, QStringLiteral("Fingerprint1")) >= minFP1 && fp2 != 0
                        && !seen.contains(record)) {
                        seen.insert(record);
                        newer.append(record);
                    }
                    rs->MoveNext();
                }
            }
            for (const auto &[id, oldFp2] : newer) {
                // Checked against the current index, not the state at reading. If the newer
                // records 7 and 9 share a value, 7 gets a fresh one and moves away; 9 is then
                // alone and keeps the old value.
                if (!index.sharedWithOther(id, oldFp2))
                    continue;
                const qint32 newFp2 = FreshIdentity(oldFp2, index);
                try {
                    // Running out of serials takes the same path as a failed UPDATE: it is counted
                    // and the next record follows.
                    if (newFp2 == 0)
                        throw std::runtime_error("no free serial");
                    // The old Fingerprint2 in the condition limits the change to the rows that
                    // were found sharing it, and Type keeps the other lexicon areas in the same
                    // table untouched.
                    const qint64 rows = db.Execute(QStringLiteral("UPDATE ") + table
                            + QStringLiteral(" SET Fingerprint2=") + QString::number(newFp2)
                            + QStringLiteral(" WHERE ID=") + QString::number(id)
                            + QStringLiteral(" AND Fingerprint2=") + QString::number(oldFp2)
                            + (lexicon ? QStringLiteral(" AND Type=") + type : QString()),
                        dao::dbFailOnError);
                    // Only after the UPDATE has succeeded, so that after a failure the index still
                    // matches the table.
                    index.move(id, oldFp2, newFp2);
                    // Rows are counted here but records are listed below: an entry with three
                    // language rows adds 3 to changed and one item to changes.
                    areaResult.changed += int(rows);
                    areaResult.changes.append({table, id, oldFp2, newFp2});
                } catch (const std::exception &) {
                    ++areaResult.failedRows;
                }
                interaction::DoEvents();
            }
        });
    }
    return result;
}

} // namespace fingerprints
