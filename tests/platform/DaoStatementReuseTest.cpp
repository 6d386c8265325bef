// Statements that differ only in their literals share one prepared statement: every run must
// still see its own values, and literals whose place gives them meaning must stay in the text.
#include "DaoTestSupport.h"

using namespace dao;

namespace {

// Literals are decoded as UTF-8, so titles such as 'Älter' reach the database with their umlauts
// intact.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Walks from the current record to the end and leaves the set at EOF. A forward-only set can
// therefore be read this way just once; an empty set gives an empty list.
QStringList column(Recordset &rs, const QString &name)
{
    QStringList out;
    for (; !rs.EOF(); rs.MoveNext())
        out << rs.Fields(name).Value().toString();
    return out;
}

// Adds four recipes to the empty table of DaoFixture and gives each row different values, so a run
// that kept the literals of an earlier one would return visibly wrong titles.
class DaoStatementReuse : public DaoFixture {
protected:
    void SetUp() override
    {
        DaoFixture::SetUp();
        addRecipe(1, S("Apfelkuchen"));
        addRecipe(2, S("Linsensuppe"), true);
        addRecipe(3, S("Mama's \"Topf\""));
        addRecipe(4, S("Zwiebelkuchen"));
        // Portions runs against ID: 4, 3, 2, 1 for IDs 1 to 4. Sorting by Portions thus gives the
        // reverse of the ID order, which the ORDER BY 2 case needs.
        db->Execute(S("UPDATE T_REZ_KOPF SET Portions=5-ID"));
        // The day is one more than the ID, so recipe 1 gets 2024-01-02 and recipe 4 gets
        // 2024-01-05. IDs must stay below 9, because the literal already contains the leading zero
        // of the day.
        for (int id = 1; id <= 4; ++id)
            db->Execute(S("UPDATE T_REZ_KOPF SET RezImportDate=#2024-01-0%1# WHERE ID=%2")
                            .arg(id + 1)
                            .arg(id));
    }

    // Accepts a query or a bare table name. The query must deliver a RezTitle column, and the
    // order of the result is the order in which the set delivers its rows.
    QStringList titles(const QString &sql, int type = dbOpenForwardOnly)
    {
        // Only the forward-only set is opened read-only; other types get no options, so a dynaset
        // takes the updatable path.
        auto rs = db->OpenRecordset(sql, type, type == dbOpenForwardOnly ? dbReadOnly : 0);
        return column(*rs, S("RezTitle"));
    }
};

} // namespace

