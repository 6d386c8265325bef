// The bulk changes of the "Management" pop-up on the search test collection, read back through
// the recipe class as the windows show them; the delete plan, the parent checks and the
// picture import.
#include "shell/RecipeActions.h"
#include "common/AppContext.h"
#include "common/DataChanges.h"
#include "common/ProgramGlobals.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Recordset.h"
#include "recipes/ClRecipe.h"
#include "recipes/RecipeHelpers.h"
#include "search/SearchTestDb.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>

using namespace shell;

namespace {

class RecipeActions : public SearchDb {
protected:
    void SetUp() override
    {
        SearchDb::SetUp();
        programGlobals().LastDataChange = QDateTime();
    }
    qint64 scalar(const QString &select)
    {
        auto rs = db->OpenRecordset(select, dao::dbOpenForwardOnly, dao::dbReadOnly);
        return rs->EOF() ? -1 : rs->Fields(0).Value().toLongLong();
    }
    QList<qint32> categoriesOf(qint32 id)
    {
        ClRecipe r;
        EXPECT_TRUE(r.LoadByID(id, 1, true));
        QList<qint32> ids;
        for (qint32 i = 1; i <= r.CatCount(); ++i)
            ids << r.CatID(i);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    QList<qint32> booksOf(qint32 id)
    {
        ClRecipe r;
        EXPECT_TRUE(r.LoadByID(id, 1, true));
        QList<qint32> ids;
        for (qint32 i = 1; i <= r.BookCount(); ++i)
            ids << r.BookID(i);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    bool stamped() const { return programGlobals().LastDataChange.isValid(); }
};

// A category goes to stored recipes that lack it (the first of a recipe becomes its main one),
// never twice and never to an id without a recipe; removing counts the links that went.
TEST_F(RecipeActions, AddsAndRemovesACategory)
{
    const BulkResult added = AddCategory(*db, {10, 2, 1, 999}, 10);
    ASSERT_TRUE(added.ok) << added.error.toStdString();
    EXPECT_EQ(added.count, 2);
    EXPECT_TRUE(stamped());
    EXPECT_EQ(categoriesOf(10), (QList<qint32> {10}));
    EXPECT_EQ(categoriesOf(2), (QList<qint32> {10, 20}));
    EXPECT_EQ(categoriesOf(1), (QList<qint32> {10, 20}));
    EXPECT_NE(scalar(QStringLiteral("SELECT CatPrimary FROM T_REZ_CAT_NDX WHERE ID=10")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT No FROM T_REZ_CAT_NDX WHERE ID=10")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT CatPrimary FROM T_REZ_CAT_NDX WHERE ID=2 AND "
                                    "CatID=10")),
        0);
    // Recipe 1 already had two: the next number.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_REZ_CAT_NDX WHERE ID=2 AND "
                                    "CatPrimary<>0")),
        1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_REZ_CAT_NDX WHERE ID=999")), 0);

    programGlobals().LastDataChange = QDateTime();
    const BulkResult removed = RemoveCategory(*db, {1, 2, 10, 5}, 10);
    EXPECT_EQ(removed.count, 3);
    EXPECT_TRUE(stamped());
    EXPECT_EQ(categoriesOf(10), QList<qint32> {});
    EXPECT_EQ(categoriesOf(1), (QList<qint32> {20}));
}

