// Literature databases: each case runs on a database file and on a schema of the PostgreSQL
// server (skipped, visibly, without one), with a second database of the same kind for the
// transfer cases.
#pragma once

#include "addresses/AddressTestDb.h"
#include "categories/ClCategory.h"
#include "literature/clLiteratur.h"

namespace testing_support {

class LiteratureDb : public AddressDb {
protected:
    // A category row.
    void addCategory(qint32 id, const QString &name, dao::Database *on = nullptr)
    {
        exec(QStringLiteral("INSERT INTO T_CAT (ID,CatNameD,ErfassungsFlag,LaenderCode,CatType,"
                            "CatParent,CatWPLevel,CatWPRepeat) VALUES (%1,%2,0,0,0,0,0,0)")
                 .arg(id)
                 .arg(dao::SqlQuote(name)),
            on);
    }
    // A raw source row.
    void addSource(qint32 id, const QString &title, qint32 publisher = 0, qint32 year = 0,
        const QString &issue = QString(), dao::Database *on = nullptr)
    {
        exec(QStringLiteral("INSERT INTO T_LITERATUR (QuelleID,Title,Jahrgang,AutorID,VerlagID,"
                            "AusgabeNr,Rating,Fingerprint1,Fingerprint2) VALUES "
                            "(%1,%2,%3,0,%4,%5,0,0,0)")
                 .arg(id)
                 .arg(dao::SqlQuote(title))
                 .arg(year)
                 .arg(publisher)
                 .arg(dao::SqlQuote(issue)),
            on);
    }
    // A recipe citing a source on a page.
    void addRecipe(qint32 id, const QString &title, qint32 source, const QString &page)
    {
        exec(QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle,RezQuelleID,RezQuellePage,"
                            "FlagDeleted) VALUES (%1,%2,%3,%4,0)")
                 .arg(id)
                 .arg(dao::SqlQuote(title))
                 .arg(source)
                 .arg(dao::SqlQuote(page)));
    }
    // A source object on the test database.
    std::unique_ptr<clLiteratur> source(dao::Database *on = nullptr)
    {
        auto s = std::make_unique<clLiteratur>();
        s->SetDB(on ? *on : *db);
        return s;
    }
};

} // namespace testing_support

#define LITERATURE_BACKENDS(suite) ADDRESS_BACKENDS(suite)
