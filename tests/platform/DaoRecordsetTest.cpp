/*
 * Exercises DAO record sets against a real database: opening by table name or query, moving,
 * searching, editing, chunked fields, and behaviour across transactions. Rows arrive through
 * addRecipe, Execute or the set itself, and results are mostly read back through a second record
 * set, so that the table is checked and not just the writer's buffer. A write goes AddNew or Edit,
 * then setValue on fields, then Update. Expected failures are compared by number through
 * daoErrorOf, which runs a lambda and returns the error it raised. The tests share the fixture's
 * db and build their own rows.
 */
#include "DaoTestSupport.h"

using namespace dao;

namespace {
// Decodes the literal as UTF-8, so umlauts in titles and SQL arrive intact; this relies on the
// source being saved as UTF-8.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}
} // namespace

// The rows are inserted as 2, then 1, so getting Apfelkuchen first proves key order and not
// insertion order.
TEST_F(DaoFixture, AddNewUpdateAndReadBackForwardOnly)
{
    addRecipe(2, S("Linsensuppe"));
    addRecipe(1, S("Apfelkuchen"), true);
    auto rs = db->OpenRecordset(S("SELECT * FROM T_REZ_KOPF"), dbOpenForwardOnly);
    QStringList titles;
    QList<bool> flags;
    for (; !rs->EOF(); rs->MoveNext()) {
        // The odd spelling is deliberate input: field lookup by name must ignore case.
        titles << rs->Fields(S("rezTITLE")).Value().toString();
        // Ordinals start at zero, so this is the third column; it returns the flag given to
        // addRecipe.
        flags << rs->Fields(2).Value().toBool();
    }
    // Single-table reads come in primary-key order.
    EXPECT_EQ(titles, (QStringList {S("Apfelkuchen"), S("Linsensuppe")}));
    EXPECT_EQ(flags, (QList<bool> {true, false}));
    EXPECT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(daoErrorOf([&] { rs->Fields(S("Nope")); }), errItemNotFound);
    // The loop left the set at EOF, so the column can still be looked up but has no row to take a
    // value from.
    EXPECT_EQ(daoErrorOf([&] { rs->Fields(0).Value(); }), errNoCurrentRecord);
    EXPECT_EQ(daoErrorOf([&] { rs->MovePrevious(); }), errNotSupported);
    EXPECT_EQ(daoErrorOf([&] { rs->AddNew(); }), errNotUpdatable);
}

// How values of each Jet type are stored (as the plain SQL text shows them) and read back.
TEST_F(DaoFixture, JetTypesAreStoredAndReadAsJetDoes)
{
    // One value handed to setValue, what Value() must return for it, and the text form of what the
    // table really holds. The last two differ where the type converts: true is stored as -1.
    struct Case {
        const char *field;
        QVariant in;
        QVariant readBack;
        const char *stored; // value as SQLite text
    };
    // The 450 milliseconds are there to be lost: date fields keep whole seconds, so 07:08:09.450
    // reads back as 07:08:09.
    const QDateTime when(QDate(2024, 5, 6), QTime(7, 8, 9, 450));
    // Conversions happen on assignment: 1.23456 is rounded to four decimals, and text is parsed to
    // the column's type. A number put in a date field counts days from 1899-12-30, so 2.5 gives
    // 1900-01-01 at 12:00. Year 812 must be stored padded as 0812.
    const std::vector<Case> cases {
        {"FlagDeleted", true, true, "-1"},
        {"FlagDeleted", 0, false, "0"},
        {"FlagDeleted", S("Wahr"), true, "-1"},
        {"ZutAnz", 1.23456, 1.2346, "1.2346"},
        {"ZutAnz", S("2.5"), 2.5, "2.5"},
        {"Portions", 2.5, 2, "2"}, // half to even, as VB rounds
        {"Portions", S("-32768"), -32768, "-32768"},
        {"RezImportDate", when, QDateTime(when.date(), QTime(7, 8, 9)), "2024-05-06 07:08:09"},
        {"RezImportDate", QDate(2023, 12, 24), QDateTime(QDate(2023, 12, 24), QTime(0, 0)),
            "2023-12-24 00:00:00"},
        {"RezImportDate", 2.5, QDateTime(QDate(1900, 1, 1), QTime(12, 0)), "1900-01-01 12:00:00"},
        {"RezImportDate", QDateTime(QDate(812, 3, 4), QTime(23, 59, 7)),
            QDateTime(QDate(812, 3, 4), QTime(23, 59, 7)), "0812-03-04 23:59:07"},
        {"AnwText", S("Müller's \"Topf\""), S("Müller's \"Topf\""), "Müller's \"Topf\""},
    };
    // Each case writes its own row; reusing an ID would end in a duplicate key, and the read-back
    // could not tell the cases apart.
    int id = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.in.toString().toStdString());
        auto rs = db->OpenRecordset(S("T_REZ_KOPF"));
        rs->AddNew();
        rs->Fields(S("ID")).setValue(id);
        rs->Fields(S(c.field)).setValue(c.in);
        rs->Update();
        // Concatenating with '' turns the stored value into text, so Raw bypasses the conversion
        // that Value() applies to the typed column. The first arg() fills both %1 markers, the
        // second the ID.
        auto back = db->OpenRecordset(
            QStringLiteral("SELECT %1, %1 & '' AS Raw FROM T_REZ_KOPF WHERE ID=%2")
                .arg(S(c.field))
                .arg(id),
            dbOpenForwardOnly);
        ASSERT_FALSE(back->EOF());
        EXPECT_EQ(back->Fields(0).Value(), c.readBack);
        EXPECT_EQ(back->Fields(S("Raw")).Value().toString(), S(c.stored));
        ++id;
    }
}

