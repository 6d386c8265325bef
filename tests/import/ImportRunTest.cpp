// A run over files and a ZIP archive: every recipe reaches the save step once, duplicates are
// decided, and the history gets one row per listed file unless the run is unattended.
#include "import/ImportRun.h"
#include "common/AppContext.h"
#include "common/TestFiles.h"
#include "database/SchemaBuilder.h"
#include "exchange/clsZIP.h"
#include "import/ImportLookup.h"
#include "import/ImportSave.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Database.h"

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <zip.h>

using namespace testing_support;

namespace {

QByteArray recipes(const QStringList &titles)
{
    QByteArray out = "Von: jemand\r\n\r\n";
    for (const QString &t : titles)
        out += "MMMMM----- Recipe via Meal-Master (tm) v8.06\r\n\r\n      Title: " + t.toLatin1()
            + "\r\n      Yield: 2 Portionen\r\n\r\n      1    Ei\r\n\r\n  "
              "Kochen.\r\n\r\nMMMMM\r\n\r\n";
    return out;
}

class ImportRunFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = dao::CreateDatabase(dir.filePath(QStringLiteral("Import.db")));
        database::CreateWorkSchema(*db);
        db->Execute(QStringLiteral(
            "INSERT INTO T_REZ_KOPFEINHEIT (ID,NameD,NameE) VALUES (1,'Portionen','servings')"));
        db->Execute(QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle) VALUES (1,'Brot')"));
        a = dir.filePath(QStringLiteral("a \"eins\".mmf"));
        b = dir.filePath(QStringLiteral("b.mmf"));
        writeFile(a, recipes({"Suppe", "Brot", "Salat"}));
        writeFile(b, recipes({"Kuchen", "", "Torte"}));
        const QString m1 = dir.filePath(QStringLiteral("m1.mmf"));
        const QString m2 = dir.filePath(QStringLiteral("m2.mmf"));
        writeFile(m1, recipes({"Eins"}));
        QByteArray many = recipes({"Zwei", "Drei"});
        many.replace("      Title: Zwei\r\n",
            "      Title: Zwei\r\n Categories: "
            "A1,A2,A3,A4,A5,A6,A7,A8,A9,B1,B2,B3,B4,B5,B6,B7,B8\r\n");
        writeFile(m2, many);
        zip = dir.filePath(QStringLiteral("pack.ZIP"));
        clsZIP packer;
        ASSERT_TRUE(packer.NewZIPFile(zip));
        ASSERT_TRUE(packer.AddFile(m1));
        ASSERT_TRUE(packer.AddFile(m2));
        ASSERT_EQ(packer.Add(true), 0);
    }
    qint64 historyRows()
    {
        auto rs = db->OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM T_REZ_IMPORT"));
        return rs->Fields(0).Value().toLongLong();
    }

    // A run whose save step only notes each title.
    ImportRunResult runSaving(const QStringList &files, QStringList &saved)
    {
        DatabaseImportLookup lookup(*db);
        ImportSession session(lookup);
        ImportRunHooks hooks;
        hooks.SaveRecipe = [&](ImportSession &, ImportedRecipe &rec) {
            saved << rec.Title;
            return QString();
        };
        ImportRun run(session, *db, hooks);
        return run.Run(files);
    }
    QTemporaryDir dir;
    std::unique_ptr<dao::Database> db;
    QString a, b, zip;
};

TEST_F(ImportRunFiles, EveryRecipeOnceAndOneHistoryRowPerListedFile)
{
    FixedClock clock(QDateTime(QDate(2026, 5, 4), QTime(10, 0)));
    DatabaseImportLookup lookup(*db);
    ImportSession session(lookup);
    QStringList saved;
    ImportRunHooks hooks;
    hooks.SaveRecipe = [&](ImportSession &s, ImportedRecipe &rec) {
        EXPECT_EQ(rec.ImportDate, s.ImportDate);
        if (rec.Title == QLatin1String("Torte"))
            return QStringLiteral("Platte voll");
        saved.append(rec.Title);
        return QString();
    };
    ImportRun run(session, *db, hooks);
    const ImportRunResult r = run.Run({a, b, zip, dir.filePath(QStringLiteral("fehlt.mmf"))});
    EXPECT_EQ(saved, (QStringList {"Suppe", "Salat", "Kuchen", "Eins", "Zwei", "Drei"}));
    EXPECT_EQ(r.Imported, 6);
    EXPECT_EQ(r.Skipped, 1); // "Brot" is known and the duplicate option ignores it
    EXPECT_EQ(r.Failed, 2); // the recipe without title, the one that could not be saved
    EXPECT_EQ(r.Inputs, 4);
    EXPECT_TRUE(session.ImportDone);
    EXPECT_TRUE(r.Messages.join(u'\n').contains(QStringLiteral("Platte voll")));
    // A reader's warning reaches the result with its file and line.
    EXPECT_TRUE(r.Messages.join(u'\n').contains(
        QStringLiteral("(ZIP: m2.mmf), Zeile 3: Mehr als 16 Kategorien")))
        << r.Messages.join(u'\n').toStdString();
    EXPECT_TRUE(r.Messages.join(u'\n').contains(QStringLiteral("fehlt.mmf: Datei nicht gefunden")));
    // a, b and the archive: both members name the archive, which keeps one row.
    EXPECT_EQ(historyRows(), 3);
    auto rs = db->OpenRecordset(QStringLiteral("SELECT FName FROM T_REZ_IMPORT ORDER BY FName"));
    EXPECT_EQ(rs->Fields(0).Value().toString(), a);
}

