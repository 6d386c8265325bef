// Menus in CookML documents: read, linked to recipes of the work database and stored; in a
// reviewing run only after the recipes were transferred.
#include "MenuTestDb.h"

#include "common/GoldenFile.h"
#include "import/ImportLookup.h"
#include "import/ImportSession.h"
#include "menus/ClMenu.h"
#include "menus/CookMLMenus.h"

using namespace testing_support;

namespace {

class CookMLMenus : public MenuDb {
protected:
    void SetUp() override
    {
        MenuDb::SetUp();
        if (IsSkipped())
            return;
        addRecipe(1, QStringLiteral("Gänsebraten vom Hof"));
        exec(QStringLiteral(
            "UPDATE T_REZ_KOPF SET Fingerprint1=1234, Fingerprint2=5678 WHERE ID=1"));
        addRecipe(2, QStringLiteral("Kartoffelklöße"), 0, 8);
        addRecipe(3, QStringLiteral("Apfel"), 0, 2, QStringLiteral("Bratapfel im Schlafrock"));
        addRecipe(4, QStringLiteral("Kartoffelsalat"));
    }
    // Reads the fixture; temp: as a run that writes a temporary database.
    QStringList read(bool temp, ImportSession &session)
    {
        session.MenuDatabase = db.get();
        session.CookMLMenuHook = menus::ReadCookMLMenu;
        session.TempDBMode = temp;
        session.BeginRun();
        session.ReadStream(readFixture(QStringLiteral("import/cookml-menus.cml")),
            QStringLiteral("cookml-menus.cml"), [](ImportedRecipe &, const QString &) {});
        return session.FileReport();
    }
    // The stored menus as text; the import day stands as "heute".
    QByteArray dump()
    {
        QString out;
        auto ids = db->OpenRecordset(
            QStringLiteral("SELECT MenuID FROM T_MENU_KOPF ORDER BY MenuID"), dao::dbOpenSnapshot);
        for (; !ids->EOF(); ids->MoveNext()) {
            ClMenu m;
            m.SetDB(*db);
            EXPECT_TRUE(m.Loadr(ids->Fields(0).Value().toInt()));
            const QDate date = m.MenuDate().date();
            out += QStringLiteral("Menü: %1 | Ordner %2 | %3 Personen | %4\n")
                       .arg(m.Title())
                       .arg(m.Tree())
                       .arg(m.Yield())
                       .arg(date == Clock::Today() ? QStringLiteral("heute")
                                                   : date.toString(Qt::ISODate));
            out += QStringLiteral("  Vorderseite: %1\n  Rückseite: %2\n")
                       .arg(m.Description(), m.Notices());
            for (qint32 i = 1; i <= m.CoursesCount(); ++i)
                out += QStringLiteral("  %1. %2 | Rezept %3 | %4 | %5%6\n")
                           .arg(i)
                           .arg(m.CourseTitle(i))
                           .arg(m.CourseRezID(i))
                           .arg(m.CourseYield(i))
                           .arg(m.CourseDesc(i))
                           .arg(m.CourseDivider(i) ? QStringLiteral(" | Kommentar") : QString());
        }
        return out.toUtf8();
    }
};

TEST_P(CookMLMenus, MenusImportAsExpected)
{
    DatabaseImportLookup lookup(*db);
    ImportSession session(lookup);
    const QStringList report = read(false, session);
    EXPECT_TRUE(matchesGolden(dump(), QStringLiteral("import/cookml-menus.menus.txt")));
    const QString all = report.join(u'\n');
    EXPECT_TRUE(all.contains(QStringLiteral("\"/MENU/GUESTS\""))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("\"2018-13-01\" ist kein gültiges Datum")))
        << all.toStdString();
}

TEST_P(CookMLMenus, ReviewingRunStoresMenusOnlyAfterTheTransfer)
{
    exec(QStringLiteral("DELETE FROM T_REZ_KOPF WHERE ID=2"));
    DatabaseImportLookup lookup(*db);
    ImportSession session(lookup);
    read(true, session);
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_MENU_KOPF")), 0);
    ASSERT_EQ(session.PendingMenus.size(), 3);

    // The transfer brings the recipe the courses name; the menus link to it.
    addRecipe(9, QStringLiteral("Kartoffelklöße"), 0, 8);
    menus::StoreKeptCookMLMenus(session, *db);
    EXPECT_TRUE(session.PendingMenus.isEmpty());
    EXPECT_EQ(listOf(QStringLiteral("SELECT MenuTitle FROM T_MENU_KOPF ORDER BY MenuID")),
        QStringLiteral("Weihnachtsessen,Silvester,Alltag"));
    EXPECT_EQ(listOf(QStringLiteral("SELECT DISTINCT RezID FROM T_MENU_GANG WHERE RezID=9")),
        QStringLiteral("9"));
}

MENU_BACKENDS(CookMLMenus);

} // namespace
