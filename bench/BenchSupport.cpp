#include "BenchSupport.h"

#include "common/AppContext.h"
#include "common/Umlauts.h"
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
#include <random>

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

// German recipe titles and ingredient lines with umlauts; fixed seed, so every run searches
// the same collection.
void FillRecipeCollection(sqlite3 *db, int recipes)
{
    const QStringList dishes {QStringLiteral("Apfelkuchen"), QStringLiteral("Kürbissuppe"),
        QStringLiteral("Rote Grütze"), QStringLiteral("Käsespätzle"), QStringLiteral("Möhrensalat"),
        QStringLiteral("Brötchen"), QStringLiteral("Rührei"), QStringLiteral("Kartoffelknödel"),
        QStringLiteral("Schnitzel"), QStringLiteral("Apfelstrudel"), QStringLiteral("Linsensuppe"),
        QStringLiteral("Gemüseauflauf"), QStringLiteral("Nusstorte"), QStringLiteral("Eintopf"),
        QStringLiteral("Gulasch"), QStringLiteral("Pfannkuchen"), QStringLiteral("Früchtebrot"),
        QStringLiteral("Sauerbraten"), QStringLiteral("Flammkuchen"),
        QStringLiteral("Zwiebelkuchen")};
    const QStringList styles {QStringLiteral("mit Sahne"), QStringLiteral("nach Omas Art"),
        QStringLiteral("überbacken"), QStringLiteral("süß-sauer"), QStringLiteral("vom Blech"),
        QStringLiteral("für Kinder"), QStringLiteral("aus dem Ofen"), QStringLiteral("mit Äpfeln"),
        QStringLiteral("fränkisch"), QStringLiteral("schnell")};
    const QStringList foods {QStringLiteral("Äpfel"), QStringLiteral("Butter"),
        QStringLiteral("Mehl"), QStringLiteral("Zucker"), QStringLiteral("Eier"),
        QStringLiteral("Milch"), QStringLiteral("Zwiebeln"), QStringLiteral("Möhren"),
        QStringLiteral("Kürbis"), QStringLiteral("Sahne"), QStringLiteral("Salz"),
        QStringLiteral("Pfeffer"), QStringLiteral("Käse"), QStringLiteral("Kartoffeln"),
        QStringLiteral("Knoblauch"), QStringLiteral("Petersilie"), QStringLiteral("Rindfleisch"),
        QStringLiteral("Nüsse"), QStringLiteral("Hefe"), QStringLiteral("Öl"),
        QStringLiteral("Brühe"), QStringLiteral("Speck"), QStringLiteral("Lauch"),
        QStringLiteral("Sellerie"), QStringLiteral("Zimt")};
    const QStringList amounts {QStringLiteral("200 g"), QStringLiteral("1 EL"),
        QStringLiteral("2 Stück"), QStringLiteral("1 Prise"), QStringLiteral("500 ml"),
        QStringLiteral("etwas")};

    std::mt19937 rnd(20261214);
    auto pick = [&](int n) { return int(rnd() % unsigned(n)); };

    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    Insert recipe(db,
        "INSERT INTO T_REZ_KOPF (ID,RezTitle,RezMenuCard,RezParent,Template,FlagDeleted,"
        "Fingerprint1,Fingerprint2,RezSprache) VALUES (?,?,?,?,?,?,?,?,0)");
    Insert line(db, "INSERT INTO T_REZ_ZUTAT (ID,No,ZutText,ZutBLSID) VALUES (?,?,?,?)");
    Insert category(db, "INSERT INTO T_REZ_CAT_NDX (ID,CatID,CatPrimary) VALUES (?,?,?)");
    Insert book(db, "INSERT INTO T_REZ_KOCHBUCH (RezID,BuchID) VALUES (?,?)");
    Insert picture(
        db, "INSERT INTO T_BLOB (ID,IDReference,IDType,IDNum,Property) VALUES (?,?,5,?,0)");
    qint64 blobId = 0;
    for (int id = 1; id <= recipes; ++id) {
        const QString title = dishes[pick(dishes.size())] + u' ' + styles[pick(styles.size())];
        recipe.num(1, id)
            .text(2, title)
            .text(3, pick(4) == 0 ? QStringLiteral("Hausgemacht") : QString())
            .num(4, pick(20) == 0 ? 1 + pick(id) : 0)
            .num(5, pick(100) == 0 ? 1 : 0)
            .num(6, pick(100) == 0 ? -1 : 0)
            .num(7, pick(1 << 30))
            .num(8, pick(1 << 30));
        recipe.run();
        const int lines = 8 + pick(8);
        for (int no = 1; no <= lines; ++no) {
            const int food = pick(foods.size());
            line.num(1, id)
                .num(2, no)
                .text(3, amounts[pick(amounts.size())] + u' ' + foods[food])
                .num(4, pick(3) == 0 ? 1000 + food : 0);
            line.run();
        }
        QList<int> cats;
        const int catCount = 1 + pick(3);
        while (cats.size() < catCount) {
            const int cat = 1 + pick(60);
            if (!cats.contains(cat))
                cats.append(cat);
        }
        for (int k = 0; k < cats.size(); ++k) {
            category.num(1, id).num(2, cats[k]).num(3, k == 0 ? -1 : 0);
            category.run();
        }
        const int first = 1 + pick(20);
        book.num(1, id).num(2, first);
        book.run();
        if (pick(2) == 0) {
            book.num(1, id).num(2, first % 20 + 1);
            book.run();
        }
        if (pick(10) == 0) {
            ++blobId;
            for (int n = 1; n <= 1 + pick(3); ++n) {
                picture.num(1, blobId).num(2, id).num(3, n);
                picture.run();
            }
        }
    }
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
}

