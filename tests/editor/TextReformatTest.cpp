/*
 * Runs RunTextReformat on a work database seeded with two small recipes and reads the tables back
 * with SQL, so the checks cover what is stored as well as the status returned. The fixture fills
 * in known texts, food keys and fingerprints; a test then sets options, rights or hooks, starts
 * the run with a list of recipe IDs and compares rows. The signed-in user, the date of the last
 * change and the editor hooks are program-wide state, which the fixture sets back so that no test
 * sees what another left.
 */
#include "recipes/RecipeDbFixture.h"

#include "common/ProgramGlobals.h"
#include "editor/EditorHooks.h"
#include "editor/TextReformat.h"
#include "platform/clock/Clock.h"
#include "platform/richtext/Rtf.h"

#include <QTextDocument>

using namespace testing_support;
using namespace editor;

namespace {

class TextReformat : public RecipeDbFixture {
protected:
    void SetUp() override
    {
        RecipeDbFixture::SetUp();
        openWork(work);
        // A fatal failure inside SetUp also keeps the test body from running, so no test goes on
        // without an open database.
        ASSERT_NE(database::WorkDatabase(), nullptr);
        programGlobals().User = CurrentUser {};
        // An invalid date marks "no change yet": a successful run has to replace it, a failed one
        // has to leave it invalid.
        programGlobals().LastDataChange = QDateTime();
        // Fingerprint1 = 5 is the marker the tests compare with: a value other than 5 afterwards
        // means the recipe was stamped as changed.
        exec(
            QStringLiteral("INSERT INTO T_REZ_KOPF (ID, RezTitle, RezMenuCard, Fingerprint1, "
                           "Fingerprint2) VALUES (1, 'Gruene Kloesse', 'Kartoffelkloesse', 5, 7)"));
        exec(QStringLiteral("INSERT INTO T_REZ_KOPF (ID, RezTitle, RezMenuCard, Fingerprint1, "
                            "Fingerprint2) VALUES (2, 'Salat', NULL, 5, 8)"));
        // The text holds both kinds of break: a single one, which joining turns into a space, and
        // a double one, which has to survive as a paragraph break.
        exec(QStringLiteral("INSERT INTO T_REZ_ANWEIS (ID, [No], AnwText) VALUES "
                            "(1, 1, 'Kartoffeln schaelen\r\nund reiben.\r\n\r\nKloesse formen.')"));
        exec(QStringLiteral(
            "INSERT INTO T_REZ_ANWEIS (ID, [No], AnwText) VALUES (2, 1, 'Fertig.')"));
        // Three cases for the food lookup: a text that changes and has no key, one that changes
        // but already has key 12, and one without a key that has nothing to convert.
        exec(QStringLiteral("INSERT INTO T_REZ_ZUTAT (ID, [No], ZutText, ZutBLSID) VALUES "
                            "(1, 1, 'Kaese', 0), (1, 2, 'Moehren', 12), (1, 3, 'Salz', 0)"));
    }
    void TearDown() override
    {
        // A test's hook may hold references to its local variables, so it must be gone before the
        // next test runs.
        editorHooks() = EditorHooks {};
        programGlobals().User = CurrentUser {};
        RecipeDbFixture::TearDown();
    }
    QString text(const QString &sql) { return value(sql).toString(); }
};

} // namespace

