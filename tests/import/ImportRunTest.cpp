// The import run over a real database: files and archive members, history rows, duplicate
// decisions, the save transaction and the temporary database of the fully interactive mode.
#include "categories/clBook.h"
#include "common/AppContext.h"
#include "common/ScriptedAnswerer.h"
#include "common/TestFiles.h"
#include "database/SchemaBuilder.h"
#include "exchange/clsZIP.h"
#include "import/ImportRun.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Dao.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace import;

namespace {

struct Mm {
    QString title;
    QString cats = QStringLiteral("Suppe");
    qint32 fp1 = 0;
    qint32 fp2 = 0;
    int lines = 2;
};

QByteArray mealMaster(const QList<Mm> &recipes)
{
    QString s;
    for (const Mm &r : recipes) {
        s += QStringLiteral("MMMMM----- Recipe via Meal-Master (tm) v8.06\r\n\r\n");
        s += QStringLiteral("      Title: %1\r\n Categories: %2\r\n      Yield: 4 Portionen\r\n\r\n")
                 .arg(r.title, r.cats);
        for (int i = 1; i <= r.lines; ++i)
            s += QStringLiteral("    %1 g  Zutat %1\r\n").arg(i * 100);
        s += QStringLiteral("\r\n  Alles kochen.\r\n");
        if (r.fp1 || r.fp2)
            s += QStringLiteral("\r\n  : Fingerprint: %1,%2\r\n").arg(r.fp1).arg(r.fp2);
        s += QStringLiteral("\r\nMMMMM\r\n\r\n");
    }
    return s.toLatin1();
}

class ImportRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        appContext() = AppContext {};
        appContext().WindowsUserName = QStringLiteral("Koch");
        appContext().TempFolder = dir.filePath(QStringLiteral("tmp")) + QDir::separator();
        QDir().mkpath(appContext().TempFolder);
        exchange::registerZipArchive();
        db = dao::CreateDatabase(dir.filePath(QStringLiteral("Work.db")));
        database::CreateWorkSchema(*db);
        db->Execute(QStringLiteral("INSERT INTO T_BUCH (ID,BuchTitel) VALUES (5,'Suppen')"));
    }

    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        testing_support::writeFile(path, bytes);
        return path;
    }
    qint64 value(const QString &sql)
    {
        auto rs = db->OpenRecordset(sql);
        return rs->EOF() ? -1 : rs->Fields(0).Value().toLongLong();
    }
    QStringList column(const QString &sql)
    {
        QStringList out;
        for (auto rs = db->OpenRecordset(sql); !rs->EOF(); rs->MoveNext())
            out << rs->Fields(0).Value().toString();
        return out;
    }
    // Runs the import of files with options.
    std::unique_ptr<ImportRun> run(const QStringList &files, ImportRunOptions options = {},
        ImportRunHooks hooks = {})
    {
        auto r = std::make_unique<ImportRun>(*db, std::move(options), std::move(hooks));
        r->Run(files);
        return r;
    }
    // A raw trigger that refuses a row, as a full disk or a broken index would.
    void refuse(const char *trigger)
    {
        sqlite3 *raw = nullptr;
        ASSERT_EQ(sqlite3_open(dir.filePath(QStringLiteral("Work.db")).toUtf8().constData(), &raw), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw, trigger, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
        sqlite3_close(raw);
    }

    FixedClock clock {QDateTime(QDate(2026, 3, 5), QTime(10, 0))};
    QTemporaryDir dir;
    std::unique_ptr<dao::Database> db;
};

