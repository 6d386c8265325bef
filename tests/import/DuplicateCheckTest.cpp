// The duplicate check of imported recipes against a database: identity, title spellings,
// recycle bin and duplicates cookbook, automatic and asked decisions.
#include "import/DuplicateCheck.h"
#include "common/AppContext.h"
#include "common/Umlauts.h"
#include "database/SchemaBuilder.h"
#include "import/ImportSession.h"
#include "import/ImportTestSupport.h"
#include "platform/dao/Database.h"
#include "platform/dao/JetSql.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// Gives each test its own empty work database in a temporary folder, so the fixed recipe IDs used
// below cannot collide between tests. The tests fill it through addRecipe and addToBook and then
// call FindDuplicate or CheckTitle on it.
class DuplicateCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a null db.
        ASSERT_TRUE(dir.isValid());
        db = dao::CreateDatabase(dir.filePath(QStringLiteral("Import.db")));
        database::CreateWorkSchema(*db);
    }
    // The title goes through SqlQuote because a title such as "Oma's Torte" would otherwise end
    // the SQL text early. A deleted recipe is written as -1, which is Jet's value for true.
    // Fingerprints left at 0 stand for a recipe without identity, which can then be found by its
    // title alone.
    void addRecipe(
        qint32 id, const QString &title, qint32 fp1 = 0, qint32 fp2 = 0, bool deleted = false)
    {
        db->Execute(QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle,Fingerprint1,Fingerprint2,"
                                   "FlagDeleted,RezImportSource) VALUES (%1,%2,%3,%4,%5,2)")
                        .arg(id)
                        .arg(dao::SqlQuote(title))
                        .arg(fp1)
                        .arg(fp2)
                        .arg(deleted ? -1 : 0));
    }
    // The tests pass -2 for the duplicates cookbook.
    void addToBook(qint32 recipe, qint32 book)
    {
        db->Execute(QStringLiteral("INSERT INTO T_REZ_KOCHBUCH (RezID,BuchID) VALUES (%1,%2)")
                        .arg(recipe)
                        .arg(book));
    }

    // Declared before db, so it is destroyed after it: the database is closed before its folder is
    // removed.
    QTemporaryDir dir;
    std::unique_ptr<dao::Database> db;
};

TEST_F(DuplicateCheck, CandidatesByIdentityThenByTitle)
{
    addRecipe(1, QStringLiteral("Kaesekuchen"));
    addRecipe(2, QStringLiteral("Anderer Titel"), 100, 777);
    addRecipe(3, QStringLiteral("Noch einer"), 90, 777);
    addRecipe(4, QStringLiteral("11 Suppe"));
    addRecipe(5, QStringLiteral("Im Papierkorb"), 0, 0, true);
    addRecipe(6, QStringLiteral("Oma's Torte"));

    struct Case {
        QString title;
        qint32 fp2;
        // Also compared when nothing is found, since the check below turns a missing result into
        // 0.
        qint32 expectedId; // 0: no duplicate
        QList<qint32> ids;
        QString cleanedTitle;
    };
    // "Neu" matches no title but shares fingerprint 777 with recipes 2 and 3. 555 is stored
    // nowhere, so KAESEKUCHEN falls back to the title, regardless of case. The rows with
    // fingerprint 0 must not match the recipes stored with 0, or "#1 Suppe" would find recipe 1.
    // Its "#" must not act as Jet's digit wildcard either, which would find "11 Suppe".
    const Case cases[] = {
        {QStringLiteral("Neu"), 777, 2, {2, 3}, QStringLiteral("Neu")},
        {QStringLiteral("Käse*kuchen?"), 0, 1, {1}, QStringLiteral("Käsekuchen")},
        {QStringLiteral("KAESEKUCHEN"), 555, 1, {1}, QStringLiteral("KAESEKUCHEN")},
        {QStringLiteral("#1 Suppe"), 0, 0, {}, QStringLiteral("#1 Suppe")},
        {QStringLiteral("Im Papierkorb"), 0, 0, {}, QStringLiteral("Im Papierkorb")},
        {QStringLiteral("Oma\"s Torte"), 0, 6, {6}, QStringLiteral("Oma's Torte")},
    };
    for (const Case &c : cases) {
        ImportedRecipe rec;
        rec.Title = c.title;
        rec.Fingerprint2 = c.fp2;
        const auto known = FindDuplicate(*db, rec);
        EXPECT_EQ(known ? known->ID : 0, c.expectedId) << c.title.toStdString();
        if (known) {
            EXPECT_EQ(known->IDs, c.ids) << c.title.toStdString();
        }
        // The title search cleans rec.Title in place: "*" and "?" are dropped and a double quote
        // becomes an apostrophe. After a match by identity nothing is expected of the title.
        if (!known || !known->ByIdentity) {
            EXPECT_EQ(rec.Title, c.cleanedTitle);
        }
    }
}

