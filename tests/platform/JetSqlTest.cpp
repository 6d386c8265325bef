/*
 * Checks how Jet SQL is turned into SQLite and PostgreSQL text, and how Jet criteria are evaluated
 * on rows in memory. The tests without a database compare the translated text, the parsed parts or
 * the error number raised. Those on the JetSql fixture run translated text against a small SQLite
 * database filled anew for each test and compare rows or change counts, so they check the meaning
 * and not the wording. Date handling depends on a predicate passed along with the statement:
 * isMenuDate names the date columns, and without it the translator treats such a column like any
 * other.
 */
#include "platform/dao/JetSql.h"
#include "platform/dao/DaoError.h"

#include "DaoTestSupport.h"
#include "JetTestDb.h"

using namespace dao;

namespace {

// A few tables shaped like the recipe database, text columns with Jet's collation.
class JetSql : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected results below are worked out from these rows, so changing one can affect
        // several tests. Dates are stored as ISO text and True as -1. The rows hold deliberate
        // near misses: import times one second apart, a menu at midnight and one at noon, a
        // CatParent of 0 beside one that is Null, and names with an umlaut, an apostrophe or an
        // ampersand.
        const char *schema[] = {
            "CREATE TABLE T_REZ_KOPF(ID INTEGER PRIMARY KEY, RezTitle TEXT COLLATE JETNOCASE,"
            " FlagDeleted INTEGER, RezHerkunft INTEGER, RezImportDate TEXT)",
            "INSERT INTO T_REZ_KOPF VALUES(1,'Apfelkuchen',0,0,'2024-03-05 10:20:30'),"
            " (2,'Äpfel im Schlafrock',0,5,'2024-03-05 10:20:31'),"
            " (3,'Birnenkompott',-1,0,NULL), (4,'O''Brien & Söhne',0,0,NULL)",
            "CREATE TABLE T_REZ_KOCHBUCH(RezID INTEGER, BuchID INTEGER)",
            "INSERT INTO T_REZ_KOCHBUCH VALUES(1,10),(2,10),(3,11)",
            "CREATE TABLE T_CAT(ID INTEGER PRIMARY KEY, CatNameD TEXT COLLATE JETNOCASE,"
            " CatParent INTEGER)",
            "INSERT INTO T_CAT VALUES(5,'Deutschland',0),(6,'Kuchen',NULL),(7,'Suppen',2)",
            "CREATE TABLE T_REZ_CAT_NDX(ID INTEGER, CatID INTEGER, CatPrimary INTEGER, No INTEGER)",
            "INSERT INTO T_REZ_CAT_NDX VALUES(1,6,-1,1),(2,6,0,1),(2,5,-1,2)",
            "CREATE TABLE T_MENU_KOPF(MenuID INTEGER PRIMARY KEY, MenuDatum TEXT, MenuTree "
            "INTEGER)",
            "INSERT INTO T_MENU_KOPF VALUES(1,'2024-03-05 00:00:00',-3),"
            " (2,'2024-03-05 12:00:00',-3)",
            "CREATE TABLE T_MENU_GANG(MenuID INTEGER, GangNr INTEGER, RezID INTEGER, WPDay "
            "INTEGER)",
            "INSERT INTO T_MENU_GANG VALUES(1,1,1,1),(1,2,1,3),(2,1,2,1)",
            "CREATE TABLE T_MENU_GAST(MenuID INTEGER, AdressID INTEGER)",
            "CREATE TABLE T_USER(ID INTEGER, Username TEXT, \"Desc\" TEXT)",
            "INSERT INTO T_USER VALUES(1,'anna','b'),(2,'bert','a')",
            "CREATE TABLE T_INFO_KEY(ID INTEGER, KEYTYPE INTEGER, \"KEY\" TEXT COLLATE JETNOCASE)",
            "INSERT INTO T_INFO_KEY VALUES(1,1,'Ascorbinsäure'),(2,1,'Benzoesäure'),"
            " (3,3,'Milch'),(4,3,'Milchreis')",
            "CREATE TABLE T_GIFT(ID INTEGER, Info TEXT)",
            "INSERT INTO T_GIFT VALUES(1,'E300')",
            "CREATE TABLE T_BLS_KEY(ID INTEGER, SBLS TEXT, ST TEXT COLLATE JETNOCASE)",
            "INSERT INTO T_BLS_KEY VALUES(30,'M111000','milch*')",
        };
        // Stops at the first statement that fails and shows its SQL, as later ones need the tables
        // created before them.
        for (const char *sql : schema)
            ASSERT_EQ(db.run(QString::fromUtf8(sql)), QString()) << sql;
    }

    // Translates and runs a query. The result is one string: rows separated by semicolons, columns
    // by a vertical bar, Null shown as <null>. Without a date predicate no column is treated as a
    // date.
    QString jet(const QString &jetSql, const DateColumnTest &dates = {})
    {
        return db.rows(TranslateJetSql(jetSql, dates));
    }
    // Translates and runs a statement that changes data, and returns the number of rows it
    // changed.
    int change(const QString &jetSql, const DateColumnTest &dates = {})
    {
        // Starts at -1, so a statement that fails before setting the count is not mistaken for one
        // that changed 0 rows.
        int n = -1;
        const QString err = db.run(TranslateJetSql(jetSql, dates), &n);
        EXPECT_EQ(err, QString()) << jetSql.toStdString();
        return n;
    }

    JetTestDb db;
};