// What a run stored is in the database file itself when the run ends, not only in its log,
// which reaches the disk only when it is copied back: the file alone, copied, holds it.
TEST_F(ImportRunFiles, TheStoredRecipesAreInTheFileItselfWhenTheRunEnds)
{
    DatabaseImportLookup lookup(*db);
    ImportSession session(lookup);
    ImportSaver saver(session, *db, {});
    ImportRun run(session, *db, SavingHooks(saver));
    EXPECT_EQ(run.Run({a}).Imported, 2);
    const QString copy = dir.filePath(QStringLiteral("copy.db"));
    ASSERT_TRUE(QFile::copy(dir.filePath(QStringLiteral("Import.db")), copy));
    auto alone = dao::OpenDatabase(copy);
    auto rs = alone->OpenRecordset(
        QStringLiteral("SELECT RezTitle FROM T_REZ_KOPF ORDER BY RezTitle"), dao::dbOpenSnapshot);
    QStringList titles;
    for (; !rs->EOF(); rs->MoveNext())
        titles.append(rs->Fields(0).Value().toString());
    EXPECT_EQ(titles, (QStringList {"Brot", "Salat", "Suppe"}));
}

// An error that escapes a file's reading ends the run: what was saved stays saved, the file
// keeps its history row and the result names the error.
TEST_F(ImportRunFiles, AnErrorInTheMiddleKeepsWhatWasSavedAndTheHistoryRow)
{
    DatabaseImportLookup lookup(*db);
    ImportSession session(lookup);
    qint32 saves = 0;
    ImportRunHooks hooks;
    hooks.SaveRecipe = [&](ImportSession &, ImportedRecipe &rec) {
        db->Execute(QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle) VALUES (%1,'%2')")
                        .arg(100 + ++saves)
                        .arg(rec.Title));
        return QString();
    };
    hooks.RecipeRead = [](const ImportedRecipe &rec) {
        if (rec.Title == QLatin1String("Salat"))
            throw std::runtime_error("Verbindung verloren");
    };
    {
        ImportRun run(session, *db, hooks);
        const ImportRunResult r = run.Run({a, b});
        EXPECT_EQ(r.Imported, 1); // "Suppe"; "Brot" is known, "Salat" breaks the run
        EXPECT_TRUE(r.Error.contains(QStringLiteral("Verbindung verloren")))
            << r.Error.toStdString();
        EXPECT_EQ(historyRows(), 1) << "the broken file has its row, the next was not read";
    }
    auto rs = db->OpenRecordset(QStringLiteral("SELECT RezTitle FROM T_REZ_KOPF WHERE ID=101"));
    ASSERT_FALSE(rs->EOF()) << "the recipe saved before the error stays saved";
    EXPECT_EQ(rs->Fields(0).Value().toString(), QStringLiteral("Suppe"));
}