TEST_F(DaoStatementReuse, EachRunSeesItsOwnLiterals)
{
    struct Case {
        const char *sql;
        QStringList expected;
        bool forwardOnly = false; // the row id an updatable set reads shifts column positions
    };
    // Neighbouring cases mostly repeat a shape with other literals, so values left over from the
    // previous run show up at once: ID=1, ID=4 and ID=99 must give one title, another title and
    // nothing. In the date cases 45293 is 2024-01-02, the date of recipe 1, so the strict
    // comparison leaves recipes 2 to 4; 45294 drops recipe 2 as well. ORDER BY 1 and ORDER BY 2
    // must not share a text, because a bound value would be a constant and sort nothing.
    const std::vector<Case> cases {
        {"SELECT * FROM T_REZ_KOPF WHERE ID=1", {S("Apfelkuchen")}},
        {"SELECT * FROM T_REZ_KOPF WHERE ID=4", {S("Zwiebelkuchen")}},
        {"SELECT * FROM T_REZ_KOPF WHERE ID=99", {}},
        {"SELECT * FROM T_REZ_KOPF WHERE RezTitle='Linsensuppe'", {S("Linsensuppe")}},
        {"SELECT * FROM T_REZ_KOPF WHERE RezTitle='Mama''s \"Topf\"'", {S("Mama's \"Topf\"")}},
        {"SELECT * FROM T_REZ_KOPF WHERE RezTitle=\"Mama's \"\"Topf\"\"\"", {S("Mama's \"Topf\"")}},
        {"SELECT * FROM T_REZ_KOPF WHERE RezTitle LIKE 'A*'", {S("Apfelkuchen")}},
        {"SELECT * FROM T_REZ_KOPF WHERE RezTitle LIKE '*kuchen'",
            {S("Apfelkuchen"), S("Zwiebelkuchen")}},
        {"SELECT * FROM T_REZ_KOPF WHERE ID IN (1,3)", {S("Apfelkuchen"), S("Mama's \"Topf\"")}},
        {"SELECT * FROM T_REZ_KOPF WHERE ID IN (2,4)", {S("Linsensuppe"), S("Zwiebelkuchen")}},
        {"SELECT * FROM T_REZ_KOPF WHERE FlagDeleted=True", {S("Linsensuppe")}},
        {"SELECT * FROM T_REZ_KOPF WHERE FlagDeleted=False AND ID>2",
            {S("Mama's \"Topf\""), S("Zwiebelkuchen")}},
        {"SELECT * FROM T_REZ_KOPF WHERE ID>1 AND ID<4", {S("Linsensuppe"), S("Mama's \"Topf\"")}},
        {"SELECT * FROM T_REZ_KOPF WHERE ID>2 AND ID<5",
            {S("Mama's \"Topf\""), S("Zwiebelkuchen")}},
        // A day number compared with a date column is a date.
        {"SELECT * FROM T_REZ_KOPF WHERE RezImportDate>45293",
            {S("Linsensuppe"), S("Mama's \"Topf\""), S("Zwiebelkuchen")}},
        {"SELECT * FROM T_REZ_KOPF WHERE RezImportDate>45294",
            {S("Mama's \"Topf\""), S("Zwiebelkuchen")}},
        // Position numbers in ORDER BY name columns.
        {"SELECT RezTitle, Portions FROM T_REZ_KOPF ORDER BY 1",
            {S("Apfelkuchen"), S("Linsensuppe"), S("Mama's \"Topf\""), S("Zwiebelkuchen")}, true},
        {"SELECT RezTitle, Portions FROM T_REZ_KOPF ORDER BY 2",
            {S("Zwiebelkuchen"), S("Mama's \"Topf\""), S("Linsensuppe"), S("Apfelkuchen")}, true},
    };
    // Twice in turn, so every shape is met again with other literals.
    for (int round = 0; round < 2; ++round) {
        for (const Case &c : cases) {
            // Names the SQL in the failure message, since all cases fail on the same two lines.
            SCOPED_TRACE(c.sql);
            EXPECT_EQ(titles(S(c.sql)), c.expected);
            // The dynaset run repeats the same SQL on the updatable path. Cases that sort by
            // column position are left out, as the extra row id would make position 1 another
            // column.
            if (!c.forwardOnly) {
                EXPECT_EQ(titles(S(c.sql), dbOpenDynaset), c.expected);
            }
        }
    }
}

// A literal in the select list is both a value and, without an alias, the name of its column.
// Binding it as a parameter would keep the value but lose the name.
TEST_F(DaoStatementReuse, LiteralsOfTheSelectListStayValuesAndNames)
{
    // Going back to the first text after another one shows that neither the name nor the value
    // sticks from the run before.
    for (const char *text : {"Kuchen", "Suppe", "Kuchen"}) {
        auto rs = db->OpenRecordset(
            S("SELECT '%1', 7, RezTitle & ' (%1)' AS Label FROM T_REZ_KOPF WHERE ID=1")
                .arg(S(text)),
            dbOpenSnapshot);
        ASSERT_FALSE(rs->EOF());
        EXPECT_EQ(rs->Fields(0).Value().toString(), S(text));
        // The name of the unnamed column is the literal as written, quotes included: 'Kuchen' with
        // its apostrophes, while the value is plain Kuchen.
        EXPECT_EQ(rs->Fields(0).Name(), S("'%1'").arg(S(text)));
        EXPECT_EQ(rs->Fields(1).Value().toInt(), 7);
        // The same text occurs inside a longer literal, so RezTitle & ' (Suppe)' must give
        // 'Apfelkuchen (Suppe)' in the second pass.
        EXPECT_EQ(rs->Fields(S("Label")).Value().toString(), S("Apfelkuchen (%1)").arg(S(text)));
    }
}