// Comparing the end of the name accepts both MenuDatum and T_MENU_KOPF.MenuDatum, in any letter
// case.
bool isMenuDate(const QString &name)
{
    return name.endsWith(QLatin1String("MenuDatum"), Qt::CaseInsensitive);
}

} // namespace

TEST(JetSqlText, TranslatesDialectToken)
{
    // Several cases rest on position. Desc is a column in the select list but a direction at the
    // end of ORDER BY, and a # inside a quoted text starts no date. Slash dates are read month
    // first unless they begin with the year, so #03/05/2024# is 5 March, and the two-digit years
    // 99 and 24 become 1999 and 2024. In x--1 the two minus signs are kept apart, because SQLite
    // would take -- as the start of a comment and drop the rest.
    const struct {
        const char *jet;
        const char *sqlite;
    } cases[] = {
        {"DELETE * FROM T_WPLevel", "DELETE FROM \"T_WPLevel\""},
        {"SELECT * FROM T WHERE a=\"x\"\"y\" & 'it''s'",
            "SELECT * FROM \"T\" WHERE \"a\" = 'x\"y' || 'it''s'"},
        {"SELECT [KEY] FROM T_GIFT WHERE [KEY] LIKE \"-*\" ORDER BY [KEY] DESC",
            "SELECT \"KEY\" FROM \"T_GIFT\" WHERE \"KEY\" LIKE '-*' ORDER BY \"KEY\" DESC"},
        {"select ID,Username,Desc from T_USER order by [Date] Desc",
            "SELECT \"ID\", \"Username\", \"Desc\" FROM \"T_USER\" ORDER BY \"Date\" DESC"},
        {"UPDATE T SET FlagDeleted=False WHERE Template=TRUE;",
            "UPDATE \"T\" SET \"FlagDeleted\" = 0 WHERE \"Template\" = -1"},
        {"SELECT DISTINCTROW * FROM T_INFO_KEY WHERE ID=3 AND Tree=\"a#b\"",
            "SELECT * FROM \"T_INFO_KEY\" WHERE \"ID\" = 3 AND \"Tree\" = 'a#b'"},
        {"SELECT x FROM T WHERE d=#03/05/2024 10:20:30# OR d=#2024/3/5# OR d>=#12/31/1999#",
            "SELECT \"x\" FROM \"T\" WHERE \"d\" = '2024-03-05 10:20:30' OR \"d\" = '2024-03-05 "
            "00:00:00' OR \"d\" >= '1999-12-31 00:00:00'"},
        {"SELECT x FROM T WHERE d>=#2026/12/31# AND d<#2027/1/1# OR d=#2024/04/30# OR "
         "d=#12/31/99# OR d=#01/30/24#",
            "SELECT \"x\" FROM \"T\" WHERE \"d\" >= '2026-12-31 00:00:00' AND \"d\" < '2027-01-01 "
            "00:00:00' OR \"d\" = '2024-04-30 00:00:00' OR \"d\" = '1999-12-31 00:00:00' OR "
            "\"d\" = '2024-01-30 00:00:00'"},
        {"SELECT a FROM T WHERE n Mod 2=1 AND b Is Not Null AND c<>Null",
            "SELECT \"a\" FROM \"T\" WHERE \"n\" % 2 = 1 AND \"b\" IS NOT NULL AND \"c\" <> NULL"},
        {"SELECT COUNT(*) AS X FROM T WHERE x--1",
            "SELECT COUNT(*) AS \"X\" FROM \"T\" WHERE \"x\" - - 1"},
    };
    // Whole texts are compared, so spacing, quoting and upper-case keywords are part of the
    // expected output.
    for (const auto &c : cases)
        EXPECT_EQ(TranslateJetSql(QString::fromUtf8(c.jet)), QString::fromUtf8(c.sqlite)) << c.jet;
}

