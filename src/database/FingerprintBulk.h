// Stamping fingerprints into many rows at once and giving rows whose identity occurs twice a
// serial of their own. The fingerprint window drives both; the logic lives here so that it
// runs and is tested without widgets.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

namespace dao {
class Database;
}

namespace fingerprints {

// Lexicon areas whose tables carry fingerprints, in the order they are processed.
QList<int> FingerprintAreas();
// The table of an area; empty for an area without one.
QString FingerprintAreaTable(int area);
// True when the area's rows are the rows of T_LEXIKON with Type = area.
bool IsLexiconArea(int area);

// The row ranges of the window's options, in option order.
enum class StampRange { All = 0, WithoutFingerprint = 1, OlderThan = 2, NewerThan = 3 };

struct StampOptions {
    StampRange range = StampRange::WithoutFingerprint;
    QDateTime rangeDate; // OlderThan: rows changed before this date
    bool byUser = false; // only the rows of one creator
    QString userName;
    bool convertOld = false; // rows in the format used before 1 May 2001
};

// The Fingerprint2 bounds of a creator's rows: 12-bit creator in the current format, bits
// 30..16 of the unmasked id in the old one.
std::pair<qint32, qint32> CreatorRange(const QString &userName, bool oldFormat);
// The row condition of an area, beginning with " WHERE" (or empty).
QString StampCondition(const StampOptions &options, int area);
// The query that opens an area's rows for stamping (with the record id, so that the rows of one
// record, such as the languages of a lexicon entry, keep one identity).
QString StampSql(const StampOptions &options, int area);

// The values a row receives when stamped with the window's values: the window's date and
// creator (the row's own values when converting the old format, then the filter user's creator
// when restricted to one user) and the given serial. The caller hands every record a serial of
// its own, so that no two stamped records share an identity.
std::pair<qint32, qint32> StampRow(const StampOptions &options, qint32 windowFP1, qint32 windowFP2,
    qint32 rowFP1, qint32 rowFP2, qint32 serial);

// Which rows share an identity. Built from all rows of a table in one read; a row keeps its
// entry up to date when it moves to a new identity, so later rows see the change.
class IdentityIndex {
public:
    void add(qint32 id, qint32 fp2);
    // True when another row (other id) has the same non-zero Fingerprint2.
    bool sharedWithOther(qint32 id, qint32 fp2) const;
    bool contains(qint32 fp2) const { return m_ids.contains(fp2); }
    // All rows of the record id move from oldFp2 to newFp2.
    void move(qint32 id, qint32 oldFp2, qint32 newFp2);

private:
    QHash<qint32, QList<qint32>> m_ids; // Fingerprint2 -> ids of the rows carrying it
};

// A Fingerprint2 with the same creator and a fresh serial from the program's counter that no
// row of the index carries yet.
qint32 FreshIdentity(qint32 fp2, const IdentityIndex &index);

// One row that received a new identity.
struct SerialChange {
    QString table;
    qint32 id = 0;
    qint32 oldFP2 = 0;
    qint32 newFP2 = 0;
};

struct BulkResult {
    int changed = 0; // rows written
    int failedRows = 0; // rows that could not be written (not counted as changed)
    QList<int> failedAreas; // areas whose rows could not be opened or committed, left unchanged
    QList<SerialChange> changes; // the clean-up's changes, in order
};

// Called when an area's processing begins (the window unchecks its box and lets events run).
using AreaStarted = std::function<void(int area)>;

// Stamps the rows of each area that the options select, each area in its own transaction.
BulkResult StampFingerprints(dao::Database &db, const QList<int> &areas,
    const StampOptions &options, qint32 windowFP1, qint32 windowFP2,
    const AreaStarted &started = {});

// Gives every row changed at or after minFP1 whose Fingerprint2 another row of the same table
// (or lexicon area) also carries a fresh serial of the same creator. Rows are read once and
// kept in an identity index; older rows are never changed.
BulkResult RemoveDuplicateSerials(
    dao::Database &db, const QList<int> &areas, qint32 minFP1, const AreaStarted &started = {});

} // namespace fingerprints
