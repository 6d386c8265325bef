// Times the recipe search against hand-written raw sqlite3 queries that give the same result
// rows, on 100,000 generated recipes, and prints "ratio search-<kind> <x>" with
// x = raw time / search time (1.0: as fast as raw). The search side runs FindFirst and FindNext
// to the last result. Then the first search after opening the file ("search-cold-<kind>-ms"
// and "ratio search-cold-<kind>", title and ingredient) against plain SQL on a fresh connection.
#include "BenchSupport.h"
#include "common/Umlauts.h"
#include "database/SchemaBuilder.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetFunctions.h"
#include "search/RecipeSearch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>
#include <sqlite3.h>

namespace {

using bench::check;
using bench::Insert;

constexpr int kRecipes = 100000;

void exec(sqlite3 *db, const char *sql)
{
    check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db);
}

// German recipe titles and ingredient lines with umlauts; fixed seed, so every run searches
// the same collection.
void fillCollection(sqlite3 *db)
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

    exec(db, "BEGIN");
    Insert recipe(db,
        "INSERT INTO T_REZ_KOPF (ID,RezTitle,RezMenuCard,RezParent,Template,FlagDeleted,"
        "Fingerprint1,Fingerprint2,RezSprache) VALUES (?,?,?,?,?,?,?,?,0)");
    Insert line(db, "INSERT INTO T_REZ_ZUTAT (ID,No,ZutText,ZutBLSID) VALUES (?,?,?,?)");
    Insert category(db, "INSERT INTO T_REZ_CAT_NDX (ID,CatID,CatPrimary) VALUES (?,?,?)");
    Insert book(db, "INSERT INTO T_REZ_KOCHBUCH (RezID,BuchID) VALUES (?,?)");
    Insert picture(
        db, "INSERT INTO T_BLOB (ID,IDReference,IDType,IDNum,Property) VALUES (?,?,5,?,0)");
    qint64 blobId = 0;
    for (int id = 1; id <= kRecipes; ++id) {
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
    exec(db, "COMMIT");
}

struct Kind {
    const char *name;
    QString definition;
    QString rawSql; // ? parameters: the LIKE patterns, in order
    QStringList patterns;
};

QString pattern(const QString &word)
{
    return u'*' + MakeAccentPattern(word) + u'*';
}

const char *kDisplay = "SELECT K.ID, K.RezTitle, K.RezParent, "
                       "EXISTS (SELECT 1 FROM T_BLOB B WHERE B.IDType=5 AND B.IDReference=K.ID) "
                       "FROM T_REZ_KOPF K WHERE ";
const char *kTail = " AND K.Template=0 AND K.FlagDeleted=0 ORDER BY K.RezTitle, K.ID";

std::vector<Kind> kinds()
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

QList<qint32> viaSearch(dao::Database &db, const Kind &kind)
{
    search::RecipeSearch s(db);
    bool noCriteria = false;
    QList<qint32> ids;
    if (s.FindFirst(kind.definition, 0, 0, noCriteria) <= 0)
        return ids;
    search::ResultRow row;
    while (s.FindNext(row) != search::RecipeSearch::Step::End)
        ids.append(row.id);
    return ids;
}

QList<qint32> viaRaw(sqlite3 *db, const Kind &kind)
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

} // namespace

int main(int argc, char **argv)
{
    Clock::SettleTimeZone();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tellaron.db"));
    {
        auto db = dao::CreateDatabase(path);
        database::CreateWorkSchema(*db);
    }
    sqlite3 *raw = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &raw), raw);
    dao::RegisterJetFunctions(raw);
    fillCollection(raw);
    exec(raw, "ANALYZE");

    auto db = dao::OpenDatabase(path);
    for (const Kind &kind : kinds()) {
        // Each side runs three times, alternating; the best time counts.
        double bestSearch = 1e99, bestRaw = 1e99;
        QList<qint32> a, b;
        for (int round = 0; round < 3; ++round) {
            QElapsedTimer t;
            t.start();
            a = viaSearch(*db, kind);
            bestSearch = std::min(bestSearch, double(t.nsecsElapsed()));
            t.restart();
            b = viaRaw(raw, kind);
            bestRaw = std::min(bestRaw, double(t.nsecsElapsed()));
        }
        if (a != b) {
            std::fprintf(stderr, "%s: results differ (%lld vs %lld recipes)\n", kind.name,
                qint64(a.size()), qint64(b.size()));
            return 1;
        }
        std::printf("# search-%s: %lld recipes, search %.1f ms, raw %.1f ms\n", kind.name,
            qint64(a.size()), bestSearch / 1e6, bestRaw / 1e6);
        std::printf("ratio search-%s %.2f\n", kind.name, bestRaw / bestSearch);
    }
    sqlite3_close(raw);
    db.reset();

    // The first search after opening: each round opens the file afresh through the layer and
    // runs one search, then opens it afresh with plain sqlite3 and runs the same query (the
    // operating system's file cache stays warm; both connections start with an empty page
    // cache and nothing prepared). Medians of the rounds.
    const int rounds = qEnvironmentVariableIsSet("BENCH_ROUNDS")
        ? std::max(1, qEnvironmentVariableIntValue("BENCH_ROUNDS"))
        : 9;
    for (const Kind &kind : kinds()) {
        const std::string name = kind.name;
        if (name != "title" && name != "ingredient")
            continue;
        std::vector<double> own, plain, ratios;
        for (int round = 0; round < rounds; ++round) {
            auto cold = dao::OpenDatabase(path);
            QElapsedTimer t;
            t.start();
            const QList<qint32> a = viaSearch(*cold, kind);
            own.push_back(double(t.nsecsElapsed()));
            cold.reset();
            sqlite3 *fresh = nullptr;
            check(sqlite3_open(path.toUtf8().constData(), &fresh), fresh);
            dao::RegisterJetFunctions(fresh);
            t.restart();
            const QList<qint32> b = viaRaw(fresh, kind);
            plain.push_back(double(t.nsecsElapsed()));
            sqlite3_close(fresh);
            if (a != b) {
                std::fprintf(stderr, "cold %s: results differ\n", kind.name);
                return 1;
            }
            ratios.push_back(plain.back() / own.back());
        }
        auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        std::printf("# search-cold-%s: search %.1f ms, plain SQL %.1f ms (medians of %d)\n",
            kind.name, median(own) / 1e6, median(plain) / 1e6, rounds);
        std::printf("search-cold-%s-ms %.0f\n", kind.name, median(own) / 1e6);
        std::printf("ratio search-cold-%s %.2f\n", kind.name, median(ratios));
    }
    return 0;
}