TEST_F(DuplicateCheck, TitleMatchesAllInTheDuplicatesCookbookDoNotCount)
{
    addRecipe(1, QStringLiteral("Suppe"));
    addRecipe(2, QStringLiteral("Suppe"));
    addRecipe(3, QStringLiteral("Suppe"));
    // Recipe 3 is still outside the duplicates cookbook, so the title counts as known, and the
    // match reported may even be recipe 1, which is inside it. Once recipe 3 is added too, none is
    // left outside and the same title is new.
    addToBook(1, -2);
    addToBook(2, -2);
    ImportedRecipe rec;
    rec.Title = QStringLiteral("Suppe");
    auto known = FindDuplicate(*db, rec);
    ASSERT_TRUE(known.has_value());
    EXPECT_EQ(known->ID, 1); // the first in row order, whichever it is
    addToBook(3, -2);
    EXPECT_FALSE(FindDuplicate(*db, rec).has_value());

    // A count that cannot be made is an error, never "not a duplicate" or "a duplicate".
    db->TableDefs().Delete(QStringLiteral("T_REZ_KOCHBUCH"));
    EXPECT_ANY_THROW(FindDuplicate(*db, rec));
}

// Both stored recipes share Fingerprint2 with the imported one, so "Brot alt" is replaced along
// with "Brot" although its title differs.
TEST_F(DuplicateCheck, AutomaticDecisions)
{
    addRecipe(10, QStringLiteral("Brot"), 100, 500);
    addRecipe(11, QStringLiteral("Brot alt"), 50, 500);
    struct Case {
        qint16 mode;
        bool trash;
        bool tempDb;
        DuplicateDecision decision;
        QList<qint32> replaced;
        qint32 id;
    };
    // Replacing outright hands the first match's ID 10 to the new recipe, while replacing by way
    // of the recycle bin leaves the ID at 0. A temporary database overrides the mode: with mode 1
    // the recipe is still simply imported and replaces nothing.
    const Case cases[] = {
        {0, false, false, DuplicateDecision::Skip, {}, 0},
        {1, false, false, DuplicateDecision::Replace, {10, 11}, 10},
        {1, true, false, DuplicateDecision::Replace, {10, 11}, 0},
        {2, false, false, DuplicateDecision::IntoDuplicatesBook, {}, 0},
        {1, false, true, DuplicateDecision::Import, {}, 0},
    };
    for (const Case &c : cases) {
        MemoryImportLookup lookup;
        ImportSession session(lookup);
        session.DupeMode = DuplicateMode(c.mode);
        session.DupeTrash = c.trash;
        session.TempDBMode = c.tempDb;
        session.Rec.Title = QStringLiteral("Brot");
        session.Rec.Fingerprint1 = 120;
        session.Rec.Fingerprint2 = 500;
        // No question callback is passed, so the decision has to come from the session's options
        // alone.
        CheckTitle(session, *db, nullptr);
        EXPECT_EQ(session.Rec.Decision, c.decision) << c.mode;
        EXPECT_EQ(session.Rec.ReplaceIDs, c.replaced) << c.mode;
        EXPECT_EQ(
            session.Rec.ReplaceToRecycleBin, c.decision == DuplicateDecision::Replace && c.trash);
        EXPECT_EQ(session.Rec.ID, c.id) << c.mode;
        EXPECT_FALSE(session.AbortImport);
    }
}

