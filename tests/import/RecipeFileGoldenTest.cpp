// Recipe files of every shape the import meets, read into import records and compared as a
// canonical text dump with the checked-in expected dumps.
#include "common/AppContext.h"
#include "common/GoldenFile.h"
#include "common/ScriptedAnswerer.h"
#include "common/SettingsSandbox.h"
#include "exchange/clsZIP.h"
#include "import/ImportTempDatabase.h"
#include "import/ImportTestSupport.h"
#include "platform/dao/Database.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// One golden run. The defaults mean CP850 without umlaut conversion. Cases are filled by position,
// so one that sets digraphs must spell out the code page as well.
struct GoldenCase {
    // Relative to the import fixtures; "../" reaches a neighbouring folder. The name is also
    // printed in the dump's FILE line, so renaming an input changes its expected dump.
    const char *input;
    // One input may have several expected dumps: mm-utf8.mmf is read once as it stands and once
    // with digraphs.
    const char *expected;
    // The run's DOS code page, which the bytes of a file can overrule: CP850's diameter sign makes
    // a file CP850 even in a CP437 run.
    codepage::OemCodePage oem = codepage::OemCodePage::Cp850;
    bool digraphs = false; // umlauts written as digraphs
    bool umlauts = false; // digraphs turned into umlauts
};

// Holds no state of its own; it ties the test body to the table of cases below.
class RecipeFileGolden : public ::testing::TestWithParam<GoldenCase> { };

TEST_P(RecipeFileGolden, DumpMatchesExpected)
{
    const GoldenCase &c = GetParam();
    // A new look-up for each case, since units and categories added by one file would shift the
    // IDs in the next dump.
    MemoryImportLookup lookup;
    ImportOptions options;
    options.OemCodePage = c.oem;
    options.NoUmlaute = c.digraphs;
    options.Umlaute = c.umlauts;
    const QString input = QStringLiteral("import/") + QLatin1String(c.input);
    // autoImport keeps its default of true, so these files are read as in an unattended run.
    const QByteArray dump = DumpImport(lookup, readFixture(input), QLatin1String(c.input), options);
    EXPECT_TRUE(matchesGolden(dump, QStringLiteral("import/") + QLatin1String(c.expected)));
}

// Test names carry the position of a case, so inserting one in the middle renumbers those after
// it. The last case reads the expected output of the export tests, so a change to that file can
// change this dump as well.
INSTANTIATE_TEST_SUITE_P(Shapes, RecipeFileGolden,
    ::testing::Values(GoldenCase {"mm-dashes.mmf", "mm-dashes.dump.txt"},
        GoldenCase {"mm-mmmmm-two-columns.mmf", "mm-mmmmm-two-columns.dump.txt"},
        GoldenCase {"mm-two-columns-sections.mmf", "mm-two-columns-sections.dump.txt"},
        GoldenCase {"mm-extension-block.mmf", "mm-extension-block.dump.txt"},
        GoldenCase {"mm-extension-block-rows.mmf", "mm-extension-block-rows.dump.txt"},
        GoldenCase {"mm-cp850.mmf", "mm-cp850.dump.txt"},
        GoldenCase {"mm-cp850-amount-words.mmf", "mm-cp850-amount-words.dump.txt"},
        GoldenCase {
            "mm-cp850-diameter.mmf", "mm-cp850-diameter.dump.txt", codepage::OemCodePage::Cp437},
        GoldenCase {"mm-cp437.mmf", "mm-cp437.dump.txt", codepage::OemCodePage::Cp437},
        GoldenCase {"mm-cp437-windows-recipe-inside.mmf", "mm-cp437-windows-recipe-inside.dump.txt",
            codepage::OemCodePage::Cp437},
        GoldenCase {"mm-cp437-long-continuation.mmf", "mm-cp437-long-continuation.dump.txt",
            codepage::OemCodePage::Cp437},
        GoldenCase {"mm-cp437-utf8-recipe-inside.mmf", "mm-cp437-utf8-recipe-inside.dump.txt",
            codepage::OemCodePage::Cp437},
        GoldenCase {"mm-utf8.mmf", "mm-utf8.dump.txt"},
        GoldenCase {"mm-broken.mmf", "mm-broken.dump.txt"},
        GoldenCase {"mm-utf8.mmf", "mm-utf8-digraphs.dump.txt", codepage::OemCodePage::Cp850, true},
        GoldenCase {"mm-body-shapes.mmf", "mm-body-shapes.dump.txt"},
        GoldenCase {"mm-directions-heading.mmf", "mm-directions-heading.dump.txt"},
        GoldenCase {"mm-glued-directions.mmf", "mm-glued-directions.dump.txt"},
        GoldenCase {"mm-yields.mmf", "mm-yields.dump.txt"},
        GoldenCase {"mm-quoted-printable.mmf", "mm-quoted-printable.dump.txt"},
        GoldenCase {"mm-quoted-printable-utf8.mmf", "mm-quoted-printable-utf8.dump.txt"},
        GoldenCase {"mm-cp850-german-archive.mmf", "mm-cp850-german-archive.dump.txt"},
        GoldenCase {"mm-cp437-symbols.mmf", "mm-cp437-symbols.dump.txt"},
        GoldenCase {"mm-latin1.mmf", "mm-latin1.dump.txt"},
        GoldenCase {"mm-cp1252.mmf", "mm-cp1252.dump.txt"},
        GoldenCase {"mm-cp1252-quotes.mmf", "mm-cp1252-quotes.dump.txt"},
        GoldenCase {"mm-controls.mmf", "mm-controls.dump.txt"},
        GoldenCase {"cookml-pictures.cml", "cookml-pictures.dump.txt"},
        GoldenCase {"cookml-amount-texts.cml", "cookml-amount-texts.dump.txt"},
        GoldenCase {"cookml-no-end.cml", "cookml-no-end.dump.txt"},
        GoldenCase {"cookml-latin1-declared-utf8.cml", "cookml-latin1-declared-utf8.dump.txt"},
        GoldenCase {"cookml-no-stylesheet.cml", "cookml-no-stylesheet.dump.txt"},
        GoldenCase {"cookml-single-quotes.cml", "cookml-single-quotes.dump.txt"},
        GoldenCase {"rezkonv-suite.rk", "rezkonv-suite.dump.txt"},
        GoldenCase {"../export/rezkonv.expected", "rezkonv-own.dump.txt"}));

