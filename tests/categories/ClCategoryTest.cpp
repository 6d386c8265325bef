/*
 * Runs ClCategory and the helpers for category names against a test database: rows are planted, an
 * object is loaded or searched, changed and saved, and the columns are read back with plain SQL.
 * Recipes refer to categories in two ways, by numbered links in T_REZ_CAT_NDX with one of them
 * primary, and by the origin RezHerkunft, which holds a country. Converting, merging and deleting
 * must keep both consistent. An object writes its pending change when it is released unless
 * CancelChange was called, so scopes and the order of calls matter. Tests that call emptyTables
 * choose their own IDs; others use base rows such as "Suppe".
 */
#include "common/CategoryTestDb.h"

#include "categories/ClCategory.h"
#include "common/FillSink.h"
#include "common/ScriptedAnswerer.h"
#include "common/TestFiles.h"
#include "platform/dao/JetSql.h"

using testing_support::CategoryDbTest;
using testing_support::ScriptedAnswerer;

namespace {

// Supplies fresh category objects bound to whatever database db holds at that moment. Some tests
// reopen or swap db, so an object has to be requested after that step to work on the new one.
// Nothing is loaded yet when cat() returns, and the caller owns the object, whose release can
// still write to the database.
class Category : public CategoryDbTest {
protected:
    // A category object on the test database.
    std::unique_ptr<ClCategory> cat()
    {
        auto c = std::make_unique<ClCategory>();
        c->SetDB(*db);
        return c;
    }
    // Reads the ID by plain SQL instead of LoadbyName, so tests of the loading code do not depend
    // on that code for their expected values. SqlQuote keeps quotes in the name from ending the
    // literal.
    qint32 idOf(const QString &name)
    {
        return qint32(intOf(
            QStringLiteral("SELECT ID FROM T_CAT WHERE CatNameD=%1").arg(dao::SqlQuote(name))));
    }
};

} // namespace

TEST_F(Category, TemplateCountriesLoadAsCountries)
{
    // Countries hang below continents under "Herkunft"; inheritance must keep them countries.
    auto c = cat();
    // The name is asked in lower case but comes back as stored.
    ASSERT_TRUE(c->LoadbyName(QStringLiteral("italien")));
    EXPECT_EQ(c->Description(), QStringLiteral("Italien"));
    EXPECT_TRUE(c->IsCountry());
    EXPECT_NE(c->Parent(), 0);
    // The same object is loaded again, so the country flag of Italien must not survive into the
    // next category.
    ASSERT_TRUE(c->LoadbyName(QStringLiteral("Suppe")));
    EXPECT_FALSE(c->IsCountry());
    // Any value other than 0 marks a country; the count is a lower bound, so more countries in the
    // base data do not break the test.
    EXPECT_GE(
        intOf(QStringLiteral("SELECT COUNT(*) FROM T_CAT WHERE LaenderCode<>0 AND CatType=7")), 93);
}

TEST_F(Category, DescriptionIsNormalised)
{
    // Double quotes become single ones, square brackets become angle brackets, and * ? | % are
    // dropped. Outer blanks go, and the rest is cut to 20 characters: "Eine sehr lange Kate" is
    // exactly 4+1+4+1+5+1+4.
    const struct {
        QString given, stored;
    } cases[] = {
        {QStringLiteral("Pasta \"al\" forno*"), QStringLiteral("Pasta 'al' forno")},
        {QStringLiteral("*?|%[]"), QStringLiteral("<>")},
        {QStringLiteral("Eine sehr lange Kategorie"), QStringLiteral("Eine sehr lange Kate")},
        {QStringLiteral("  Brunch  "), QStringLiteral("Brunch")},
    };
    for (const auto &c : cases) {
        // Checked twice, on the bare function and through an object that is saved, so both ways to
        // a stored name give the same text.
        EXPECT_EQ(NormalizeCategoryName(c.given), c.stored) << c.given.toStdString();
        auto obj = cat();
        obj->setDescription(c.given);
        obj->Save();
        EXPECT_EQ(textOf(QStringLiteral("SELECT CatNameD FROM T_CAT WHERE ID=%1").arg(obj->id())),
            c.stored);
    }
    auto obj = cat();
    ASSERT_TRUE(obj->LoadbyName(QStringLiteral("Suppe")));
    obj->setDescription(QStringLiteral("SUPPE"));
    EXPECT_TRUE(obj->IsChanged()); // letter case counts as a change
    // Without this, releasing the object would write "SUPPE" to the base row.
    obj->CancelChange();
}

TEST_F(Category, LookUpByNameIgnoresCaseAndKeepsWildcardsLiteral)
{
    addCat(900, QStringLiteral("Äpfel"));
    // Stored with single quotes, as normalising leaves it; the case that asks with double quotes
    // must be normalised the same way before the search to reach it.
    addCat(901, QStringLiteral("Omas 'Beste'"));
    // Bait for the "Suppe#" case: if # stood for a digit, this row would be found.
    addCat(902, QStringLiteral("Suppe1"));
    const struct {
        QString asked;
        qint32 found; // 0: not found
    } cases[] = {
        {QStringLiteral("äpfel"), 900},
        {QStringLiteral("ÄPFEL"), 900},
        {QStringLiteral("Omas \"Beste\""), 901},
        {QStringLiteral("Suppe#"), 0}, // # is no digit wildcard here
        {QStringLiteral("Supp_"), 0},
        {QStringLiteral("S*"), 0},
    };
    for (const auto &c : cases) {
        auto obj = cat();
        EXPECT_EQ(obj->LoadbyName(c.asked), c.found != 0) << c.asked.toStdString();
        // After a miss the object holds ID 0, so callers can tell from the ID alone that nothing
        // is loaded.
        EXPECT_EQ(obj->id(), c.found) << c.asked.toStdString();
    }
    // An exact name must not stop at "Suppe1", which merely begins with it.
    auto suppe = cat();
    EXPECT_TRUE(suppe->LoadbyName(QStringLiteral("Suppe")));
    EXPECT_EQ(suppe->Description(), QStringLiteral("Suppe"));
}

TEST_F(Category, FindOrCreateFindsWhatItCreated)
{
    emptyTables();
    bool created = false;
    EXPECT_EQ(FindOrCreateCategory(*db, QStringLiteral("Schnelle Küche"), false, &created), 1);
    EXPECT_TRUE(created);
    EXPECT_EQ(FindOrCreateCategory(*db, QStringLiteral("schnelle küche"), false, &created), 1);
    EXPECT_FALSE(created);

    // A name longer than the stored size is cut once and found again by the same long name.
    const QString longName = QStringLiteral("Weihnachtsbäckerei für Kinder");
    // The name has 29 characters and is stored as its first 20, "Weihnachtsbäckerei f". The search
    // has to shorten the asked name in the same way, otherwise the second call would miss the row
    // and create another.
    const qint32 id = FindOrCreateCategory(*db, longName, false, &created);
    EXPECT_TRUE(created);
    EXPECT_EQ(FindOrCreateCategory(*db, longName, false, &created), id);
    EXPECT_FALSE(created);
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_CAT")), 2);

    auto obj = cat();
    // The result says whether the name was found, the reverse of the created flag above: false
    // when the row is new, true on the second call below.
    EXPECT_FALSE(obj->LoadbyNameorCreate(QStringLiteral("Italienisch"), true));
    EXPECT_EQ(obj->id(), 3);
    EXPECT_TRUE(obj->IsCountry());
    // A category created this way starts unclassified, on level 0.
    EXPECT_EQ(obj->TypeID(), 0);
    EXPECT_TRUE(obj->LoadbyNameorCreate(QStringLiteral("Italienisch"), true));
}

