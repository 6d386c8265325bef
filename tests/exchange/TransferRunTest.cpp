// The transfer of recipes and menus between two databases: the decisions, the id rules, the
// translation of every reference, cancelling, and menus. Each case runs on two database files
// and on two schemas of the PostgreSQL server (skipped, visibly, without one).
#include "exchange/TransferRun.h"
#include "addresses/AddressTestDb.h"
#include "common/ResText.h"
#include "common/ScriptedAnswerer.h"
#include "common/SettingsSandbox.h"
#include "common/TestFiles.h"
#include "exchange/RecipeDecisions.h"
#include "menus/ClMenu.h"

using namespace testing_support;
using exchange::TransferAction;
using exchange::TransferItem;
using exchange::TransferParameters;
using exchange::TransferRun;

namespace {

// Packs noon on 1 May of the given year, so two rows built with different years differ in age
// alone. The decision table uses 2018, 2020 and 2022 to place a target row before, level with or
// after the source row.
qint32 fp1At(int year)
{
    return ClFingerprint::PackFingerprint1(QDate(year, 5, 1), QTime(12, 0));
}
// Holds the first argument at 77 and varies the serial, so equal serials mean the same recipe and
// different serials mean strangers. Serial 900 is kept for the unrelated target row, which must
// not match a source recipe.
qint32 fp2Of(qint32 serial)
{
    return ClFingerprint::PackFingerprint2(77, serial);
}

// A view that records the phases and cancels at a given step of a given phase.
class RecordingView : public exchange::TransferView {
public:
    // Set by the fixture before Start, because the view is built before the run exists. While it
    // is null, Step cancels nothing, which suits a test that does not want to cancel.
    TransferRun *run = nullptr;
    // Compared for equality with the latest ShowInfo text, so a test has to supply the exact
    // resource text of the phase. The same count can occur in several phases, and the text tells
    // them apart.
    QString cancelInPhase;
    // The default of -1 matches no count of zero or more, so a view cancels only when a test sets
    // both this and the phase.
    qint32 cancelAt = -1;
    QString info;
    QStringList infos;
    // Starts with a marker instead of an empty string, so a ShowResult call with an empty list can
    // be told from no call at all.
    QString resultList = QStringLiteral("<none>");
    bool reviewAnswer = true;
    // Source id and action are copied while the review is open, since the vector belongs to the
    // run and may change once the review returns.
    std::vector<std::pair<qint32, TransferAction>> reviewed;
    qint32 heldRecipes = 0; // entries that held a recipe while the review was open

    void ShowInfo(const QString &text) override
    {
        // Keeps the latest text for the comparison in Step; the list beside it keeps the whole
        // sequence of phases.
        info = text;
        infos << text;
    }
    void Step(qint32 count) override
    {
        // The request is made from inside the run's own callback, so the run is still busy with
        // this step when it arrives. What the target holds afterwards shows where the run really
        // stopped.
        if (run && count == cancelAt && info == cancelInPhase)
            run->RequestCancel();
    }
    bool Review(std::vector<TransferItem> &recipes) override
    {
        // Counts the entries that already carry a loaded recipe. A large run must leave this at
        // zero, otherwise the whole collection would sit in memory while the user decides.
        for (const TransferItem &item : recipes) {
            reviewed.emplace_back(item.SourceID, item.Action);
            if (item.Recipe || item.Loaded)
                ++heldRecipes;
        }
        return reviewAnswer;
    }
    void ShowResult(const QString &idList) override { resultList = idList; }
};

// Source is the fixture's work database, target is the second one from the base class. The helpers
// below write raw rows, so a test can build states such as missing references or parent circles;
// those without a database argument write to the source.
class Transfer : public AddressDb {
protected:
    // New fingerprints (an address without one) store the serial counter in the settings.
    SettingsSandbox settings;

    dao::Database &source() { return *db; }

    // The title goes into both RezTitle and RezMenuCard through the repeated %2. Leaving out the
    // database writes to the source. The parent is not checked, which lets a test name a parent
    // that is inserted later or that points back.
    void recipe(qint32 id, const QString &title, qint32 fp1, qint32 fp2, qint32 parent = 0,
        dao::Database *on = nullptr)
    {
        exec(QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle,RezMenuCard,RezYield,RezParent,"
                            "FlagDeleted,Template,Generic,Fingerprint1,Fingerprint2,"
                            "RezImportDate) VALUES (%1,%2,%2,4,%3,0,0,0,%4,%5,"
                            "'2001-02-03 04:05:06')")
                 .arg(id)
                 .arg(dao::SqlQuote(title))
                 .arg(parent)
                 .arg(fp1)
                 .arg(fp2),
            on);
    }
    // A sub-recipe is stored in two columns: ZutRezept is the flag, with -1 for true, and ZutBLSID
    // holds the recipe's id. For an ordinary line both are 0. A transfer therefore has to
    // translate ZutBLSID when the flag is set.
    void line(qint32 recipeId, qint32 no, const QString &text, qint32 subRecipe = 0)
    {
        exec(QStringLiteral("INSERT INTO T_REZ_ZUTAT (ID,No,ZutTrenner,ZutAnz,ZutEinh,ZutText,"
                            "ZutRezept,ZutBLSID) VALUES (%1,%2,0,1,0,%3,%4,%5)")
                 .arg(recipeId)
                 .arg(no)
                 .arg(dao::SqlQuote(text))
                 .arg(subRecipe > 0 ? -1 : 0)
                 .arg(subRecipe));
    }
    // The parent is an id of the same database. Source and target number their categories
    // independently, so the tests compare names and paths and not these ids.
    void category(qint32 id, const QString &name, qint32 parent = 0, bool country = false,
        dao::Database *on = nullptr)
    {
        exec(QStringLiteral("INSERT INTO T_CAT (ID,CatNameD,ErfassungsFlag,LaenderCode,CatType,"
                            "CatParent,CatWPLevel,CatWPRepeat) VALUES (%1,%2,0,%3,0,%4,0,0)")
                 .arg(id)
                 .arg(dao::SqlQuote(name))
                 .arg(country ? -1 : 0)
                 .arg(parent),
            on);
    }
    // The link with number 1 is marked as the primary category, the others are not. Tests that
    // read back in order of No therefore see the primary category first.
    void inCategory(qint32 recipeId, qint32 cat, qint32 no)
    {
        exec(QStringLiteral("INSERT INTO T_REZ_CAT_NDX (ID,CatID,CatPrimary,No) VALUES "
                            "(%1,%2,%3,%4)")
                 .arg(recipeId)
                 .arg(cat)
                 .arg(no == 1 ? -1 : 0)
                 .arg(no));
    }
    void book(qint32 id, const QString &title, dao::Database *on = nullptr)
    {
        exec(QStringLiteral("INSERT INTO T_BUCH (ID,BuchTitel) VALUES (%1,%2)")
                 .arg(id)
                 .arg(dao::SqlQuote(title)),
            on);
    }
    // Neither id is checked here. Links go by the database's own book ids, so a book such as "Omas
    // Buch" can be 3 in the source and 7 in the target.
    void inBook(qint32 recipeId, qint32 bookId, dao::Database *on = nullptr)
    {
        exec(QStringLiteral("INSERT INTO T_REZ_KOCHBUCH (RezID,BuchID) VALUES (%1,%2)")
                 .arg(recipeId)
                 .arg(bookId),
            on);
    }
    // The day is given as yyyy-mm-dd and gets midnight appended, so two menus of the same day have
    // equal MenuDatum values. The folder lands in MenuTree, where the weekly plan test uses -3.
    void menu(qint32 id, const QString &title, const QString &day, dao::Database *on = nullptr,
        qint32 folder = 0)
    {
        exec(QStringLiteral("INSERT INTO T_MENU_KOPF (MenuID,MenuTitle,MenuTree,MenuYield,"
                            "MenuDatum) VALUES (%1,%2,%3,4,%4)")
                 .arg(id)
                 .arg(dao::SqlQuote(title))
                 .arg(folder)
                 .arg(dao::SqlQuote(day + QStringLiteral(" 00:00:00"))),
            on);
    }
    // A recipe id of 0 makes a separator course with the title "---", and a positive id makes a
    // course titled "Gang". A separator must still be 0 after the transfer, since there is no
    // recipe to translate.
    void course(qint32 menuId, qint32 no, qint32 recipeId, dao::Database *on = nullptr)
    {
        exec(QStringLiteral("INSERT INTO T_MENU_GANG (MenuID,GangNr,RezID,Yield,TitelAlternativ,"
                            "WeinID) VALUES (%1,%2,%3,4,%4,0)")
                 .arg(menuId)
                 .arg(no)
                 .arg(recipeId)
                 .arg(dao::SqlQuote(recipeId > 0 ? QStringLiteral("Gang") : QStringLiteral("---"))),
            on);
    }
    // The address id is written as given, so a test can seat a guest whose address does not exist,
    // such as 99.
    void guest(qint32 menuId, qint32 no, qint32 addressId, dao::Database *on = nullptr)
    {
        exec(QStringLiteral("INSERT INTO T_MENU_GAST (MenuID,No,AdressID,Notiz) VALUES "
                            "(%1,%2,%3,'')")
                 .arg(menuId)
                 .arg(no)
                 .arg(addressId),
            on);
    }