TEST_F(ImportRunTest, FilesAndArchiveMembersWithTheirHistory)
{
    const QString a = file(QStringLiteral("a \"quoted\".mmf"),
        mealMaster({{QStringLiteral("Suppe A1")}, {QStringLiteral("Suppe A2")}, {QStringLiteral("Suppe A3")}}));
    const QString b = file(QStringLiteral("B.MMF"),
        mealMaster({{QStringLiteral("Suppe B1")}, {QStringLiteral("Suppe B2")}, {QStringLiteral("Suppe B3")}}));
    const QString m1 = file(QStringLiteral("pack/one.mmf"), mealMaster({{QStringLiteral("Zip eins")}}));
    const QString m2 = file(QStringLiteral("pack/two.mmf"),
        mealMaster({{QStringLiteral("Zip zwei"), QStringLiteral("Dessert, Kuchen"), 0, 0, 5}}));
    const QString zipPath = dir.filePath(QStringLiteral("Pack.ZIP"));
    {
        clsZIP zip;
        ASSERT_TRUE(zip.NewZIPFile(zipPath));
        ASSERT_TRUE(zip.AddFile(m1));
        ASSERT_TRUE(zip.AddFile(m2));
        ASSERT_EQ(zip.Add(false), 0);
    }
    const QString missing = dir.filePath(QStringLiteral("gone.mmf"));

    ImportRunOptions options;
    options.TargetBook = 5;
    auto r = run({a, missing, b, zipPath}, options);
    EXPECT_TRUE(r->Error().isEmpty()) << r->Error().toStdString();
    EXPECT_TRUE(r->ImportDone);
    EXPECT_EQ(r->Counters().Imported, 8);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF")), 8);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOCHBUCH WHERE BuchID=5")), 8);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_ZUTAT")), 7 * 2 + 5);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_ANWEIS")), 8);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_CAT_NDX WHERE CatPrimary<>0")), 8);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE RezImportDate=#03/05/2026 10:00:00#")), 8);
    // Every recipe got a fingerprint of its own.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT Fingerprint2 FROM T_REZ_KOPF)")), 8);
    // One row per listed input, the archive under its own name; the missing file has none.
    QStringList names = column(QStringLiteral("SELECT FName FROM T_REZ_IMPORT"));
    names.sort();
    QStringList expected {a, b, zipPath};
    expected.sort();
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(history::LastImport(*db, a).has_value());
    EXPECT_FALSE(history::LastImport(*db, a.toUpper()).has_value());

    // Unattended: the same recipes again (all duplicates by fingerprint now), no history.
    db->Execute(QStringLiteral("DELETE FROM T_REZ_IMPORT"));
    options.AutoImport = true;
    auto again = run({a}, options);
    EXPECT_EQ(again->Counters().Skipped, 3); // no fingerprint in the file: same titles, ignored
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_IMPORT")), 0);
}