// Refusal must come from setValue itself, before any Update.
TEST_F(DaoFixture, RefusedValuesRaiseJetErrors)
{
    struct Case {
        const char *field;
        QVariant value;
        int error;
    };
    // The size and range cases lie just past the limit: 21 characters for a 20-character field,
    // 32768 where a 16-bit integer ends at 32767, and 2^32 for a 32-bit one.
    const std::vector<Case> cases {
        {"RezTitle", QString(21, QLatin1Char('x')), errFieldTooSmall},
        {"Portions", 32768, errValueOutOfRange},
        {"ID", 4294967296.0, errValueOutOfRange},
        {"ID", S("zwölf"), errConversion},
        {"RezImportDate", S("kein Datum"), errConversion},
    };
    auto rs = db->OpenRecordset(S("T_REZ_KOPF"));
    // One pending row serves all cases, so a refused value must leave it usable for the next
    // assignment.
    rs->AddNew();
    for (const Case &c : cases)
        EXPECT_EQ(daoErrorOf([&] { rs->Fields(S(c.field)).setValue(c.value); }), c.error)
            << c.field;
    // Exactly 20 characters is still accepted. The row is never stored, as no Update follows.
    rs->Fields(S("RezTitle")).setValue(QString(20, QLatin1Char('x')));
    EXPECT_EQ(rs->Fields(S("RezTitle")).Size(), 20);
    EXPECT_EQ(rs->Fields(S("RezTitle")).Type(), dbText);
}

// One AddNew is carried through two refusals: first the key is missing, then ID 1 collides with
// Apfelkuchen, and with ID 2 the same pending row is stored.
TEST_F(DaoFixture, FailedUpdateKeepsTheRowForARetry)
{
    addRecipe(1, S("Apfelkuchen"));
    auto rs = db->OpenRecordset(S("SELECT * FROM T_REZ_KOPF"), dbOpenDynaset);
    rs->AddNew();
    rs->Fields(S("RezTitle")).setValue(S("Birnenkuchen"));
    EXPECT_EQ(daoErrorOf([&] { rs->Update(); }), errPrimaryKeyNull);
    rs->Fields(S("ID")).setValue(1);
    EXPECT_EQ(daoErrorOf([&] { rs->Update(); }), errDuplicateKey);
    rs->Fields(S("ID")).setValue(2);
    rs->Update();
    EXPECT_EQ(rs->RecordCount(), 2);

    // A failed AddNew is dropped by the next one.
    rs->AddNew();
    rs->Fields(S("ID")).setValue(3);
    // A null QString counts as zero-length text, which this column refuses at Update and not on
    // assignment.
    rs->Fields(S("RezTitle")).setValue(QString());
    EXPECT_EQ(daoErrorOf([&] { rs->Update(); }), errZeroLengthNotAllowed);
    rs->AddNew();
    rs->Fields(S("ID")).setValue(4);
    rs->Update();
    // Rows 1, 2 and 4 remain; the pending row 3 was never written.
    EXPECT_EQ(
        db->OpenRecordset(S("SELECT COUNT(*) FROM T_REZ_KOPF"))->Fields(0).Value().toInt(), 3);
    // The successful Update ended the edit, so neither another Update nor an assignment is
    // accepted until AddNew or Edit is called.
    EXPECT_EQ(daoErrorOf([&] { rs->Update(); }), errNoUpdateWithoutEdit);
    EXPECT_EQ(daoErrorOf([&] { rs->Fields(S("ID")).setValue(9); }), errNoUpdateWithoutEdit);
}