// Execute returns the number of rows changed, and most steps check that count first. The steps
// build on each other: rows 10 to 12 are inserted, then 13 comes and goes, so their order matters.
TEST_F(DaoStatementReuse, WritesBindTheirOwnValuesAndKeepTheirErrors)
{
    // Both places of %1 take the same id, giving (10, 'Neu 10', 1.25) and so on. The number, the
    // text and the decimal value all have to be bound in the right order.
    for (int id = 10; id < 13; ++id) {
        EXPECT_EQ(db->Execute(
                      S("INSERT INTO T_REZ_KOPF (ID, RezTitle, ZutAnz) VALUES (%1, 'Neu %1', 1.25)")
                          .arg(id)),
            1);
    }
    EXPECT_EQ(titles(S("SELECT * FROM T_REZ_KOPF WHERE ID>=10")),
        (QStringList {S("Neu 10"), S("Neu 11"), S("Neu 12")}));
    // A refused row, then the same shape with values that pass.
    EXPECT_EQ(daoErrorOf([&] {
        // With dbFailOnError the duplicate key 10 raises an error. The next call runs the same
        // statement without the option and expects no exception, just 0 changed rows.
        db->Execute(
            S("INSERT INTO T_REZ_KOPF (ID, RezTitle) VALUES (10, 'Doppelt')"), dbFailOnError);
    }),
        errDuplicateKey);
    EXPECT_EQ(db->Execute(S("INSERT INTO T_REZ_KOPF (ID, RezTitle) VALUES (10, 'Doppelt')")), 0);
    // Only the ID differs from the refused insert. A statement that kept its failed state or its
    // old value 10 would not insert this row.
    EXPECT_EQ(db->Execute(S("INSERT INTO T_REZ_KOPF (ID, RezTitle) VALUES (13, 'Doppelt')")), 1);
    EXPECT_EQ(db->Execute(S("UPDATE T_REZ_KOPF SET RezTitle='Alt' WHERE ID=11")), 1);
    EXPECT_EQ(db->Execute(S("UPDATE T_REZ_KOPF SET RezTitle='Älter' WHERE ID=12")), 1);
    EXPECT_EQ(db->Execute(S("DELETE FROM T_REZ_KOPF WHERE ID=13")), 1);
    // The row went with the previous call, so the same text now finds nothing and must report 0,
    // not the count of the run before.
    EXPECT_EQ(db->Execute(S("DELETE FROM T_REZ_KOPF WHERE ID=13")), 0);
    EXPECT_EQ(titles(S("SELECT * FROM T_REZ_KOPF WHERE ID>=10")),
        (QStringList {S("Neu 10"), S("Alt"), S("Älter")}));
    // The title of row 11 was updated above; its ZutAnz must still be the 1.25 bound by the
    // insert.
    auto rs = db->OpenRecordset(S("SELECT ZutAnz FROM T_REZ_KOPF WHERE ID=11"), dbOpenSnapshot);
    EXPECT_DOUBLE_EQ(rs->Fields(0).Value().toDouble(), 1.25);
    rs->Close();
    // Text after the statement is refused every time.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(
            daoErrorOf([&] { db->Execute(S("DELETE FROM T_REZ_KOPF WHERE ID=%1; x").arg(i)); }),
            3142);
}

// Two open sets of one shape must not share a cursor or bound values, otherwise reading or binding
// one would move or change the other.
TEST_F(DaoStatementReuse, SetsOfOneShapeOpenTogether)
{
    auto a = db->OpenRecordset(S("SELECT * FROM T_REZ_KOPF WHERE ID>0"), dbOpenForwardOnly);
    auto b = db->OpenRecordset(S("SELECT * FROM T_REZ_KOPF WHERE ID>2"), dbOpenForwardOnly);
    auto c = db->OpenRecordset(S("T_REZ_KOPF"), dbOpenDynaset);
    auto d = db->OpenRecordset(S("T_REZ_KOPF"), dbOpenDynaset);
    // The set opened second is read to its end first. The first must afterwards still deliver all
    // four rows for its own literal 0.
    EXPECT_EQ(column(*b, S("RezTitle")), (QStringList {S("Mama's \"Topf\""), S("Zwiebelkuchen")}));
    EXPECT_EQ(column(*a, S("RezTitle")).size(), 4);
    // Editing needs a current record, and a freshly opened set stands on its first one, so this
    // renames Apfelkuchen. The other dynaset on the same table then deletes its last row,
    // Zwiebelkuchen.
    c->Edit();
    c->Fields(S("RezTitle")).setValue(S("Apfeltorte"));
    c->Update();
    d->MoveLast();
    d->Delete();
    EXPECT_EQ(titles(S("T_REZ_KOPF")),
        (QStringList {S("Apfeltorte"), S("Linsensuppe"), S("Mama's \"Topf\"")}));
}