TEST_F(ImportRunTest, HistoryRowsAndPatterns)
{
    const QString name = QStringLiteral("/tmp/Rezepte/\"Oma's\" Kuchen.mmf");
    EXPECT_FALSE(history::LastImport(*db, name).has_value());
    history::Record(*db, name, QDateTime(QDate(2026, 3, 1), QTime(8, 0)));
    history::Record(*db, name, QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    history::Record(*db, QStringLiteral("/tmp/b.mmf"), QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
    EXPECT_EQ(history::LastImport(*db, name), QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    const QList<history::Entry> list = history::List(*db);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].FName, QStringLiteral("/tmp/b.mmf"));
    EXPECT_EQ(history::Remove(*db, name), 1);
    EXPECT_EQ(history::List(*db).size(), 1);

    const std::pair<const char *, const char *> patterns[] = {{"*.*", "*.*"}, {"*.mm", "*.mm*"},
        {"rezept", "rezept*.*"}, {"re*", "re*.*"}, {"a.b*c", "a.b*c"}, {"", "*.*"}};
    for (const auto &[in, out] : patterns)
        EXPECT_EQ(CompletePattern(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

// Duplicates by title, decided by the automatic rule and by the dialog's answers.
TEST_F(ImportRunTest, DuplicateDecisions)
{
    const QString first = file(QStringLiteral("first.mmf"),
        mealMaster({{QStringLiteral("Linsensuppe")}, {QStringLiteral("Erbsensuppe")}}));
    run({first});
    ASSERT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF")), 2);
    const qint64 lentilId = value(QStringLiteral("SELECT ID FROM T_REZ_KOPF WHERE RezTitle='Linsensuppe'"));
    const QString second = file(QStringLiteral("second.mmf"),
        mealMaster({{QStringLiteral("LINSENSUPPE"), QStringLiteral("Suppe"), 0, 0, 4}}));

    struct Case {
        const char *name;
        qint16 dupeMode;
        bool trash;
        DuplicateReply reply; // when asked
        bool ask;
        qint32 live; // live recipes titled like it afterwards
        qint32 binned;
        qint32 imported, replaced, dupe, skipped;
        bool abort;
    };
    const Case cases[] = {
        {"rule ignore", 0, true, {}, false, 1, 0, 0, 0, 0, 1, false},
        {"rule replace into bin", 1, true, {}, false, 1, 1, 1, 1, 0, 0, false},
        {"rule replace for good", 1, false, {}, false, 1, 0, 1, 1, 0, 0, false},
        {"rule duplicates book", 2, true, {}, false, 2, 0, 0, 0, 1, 0, false},
        {"answer import", 0, true, DuplicateReply {kDupeImport, false}, true, 2, 0, 1, 0, 0, 0, false},
        {"answer abort", 1, true, DuplicateReply {kDupeAbort, false}, true, 1, 0, 0, 0, 0, 1, true},
        {"answer ignore", 1, true, DuplicateReply {kDupeIgnore, false}, true, 1, 0, 0, 0, 0, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Back to the state after the first file.
        db->Execute(QStringLiteral("DELETE FROM T_REZ_KOPF WHERE ID>2"));
        db->Execute(QStringLiteral("UPDATE T_REZ_KOPF SET FlagDeleted=0"));
        db->Execute(QStringLiteral("DELETE FROM T_REZ_KOCHBUCH"));
        if (value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE ID=%1").arg(lentilId)) == 0) {
            db->Execute(QStringLiteral("DELETE FROM T_REZ_KOPF"));
            run({first});
        }
        ImportRunOptions options;
        options.DupeMode = c.dupeMode;
        options.DupeTrash = c.trash;
        options.AskDupe = c.ask;
        int asked = 0;
        ImportRunHooks hooks;
        hooks.askDupe = [&](const DuplicateQuestion &q) {
            ++asked;
            EXPECT_EQ(q.KnownTitle.toUpper(), QStringLiteral("LINSENSUPPE"));
            EXPECT_TRUE(q.Tip.contains(QStringLiteral("Kein Fingerprint aber gleicher Rezepttitel")));
            return c.reply;
        };
        auto r = run({second}, options, hooks);
        EXPECT_EQ(asked, c.ask ? 1 : 0);
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE RezTitle='Linsensuppe' AND FlagDeleted=0")), c.live);
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE RezTitle='Linsensuppe' AND FlagDeleted<>0")), c.binned);
        EXPECT_EQ(r->Counters().Imported, c.imported);
        EXPECT_EQ(r->Counters().Replaced, c.replaced);
        EXPECT_EQ(r->Counters().Dupe, c.dupe);
        EXPECT_EQ(r->Counters().Skipped, c.skipped);
        EXPECT_EQ(r->AbortImport, c.abort);
        if (c.replaced && !c.trash) { // saved under the known recipe's ID, with the new lines only
            EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_ZUTAT WHERE ID=%1").arg(lentilId)), 4);
        }
        if (c.replaced) { // the import date follows the run
            EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE FlagDeleted=0 AND "
                                           "RezTitle='Linsensuppe' AND RezImportDate=#03/05/2026 10:00:00#")),
                1);
        }
        if (c.dupe) {
            EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOCHBUCH WHERE BuchID=-2")), 1);
        }
    }
}

TEST_F(ImportRunTest, CandidatesInTheBinOrDuplicatesBookAndWildcardTitles)
{
    run({file(QStringLiteral("k.mmf"), mealMaster({{QStringLiteral("Kuchen #1")}, {QStringLiteral("Torte")}}))});
    db->Execute(QStringLiteral("UPDATE T_REZ_KOPF SET FlagDeleted=-1 WHERE RezTitle='Torte'"));
    ImportRunOptions options;
    options.DupeMode = 0;
    // "Kuchen #1" is known; "Kuchen 11" must not match it through a digit wildcard; the binned
    // "Torte" does not count.
    auto r = run({file(QStringLiteral("k2.mmf"),
                     mealMaster({{QStringLiteral("Kuchen #1")}, {QStringLiteral("Kuchen 11")}, {QStringLiteral("Torte")}}))},
        options);
    EXPECT_EQ(r->Counters().Skipped, 1);
    EXPECT_EQ(r->Counters().Imported, 2);

    // Every candidate in the duplicates book: no duplicate.
    db->Execute(QStringLiteral("INSERT INTO T_REZ_KOCHBUCH (RezID,BuchID) SELECT ID,-2 FROM T_REZ_KOPF "
                               "WHERE RezTitle='Kuchen 11'"));
    auto third = run({file(QStringLiteral("k3.mmf"), mealMaster({{QStringLiteral("Kuchen 11")}}))}, options);
    EXPECT_EQ(third->Counters().Imported, 1);
}

// Mode "replace" never leaves two live recipes with one fingerprint, also when the dialog
// answered "import".
TEST_F(ImportRunTest, ReplaceKeepsOneRecipePerFingerprint)
{
    const QByteArray bytes = mealMaster({{QStringLiteral("Gulasch"), QStringLiteral("Fleisch"), 1000, 2000}});
    run({file(QStringLiteral("g.mmf"), bytes)});
    ImportRunOptions options;
    options.DupeMode = 1;
    options.AskDupe = true;
    ImportRunHooks hooks;
    hooks.askDupe = [](const DuplicateQuestion &q) {
        EXPECT_TRUE(q.Tip.contains(QStringLiteral("älter oder gleich")));
        return DuplicateReply {kDupeImport, false};
    };
    auto r = run({file(QStringLiteral("g2.mmf"), bytes)}, options, hooks);
    EXPECT_EQ(r->Counters().Replaced, 1);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE Fingerprint2=2000 AND FlagDeleted=0")), 1);

    // The rule "ignore" excludes an exact fingerprint.
    options.DupeMode = 0;
    auto kill = run({file(QStringLiteral("g3.mmf"), bytes)}, options, hooks);
    EXPECT_EQ(kill->Counters().FPKill, 1);
}

// A failed save leaves nothing of the recipe and keeps the known one of a Replace; the run
// goes on and says where the failure was.
TEST_F(ImportRunTest, FailedSavesRollBack)
{
    run({file(QStringLiteral("s.mmf"), mealMaster({{QStringLiteral("Salat")}}))});
    const qint64 known = value(QStringLiteral("SELECT ID FROM T_REZ_KOPF WHERE RezTitle='Salat'"));
    refuse("CREATE TRIGGER refuse_third BEFORE INSERT ON T_REZ_ZUTAT WHEN NEW.No=3 "
           "BEGIN SELECT RAISE(ABORT, 'disk full'); END");

    for (const bool trash : {true, false}) {
        SCOPED_TRACE(trash);
        ImportRunOptions options;
        options.DupeMode = 1;
        options.DupeTrash = trash;
        options.TargetBook = -1;
        options.NewBookName = QStringLiteral("Neu");
        auto r = run({file(QStringLiteral("s2.mmf"),
                         mealMaster({{QStringLiteral("Salat"), QStringLiteral("Suppe"), 0, 0, 4},
                             {QStringLiteral("Brot"), QStringLiteral("Suppe"), 0, 0, 3}}))},
            options);
        EXPECT_EQ(r->Counters().Failed, 2);
        EXPECT_EQ(r->Counters().Imported, 0);
        EXPECT_EQ(r->Counters().Replaced, 0);
        ASSERT_EQ(r->Messages().size(), 2);
        EXPECT_TRUE(r->Messages()[0].contains(QStringLiteral("s2.mmf, Zeile 1"))) << r->Messages()[0].toStdString();
        EXPECT_TRUE(r->Messages()[1].contains(QStringLiteral("Zeile 16"))) << r->Messages()[1].toStdString();
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF")), 1);
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE FlagDeleted=0 AND ID=%1").arg(known)), 1);
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_ZUTAT WHERE ID=%1").arg(known)), 2);
        // The cookbook for the run exists only with a saved recipe.
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_BUCH")), 1);
        EXPECT_EQ(r->TargetBook(), -1);
    }
}

// Rows left behind by a recipe whose header is gone do not stick to the recipe that gets its ID.
TEST_F(ImportRunTest, LeftoverRowsOfAnIdAreCleared)
{
    db->Execute(QStringLiteral("INSERT INTO T_REZ_ZUTAT (ID,No,ZutText) VALUES (1,1,'alt')"));
    db->Execute(QStringLiteral("INSERT INTO T_REZ_KOCHBUCH (RezID,BuchID) VALUES (1,5)"));
    auto r = run({file(QStringLiteral("l.mmf"), mealMaster({{QStringLiteral("Neu"), QStringLiteral("Suppe"), 0, 0, 3}}))});
    EXPECT_EQ(r->Counters().Imported, 1);
    EXPECT_EQ(value(QStringLiteral("SELECT ID FROM T_REZ_KOPF")), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_ZUTAT WHERE ID=1")), 3);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOCHBUCH WHERE RezID=1")), 0);
}

