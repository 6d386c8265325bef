#include "BenchSupport.h"

#include "common/AppContext.h"
#include "database/DataFolder.h"
#include "database/DatabaseTemplate.h"
#include "database/SchemaBuilder.h"
#include "platform/dao/Dao.h"
#include "platform/registry/Registry.h"
#include "recipes/GlobalData.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace bench {

interaction::MsgBoxResult QuietAnswerer::msgBox(const interaction::Question &q)
{
    std::fprintf(stderr, "asked: %s\n", qPrintable(q.text));
    return interaction::vbOK;
}

void UseBenchFolders(const QTemporaryDir &dir)
{
    appContext().SettingsFilePath = dir.filePath(QStringLiteral("Tellaron.INI"));
    appContext().TempFolder = dir.path() + u'/';
    registry::setStoreFolder(dir.filePath(QStringLiteral("store")));
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("xdg")).toLocal8Bit());
    database::SetProgramFolder(dir.path());
    database::InitDataFolder();
    recipes::InstallGlobalDataLoader();
}

void AddGeneratedRecipe(
    dao::Database &db, int id, int yield, qint64 fp1, qint64 fp2, const QString &preparation)
{
    db.Execute(QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle,RezYield,RezYieldEinh,"
                              "RezHerkunft,Template,FlagDeleted,RezParent,Fingerprint1,"
                              "Fingerprint2) VALUES (%1,'Rezept %1 mit Äpfeln und Zimt',%2,"
                              "1,0,0,0,0,%3,%4)")
                   .arg(id)
                   .arg(yield)
                   .arg(fp1)
                   .arg(fp2));
    db.Execute(QStringLiteral("INSERT INTO T_REZ_ANWEIS (ID,No,AnwText) VALUES (%1,1,'%2')")
                   .arg(id)
                   .arg(preparation));
    for (int c = 0; c < 2; ++c)
        db.Execute(QStringLiteral("INSERT INTO T_REZ_CAT_NDX (ID,CatID,CatPrimary,No) "
                                  "VALUES (%1,%2,%3,%4)")
                       .arg(id)
                       .arg(1 + (id + c * 10) % 20)
                       .arg(c == 0 ? -1 : 0)
                       .arg(c + 1));
}

void AddPlainCategories(dao::Database &db)
{
    for (int c = 1; c <= 20; ++c)
        db.Execute(
            QStringLiteral("INSERT INTO T_CAT (ID,CatNameD) VALUES (%1,'Kategorie %1')").arg(c));
}

void AddBaseRows(dao::Database &db)
{
    for (int u = 1; u <= 5; ++u)
        db.Execute(
            QStringLiteral("INSERT INTO T_UNIT (ID,UnitShortD,UnitNameD,UnitShortUK,UnitNameUK,"
                           "UnitShortUS,UnitNameUS,ConvMetrisch,ConvMetrischUS,Unscaled,"
                           "NoFractionOnScale) VALUES (%1,'E%1','Einheit %1','u%1','unit %1',"
                           "'u%1','unit %1',1,1,0,0)")
                .arg(u));
    db.Execute(QStringLiteral("INSERT INTO T_REZ_KOPFEINHEIT (ID,NameD,NameE,NameF) VALUES "
                              "(1,'Portionen','servings','portions')"));
    db.Execute(QStringLiteral(
        "INSERT INTO T_BLS_FDESC (DINDEX,DKEY,DDESC,DDIM) VALUES (7,'ZE','Eiweiß','g')"));
    db.Execute(QStringLiteral("INSERT INTO T_BLS_TREE (BLSKEY,BLSDesc) VALUES ('B','Brot')"));
}

std::unique_ptr<dao::Database> CreateWorkDatabase(const QString &path, bool plainCategories)
{
    auto db = dao::CreateDatabase(path);
    database::CreateWorkSchema(*db);
    database::WriteCreationRow(*db);
    if (plainCategories)
        AddPlainCategories(*db);
    AddBaseRows(*db);
    return db;
}

long ResidentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong() / 1024;
    return -1;
}

void check(int rc, sqlite3 *db, int expected)
{
    if (rc != expected) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

Insert::Insert(sqlite3 *database, const char *sql)
    : db(database)
{
    check(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), db);
}

Insert::~Insert()
{
    sqlite3_finalize(stmt);
}

Insert &Insert::text(int i, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    sqlite3_bind_text(stmt, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    return *this;
}

Insert &Insert::num(int i, qint64 value)
{
    sqlite3_bind_int64(stmt, i, value);
    return *this;
}

void Insert::run()
{
    check(sqlite3_step(stmt), db, SQLITE_DONE);
    sqlite3_reset(stmt);
}

} // namespace bench