TEST_F(DaoFixture, ScrollingBookmarksAndPositions)
{
    for (int id = 1; id <= 5; ++id)
        addRecipe(id, QStringLiteral("Rezept %1").arg(id));
    // Descending order makes ID and position run against each other: positions 0 to 4 hold IDs 5
    // to 1, so mixing them up shows.
    auto rs = db->OpenRecordset(
        S("SELECT ID, RezTitle FROM T_REZ_KOPF ORDER BY ID DESC"), dbOpenSnapshot);
    EXPECT_FALSE(rs->Updatable());
    EXPECT_EQ(rs->Fields(S("ID")).Value().toInt(), 5);
    // Visiting the last row first makes the count complete; DAO promises a full RecordCount only
    // after that.
    rs->MoveLast();
    EXPECT_EQ(rs->RecordCount(), 5);
    EXPECT_EQ(rs->Fields(S("ID")).Value().toInt(), 1);
    EXPECT_EQ(rs->AbsolutePosition(), 4);
    rs->MovePrevious();
    // Taken on ID 2. The first MoveNext then reaches ID 1 and the second passes the end; that step
    // is allowed, but a further one raises an error. The bookmark must lead back from EOF.
    const QVariant mark = rs->Bookmark();
    rs->MoveNext();
    rs->MoveNext();
    EXPECT_TRUE(rs->EOF());
    EXPECT_FALSE(rs->BOF());
    EXPECT_EQ(daoErrorOf([&] { rs->MoveNext(); }), errNoCurrentRecord);
    rs->setBookmark(mark);
    EXPECT_EQ(rs->Fields(S("ID")).Value().toInt(), 2);
    rs->MoveFirst();
    // Stepping back from the first row leads to BOF without an error, mirroring the step to EOF.
    rs->MovePrevious();
    EXPECT_TRUE(rs->BOF());
    // Position 2 is the third row, ID 3, and setting it also leaves the BOF state.
    rs->setAbsolutePosition(2);
    EXPECT_EQ(rs->Fields(0).Value().toInt(), 3);

    // An empty set is at both ends at once, and even MoveFirst fails on it.
    auto empty = db->OpenRecordset(S("SELECT * FROM T_REZ_KOPF WHERE ID=99"));
    EXPECT_TRUE(empty->EOF() && empty->BOF());
    EXPECT_EQ(empty->RecordCount(), 0);
    EXPECT_EQ(daoErrorOf([&] { empty->MoveFirst(); }), errNoCurrentRecord);
}

TEST_F(DaoFixture, EditAndDeleteThroughADynaset)
{
    for (int id = 1; id <= 3; ++id)
        addRecipe(id, QStringLiteral("Rezept %1").arg(id));
    // Holds IDs 2 and 3; row 1 stays outside and must come through untouched.
    auto rs = db->OpenRecordset(S("SELECT * FROM T_REZ_KOPF WHERE ID>=2"), dbOpenDynaset);
    ASSERT_TRUE(rs->Updatable());
    rs->Edit();
    rs->Fields(S("RezTitle")).setValue(S("Geändert"));
    // During an edit, reading a field returns the pending value, before Update has written it.
    EXPECT_EQ(rs->Fields(S("RezTitle")).Value().toString(), S("Geändert"));
    rs->Update();
    rs->MoveNext();
    // Deleting does not move the set: it stays on the deleted row, where reads fail until a move
    // leaves it.
    rs->Delete();
    EXPECT_EQ(daoErrorOf([&] { rs->Fields(0).Value(); }), errRecordDeleted);
    rs->MoveNext();
    EXPECT_TRUE(rs->EOF());
    rs->MoveFirst();
    EXPECT_EQ(rs->RecordCount(), 1);

    // The key itself can be rewritten and the row stays reachable.
    rs->Edit();
    rs->Fields(S("ID")).setValue(20);
    rs->Update();
    // This second edit has to find the row by its new key 20; a set still holding key 2 would
    // update nothing.
    rs->Edit();
    rs->Fields(S("RezTitle")).setValue(S("Wieder"));
    rs->Update();
    EXPECT_FALSE(
        db->OpenRecordset(S("SELECT * FROM T_REZ_KOPF WHERE ID=20 AND RezTitle='Wieder'"))->EOF());
    // A row deleted behind the set's back cannot be edited.
    EXPECT_EQ(db->Execute(S("DELETE FROM T_REZ_KOPF WHERE ID=20")), 1);
    // Edit must still succeed; the missing row is noticed when Update tries to write it.
    rs->Edit();
    EXPECT_EQ(daoErrorOf([&] { rs->Update(); }), errRecordDeleted);
    rs->Close();
    EXPECT_EQ(daoErrorOf([&] { rs->MoveFirst(); }), errObjectClosed);

    auto check = db->OpenRecordset(S("SELECT ID, RezTitle FROM T_REZ_KOPF"), dbOpenForwardOnly);
    QStringList seen;
    for (; !check->EOF(); check->MoveNext())
        seen << check->Fields(0).Value().toString() + QLatin1Char(' ')
                + check->Fields(1).Value().toString();
    // Row 2 became 20 and was deleted by SQL, row 3 was deleted through the set, so row 1 is left.
    EXPECT_EQ(seen, (QStringList {S("1 Rezept 1")}));
}