namespace {

QString pattern(const QString &word)
{
    return u'*' + MakeAccentPattern(word) + u'*';
}

const char *kDisplay = "SELECT K.ID, K.RezTitle, K.RezParent, "
                       "EXISTS (SELECT 1 FROM T_BLOB B WHERE B.IDType=5 AND B.IDReference=K.ID) "
                       "FROM T_REZ_KOPF K WHERE ";
const char *kTail = " AND K.Template=0 AND K.FlagDeleted=0 ORDER BY K.RezTitle, K.ID";

} // namespace

std::vector<SearchKind> SearchKinds()
{
    const QString title = QStringLiteral("(K.RezTitle LIKE ?1 OR K.RezMenuCard LIKE ?1 OR "
                                         "K.RezTitle LIKE ?2 OR K.RezMenuCard LIKE ?2)");
    return {
        {"title", QStringLiteral("5,0,1,\"kürbis\""),
            QString::fromLatin1(kDisplay) + title + QString::fromLatin1(kTail),
            {pattern(QStringLiteral("kürbis")), pattern(QStringLiteral("kuerbis"))}},
        {"ingredient", QStringLiteral("5,0,3,\"zimt\""),
            QString::fromLatin1(kDisplay)
                + QStringLiteral("K.ID IN (SELECT ID FROM T_REZ_ZUTAT WHERE ZutText LIKE ?1)")
                + QString::fromLatin1(kTail),
            {pattern(QStringLiteral("zimt"))}},
        {"category", QStringLiteral("5,0,2,17"),
            QString::fromLatin1(kDisplay)
                + QStringLiteral("K.ID IN (SELECT ID FROM T_REZ_CAT_NDX WHERE CatID=17)")
                + QString::fromLatin1(kTail),
            {}},
        {"combined", QStringLiteral("5,3,1,\"apfel\",3,\"butter\",2,5"),
            QString::fromLatin1(kDisplay)
                + QStringLiteral("K.ID IN (SELECT RezID FROM T_REZ_KOCHBUCH WHERE BuchID=3) AND ")
                + QStringLiteral("(K.RezTitle LIKE ?1 OR K.RezMenuCard LIKE ?1) AND ")
                + QStringLiteral("K.ID IN (SELECT ID FROM T_REZ_CAT_NDX WHERE CatID=5) AND ")
                + QStringLiteral("K.ID IN (SELECT ID FROM T_REZ_ZUTAT WHERE ZutText LIKE ?2)")
                + QString::fromLatin1(kTail),
            {pattern(QStringLiteral("apfel")), pattern(QStringLiteral("butter"))}},
    };
}

QList<qint32> RunPlainQuery(sqlite3 *db, const SearchKind &kind)
{
    sqlite3_stmt *stmt = nullptr;
    const QByteArray sql = kind.rawSql.toUtf8();
    check(sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr), db);
    for (int i = 0; i < kind.patterns.size(); ++i) {
        const QByteArray p = kind.patterns[i].toUtf8();
        sqlite3_bind_text(stmt, i + 1, p.constData(), int(p.size()), SQLITE_TRANSIENT);
    }
    QList<qint32> ids;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ids.append(sqlite3_column_int(stmt, 0));
        // Read the row as a result list would.
        QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)),
            sqlite3_column_bytes(stmt, 1));
        (void)sqlite3_column_int(stmt, 2);
        (void)sqlite3_column_int(stmt, 3);
    }
    sqlite3_finalize(stmt);
    return ids;
}

} // namespace bench