    // A whole run over every recipe of the source, with the end message answered.
    exchange::TransferResult transfer(TransferParameters p, RecordingView *view = nullptr,
        const QString &where = QStringLiteral("1=1"))
    {
        // Stands in when the test passes no view, so the run below can be given a view in either
        // case.
        RecordingView quiet;
        RecordingView &v = view ? *view : quiet;
        TransferRun run(source(), target(), &v);
        // Must happen before Start, or the view would have no run to cancel when the chosen step
        // comes.
        v.run = &run;
        // Sorted by id, so the order in which recipes are met is fixed and tests can rely on
        // positions in WrittenRecipes. It also puts a child with a low id ahead of its parent with
        // a higher one.
        auto rows = source().OpenRecordset(QStringLiteral("SELECT * FROM T_REZ_KOPF WHERE ") + where
                + QStringLiteral(" ORDER BY ID"),
            dao::dbOpenSnapshot);
        // A plain pointer, so the recordset stays owned here and has to outlive Start.
        run.OrgSet = rows.get();
        ScriptedAnswerer user;
        // One answer is prepared for the one question a run is expected to end with. The check
        // below fails if the run asked nothing or asked more than once.
        user.answer(interaction::vbOK);
        auto result = run.Start(p);
        // Comes before the checks because the tests query the target as soon as this helper
        // returns, and those queries need an open database.
        reopenTarget();
        // Using value(0) instead of an index gives an empty element when nothing was asked, so the
        // failure text can still be built.
        EXPECT_EQ(user.asked().size(), 1) << user.asked().value(0).text.toStdString();
        for (const auto &q : user.asked())
            messages << q.text;
        // Tests look for counts and names in the end message, so the last text is kept after the
        // local answerer is gone.
        if (!user.asked().isEmpty())
            lastMessage = user.asked().last().text;
        EXPECT_TRUE(result.Error.isEmpty()) << result.Error.toStdString();
        return result;
    }
    // A target other than the work database is closed by the run.
    void reopenTarget()
    {
        // Leaves a target that is still open alone, so the helper can be called after a run in
        // either state.
        if (other->IsOpen())
            return;
        // Reopens the same place the run wrote to: on the server that is the scratch schema by
        // name, otherwise the target file in the test's directory. Another schema or file would
        // show none of the written rows.
        if (server) {
            dao::ServerLogin login = dao::ServerLoginFromEnvironment();
            login.schema = otherScratch->name();
            other = dao::OpenServerDatabase(login);
        } else {
            other = dao::OpenDatabase(dir.filePath(QStringLiteral("target.db")));
        }
    }
    // Gives one column as a comma-separated text, for example "7,9" for two rows. An ORDER BY in
    // the query is needed wherever the sequence matters.
    QString targetList(const QString &sql) { return listOf(sql, &target()); }
    qint64 targetInt(const QString &sql) { return intOf(sql, &target()); }

    QString lastMessage;
    QStringList messages;
};

} // namespace