TEST_F(DuplicateCheck, AskedDecisionsAndTheQuestionShown)
{
    addRecipe(1, QStringLiteral("Brot"), 100, 500);
    // A match by identity counts although the recipe lies in the duplicates cookbook; only title
    // matches are discounted there.
    addToBook(1, -2);
    MemoryImportLookup lookup;
    ImportSession session(lookup);
    session.AskDupe = true;
    session.DupeMode = DuplicateMode::Ignore;

    QList<DuplicateQuestion> asked;
    // The flag in the third reply means "do not ask again". There are just three replies, so the
    // fourth check has to decide without calling ask, as takeFirst needs a list that is not empty.
    QList<DuplicateReply> replies {{kDupeImport, false}, {kDupeAbort, false}, {kDupeReplace, true}};
    auto ask = [&](const DuplicateQuestion &q) {
        asked.append(q);
        return replies.takeFirst();
    };
    // Resets the recipe and AbortImport but leaves AskDupe and the previous answer in the session,
    // because the later checks depend on what the earlier replies left there.
    auto check = [&](qint32 fp1, qint32 fp2) {
        session.Rec = ImportedRecipe {};
        session.Rec.Title = QStringLiteral("brot");
        session.Rec.Fingerprint1 = fp1;
        session.Rec.Fingerprint2 = fp2;
        session.AbortImport = false;
        CheckTitle(session, *db, ask);
        return session.Rec.Decision;
    };

    EXPECT_EQ(check(120, 500), DuplicateDecision::Import); // import anyway
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].KnownTitle, QStringLiteral("Brot"));
    // Fingerprint1 decides the age: 120 against the stored 100 is newer, and 90 in the next check
    // is "älter oder gleich".
    EXPECT_TRUE(
        asked[0].Tip.contains(QStringLiteral("Ersetzen. Das zu importierende Rezept ist neuer.")))
        << asked[0].Tip.toStdString();
    EXPECT_TRUE(
        asked[0].KnownFingerprintText.contains(QStringLiteral("Das Rezept ist im Kochbuch ")));
    EXPECT_FALSE(asked[0].NewFingerprintText.isEmpty());

    EXPECT_EQ(check(90, 500), DuplicateDecision::Skip); // abort: skipped, the run stops
    EXPECT_TRUE(session.AbortImport);
    EXPECT_TRUE(asked[1].Tip.contains(QStringLiteral("älter oder gleich")));
    EXPECT_EQ(asked[1].PreviousAnswer, kDupeImport);

    EXPECT_EQ(check(0, 500), DuplicateDecision::Replace); // replace, and never ask again
    // With Fingerprint1 at 0 the question speaks of an equal title only, although Fingerprint2
    // still matches.
    EXPECT_TRUE(
        asked[2].Tip.startsWith(QStringLiteral("Kein Fingerprint aber gleicher Rezepttitel: ")));
    EXPECT_TRUE(asked[2].Tip.endsWith(QStringLiteral("Doppelte Rezepte ignorieren")));
    EXPECT_FALSE(session.AskDupe);

    EXPECT_EQ(check(120, 500), DuplicateDecision::Skip); // decided by the duplicate option now
    EXPECT_EQ(asked.size(), 3);
}

// A title's two search spellings: plain texts (taken as they stand) and texts with digraphs,
// mail escapes, umlauts or OEM letters (converted) give what the conversions give, with the
// export's code page switch ignored.
TEST(TitleForms, EveryTitleGetsTheConvertedSpellings)
{
    // U+201D is how byte 0x94, the OEM "ö", reads in Windows-1252. "Blue cheese" holds a digraph
    // that is no umlaut, and "a=b" an equals sign with too few characters after it for a mail
    // escape.
    const QString titles[] = {QStringLiteral("Chicken Soup 12"), QStringLiteral("Apple pie"),
        QStringLiteral(""), QStringLiteral("Hot & Spicy #2"), QStringLiteral("Gemuesesuppe"),
        QStringLiteral("Blue cheese"), QStringLiteral("Kaese"), QStringLiteral("KAESE"),
        QStringLiteral("Aepfel"), QStringLiteral("ZOE"), QStringLiteral("Zoe"),
        QStringLiteral("Mousse"), QStringLiteral("Strasse"), QStringLiteral("Suppe=FC"),
        QStringLiteral("a=b"), QStringLiteral("Suppe mit \u00d6l"), QStringLiteral("Caf\u00e9"),
        QStringLiteral("K\u201Dnig"), QStringLiteral("uE oE aE sS Ss"), QStringLiteral("ue"),
        QStringLiteral("s"), QStringLiteral("Stuecke")};
    // The switch is on while the tested function runs and off while the expected spellings are
    // computed, so a function that obeyed it could give a different result.
    appContext().ExportCodePageFlag = 1;
    for (const QString &title : titles) {
        QString umlauts, digraphs;
        UmlautAndDigraphForms(title, umlauts, digraphs);
        appContext().ExportCodePageFlag = 0;
        const QString decoded = DecodeCharEscapes(title, 0);
        EXPECT_EQ(umlauts, DecodedDigraphsToUmlauts(decoded, 0)) << title.toStdString();
        EXPECT_EQ(digraphs, UmlautsToDigraphs(decoded, 1, false)) << title.toStdString();
        appContext().ExportCodePageFlag = 1;
    }
    // The context is shared by the whole test program, so the switch must not stay on for later
    // tests.
    appContext().ExportCodePageFlag = 0;
}

} // namespace