TEST_F(TextReformat, OnlyPreparationTextsWithoutUmlautOption)
{
    // Stops the clock, so that the change date written during the run can be compared for equality
    // with Clock::Now() at the end.
    FixedClock clock(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    ReformatOptions o; // join lines only
    // The list holds an entry that is no number and names recipe 1 twice. The run still ends as
    // Done, and recipe 1 counts once; recipe 2 has no line break to join and does not count.
    const ReformatResult r = RunTextReformat(db(), QStringLiteral("1,2,x,1"), o);
    EXPECT_EQ(r.status, ReformatResult::Status::Done);
    EXPECT_EQ(r.changedRecipes, 1);
    EXPECT_EQ(text("SELECT AnwText FROM T_REZ_ANWEIS WHERE ID=1"),
        "Kartoffeln schaelen und reiben.\r\n\r\nKloesse formen.");
    EXPECT_EQ(text("SELECT AnwText FROM T_REZ_ANWEIS WHERE ID=2"), "Fertig.");
    EXPECT_EQ(text("SELECT RezTitle FROM T_REZ_KOPF WHERE ID=1"), "Gruene Kloesse");
    EXPECT_EQ(text("SELECT ZutText FROM T_REZ_ZUTAT WHERE ID=1 AND [No]=1"), "Kaese");
    // The changed recipe has a new change stamp, the other keeps its fingerprint.
    EXPECT_NE(value("SELECT Fingerprint1 FROM T_REZ_KOPF WHERE ID=1").toInt(), 5);
    EXPECT_EQ(value("SELECT Fingerprint1 FROM T_REZ_KOPF WHERE ID=2").toInt(), 5);
    EXPECT_EQ(programGlobals().LastDataChange, Clock::Now());
}

TEST_F(TextReformat, TitlesAndIngredientsWithFoodKeys)
{
    QStringList looked;
    editorHooks().matchIngredientToBLS = [&](const QString &t) {
        looked << t;
        return 4711;
    };
    ReformatOptions o;
    // Joining lines is on by default and has to be switched off to see the umlaut conversion
    // alone.
    o.reformat = false;
    o.umlauts = true;
    o.titles = true;
    o.ingredients = true;
    o.matchFood = true;
    o.sharpS = true; // "ss" is never turned into "ß"
    const ReformatResult r = RunTextReformat(db(), QStringLiteral("1"), o);
    ASSERT_EQ(r.status, ReformatResult::Status::Done);
    EXPECT_EQ(text("SELECT RezTitle FROM T_REZ_KOPF WHERE ID=1"), "Grüne Klösse");
    EXPECT_EQ(text("SELECT RezMenuCard FROM T_REZ_KOPF WHERE ID=1"), "Kartoffelklösse");
    EXPECT_EQ(text("SELECT ZutText FROM T_REZ_ZUTAT WHERE ID=1 AND [No]=1"), "Käse");
    EXPECT_EQ(value("SELECT ZutBLSID FROM T_REZ_ZUTAT WHERE ID=1 AND [No]=1").toInt(), 4711);
    // A line with a food key keeps it; an unchanged line is not looked up.
    EXPECT_EQ(value("SELECT ZutBLSID FROM T_REZ_ZUTAT WHERE ID=1 AND [No]=2").toInt(), 12);
    EXPECT_EQ(value("SELECT ZutBLSID FROM T_REZ_ZUTAT WHERE ID=1 AND [No]=3").toInt(), 0);
    // One lookup with "Käse" shows that the hook gets the converted text and not the stored
    // "Kaese".
    EXPECT_EQ(looked, QStringList {QStringLiteral("Käse")});
    // The preparation text is not joined without the option, but its umlauts are converted.
    EXPECT_EQ(text("SELECT AnwText FROM T_REZ_ANWEIS WHERE ID=1"),
        "Kartoffeln schälen\r\nund reiben.\r\n\r\nKlösse formen.");
}

TEST_F(TextReformat, RtfTextsStayValidAndRightsAreChecked)
{
    // The bold group ends right after "Kaese", so the word to convert lies inside a formatted
    // piece of the RTF text.
    exec(QStringLiteral("UPDATE T_REZ_ANWEIS SET AnwText = "
                        "'{\\rtf1\\ansi\\pard{\\b Kaese} reiben\\par\n}' WHERE ID = 2"));
    ReformatOptions o;
    o.umlauts = true;

    programGlobals().User.TellaronUser = QStringLiteral("Gast");
    programGlobals().User.TellaronUserFlag = 128; // may print, not change
    // A refused run reports NoRight and leaves the row as it was; below, the same user with flag
    // 64 instead of 128 gets through.
    EXPECT_EQ(
        RunTextReformat(db(), QStringLiteral("2"), o).status, ReformatResult::Status::NoRight);
    EXPECT_TRUE(text("SELECT AnwText FROM T_REZ_ANWEIS WHERE ID=2").contains("Kaese"));

    programGlobals().User.TellaronUserFlag = 64;
    ASSERT_EQ(RunTextReformat(db(), QStringLiteral("2"), o).status, ReformatResult::Status::Done);
    QTextDocument doc;
    // Read back through the RTF reader, because "ä" may be stored as an escape code that a plain
    // text search would miss.
    ASSERT_TRUE(richtext::ReadRtf(text("SELECT AnwText FROM T_REZ_ANWEIS WHERE ID=2"), &doc));
    EXPECT_EQ(doc.toPlainText(), "Käse reiben");
}

TEST_F(TextReformat, AFailureKeepsNothing)
{
    // Pass 1 changes the preparation text, pass 2 makes the title too long for its field: the
    // run fails and the preparation text is as it was.
    exec(QStringLiteral("UPDATE T_REZ_ANWEIS SET AnwText = 'Grüne Soße' WHERE ID = 1"));
    // 120 letters and seven special ones make 127 characters as stored; removal turns each of the
    // seven into two letters, which gives 134.
    exec(QStringLiteral("UPDATE T_REZ_KOPF SET RezTitle = '%1' WHERE ID = 1")
             .arg(QString(120, u'x') + QStringLiteral("ÄÖÜäöüß")));
    ReformatOptions o;
    o.umlauts = true;
    o.mode = UmlautMode::Remove;
    o.titles = true;
    const ReformatResult r = RunTextReformat(db(), QStringLiteral("1"), o);
    EXPECT_EQ(r.status, ReformatResult::Status::Failed);
    EXPECT_FALSE(r.error.isEmpty());
    // Removing umlauts would have given "Gruene Sosse", so the old wording proves that the first
    // pass was undone.
    EXPECT_EQ(text("SELECT AnwText FROM T_REZ_ANWEIS WHERE ID=1"), "Grüne Soße");
    EXPECT_EQ(value("SELECT Fingerprint1 FROM T_REZ_KOPF WHERE ID=1").toInt(), 5);
    EXPECT_FALSE(programGlobals().LastDataChange.isValid());
}

TEST_F(TextReformat, LongPreparationIsConvertedAsOneText)
{
    // Stored in pieces of 16,384 characters; a paragraph break sits across the first boundary.
    QString plain;
    // Each round adds 27 characters, so the loop ends at 16,389 and the cut below brings the text
    // to exactly 16,382. The next "\r\n" fills the first piece, and the second "\r\n" opens the
    // next one. Converted piece by piece, each half would look like a single break and become a
    // space.
    while (plain.size() < 16380)
        plain += QStringLiteral("Kaese reiben\r\nund ruehren. ");
    plain.truncate(16382);
    plain += QStringLiteral("\r\n\r\nZweiter Absatz mit Kaese\r\nam Ende.");
    plain += QString(20000, u'a');
    ASSERT_GT(plain.size(), 2 * 16384);
    const QString rtf = QStringLiteral("{\\rtf1\\ansi\\pard Kaese ")
        + QString(14000, u'b').replace(QStringLiteral("bbbbbbbbbb"), QStringLiteral("bbbbbbbbb "))
        + QStringLiteral("\\par\nErbsen und Kaese am Ende\\par\n}");
    ASSERT_GT(rtf.size(), 14000);
    // Replaces a recipe's text by numbered pieces, counting from 0. An empty text would leave no
    // row at all.
    auto store = [&](qint32 id, const QString &text) {
        exec(QStringLiteral("DELETE FROM T_REZ_ANWEIS WHERE ID = %1").arg(id));
        for (qsizetype no = 0; no * 16384 < text.size(); ++no) {
            // The query matches none of the test's recipes; the recordset only serves to add a
            // row.
            auto rs = db().OpenRecordset(
                QStringLiteral("SELECT * FROM T_REZ_ANWEIS WHERE ID = 0"), dao::dbOpenDynaset);
            rs->AddNew();
            rs->Fields(QStringLiteral("ID")).setValue(id);
            rs->Fields(QStringLiteral("No")).setValue(qint32(no));
            rs->Fields(QStringLiteral("AnwText")).setValue(text.mid(no * 16384, 16384));
            rs->Update();
        }
    };
    // The RTF text gets a head that pushes it over one piece.
    store(1, plain);
    store(2, QString(rtf).insert(7, QString(3000, u' ').prepend(QStringLiteral("\\deff0"))));
    auto joined = [&](qint32 id) {
        QString all;
        // The order by number matters: only in that sequence do the pieces give the text again.
        auto rs = db().OpenRecordset(
            QStringLiteral("SELECT AnwText FROM T_REZ_ANWEIS WHERE ID = %1 ORDER BY [No]").arg(id),
            dao::dbOpenSnapshot);
        for (; !rs->EOF(); rs->MoveNext())
            all += rs->Fields(0).Value().toString();
        return all;
    };
    ReformatOptions o;
    o.umlauts = true;
    ASSERT_EQ(RunTextReformat(db(), QStringLiteral("1,2"), o).status, ReformatResult::Status::Done);
    // The stored pieces together must equal the conversion of the whole text in one go, wherever
    // the boundaries fall.
    EXPECT_EQ(joined(1), ReformatText(plain, o, true));
    EXPECT_TRUE(joined(1).contains(QStringLiteral("\r\n\r\nZweiter Absatz mit Käse")));
    QTextDocument doc;
    ASSERT_TRUE(richtext::ReadRtf(joined(2), &doc));
    EXPECT_TRUE(doc.toPlainText().endsWith(QStringLiteral("Erbsen und Käse am Ende")))
        << doc.toPlainText().right(40).toStdString();
    EXPECT_GT(doc.toPlainText().size(), 14000);
}