TEST(JetSqlText, RefusesWhatJetWouldRefuse)
{
    // The numbers tell the kinds of refusal apart: errSyntax for text that cannot be parsed, 3142
    // for anything after the closing semicolon, 3085 for an unknown function and 3129 for text
    // that does not start with a supported statement, the empty text included. The % sign is
    // refused as input although Mod is translated into it.
    const struct {
        const char *jet;
        int number;
    } cases[] = {
        {"SELECT * FROM T WHERE a=\"open", errSyntax},
        {"SELECT * FROM T WHERE [a=1", errSyntax},
        {"SELECT * FROM T WHERE d=#13/45/2024#", errSyntax},
        {"SELECT (a FROM T", errSyntax},
        {"SELECT a FROM T WHERE b % 2", errSyntax},
        {"SELECT * FROM T; DELETE FROM T", 3142},
        {"SELECT UCase(a) FROM T", 3085},
        {"ALTER TABLE T ALTER COLUMN [c] TEXT(128);", 3129},
        {"", 3129},
    };
    for (const auto &c : cases) {
        try {
            TranslateJetSql(QString::fromUtf8(c.jet));
            ADD_FAILURE() << "accepted: " << c.jet;
        } catch (const Error &e) {
            // The loop goes on after a wrong number, so one run shows all the cases that differ.
            EXPECT_EQ(e.number(), c.number) << c.jet;
            EXPECT_FALSE(e.description().isEmpty());
        }
    }
}

// TranslateJetSql refuses ALTER TABLE with 3129, so this one form is recognised by a separate
// function that returns the table, the column and the new size.
TEST(JetSqlText, RecognisesAlterColumn)
{
    QString table, column;
    int size = 0;
    EXPECT_TRUE(ParseAlterColumn(
        QStringLiteral("ALTER TABLE T_REZ_KOPF ALTER COLUMN [RezMenuCard] TEXT(128);"), &table,
        &column, &size));
    EXPECT_EQ(table, QStringLiteral("T_REZ_KOPF"));
    EXPECT_EQ(column, QStringLiteral("RezMenuCard"));
    EXPECT_EQ(size, 128);
    // Keywords in lower case, a name without brackets and a missing semicolon are all accepted.
    EXPECT_TRUE(ParseAlterColumn(
        QStringLiteral("alter table T alter column c text(50)"), &table, &column, &size));
    // Only a change to TEXT with a size counts; another type returns false instead of raising an
    // error.
    EXPECT_FALSE(ParseAlterColumn(
        QStringLiteral("ALTER TABLE T ALTER COLUMN c LONG"), &table, &column, &size));
    // A Jet text column holds at most 255 characters, so a size of 300 is not accepted.
    EXPECT_FALSE(ParseAlterColumn(
        QStringLiteral("ALTER TABLE T ALTER COLUMN c TEXT(300)"), &table, &column, &size));
}

