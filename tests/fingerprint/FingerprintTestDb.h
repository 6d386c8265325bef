// A fresh work database with the full schema, and helpers to fill and read the fingerprint
// columns of the area tables.
#pragma once

#include "database/SchemaBuilder.h"
#include "fingerprint/FingerprintTestEnv.h"
#include "platform/dao/Database.h"

#include <QList>
#include <memory>

// Tests derive from this to get an open database on top of the base fixture's settings, user and
// counter. The base is set up first, since the database file goes into its sandbox, and teardown
// runs in reverse.
class FingerprintDb : public FingerprintEnv {
protected:
    void SetUp() override
    {
        FingerprintEnv::SetUp();
        db = dao::CreateDatabase(tempPath(QStringLiteral("Tellaron.db")));
        database::CreateWorkSchema(*db);
    }
    void TearDown() override
    {
        // Destroys the database while the base fixture's application context and locale are still
        // in place.
        db.reset();
        FingerprintEnv::TearDown();
    }

    void addRecipe(qint32 id, qint32 fp1, qint32 fp2)
    {
        db->Execute(QStringLiteral(
            "INSERT INTO T_REZ_KOPF (ID,Fingerprint1,Fingerprint2) VALUES (%1,%2,%3)")
                        .arg(id)
                        .arg(fp1)
                        .arg(fp2));
    }
    // Calls with the same id and type but another language add further rows to one entry.
    void addLexicon(qint32 id, int type, int language, qint32 fp1, qint32 fp2)
    {
        db->Execute(
            QStringLiteral("INSERT INTO T_LEXIKON (ID,Type,Language,Fingerprint1,Fingerprint2) "
                           "VALUES (%1,%2,%3,%4,%5)")
                .arg(id)
                .arg(type)
                .arg(language)
                .arg(fp1)
                .arg(fp2));
    }
    // (Fingerprint1, Fingerprint2) of the rows selected, in table order.
    QList<std::pair<qint32, qint32>> rows(const QString &table, const QString &condition = {})
    {
        QList<std::pair<qint32, qint32>> result;
        // The condition is appended as it stands, so it must begin with a space, as in " WHERE
        // ID=3".
        const auto rs = db->OpenRecordset(
            QStringLiteral("SELECT Fingerprint1,Fingerprint2 FROM ") + table + condition,
            dao::dbOpenForwardOnly);
        while (!rs->EOF()) {
            result.append({rs->Fields(QStringLiteral("Fingerprint1")).Value().toInt(),
                rs->Fields(QStringLiteral("Fingerprint2")).Value().toInt()});
            rs->MoveNext();
        }
        return result;
    }
    // Gives 0 for a missing row as well as for one without fingerprint; if several rows match, the
    // first one counts.
    qint32 fp2Of(qint32 id, const QString &table = QStringLiteral("T_REZ_KOPF"))
    {
        const auto r = rows(table, QStringLiteral(" WHERE ID=") + QString::number(id));
        return r.isEmpty() ? 0 : r.first().second;
    }

    // Tests hand out *db by reference, so whatever uses it has to be gone before TearDown.
    std::unique_ptr<dao::Database> db;
};
