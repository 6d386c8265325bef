/*
 * Hands out record ids, copies rows between record sets and counts recipes, all through the DAO
 * layer. The copy fills a new target row in two passes, first the defaults of required fields,
 * then the source values, so a Null in the source leaves the default standing. Errors are handled
 * differently: id requests throw, the copy collects failures row by row, and the count turns them
 * into 0.
 */
#include "common/RecordHelpers.h"

#include "common/TextHelpers.h"
#include "platform/dao/Dao.h"
#include "platform/interaction/Interaction.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <limits>

namespace {

// GetNextID puts table and field names straight into its SQL text, so they must pass this check
// first: "T_REZ_KOPF" passes, "a b" and "1a" do not.
bool isPlainName(const QString &name)
{
    static const QRegularExpression kName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return kName.match(name).hasMatch();
}

// A default as DAO keeps it ("0", "\"abc\"", "'abc'", "False") turned into a value of the
// field's type; an invalid QVariant when the type takes none.
QVariant defaultFor(const dao::Field &field)
{
    QString text = field.DefaultValue();
    // The length check keeps a lone quote character from counting as both the opening and the
    // closing one.
    if (text.size() >= 2
        && ((text.startsWith(u'"') && text.endsWith(u'"'))
            || (text.startsWith(u'\'') && text.endsWith(u'\''))))
        text = text.mid(1, text.size() - 2);
    switch (field.Type()) {
    case dao::dbBoolean: {
        // An empty default means False; a text other than the four listed here, such as "-1" or
        // "Yes", means True.
        const QString t = text.trimmed().toUpper();
        return !(t == QStringLiteral("NO") || t == QStringLiteral("FALSE")
            || t == QStringLiteral("0") || t.isEmpty());
    }
    case dao::dbDate:
        return text.isEmpty() ? QVariant() : QVariant(QDateTime::fromString(text, Qt::ISODate));
    case dao::dbLong:
    case dao::dbInteger:
    case dao::dbCurrency:
    case dao::dbSingle:
    case dao::dbDecimal:
    case dao::dbDouble:
    case dao::dbByte:
        return Val(text);
    case dao::dbText:
    case dao::dbMemo:
        return text;
    default:
        return QVariant();
    }
}

// Trimmed and in upper case, since CopyRecords looks up upper-case field names: "id, Name" becomes
// ID and NAME.
QSet<QString> skipNames(const QString &skipList)
{
    QSet<QString> names;
    for (const QString &name : skipList.split(u',', Qt::SkipEmptyParts))
        names.insert(name.trimmed().toUpper());
    return names;
}

} // namespace

qint32 GetNextID(dao::Database &db, const QString &table, const QString &field)
{
    if (!isPlainName(table) || !isPlainName(field))
        throw dao::Error(dao::errInvalidArgument,
            QStringLiteral("Ungültiger Tabellen- oder Feldname: ") + table + u'.' + field);
    // Other writers wait until the transaction that writes the row ends (on a server too).
    if (db.TransactionLevel() > 0)
        db.LockTableForWriting(table);
    auto rs = db.OpenRecordset(QStringLiteral("SELECT MAX(%1) FROM %2").arg(field, table),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    // MAX over an empty table is Null, which leaves the first id at 1. The sum is formed in 64
    // bits so that adding 1 cannot overflow.
    qint64 next = 1;
    if (!rs->EOF() && !rs->Fields(0).IsNull())
        next = rs->Fields(0).Value().toLongLong() + 1;
    rs->Close();
    return next < 1 ? 1 : qint32(qMin<qint64>(next, std::numeric_limits<qint32>::max()));
}

std::vector<CopyFailure> CopyRecords(dao::Recordset &source, dao::Recordset &target, bool allRows,
    const QString &field1, const QVariant &value1, const QString &field2, const QVariant &value2,
    const QString &skipList)
{
    std::vector<CopyFailure> failures;
    const QSet<QString> skip = skipNames(skipList);
    qint64 row = 0;
    while (!source.EOF()) {
        interaction::DoEvents();
        ++row;
        // These two flags tell the handler below how far the row got: adding means a new target
        // row is pending, moved means the source already stands on the next row.
        bool adding = false;
        bool moved = false;
        try {
            // An integrity error from AddNew is tried once more; a second failure, or another
            // error number, goes to the outer handler and is reported for this row.
            try {
                target.AddNew();
            } catch (const dao::Error &e) {
                if (e.number() != dao::errIntegrity)
                    throw;
                target.AddNew();
            }
            adding = true;
            for (dao::Field &f : target.Fields()) {
                if (!f.Required())
                    continue;
                const QVariant def = defaultFor(f);
                if (def.isValid())
                    f.setValue(def);
            }
            // The loop runs over the source's fields, so value1 and value2 are used only where the
            // source has a field of that name too and skipList does not name it. They replace the
            // source value even when that is Null, and field1 goes before field2.
            for (const dao::Field &s : source.Fields()) {
                const QString name = s.Name().toUpper();
                dao::Field *t = target.Fields().find(name);
                if (!t || skip.contains(name))
                    continue;
                if (!field1.isEmpty() && field1.compare(name, Qt::CaseInsensitive) == 0)
                    t->setValue(value1);
                else if (!field2.isEmpty() && field2.compare(name, Qt::CaseInsensitive) == 0)
                    t->setValue(value2);
                else if (!s.IsNull())
                    t->setValue(s.Value());
            }
            // The source moves on before the new row is stored. If Update then fails, moved keeps
            // the handler from moving again, which would leave out the next row without a report.
            source.MoveNext();
            moved = true;
            target.Update();
            adding = false;
        } catch (const dao::Error &e) {
            failures.push_back({row, e.number(), e.description()});
            // The half-filled row must be dropped before the next AddNew.
            if (adding) {
                try {
                    target.CancelUpdate();
                } catch (const dao::Error &) {
                    // nothing pending
                }
            }
            // Without this step a row that failed early would be read again and again when allRows
            // is set.
            if (!moved)
                source.MoveNext();
        }
        if (!allRows)
            break;
    }
    return failures;
}

// Database errors end here, so a caller cannot tell an unreadable count from an empty cookbook.
qint32 CountRecipes(dao::Database &db, qint32 bookId)
{
    QString sql;
    if (bookId == -3)
        sql = QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE FlagDeleted<>0");
    else if (bookId == 0)
        sql = QStringLiteral("SELECT DISTINCTROW Count(T_REZ_KOPF.ID) FROM T_REZ_KOPF "
                             "WHERE T_REZ_KOPF.FlagDeleted=0 AND T_REZ_KOPF.Template=0");
    else
        sql = QStringLiteral("SELECT DISTINCTROW Count(T_REZ_KOPF.ID) FROM T_REZ_KOPF INNER JOIN "
                             "T_REZ_KOCHBUCH ON T_REZ_KOPF.ID = T_REZ_KOCHBUCH.RezID "
                             "WHERE T_REZ_KOCHBUCH.BuchID=%1 AND T_REZ_KOPF.FlagDeleted=0 AND "
                             "T_REZ_KOPF.Template=0")
                  .arg(bookId);
    try {
        auto rs = db.OpenRecordset(sql, dao::dbOpenForwardOnly, dao::dbReadOnly);
        const qint32 count = rs->EOF() ? 0 : rs->Fields(0).Value().toInt();
        rs->Close();
        return count;
    } catch (const dao::Error &) {
        return 0;
    }
}
