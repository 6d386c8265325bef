// The food table: placeholder texts, the converter of the official workbook (golden file over
// an invented workbook), loading the rows with Null for what is unknown, and the foods of the
// food key in every new database.
#include "nutrition/FoodTable.h"
#include "NutritionTestDb.h"
#include "common/GoldenFile.h"
#include "common/ScriptedAnswerer.h"
#include "database/DatabaseTemplate.h"
#include "database/NutrientColumns.h"
#include "dbopen/DbOpenFixture.h"
#include "nutrition/FoodCode.h"
#include "nutrition/FoodWorkbook.h"

#include <cmath>

using namespace nutrition;
using testing_support::FoodDbFixture;

namespace {

TEST(FoodTable, PlaceholderTextsAndComponentKeys)
{
    const struct {
        const char *cell;
        bool ok;
        std::optional<double> value;
    } cases[] = {
        {"", true, std::nullopt},
        {"-", true, std::nullopt},
        {"TR", true, 0.0},
        {"<LOD", true, 0.0},
        {"<LOQ", true, 0.0},
        {"<LOD or <LOQ", true, 0.0},
        {"11.375", true, 11.375},
        {"0", true, 0.0},
        {"3.1E-2", true, 0.031},
        {"1,5", false, std::nullopt},
        {"n.a.", false, std::nullopt},
    };
    for (const auto &c : cases) {
        bool ok = !c.ok;
        EXPECT_EQ(database::FoodValue(QString::fromUtf8(c.cell), &ok), c.value) << c.cell;
        EXPECT_EQ(ok, c.ok) << c.cell;
    }
    EXPECT_EQ(database::NutrientKeyOfComponent(QStringLiteral("F18:2CN6")), "F18_2CN6");
    EXPECT_EQ(database::NutrientKeyOfComponent(QStringLiteral("ID")), "N_ID");
    EXPECT_EQ(database::NutrientKeyOfComponent(QStringLiteral("PROT625")), "ZE");
    EXPECT_EQ(database::NutrientKeyOfComponent(QStringLiteral("ENERCJ")), "ENERCJ");
    EXPECT_EQ(MainFoodFlag(QStringLiteral("G480100")), 1);
    EXPECT_EQ(MainFoodFlag(QStringLiteral("G480132")), 0);
    EXPECT_EQ(MainFoodFlag(QStringLiteral("X548100")), 0);
}

TEST(FoodTable, ConverterReadsTheWorkbookLayout)
{
    QString error;
    const auto table = ReadFoodWorkbook(
        testing_support::fixturePath(QStringLiteral("nutrition/invented-foods.xlsx")), &error);
    ASSERT_TRUE(table) << error.toStdString();
    EXPECT_EQ(table->components, (QStringList {"ENERCJ", "FAT", "F18:2CN6", "ID"}));
    ASSERT_EQ(table->rows.size(), 3);
    EXPECT_EQ(table->rows[1].code, "Z5B1600");
    EXPECT_EQ(table->rows[2].name.size(), 132);
    EXPECT_TRUE(testing_support::matchesGolden(
        WriteFoodTableCsv(*table), QStringLiteral("nutrition/invented-foods.expected.csv")));
    // What it wrote reads back the same.
    const auto again = ReadFoodTableCsv(WriteFoodTableCsv(*table), &error);
    ASSERT_TRUE(again) << error.toStdString();
    EXPECT_EQ(WriteFoodTableCsv(*again), WriteFoodTableCsv(*table));

    EXPECT_FALSE(ReadFoodWorkbook(
        testing_support::fixturePath(QStringLiteral("nutrition/README.md")), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(ReadFoodTableCsv("Code,Name\nA,B\n", &error));
    EXPECT_FALSE(ReadFoodTableCsv("SBLS,ST,STE,FAT\nA100000,B,C\n", &error));
}

class FoodLoading : public FoodDbFixture { };

TEST_P(FoodLoading, UnknownValuesAreNullAndBadCellsNameTheirFood)
{
    db->Execute(
        QStringLiteral("INSERT INTO T_BLS_FDESC (DINDEX,DKEY,DDESC) VALUES (7,'ENERCJ','E')"));
    db->Execute(QStringLiteral("INSERT INTO T_BLS_FDESC (DINDEX,DKEY,DDESC) VALUES (8,'ZF','F')"));
    db->Execute(
        QStringLiteral("INSERT INTO T_BLS_FDESC (DINDEX,DKEY,DDESC) VALUES (9,'F18_2CN6','L')"));
    db->Execute(
        QStringLiteral("INSERT INTO T_BLS_FDESC (DINDEX,DKEY,DDESC) VALUES (10,'N_ID','I')"));
    // A key that is no plain name never becomes a column.
    db->Execute(
        QStringLiteral("INSERT INTO T_BLS_FDESC (DINDEX,DKEY,DDESC) VALUES (11,'X;DROP','-')"));
    const auto table = ReadFoodWorkbook(
        testing_support::fixturePath(QStringLiteral("nutrition/invented-foods.xlsx")));
    ASSERT_TRUE(table);
    LoadFoodTable(*db, *table);
    auto rs
        = db->OpenRecordset(QStringLiteral("SELECT T_BLS_KEY.ID, ST, ENERCJ, ZF, F18_2CN6, N_ID "
                                           "FROM T_BLS_KEY INNER JOIN T_BLS_DAT ON "
                                           "T_BLS_KEY.SBLS = T_BLS_DAT.SBLS ORDER BY T_BLS_KEY.ID"),
            dao::dbOpenSnapshot);
    QStringList seen;
    for (; !rs->EOF(); rs->MoveNext()) {
        QStringList row;
        for (int i = 0; i < 6; ++i)
            row << (rs->Fields(i).IsNull() ? QStringLiteral("NULL")
                                           : rs->Fields(i).Value().toString());
        seen << row.join(u'|');
    }
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0], "1|Testapfel roh|218|0.30701|0|NULL");
    EXPECT_EQ(seen[1], "2|Testkäse \"Alt\", gereift|1440|28.5|0|0.031");
    EXPECT_TRUE(seen[2].endsWith("|0|NULL|0|0")) << seen[2].toStdString();

    FoodTable bad = *table;
    bad.rows = {bad.rows[0]};
    bad.rows[0].code = QStringLiteral("Z999999");
    bad.rows[0].values[1] = QStringLiteral("viel");
    try {
        LoadFoodTable(*db, bad);
        ADD_FAILURE() << "no error";
    } catch (const dao::Error &e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("Z999999")))
            << e.description().toStdString();
    }
    EXPECT_EQ(
        db->OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM T_BLS_KEY"), dao::dbOpenSnapshot)
            ->Fields(0)
            .Value()
            .toInt(),
        3);
}