// Every Meal-Master unit code finds its unit in the template's unit table, told apart by case
// where Meal-Master does ("t" teaspoon, "T" tablespoon); German codes keep their units.
TEST(UnitCodes, EveryMealMasterCodeFindsItsTemplateUnit)
{
    SettingsSandbox env(QStringLiteral("tester"));
    ASSERT_TRUE(env.isValid());
    const QString temp = env.filePath(QStringLiteral("tmp"));
    QDir().mkpath(temp);
    // The folder is created first, and the path is stored with its trailing separator.
    appContext().TempFolder = temp + QDir::separator();
    exchange::registerZipArchive();
    // The session needs a look-up to be built, the temporary database needs the session, and the
    // real look-up needs the database. This one fills the place until SetLookup replaces it,
    // before the run begins.
    MemoryImportLookup unused;
    ImportSession session(unused);
    auto db = CreateImportTempDatabase(
        session, QStringLiteral("Einheiten"), QStringLiteral(TELLARON_INIT_DIR));
    ASSERT_TRUE(db);
    DatabaseImportLookup lookup(*db);
    session.SetLookup(lookup);
    session.BeginRun();
    QString out;
    session.ReadStream(readFixture(QStringLiteral("import/mm-unit-codes.mmf")),
        QStringLiteral("mm-unit-codes.mmf"), [&](ImportedRecipe &rec, const QString &) {
            for (const IngredientRecord &r : rec.Ingredients) {
                // Reads the unit's names back by the ID the import chose, so the golden file shows
                // names and not just numbers. An ID without a row prints "-" for both names.
                auto rs = db->OpenRecordset(
                    QStringLiteral("SELECT UnitNameD, UnitNameUK FROM T_UNIT WHERE ID=%1")
                        .arg(r.EinheitPtr));
                out += QStringLiteral("%1 -> %2 %3 (%4)\n")
                           .arg(r.Ingredient)
                           .arg(r.EinheitPtr)
                           .arg(rs->EOF() ? QStringLiteral("-") : rs->Fields(0).Value().toString(),
                               rs->EOF() ? QStringLiteral("-") : rs->Fields(1).Value().toString());
            }
        });
    // EXPECT rather than ASSERT, so that the temporary database is still removed when the dump
    // differs.
    EXPECT_TRUE(matchesGolden(out.toUtf8(), QStringLiteral("import/mm-unit-codes.units.txt")));
    // The look-up refers to this database, so nothing may be read through the session after this.
    RemoveImportTempDatabase(session, db);
}

// Asked in an attended run, No leaves the document unread.
TEST(CookMLEndMark, AttendedRunAsksAndNoReadsNothing)
{
    ScriptedAnswerer answers;
    // The answer must be queued before the read, because the question comes up in the middle of
    // it.
    answers.answer(interaction::vbNo);
    MemoryImportLookup lookup;
    // The final false makes this an attended run; the golden table reads the same file with true.
    const QByteArray dump
        = DumpImport(lookup, readFixture(QStringLiteral("import/cookml-no-end.cml")),
            QStringLiteral("cookml-no-end.cml"), {}, false);
    // DumpRecipe starts each record with this word, so its absence proves that no record was
    // handed over, whatever the report says.
    EXPECT_FALSE(dump.contains("RECIPE")) << dump.constData();
    // ASSERT, because the next line needs a question to look at.
    ASSERT_EQ(answers.asked().size(), 1);
    EXPECT_TRUE(answers.last().text.contains(QStringLiteral("</cookml> nicht gefunden")));
}

} // namespace

namespace {

// Our REZKONV file's keeping times come back into the recipe.
TEST(RezkonvFiles, KeepingTimesOfOurWriterAreReadBack)
{
    // DumpRecipe does not print the keeping times, so the golden dump of this same file would not
    // notice their loss. The session is therefore read directly here.
    MemoryImportLookup lookup;
    ImportSession session(lookup);
    session.BeginRun();
    std::vector<std::array<qint32, 3>> keep;
    session.ReadStream(readFixture(QStringLiteral("export/rezkonv.expected")),
        QStringLiteral("rezkonv.expected"),
        [&](ImportedRecipe &rec, const QString &) { keep.push_back(rec.Keep); });
    // Stops the test before the indexing below if a recipe is missing.
    ASSERT_EQ(keep.size(), 3u);
    EXPECT_EQ(keep[0], (std::array<qint32, 3> {2, 0, 3}));
    // A recipe without keeping times must come back with zeros, so the values of the recipe before
    // it must not carry over.
    EXPECT_EQ(keep[1], (std::array<qint32, 3> {0, 0, 0}));
}

} // namespace