// A batch whose commit fails is stored by none of its recipes: they count as failed, and the
// message counts them in words that fit one recipe too.
TEST_F(ImportRunFiles, ABatchThatIsNotStoredCountsItsRecipesAsFailed)
{
    const QString single = dir.filePath(QStringLiteral("einzeln.mmf"));
    writeFile(single, recipes({"Suppe"}));
    struct Case {
        QString file;
        const char *breaking; // the recipe whose save loses the batch's transaction
        qint32 failed;
        const char *count;
    };
    const Case cases[] = {
        {a, "Salat", 2, "2 Rezepte nicht gespeichert: "}, // "Brot" is known
        {single, "Suppe", 1, "1 Rezept nicht gespeichert: "},
    };
    for (const Case &c : cases) {
        DatabaseImportLookup lookup(*db);
        ImportSession session(lookup);
        ImportRunHooks hooks;
        hooks.SaveRecipe = [&](ImportSession &, ImportedRecipe &rec) {
            if (rec.Title == QLatin1String(c.breaking))
                db->Rollback(); // the batch's transaction is lost, so its commit fails
            return QString();
        };
        ImportRun run(session, *db, hooks);
        const ImportRunResult r = run.Run({c.file});
        const std::string messages = r.Messages.join(u'\n').toStdString();
        EXPECT_EQ(r.Imported, 0) << messages;
        EXPECT_EQ(r.Failed, c.failed) << messages;
        EXPECT_TRUE(std::any_of(r.Messages.cbegin(), r.Messages.cend(), [&c](const QString &m) {
            return m.startsWith(QLatin1String(c.count));
        })) << messages;
        // Each is named with its file and line.
        const QString suppe = c.file + QStringLiteral(", Zeile 3: \"Suppe\" nicht gespeichert: ");
        EXPECT_TRUE(std::any_of(r.Messages.cbegin(), r.Messages.cend(), [&suppe](const QString &m) {
            return m.startsWith(suppe);
        })) << messages;
    }
}

TEST_F(ImportRunFiles, UnattendedRunWritesNoHistoryAndAbortStops)
{
    DatabaseImportLookup lookup(*db);
    ImportSession session(lookup);
    session.AutoImport = true;
    session.AskDupe = true;
    qint32 saves = 0;
    ImportRunHooks hooks;
    hooks.SaveRecipe = [&](ImportSession &, ImportedRecipe &) {
        ++saves;
        return QString();
    };
    hooks.AskDuplicate = [](const DuplicateQuestion &) {
        return DuplicateReply {kDupeAbort, false};
    };
    ImportRun run(session, *db, hooks);
    const ImportRunResult r = run.Run({a, b});
    EXPECT_EQ(saves, 1); // "Suppe"; the abort answer at "Brot" ends the run
    EXPECT_EQ(r.Skipped, 1);
    EXPECT_TRUE(session.AbortImport);
    EXPECT_EQ(historyRows(), 0);
}

// Unattended and asking nothing, a title alone is no duplicate: "Brot" with other ingredient
// lines is imported; "Salat" with the same lines is skipped and named with the stored recipe.
TEST_F(ImportRunFiles, UnattendedRunSkipsOnlyRealDuplicatesAndNamesThem)
{
    db->Execute(
        QStringLiteral("INSERT INTO T_REZ_ZUTAT (ID,[No],ZutTrenner,ZutAnz,ZutEinh,ZutText) "
                       "VALUES (1,1,0,2,0,'Mehl')"));
    db->Execute(QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle) VALUES (2,'Salat')"));
    db->Execute(
        QStringLiteral("INSERT INTO T_REZ_ZUTAT (ID,[No],ZutTrenner,ZutAnz,ZutEinh,ZutText) "
                       "VALUES (2,1,0,1,0,'Ei')"));
    DatabaseImportLookup lookup(*db);
    ImportSession session(lookup);
    session.AutoImport = true;
    QStringList saved;
    ImportRunHooks hooks;
    hooks.SaveRecipe = [&](ImportSession &, ImportedRecipe &rec) {
        saved.append(rec.Title);
        return QString();
    };
    ImportRun run(session, *db, hooks);
    const ImportRunResult r = run.Run({a});
    EXPECT_EQ(saved, (QStringList {"Suppe", "Brot"}));
    EXPECT_EQ(r.Skipped, 1);
    EXPECT_TRUE(r.Messages.join(u'\n').contains(
        QStringLiteral("eins\".mmf, Zeile 25: \"Salat\" übersprungen: Doppelt zu Rezept 2 "
                       "\"Salat\"")))
        << r.Messages.join(u'\n').toStdString();
}

// A member the archive refuses to unpack (its name leaves the folder) is named with the
// reason; the safe member next to it is read.
TEST_F(ImportRunFiles, AnArchiveMemberWithAnUnsafeNameIsNamedWithItsReason)
{
    const QString archive = dir.filePath(QStringLiteral("boese.zip"));
    const QByteArray good = recipes({"Gut"});
    const QByteArray bad = recipes({"Boese"});
    int error = 0;
    zip_t *za = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE, &error);
    ASSERT_NE(za, nullptr);
    for (const auto &[name, data] : {std::pair {"../boese.mmf", &bad}, {"gut.mmf", &good}}) {
        zip_source_t *src = zip_source_buffer(za, data->constData(), zip_uint64_t(data->size()), 0);
        ASSERT_GE(zip_file_add(za, name, src, ZIP_FL_ENC_UTF_8), 0);
    }
    ASSERT_EQ(zip_close(za), 0);
    QStringList saved;
    const ImportRunResult r = runSaving({archive}, saved);
    EXPECT_EQ(saved, QStringList {QStringLiteral("Gut")});
    EXPECT_EQ(r.SkippedInputs, 1);
    const QString messages = r.Messages.join(u'\n');
    EXPECT_TRUE(messages.contains(archive
        + QStringLiteral(" (ZIP: boese.mmf): nicht entpackt, übersprungen (../boese.mmf: Name "
                         "zeigt aus dem Zielordner heraus, nicht entpackt)")))
        << messages.toStdString();
}