// The decision table: fingerprints first, then the id, then the title; the duplicate options
// and the title rules (whole titles, quotes and wildcards literal, umlaut spellings).
TEST_P(Transfer, DecisionTableAndDuplicateOptions)
{
    // Describes how target row 40 relates to source recipe 5: a stranger, the same fingerprint
    // pair, the same serial with a later or earlier date, or a foreign serial with a similar
    // title.
    enum Target { None, SamePair, SameIdentityNewer, SameIdentityOlder, LowerTitle, Umlaut };
    // Each row states the expected decision and whether TargetID names row 40. The two can differ:
    // with fingerprints counting, a title-only match is stored as new with status -1, yet TargetID
    // still names the row found. "Best*" would match "Beste" as a pattern, so that row shows a
    // plain comparison.
    const struct {
        const char *what;
        const char *sourceTitle;
        Target target;
        const char *targetTitle;
        qint32 dupeModus;
        bool fpIgnore;
        TransferAction action;
        qint32 status;
        bool targetIdIsRow;
    } cases[] = {
        {"same pair, option 0", "Apfelkuchen", SamePair, "Apfelkuchen", 0, false,
            TransferAction::IgnoreIdentical, 1, true},
        {"same pair, option 1", "Apfelkuchen", SamePair, "Apfelkuchen", 1, false,
            TransferAction::IgnoreIdentical, 1, true},
        {"same pair, option -1", "Apfelkuchen", SamePair, "Apfelkuchen", -1, false,
            TransferAction::IgnoreIdentical, 1, true},
        // Option 2 files the recipe once more into the duplicates cookbook.
        {"same pair, option 2", "Apfelkuchen", SamePair, "Apfelkuchen", 2, false,
            TransferAction::IntoDuplicates, 1, true},
        {"target newer, option 0", "Apfelkuchen", SameIdentityNewer, "Anders", 0, false,
            TransferAction::IgnoreOlder, 1, true},
        {"target newer, option 2", "Apfelkuchen", SameIdentityNewer, "Anders", 2, false,
            TransferAction::IgnoreOlder, 1, true},
        {"target older, option 0", "Apfelkuchen", SameIdentityOlder, "Anders", 0, false,
            TransferAction::Replace, 1, true},
        {"target older, option 2", "Apfelkuchen", SameIdentityOlder, "Anders", 2, false,
            TransferAction::Replace, 1, true},
        {"title only, fingerprints ignored, option 0", "Apfelkuchen", LowerTitle, "apfelkuchen", 0,
            true, TransferAction::IgnoreIdentical, 1, true},
        {"title only, fingerprints ignored, option 1", "Apfelkuchen", LowerTitle, "apfelkuchen", 1,
            true, TransferAction::IntoDuplicates, 1, true},
        {"title only, fingerprints ignored, option 2", "Apfelkuchen", LowerTitle, "apfelkuchen", 2,
            true, TransferAction::IntoDuplicates, 1, true},
        {"title only, fingerprints count", "Apfelkuchen", LowerTitle, "apfelkuchen", 0, false,
            TransferAction::StoreNew, -1, true},
        {"digraphs find umlauts, capitals differ", "Kaesekuchen", Umlaut, "Käsekuchen", 0, true,
            TransferAction::StoreNew, -1, false},
        {"a wildcard is a plain character", "Omas Best* Torte", LowerTitle, "Omas Beste Torte", 0,
            true, TransferAction::StoreNew, -1, false},
        {"a quote is a plain character", "Omas \"Beste\" Torte", LowerTitle, "Omas \"Beste\" Torte",
            0, true, TransferAction::IgnoreIdentical, 1, true},
        {"nothing like it", "Apfelkuchen", None, "Birnenbrot", 0, false, TransferAction::StoreNew,
            -1, false},
    };
    // Both recipe tables are emptied per case, so a row left by an earlier case cannot become a
    // match in the next one.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        exec(QStringLiteral("DELETE FROM T_REZ_KOPF"));
        exec(QStringLiteral("DELETE FROM T_REZ_KOPF"), &target());
        // Source recipe 5 has the year 2020 and serial 1 in every case. Only the target row
        // changes, so the difference between two cases lies in that row and the two options.
        recipe(5, QString::fromUtf8(c.sourceTitle), fp1At(2020), fp2Of(1));
        // A row that is always there, so the target is never empty.
        recipe(1, QStringLiteral("Unbeteiligt"), fp1At(2020), fp2Of(900), 0, &target());
        // Higher than the ids 1 and 5 used elsewhere, so one comparison tells a row that kept the
        // target's id (40) from one that got a new id (above 40).
        const qint32 rowId = 40;
        switch (c.target) {
        // Same date but serial 2 and another title, so neither fingerprint pair nor title links it
        // to the source. An equal date alone must not count as a match.
        case None:
            recipe(rowId, QString::fromUtf8(c.targetTitle), fp1At(2020), fp2Of(2), 0, &target());
            break;
        case SamePair:
            recipe(rowId, QString::fromUtf8(c.targetTitle), fp1At(2020), fp2Of(1), 0, &target());
            break;
        // Serial 1 as in the source but dated 2022 against 2020, so the target's version is the
        // later one and must not be overwritten, even under duplicate option 2.
        case SameIdentityNewer:
            recipe(rowId, QString::fromUtf8(c.targetTitle), fp1At(2022), fp2Of(1), 0, &target());
            break;
        // Dated 2018 against 2020 with the same serial. The source is the later version and
        // replaces the row, although the titles "Apfelkuchen" and "Anders" have nothing in common.
        case SameIdentityOlder:
            recipe(rowId, QString::fromUtf8(c.targetTitle), fp1At(2018), fp2Of(1), 0, &target());
            break;
        case LowerTitle:
        // Serial 3 differs from the source's serial 1, so the title is the one thing that could
        // connect the two rows.
        case Umlaut:
            recipe(rowId, QString::fromUtf8(c.targetTitle), fp1At(2020), fp2Of(3), 0, &target());
            break;
        }
        TransferParameters p;
        p.DupeModus = c.dupeModus;
        p.FlagFPIgnore = c.fpIgnore;
        TransferRun run(source(), target());
        // Start is not used here, so the test has to call Prepare itself before it asks for a
        // decision. Driving the steps singly lets the decision be checked before anything is
        // written.
        run.Prepare(p);
        TransferItem item;
        run.FindDuplicateRecipe(item, 5);
        EXPECT_EQ(item.Action, c.action);
        EXPECT_EQ(item.Status, c.status);
        // Compares two booleans, so the cases that expect no match need not say which other value
        // TargetID has.
        EXPECT_EQ(item.TargetID == rowId, c.targetIdIsRow) << item.TargetID;

        // Written as decided: a replacement keeps the target's id, a duplicate gets a new id
        // and sits in the duplicates cookbook alone, an ignored one is not written.
        const qint32 before = qint32(targetInt(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF")));
        // Takes the item exactly as decided above, so decision and writing are tested as one
        // chain. The row counts on either side show whether a row was added.
        const qint32 written = run.TransferRecipe(item);
        const qint32 after = qint32(targetInt(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF")));
        switch (c.action) {
        // The row count stays the same and id 40 now carries the source's title, so the recipe was
        // written over the old row and not deleted and added under a new id.
        case TransferAction::Replace:
            EXPECT_EQ(written, rowId);
            EXPECT_EQ(after, before);
            EXPECT_EQ(targetList(QStringLiteral("SELECT RezTitle FROM T_REZ_KOPF WHERE ID=40")),
                QString::fromUtf8(c.sourceTitle));
            break;
        // The list must be exactly "-2", the id of the duplicates cookbook. A second value would
        // mean the duplicate was filed in another cookbook as well.
        case TransferAction::IntoDuplicates:
            EXPECT_GT(written, rowId);
            EXPECT_EQ(after, before + 1);
            EXPECT_EQ(targetList(QStringLiteral("SELECT BuchID FROM T_REZ_KOCHBUCH WHERE RezID=%1")
                                     .arg(written)),
                QStringLiteral("-2"));
            break;
        case TransferAction::StoreNew:
            EXPECT_GT(written, rowId);
            EXPECT_EQ(after, before + 1);
            break;
        // Covers IgnoreIdentical and IgnoreOlder. TransferRecipe is still called for them, so it
        // has to turn such items away itself and leave Transferred false.
        default:
            EXPECT_EQ(after, before);
            EXPECT_EQ(item.Transferred, false);
        }
    }
}

// An empty target keeps the source's ids; otherwise a new recipe takes an id never used in the
// target, also when the highest recipe there was purged since.
TEST_P(Transfer, EmptyTargetKeepsIdsAndNewIdsAreNeverReused)
{
    recipe(7, QStringLiteral("Brot"), fp1At(2020), fp2Of(1));
    recipe(9, QStringLiteral("Suppe"), fp1At(2020), fp2Of(2));
    TransferParameters p;
    // Makes the run hand the list of written ids to the view at the end, which the second transfer
    // below compares with the result.
    p.ShowResult = true;
    auto result = transfer(p);
    EXPECT_EQ(
        targetList(QStringLiteral("SELECT ID FROM T_REZ_KOPF ORDER BY ID")), QStringLiteral("7,9"));
    // The ids 7 and 9 come through unchanged, including the gap at 8, so rows are not renumbered
    // while the target has no recipes.
    EXPECT_EQ(result.WrittenRecipes, (QList<qint32> {7, 9}));

    // The target's recipe 9 is purged; a menu course there still names it.
    exec(QStringLiteral("DELETE FROM T_REZ_KOPF WHERE ID=9"), &target());
    recipe(3, QStringLiteral("Kuchen"), fp1At(2020), fp2Of(3));
    RecordingView view;
    // Limited to the new recipe, since 7 is already in the target and 9 would be met again after
    // the purge.
    result = transfer(p, &view, QStringLiteral("ID=3"));
    ASSERT_EQ(result.WrittenRecipes.size(), 1);
    // The highest id left in the target is 7, so counting up from the existing rows would give 8.
    // A result above 9 shows that the purged id is remembered as used.
    EXPECT_GT(result.WrittenRecipes[0], 9);
    EXPECT_EQ(view.resultList, QString::number(result.WrittenRecipes[0]));
}

// Parents and sub-recipes are translated through the run's table: a child before its parent
// writes the parent first (once), and a chain that comes back to itself ends.
TEST_P(Transfer, ParentsSubRecipesAndCycles)
{
    // Keeps the target from being empty, so new recipes get new ids and a reference copied
    // untranslated would show up as a wrong number.
    recipe(1, QStringLiteral("Unbeteiligt"), fp1At(2020), fp2Of(900), 0, &target());
    recipe(50, QStringLiteral("Identisch"), fp1At(2020), fp2Of(5), 0, &target());
    // Source: 10 is a child of 20 (which comes later), 30 uses 20 as a sub-recipe and has the
    // identical recipe 5 as parent; 40 and 41 are each other's parent.
    recipe(10, QStringLiteral("Kind"), fp1At(2020), fp2Of(10), 20);
    recipe(20, QStringLiteral("Eltern"), fp1At(2020), fp2Of(20));
    recipe(30, QStringLiteral("Mit Unterrezept"), fp1At(2020), fp2Of(30), 5);
    line(30, 1, QStringLiteral("Eltern"), 20);
    // No recipe 99 exists in the source. The line itself must arrive, with its reference set to 0,
    // because 99 could belong to some other recipe in the target.
    line(30, 2, QStringLiteral("Fehlt"), 99);
    recipe(5, QStringLiteral("Identisch"), fp1At(2020), fp2Of(5));
    recipe(40, QStringLiteral("Kreis A"), fp1At(2020), fp2Of(40), 41);
    recipe(41, QStringLiteral("Kreis B"), fp1At(2020), fp2Of(41), 40);
    // A recipe that uses itself as a sub-recipe, on top of the parent circle, so following either
    // kind of reference without a stop would not end.
    line(41, 1, QStringLiteral("Kreis B selbst"), 41);

    TransferParameters p;
    p.ShowResult = true;
    RecordingView view;
    auto result = transfer(p, &view);
    // New ids are not known beforehand, so recipes are looked up by title. This works because the
    // titles used with it are unique in the target.
    const auto idOf = [&](const char *title) {
        return targetInt(QStringLiteral("SELECT ID FROM T_REZ_KOPF WHERE RezTitle=%1")
                             .arg(dao::SqlQuote(QString::fromUtf8(title))));
    };
    // Eltern is reached three ways: as parent of 10, by its own row and as sub-recipe of 30. One
    // row shows that the later visits reuse the first copy.
    EXPECT_EQ(
        targetInt(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE RezTitle='Eltern'")), 1);
    EXPECT_EQ(
        targetInt(QStringLiteral("SELECT RezParent FROM T_REZ_KOPF WHERE ID=%1").arg(idOf("Kind"))),
        idOf("Eltern"));
    // Source recipe 5 was not written because the target already had it as 50. Its child must
    // still point at 50, so ignored recipes need an entry in the translation too.
    EXPECT_EQ(targetInt(QStringLiteral("SELECT RezParent FROM T_REZ_KOPF WHERE ID=%1")
                            .arg(idOf("Mit Unterrezept"))),
        50);
    // In order of No: the sub-recipe 20 became the new id of Eltern, and the missing 99 became 0.
    EXPECT_EQ(targetList(QStringLiteral("SELECT ZutBLSID FROM T_REZ_ZUTAT WHERE ID=%1 ORDER BY No")
                             .arg(idOf("Mit Unterrezept"))),
        QString::number(idOf("Eltern")) + QStringLiteral(",0"));
    // The circle: both written, one link cut.
    const qint64 a = idOf("Kreis A"), b = idOf("Kreis B");
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    const qint64 parentA
        = targetInt(QStringLiteral("SELECT RezParent FROM T_REZ_KOPF WHERE ID=%1").arg(a));
    const qint64 parentB
        = targetInt(QStringLiteral("SELECT RezParent FROM T_REZ_KOPF WHERE ID=%1").arg(b));
    // Either link may be the one that is cut, as that depends on which recipe is entered first.
    // Both links kept or both lost would fail.
    EXPECT_TRUE((parentA == b && parentB == 0) || (parentA == 0 && parentB == a))
        << parentA << " " << parentB;
    // Exactly the recipes written, each once.
    EXPECT_EQ(result.WrittenRecipes.size(), 5);
    // Both lists are sorted as text before the comparison, so the check is about the same ids
    // without duplicates and not about their order.
    QStringList listed = view.resultList.split(u',');
    listed.sort();
    QStringList written;
    for (qint32 id : result.WrittenRecipes)
        written << QString::number(id);
    written.sort();
    EXPECT_EQ(listed, written);
}

// Categories map by whole name (case ignored, never by prefix) and are created once per run
// below their parent's copy; cookbooks likewise; the chosen cookbook applies to own-format
// sources; utensil links are left out and counted.
TEST_P(Transfer, CategoriesCookbooksAndUtensils)
{
    recipe(1, QStringLiteral("Unbeteiligt"), fp1At(2020), fp2Of(900), 0, &target());
    // Begins with "Suppen" and has the lower id, so a search by prefix could settle on this row
    // before the right one, 101.
    category(100, QStringLiteral("Suppeneinlagen"), 0, false, &target());
    category(101, QStringLiteral("sUPPEN"), 0, false, &target());
    book(7, QStringLiteral("Omas Buch"), &target());

    category(1, QStringLiteral("Suppen"));
    category(2, QStringLiteral("Hauptgang"));
    // No recipe is filed directly under Hauptgang. It has to be created all the same, because
    // Eintöpfe needs its parent in the target.
    category(3, QStringLiteral("Eintöpfe"), 2);
    book(3, QStringLiteral("Omas Buch"));
    book(4, QStringLiteral("Neues Buch"));
    // Two recipes with the same links: the second must reuse the categories and the cookbook that
    // the first one caused to be created.
    for (qint32 id : {10, 11}) {
        recipe(id, QStringLiteral("Rezept %1").arg(id), fp1At(2020), fp2Of(id));
        inCategory(id, 1, 1);
        inCategory(id, 3, 2);
        inBook(id, 3);
        inBook(id, 4);
        exec(QStringLiteral("INSERT INTO T_REZ_GERAET (RezID,GeraetID) VALUES (%1,12)").arg(id));
        exec(QStringLiteral("INSERT INTO T_REZ_GERAET (RezID,GeraetID) VALUES (%1,13)").arg(id));
    }
    // Utensil 13 is found in the target by its name ("%" is no wildcard there); 12 is missing
    // from the source.
    exec(QStringLiteral("INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],SprachCode,TREE) VALUES "
                        "(13,2,'Schneebesen',1,'1')"));
    exec(QStringLiteral("INSERT INTO T_GERAET (ID,[KEY],Language) VALUES (13,'1',1)"));
    exec(QStringLiteral("INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],SprachCode,TREE) VALUES "
                        "(40,2,'schneebesen',1,'1')"),
        &target());
    // Under LIKE, "Schnee%" would match "Schneebesen" as well. The links must end up at 40, the
    // entry whose name is equal apart from case.
    exec(QStringLiteral("INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],SprachCode,TREE) VALUES "
                        "(41,2,'Schnee%',1,'1')"),
        &target());
    TransferParameters p;
    auto result = transfer(p);
    ASSERT_EQ(result.WrittenRecipes.size(), 2);
    for (qint32 id : result.WrittenRecipes) {
        // Takes the first id in order of No. The second belongs to the newly created Eintöpfe and
        // is not known beforehand.
        EXPECT_EQ(
            targetList(
                QStringLiteral("SELECT CatID FROM T_REZ_CAT_NDX WHERE ID=%1 ORDER BY No").arg(id))
                .section(u',', 0, 0),
            QStringLiteral("101"));
        EXPECT_EQ(targetInt(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOCHBUCH WHERE RezID=%1 AND "
                                           "BuchID=7")
                                .arg(id)),
            1);
    }
    // One row each for the category, its parent and the new cookbook, although two recipes asked
    // for them.
    EXPECT_EQ(targetInt(QStringLiteral("SELECT COUNT(*) FROM T_CAT WHERE CatNameD='Eintöpfe'")), 1);
    EXPECT_EQ(
        targetInt(QStringLiteral("SELECT COUNT(*) FROM T_CAT WHERE CatNameD='Hauptgang'")), 1);
    // The parent must be the target's id of Hauptgang. The source's number 2 copied across would
    // point at nothing or at a stranger.
    EXPECT_EQ(targetInt(QStringLiteral("SELECT CatParent FROM T_CAT WHERE CatNameD='Eintöpfe'")),
        targetInt(QStringLiteral("SELECT ID FROM T_CAT WHERE CatNameD='Hauptgang'")));
    EXPECT_EQ(
        targetInt(QStringLiteral("SELECT COUNT(*) FROM T_BUCH WHERE BuchTitel='Neues Buch'")), 1);
    for (qint32 id : result.WrittenRecipes)
        EXPECT_EQ(
            targetList(QStringLiteral("SELECT GeraetID FROM T_REZ_GERAET WHERE RezID=%1").arg(id)),
            QStringLiteral("40"));
    // Utensil 12 is linked by both recipes and cannot be resolved, so the count goes by links:
    // two, not one.
    EXPECT_EQ(result.SkippedUtensilLinks, 2);
    EXPECT_TRUE(lastMessage.contains(QStringLiteral("2 Verweise auf Utensilien")))
        << lastMessage.toStdString();

    // A chosen cookbook takes the recipes, also from a source of the program's own format.
    recipe(12, QStringLiteral("Rezept 12"), fp1At(2020), fp2Of(12));
    // The source files this recipe under "Neues Buch", which the target has by now. With book 7
    // chosen, the result must be 7 alone, so the choice takes the place of the recipe's own books.
    inBook(12, 4);
    p.KochbuchID = 7;
    result = transfer(p, nullptr, QStringLiteral("ID=12"));
    ASSERT_EQ(result.WrittenRecipes.size(), 1);
    EXPECT_EQ(targetList(QStringLiteral("SELECT BuchID FROM T_REZ_KOCHBUCH WHERE RezID=%1")
                             .arg(result.WrittenRecipes[0])),
        QStringLiteral("7"));
}

// Categories of the same name under different parents stay apart: each is matched by its
// whole path, found there when the target has it, created below its parent's copy otherwise.
TEST_P(Transfer, SameCategoryNameUnderDifferentParentsStaysApart)
{
    recipe(1, QStringLiteral("Unbeteiligt"), fp1At(2020), fp2Of(900), 0, &target());
    // The target knows Menüfolge/Kuchen but has no "Eigene Küche", so one of the two source paths
    // can be found there and the other has to be built.
    category(200, QStringLiteral("Menüfolge"), 0, false, &target());
    category(201, QStringLiteral("Kuchen"), 200, false, &target());

    // Source tree: "Eigene Küche" (1) holds Kuchen (3), which holds Torten (5); Menüfolge (2)
    // holds another Kuchen (4). Recipes 10, 11 and 12 are filed under 3, 4 and 5.
    category(1, QStringLiteral("Eigene Küche"));
    category(2, QStringLiteral("Menüfolge"));
    category(3, QStringLiteral("Kuchen"), 1);
    category(4, QStringLiteral("Kuchen"), 2);
    category(5, QStringLiteral("Torten"), 3);
    recipe(10, QStringLiteral("Eigener Kuchen"), fp1At(2020), fp2Of(10));
    inCategory(10, 3, 1);
    recipe(11, QStringLiteral("Kuchen zum Menü"), fp1At(2020), fp2Of(11));
    inCategory(11, 4, 1);
    recipe(12, QStringLiteral("Eigene Torte"), fp1At(2020), fp2Of(12));
    inCategory(12, 5, 1);
    auto result = transfer(TransferParameters {});
    ASSERT_EQ(result.WrittenRecipes.size(), 3);

    // The path of each written recipe's category, as the target holds it.
    const auto pathOf = [&](qint32 recipeId) {
        QStringList names;
        qint32 cat = qint32(
            targetInt(QStringLiteral("SELECT CatID FROM T_REZ_CAT_NDX WHERE ID=%1").arg(recipeId)));
        // Ends at parent 0. The limit of ten levels keeps a wrongly linked tree from looping
        // without end and lets the test fail on the path instead.
        for (int guard = 0; cat > 0 && guard < 10; ++guard) {
            names.prepend(
                targetList(QStringLiteral("SELECT CatNameD FROM T_CAT WHERE ID=%1").arg(cat)));
            cat = qint32(
                targetInt(QStringLiteral("SELECT CatParent FROM T_CAT WHERE ID=%1").arg(cat)));
        }
        return names.join(u'/');
    };
    EXPECT_EQ(pathOf(result.WrittenRecipes.at(0)), QStringLiteral("Eigene Küche/Kuchen"));
    EXPECT_EQ(pathOf(result.WrittenRecipes.at(1)), QStringLiteral("Menüfolge/Kuchen"));
    // Torten sits two levels deep, so its parent must be the Kuchen created for recipe 10 and not
    // the existing 201, which has the same name.
    EXPECT_EQ(pathOf(result.WrittenRecipes.at(2)), QStringLiteral("Eigene Küche/Kuchen/Torten"));
    EXPECT_EQ(targetInt(QStringLiteral("SELECT CatID FROM T_REZ_CAT_NDX WHERE ID=%1")
                            .arg(result.WrittenRecipes.at(1))),
        201);
    // One is the existing 201, the other was created under "Eigene Küche" and then shared by
    // recipes 10 and 12.
    EXPECT_EQ(targetInt(QStringLiteral("SELECT COUNT(*) FROM T_CAT WHERE CatNameD='Kuchen'")), 2);
    EXPECT_EQ(
        targetInt(QStringLiteral("SELECT COUNT(*) FROM T_CAT WHERE CatNameD='Menüfolge'")), 1);
}

// A cancel stops between recipes: only whole recipes are in the target, and the end message
// says that the run was cancelled and what was written.
// Two databases need not number their units alike: every line arrives with the unit of the
// same names, one the target lacks is added there once.
TEST_P(Transfer, IngredientUnitsArriveAsTheSameUnit)
{
    // The UK names fill the US columns too, since %4 and %5 appear twice. The value 200 at the end
    // is checked later to show that a unit arrives with its other columns and not just its names.
    auto unit = [&](qint32 id, const char *shortD, const char *nameD, const char *shortUK,
                    const char *nameUK, dao::Database *on) {
        exec(QStringLiteral("INSERT INTO T_UNIT (ID,UnitShortD,UnitNameD,UnitShortUK,UnitNameUK,"
                            "UnitShortUS,UnitNameUS,ConvMetrisch,ConvMetrischUS,Unscaled,"
                            "NoFractionOnScale,NaehrScaleIndex,NaehrScaleValue) VALUES "
                            "(%1,'%2','%3','%4','%5','%4','%5',1,1,0,0,1,200)")
                 .arg(id)
                 .arg(QString::fromUtf8(shortD), QString::fromUtf8(nameD),
                     QString::fromUtf8(shortUK), QString::fromUtf8(nameUK)),
            on);
    };
    for (dao::Database *on : {&source(), &target()})
        unit(1, "GR", "Gramm", "g", "gram", on);
    // Id 56 means Becher in the source and Zehe in the target. Copying the number would silently
    // turn cups into cloves, so Becher has to be added under a new id.
    unit(56, "BE", "Becher", "ctn", "carton", &source());
    // The same unit has id 57 here and 70 in the target, where its short UK name is "JAR". The
    // match must ignore case and change the number.
    unit(57, "GL", "Glas", "jar", "jar", &source());
    unit(58, "TA", "Tasse", "cup", "cup", &source());
    // The target's 59 has the same German names but other UK names, yet the line is expected to
    // keep 59. Units 58 and 59 together show that a unit counts as the same when one language's
    // names differ.
    unit(59, "TF", "Tafel", "bar", "bar", &source());
    unit(56, "ZE", "Zehe", "clv", "clove", &target());
    unit(58, "TA", "Kaffeetasse", "cup", "cup", &target()); // renamed by the cook
    unit(59, "TF", "Tafel", "sq", "square", &target());
    unit(70, "GL", "Glas", "JAR", "jar", &target());
    // One line per unit, in this order. 0 and 999 have no row in either table and must pass
    // through unchanged.
    const QList<qint32> units {1, 56, 57, 0, 999, 58, 59};
    // The target holds no recipes, so ids 7 and 9 are kept and the check at the end can use them
    // directly. Two recipes with the same units show that Becher is added a single time.
    for (qint32 id : {7, 9}) {
        recipe(id, QStringLiteral("Rezept %1").arg(id), fp1At(2020), fp2Of(id));
        for (qint32 no = 1; no <= units.size(); ++no)
            exec(QStringLiteral("INSERT INTO T_REZ_ZUTAT (ID,No,ZutTrenner,ZutAnz,ZutEinh,"
                                "ZutText,ZutRezept) VALUES (%1,%2,0,1.5,%3,'Sahne',0)")
                     .arg(id)
                     .arg(no)
                     .arg(units[no - 1]));
    }
    transfer(TransferParameters {});
    const qint64 becher
        = targetInt(QStringLiteral("SELECT ID FROM T_UNIT WHERE UnitNameD='Becher'"));
    // 70 is the highest unit id in the target, so a new unit must lie above it and cannot take
    // over an existing row.
    EXPECT_GT(becher, 70);
    // Five units were there before (1, 56, 58, 59 and 70), and Becher makes six.
    EXPECT_EQ(targetInt(QStringLiteral("SELECT COUNT(*) FROM T_UNIT")), 6) << "Becher added once";
    EXPECT_EQ(targetList(QStringLiteral("SELECT UnitShortUK FROM T_UNIT WHERE ID=%1").arg(becher)),
        QStringLiteral("ctn"));
    EXPECT_EQ(
        targetInt(QStringLiteral("SELECT NaehrScaleValue FROM T_UNIT WHERE ID=%1").arg(becher)),
        200);
    // Position by position: 1 stays, 56 becomes the new Becher id, 57 becomes 70, and 0, 999, 58
    // and 59 stay as they are.
    const QString expected = QStringLiteral("1,%1,70,0,999,58,59").arg(becher);
    for (qint32 id : {7, 9})
        EXPECT_EQ(
            targetList(
                QStringLiteral("SELECT ZutEinh FROM T_REZ_ZUTAT WHERE ID=%1 ORDER BY No").arg(id)),
            expected)
            << id;
}

// Stops a run of six recipes at a fixed step and counts heads and ingredient lines. The two counts
// must fit together, since a recipe cut off in the middle would leave a head with too few lines.
TEST_P(Transfer, CancelHalfwayLeavesWholeRecipes)
{
    recipe(1, QStringLiteral("Unbeteiligt"), fp1At(2020), fp2Of(900), 0, &target());
    for (qint32 id = 10; id < 16; ++id) {
        recipe(id, QStringLiteral("Rezept %1").arg(id), fp1At(2020), fp2Of(id));
        line(id, 1, QStringLiteral("Mehl"));
        line(id, 2, QStringLiteral("Wasser"));
    }
    RecordingView view;
    // The phase is named by its resource text, the same text the run passes to ShowInfo, so the
    // test does not depend on the wording.
    view.cancelInPhase = LoadResText(3834);
    // Step 4 announces the fourth recipe, so the cancel takes hold before it is written and three
    // remain.
    view.cancelAt = 4;
    TransferParameters p;
    p.ShowResult = true;
    auto result = transfer(p, &view);
    EXPECT_TRUE(result.Cancelled);
    EXPECT_EQ(result.WrittenRecipes.size(), 3);
    // Three transferred recipes and the unrelated one that was there before.
    EXPECT_EQ(targetInt(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF")), 4);
    // Three recipes with two lines each. Any other number would mean a recipe arrived in part.
    EXPECT_EQ(targetInt(QStringLiteral("SELECT COUNT(*) FROM T_REZ_ZUTAT")), 6);
    EXPECT_TRUE(lastMessage.contains(QStringLiteral("abgebrochen"))) << lastMessage.toStdString();
    EXPECT_TRUE(lastMessage.contains(QStringLiteral("3 Rezepte"))) << lastMessage.toStdString();
}

// Menus: the same menu is left alone, one of the same title and day is replaced under the
// target's id (keeping its guests when no guest data travel), two source menus never overwrite
// each other, an unrelated menu of the same id stays, and courses point at the target's recipes.
TEST_P(Transfer, MenusReplaceKeepAndTranslate)
{
    recipe(1, QStringLiteral("Unbeteiligt"), fp1At(2020), fp2Of(900), 0, &target());
    recipe(60, QStringLiteral("Suppe"), fp1At(2020), fp2Of(6), 0, &target());
    recipe(6, QStringLiteral("Suppe"), fp1At(2020), fp2Of(6)); // identical: not written
    recipe(7, QStringLiteral("Braten"), fp1At(2020), fp2Of(7)); // new
    // Target menus: 1 the same as source 1; 30 "Festessen" with a guest; 2 unrelated.
    addRow(5, QStringLiteral("Gast im Ziel"), 4, 0, 0, QString(), QString(), &target());
    // Has no course, while source menu 1 has one. If the run wrote over this menu, that course
    // would appear here, which the check at the end looks for.
    menu(1, QStringLiteral("Sonntag"), QStringLiteral("2024-03-03"), &target());
    menu(30, QStringLiteral("Festessen"), QStringLiteral("2024-12-24"), &target());
    guest(30, 1, 5, &target());
    menu(2, QStringLiteral("Fremd"), QStringLiteral("2020-01-01"), &target());
    // Differs from the target's title in case only and must still count as the same menu.
    menu(1, QStringLiteral("SONNTAG"), QStringLiteral("2024-03-03"));
    course(1, 1, 6);
    menu(2, QStringLiteral("festessen"), QStringLiteral("2024-12-24"));
    course(2, 1, 6);
    // Recipe 0 is a separator, placed between two real courses so that a change in order or a
    // dropped separator can be seen.
    course(2, 2, 0);
    course(2, 3, 7);
    // Same title and day as source menu 2, so both match target menu 30. The second must not write
    // over what the first has just put there.
    menu(3, QStringLiteral("Festessen"), QStringLiteral("2024-12-24"));
    course(3, 1, 7);

    TransferParameters p;
    p.FlagMenuMode = true;
    auto result = transfer(p);
    // No MenuList is set, so the three source menus are all examined, including the one that is
    // then left alone.
    EXPECT_EQ(result.AnalysedMenus, 3);
    const qint64 braten
        = targetInt(QStringLiteral("SELECT ID FROM T_REZ_KOPF WHERE RezTitle='Braten'"));
    // Source 2 replaced target 30 with its courses, the separator kept in the middle.
    EXPECT_EQ(
        targetList(QStringLiteral("SELECT RezID FROM T_MENU_GANG WHERE MenuID=30 ORDER BY GangNr")),
        QStringLiteral("60,0,%1").arg(braten));
    // FlagGuestData is not set in this run, so replacing the menu's courses must leave the
    // target's own guest in place.
    EXPECT_EQ(targetList(QStringLiteral("SELECT AdressID FROM T_MENU_GAST WHERE MenuID=30")),
        QStringLiteral("5"));
    // Source 3 matched the same target menu and became a menu of its own.
    EXPECT_EQ(
        targetInt(QStringLiteral("SELECT COUNT(*) FROM T_MENU_KOPF WHERE MenuTitle='Festessen'")),
        2);
    // The unrelated target menu 2 and the same menu 1 are untouched.
    EXPECT_EQ(targetList(QStringLiteral("SELECT MenuTitle FROM T_MENU_KOPF WHERE MenuID=2")),
        QStringLiteral("Fremd"));
    EXPECT_EQ(targetInt(QStringLiteral("SELECT COUNT(*) FROM T_MENU_GANG WHERE MenuID=1")), 0);
    // Source menu 2, written over 30, and source menu 3, written as a new one. Source menu 1 is
    // not counted as it was left alone.
    EXPECT_EQ(result.WrittenMenus.size(), 2);
}

// With guest data, guests travel as addresses of the target; a guest whose address cannot be
// loaded is reported and left out, never written as address 0. The menu loop stops on cancel.
TEST_P(Transfer, MenuGuestsAndCancel)
{
    recipe(1, QStringLiteral("Unbeteiligt"), fp1At(2020), fp2Of(900), 0, &target());
    recipe(7, QStringLiteral("Braten"), fp1At(2020), fp2Of(7));
    addRow(8, QStringLiteral("Anna"), 4);
    menu(4, QStringLiteral("Geburtstag"), QStringLiteral("2024-05-01"));
    course(4, 1, 7);
    guest(4, 1, 8);
    // The source has no address 99. Writing this guest with a fallback of 0 would leave a row that
    // points at nobody.
    guest(4, 2, 99);
    menu(5, QStringLiteral("Zweites"), QStringLiteral("2024-05-02"));
    course(5, 1, 7);

    TransferParameters p;
    p.FlagMenuMode = true;
    p.FlagGuestData = true;
    // Limits the run to these menus by their source ids.
    p.MenuList = QStringLiteral("4,5");
    RecordingView view;
    view.cancelInPhase = LoadResText(3838);
    // Cancels when the second menu is announced, so the first must be complete and the second
    // absent.
    view.cancelAt = 2;
    auto result = transfer(p, &view);
    EXPECT_TRUE(result.Cancelled);
    EXPECT_EQ(result.WrittenMenus.size(), 1);
    const qint64 menuId
        = targetInt(QStringLiteral("SELECT MenuID FROM T_MENU_KOPF WHERE MenuTitle='Geburtstag'"));
    // Compares the name and not the id, because Anna may have another address id in the target.
    // Guest 99 would add a second entry if it had been seated.
    EXPECT_EQ(targetList(QStringLiteral("SELECT Name FROM T_ADRESSE WHERE ID IN (SELECT AdressID "
                                        "FROM T_MENU_GAST WHERE MenuID=%1)")
                             .arg(menuId)),
        QStringLiteral("Anna"));
    EXPECT_EQ(targetInt(QStringLiteral("SELECT COUNT(*) FROM T_MENU_GAST WHERE AdressID=0")), 0);
    EXPECT_EQ(
        targetInt(QStringLiteral("SELECT COUNT(*) FROM T_MENU_KOPF WHERE MenuTitle='Zweites'")), 0);
    // The missing address is named in the end message even though the run was cancelled, so the
    // problem report must not depend on a full run.
    EXPECT_TRUE(lastMessage.contains(QStringLiteral("99"))) << lastMessage.toStdString();
}

// The import history copies only the files the target does not list; pictures stay behind when
// asked to.
TEST_P(Transfer, ImportHistoryAndNoPictures)
{
    recipe(1, QStringLiteral("Unbeteiligt"), fp1At(2020), fp2Of(900), 0, &target());
    exec(QStringLiteral("INSERT INTO T_REZ_IMPORT (FName,Datum) VALUES ('a.mmf','2020-01-01 "
                        "00:00:00')"),
        &target());
    // The same file name as in the target with another date. The name alone decides, so this row
    // must not be copied.
    exec(QStringLiteral("INSERT INTO T_REZ_IMPORT (FName,Datum) VALUES ('a.mmf','2021-01-01 "
                        "00:00:00')"));
    exec(QStringLiteral("INSERT INTO T_REZ_IMPORT (FName,Datum) VALUES ('b.mmf','2021-01-01 "
                        "00:00:00')"));
    recipe(10, QStringLiteral("Mit Bild"), fp1At(2020), fp2Of(10));
    // Belongs to recipe 10 through IDReference, with IDType 5 for recipe pictures, so it would
    // travel if the picture option were off.
    exec(QStringLiteral("INSERT INTO T_BLOB (ID,IDReference,IDType,IDNum,Property,Blob) VALUES "
                        "(1,10,5,1,0,'abc')"));
    TransferParameters p;
    p.FlagTransferImportList = true;
    p.FlagNoPicture = true;
    auto result = transfer(p);
    ASSERT_EQ(result.WrittenRecipes.size(), 1);
    EXPECT_EQ(targetList(QStringLiteral("SELECT FName FROM T_REZ_IMPORT ORDER BY FName")),
        QStringLiteral("a.mmf,b.mmf"));
    // The year 2020 shows that the target's own entry was kept and not replaced by the source's
    // entry from 2021.
    EXPECT_EQ(
        targetList(QStringLiteral("SELECT Datum FROM T_REZ_IMPORT WHERE FName='a.mmf'")).left(4),
        QStringLiteral("2020"));
    EXPECT_EQ(targetInt(QStringLiteral("SELECT COUNT(*) FROM T_BLOB")), 0);
}

// A large collection travels whole: the rows come as a forward-only set of ids, the decision
// table holds no recipe while the user reviews it, and every recipe arrives with its lines, text,
// categories, cookbook, picture and parent (also one that comes later in the rows). Two source
// categories whose names the target cuts to one name link each recipe once.
TEST_P(Transfer, ManyRecipesTravelWholeFromForwardOnlyRows)
{
    recipe(1, QStringLiteral("Unbeteiligt"), fp1At(2020), fp2Of(900), 0, &target());
    // The two names are equal for their first 28 characters and differ after that, so cutting them
    // makes them one category in the target.
    category(1, QStringLiteral("Suppen und Eintöpfe aus dem Norden"));
    category(2, QStringLiteral("Suppen und Eintöpfe aus dem Süden"));
    book(3, QStringLiteral("Omas Buch"));
    // Ids 1000 to 1249. The unrelated target recipe has id 1, so the written recipes cannot keep
    // the old numbering by way of an empty target.
    constexpr qint32 first = 1000, count = 250, last = first + count - 1;
    for (qint32 id = first; id <= last; ++id) {
        // The first recipe has the last one as its parent, the greatest distance possible in id
        // order. Its parent must be resolved by loading it on demand, since a forward-only set
        // cannot be searched ahead.
        recipe(id, QStringLiteral("Rezept %1").arg(id), fp1At(2020), fp2Of(id),
            id == first ? last : 0);
        line(id, 1, QStringLiteral("Mehl %1").arg(id));
        // The semicolon and the blank at the end are deliberate: both have to survive the way
        // through the transfer, and the check below compares them exactly.
        line(id, 2, QStringLiteral("Wasser; lauwarm "));
        // A heading without text is still a heading once moved.
        exec(QStringLiteral("INSERT INTO T_REZ_ZUTAT (ID,No,ZutTrenner,ZutAnz,ZutEinh,ZutText,"
                            "ZutRezept,ZutBLSID) VALUES (%1,3,True,0,0,'',False,0)")
                 .arg(id));
        exec(QStringLiteral("INSERT INTO T_REZ_ANWEIS (ID,No,AnwText) VALUES (%1,1,'Backen %1.')")
                 .arg(id));
        // Two links per recipe to categories that become one in the target. Writing both would
        // link the recipe to the same category twice.
        inCategory(id, 1, 1);
        inCategory(id, 2, 2);
        inBook(id, 3);
        // Gives a picture to 1000, 1050, 1100, 1150 and 1200, so recipes with and without one are
        // mixed.
        if (id % 50 == 0)
            exec(QStringLiteral("INSERT INTO T_BLOB (ID,IDReference,IDType,IDNum,Property,Blob) "
                                "VALUES (%1,%1,5,1,0,'Bild %1')")
                     .arg(id));
    }
    // Its run pointer is left null, so this view records the review and never cancels.
    RecordingView view;
    TransferRun run(source(), target(), &view);
    // Supplies nothing but ids and can be read once, so the run has to fetch the other columns
    // itself and cannot go back to an earlier row.
    auto rows = source().OpenRecordset(
        QStringLiteral("SELECT ID FROM T_REZ_KOPF"), dao::dbOpenForwardOnly, dao::dbReadOnly);
    run.OrgSet = rows.get();
    TransferParameters p;
    // Brings up the review, which the view accepts by default. The number of reviewed entries
    // below shows that the user saw the whole decision table.
    p.FlagInteraktiv = true;
    ScriptedAnswerer user;
    user.answer(interaction::vbOK);
    const auto result = run.Start(p);
    reopenTarget();
    ASSERT_TRUE(result.Error.isEmpty()) << result.Error.toStdString();
    ASSERT_EQ(view.reviewed.size(), size_t(count));
    EXPECT_EQ(view.heldRecipes, 0);
    ASSERT_EQ(result.WrittenRecipes.size(), count);

    const auto idOf = [&](qint32 source) {
        return targetInt(
            QStringLiteral("SELECT ID FROM T_REZ_KOPF WHERE RezTitle='Rezept %1'").arg(source));
    };
    // The pattern stops before the umlaut and well before the cut, so it finds the shared category
    // without knowing at which length the name was cut.
    const qint64 target = targetInt(QStringLiteral("SELECT ID FROM T_CAT WHERE CatNameD LIKE "
                                                   "'Suppen und Eint*'"));
    const qint64 book = targetInt(QStringLiteral("SELECT ID FROM T_BUCH WHERE BuchTitel='Omas "
                                                 "Buch'"));
    for (qint32 id = first; id <= last; ++id) {
        SCOPED_TRACE(id);
        const qint64 written = idOf(id);
        // Must be above 1, which fails both for a recipe that was not found and for the unrelated
        // one. Stopping here avoids a string of follow-up failures.
        ASSERT_GT(written, 1);
        // The comma at the end belongs to the third line, the heading with empty text. It must be
        // present as a row, and the next check confirms that it is still marked as a heading.
        EXPECT_EQ(targetList(QStringLiteral("SELECT ZutText FROM T_REZ_ZUTAT WHERE ID=%1 ORDER "
                                            "BY No")
                                 .arg(written)),
            QStringLiteral("Mehl %1,Wasser; lauwarm ,").arg(id));
        EXPECT_EQ(targetInt(QStringLiteral("SELECT COUNT(*) FROM T_REZ_ZUTAT WHERE ID=%1 AND "
                                           "ZutTrenner = True")
                                .arg(written)),
            1);
        EXPECT_EQ(
            targetList(QStringLiteral("SELECT AnwText FROM T_REZ_ANWEIS WHERE ID=%1").arg(written)),
            QStringLiteral("Backen %1.").arg(id));
        // Exactly one id is expected although the source had two links, because both categories
        // became the same one.
        EXPECT_EQ(
            targetList(QStringLiteral("SELECT CatID FROM T_REZ_CAT_NDX WHERE ID=%1").arg(written)),
            QString::number(target));
        EXPECT_EQ(
            targetList(
                QStringLiteral("SELECT BuchID FROM T_REZ_KOCHBUCH WHERE RezID=%1").arg(written)),
            QString::number(book));
        // Recipes without a picture must give an empty list, so a picture attached to the wrong
        // recipe fails on both sides.
        EXPECT_EQ(targetList(QStringLiteral("SELECT Blob FROM T_BLOB WHERE IDType=5 AND "
                                            "IDReference=%1")
                                 .arg(written)),
            id % 50 == 0 ? QStringLiteral("Bild %1").arg(id) : QString());
        // Recipe 1000 points at the new id of 1249, the others have no parent. The comparison uses
        // the new ids on both sides.
        EXPECT_EQ(
            targetInt(QStringLiteral("SELECT RezParent FROM T_REZ_KOPF WHERE ID=%1").arg(written)),
            id == first ? idOf(last) : 0);
    }
}

// A weekly plan replaces the target's plan of the same start date under its id; written
// recipes join a chosen menu of the target after its last course.
TEST_P(Transfer, WeeklyPlansAndRecipesIntoAMenu)
{
    recipe(1, QStringLiteral("Unbeteiligt"), fp1At(2020), fp2Of(900), 0, &target());
    menu(70, QStringLiteral("WP"), QStringLiteral("2024-01-01"), &target(), -3);
    // The old plan's course. It must be gone after the replacement, or the course list below would
    // hold three entries.
    course(70, 1, 1, &target());
    menu(9, QStringLiteral("WP"), QStringLiteral("2024-01-01"), nullptr, -3);
    recipe(7, QStringLiteral("Braten"), fp1At(2020), fp2Of(7));
    // The same recipe on two courses. It has to be written once and used twice.
    course(9, 1, 7);
    course(9, 2, 7);
    TransferParameters p;
    p.FlagMenuMode = true;
    p.WPMode = true;
    // The plan to transfer, by its source id. The target's plan of the same date has id 70, and
    // that id is the one reported as written.
    p.MenuList = QStringLiteral("9");
    auto result = transfer(p);
    EXPECT_EQ(result.WrittenMenus, (QList<qint32> {70}));
    const qint64 braten
        = targetInt(QStringLiteral("SELECT ID FROM T_REZ_KOPF WHERE RezTitle='Braten'"));
    // The single argument fills both places, so both courses must point at the one new Braten and
    // the old course must be gone.
    EXPECT_EQ(targetList(QStringLiteral("SELECT RezID FROM T_MENU_GANG WHERE MenuID=70 ORDER BY "
                                        "GangNr")),
        QStringLiteral("%1,%1").arg(braten));
    EXPECT_EQ(targetInt(QStringLiteral("SELECT MenuTree FROM T_MENU_KOPF WHERE MenuID=70")), -3);
    // Still one menu head, so the plan was written over 70 and not added beside it.
    EXPECT_EQ(targetInt(QStringLiteral("SELECT COUNT(*) FROM T_MENU_KOPF")), 1);

    // Recipes into menu 40, whose last course is number 4.
    menu(40, QStringLiteral("Sammlung"), QStringLiteral("2024-02-02"), &target());
    // A lone course with number 4, so the next number has to come from the highest number and not
    // from the count, which would give 2.
    course(40, 4, 1, &target());
    recipe(11, QStringLiteral("Zweites"), fp1At(2020), fp2Of(11));
    recipe(12, QStringLiteral("Drittes"), fp1At(2020), fp2Of(12));
    TransferParameters into;
    into.NewMenuID = 40;
    // Selects 11 and 12 and leaves out Braten with id 7, which the first transfer already brought
    // over.
    result = transfer(into, nullptr, QStringLiteral("ID>10"));
    ASSERT_EQ(result.WrittenRecipes.size(), 2);
    EXPECT_EQ(targetList(QStringLiteral("SELECT GangNr FROM T_MENU_GANG WHERE MenuID=40 ORDER BY "
                                        "GangNr")),
        QStringLiteral("4,5,6"));
    // The courses follow the order in which the recipes were written, with the target's ids.
    EXPECT_EQ(targetList(QStringLiteral("SELECT RezID FROM T_MENU_GANG WHERE MenuID=40 AND "
                                        "GangNr>4 ORDER BY GangNr")),
        QStringLiteral("%1,%2").arg(result.WrittenRecipes[0]).arg(result.WrittenRecipes[1]));
    // The new course takes its title from the recipe it was made for.
    EXPECT_EQ(targetList(QStringLiteral("SELECT TitelAlternativ FROM T_MENU_GANG WHERE MenuID=40 "
                                        "AND GangNr=5")),
        QStringLiteral("Zweites"));
}

// Rows of a foreign recipe database are found by id and exact title; duplicate option 2 files
// them into the duplicates cookbook instead of replacing; a new row gets its id when written.
TEST_P(Transfer, ForeignRowsByExactTitle)
{
    recipe(1, QStringLiteral("Unbeteiligt"), fp1At(2020), fp2Of(900), 0, &target());
    recipe(8, QStringLiteral("Gulasch"), fp1At(2020), fp2Of(8), 0, &target());
    // Builds the foreign database's recipe list inside the source. The rows used as input carry a
    // code, a name and a type, and no fingerprints.
    dao::TableDef liste = source().CreateTableDef(QStringLiteral("LISTE"));
    liste.Fields().Append(liste.CreateField(QStringLiteral("Code"), dao::dbLong));
    liste.Fields().Append(liste.CreateField(QStringLiteral("Name"), dao::dbText, 255));
    liste.Fields().Append(liste.CreateField(QStringLiteral("Type"), dao::dbLong));
    source().TableDefs().Append(liste);
    // The name holds two parts joined by an underscore, and its first part equals the target's
    // title "Gulasch".
    exec(QStringLiteral("INSERT INTO LISTE (Code,Name,Type) VALUES (3,'Gulasch_Goulash',2300)"));
    exec(QStringLiteral("INSERT INTO LISTE (Code,Name,Type) VALUES (4,'gulasch',2300)"));
    exec(QStringLiteral("INSERT INTO LISTE (Code,Name,Type) VALUES (5,'Gul\"asch*',2300)"));
    // Code 3 shows what the three duplicate options do with one and the same match. Codes 4 and 5
    // differ from the target's title by a small letter or by a quote and a star, and must count as
    // new.
    const struct {
        qint32 code;
        qint32 option;
        TransferAction action;
        qint32 targetId;
    } cases[] = {
        {3, 0, TransferAction::IgnoreOlder, 8},
        {3, 1, TransferAction::Replace, 8},
        {3, 2, TransferAction::IntoDuplicates, 8},
        {4, 1, TransferAction::StoreNew, 0},
        {5, 1, TransferAction::StoreNew, 0},
    };
    for (const auto &c : cases) {
        // Combines both values into one number for the failure text: 32 means code 3 with option
        // 2.
        SCOPED_TRACE(c.code * 10 + c.option);
        TransferParameters p;
        // Switches the run to foreign rows, which carry no fingerprints to compare.
        p.Modus = 1;
        p.DupeModus = c.option;
        TransferRun run(source(), target());
        run.Prepare(p);
        auto row = source().OpenRecordset(
            QStringLiteral("SELECT * FROM LISTE WHERE Code=%1").arg(c.code), dao::dbOpenSnapshot);
        TransferItem item;
        run.FindRecipeByTitle(*row, item);
        EXPECT_EQ(item.Action, c.action);
        // New rows report 0 here, since this step only decides. Their id is given out at writing
        // time.
        EXPECT_EQ(item.TargetID, c.targetId);
    }
}

// Parents, sub-recipes and menu courses find a recipe's first entry whatever order the rows
// came in (a result list may be in title order).
TEST(TransferSteps, DecisionsAreFoundBySourceIdInAnyRowOrder)
{
    // The same ids once in ascending and once in mixed order, with 8 twice in both, so a lookup
    // that relies on sorted input fails on the second list.
    const std::vector<std::vector<qint32>> orders {{3, 5, 8, 8, 12}, {12, 8, 3, 8, 5}};
    for (const auto &order : orders) {
        exchange::RecipeDecisions decisions;
        decisions.Clear(false);
        for (size_t i = 0; i < order.size(); ++i) {
            TransferItem item;
            item.SourceID = order[i];
            // Encodes the position in the list, so the entry that was found can be identified: in
            // the second list the two entries for 8 carry 101 and 103.
            item.TargetID = qint32(100 + i);
            decisions.Append(item);
        }
        for (qint32 id : {3, 5, 8, 12}) {
            const exchange::RecipeDecision *found = decisions.Find(id);
            ASSERT_NE(found, nullptr) << id;
            EXPECT_EQ(found->SourceID, id);
            // Works out the first position independently with a linear search. For 8 that is 2 in
            // the first list and 1 in the second, so 102 and 101 are expected.
            const auto first = std::find(order.begin(), order.end(), id) - order.begin();
            EXPECT_EQ(found->TargetID, 100 + first) << id;
        }
        // 4 falls into a gap between existing ids and 13 lies beyond the highest. Neither may
        // return a neighbour.
        EXPECT_EQ(decisions.Find(4), nullptr);
        EXPECT_EQ(decisions.Find(13), nullptr);
    }
}

// Checks two text helpers that need no database: picking one part of a name at its underscores,
// and the progress line with its estimate of the time left.
TEST(TransferSteps, SegmentAndProgressText)
{
    // Parts are counted from 1. A number past the end falls back to the last part, so a name in
    // one language serves for the second as well. An empty part in the middle stays empty, and
    // part 0 gives nothing.
    EXPECT_EQ(TransferRun::Segment(QStringLiteral("A_B"), 1), QStringLiteral("A"));
    EXPECT_EQ(TransferRun::Segment(QStringLiteral("A_B"), 2), QStringLiteral("B"));
    EXPECT_EQ(TransferRun::Segment(QStringLiteral("A_B"), 3), QStringLiteral("B"));
    EXPECT_EQ(TransferRun::Segment(QStringLiteral("Ganz"), 1), QStringLiteral("Ganz"));
    EXPECT_EQ(TransferRun::Segment(QStringLiteral("A__C"), 2), QString());
    EXPECT_EQ(TransferRun::Segment(QStringLiteral("A_B"), 0), QString());

    exchange::ProgressDisplay display;
    // 23:59:59 in milliseconds. The calls that follow go past 24 hours, where a clock that starts
    // again at zero would give a negative duration.
    const qint64 midnight = 86'399'000; // a steady clock knows no midnight
    EXPECT_EQ(display.Refresh(0, 100, true, midnight), QStringLiteral("0 von 100"));
    EXPECT_EQ(display.Refresh(7, 100, true, midnight + 7000), QStringLiteral("7 von 100"));
    // Item 10 is a tenth, not more: no estimate yet.
    EXPECT_EQ(display.Refresh(10, 100, true, midnight + 10000), QStringLiteral("10 von 100"));
    // Eleven items in 11 seconds make one second per item, and 89 items are left: 01:29. This is
    // the first call past a tenth of the total, so the first with an estimate.
    EXPECT_EQ(display.Refresh(11, 100, true, midnight + 11000),
        QStringLiteral("11 von 100\r\nRestzeit: 01:29"));
    // Refreshed at most every five seconds.
    EXPECT_EQ(display.Refresh(12, 100, true, midnight + 12000),
        QStringLiteral("12 von 100\r\nRestzeit: 01:29"));
    // 40 items in 20 seconds make half a second each, and the 60 left need 30 seconds. Eight
    // seconds have gone by in between, so the estimate is renewed.
    EXPECT_EQ(display.Refresh(40, 100, true, midnight + 20000),
        QStringLiteral("40 von 100\r\nRestzeit: 00:30"));
    // With the third argument false the text is empty, whatever the count and the time.
    EXPECT_EQ(display.Refresh(41, 100, false, midnight + 30000), QString());
    // A new object, because the display remembers its start time and its last estimate between
    // calls.
    exchange::ProgressDisplay slow;
    slow.Refresh(0, 1000, true, 0);
    // 200 items in 1500 seconds make 7.5 seconds each, and the 800 left need 6000 seconds. That is
    // shown as 100:00, so minutes run past 59 and do not turn into hours.
    EXPECT_EQ(slow.Refresh(200, 1000, true, 1'500'000),
        QStringLiteral("200 von 1000\r\nRestzeit: 100:00"));
}

// Supplies the backends for the parameterised tests above. A TEST_P case runs only for the
// parameters its suite is instantiated with, while the two TransferSteps tests run once without
// this.
ADDRESS_BACKENDS(Transfer);