TEST_F(ImportRunTest, NewCookbookOnFirstSave)
{
    ImportRunOptions options;
    options.TargetBook = -1;
    options.NewBookName = QStringLiteral("Aus Datei");
    auto r = run({file(QStringLiteral("n.mmf"), mealMaster({{QStringLiteral("Eins")}, {QStringLiteral("Zwei")}}))},
        options);
    const qint64 book = value(QStringLiteral("SELECT ID FROM T_BUCH WHERE BuchTitel='Aus Datei'"));
    ASSERT_GT(book, 0);
    EXPECT_EQ(r->TargetBook(), book);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOCHBUCH WHERE BuchID=%1").arg(book)), 2);
}

// Fully interactive: everything goes into the temporary database, which the transfer review
// sees; the work database gets nothing by itself.
TEST_F(ImportRunTest, TemporaryDatabaseWritesNothingIntoTheWorkDatabase)
{
    ImportRunOptions options;
    options.TotalInteraktiv = true;
    options.TargetBook = -1;
    options.NewBookName = QStringLiteral("Zwischenbuch");
    options.TemplateFolder = QStringLiteral(TELLARON_INIT_DIR);
    testing_support::ScriptedAnswerer user;
    const qint64 catsBefore = value(QStringLiteral("SELECT COUNT(*) FROM T_CAT"));
    qint64 seenRecipes = -1, seenHistory = -1, seenBooks = -1;
    QString tempPath;
    ImportRunHooks hooks;
    hooks.transfer = [&](dao::Database &source, dao::Database &target, qint16) {
        EXPECT_EQ(&target, db.get());
        tempPath = source.Name();
        seenRecipes = source.OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF"))->Fields(0).Value().toLongLong();
        seenHistory = source.OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM T_REZ_IMPORT"))->Fields(0).Value().toLongLong();
        seenBooks = source.OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOCHBUCH INNER JOIN T_BUCH ON "
                                                        "T_BUCH.ID=T_REZ_KOCHBUCH.BuchID WHERE BuchTitel='Zwischenbuch'"))
                        ->Fields(0)
                        .Value()
                        .toLongLong();
    };
    auto r = run({file(QStringLiteral("t.mmf"),
                     mealMaster({{QStringLiteral("Eins"), QStringLiteral("Ganz Neu")}, {QStringLiteral("Zwei")}}))},
        options, hooks);
    EXPECT_TRUE(r->Error().isEmpty()) << r->Error().toStdString();
    EXPECT_EQ(seenRecipes, 2);
    EXPECT_EQ(seenHistory, 1);
    EXPECT_EQ(seenBooks, 2);
    EXPECT_FALSE(tempPath.isEmpty());
    EXPECT_FALSE(QFile::exists(tempPath));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF")), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_BUCH")), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_CAT")), catsBefore);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_IMPORT")), 0);
}