// A folder given as a file and an archive cut short are named for what they are and counted
// as left out; the files after them are still read.
TEST_F(ImportRunFiles, AFolderOrADamagedArchiveIsNamedForWhatItIs)
{
    const QString folder = dir.filePath(QStringLiteral("Rezepte.mmf"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString cut = dir.filePath(QStringLiteral("halb.zip"));
    QFile whole(zip);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    writeFile(cut, whole.read(whole.size() / 2));
    const struct {
        QString input;
        QString message;
    } cases[] = {
        {folder, folder + QStringLiteral(": Das ist ein Ordner, keine Datei; übersprungen")},
        {cut,
            cut
                + QStringLiteral(": ZIP-Archiv nicht lesbar, übersprungen (Die Datei ist kein "
                                 "vollständiges ZIP-Archiv (beschädigt, abgeschnitten oder eine "
                                 "andere Art von Datei).)")},
    };
    for (const auto &c : cases) {
        QStringList saved;
        const ImportRunResult r = runSaving({c.input, b}, saved);
        EXPECT_EQ(r.SkippedInputs, 1) << c.input.toStdString();
        EXPECT_EQ(r.NoRecipeInputs, 0) << c.input.toStdString();
        EXPECT_EQ(saved, QStringList({QStringLiteral("Kuchen"), QStringLiteral("Torte")}));
        EXPECT_TRUE(r.Messages.contains(c.message)) << r.Messages.join(u'\n').toStdString();
    }
}

// Without a temporary folder to unpack into, the members are left out with that reason, not
// with the archive's listing.
TEST_F(ImportRunFiles, AnArchiveThatCannotBeUnpackedForWantOfAFolderSaysSo)
{
    const AppContext saved = appContext();
    appContext().TempFolder = dir.filePath(QStringLiteral("weg")) + QDir::separator();
    DatabaseImportLookup lookup(*db);
    ImportSession session(lookup);
    ImportRunHooks hooks;
    hooks.SaveRecipe = [](ImportSession &, ImportedRecipe &) { return QString(); };
    ImportRun run(session, *db, hooks);
    const ImportRunResult r = run.Run({zip});
    appContext() = saved;
    EXPECT_EQ(r.SkippedInputs, 2);
    EXPECT_TRUE(r.Messages.contains(zip
        + QStringLiteral(" (ZIP: m1.mmf): nicht entpackt, übersprungen (Im temporären Ordner "
                         "\"%1\" kann kein Ordner angelegt werden.)")
              .arg(QDir::toNativeSeparators(dir.filePath(QStringLiteral("weg")))
                  + QDir::separator())))
        << r.Messages.join(u'\n').toStdString();
}

// A file in which no reader finds a recipe is named in the result and counted.
TEST_F(ImportRunFiles, AFileWithoutRecipesIsNamed)
{
    const QString other = dir.filePath(QStringLiteral("rezept.txt"));
    writeFile(other,
        "Suppe\r\n=====\r\n\r\nZutaten f\xfcr 2 Portionen:\r\n  1 Ei\r\n\r\n"
        "Das Ei in die Suppe geben.\r\n");
    DatabaseImportLookup lookup(*db);
    ImportSession session(lookup);
    ImportRunHooks hooks;
    hooks.SaveRecipe = [](ImportSession &, ImportedRecipe &) { return QString(); };
    ImportRun run(session, *db, hooks);
    const ImportRunResult r = run.Run({other, a});
    EXPECT_EQ(r.NoRecipeInputs, 1);
    EXPECT_EQ(r.Imported, 2);
    EXPECT_TRUE(r.Messages.join(u'\n').contains(other
        + QStringLiteral(": Keine Rezepte gefunden. Die Datei enthält weder Meal-Master-, "
                         "REZKONV- noch CookML-Rezepte.")))
        << r.Messages.join(u'\n').toStdString();
}

} // namespace