TEST_F(Category, NewIdsSkipIdsStillReferenced)
{
    emptyTables();
    addCat(1, QStringLiteral("A"));
    addCat(2, QStringLiteral("B"));
    addCat(4, QStringLiteral("C"));
    // The lowest gap is filled: 1, 2 and 4 are taken, so 3 comes next.
    EXPECT_EQ(cat()->SetNewID(), 3);

    // A recipe still linked to the removed category 3, an origin 5 and a parent 6.
    addRecipe(1, 5);
    // Recipe 1, category 3, primary, position 1. Nothing checks here that the category exists,
    // which is what lets a link outlive its category.
    link(1, 3, true, 1);
    exec(QStringLiteral("UPDATE T_CAT SET CatParent=6 WHERE ID=4"));
    // Counting up: 3 is linked, 4 is a row, 5 is an origin and 6 is a parent, so 7 is the first
    // number nobody refers to. Handing out 3 would attach the old recipe link to an unrelated new
    // category.
    EXPECT_EQ(cat()->SetNewID(), 7);
}

// An import keeps the IDs the recipes point at between its new categories; what another
// program commits meanwhile is read again, so its links and origins are skipped as well.
TEST_F(Category, KeptIdsInUseAreReadAgainAfterAnotherProgramWrote)
{
    emptyTables();
    addCat(1, QStringLiteral("A"));
    addRecipe(1, 4);
    link(1, 2, true, 1);
    // Shared by the objects made below, which receive only its address, so it has to live longer
    // than they do.
    CategoryIdsInUse kept;
    const auto newId = [&] {
        auto c = cat();
        c->setIdsInUse(&kept);
        c->setDescription(QStringLiteral("Neu %1").arg(kept.ids.size()));
        c->Save();
        return c->id();
    };
    // 1 exists and 2 is still linked, giving 3; the next call also passes over that 3 and the
    // origin 4, giving 5.
    EXPECT_EQ(newId(), 3) << "2 is linked";
    EXPECT_EQ(newId(), 5) << "4 is an origin";
    // Another program links a recipe to 6 and gives one the origin 7.
    auto other = dao::OpenDatabase(db->Name());
    other->Execute(QStringLiteral("INSERT INTO T_REZ_KOPF (ID, RezTitle, RezHerkunft) VALUES "
                                  "(2, 'Fremd', 7)"),
        dao::dbFailOnError);
    other->Execute(
        QStringLiteral(
            "INSERT INTO T_REZ_CAT_NDX (ID, CatID, CatPrimary, [No]) VALUES (2, 6, -1, 1)"),
        dao::dbFailOnError);
    other->Close();
    // The set in kept was built before the other connection wrote. Using it unchanged would give
    // 6, which now has a link; 7 is an origin by now, so 8 is right.
    EXPECT_EQ(newId(), 8);
    EXPECT_EQ(
        listOf(QStringLiteral("SELECT ID FROM T_CAT ORDER BY ID")), QStringLiteral("1,3,5,8"));
}

TEST_F(Category, ChildrenInheritCountryAndWeeklyPlanValues)
{
    emptyTables();
    // After the name come parent, country flag, type, data entry flag, weekly plan level and
    // repeat interval. Only this top row holds the country flag and the values 5 and 3 that the
    // descendants should show.
    addCat(1, QStringLiteral("Asien"), 0, true, 1, true, 5, 3);
    addCat(2, QStringLiteral("Japan"), 1, false, 1, true, 0, 0);
    addCat(3, QStringLiteral("Okinawa"), 2, false, 1, true, 2, 9);
    addCat(4, QStringLiteral("Waise"), 99, false, 1, true, 2, 1); // parent row missing
    // An empty column and 0 must both mean "no parent".
    exec(QStringLiteral("UPDATE T_CAT SET CatParent=Null WHERE ID=1"));

    auto top = cat();
    ASSERT_TRUE(top->LoadByID(1));
    EXPECT_EQ(top->Parent(), 0); // an empty parent column is the top level
    auto grandchild = cat();
    // Walks up from 3 over 2 to 1. The values of the topmost category win, so Okinawa's own 2 and
    // 9 and Japan's zeros are replaced by 5 and 3.
    ASSERT_TRUE(grandchild->LoadByID(3));
    EXPECT_TRUE(grandchild->IsCountry());
    EXPECT_EQ(grandchild->wplevel(), 5);
    EXPECT_EQ(grandchild->WPRepeat(), 3);
    grandchild->setWPRepeat(7); // a child has no interval of its own
    // The setter is ignored on a child and does not even mark the object as changed.
    EXPECT_EQ(grandchild->WPRepeat(), 3);
    EXPECT_FALSE(grandchild->IsChanged());
    grandchild->setIsCountry(false);
    // The row was planted with this flag on, so this is a real change and gives Save something to
    // write. The row then receives the inherited values: country -1 although false was just set,
    // and level 5 in place of its own 2.
    grandchild->setIsEdit(false);
    grandchild->Save();
    EXPECT_EQ(intOf(QStringLiteral("SELECT LaenderCode FROM T_CAT WHERE ID=3")), -1);
    EXPECT_EQ(intOf(QStringLiteral("SELECT CatWPLevel FROM T_CAT WHERE ID=3")), 5);

    auto orphan = cat();
    // With no row for parent 99 there is nothing to inherit from, so loading still succeeds and
    // the category's own level 2 stands.
    ASSERT_TRUE(orphan->LoadByID(4));
    EXPECT_EQ(orphan->wplevel(), 2);

    auto empty = cat();
    // ID 0 is a valid request for an empty category and differs from an unknown ID: the load
    // succeeds, with type -1 as "none". Only a number such as 4711 without a row returns false.
    EXPECT_TRUE(empty->LoadByID(0));
    EXPECT_EQ(empty->id(), 0);
    EXPECT_EQ(empty->Description(), QString());
    EXPECT_EQ(empty->TypeID(), -1);
    EXPECT_FALSE(cat()->LoadByID(4711));
}

TEST_F(Category, TypeIdIsWrittenAtOnceAndReleaseSavesUnlessCancelled)
{
    const qint32 suppe = idOf(QStringLiteral("Suppe"));
    {
        auto obj = cat();
        ASSERT_TRUE(obj->LoadByID(suppe));
        // Stored immediately, while the object is still open and without Save. The description set
        // next is only held in memory, so CancelChange can drop it.
        obj->setTypeID(5);
        EXPECT_EQ(intOf(QStringLiteral("SELECT CatType FROM T_CAT WHERE ID=%1").arg(suppe)), 5);
        obj->setDescription(QStringLiteral("Suppen"));
        obj->CancelChange();
    }
    EXPECT_EQ(textOf(QStringLiteral("SELECT CatNameD FROM T_CAT WHERE ID=%1").arg(suppe)),
        QStringLiteral("Suppe"));
    {
        auto obj = cat();
        ASSERT_TRUE(obj->LoadByID(suppe));
        // No Save follows: the change is written when the closing brace releases the object, so
        // the check has to stand outside the block.
        obj->setDescription(QStringLiteral("Suppen"));
    }
    EXPECT_EQ(textOf(QStringLiteral("SELECT CatNameD FROM T_CAT WHERE ID=%1").arg(suppe)),
        QStringLiteral("Suppen"));
}

