// The guest history: the menus one address attended, newest first, each served recipe once
// per menu, separator lines left out.
#include "MenuTestDb.h"

#include "menus/GuestHistory.h"

#include <QDateTime>

using namespace testing_support;

namespace {

// Proves the order, filtering and de-duplication of the rows LoadGuestHistory returns for one
// address. The fixture's methods write menu headers, courses and guests straight into the tables,
// so no menu class takes part in preparing the data. The single test stores three menus, asks for
// address 7 and compares the joined row keys before it looks at single fields. MenuDb gives each
// run an empty schema, so the fixed ids cannot clash.
class GuestHistory : public MenuDb {
protected:
    void menu(qint32 id, const QString &title, const QString &date)
    {
        // The date sits between # signs, month first. The title goes in unescaped, so it must not
        // contain an apostrophe.
        exec(QStringLiteral("INSERT INTO T_MENU_KOPF (MenuID,MenuTitle,MenuTree,MenuDatum) "
                            "VALUES (%1,'%2',0,#%3#)")
                 .arg(id)
                 .arg(title, date));
    }
    void course(qint32 menuId, qint32 number, qint32 recipe, const QString &title)
    {
        exec(QStringLiteral("INSERT INTO T_MENU_GANG (MenuID,GangNr,RezID,TitelAlternativ,WeinID) "
                            "VALUES (%1,%2,%3,'%4',0)")
                 .arg(menuId)
                 .arg(number)
                 .arg(recipe)
                 .arg(title));
    }
    void guest(qint32 menuId, qint32 number, qint32 address, const QString &note)
    {
        exec(QStringLiteral("INSERT INTO T_MENU_GAST (MenuID,No,AdressID,Notiz) VALUES "
                            "(%1,%2,%3,'%4')")
                 .arg(menuId)
                 .arg(number)
                 .arg(address)
                 .arg(note));
    }
};

} // namespace

TEST_P(GuestHistory, NewestMenuFirstEachRecipeOncePerMenu)
{
    menu(1, QStringLiteral("Geburtstag"), QStringLiteral("03/14/2024"));
    course(1, 1, 10, QStringLiteral("Suppe"));
    // Recipe 0 makes this course a separator, which must leave no key.
    course(1, 2, 0, QStringLiteral("-----"));
    course(1, 3, 11, QStringLiteral("Braten"));
    course(1, 4, 10, QStringLiteral("Suppe nochmal"));
    guest(1, 1, 7, QStringLiteral("vegetarisch"));
    // The same address a second time in menu 1 must neither double its rows nor replace the first
    // note.
    guest(1, 2, 7, QStringLiteral("doppelt eingetragen"));
    menu(2, QStringLiteral("Hochzeit"), QStringLiteral("06/01/2025 18:30:00"));
    course(2, 1, 12, QString());
    course(2, 2, 11, QStringLiteral("Braten"));
    guest(2, 1, 7, QStringLiteral(" "));
    // This is the newest menu, but address 7 is not among its guests, so it must not show up.
    menu(3, QStringLiteral("Ohne den Gast"), QStringLiteral("01/01/2026"));
    course(3, 1, 10, QStringLiteral("Suppe"));
    guest(3, 1, 8, QString());

    const std::vector<menus::GuestHistoryRow> rows = menus::LoadGuestHistory(*db, 7);
    QStringList keys;
    for (const auto &r : rows)
        keys << r.key;
    // A key is "I", the recipe, a slash and the menu. Recipe 11 appears under both menus, while
    // the second serving of recipe 10 in menu 1 is dropped.
    EXPECT_EQ(keys.join(u','), QStringLiteral("I12/2,I11/2,I10/1,I11/1"));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].menuTitle, QStringLiteral("Hochzeit"));
    EXPECT_TRUE(rows[0].dateText.endsWith(QStringLiteral("18:30:00")))
        << rows[0].dateText.toStdString();
    EXPECT_EQ(rows[0].note, QStringLiteral(" "));
    EXPECT_TRUE(rows[0].courseTitle.isEmpty());
    EXPECT_EQ(rows[2].courseTitle, QStringLiteral("Suppe"));
    EXPECT_EQ(rows[2].note, QStringLiteral("vegetarisch"));
    // A menu date without a time of day shows no "00:00".
    EXPECT_FALSE(rows[2].dateText.contains(u':'));
    EXPECT_TRUE(menus::LoadGuestHistory(*db, 99).empty());
}

MENU_BACKENDS(GuestHistory);