INSTANTIATE_TEST_SUITE_P(, FoodLoading, ::testing::Values("File", "Server"),
    [](const auto &p) { return std::string(p.param); });

// A database made from the template holds the 7,140 foods of the food key with all their
// components, codes as texts, long names whole, unknown values Null.
using FoodTemplate = testing_support::DbOpenFixture;

TEST_F(FoodTemplate, NewDatabasesHoldTheFoodKey)
{
    QString target = path(QStringLiteral("Neu.db"));
    {
        testing_support::ScriptedAnswerer quiet;
        ASSERT_TRUE(database::CreateDatabaseFromTemplate(
            target, false, QString(), false, QStringLiteral("Test"), path(QStringLiteral("prog"))));
    }
    auto db = dao::OpenDatabase(target);
    const auto scalar = [&](const QString &sql) {
        auto rs = db->OpenRecordset(sql, dao::dbOpenSnapshot);
        return rs->EOF() ? QVariant() : rs->Fields(0).Value();
    };
    // The grape varieties of the lexicon are foods too.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM T_BLS_KEY WHERE ST NOT LIKE 'Rebsorte *'"))
            .toInt(),
        7140);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_BLS_DAT WHERE SBLS NOT IN (SELECT "
                                    "SBLS FROM T_BLS_KEY WHERE ST LIKE 'Rebsorte *')"))
                  .toInt(),
        7140);
    EXPECT_EQ(scalar(QStringLiteral("SELECT ST FROM T_BLS_KEY WHERE SBLS='M5B1600'")).toString(),
        QStringLiteral("Gorgonzola mind. 48 % Fett i. Tr."));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT ST FROM T_BLS_KEY WHERE SBLS='C534400'")).toString().size(),
        132);
    // Oats: the first row of the official table, with water, fibre and iodide.
    for (const auto &[key, value] : {std::pair {"ENERCJ", 1443.0}, std::pair {"ZW", 11.45},
             std::pair {"ZB", 9.3}, std::pair {"N_ID", 8.0}})
        EXPECT_EQ(scalar(QStringLiteral("SELECT %1 FROM T_BLS_DAT WHERE SBLS='C131000'")
                             .arg(QLatin1String(key)))
                      .toDouble(),
            value)
            << key;
    // "-" is Null, "<LOD or <LOQ" is 0 (oat flakes: fructose and galactose).
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT FRUS FROM T_BLS_DAT WHERE SBLS='C133000'")).toDouble(), 0.0);
    EXPECT_FALSE(
        scalar(QStringLiteral("SELECT FRUS FROM T_BLS_DAT WHERE SBLS='C133000'")).isNull());
    EXPECT_TRUE(scalar(QStringLiteral("SELECT GALS FROM T_BLS_DAT WHERE SBLS='C133000'")).isNull());
    EXPECT_EQ(
        DescribeBLSCode(QStringLiteral("M5B1600")), DescribeBLSCode(QStringLiteral("M501600")));
}

} // namespace