TEST_F(Category, ReadOnlyDatabaseRefusesEveryWrite)
{
    // The path and the ID are read first, because the database is closed before it is opened again
    // read-only.
    const QString path = db->Name();
    const qint32 suppe = idOf(QStringLiteral("Suppe"));
    db->Close();
    db = dao::OpenDatabase(path, false, true);
    ASSERT_FALSE(db->Updatable());
    // Loads a fresh object for each write and accepts one outcome, a dao::Error with the number
    // for a database that cannot be updated. Returning normally is a failure. CancelChange comes
    // last so that the release does not try to save what was just refused.
    const auto expectReadOnly = [&](const std::function<void(ClCategory &)> &write) {
        auto obj = cat();
        ASSERT_TRUE(obj->LoadByID(suppe));
        try {
            write(*obj);
            ADD_FAILURE() << "write accepted";
        } catch (const dao::Error &e) {
            EXPECT_EQ(e.number(), dao::errNotUpdatable);
        }
        obj->CancelChange();
    };
    expectReadOnly([](ClCategory &c) { c.setTypeID(9); });
    expectReadOnly([](ClCategory &c) {
        c.setDescription(QStringLiteral("Neu"));
        c.Save();
    });
    expectReadOnly([](ClCategory &c) { c.Delete(); });
    expectReadOnly([](ClCategory &c) { c.SetCountry(true); });
    expectReadOnly([](ClCategory &c) { c.Merge(1); });
    {
        // A release has no caller to report to and must not throw, so here the refused write is
        // dropped silently, unlike an explicit Save.
        auto obj = cat(); // released with a change: nothing written, nothing thrown
        ASSERT_TRUE(obj->LoadByID(suppe));
        obj->setDescription(QStringLiteral("Neu"));
    }
    // The base data's level "Eigene" (1), unchanged.
    EXPECT_EQ(intOf(QStringLiteral("SELECT CatType FROM T_CAT WHERE ID=%1").arg(suppe)), 1);
}

TEST_F(Category, ParentCyclesAreRefusedAndStoredOnesDoNotHang)
{
    emptyTables();
    addCat(1, QStringLiteral("Eins"));
    addCat(2, QStringLiteral("Zwei"), 1);
    addCat(3, QStringLiteral("Drei"), 2);
    // Category 1 may hang neither below itself nor below 3, which reaches it through 2.
    for (const qint32 parent : {1, 3}) {
        ScriptedAnswerer user;
        // The refusal shows a message, and the scripted user has to have an answer ready before
        // setParent is called.
        user.answer(interaction::vbOK);
        auto obj = cat();
        ASSERT_TRUE(obj->LoadByID(1));
        EXPECT_FALSE(obj->setParent(parent));
        EXPECT_EQ(obj->Parent(), 0);
        EXPECT_FALSE(obj->IsChanged());
        EXPECT_TRUE(user.last().text.contains(QStringLiteral("Unterkategorien")));
    }
    auto obj = cat();
    ASSERT_TRUE(obj->LoadByID(3));
    // Moving 3 from 2 up to 1 closes no circle and is accepted without a question.
    EXPECT_TRUE(obj->setParent(1));
    obj->CancelChange();

    // A cycle written by raw SQL: 4 -> 5 -> 6 -> 4, and 7 its own parent.
    addCat(4, QStringLiteral("Vier"), 6, true);
    addCat(5, QStringLiteral("Fünf"), 4);
    addCat(6, QStringLiteral("Sechs"), 5);
    addCat(7, QStringLiteral("Sieben"), 7);
    auto looped = cat();
    // The way up from 5 runs over 4 and 6 back to 5, so the search for inherited values must end
    // when it meets a category again.
    ASSERT_TRUE(looped->LoadByID(5));
    EXPECT_EQ(looped->id(), 5);
    // The category itself comes first, then descendants before their parents: below 5 is 6, below
    // 6 is 4, and below 4 is 5 again, where the walk stops. That gives 4, then 6.
    EXPECT_EQ(looped->GetChilds(true), QStringLiteral("5,4,6"));
    ASSERT_TRUE(looped->LoadByID(7));
    // A category that is its own parent must not appear among its children.
    EXPECT_EQ(looped->GetChilds(false), QString());
    fill::MemoryTreeSink tree;
    looped->SubFillListbox_sub(tree, 4);
    EXPECT_EQ(tree.nodes.size(), 0u); // node N4 is not in the tree: children are skipped
}

TEST_F(Category, LargeTreeWithPlantedCycleFills)
{
    emptyTables();
    // One transaction around the 2000 inserts saves a commit for each row.
    db->BeginTrans();
    // The first 20 are roots. After that ten consecutive numbers share a parent: 2000 gives 1999 /
    // 10 + 1 = 200, and 1500 gives 1499 / 10 + 1 = 150, so 1500 already lies below 150 before the
    // cycle is planted.
    for (int i = 1; i <= 2000; ++i)
        addCat(i, QStringLiteral("K%1").arg(i), i <= 20 ? 0 : (i - 1) / 10 + 1);
    db->CommitTrans();
    // 150 -> 1500 -> 150 cuts that branch off the roots.
    exec(QStringLiteral("UPDATE T_CAT SET CatParent=1500 WHERE ID=150"));
    fill::MemoryTreeSink tree;
    auto obj = cat();
    ClCategory::ListFilter filter;
    filter.type = 1;
    obj->FillListbox(tree, filter);
    // The fill starts at the roots and works downwards, so a branch that no longer hangs on a root
    // is never reached and the 20 roots stay complete.
    EXPECT_EQ(tree.children(QString()).size(), 20);
    EXPECT_FALSE(tree.hasNode(QStringLiteral("N150")));
    EXPECT_FALSE(tree.hasNode(QStringLiteral("N1500")));
    EXPECT_TRUE(tree.hasNode(QStringLiteral("N2000")));
    // The path 2000, 200, 20 does not touch the cycle, so this node has to arrive at its usual
    // place.
    EXPECT_EQ(tree.node(QStringLiteral("N2000"))->parentKey, QStringLiteral("N200"));
    obj->SubFillListbox_sub(tree, 150); // a walk that starts inside the cycle ends too
    ASSERT_TRUE(obj->LoadByID(150));
    // Only the start is checked, since the point here is that the walk ends and lists the category
    // itself first.
    EXPECT_TRUE(obj->GetChilds(true).startsWith(QStringLiteral("150,")));
}