TEST_F(DaoFixture, FindFirstNextLastPrevious)
{
    const QStringList titles {S("Apfelkuchen"), S("Linsensuppe"), S("apfelkuchen"), S("Leberkäse")};
    for (int i = 0; i < titles.size(); ++i)
        addRecipe(i + 1, titles[i]);
    auto rs = db->OpenRecordset(S("SELECT * FROM T_REZ_KOPF ORDER BY ID"), dbOpenDynaset);
    struct Step {
        int kind; // 0 first, 1 next, 2 last, 3 previous
        const char *criteria;
        int expectedId; // 0 = no match
    };
    // The steps depend on their order, because next and previous start from the row the step
    // before found. APFELKUCHEN gives 1, then 3, then no match; last finds 3 and previous goes
    // back to 1. Matching ignores case, also in LIKE, and the final step excludes Leberkäse by its
    // ID 4.
    const std::vector<Step> steps {
        {0, "ID=3", 3},
        {0, "ID = 7", 0},
        {0, "RezTitle=\"APFELKUCHEN\"", 1},
        {1, "RezTitle=\"APFELKUCHEN\"", 3},
        {1, "RezTitle=\"APFELKUCHEN\"", 0},
        {2, "[RezTitle]='apfelkuchen'", 3},
        {3, "RezTitle='apfelkuchen'", 1},
        {0, "RezTitle LIKE \"L*\"", 2},
        {1, "RezTitle LIKE \"L*\"", 4},
        {2, "RezTitle LIKE \"l*\" AND ID < 4", 2},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.criteria);
        const QString c = S(s.criteria);
        switch (s.kind) {
        case 0:
            rs->FindFirst(c);
            break;
        case 1:
            rs->FindNext(c);
            break;
        case 2:
            rs->FindLast(c);
            break;
        default:
            rs->FindPrevious(c);
        }
        EXPECT_EQ(rs->NoMatch(), s.expectedId == 0);
        // The current row is compared only after a match; where a failed search leaves the set is
        // not tested.
        if (s.expectedId) {
            EXPECT_EQ(rs->Fields(S("ID")).Value().toInt(), s.expectedId);
        }
    }
    // Finds see rows added and edited through the set.
    rs->AddNew();
    rs->Fields(S("ID")).setValue(9);
    rs->Update();
    rs->FindFirst(S("ID=9"));
    EXPECT_FALSE(rs->NoMatch());
}

