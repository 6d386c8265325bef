#include "shell/Maintenance.h"

#include "common/ResText.h"
#include "common/Status.h"
#include "lexicon/LexNodeKey.h"
#include "platform/dao/Database.h"
#include "platform/dao/Transaction.h"
#include "platform/interaction/Interaction.h"

#include <QSet>

using namespace interaction;

namespace shell {

namespace {

using lexicon::GetLexAreaName;

// Entries of one area whose text row is missing or empty. Areas 3 and 4 keep their texts
// elsewhere and are not searched.
QString orphanQuery(qint32 area)
{
    switch (area) {
    case 1:
        return QStringLiteral(
            "SELECT DISTINCTROW T_INFO_KEY.KEY, T_INFO_KEY.ID, T_INFO_KEY.KEYTYPE, T_GIFT.Info "
            "FROM T_INFO_KEY LEFT JOIN T_GIFT ON T_INFO_KEY.ID = T_GIFT.ID "
            "WHERE (((T_INFO_KEY.KEYTYPE)=1) AND ((T_GIFT.Info) Is Null))");
    case 2:
        return QStringLiteral("SELECT DISTINCTROW T_INFO_KEY.KEY, T_INFO_KEY.ID, "
                              "T_INFO_KEY.KEYTYPE, T_GERAET.GerMerkmalD "
                              "FROM T_INFO_KEY LEFT JOIN T_GERAET ON T_INFO_KEY.ID = T_GERAET.ID "
                              "WHERE (((T_INFO_KEY.KEYTYPE)=2) AND ((T_GERAET.GerMerkmalD) Is "
                              "Null))");
    case 5:
    case 6:
        return QStringLiteral(
            "SELECT DISTINCTROW T_INFO_KEY.KEY, T_INFO_KEY.ID, T_INFO_KEY.KEYTYPE, "
            "T_LEXIKON.LexikonD "
            "FROM T_INFO_KEY LEFT JOIN T_LEXIKON ON (T_INFO_KEY.KEYTYPE = T_LEXIKON.Type) AND "
            "(T_INFO_KEY.ID = T_LEXIKON.ID) "
            "WHERE (((T_INFO_KEY.KEYTYPE)=%1) AND ((T_LEXIKON.LexikonD) Is Null))")
            .arg(area);
    default:
        return QString();
    }
}

QList<LexiconKey> orphanKeys(dao::Database &db, bool report)
{
    QList<LexiconKey> keys;
    QSet<QPair<qint32, qint32>> seen;
    for (qint32 area = 1; area <= 6; ++area) {
        if (report)
            ShowStatus(6, area, LoadResText(377) + GetLexAreaName(area));
        const QString sql = orphanQuery(area);
        if (sql.isEmpty())
            continue;
        const auto rs = db.OpenRecordset(sql, dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext()) {
            const qint32 id = rs->Fields(QStringLiteral("ID")).Value().toInt();
            if (seen.contains({id, area}))
                continue;
            seen.insert({id, area});
            keys.append({id, area});
        }
    }
    return keys;
}

QList<qint32> orphanOwners(dao::Database &db)
{
    QList<qint32> owners;
    const auto rs = db.OpenRecordset(
        QStringLiteral("SELECT DISTINCT IDReference FROM T_BLOB WHERE IDType=5 AND IDReference "
                       "NOT IN (SELECT ID FROM T_REZ_KOPF) ORDER BY IDReference"),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    for (; !rs->EOF(); rs->MoveNext())
        owners.append(rs->Fields(0).Value().toInt());
    return owners;
}

} // namespace

QString LexiconFoodDuplicateReport(dao::Database &db)
{
    ShowStatus(100, 0, LoadResText(376));
    // Names are compared as values (case ignored): a food name with "*" or "?" matches only
    // itself, not every lexicon name.
    const auto rs = db.OpenRecordset(
        QStringLiteral("SELECT DISTINCTROW T_INFO_KEY.KEYTYPE, T_INFO_KEY.KEY, SBLS, ST, "
                       "ProduktInfo FROM T_INFO_KEY INNER JOIN T_BLS_KEY ON T_INFO_KEY.KEY = "
                       "T_BLS_KEY.ST"),
        dao::dbOpenSnapshot, dao::dbReadOnly);
    qint32 count = 0;
    if (!rs->EOF()) {
        rs->MoveLast();
        rs->MoveFirst();
        count = qint32(rs->RecordCount());
    }
    QString report;
    for (qint32 i = 0; !rs->EOF(); rs->MoveNext(), ++i) {
        ShowStatus(count, i, QString());
        report += QStringLiteral("\r\n")
            + GetLexAreaName(rs->Fields(QStringLiteral("KEYTYPE")).Value().toInt()) + u'\t'
            + rs->Fields(QStringLiteral("KEY")).Value().toString() + u'\t'
            + rs->Fields(QStringLiteral("SBLS")).Value().toString() + u'\t'
            + rs->Fields(QStringLiteral("ST")).Value().toString();
        DoEventsSometimes();
    }
    rs->Close();
    ShowStatus(-1, -1, QString());
    if (report.isEmpty())
        return report;
    return QStringLiteral("Lex-Typ\tSchlüssel\tSBLS\r\n\r\n") + report;
}

QList<LexiconKey> FindOrphanLexiconKeys(dao::Database &db, qint64 *keyRows)
{
    const QList<LexiconKey> keys = orphanKeys(db, true);
    qint64 rows = 0;
    for (const LexiconKey &key : keys) {
        const auto rs = db.OpenRecordset(
            QStringLiteral("SELECT COUNT(*) FROM T_INFO_KEY WHERE ID=%1 AND KEYTYPE=%2")
                .arg(key.id)
                .arg(key.area),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        rows += rs->EOF() ? 0 : rs->Fields(0).Value().toLongLong();
    }
    ShowStatus(-1, -1, QString());
    if (keyRows)
        *keyRows = rows;
    return keys;
}

qint64 DeleteOrphanLexiconKeys(dao::Database &db, const QList<LexiconKey> &keys)
{
    dao::Transaction transaction(db);
    // Only what is still without text: another user may have written one since the question.
    const QList<LexiconKey> now = orphanKeys(db, false);
    qint64 deleted = 0;
    for (const LexiconKey &key : keys) {
        if (!now.contains(key))
            continue;
        deleted += db.Execute(QStringLiteral("DELETE FROM T_INFO_KEY WHERE ID=%1 AND KEYTYPE=%2")
                                  .arg(key.id)
                                  .arg(key.area),
            dao::dbFailOnError);
    }
    transaction.Commit();
    return deleted;
}

qint64 RemoveOrphanLexiconKeys(dao::Database &db)
{
    qint64 rows = 0;
    const QList<LexiconKey> keys = FindOrphanLexiconKeys(db, &rows);
    if (rows <= 0) {
        MsgBox(LoadResText(380), vbInformation);
        return 0;
    }
    if (MsgBox(LoadResText(378) + QString::number(rows) + LoadResText(379), vbYesNo | vbQuestion)
        != vbYes)
        return 0;
    return DeleteOrphanLexiconKeys(db, keys);
}

QList<qint32> FindOrphanPictureOwners(dao::Database &db, qint64 *pictures)
{
    const QList<qint32> owners = orphanOwners(db);
    if (pictures) {
        *pictures = 0;
        if (!owners.isEmpty()) {
            const auto rs = db.OpenRecordset(
                QStringLiteral("SELECT COUNT(*) FROM T_BLOB WHERE IDType=5 AND IDReference NOT "
                               "IN (SELECT ID FROM T_REZ_KOPF)"),
                dao::dbOpenForwardOnly, dao::dbReadOnly);
            *pictures = rs->EOF() ? 0 : rs->Fields(0).Value().toLongLong();
        }
    }
    return owners;
}

qint64 DeleteOrphanPictures(dao::Database &db, const QList<qint32> &owners)
{
    dao::Transaction transaction(db);
    const QList<qint32> now = orphanOwners(db);
    qint64 deleted = 0;
    for (const qint32 owner : owners) {
        if (!now.contains(owner))
            continue; // a recipe with this id exists again
        deleted += db.Execute(
            QStringLiteral("DELETE FROM T_BLOB WHERE IDType=5 AND IDReference=%1").arg(owner),
            dao::dbFailOnError);
    }
    transaction.Commit();
    return deleted;
}

qint64 CleanUpOrphanPictures(dao::Database &db)
{
    if (MsgBox(QStringLiteral("Alle Bilder suchen, die durch frühere Programmfehler verwaist sind "
                              "und zu keine Rezept mehr gehören? (dies kann eine Weile dauern!)"),
            vbYesNo | vbQuestion | vbDefaultButton2)
        != vbYes)
        return -1;
    const qint64 deleted = DeleteOrphanPictures(db, FindOrphanPictureOwners(db, nullptr));
    MsgBox(QStringLiteral("Es wurden %1 Bilder gelöscht, die zu keinem Rezept mehr gehören")
               .arg(deleted),
        vbInformation);
    return deleted;
}

} // namespace shell