TEST_F(Category, FindFirstAndFindNext)
{
    emptyTables();
    // Recipe 1 links Suppe as primary and Salat as secondary, recipe 2 links Suppe as secondary,
    // and recipe 3 has only the origin Italien. Book 1 holds recipes 1 and 3, so it reaches
    // categories by both ways. Sauce is used nowhere.
    addCat(1, QStringLiteral("Suppe"));
    addCat(2, QStringLiteral("Salat"));
    addCat(3, QStringLiteral("Italien"), 0, true);
    addCat(4, QStringLiteral("Sauce"), 0, false, 4);
    addRecipe(1);
    addRecipe(2);
    addRecipe(3, 3);
    link(1, 1, true, 1);
    link(1, 2, false, 2);
    link(2, 1, false, 1);
    addBook(1, QStringLiteral("Sommer"));
    bookLink(1, 1);
    bookLink(3, 1);

    // Collects the hit already loaded by FindFirst and then steps on until FindNext returns false.
    // The names are sorted because their order is not part of this check.
    const auto found = [&](ClCategory &c, bool first) {
        QStringList names;
        for (bool ok = first; ok; ok = c.FindNext())
            names << c.Description();
        names.sort();
        return names.join(u',');
    };
    // For country, 0 asks for ordinary categories, -1 for countries and 2 for both; type -1 means
    // any level. The wildcard in "S?" is dropped, leaving the prefix "S". Origins have no primary
    // mark, so asking for primary use does not rule out Italien.
    const struct {
        const char *what;
        QString prefix;
        qint16 country;
        qint32 type;
        bool classified, primary;
        qint32 book;
        bool used;
        QString expected;
    } cases[] = {
        {"all ordinary", QString(), 0, -1, false, false, 0, false,
            QStringLiteral("Salat,Sauce,Suppe")},
        {"prefix", QStringLiteral("sa"), 0, -1, false, false, 0, false,
            QStringLiteral("Salat,Sauce")},
        {"prefix with wildcard", QStringLiteral("S?"), 0, -1, false, false, 0, false,
            QStringLiteral("Salat,Sauce,Suppe")},
        {"countries", QString(), -1, -1, false, false, 0, false, QStringLiteral("Italien")},
        {"type", QString(), 2, 4, false, false, 0, false, QStringLiteral("Sauce")},
        {"cookbook", QString(), 0, -1, false, false, 1, false, QStringLiteral("Salat,Suppe")},
        {"cookbook countries", QString(), -1, -1, false, false, 1, false,
            QStringLiteral("Italien")},
        {"primary", QString(), 0, -1, false, true, 0, false, QStringLiteral("Suppe")},
        {"used", QString(), 0, -1, false, false, 0, true, QStringLiteral("Salat,Suppe")},
        {"used countries", QString(), -1, -1, false, true, 0, true, QStringLiteral("Italien")},
        {"classified: type 1 only", QString(), 2, -1, true, false, 0, false,
            QStringLiteral("Italien,Salat,Suppe")},
    };
    // Level 4 is marked as not classified, which removes Sauce from the last case. The other cases
    // do not ask for classified levels and are unaffected.
    exec(QStringLiteral(
        "INSERT INTO T_CAT_TYPE (CatTypeID, CatTypeName, CatParentID, CatClassified) "
        "VALUES (4, \"Soßen\", 1, False)"));
    for (const auto &c : cases) {
        auto obj = cat();
        const bool first = obj->FindFirst(
            c.prefix, c.country, c.type, false, c.classified, c.primary, c.book, c.used, 2);
        EXPECT_EQ(found(*obj, first), c.expected) << c.what;
        // Splitting an empty expected text would still give one part, so a search without hits
        // cannot be a row of this table and is tested separately below.
        EXPECT_EQ(obj->FindCount(), c.expected.split(u',').size()) << c.what;
        // The search was already run to its end, and another step must go on returning false.
        EXPECT_FALSE(obj->FindNext()) << c.what;
    }
    auto none = cat();
    EXPECT_FALSE(none->FindFirst(QStringLiteral("X"), 0, -1, false, false, false, 0, false, 2));
    EXPECT_EQ(none->id(), 0);
    EXPECT_FALSE(none->FindNext());
}

TEST_F(Category, RecipeLinksOriginsAndUsage)
{
    emptyTables();
    addCat(1, QStringLiteral("Suppe"));
    addCat(2, QStringLiteral("Salat"));
    addCat(3, QStringLiteral("Italien"), 0, true);
    addCat(4, QStringLiteral("Vorspeise"));
    addRecipe(1, 3);
    addRecipe(2, 3);
    addRecipe(3);
    // The positions 1, 2 and 4 leave a gap at 3, and the primary link is not the one with the
    // lowest position.
    link(1, 2, false, 1);
    link(1, 1, true, 2);
    link(1, 4, false, 4);
    link(2, 3, true, 1); // a country used as a link by an old conversion
    addBook(5, QStringLiteral("Italienisch"));
    bookLink(2, 5);

    auto obj = cat();
    ASSERT_TRUE(obj->FindFirstRecipe(1));
    EXPECT_EQ(obj->id(), 1); // the primary link first
    EXPECT_EQ(obj->FindCount(), 3);
    ASSERT_TRUE(obj->FindNext());
    // After the primary link the others follow by position: category 2 at 1, then category 4 at 4.
    EXPECT_EQ(obj->id(), 2);
    ASSERT_TRUE(obj->FindNext());
    EXPECT_EQ(obj->id(), 4);
    EXPECT_FALSE(obj->FindNext());
    // Recipe 3 has no links. A failed search leaves the loaded category in place here, unlike a
    // failed search by name, which leaves ID 0.
    EXPECT_FALSE(obj->FindFirstRecipe(3));
    EXPECT_EQ(obj->id(), 4); // unchanged

    // The result is the next free position, not the highest used one: 1 for a recipe without
    // links, and 4 + 1 = 5 for recipe 1. The gap at 3 is not reused.
    EXPECT_EQ(obj->FindMaxRezCatNo(3), 1);
    EXPECT_EQ(obj->FindMaxRezCatNo(1), 5);

    EXPECT_TRUE(obj->LoadRezOrigin(1));
    EXPECT_EQ(obj->id(), 3);
    // The link is on recipe 2, and the origins are on recipes 1 and 2, so recipe 2 counts twice.
    EXPECT_EQ(obj->UsageCount(), 3); // one link and two origins
    EXPECT_EQ(obj->GetCookbookIDList(), QStringLiteral("5"));
    // Through a category link only: a recipe with the country as origin counts when it has
    // links at all, one with no link does not.
    addRecipe(4, 3);
    addBook(6, QStringLiteral("Ohne Kategorie"));
    bookLink(4, 6);
    addBook(7, QStringLiteral("Suppen"));
    bookLink(1, 7);
    // Book 7 joins through recipe 1, which has Italien as origin and links of its own; book 6
    // stays out because recipe 4 has the origin but no link.
    EXPECT_EQ(obj->GetCookbookIDList(), QStringLiteral("5,7"));
    // A recipe without an origin is a success with the empty category loaded; only a recipe that
    // does not exist returns false.
    EXPECT_TRUE(obj->LoadRezOrigin(3));
    EXPECT_EQ(obj->id(), 0);
    EXPECT_FALSE(obj->LoadRezOrigin(99));
}

TEST_F(Category, GetChildsListsEachChildAfterItsDescendants)
{
    emptyTables();
    addCat(1, QStringLiteral("Eins"));
    addCat(2, QStringLiteral("Zwei"), 1);
    addCat(3, QStringLiteral("Drei"), 1);
    addCat(4, QStringLiteral("Vier"), 2);
    auto obj = cat();
    ASSERT_TRUE(obj->LoadByID(1));
    // Category 1 leads because it was asked for. Then 4 comes before its parent 2, and 3 follows
    // as the next child of 1.
    EXPECT_EQ(obj->GetChilds(true), QStringLiteral("1,4,2,3"));
    EXPECT_EQ(obj->GetChilds(false), QStringLiteral("4,2,3"));
    ASSERT_TRUE(obj->LoadByID(4));
    EXPECT_EQ(obj->GetChilds(true), QStringLiteral("4"));
}