TEST_F(DaoFixture, ChunksOfMemoAndLongBinary)
{
    addRecipe(1, S("Brot"));
    auto rs = db->OpenRecordset(S("T_REZ_KOPF"), dbOpenTable);
    rs->Edit();
    for (const char *piece : {"Mehl, ", "Wasser, ", "Salz"})
        rs->Fields(S("AnwText")).AppendChunk(S(piece));
    // The length is passed explicitly because the data is binary and not text.
    rs->Fields(S("RezBild")).AppendChunk(QByteArray("\x89PNG", 4));
    rs->Fields(S("RezBild")).AppendChunk(QByteArray(131072, '\0'));
    rs->Update();
    // The reference is kept across the later Edit and Update, and must then show the new value.
    Field &text = rs->Fields(S("AnwText"));
    // The three pieces have 6, 8 and 4 characters, 18 in all; offset 6 is therefore the start of
    // Wasser.
    EXPECT_EQ(text.FieldSize(), 18);
    EXPECT_EQ(text.GetChunk(6, 6).toString(), S("Wasser"));
    // 4 bytes plus 131072 from the second chunk, zero bytes included.
    EXPECT_EQ(rs->Fields(S("RezBild")).FieldSize(), 131076);
    EXPECT_EQ(rs->Fields(S("RezBild")).GetChunk(0, 4).toByteArray(), QByteArray("\x89PNG", 4));
    // The first chunk after Edit replaces the old value.
    rs->Edit();
    text.AppendChunk(S("Neu"));
    rs->Update();
    EXPECT_EQ(text.Value().toString(), S("Neu"));
    EXPECT_EQ(text.Type(), dbMemo);
}

TEST_F(DaoFixture, JoinsNameDuplicateColumnsByTable)
{
    // The fields are gathered in the definition first; appending it to TableDefs creates the
    // table.
    TableDef links = db->CreateTableDef(S("T_REZ_CAT_NDX"));
    links.Fields().Append(links.CreateField(S("ID"), dbLong));
    links.Fields().Append(links.CreateField(S("CatID"), dbLong));
    db->TableDefs().Append(links);
    addRecipe(1, S("Apfelkuchen"));
    db->Execute(S("INSERT INTO T_REZ_CAT_NDX (ID, CatID) VALUES (1, 7)"));
    auto rs = db->OpenRecordset(
        S("SELECT * FROM T_REZ_KOPF INNER JOIN T_REZ_CAT_NDX ON T_REZ_KOPF.ID = T_REZ_CAT_NDX.ID"));
    EXPECT_FALSE(rs->Updatable());
    // ID occurs in both tables, so each one is named with its table in front, while CatID is
    // unique and keeps its plain name.
    EXPECT_EQ(rs->Fields(S("T_REZ_CAT_NDX.ID")).Value().toInt(), 1);
    EXPECT_EQ(rs->Fields(S("t_rez_kopf.id")).Name(), S("T_REZ_KOPF.ID"));
    EXPECT_EQ(rs->Fields(S("CatID")).Value().toInt(), 7);
    EXPECT_EQ(daoErrorOf([&] { rs->Edit(); }), errNotUpdatable);
}

// Words such as UNION or LIMIT inside a text literal do not make a query read-only.
TEST_F(DaoFixture, KeywordsInLiteralsKeepASetUpdatable)
{
    addRecipe(1, S("Union Pacific Kuchen"));
    // Jet SQL accepts double quotes around text too, so "limit" must be taken as a literal and not
    // as a column name.
    auto rs = db->OpenRecordset(
        S("SELECT * FROM T_REZ_KOPF WHERE RezTitle='Union Pacific Kuchen' OR RezTitle=\"limit\""));
    EXPECT_TRUE(rs->Updatable());
    EXPECT_EQ(rs->RecordCount(), 1);
}

// The Ü matters: SQLite's own NOCASE folds ASCII letters only, which would not match Müllers.
TEST_F(DaoFixture, TextComparisonIgnoresCase)
{
    addRecipe(1, S("Müllers Apfelkuchen"));
    auto rs = db->OpenRecordset(
        S("SELECT ID FROM T_REZ_KOPF WHERE RezTitle = 'MÜLLERS APFELKUCHEN'"), dbOpenForwardOnly);
    EXPECT_FALSE(rs->EOF());
}

TEST_F(DaoFixture, RecordsetsSurviveARollback)
{
    for (int id = 1; id <= 3; ++id)
        addRecipe(id, QStringLiteral("Rezept %1").arg(id));
    // Both sets are opened before the transaction starts, so the rollback hits them while they are
    // in use.
    auto reader = db->OpenRecordset(S("SELECT * FROM T_REZ_KOPF"), dbOpenSnapshot);
    auto writer = db->OpenRecordset(S("T_REZ_KOPF"), dbOpenDynaset, dbAppendOnly);
    db->BeginTrans();
    writer->AddNew();
    writer->Fields(S("ID")).setValue(4);
    writer->Update();
    db->Rollback();
    reader->MoveLast();
    EXPECT_EQ(reader->RecordCount(), 3);
    // The append-only set goes on after the rollback.
    writer->AddNew();
    writer->Fields(S("ID")).setValue(5);
    writer->Update();
    EXPECT_EQ(db->OpenRecordset(S("SELECT MAX(ID) FROM T_REZ_KOPF"))->Fields(0).Value().toInt(), 5);
}