TEST_F(DaoStatementReuse, SchemaChangeIsSeenByReusedStatements)
{
    // Eight is the number of columns DaoFixture creates. Running the shape before the change
    // matters: only then is there a statement with the old column list to reuse.
    EXPECT_EQ(db->OpenRecordset(S("SELECT * FROM T_REZ_KOPF WHERE ID=1"))->Fields().Count(), 8);
    TableDef td = db->TableDefs()(S("T_REZ_KOPF"));
    // Appending to the definition of an existing table adds the column at once; the UPDATE on the
    // next line already writes to it.
    td.Fields().Append(td.CreateField(S("Neu"), dbLong));
    db->Execute(S("UPDATE T_REZ_KOPF SET Neu=42 WHERE ID=2"));
    auto rs = db->OpenRecordset(S("SELECT * FROM T_REZ_KOPF WHERE ID=2"));
    // SELECT * has to be expanded again: same shape as the first query, but nine columns now.
    EXPECT_EQ(rs->Fields().Count(), 9);
    EXPECT_EQ(rs->Fields(S("Neu")).Value().toInt(), 42);
    // Opening by table name for appending must know the new column too, so the row is written with
    // Neu and read back by a separate query.
    auto table = db->OpenRecordset(S("T_REZ_KOPF"), dbOpenDynaset, dbAppendOnly);
    table->AddNew();
    table->Fields(S("ID")).setValue(5);
    table->Fields(S("RezTitle")).setValue(S("Nudeln"));
    table->Fields(S("Neu")).setValue(7);
    table->Update();
    EXPECT_EQ(
        db->OpenRecordset(S("SELECT Neu FROM T_REZ_KOPF WHERE ID=5"))->Fields(0).Value().toInt(),
        7);
}

TEST_F(DaoStatementReuse, SchemaChangesOfAnyConnectionAreSeenAtOnce)
{
    // Runs the shape while the table still has eight columns, so that the later query with ID=3
    // meets a statement made before the change.
    EXPECT_EQ(titles(S("SELECT * FROM T_REZ_KOPF WHERE ID=1")), QStringList {S("Apfelkuchen")});
    {
        // Another program adds a date column and fills it; this connection has not written since.
        auto other = OpenDatabase(path);
        TableDef td = other->TableDefs()(S("T_REZ_KOPF"));
        td.Fields().Append(td.CreateField(S("Bestellt"), dbDate));
        other->Execute(S("UPDATE T_REZ_KOPF SET Bestellt=#2024-03-01# WHERE ID=3"));
    }
    auto rs = db->OpenRecordset(
        S("SELECT * FROM T_REZ_KOPF WHERE ID=3"), dbOpenForwardOnly, dbReadOnly);
    // Stops the test here when the column is missing, because the next line reads it by name.
    ASSERT_EQ(rs->Fields().Count(), 9);
    EXPECT_EQ(rs->Fields(S("Bestellt")).Value().toDateTime().date(), QDate(2024, 3, 1));
    // This set was not read to its end. Letting go of it ends its read before the next statements
    // and the transaction.
    rs.reset();
    EXPECT_EQ(titles(S("SELECT * FROM T_REZ_KOPF WHERE Bestellt=#2024-03-01#")),
        QStringList {S("Mama's \"Topf\"")});

    // A column added and taken back in an undone transaction is gone for the next set.
    db->BeginTrans();
    TableDef td = db->TableDefs()(S("T_REZ_KOPF"));
    td.Fields().Append(td.CreateField(S("Vorlaeufig"), dbLong));
    // Ten columns: the original eight, Bestellt from the other connection and Vorlaeufig, which is
    // visible inside the still open transaction.
    EXPECT_EQ(db->OpenRecordset(S("SELECT * FROM T_REZ_KOPF WHERE ID=1"))->Fields().Count(), 10);
    db->Rollback();
    // The rollback takes back Vorlaeufig only; Bestellt was added through the other connection and
    // stays, which leaves nine.
    EXPECT_EQ(db->OpenRecordset(S("SELECT * FROM T_REZ_KOPF WHERE ID=1"))->Fields().Count(), 9);
}

// ID+ID is computed and has no declared column type, so the type comes from the value in the first
// row, and a set without rows has none to go by.
TEST_F(DaoStatementReuse, ExpressionColumnsAreTypedByEachSetsOwnFirstRow)
{
    auto open = [&](int id) {
        return db->OpenRecordset(S("SELECT ID+ID AS Twice FROM T_REZ_KOPF WHERE ID=%1").arg(id),
            dbOpenForwardOnly, dbReadOnly);
    };
    // No recipe has ID 99, so this records the type reported for an empty set. It is taken before
    // any run with a row, which makes it the reference for the last check.
    const int untyped = open(99)->Fields(S("Twice")).Type();
    {
        auto rs = open(1);
        EXPECT_EQ(rs->Fields(S("Twice")).Type(), dbLong);
        EXPECT_EQ(rs->Fields(S("Twice")).Value().toInt(), 2);
    }
    // Empty again, but after a run that found a Long. The type must fall back to the untyped one
    // and not be carried over from the set before.
    EXPECT_EQ(open(98)->Fields(S("Twice")).Type(), untyped);
}
