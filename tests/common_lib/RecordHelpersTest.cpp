#include "common/RecordHelpers.h"
#include "database/SchemaBuilder.h"
#include "dbopen/TestDatabases.h"
#include "platform/dao/Dao.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using testing_support::addRow;
using testing_support::addTable;

namespace {

class RecordHelpers : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = dao::CreateDatabase(dir.filePath(QStringLiteral("h.db")));
    }
    std::unique_ptr<dao::Recordset> open(const QString &sql)
    {
        return db->OpenRecordset(sql, dao::dbOpenDynaset);
    }
    QTemporaryDir dir;
    std::unique_ptr<dao::Database> db;
};

} // namespace

TEST_F(RecordHelpers, NextIdIsLargestPlusOneAndAtLeastOne)
{
    addTable(*db, QStringLiteral("T"), {{"ID", dao::dbLong, 0}});
    EXPECT_EQ(GetNextID(*db, QStringLiteral("T"), QStringLiteral("ID")), 1);
    for (int id : {-7, -5})
        addRow(*db, QStringLiteral("T"), {{"ID", id}});
    EXPECT_EQ(GetNextID(*db, QStringLiteral("T"), QStringLiteral("ID")), 1);
    for (int id : {1, 2, 7})
        addRow(*db, QStringLiteral("T"), {{"ID", id}});
    EXPECT_EQ(GetNextID(*db, QStringLiteral("t"), QStringLiteral("id")), 8);

    for (const auto &[table, field, number] :
        std::initializer_list<std::tuple<const char *, const char *, int>> {
            {"T", "ID) FROM T; --", dao::errInvalidArgument},
            {"T WHERE 1=1", "ID", dao::errInvalidArgument},
            {"Missing", "ID", dao::errTableNotFound}}) {
        try {
            GetNextID(*db, QString::fromLatin1(table), QString::fromLatin1(field));
            ADD_FAILURE() << table << " " << field;
        } catch (const dao::Error &e) {
            EXPECT_EQ(e.number(), number) << table << " " << field;
        }
    }
}

TEST_F(RecordHelpers, CopyMapsColumnsByNameAndSkipsWholeNamesOnly)
{
    addTable(*db, QStringLiteral("S"),
        {{"ID", dao::dbLong, 0}, {"Name", dao::dbText, 50}, {"Note", dao::dbMemo, 0},
            {"IDType", dao::dbLong, 0}, {"Extra", dao::dbText, 10}});
    addTable(*db, QStringLiteral("D"),
        {{"ID", dao::dbLong, 0}, {"NAME", dao::dbText, 50}, {"Note", dao::dbMemo, 0},
            {"IDType", dao::dbLong, 0}, {"Kind", dao::dbLong, 0}});
    db->Execute(
        QStringLiteral("INSERT INTO S (ID,Name,Note,IDType,Extra) VALUES (1,'Apfel','rot',5,'x')"));
    db->Execute(QStringLiteral("INSERT INTO S (ID,Name,IDType) VALUES (2,'Birne',6)"));
    const QString big(300000, u'm');
    {
        auto s = open(QStringLiteral("S"));
        s->MoveLast();
        s->Edit();
        s->Fields(QStringLiteral("Note")).setValue(big);
        s->Update();
    }

    auto source = open(QStringLiteral("SELECT * FROM S ORDER BY ID"));
    auto target = open(QStringLiteral("D"));
    // One row: field1 overrides the id, "IDTYPE" in the skip list does not hide "ID".
    EXPECT_TRUE(CopyRecords(*source, *target, false, QStringLiteral("id"), 42, QString(),
        QVariant(), QStringLiteral("IDTYPE,note"))
                    .empty());
    EXPECT_EQ(source->Fields(QStringLiteral("ID")).Value().toInt(), 2);
    EXPECT_TRUE(CopyRecords(*source, *target, true).empty());
    EXPECT_TRUE(source->EOF());
    EXPECT_TRUE(CopyRecords(*source, *target, true).empty());

    auto rows = open(QStringLiteral("SELECT * FROM D ORDER BY ID"));
    ASSERT_FALSE(rows->EOF());
    EXPECT_EQ(rows->Fields(QStringLiteral("ID")).Value().toInt(), 2);
    EXPECT_EQ(rows->Fields(QStringLiteral("Note")).Value().toString().size(), big.size());
    rows->MoveNext();
    EXPECT_EQ(rows->Fields(QStringLiteral("ID")).Value().toInt(), 42);
    EXPECT_EQ(rows->Fields(QStringLiteral("NAME")).Value().toString(), "Apfel");
    EXPECT_TRUE(rows->Fields(QStringLiteral("Note")).IsNull());
    EXPECT_TRUE(rows->Fields(QStringLiteral("IDType")).IsNull());
    rows->MoveNext();
    EXPECT_TRUE(rows->EOF());
}