TEST_F(Category, ConvertingToCountryRemovesEveryLinkAndKeepsOtherOriginsOnNo)
{
    // Ten recipes with the category as primary, two of them with another origin already.
    for (const qint16 mode : {qint16(7), qint16(6)}) {
        // Each mode needs untouched data, so it gets its own copy. The copy is swapped into db
        // because cat() and the helpers for planting and reading rows work on db.
        auto copy = openCopy(QStringLiteral("mode%1.db").arg(mode));
        std::swap(db, copy);
        emptyTables();
        addCat(1, QStringLiteral("Italienisch"));
        addCat(2, QStringLiteral("Pasta"));
        addCat(50, QStringLiteral("Frankreich"), 0, true);
        for (int r = 1; r <= 10; ++r) {
            // Recipes 1 and 2 already have Frankreich as origin; they are the two for which the
            // new country competes with an existing one.
            addRecipe(r, r <= 2 ? 50 : 0);
            link(r, 1, true, 1);
            // The even recipes have a second category that can take over as primary; the odd ones
            // lose their only link.
            if (r % 2 == 0)
                link(r, 2, false, 2);
        }
        auto obj = cat();
        ASSERT_TRUE(obj->LoadByID(1));
        EXPECT_EQ(obj->ChangeToCountryFailCount(), 2);
        // Has to be set before SetCountry, which reads it during the conversion. With 7 a recipe
        // keeps an origin it already has, with 6 the new country replaces it.
        obj->ChangeToCountryMode = mode;
        obj->SetCountry(true);
        obj->Save();
        EXPECT_EQ(intOf(QStringLiteral("SELECT LaenderCode FROM T_CAT WHERE ID=1")), -1);
        const int kept = mode == 7 ? 2 : 0;
        // Mode 7 leaves recipes 1 and 2 on Frankreich and gives 10 - 2 = 8 here; mode 6 moves all
        // 10.
        EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE RezHerkunft=1")),
            10 - kept);
        EXPECT_EQ(
            intOf(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE RezHerkunft=50")), kept);
        // The country carries no links, also on recipes that kept their origin.
        EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_REZ_CAT_NDX WHERE CatID=1")), 0);
        // Every recipe with links still has exactly one primary link.
        EXPECT_EQ(
            listOf(QStringLiteral("SELECT ID FROM T_REZ_CAT_NDX WHERE CatPrimary<>0 ORDER BY ID")),
            QStringLiteral("2,4,6,8,10"));
        // Puts the fixture's own database back into db before the copy is closed, so the next
        // round and the teardown do not meet a closed one.
        std::swap(db, copy);
        copy->Close();
    }
}

TEST_F(Category, ConvertingCountryBackAddsOneLinkPerRecipe)
{
    emptyTables();
    addCat(1, QStringLiteral("Toskana"), 0, true);
    addCat(2, QStringLiteral("Pasta"));
    addRecipe(1, 1);
    addRecipe(2, 1);
    addRecipe(3, 1);
    // The only link of recipe 1 sits at position 3, so the position of the added link shows
    // whether it is counted from the highest one.
    link(1, 2, true, 3);
    link(3, 1, false, 1); // kept by an earlier "keep origins" conversion
    auto obj = cat();
    ASSERT_TRUE(obj->LoadByID(1));
    obj->SetCountry(false);
    // The recipe tables are converted by SetCountry, but the category's own flag is still pending
    // until Save.
    EXPECT_TRUE(obj->IsChanged());
    obj->Save();
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE RezHerkunft<>0")), 0);
    // Recipe 1 gets position 3 + 1 = 4 and stays secondary, since Pasta is its primary category.
    // Recipe 2 had no link, so its new one is position 1 and primary. Recipe 3 already had a link
    // to this category and gets no second one.
    EXPECT_EQ(listOf(QStringLiteral(
                  "SELECT [No] & \":\" & CatPrimary FROM T_REZ_CAT_NDX WHERE CatID=1 ORDER BY ID")),
        QStringLiteral("4:0,1:-1,1:0"));
    EXPECT_EQ(intOf(QStringLiteral("SELECT LaenderCode FROM T_CAT WHERE ID=1")), 0);

    // The same value again: nothing happens.
    obj->CancelChange();
    obj->SetCountry(false);
    EXPECT_FALSE(obj->IsChanged());
}

TEST_F(Category, MergeMovesUsesRelinksChildrenAndKeepsPrimaries)
{
    emptyTables();
    addCat(1, QStringLiteral("Ziel"));
    addCat(2, QStringLiteral("Quelle"));
    addCat(3, QStringLiteral("Kind"), 2);
    addCat(10, QStringLiteral("Spanien"), 0, true);
    addCat(11, QStringLiteral("Katalonien"), 0, true);
    addRecipe(1);
    addRecipe(2, 11);
    link(1, 1, false, 1);
    link(1, 2, true, 2); // holds both; the source link is primary
    link(2, 2, true, 1);

    auto target = cat();
    ASSERT_TRUE(target->LoadByID(1));
    // The loaded category is the target and survives; the argument is the source whose uses are
    // taken over and whose row is deleted.
    target->Merge(2);
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_CAT WHERE ID=2")), 0);
    // Recipe 1 held both categories and ends with one link, not two. That link becomes primary
    // because the source link was; otherwise the recipe would have no primary category left.
    EXPECT_EQ(listOf(QStringLiteral(
                  "SELECT ID & \":\" & CatID & \":\" & CatPrimary FROM T_REZ_CAT_NDX ORDER BY ID")),
        QStringLiteral("1:1:-1,2:1:-1"));
    // The child does not move below the target: it ends at 0, the level on which the source itself
    // stood.
    EXPECT_EQ(intOf(QStringLiteral("SELECT CatParent FROM T_CAT WHERE ID=3")), 0);
    target->Merge(1); // into itself: nothing
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_CAT WHERE ID=1")), 1);

    // Links an older conversion left on the source country go with it; a recipe without an
    // origin takes the target country as origin.
    addRecipe(3);
    addRecipe(4, 1);
    link(3, 11, true, 1);
    link(4, 11, false, 1);
    link(4, 1, false, 2);
    auto country = cat();
    ASSERT_TRUE(country->LoadByID(10));
    // Recipe 1 has no use of the source and stays at 0. Recipe 2 changes from origin 11 to 10.
    // Recipe 3 had only a link to 11 and receives 10 as origin. Recipe 4 loses its link but keeps
    // its own origin 1.
    country->Merge(11);
    EXPECT_EQ(listOf(QStringLiteral("SELECT RezHerkunft FROM T_REZ_KOPF ORDER BY ID")),
        QStringLiteral("0,10,10,1"));
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_CAT WHERE ID=11")), 0);
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_REZ_CAT_NDX WHERE CatID=11")), 0);
}

TEST_F(Category, MergeTypeIdProbesMovesAndDeletes)
{
    emptyTables();
    exec(QStringLiteral(
        "INSERT INTO T_CAT_TYPE (CatTypeID, CatTypeName, CatParentID) VALUES (8, \"Alt\", 1)"));
    exec(QStringLiteral(
        "INSERT INTO T_CAT_TYPE (CatTypeID, CatTypeName, CatParentID) VALUES (9, \"Leer\", 1)"));
    for (int i = 1; i <= 3; ++i)
        addCat(i, QStringLiteral("K%1").arg(i), 0, false, 8);
    auto obj = cat();
    // The steps build on each other in this order on one database: level 9 disappears in the
    // third, level 8 in the fourth. The result is the number of categories found on the old level,
    // also when nothing is changed.
    const struct {
        qint32 newType, oldType, result;
        const char *typesLeft;
        qint64 onEight;
    } steps[] = {
        {0, 8, 3, "8,9", 3}, // probe: in use, unchanged
        {8, 8, 3, "8,9", 3}, // onto itself: unchanged
        {0, 9, 0, "8", 3}, // unused: deleted
        {5, 8, 3, "", 0}, // moved and deleted
    };
    for (const auto &s : steps) {
        EXPECT_EQ(obj->MergeTypeID(s.newType, s.oldType), s.result);
        EXPECT_EQ(listOf(QStringLiteral("SELECT CatTypeID FROM T_CAT_TYPE ORDER BY CatTypeID")),
            QString::fromLatin1(s.typesLeft));
        EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_CAT WHERE CatType=8")), s.onEight);
    }
    // The categories arrive on level 5 although no row for it exists in T_CAT_TYPE.
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_CAT WHERE CatType=5")), 3);
}

TEST_F(Category, DeleteRemovesUsesAndRelinksChildren)
{
    emptyTables();
    addCat(1, QStringLiteral("Oben"));
    // A country that is also linked, so one delete has to clear both kinds of use, and it has a
    // parent to which its child can move.
    addCat(2, QStringLiteral("Weg"), 1, true);
    addCat(3, QStringLiteral("Kind"), 2);
    addCat(4, QStringLiteral("Andere"));
    addRecipe(1, 2);
    link(1, 2, true, 1);
    link(1, 4, false, 2);
    auto obj = cat();
    ASSERT_TRUE(obj->LoadByID(2));
    EXPECT_TRUE(obj->Delete());
    // The object keeps the ID after its row is gone, so a remaining ID is no proof that the
    // category still exists.
    EXPECT_EQ(obj->id(), 2);
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_CAT WHERE ID=2")), 0);
    // Children move up to the parent of the deleted category, here from 2 to 1.
    EXPECT_EQ(intOf(QStringLiteral("SELECT CatParent FROM T_CAT WHERE ID=3")), 1);
    EXPECT_EQ(intOf(QStringLiteral("SELECT RezHerkunft FROM T_REZ_KOPF WHERE ID=1")), 0);
    // Losing the primary link promotes the remaining one, so the recipe is not left without a
    // primary category.
    EXPECT_EQ(listOf(QStringLiteral("SELECT CatID & \":\" & CatPrimary FROM T_REZ_CAT_NDX")),
        QStringLiteral("4:-1"));

    // A step that fails rolls the whole delete back.
    ASSERT_TRUE(obj->LoadByID(4));
    // Removing the recipe table makes the step that clears origins fail. Both the category and its
    // link must still be there afterwards, whichever of them had been handled before the error.
    db->TableDefs().Delete(QStringLiteral("T_REZ_KOPF"));
    EXPECT_THROW(obj->Delete(), dao::Error);
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_CAT WHERE ID=4")), 1);
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_REZ_CAT_NDX WHERE CatID=4")), 1);
}

TEST_F(Category, LiteratureSourcesFollowAMergeAndADelete)
{
    emptyTables();
    // Cleared in addition to emptyTables, because the checks below list the whole table.
    exec(QStringLiteral("DELETE FROM T_LITERATUR_Cat_Ndx"));
    addCat(1, QStringLiteral("Backen"));
    addCat(2, QStringLiteral("Kuchen"));
    addCat(3, QStringLiteral("Torten"));
    const auto source = [this](qint32 id, qint32 cat, bool primary) {
        exec(QStringLiteral("INSERT INTO T_LITERATUR_Cat_Ndx (ID,CatID,CatPrimary) VALUES "
                            "(%1,%2,%3)")
                 .arg(id)
                 .arg(cat)
                 .arg(primary ? QStringLiteral("True") : QStringLiteral("False")));
    };
    const auto links = [this] {
        return listOf(QStringLiteral("SELECT ID & \":\" & CatID & \":\" & CatPrimary FROM "
                                     "T_LITERATUR_Cat_Ndx ORDER BY ID, CatID"));
    };
    source(1, 2, true);
    source(1, 3, false);
    source(2, 1, false);
    source(2, 2, true); // holds both; the merged one is primary
    source(3, 3, true);
    source(3, 2, false);

    auto target = cat();
    ASSERT_TRUE(target->LoadByID(1));
    target->Merge(2);
    // Source 1 swaps 2 for 1 and stays primary. Source 2 held both and keeps one row, now primary.
    // Source 3 swaps its secondary link and keeps 3 as primary.
    EXPECT_EQ(links(), QStringLiteral("1:1:-1,1:3:0,2:1:-1,3:1:0,3:3:-1"));

    // A deleted category leaves no source pointing at it; one that lost its primary category
    // takes its lowest remaining one.
    ASSERT_TRUE(target->Delete());
    // Source 2 had only category 1 and disappears from the table; source 1 is left with 3, which
    // becomes primary.
    EXPECT_EQ(links(), QStringLiteral("1:3:-1,3:3:-1"));
}

TEST_F(Category, NewNameCheck)
{
    const qint32 suppe = idOf(QStringLiteral("Suppe"));
    auto obj = cat();
    // The object has to be loaded, since its ID tells the check which row to leave out.
    ASSERT_TRUE(obj->LoadByID(suppe));
    // S* and Sala? would match Suppe and Salat if read as patterns, and the double quotes must not
    // break the query text. In all three cases no row has that name, so it is free.
    const struct {
        QString name;
        bool ok;
    } cases[] = {
        {QStringLiteral("Suppe"), true}, // its own row does not count
        {QStringLiteral("SALAT"), false},
        {QStringLiteral("S*"), true},
        {QStringLiteral("Sala?"), true},
        {QStringLiteral("Omas \"Suppe\""), true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(obj->IsNewNameOK(c.name), c.ok) << c.name.toStdString();
    // An object without a loaded row has no name of its own to leave out, so the same name in
    // another letter case is taken.
    EXPECT_FALSE(cat()->IsNewNameOK(QStringLiteral("suppe")));
}

TEST_F(Category, UmlautsCompareWithoutLetterCase)
{
    emptyTables();
    addCat(1, QStringLiteral("Äpfel"));
    addCat(2, QStringLiteral("Öl und Essig"));
    addCat(3, QStringLiteral("Ölsardinen"));
    // SQLite's built-in comparison without case folds only ASCII letters, so Ä and ä need handling
    // beyond it. Case is folded but the dots still count: "apfel" finds nothing. "öl" is nobody's
    // full name but the prefix of two.
    const struct {
        QString asked;
        qint32 byName; // LoadbyName: 0 = not found
        QString byPrefix; // FindFirst with the asked text as prefix
    } cases[] = {
        {QStringLiteral("äpfel"), 1, QStringLiteral("Äpfel")},
        {QStringLiteral("ÄPFEL"), 1, QStringLiteral("Äpfel")},
        {QStringLiteral("öl und essig"), 2, QStringLiteral("Öl und Essig")},
        {QStringLiteral("öl"), 0, QStringLiteral("Öl und Essig,Ölsardinen")},
        {QStringLiteral("ÖLS"), 0, QStringLiteral("Ölsardinen")},
        {QStringLiteral("apfel"), 0, QString()},
    };
    for (const auto &c : cases) {
        auto byName = cat();
        EXPECT_EQ(byName->LoadbyName(c.asked), c.byName != 0) << c.asked.toStdString();
        EXPECT_EQ(byName->id(), c.byName) << c.asked.toStdString();
        // A new category may not take a name that differs only in letter case.
        EXPECT_EQ(cat()->IsNewNameOK(c.asked), c.byName == 0) << c.asked.toStdString();
        auto byPrefix = cat();
        QStringList names;
        // The positional arguments ask for ordinary categories on any level, with no limit to
        // classified levels, primary use, cookbook or use at all.
        for (bool ok = byPrefix->FindFirst(c.asked, 0, -1, false, false, false, 0, false, 2); ok;
             ok = byPrefix->FindNext())
            names << byPrefix->Description();
        names.sort();
        EXPECT_EQ(names.join(u','), c.byPrefix) << c.asked.toStdString();
    }
}

TEST_F(Category, MaintenanceRefusedHalfWayChangesNothing)
{
    // Each step is refused at its last statement, after the earlier ones have run.
    const struct {
        const char *what, *trigger;
        qint32 loaded;
        std::function<void(ClCategory &)> run;
    } cases[] = {
        {"merge", "BEFORE DELETE ON T_CAT", 1, [](ClCategory &c) { c.Merge(2); }},
        {"to country", "BEFORE DELETE ON T_REZ_CAT_NDX", 1,
            [](ClCategory &c) { c.SetCountry(true); }},
        {"delete", "BEFORE DELETE ON T_CAT", 2, [](ClCategory &c) { c.Delete(); }},
    };
    // A snapshot of the three tables an operation may touch, joined into one text. The rows are
    // ordered so that two equal states give equal texts.
    const auto state = [&] {
        return listOf(QStringLiteral(
                   "SELECT ID & ':' & CatParent & ':' & LaenderCode FROM T_CAT ORDER BY ID"))
            + u'|'
            + listOf(QStringLiteral(
                "SELECT ID & ':' & CatID & ':' & CatPrimary FROM T_REZ_CAT_NDX ORDER BY ID, CatID"))
            + u'|'
            + listOf(QStringLiteral("SELECT ID & ':' & RezHerkunft FROM T_REZ_KOPF ORDER BY ID"));
    };
    for (const auto &c : cases) {
        // Plants the same rows for each case, so a case does not depend on what the one before it
        // did.
        emptyTables();
        addCat(1, QStringLiteral("Ziel"));
        addCat(2, QStringLiteral("Quelle"));
        addCat(3, QStringLiteral("Kind"), 2);
        addCat(4, QStringLiteral("Spanien"), 0, true);
        addRecipe(1, 4);
        addRecipe(2);
        link(1, 1, false, 1);
        link(1, 2, true, 2);
        link(2, 1, true, 1);
        const QString before = state();
        // RAISE(ABORT) makes SQLite refuse the statement but does not undo the earlier ones in the
        // same transaction. Restoring those is therefore up to the operation, which is what the
        // comparison below measures.
        testing_support::execSqlite(db->Name(),
            (QStringLiteral("CREATE TRIGGER refuse %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                    .arg(QLatin1String(c.trigger)))
                .toUtf8()
                .constData());
        auto obj = cat();
        ASSERT_TRUE(obj->LoadByID(c.loaded));
        EXPECT_THROW(c.run(*obj), dao::Error) << c.what;
        // Drops what the failed operation left pending in the object, so its release at the end of
        // the round writes nothing.
        obj->CancelChange();
        EXPECT_EQ(state(), before) << c.what;
        // Has to go before the next round: the trigger would refuse the deletes of emptyTables,
        // and a second one of the same name could not be created.
        testing_support::execSqlite(db->Name(), "DROP TRIGGER refuse");
    }
}

TEST_F(Category, ImportUpdateFindsOrCreatesInTheTarget)
{
    auto target = openCopy(QStringLiteral("target.db"));
    // Opens a gap at ID 2, so a category created in the target has a predictable number.
    target->Execute(QStringLiteral("DELETE FROM T_CAT WHERE ID=2"), dao::dbFailOnError);
    // Counted in a lambda called on the spot, so the recordset is released before the target is
    // written.
    const qint64 before = [&] {
        auto rs = target->OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM T_CAT"));
        return rs->Fields(0).Value().toLongLong();
    }();
    // Has a parent in the source, so the check further down can tell whether the import carries it
    // over.
    addCat(500, QStringLiteral("Neu im Quell"), idOf(QStringLiteral("Suppe")));

    auto existing = cat();
    ASSERT_TRUE(existing->LoadbyName(QStringLiteral("Salat")));
    const qint32 salat = existing->id();
    existing->setIsEdit(!existing->IsEdit()); // changed, yet found by name
    EXPECT_EQ(existing->ImportUpdate(*target), salat);

    auto fresh = cat();
    ASSERT_TRUE(fresh->LoadByID(500));
    // The row is numbered by the target's free IDs and not by its own 500, which means nothing
    // there.
    EXPECT_EQ(fresh->ImportUpdate(*target), 2); // the lowest free ID there
    auto rs
        = target->OpenRecordset(QStringLiteral("SELECT CatNameD, CatParent FROM T_CAT WHERE ID=2"));
    EXPECT_EQ(rs->Fields(0).Value().toString(), QStringLiteral("Neu im Quell"));
    // The parent is not carried over: its ID belongs to the source, so the new category starts at
    // the top level.
    EXPECT_EQ(rs->Fields(1).Value().toInt(), 0);
    rs = target->OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM T_CAT"));
    // Two imports but one additional row: Salat was matched by name and not inserted again.
    EXPECT_EQ(rs->Fields(0).Value().toLongLong(), before + 1);
    rs->Close();
    target->Close();
}

TEST_F(Category, FillListboxFilters)
{
    emptyTables();
    addCat(1, QStringLiteral("Suppe"), 0, false, 1, true, 1);
    addCat(2, QStringLiteral("Klar"), 1, false, 1, false);
    // The numbers after the flags are weekly plan levels, read as bits: 6 contains bit 2, while 1
    // for Suppe and 4 for Torte do not.
    addCat(3, QStringLiteral("Salat"), 0, false, 1, false, 6);
    addCat(4, QStringLiteral("Italien"), 0, true);
    addCat(5, QStringLiteral("Torte"), 0, false, 4, true, 4);
    addCat(6, QString(), 0);
    addRecipe(1);
    link(1, 2, true, 1);
    addBook(3, QStringLiteral("Buch"));

    const auto listed = [&](const ClCategory::ListFilter &f, ClCategory &obj) {
        fill::MemoryListSink list;
        // An entry left from an earlier fill. It would lead each expected text if the fill did not
        // clear the list first.
        list.addItem(QStringLiteral("alt"), 99);
        obj.FillListbox(list, f);
        QStringList names;
        for (const auto &item : list.items)
            names << item.text;
        return names.join(u',');
    };
    auto obj = cat();
    ASSERT_TRUE(obj->LoadByID(1));
    const auto filter
        = [](qint32 country, qint32 excluded, qint32 type, bool active, bool wp, qint32 mask) {
              ClCategory::ListFilter f;
              f.country = country;
              f.excludedID = excluded;
              f.type = type;
              f.activatedOnly = active;
              f.weeklyPlanOnly = wp;
              f.levelMask = mask;
              return f;
          };
    // Country 99 lists both kinds and marks countries with [Herkunft]. Category 6 has an empty
    // name and is left out here and below.
    EXPECT_EQ(listed(filter(99, 0, -1, false, false, 0), *obj),
        QStringLiteral("Suppe,Klar,Salat,Italien [Herkunft],Torte"));
    // An excluded ID of -1 stands for the loaded category, so Suppe is missing; country 1 gives
    // ordinary categories, as 0 does.
    EXPECT_EQ(listed(filter(1, -1, -1, false, false, 0), *obj), QStringLiteral("Klar,Salat,Torte"));
    EXPECT_EQ(listed(filter(-1, 0, -1, false, false, 0), *obj), QStringLiteral("Italien"));
    EXPECT_EQ(listed(filter(0, 0, 1, true, false, 0), *obj), QStringLiteral("Suppe"));
    EXPECT_EQ(listed(filter(0, 0, -1, false, true, 0), *obj), QStringLiteral("Suppe,Salat,Torte"));
    // A category passes when its level shares a bit with the mask: 6 & 2 is 2, but 1 & 2 and 4 & 2
    // are 0.
    EXPECT_EQ(listed(filter(0, 0, -1, false, true, 2), *obj), QStringLiteral("Salat"));
    ClCategory::ListFilter used;
    used.usedOnly = true;
    // Recipe 1 links Klar only; its parent Suppe is not listed as used in a flat list.
    EXPECT_EQ(listed(used, *obj), QStringLiteral("Klar"));
    used.cookbookID = 3;
    // The book exists but holds no recipe, so the same filter now leaves nothing.
    EXPECT_EQ(listed(used, *obj), QString());

    // Tree: roots filtered, their descendants shown whatever the filter.
    fill::MemoryTreeSink tree;
    obj->FillListbox(tree, filter(0, 0, -1, true, false, 0));
    EXPECT_EQ(tree.children(QString()), (QStringList {QStringLiteral("N1"), QStringLiteral("N5")}));
    // Klar is not activated, yet it appears because its root passed the filter.
    EXPECT_EQ(tree.children(QStringLiteral("N1")), QStringList {QStringLiteral("N2")});
    EXPECT_TRUE(tree.node(QStringLiteral("N1"))->sorted);
    // Used only: the used category with the path above it.
    ClCategory::ListFilter usedTree;
    usedTree.usedOnly = true;
    usedTree.primaryOnly = true;
    obj->FillListbox(tree, usedTree);
    // The two nodes are Klar and its parent Suppe, which is there just to carry it. The nodes of
    // the fill before must be gone.
    EXPECT_EQ(tree.nodes.size(), 2u);
    EXPECT_TRUE(tree.hasNode(QStringLiteral("N2")));
}

// Data entry offers the own categories: the level "Eigene" and every level filed below it,
// not the unclassified or imported ones; a level of its own lists its categories only.
TEST_F(Category, OwnCategoriesTakeInTheLevelsBelowTheOwnLevel)
{
    emptyTables();
    // Levels 8 and 6 hang below 1, and 7 hangs below 6. Level 11 belongs to the unclassified root
    // 0, and 12 and 13 name each other as parent.
    const char *levels[] = {"(8,'Menüfolge',1,True)", "(6,'Region',1,False)", "(7,'Land',6,False)",
        "(11,'Ungeordnet dazu',0,False)", "(12,'Kreis',13,False)", "(13,'Kreis',12,False)"};
    for (const char *row : levels)
        db->Execute(QStringLiteral("INSERT INTO T_CAT_TYPE (CatTypeID,CatTypeName,CatParentID,"
                                   "CatClassified) VALUES ")
                + QString::fromUtf8(row),
            dao::dbFailOnError);
    addCat(1, QStringLiteral("Eigenes"), 0, false, 1);
    addCat(2, QStringLiteral("Vorspeise"), 0, false, 8);
    addCat(3, QStringLiteral("Italien"), 0, true, 7);
    addCat(4, QStringLiteral("Aus Datei"), 0, false, 2);
    addCat(5, QStringLiteral("Offen"), 0, false, 11);
    addCat(6, QStringLiteral("Ring"), 0, false, 12);
    // Fills a plain list for level 1 with activated categories only, so the cases differ just in
    // country and in whether the levels below are taken in.
    const auto listed = [&](qint32 country, bool subLevels) {
        fill::MemoryListSink list;
        ClCategory::ListFilter f;
        f.country = country;
        f.type = 1;
        f.subLevels = subLevels;
        f.activatedOnly = true;
        cat()->FillListbox(list, f);
        QStringList names;
        for (const auto &item : list.items)
            names << item.text;
        return names.join(u',');
    };
    EXPECT_EQ(listed(0, true), QStringLiteral("Eigenes,Vorspeise"));
    // Reached over two steps, 7 to 6 to 1, so one round of direct sublevels would not be enough.
    EXPECT_EQ(listed(-1, true), QStringLiteral("Italien"));
    EXPECT_EQ(listed(0, false), QStringLiteral("Eigenes"));
    // Level by level: first 1, then its children 6 and 8, then 7 below 6.
    EXPECT_EQ(ClCategory::LevelWithSubLevels(*db, 1), (QList<qint32> {1, 6, 8, 7}));
    // The ring is left when 12 comes up a second time, so each level is listed once.
    EXPECT_EQ(ClCategory::LevelWithSubLevels(*db, 12), (QList<qint32> {12, 13}));
}

TEST_F(Category, TypeLevelsAndTheirTexts)
{
    emptyTables();
    // The rows cover the odd placements: 2 repeats a built-in number, 5 has parent -1, and 7 names
    // parent 9, whose row comes later in ID order.
    const struct {
        qint32 id, parent;
        const char *name;
    } levels[] = {{2, 0, "Doppelt"}, {5, -1, "Eigene Wurzel"}, {6, 1, "Unter Eigene"},
        {7, 9, "Eltern später"}, {9, 6, "Neun"}};
    for (const auto &l : levels)
        exec(QStringLiteral(
            "INSERT INTO T_CAT_TYPE (CatTypeID, CatTypeName, CatParentID) VALUES (%1, \"%2\", %3)")
                 .arg(l.id)
                 .arg(QString::fromUtf8(l.name))
                 .arg(l.parent));
    fill::MemoryTreeSink tree;
    auto obj = cat();
    obj->FillCatLevel(tree, true);
    // The built-in level 2 keeps its own text over "Doppelt". Parent -1 makes 5 a root. Level 7
    // falls back to T0 because 9 is not yet in the tree at its turn, while 9 itself finds 6
    // already there.
    const struct {
        const char *key, *parent, *text;
    } expected[] = {{"T0", "", "Ungeordnet"}, {"T1", "", "Eigene"}, {"T2", "T0", "Durch MM-Import"},
        {"T3", "T0", "Durch DB-Import"}, {"T5", "", "Eigene Wurzel"}, {"T6", "T1", "Unter Eigene"},
        {"T7", "T0", "Eltern später"}, {"T9", "T6", "Neun"}};
    ASSERT_EQ(tree.nodes.size(), std::size(expected));
    for (const auto &e : expected) {
        const auto *n = tree.node(QString::fromLatin1(e.key));
        // Stops the test on a missing key, since the next lines read through the pointer.
        ASSERT_TRUE(n) << e.key;
        EXPECT_EQ(n->parentKey, QString::fromLatin1(e.parent)) << e.key;
        EXPECT_EQ(n->text, QString::fromUtf8(e.text)) << e.key;
    }
    EXPECT_TRUE(tree.node(QStringLiteral("T6"))->expanded);
    // The same tree is filled again without the flag, and the built-in level now shows its name in
    // angle brackets.
    obj->FillCatLevel(tree, false);
    EXPECT_EQ(tree.node(QStringLiteral("T1"))->text, QStringLiteral("<Eigene>"));

    const struct {
        qint32 type;
        const char *text;
    } texts[]
        = {{0, "Ungeordnet"}, {3, "Durch DB-Import"}, {6, "Unter Eigene"}, {-1, "<undefiniert>"}};
    for (const auto &t : texts) {
        auto c = cat();
        // Starts from the empty category, so the level number can be set freely without a row in
        // the database behind it.
        c->LoadByID(0);
        c->setTypeID(t.type);
        EXPECT_EQ(c->TypeIDText(), QString::fromUtf8(t.text));
        c->CancelChange();
    }
}