// Utensils have no unique key in the link table: adding twice must not make a second link.
TEST_F(RecipeActions, AddsAUtensilOnce)
{
    EXPECT_EQ(AddUtensil(*db, {1, 5, 10}, 100).count, 2);
    EXPECT_EQ(AddUtensil(*db, {1, 5, 10}, 100).count, 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_REZ_GERAET WHERE GeraetID=100")), 4);
    EXPECT_EQ(RemoveUtensil(*db, {1, 2, 9}, 100).count, 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_REZ_GERAET WHERE GeraetID=100")), 2);
}

// Cookbooks go through the recipe class: each changed recipe is saved with a new change date.
TEST_F(RecipeActions, AddsAndRemovesACookbook)
{
    FixedClock clock(QDateTime(QDate(2026, 3, 4), QTime(10, 30)));
    const qint64 before = scalar(QStringLiteral("SELECT Fingerprint1 FROM T_REZ_KOPF WHERE ID=1"));
    const BulkResult added = AddCookbook(*db, {1, 2, 9, 999}, 3);
    EXPECT_EQ(added.count, 2);
    EXPECT_EQ(added.changed, (QList<qint32> {1, 2}));
    EXPECT_EQ(booksOf(1), (QList<qint32> {1, 3}));
    EXPECT_EQ(booksOf(9), (QList<qint32> {3}));
    EXPECT_NE(scalar(QStringLiteral("SELECT Fingerprint1 FROM T_REZ_KOPF WHERE ID=1")), before);

    const BulkResult removed = RemoveCookbook(*db, {1, 2, 5}, 1);
    EXPECT_EQ(removed.count, 2);
    EXPECT_TRUE(stamped());
    EXPECT_EQ(booksOf(1), (QList<qint32> {3}));
    EXPECT_EQ(booksOf(2), (QList<qint32> {2, 3}));
}

// The progress display lets events run after every recipe. The windows hear of the saved
// recipes once, after the run: each hearing refills their lists and counts the recipes anew,
// which after every recipe of a large collection took most of the run's time.
TEST_F(RecipeActions, WindowsHearOfABulkChangeOnceAfterTheRun)
{
    QCoreApplication::processEvents();
    AppContext &app = appContext();
    const bool mainWindowLoaded = app.MainWindowLoaded;
    app.MainWindowLoaded = true; // status reports let events run, as with the main window open
    bool running = false;
    int heard = 0;
    int heardDuringRun = 0;
    QObject listener;
    QObject::connect(
        &DataChanges::instance(), &DataChanges::changed, &listener, [&](ListedData what) {
            if (what != ListedData::Recipes)
                return;
            ++heard;
            heardDuringRun += running ? 1 : 0;
        });
    running = true;
    const BulkResult added = AddCookbook(*db, {1, 2, 9}, 3);
    running = false;
    app.MainWindowLoaded = mainWindowLoaded;
    QCoreApplication::processEvents();
    EXPECT_EQ(added.count, 2); // 9 is in the cookbook already
    EXPECT_EQ(heardDuringRun, 0);
    EXPECT_EQ(heard, 1);
}

// Origin (only where undefined, or everywhere), language and literature source each count
// what changed and stamp the change time.
TEST_F(RecipeActions, SetsOriginLanguageAndSource)
{
    struct Case {
        const char *what;
        std::function<BulkResult()> run;
        qint32 count;
        const char *check;
        qint64 expected;
    };
    const Case cases[] = {
        {"origin where undefined",
            [this] {
                return SetOrigin(*db, {1, 9, 10}, 50, false);
            },
            2, "SELECT COUNT(*) FROM T_REZ_KOPF WHERE RezHerkunft=50", 2},
        {"origin everywhere",
            [this] {
                return SetOrigin(*db, {1, 9, 10}, 50, true);
            },
            3, "SELECT RezHerkunft FROM T_REZ_KOPF WHERE ID=1", 50},
        {"language",
            [this] {
                return SetLanguage(*db, {1, 2, 3}, 1);
            },
            2, "SELECT COUNT(*) FROM T_REZ_KOPF WHERE RezSprache=1", 3},
        {"source",
            [this] {
                return SetSource(*db, {1, 9, 5}, 8);
            },
            2, "SELECT COUNT(*) FROM T_REZ_KOPF WHERE RezQuelleID=8", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        programGlobals().LastDataChange = QDateTime();
        const BulkResult result = c.run();
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        EXPECT_EQ(result.count, c.count);
        EXPECT_TRUE(stamped());
        EXPECT_EQ(scalar(QString::fromLatin1(c.check)), c.expected);
    }
    ClRecipe shown;
    ASSERT_TRUE(shown.LoadByID(9, 1, true));
    EXPECT_EQ(shown.SourcebookID(), 8);
}

// The generic test saves recipes whose stored flag is wrong either way and never templates.
TEST_F(RecipeActions, GenericTestCountsChangesEitherWay)
{
    // Complete, but stored as generic.
    recipe(11, QStringLiteral("Vollständig"), QStringLiteral("RezYield=4;Generic=1"));
    sql(QStringLiteral("INSERT INTO T_REZ_ANWEIS (ID,No,AnwText) VALUES (11,1,'Kochen')"));
    sql(QStringLiteral("INSERT INTO T_REZ_CAT_NDX (ID,CatID,CatPrimary,No) VALUES (11,10,-1,1)"));
    sql(QStringLiteral("INSERT INTO T_REZ_ZUTAT (ID,No,ZutText,ZutAnz,ZutEinh) VALUES "
                       "(11,1,'Mehl',200,0)"));
    const GenericTestResult result = TestGeneric(*db, {5, 6, 8, 11, 999});
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.count, 2);
    EXPECT_EQ(result.becameGeneric, QList<qint32> {5});
    EXPECT_EQ(scalar(QStringLiteral("SELECT Generic FROM T_REZ_KOPF WHERE ID=5")) != 0, true);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Generic FROM T_REZ_KOPF WHERE ID=11")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Generic FROM T_REZ_KOPF WHERE ID=6")), 0);
}