TEST_F(RecordHelpers, RowsThatCannotBeStoredAreReported)
{
    database::CreateWorkSchema(*db);
    addTable(*db, QStringLiteral("S"), {{"ID", dao::dbLong, 0}, {"CatNameD", dao::dbText, 200}});
    for (const auto &[id, name] :
        std::initializer_list<std::pair<int, QString>> {{1, QStringLiteral("Suppe")},
            {1, QStringLiteral("doppelt")}, {2, QString(60, u'x')}, {3, QStringLiteral("Salat")}})
        addRow(*db, QStringLiteral("S"), {{"ID", id}, {"CatNameD", name}});
    auto source = open(QStringLiteral("S"));
    auto target = open(QStringLiteral("T_CAT"));
    const std::vector<CopyFailure> failures = CopyRecords(*source, *target, true);
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].row, 2);
    EXPECT_EQ(failures[0].number, dao::errDuplicateKey);
    EXPECT_EQ(failures[1].row, 3);
    EXPECT_EQ(failures[1].number, dao::errFieldTooSmall);
    auto stored = open(QStringLiteral("SELECT ID,CatType FROM T_CAT ORDER BY ID"));
    QList<int> ids;
    for (; !stored->EOF(); stored->MoveNext()) {
        ids << stored->Fields(0).Value().toInt();
        EXPECT_EQ(stored->Fields(1).Value().toInt(), 0); // the table's default
    }
    EXPECT_EQ(ids, (QList<int> {1, 3}));
}

TEST_F(RecordHelpers, RecipeCountsOfTheSpecialCookbooks)
{
    database::CreateWorkSchema(*db);
    // id, template, deleted
    for (const auto &[id, templ, deleted] : std::initializer_list<std::tuple<int, int, int>> {
             {1, 0, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, -1}, {5, 1, -1}})
        db->Execute(
            QStringLiteral("INSERT INTO T_REZ_KOPF (ID,Template,FlagDeleted) VALUES (%1,%2,%3)")
                .arg(id)
                .arg(templ)
                .arg(deleted));
    for (const auto &[recipe, book] :
        std::initializer_list<std::pair<int, int>> {{1, 7}, {3, 7}, {4, 7}, {2, -2}})
        db->Execute(QStringLiteral("INSERT INTO T_REZ_KOCHBUCH (RezID,BuchID) VALUES (%1,%2)")
                        .arg(recipe)
                        .arg(book));
    EXPECT_EQ(CountRecipes(*db, -3), 2);
    EXPECT_EQ(CountRecipes(*db, 0), 2);
    EXPECT_EQ(CountRecipes(*db, 7), 1);
    EXPECT_EQ(CountRecipes(*db, -2), 1);
    EXPECT_EQ(CountRecipes(*db, 99), 0);
    db->Execute(QStringLiteral("DELETE FROM T_REZ_KOCHBUCH"));
    auto bare = dao::CreateDatabase(dir.filePath(QStringLiteral("bare.db")));
    EXPECT_EQ(CountRecipes(*bare, 0), 0);
}