TEST_F(ImportRunTest, AbortStopsBeforeTheNextRecipe)
{
    ImportRunHooks hooks;
    ImportRun *current = nullptr;
    int titles = 0;
    hooks.showTitle = [&](const QString &t) {
        if (t.startsWith(QStringLiteral("Rezept")) && ++titles == 2)
            current->Abort();
    };
    ImportRun r(*db, {}, hooks);
    current = &r;
    r.Run({file(QStringLiteral("x.mmf"),
        mealMaster({{QStringLiteral("Rezept 1")}, {QStringLiteral("Rezept 2")}, {QStringLiteral("Rezept 3")}}))});
    EXPECT_EQ(r.Counters().Imported, 1);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_IMPORT")), 1);
}

// A listed file that is gone, a recipe without title and an abort answer: the run says what
// it skipped and stops after the answer; an unattended run is never asked.
TEST_F(ImportRunTest, MissingFilesUnreadableRecipesAndAbortAnswer)
{
    run({file(QStringLiteral("k.mmf"), mealMaster({{QStringLiteral("Brot")}}))});
    const QString a = file(QStringLiteral("a.mmf"),
        mealMaster({{QStringLiteral("Suppe")}, {QStringLiteral("Brot")}, {QStringLiteral("Salat")}}));
    const QString b = file(QStringLiteral("b.mmf"), mealMaster({{QStringLiteral("Kuchen")}, {QString()}}));
    const QString gone = dir.filePath(QStringLiteral("fehlt.mmf"));

    auto first = run({b, gone});
    EXPECT_EQ(first->Counters().Imported, 1);
    EXPECT_EQ(first->Counters().Failed, 1); // the recipe without title
    const QString messages = first->Messages().join(u'\n');
    EXPECT_TRUE(messages.contains(QStringLiteral("fehlt.mmf: Datei nicht gefunden"))) << messages.toStdString();
    EXPECT_TRUE(messages.contains(QStringLiteral("ohne Titel"))) << messages.toStdString();

    ImportRunOptions options;
    options.AskDupe = true;
    int asked = 0;
    ImportRunHooks hooks;
    hooks.askDupe = [&](const DuplicateQuestion &) {
        ++asked;
        return DuplicateReply {kDupeAbort, false};
    };
    auto aborted = run({a}, options, hooks);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(aborted->Counters().Imported, 1); // "Suppe"; the answer at "Brot" ends the run
    EXPECT_EQ(aborted->Counters().Skipped, 1);
    EXPECT_TRUE(aborted->AbortImport);

    options.AutoImport = true;
    auto unattended = run({a}, options, hooks);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(unattended->Counters().Skipped, 2); // "Suppe" and "Brot" known, ignored by rule
    EXPECT_EQ(unattended->Counters().Imported, 1);
}

} // namespace
