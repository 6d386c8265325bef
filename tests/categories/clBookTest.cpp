#include "common/CategoryTestDb.h"

#include "categories/clBook.h"
#include "common/DataChanges.h"
#include "common/FillSink.h"
#include "common/TestFiles.h"
#include "platform/clock/Clock.h"

#include <QCoreApplication>

using testing_support::CategoryDbTest;

namespace {

class Cookbook : public CategoryDbTest {
protected:
    void SetUp() override
    {
        CategoryDbTest::SetUp();
        emptyTables();
        ActiveCookbook().SetDB(*db);
        ActiveCookbook().LoadByID(clBook::kBaseBook);
    }
    void TearDown() override
    {
        ActivateBaseCookbook();
        CategoryDbTest::TearDown();
    }
    std::unique_ptr<clBook> book()
    {
        auto b = std::make_unique<clBook>();
        b->SetDB(*db);
        return b;
    }
    QString texts(const fill::MemoryListSink &list)
    {
        QStringList out;
        for (const auto &i : list.items)
            out << QStringLiteral("%1=%2").arg(i.text).arg(i.id);
        return out.join(u',');
    }
};

} // namespace

TEST_F(Cookbook, SpecialAndStoredBooksLoad)
{
    const struct {
        qint32 id;
        bool result;
        const char *title;
    } cases[] = {
        {0, true, "Basiskochbuch"},
        {-1, true, "[Neu/Undefiniert - Fehler!]"},
        {-2, true, "[Doppelte Rezepte]"},
        {-3, true, "[Rezept-Papierkorb]"},
        {4711, false, "Unbekanntes Kochbuch #4711"},
    };
    for (const auto &c : cases) {
        auto b = book();
        EXPECT_EQ(b->LoadByID(c.id), c.result) << c.id;
        EXPECT_EQ(b->Title(), QString::fromUtf8(c.title));
        EXPECT_EQ(b->DateCreated(), clBook::ZeroDate());
        EXPECT_EQ(b->GetBookName(c.id), QString::fromUtf8(c.title));
    }
    addBook(7, QStringLiteral("Sommer"));
    auto b = book();
    ASSERT_TRUE(b->LoadByID(7));
    EXPECT_EQ(b->DateCreated(), clBook::ZeroDate()); // a stored Null stays "no date"
    b->setTitle(QStringLiteral("Sommerküche"));
    EXPECT_TRUE(b->LoadByID(7)); // the same book: the edit stays
    EXPECT_EQ(b->Title(), QStringLiteral("Sommerküche"));
    EXPECT_TRUE(b->IsChanged());
}

TEST_F(Cookbook, SaveWritesNewIdsAndDates)
{
    FixedClock clock(QDateTime(QDate(2026, 5, 1), QTime(10, 0)));
    addBook(3, QStringLiteral("Alt"));
    auto b = book();
    b->setTitle(QStringLiteral("Neu"));
    b->setDescription(QStringLiteral("Frisch"));
    b->Save();
    EXPECT_EQ(b->id(), 4);
    EXPECT_FALSE(b->IsChanged());
    auto rs = db->OpenRecordset(
        QStringLiteral("SELECT BuchDatum, BuchModifiziert FROM T_BUCH WHERE ID=4"));
    EXPECT_EQ(rs->Fields(0).Value().toDateTime(), QDateTime(QDate(2026, 5, 1), QTime(10, 0)));
    rs->Close();

    // A book read with no dates is written back without inventing one.
    auto old = book();
    ASSERT_TRUE(old->LoadByID(3));
    old->setDescription(QStringLiteral("geändert"));
    old->Save();
    EXPECT_EQ(
        intOf(QStringLiteral("SELECT COUNT(*) FROM T_BUCH WHERE ID=3 AND BuchDatum Is Null")), 1);
    EXPECT_EQ(textOf(QStringLiteral("SELECT BuchBeschreib FROM T_BUCH WHERE ID=3")),
        QStringLiteral("geändert"));
}