// Links are found whatever the number of marked recipes; a recipe used only by another marked
// recipe may go with it.
TEST_F(RecipeActions, PlansADeletionAroundLinks)
{
    sql(QStringLiteral("INSERT INTO T_REZ_ZUTAT (ID,No,ZutText,ZutRezept,ZutBLSID) VALUES "
                       "(2,3,'Apfelkuchen',-1,1)"));
    sql(QStringLiteral("INSERT INTO T_MENU_GANG (MenuID,GangNr,RezID,WeinID) VALUES (1,1,5,0)"));
    const DeletionPlan blocked = PlanDeletion(*db, {1, 5, 9});
    EXPECT_EQ(blocked.usedBy, QStringLiteral("2"));
    EXPECT_EQ(blocked.inMenus, QStringLiteral("5"));
    EXPECT_EQ(blocked.deletable, QStringLiteral("9"));
    EXPECT_EQ(blocked.linkedList(), QStringLiteral("2,5"));
    EXPECT_GT(blocked.blocked, 0);

    const DeletionPlan together = PlanDeletion(*db, {1, 2, 9});
    EXPECT_EQ(together.blocked, 0);
    EXPECT_EQ(together.deletable, QStringLiteral("1,2,9"));

    EXPECT_EQ(MarkedCount(QString()), 0);
    EXPECT_EQ(MarkedCount(QStringLiteral("4,5,6")), 3);
}

// A parent may be neither the recipe itself nor one of its descendants; stored circles end.
TEST_F(RecipeActions, RefusesCircularParents)
{
    recipe(12, QStringLiteral("Enkel"), QStringLiteral("RezParent=4"));
    recipe(13, QStringLiteral("Kreis A"), QStringLiteral("RezParent=14"));
    recipe(14, QStringLiteral("Kreis B"), QStringLiteral("RezParent=13"));
    const struct {
        qint32 recipe, parent;
        bool refused;
    } cases[] = {{3, 3, true}, {3, 4, true}, {3, 12, true}, {4, 1, false}, {12, 3, false},
        {1, 13, false}, {13, 14, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.recipe << " <- " << c.parent);
        EXPECT_EQ(!recipes::ParentRefusal(*db, c.recipe, c.parent).isEmpty(), c.refused);
    }
    const std::pair<const char *, qint32> answers[] = {
        {"12", 12}, {" 7abc", 7}, {"abc", 0}, {"", 0}, {"-5", 0}, {"12,7", 12}, {"99999999999", 0}};
    for (const auto &[text, id] : answers)
        EXPECT_EQ(recipes::ParseParentId(QString::fromLatin1(text)), id) << text;
}

// Picture files named "... [id]." of listed recipes become their first picture, stored as an
// attachment; other files are passed over, unreadable ones named.
TEST_F(RecipeActions, ImportsPicturesFromAFolder)
{
    const QString folder = path(QStringLiteral("pictures"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(folder + QStringLiteral("/Apfelkuchen [1].png")));
    ASSERT_TRUE(image.save(folder + QStringLiteral("/Suppe [5].png")));
    ASSERT_TRUE(image.save(folder + QStringLiteral("/Fremd [9].png")));
    ASSERT_TRUE(image.save(folder + QStringLiteral("/ohne Nummer.png")));
    QFile broken(folder + QStringLiteral("/Kaputt [2].jpg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("kein Bild");
    broken.close();
    QFile png(folder + QStringLiteral("/Suppe [5].png"));
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    const QByteArray bytes = png.readAll();

    // Recipe 1 has two pictures: the first is replaced, the second stays.
    QImage blue(4, 4, QImage::Format_RGB32), green(4, 4, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    green.fill(Qt::green);
    QByteArray first, second;
    {
        QBuffer b1(&first), b2(&second);
        b1.open(QIODevice::WriteOnly);
        b2.open(QIODevice::WriteOnly);
        blue.save(&b1, "BMP");
        green.save(&b2, "PNG");
        ClRecipe cake;
        ASSERT_TRUE(cake.LoadByID(1, 1));
        cake.setPicture(1, first);
        cake.setPicture(2, second);
        ASSERT_TRUE(cake.Save());
    }
    const PictureImportResult result = ImportPictures(*db, folder, {1, 2, 5});
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.count, 2);
    EXPECT_EQ(result.skipped, QStringList {QStringLiteral("Kaputt [2].jpg")});
    ClRecipe soup;
    ASSERT_TRUE(soup.LoadByID(5, 1, true));
    ASSERT_EQ(soup.PictureCount(), 1);
    EXPECT_EQ(soup.Picture(1), bytes);
    ClRecipe cake;
    ASSERT_TRUE(cake.LoadByID(1, 1, true));
    ASSERT_EQ(cake.PictureCount(), 2);
    EXPECT_EQ(cake.Picture(1), bytes);
    EXPECT_EQ(cake.Picture(2), second);
    EXPECT_EQ(result.sizeDifference, first.size() - 2 * bytes.size());

    const std::pair<const char *, qint32> names[] = {{"Kuchen [17].jpg", 17}, {"[3].png", 3},
        {"a [b] [4].gif", 4}, {"Kuchen [17]jpg", 0}, {"Kuchen 17.jpg", 0}, {"x [0].png", 0}};
    for (const auto &[name, id] : names)
        EXPECT_EQ(PictureFileRecipeId(QString::fromLatin1(name)), id) << name;
}

} // namespace