TEST_F(JetSql, QueriesReturnJetResults)
{
    // Some results need the rows of SetUp. Äpfel im Schlafrock sorts before Apfelkuchen because
    // the space after the shared letters comes before k. Any comparison with Null, even
    // CatParent=Null, finds nothing. Book 10 holds recipes 1 and 2 with three category entries,
    // two of them for Kuchen, so DISTINCTROW must reduce three joined rows to two. CatPrimary is
    // -1 for category 5 and 0 for category 6, which puts 5 first in ascending order.
    const struct {
        const char *jet;
        const char *rows;
    } cases[] = {
        // Case-insensitive = and LIKE, umlauts included; literals in both quote styles.
        {"SELECT ID FROM T_REZ_KOPF WHERE RezTitle=\"APFELKUCHEN\"", "1"},
        {"SELECT ID FROM T_REZ_KOPF WHERE RezTitle LIKE 'äPFEL*'", "2"},
        {"SELECT ID FROM T_REZ_KOPF WHERE RezTitle=\"O'Brien & Söhne\"", "4"},
        {"SELECT ID FROM T_REZ_KOPF WHERE RezTitle='o''brien & SÖHNE'", "4"},
        {"SELECT ID FROM T_REZ_KOPF WHERE FlagDeleted=True", "3"},
        // German order: Ä with A, case ignored.
        {"SELECT ID FROM T_REZ_KOPF ORDER BY RezTitle", "2;1;3;4"},
        {"SELECT ID FROM T_REZ_KOPF WHERE RezImportDate=#03/05/2024 10:20:30#", "1"},
        // A date-only literal matches midnight only.
        {"SELECT MenuID FROM T_MENU_KOPF WHERE MenuDatum=#2024/03/05#", "1"},
        {"SELECT MenuID FROM T_MENU_KOPF WHERE (MenuDatum>=#03/01/2024#) AND "
         "(MenuDatum<=#03/05/2024#)",
            "1"},
        {"SELECT ID FROM T_CAT WHERE (CatParent=0 OR CatParent is Null) ORDER BY ID", "5;6"},
        {"SELECT ID FROM T_CAT WHERE CatParent<>Null OR CatParent=Null", ""},
        {"SELECT Username FROM T_USER ORDER BY Desc", "bert;anna"},
        {"SELECT [KEY] FROM T_INFO_KEY WHERE [Key]>='b' AND KEYTYPE=1", "Benzoesäure"},
        // DISTINCTROW over fields of one table of a join lists each category once.
        {"SELECT DISTINCTROW T_CAT.* FROM T_REZ_KOCHBUCH INNER JOIN (T_REZ_CAT_NDX INNER JOIN "
         "T_CAT ON T_REZ_CAT_NDX.CatID = T_CAT.ID) ON T_REZ_KOCHBUCH.RezID = T_REZ_CAT_NDX.ID "
         "WHERE T_REZ_KOCHBUCH.BuchID=10 ORDER BY T_CAT.ID",
            "5|Deutschland|0;6|Kuchen|<null>"},
        {"SELECT DISTINCTROW Count(T_REZ_KOPF.ID) FROM T_REZ_KOPF INNER JOIN T_REZ_KOCHBUCH ON "
         "T_REZ_KOPF.ID = T_REZ_KOCHBUCH.RezID WHERE T_REZ_KOCHBUCH.BuchID=10 AND "
         "T_REZ_KOPF.FlagDeleted=0",
            "2"},
        // Nested joins with aliases, the recipe's primary category first (True = -1).
        {"SELECT A.GangNr FROM ((T_MENU_GANG A LEFT JOIN T_MENU_GAST B ON A.MenuID=B.MENUID ) "
         "INNER JOIN T_MENU_KOPF D ON (A.MenuID=D.MenuID))  LEFT JOIN T_REZ_KOPF C ON "
         "(A.RezID=C.ID) WHERE D.MenuID=1 ORDER BY A.GangNr",
            "1;2"},
        {"SELECT CatID FROM T_REZ_CAT_NDX WHERE ID=2 ORDER BY T_REZ_CAT_NDX.CatPrimary", "5;6"},
        // Anti-join and a LIKE join whose pattern comes from a column.
        {"SELECT DISTINCTROW T_INFO_KEY.KEY, T_INFO_KEY.ID FROM T_INFO_KEY LEFT JOIN T_GIFT ON "
         "T_INFO_KEY.ID = T_GIFT.ID WHERE (((T_INFO_KEY.KEYTYPE)=1) AND ((T_GIFT.Info) Is Null))",
            "Benzoesäure|2"},
        {"SELECT T_INFO_KEY.ID FROM T_INFO_KEY INNER JOIN T_BLS_KEY ON T_INFO_KEY.KEY LIKE "
         "T_BLS_KEY.ST ORDER BY T_INFO_KEY.ID",
            "3;4"},
        {"SELECT ID FROM T_REZ_KOPF WHERE ID IN (SELECT RezID FROM T_REZ_KOCHBUCH WHERE BuchID "
         "BETWEEN 10 AND 10) AND NOT ID IN (2)",
            "1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(jet(QString::fromUtf8(c.jet)), QString::fromUtf8(c.rows)) << c.jet;
}

TEST_F(JetSql, UpdateOverJoinChangesOnlyTheSetTable)
{
    // Category 6 holds recipes 1 and 2, but recipe 2 already has RezHerkunft 5, so one row
    // changes. The table to update is the one named in SET, although the statement starts with
    // T_REZ_CAT_NDX.
    EXPECT_EQ(change(QStringLiteral(
                  "UPDATE DISTINCTROW T_REZ_CAT_NDX INNER JOIN T_REZ_KOPF ON T_REZ_CAT_NDX.ID = "
                  "T_REZ_KOPF.ID SET T_REZ_KOPF.RezHerkunft = 6 WHERE (T_REZ_CAT_NDX.CatID=6) AND "
                  "(T_REZ_KOPF.RezHerkunft=0)")),
        1);
    EXPECT_EQ(jet(QStringLiteral("SELECT ID, RezHerkunft FROM T_REZ_KOPF ORDER BY ID")),
        QStringLiteral("1|6;2|5;3|0;4|0"));
    // Only category 6 has no parent. Category 5 has 0, which is not Null and must stay untouched.
    EXPECT_EQ(change(QStringLiteral("Update T_CAT set CatParent=ID WHERE CatParent Is Null")), 1);
}

// In a delete over a join, the table written with .* is the one that loses rows. The tables behind
// FROM and the other listed columns only help to find them.
TEST_F(JetSql, DeleteFormsDeleteOnlyTheNamedTable)
{
    EXPECT_EQ(change(QStringLiteral(
                  "DELETE T_REZ_CAT_NDX.*, T_REZ_KOPF.RezHerkunft, T_REZ_CAT_NDX.CatID FROM "
                  "T_REZ_KOPF INNER JOIN T_REZ_CAT_NDX ON T_REZ_KOPF.ID = T_REZ_CAT_NDX.ID WHERE "
                  "T_REZ_CAT_NDX.CatID=6")),
        2);
    // All four recipes remain, although T_REZ_KOPF stands first behind FROM and two of its rows
    // took part in the join.
    EXPECT_EQ(jet(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF")), QStringLiteral("4"));
    EXPECT_EQ(jet(QStringLiteral("SELECT CatID FROM T_REZ_CAT_NDX")), QStringLiteral("5"));
    EXPECT_EQ(change(QStringLiteral("DELETE * FROM T_REZ_KOCHBUCH WHERE BuchID=11")), 1);
    // Two rows are left after the delete above. A delete without WHERE must still report how many
    // rows it removed.
    EXPECT_EQ(change(QStringLiteral("DELETE FROM T_REZ_KOCHBUCH")), 2);
}

// Dates are stored as text, on which plain SQLite arithmetic would give nonsense. With isMenuDate
// the translator knows that a number beside MenuDatum is a count of days and that the sum is a
// date again. Menu 1 falls on 2024-03-05 and has recipe 1 on plan days 1 and 3, so day + date - 1
// gives 5 and 7 March, the later one first.
TEST_F(JetSql, DateColumnsTakeDayNumbersAndDateArithmetic)
{
    // The latest use of a recipe: plan day + menu date - 1.
    EXPECT_EQ(
        jet(QStringLiteral("SELECT T_MENU_GANG.WPDay+T_MENU_KOPF.MenuDatum-1 AS DX, "
                           "T_MENU_GANG.RezID FROM T_MENU_GANG INNER JOIN T_MENU_KOPF ON "
                           "T_MENU_GANG.MenuID = T_MENU_KOPF.MenuId Where "
                           "(((T_MENU_KOPF.MenuTree) = -3)) AND T_MENU_GANG.RezID=1 ORDER "
                           "BY T_MENU_GANG.RezID, T_MENU_GANG.WPDay+T_MENU_KOPF.MenuDatum DESC"),
            isMenuDate),
        QStringLiteral("2024-03-07 00:00:00|1;2024-03-05 00:00:00|1"));
    EXPECT_EQ(
        change(QStringLiteral("UPDATE T_MENU_KOPF SET MenuDatum=0 WHERE MenuID=2"), isMenuDate), 1);
    // Finds the row only if 0 is turned into the same date text when writing and when comparing.
    EXPECT_EQ(jet(QStringLiteral("SELECT MenuID FROM T_MENU_KOPF WHERE MenuDatum=0"), isMenuDate),
        QStringLiteral("2"));
    // Read without the date predicate to show what is really stored: day 0 as ISO text, not the
    // number 0.
    EXPECT_EQ(jet(QStringLiteral("SELECT MenuDatum FROM T_MENU_KOPF WHERE MenuID=2")),
        QStringLiteral("1899-12-30 00:00:00"));
}

TEST_F(JetSql, EscapedUserTextCannotChangeTheStatement)
{
    // Each text holds characters with a meaning in a literal, a pattern or a statement: quotes,
    // comment marks, brackets, wildcards and a date mark. No title contains any of them as a
    // whole, so a match means that a part was taken as syntax or as a wildcard.
    const char *hostile[] = {
        "x\"; DELETE FROM T_REZ_KOPF; --",
        "' OR 1=1 --",
        "x' OR RezTitle LIKE '*",
        "*",
        "%",
        "?pfelkuchen",
        "[A]pfelkuchen",
        "#",
        "]; DROP TABLE T_CAT",
    };
    for (const char *text : hostile) {
        const QString t = QString::fromUtf8(text);
        // With = wildcards have no meaning, so quoting alone is enough. The text "x' OR RezTitle
        // LIKE '*" would find rows if its apostrophe ended the literal.
        EXPECT_EQ(
            jet(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE RezTitle=") + SqlQuote(t)),
            QStringLiteral("0"))
            << text;
        // LikeEscape takes the meaning from wildcards in the text, and SqlQuote then makes the
        // whole pattern one literal. The order matters: the two outer stars are added after
        // escaping and stay wildcards. An unescaped * would match all four titles.
        EXPECT_EQ(jet(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE RezTitle LIKE ")
                      + SqlQuote(QLatin1Char('*') + LikeEscape(t) + QLatin1Char('*'))),
            QStringLiteral("0"))
            << text;
        EXPECT_EQ(change(QStringLiteral("UPDATE T_CAT SET CatNameD=") + SqlQuote(t)
                      + QStringLiteral(" WHERE ID=7")),
            1);
        // Reading the text back shows that it was stored unchanged, with no escape characters left
        // in it.
        EXPECT_EQ(jet(QStringLiteral("SELECT CatNameD FROM T_CAT WHERE ID=7")), t) << text;
    }
    // None of the texts that contain a DELETE or an OR has removed a recipe.
    EXPECT_EQ(jet(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF")), QStringLiteral("4"));
    // Escaped text still finds itself.
    EXPECT_EQ(jet(QStringLiteral("SELECT ID FROM T_REZ_KOPF WHERE RezTitle LIKE ")
                  + SqlQuote(LikeEscape(QStringLiteral("o'brien & s")) + QLatin1Char('*'))),
        QStringLiteral("4"));
}

TEST(JetCriteria, EvaluatesRowsInMemory)
{
    // Keys are in lower case, because the lookup below lowers each name before it searches.
    const QHash<QString, QVariant> row = {
        {QStringLiteral("id"), 7},
        {QStringLiteral("named"), QStringLiteral("Tasse")},
        {QStringLiteral("namee"), QStringLiteral("cup")},
        {QStringLiteral("no"), 3},
        {QStringLiteral("datum"), QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {QStringLiteral("flag"), true},
        {QStringLiteral("leer"), QVariant()},
        {QStringLiteral("müsli"), QStringLiteral("Müsli")},
    };
    // Supplies the value for a name used in the criteria. Only the part after the last dot counts,
    // so T_UNIT.NameE becomes namee. An unknown name fails the test and would otherwise yield an
    // invalid value that looks like Null.
    const auto field = [&](const QString &name) {
        const QString plain = name.section(QLatin1Char('.'), -1).toLower();
        EXPECT_TRUE(row.contains(plain)) << name.toStdString();
        return row.value(plain);
    };
    // Null follows three-valued logic: Leer = 'x' is neither true nor false, and NOT leaves it so,
    // which is why NOT (Leer = 'x') does not match. The date compares equal to both a date literal
    // and its day number 45356. Flag is a C++ true but must equal Jet's True. Müsli shows that
    // names with umlauts are found in any letter case.
    const struct {
        const char *criteria;
        bool match;
    } cases[] = {
        {"No=3", true},
        {"ID=8", false},
        {"NameD LIKE \"t*\" or NameE LIKE \"t*\"", true},
        {"NameD=\"TASSE\"", true},
        {"[NameD]<>'Tasse'", false},
        {"T_UNIT.NameE LIKE \"c?p\"", true},
        {"Müsli = \"MÜSLI\"", true},
        {"Leer Is Null AND NameD Is Not Null", true},
        {"Leer = Null", false},
        {"NOT (Leer = 'x')", false},
        {"Datum=#2024/03/05#", true},
        {"Datum>#03/05/2024 00:00:01#", false},
        {"Datum=45356 AND Datum>0", true},
        {"Flag=True", true},
        {"No IN (1,2,3) AND NOT No BETWEEN 4 AND 9", true},
        {"No Mod 2 = 1 AND (ID - 1) * 2 = 12", true},
        {"NameD & NameE = \"Tassecup\"", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(JetCriteria::parse(QString::fromUtf8(c.criteria)).matches(field), c.match)
            << c.criteria;

    QString name;
    QVariant value;
    // A criterion that is a single field = value is reported in its parts, so a caller can look
    // the value up directly. The name comes back without brackets but in its original letter case.
    EXPECT_TRUE(JetCriteria::parse(QStringLiteral("[ID] = 7")).isFieldEquals(&name, &value));
    EXPECT_EQ(name, QStringLiteral("ID"));
    EXPECT_EQ(value.toInt(), 7);
    // Two conditions cannot be given as one name and one value, so the answer is false even though
    // both are equalities.
    EXPECT_FALSE(JetCriteria::parse(QStringLiteral("ID=7 AND No=3")).isFieldEquals(&name, &value));

    const struct {
        const char *criteria;
        int number;
    } bad[] = {{"No=", errSyntax}, {"NameD LIKE \"[ab\"", 93}, {"Left(NameD,1)='T'", 3085}};
    for (const auto &b : bad) {
        try {
            // Only parse is called, so errors, a bad pattern included, must be raised before any
            // row is looked at.
            JetCriteria::parse(QString::fromUtf8(b.criteria));
            ADD_FAILURE() << "accepted: " << b.criteria;
        } catch (const Error &e) {
            EXPECT_EQ(e.number(), b.number) << b.criteria;
        }
    }
}

// The translation is a bare condition without WHERE, ready to be appended to a query. Of the two
// titles with kuchen or ID 2 in question, the second test leaves recipe 1, Apfelkuchen.
TEST_F(JetSql, CriteriaTranslateToSqlite)
{
    EXPECT_EQ(TranslateJetCriteria(QStringLiteral("NameD LIKE \"u*\" or [No]=2")),
        QStringLiteral("\"NameD\" LIKE 'u*' OR \"No\" = 2"));
    EXPECT_EQ(db.rows(QStringLiteral("SELECT ID FROM T_REZ_KOPF WHERE ")
                  + TranslateJetCriteria(QStringLiteral("RezTitle LIKE \"*kuchen\" AND ID<>2"))),
        QStringLiteral("1"));
}

TEST(JetSqlText, TranslatesForTheServer)
{
    // A literal pattern becomes a regular expression at translation time: * turns into .*, ? into
    // ., # into [0-9] and [!a-c] into [^a-c], while dots and parentheses of the text are escaped.
    // The anchors ^ and $ keep the match on the whole text. A pattern from a column is known only
    // at run time and goes to jet_like instead. The delete over a join first selects the rows by
    // ctid, PostgreSQL's own row position, and then removes them from the one table.
    const struct {
        const char *jet;
        const char *server;
    } cases[] = {
        {"SELECT * FROM T WHERE Name LIKE \"äp*[!a-c]#?\"",
            "SELECT * FROM \"T\" WHERE (CAST(\"Name\" AS text) COLLATE \"und-x-icu\" ~* "
            "'^äp.*[^a-c][0-9].$')"},
        {"SELECT * FROM T WHERE a NOT LIKE \"x.(y)\" AND b Like c",
            "SELECT * FROM \"T\" WHERE NOT (CAST(\"A\" AS text) COLLATE \"und-x-icu\" ~* "
            "'^x\\.\\(y\\)$') AND (jet_like(CAST(\"B\" AS text), \"C\"))"},
        {"SELECT a & b FROM T",
            "SELECT jet_concat(CAST(\"A\" AS text), CAST(\"B\" AS text)) FROM \"T\""},
        {"DELETE T_A.* FROM T_A INNER JOIN T_B ON T_A.ID = T_B.ID WHERE T_B.X = 1",
            "DELETE FROM \"T_A\" WHERE \"ctid\" IN (SELECT \"T_A\".\"ctid\" FROM \"T_A\" INNER "
            "JOIN \"T_B\" ON \"T_A\".\"ID\" = \"T_B\".\"ID\" WHERE \"T_B\".\"X\" = 1)"},
    };
    // Names as stored: the server compares quoted names exactly.
    const StoredName upper
        = [](const QString &name) { return name.size() <= 3 ? name.toUpper() : name; };
    for (const auto &c : cases) {
        EXPECT_EQ(TranslateJetSql(QString::fromUtf8(c.jet), {}, {}, SqlDialect::PostgreSQL, upper),
            QString::fromUtf8(c.server))
            << c.jet;
    }
    // PostgreSQL does not add plain numbers to a timestamp, so the 7 days become a multiple of a
    // one-day interval. No name lookup is passed, and the names stay as written.
    EXPECT_EQ(TranslateJetSql(
                  "UPDATE T SET MenuDatum = MenuDatum + 7", isMenuDate, {}, SqlDialect::PostgreSQL),
        "UPDATE \"T\" SET \"MenuDatum\" = (\"MenuDatum\" + (0 + 7) * INTERVAL '1 day')");
    // The literal pattern is rewritten during translation, so the unclosed bracket is reported
    // there, before a server sees the statement.
    EXPECT_EQ(daoErrorOf([] {
        TranslateJetSql("SELECT * FROM T WHERE a LIKE \"[ab\"", {}, {}, SqlDialect::PostgreSQL);
    }),
        errInvalidPattern);
}