TEST_F(Cookbook, LoadByNameMatchesTitlesLiterally)
{
    addBook(1, QStringLiteral("Omas Küche"));
    addBook(2, QStringLiteral("Top 10 [Best]"));
    const struct {
        QString name;
        qint32 id;
    } cases[] = {
        {QStringLiteral("omas küche"), 1},
        {QStringLiteral("OMAS KÜCHE"), 1},
        {QStringLiteral("Omas*"), clBook::kNoBook},
        {QStringLiteral("Top 10 [Best]"), 2},
        {QStringLiteral("Top #0 [Best]"), clBook::kNoBook},
        {QStringLiteral("Omas \"Küche\""), clBook::kNoBook},
    };
    for (const auto &c : cases) {
        auto b = book();
        EXPECT_EQ(b->LoadbyName(c.name, true), c.id) << c.name.toStdString();
        EXPECT_EQ(b->id(), clBook::kNoBook); // idOnly leaves the object alone
        EXPECT_EQ(b->LoadbyName(c.name, false), c.id);
    }
}

TEST_F(Cookbook, RecipeCounts)
{
    addBook(1, QStringLiteral("Eins"));
    addRecipe(1);
    addRecipe(2, 0, 0, 1); // template
    addRecipe(3, 0, -1); // recycle bin
    addRecipe(4);
    bookLink(1, 1);
    bookLink(1, 1); // linked twice, counted once
    bookLink(2, 1);
    bookLink(3, 1);
    bookLink(4, -2);
    auto b = book();
    const struct {
        qint32 id, count;
    } cases[] = {{0, 3}, {-3, 1}, {-2, 1}, {1, 2}, {-1, 0}, {-7, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(b->RezCount(c.id), c.count) << c.id;
    ASSERT_TRUE(b->LoadByID(1));
    EXPECT_EQ(b->RezCount(), 2);
}

TEST_F(Cookbook, IndexWalksTheStoredBooks)
{
    for (const qint32 id : {4, 1, 3})
        addBook(id, QStringLiteral("Buch %1").arg(id));
    auto b = book();
    ASSERT_EQ(b->Count(), 3);
    QStringList ids;
    for (qint32 i = 1; i <= b->Count(); ++i)
        ids << QString::number(b->Index(i).id());
    EXPECT_EQ(ids.join(u','), QStringLiteral("1,3,4"));
    EXPECT_EQ(b->Index(-3).Title(), QStringLiteral("[Rezept-Papierkorb]"));
    ASSERT_TRUE(b->LoadByID(3));
    b->SetIndex(5);
    EXPECT_EQ(b->id(), 3);
    b->SetIndex(1);
    EXPECT_EQ(b->id(), 1);
    addBook(9, QStringLiteral("Später"));
    ASSERT_TRUE(b->LoadByID(9)); // not in the cached list yet: read directly
    EXPECT_EQ(b->Title(), QStringLiteral("Später"));
}

// The active cookbook lives for the whole run: a cookbook made or deleted through another
// object is in its list at once, and the windows listing cookbooks hear of it once.
TEST_F(Cookbook, ListsReadBeforeAWriteAreReadAgain)
{
    addBook(1, QStringLiteral("Eins"));
    ASSERT_EQ(ActiveCookbook().Count(), 1);
    QCoreApplication::processEvents(); // what earlier writes noted
    QList<ListedData> heard;
    const QMetaObject::Connection c = QObject::connect(
        &DataChanges::instance(), &DataChanges::changed, [&](ListedData what) { heard << what; });
    auto made = book();
    made->setTitle(QStringLiteral("Kuchen"));
    made->setDescription(QStringLiteral("Backwerk"));
    made->Save();
    auto other = book();
    other->setTitle(QStringLiteral("Suppen"));
    other->setDescription(QStringLiteral("Töpfe"));
    other->Save();
    ASSERT_EQ(ActiveCookbook().Count(), 3);
    EXPECT_EQ(ActiveCookbook().Index(3).Title(), QStringLiteral("Suppen"));
    ASSERT_TRUE(made->Delete(false) == 0);
    EXPECT_EQ(ActiveCookbook().Count(), 2);
    EXPECT_TRUE(heard.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, QList<ListedData> {ListedData::Cookbooks});
    QObject::disconnect(c);
}

TEST_F(Cookbook, BookListsKeepOrChooseTheSelection)
{
    fill::MemoryListSink list;
    auto b = book();
    b->GetBooklist2List(list, true);
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.selected, -1);
    b->GetBooklist2List(list, false);
    EXPECT_EQ(texts(list), QStringLiteral("Basiskochbuch=0"));
    EXPECT_EQ(list.selected, 0);

    addBook(2, QStringLiteral("Zwei"));
    addBook(5, QStringLiteral("Fünf"));
    addRecipe(1, 0, -1);
    addRecipe(2);
    bookLink(2, -2);
    ActiveCookbook().LoadByID(5);
    list.clear();
    b = book(); // a fresh object reads the list again
    b->GetBooklist2List(list, false);
    EXPECT_EQ(texts(list),
        QStringLiteral("Basiskochbuch=0,[Doppelte Rezepte]=-2,"
                       "[Rezept-Papierkorb]=-3,Zwei=2,Fünf=5"));
    EXPECT_EQ(list.itemData(list.selected), 5); // the active cookbook

    list.setSelectedIndex(2); // the recycle bin stays chosen while it holds recipes
    b->GetBooklist2List(list, false);
    EXPECT_EQ(list.itemData(list.selected), -3);
    exec(QStringLiteral("UPDATE T_REZ_KOPF SET FlagDeleted=0"));
    b->GetBooklist2List(list, false);
    EXPECT_EQ(list.selected, 0);
}

TEST_F(Cookbook, DeleteMovesOnlyExclusiveRecipesToTheBin)
{
    addBook(1, QStringLiteral("Weg"));
    addBook(2, QStringLiteral("Bleibt"));
    for (int r = 1; r <= 4; ++r)
        addRecipe(r);
    bookLink(1, 1); // only here
    bookLink(1, 1);
    bookLink(2, 1); // also in book 2
    bookLink(2, 2);
    bookLink(3, 2);
    auto b = book();
    ASSERT_TRUE(b->LoadByID(1));
    EXPECT_EQ(b->Delete(true), 1);
    EXPECT_EQ(b->id(), clBook::kNoBook);
    EXPECT_EQ(listOf(QStringLiteral("SELECT ID FROM T_REZ_KOPF WHERE FlagDeleted<>0")),
        QStringLiteral("1"));
    EXPECT_EQ(
        listOf(QStringLiteral("SELECT RezID & \":\" & BuchID FROM T_REZ_KOCHBUCH ORDER BY RezID")),
        QStringLiteral("2:2,3:2"));
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_BUCH")), 1);

    for (const qint32 special : {0, -3, -2}) {
        ASSERT_TRUE(b->LoadByID(special));
        EXPECT_EQ(b->Delete(true), 0);
    }
    ASSERT_TRUE(b->LoadByID(2));
    EXPECT_EQ(b->Delete(false), 0);
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE FlagDeleted<>0")), 1);
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOCHBUCH")), 0);
}

TEST_F(Cookbook, FailedDeleteChangesNothing)
{
    addBook(1, QStringLiteral("Weg"));
    addRecipe(1);
    bookLink(1, 1);
    db->TableDefs().Delete(QStringLiteral("T_REZ_KOCHBUCH")); // the link step fails
    auto b = book();
    ASSERT_TRUE(b->LoadByID(1));
    EXPECT_THROW(b->Delete(true), dao::Error);
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_BUCH")), 1);
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE FlagDeleted<>0")), 0);
}

TEST_F(Cookbook, MoveRefusedHalfWayKeepsEveryLink)
{
    addBook(1, QStringLiteral("A"));
    addBook(2, QStringLiteral("B"));
    for (int r = 1; r <= 3; ++r) {
        addRecipe(r);
        bookLink(r, 1);
    }
    bookLink(2, 2);
    // The duplicate link goes first; moving the others is refused afterwards.
    testing_support::execSqlite(db->Name(),
        "CREATE TRIGGER refuse BEFORE UPDATE ON T_REZ_KOCHBUCH "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const QString links
        = QStringLiteral("SELECT BuchID & ':' & RezID FROM T_REZ_KOCHBUCH ORDER BY BuchID, RezID");
    const QString before = listOf(links);
    auto a = book();
    ASSERT_TRUE(a->LoadByID(1));
    EXPECT_THROW(a->Move(2), dao::Error);
    EXPECT_EQ(listOf(links), before);
    testing_support::execSqlite(db->Name(), "DROP TRIGGER refuse");
}

TEST_F(Cookbook, MoveAndCopyKeepEveryRecipeReachable)
{
    addBook(1, QStringLiteral("A"));
    addBook(2, QStringLiteral("B"));
    for (int r = 1; r <= 4; ++r) {
        addRecipe(r);
        bookLink(r, 1);
    }
    bookLink(2, 2);
    bookLink(3, 2);
    auto a = book();
    ASSERT_TRUE(a->LoadByID(1));

    auto copyTarget = openCopy(QStringLiteral("copy.db"));
    std::swap(db, copyTarget);
    emptyTables();
    std::swap(db, copyTarget);
    EXPECT_EQ(a->AddToNewBook(2), 2); // recipes 1 and 4; 2 and 3 are there already
    EXPECT_EQ(a->AddToNewBook(2), 0);
    EXPECT_EQ(
        listOf(QStringLiteral("SELECT RezID FROM T_REZ_KOCHBUCH WHERE BuchID=2 ORDER BY RezID")),
        QStringLiteral("1,2,3,4"));
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOCHBUCH WHERE BuchID=1")), 4);

    exec(QStringLiteral("DELETE FROM T_REZ_KOCHBUCH WHERE BuchID=2 AND RezID IN (1,4)"));
    a->Move(2);
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOCHBUCH WHERE BuchID=1")), 0);
    EXPECT_EQ(
        listOf(QStringLiteral("SELECT RezID FROM T_REZ_KOCHBUCH WHERE BuchID=2 ORDER BY RezID")),
        QStringLiteral("1,2,3,4"));
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_BUCH WHERE ID=1")), 1);
    a->Move(1); // onto itself: nothing
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOCHBUCH")), 4);

    // Copying works on the database the object is bound to.
    auto other = std::make_unique<clBook>();
    other->SetDB(*copyTarget);
    copyTarget->Execute(QStringLiteral("INSERT INTO T_REZ_KOCHBUCH (RezID, BuchID) VALUES (8, 6)"));
    ASSERT_FALSE(other->LoadByID(6));
    EXPECT_EQ(other->AddToNewBook(7), 1);
    auto rs = copyTarget->OpenRecordset(
        QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOCHBUCH WHERE BuchID=7"));
    EXPECT_EQ(rs->Fields(0).Value().toInt(), 1);
    rs->Close();
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOCHBUCH WHERE BuchID=7")), 0);
    copyTarget->Close();
}

TEST_F(Cookbook, ImportUpdateFindsTheTitleInAnyCase)
{
    auto target = openCopy(QStringLiteral("target.db"));
    target->Execute(QStringLiteral("DELETE FROM T_BUCH"));
    target->Execute(QStringLiteral("INSERT INTO T_BUCH (ID, BuchTitel) VALUES (8, \"SOMMER\")"));
    addBook(1, QStringLiteral("Sommer"));
    addBook(2, QStringLiteral("Winter"));
    auto b = book();
    ASSERT_TRUE(b->LoadByID(1));
    EXPECT_EQ(b->ImportUpdate(*target), 8);
    b->SetDB(*db);
    ASSERT_TRUE(b->LoadByID(2));
    EXPECT_EQ(b->ImportUpdate(*target), 9);
    auto rs = target->OpenRecordset(QStringLiteral("SELECT BuchTitel FROM T_BUCH WHERE ID=9"));
    EXPECT_EQ(rs->Fields(0).Value().toString(), QStringLiteral("Winter"));
    rs->Close();
    target->Close();
}