// A key that is not SQLite's rowid (composite here) is rewritten without losing track of the row.
TEST_F(DaoFixture, CompositeKeysAreEditedAndRefuseNull)
{
    TableDef td = db->CreateTableDef(S("T_REZ_CAT_NDX"));
    td.Fields().Append(td.CreateField(S("ID"), dbLong));
    td.Fields().Append(td.CreateField(S("CatID"), dbLong));
    td.Fields().Append(td.CreateField(S("CatPrimary"), dbBoolean));
    // The key spans ID and CatID, so rows may share ID 1 as long as CatID differs.
    Index pk = td.CreateIndex(S("PrimaryKey"));
    pk.setPrimary(true);
    pk.Fields().Append(pk.CreateField(S("ID")));
    pk.Fields().Append(pk.CreateField(S("CatID")));
    td.Indexes().Append(pk);
    db->TableDefs().Append(td);
    auto rs = db->OpenRecordset(S("T_REZ_CAT_NDX"));
    for (int cat : {5, 3, 4}) {
        rs->AddNew();
        rs->Fields(S("ID")).setValue(1);
        rs->Fields(S("CatID")).setValue(cat);
        rs->Fields(S("CatPrimary")).setValue(cat == 4);
        rs->Update();
    }
    // CatID is left unset. SQLite by itself lets NULL into such a composite key, so the refusal
    // has to be ensured on top of it.
    rs->AddNew();
    rs->Fields(S("ID")).setValue(2);
    EXPECT_EQ(daoErrorOf([&] { rs->Update(); }), errPrimaryKeyNull);
    // Drops the refused row, which would otherwise still be pending when the search starts.
    rs->CancelUpdate();
    rs->FindFirst(S("CatID=3"));
    // The key changes in two steps, from 1/3 to 1/30 to 7/30; the second edit works only if the
    // set took over the new key after the first.
    rs->Edit();
    rs->Fields(S("CatID")).setValue(30);
    rs->Update();
    rs->Edit();
    rs->Fields(S("ID")).setValue(7);
    rs->Update();
    rs->Close();
    // The primary link (True = -1) sorts first.
    auto check = db->OpenRecordset(
        S("SELECT ID, CatID FROM T_REZ_CAT_NDX ORDER BY CatPrimary, CatID"), dbOpenForwardOnly);
    QStringList rows;
    for (; !check->EOF(); check->MoveNext())
        rows << check->Fields(0).Value().toString() + QLatin1Char('/')
                + check->Fields(1).Value().toString();
    // 1/4 leads with -1; the other two have 0 and follow by CatID, 5 before 30.
    EXPECT_EQ(rows, (QStringList {S("1/4"), S("1/5"), S("7/30")}));
}

TEST_F(DaoFixture, ForwardOnlyReadGoesOnAcrossCommitAndRollback)
{
    for (int id = 1; id <= 3; ++id)
        addRecipe(id, QStringLiteral("Rezept %1").arg(id));
    auto reader = db->OpenRecordset(S("SELECT ID FROM T_REZ_KOPF"), dbOpenForwardOnly);
    // Stays on row 1 throughout and must accept a new Edit after each commit or rollback.
    auto writer = db->OpenRecordset(S("SELECT * FROM T_REZ_KOPF WHERE ID=1"));
    int sum = 0;
    for (; !reader->EOF(); reader->MoveNext()) {
        db->BeginTrans();
        writer->Edit();
        writer->Fields(S("Portions")).setValue(reader->Fields(0).Value());
        writer->Update();
        // Rolling back on the middle row leaves one more to read, so the reader has to go on after
        // both outcomes.
        if (reader->Fields(0).Value().toInt() == 2)
            db->Rollback();
        else
            db->CommitTrans();
        // Read after the transaction has ended, so the reader's current row must outlast it; 1 + 2
        // + 3 gives 6 if no row is skipped or repeated.
        sum += reader->Fields(0).Value().toInt();
    }
    EXPECT_EQ(sum, 6);
    EXPECT_EQ(reader->RecordCount(), 3);
}
