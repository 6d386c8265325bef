#include "RecipeDbFixture.h"

#include "common/FillSink.h"

#include <QSet>
#include <map>

using namespace testing_support;
using interaction::vbOK;

namespace {

class UnitTable : public RecipeDbFixture {
protected:
    void SetUp() override
    {
        RecipeDbFixture::SetUp();
        openWork(work);
        ASSERT_NE(database::WorkDatabase(), nullptr);
    }
    void addUnit(
        qint32 id, const QString &shortD, const QString &noFraction = QStringLiteral("Null"))
    {
        exec(QStringLiteral(
            "INSERT INTO T_UNIT (ID,UnitShortD,UnitNameD,ConvMetrisch,ConvMetrischUS,"
            "Unscaled,NoFractionOnScale) VALUES (%1,%2,'Neu',1,1,0,%3)")
                 .arg(id)
                 .arg(dao::SqlQuote(shortD), noFraction));
    }
    qint64 unitRows() { return value(QStringLiteral("SELECT COUNT(*) FROM T_UNIT")).toLongLong(); }
};

} // namespace

TEST_F(UnitTable, TemplateUnitsLoadInIdOrderWithShortNamesUpperCased)
{
    ClUnit &units = *GlobalUnits();
    ASSERT_GT(units.Count(), 5);
    EXPECT_EQ(unitRows(), units.Count());
    for (qint32 i = 2; i <= units.Count(); ++i)
        EXPECT_LT(units.id(i - 1), units.id(i));
    const qint32 ml = units.GetIndexforID(4);
    EXPECT_EQ(units.UnitNameE(ml), "ML");
    EXPECT_EQ(units.UnitLongE(ml), "millilitre");
    EXPECT_TRUE(units.NoFractionOnScale(ml));
    EXPECT_EQ(units.UK2DFactor(ml), Currency(1));
    EXPECT_EQ(units.NaehrScaleIndex(ml), 4);
    EXPECT_EQ(units.GetIndexforID(9999), 0);
    EXPECT_EQ(units.SearchforName(QStringLiteral("milliLITER")), ml);
    EXPECT_EQ(units.SearchforName(QStringLiteral(" Milliliter")), 0);
    for (qint32 outside : {-1, units.Count() + 1}) {
        EXPECT_TRUE(units.Unscaled(outside));
        EXPECT_EQ(units.AutoScaleValue(outside), Currency(1));
        EXPECT_EQ(units.NaehrScaleValue(outside), Currency(1));
        EXPECT_EQ(units.id(outside), 0);
        EXPECT_EQ(units.UnitLongD(outside), "");
        EXPECT_FALSE(units.IsChanged(outside));
    }
    EXPECT_EQ(units.UnitLongD(0), "");
}

TEST_F(UnitTable, MissingNoFractionFlagFallsBackForWholeUnitsOnly)
{
    addUnit(101, QStringLiteral("ml"));
    addUnit(102, QStringLiteral("ml "));
    addUnit(103, QStringLiteral("EL"));
    addUnit(104, QStringLiteral("EL"), QStringLiteral("-1"));
    ClUnit units;
    const std::map<qint32, std::pair<bool, bool>> expected {// id -> (flag, changed)
        {101, {true, true}}, {102, {false, false}}, {103, {false, false}}, {104, {true, false}}};
    for (const auto &[id, want] : expected) {
        const qint32 i = units.GetIndexforID(id);
        EXPECT_EQ(units.NoFractionOnScale(i), want.first) << id;
        EXPECT_EQ(units.IsChanged(i), want.second) << id;
    }
    // Writing the flag back keeps the short name as it was written ("ml", not "ML").
    ASSERT_TRUE(units.Save());
    EXPECT_EQ(value(QStringLiteral("SELECT UnitShortD FROM T_UNIT WHERE ID=101")).toString(), "ml");
    EXPECT_TRUE(
        value(QStringLiteral("SELECT NoFractionOnScale FROM T_UNIT WHERE ID=101")).toBool());
}

TEST_F(UnitTable, LetsMarkChangesOnlyWhenTheValueDiffers)
{
    ClUnit &units = *GlobalUnits();
    const qint32 i = units.GetIndexforID(8);
    const QString longName = units.UnitLongD(i);
    units.setUnitLongD(i, longName);
    units.setUK2DFactor(i, units.UK2DFactor(i));
    EXPECT_FALSE(units.IsChanged(i));
    units.setUnitLongD(i, longName.toUpper());
    EXPECT_TRUE(units.IsChanged(i));

    units.GetData(i);
    GlobalUnitRecord().UnitNameD = QStringLiteral("Suppenlöffel");
    units.StoreData(i);
    EXPECT_EQ(units.UnitLongD(i), "Suppenlöffel");
    EXPECT_FALSE(units.IsChanged(i));
}

TEST_F(UnitTable, NewAndEditedUnitsRoundTripAndOnlyChangesAreWrittenAgain)
{
    exec(
        QStringLiteral("UPDATE T_UNIT SET UnitNameF='cuillère',UnitShortI='cucchiaio' WHERE ID=8"));
    ClUnit &units = *GlobalUnits();
    const qint32 before = units.Count();
    const qint32 fresh = units.Add();
    ASSERT_EQ(fresh, before + 1);
    EXPECT_EQ(units.id(fresh), -1);
    EXPECT_EQ(units.UnitLongD(fresh), "");
    EXPECT_EQ(units.UK2DFactor(fresh), Currency(0));
    units.setUnitNameD(fresh, QStringLiteral("BD"));
    units.setUnitLongD(fresh, QStringLiteral("Bund"));
    units.setUK2DFactor(fresh, Currency::fromRaw(12500));
    units.setUnscaled(fresh, true);
    const qint32 spoon = units.GetIndexforID(8);
    units.setUnitLongE(spoon, QStringLiteral("table spoon"));

    ASSERT_TRUE(units.Save()) << units.LastError().toStdString();
    const qint32 newId = units.id(fresh);
    EXPECT_EQ(newId, value(QStringLiteral("SELECT MAX(ID) FROM T_UNIT")).toInt());
    EXPECT_FALSE(units.IsChanged(fresh));
    EXPECT_FALSE(units.IsChanged(spoon));
    // Another program changes the spoon; a second save must not write our old copy over it.
    exec(QStringLiteral("UPDATE T_UNIT SET UnitNameUK='soup spoon' WHERE ID=8"));
    EXPECT_FALSE(units.Save());
    EXPECT_EQ(value(QStringLiteral("SELECT UnitNameUK FROM T_UNIT WHERE ID=8")), "soup spoon");
    EXPECT_EQ(value(QStringLiteral("SELECT UnitNameF FROM T_UNIT WHERE ID=8")), "cuillère");
    EXPECT_EQ(value(QStringLiteral("SELECT UnitShortI FROM T_UNIT WHERE ID=8")), "cucchiaio");
    EXPECT_EQ(value(QStringLiteral("SELECT UnitNameF FROM T_UNIT WHERE ID=%1").arg(newId)), "");

    ClUnit reread;
    const qint32 again = reread.GetIndexforID(newId);
    ASSERT_GT(again, 0);
    EXPECT_EQ(reread.UnitNameD(again), "BD");
    EXPECT_EQ(reread.UnitLongD(again), "Bund");
    EXPECT_EQ(reread.UK2DFactor(again), Currency::fromRaw(12500));
    EXPECT_TRUE(reread.Unscaled(again));
}

TEST_F(UnitTable, FailedOrForbiddenSaveWritesNothingAndSaysSo)
{
    ClUnit &units = *GlobalUnits();
    const qint64 rows = unitRows();
    units.SetRW(false);
    const qint32 fresh = units.Add();
    units.setUnitLongD(fresh, QStringLiteral("Prise"));
    EXPECT_FALSE(units.Save());
    units.SetRW(true);
    // A name longer than the column: the whole save is refused, the new unit keeps no id.
    units.setUnitLongD(units.GetIndexforID(1), QString(80, u'x'));
    EXPECT_FALSE(units.Save());
    EXPECT_FALSE(units.LastError().isEmpty());
    EXPECT_EQ(units.id(fresh), -1);
    EXPECT_TRUE(units.IsChanged(fresh));
    EXPECT_EQ(unitRows(), rows);
}

TEST_F(UnitTable, MoreThan256UnitsIsReportedNotCutSilently)
{
    for (qint32 id = 1000; unitRows() < 257; ++id)
        addUnit(id, QStringLiteral("U%1").arg(id), QStringLiteral("0"));
    ScriptedAnswerer user;
    user.answer(vbOK).answer(vbOK);
    ClUnit units;
    EXPECT_EQ(units.Count(), 256);
    EXPECT_TRUE(user.asked().at(0).text.contains(QStringLiteral("257")));
    EXPECT_EQ(units.Add(), 0);
    EXPECT_EQ(user.asked().size(), 2);
}

TEST_F(UnitTable, UnitInUseIsNotDeleted)
{
    exec(QStringLiteral(
        "INSERT INTO T_REZ_ZUTAT (ID,No,ZutAnz,ZutEinh,ZutText) VALUES (1,1,2,8,'Öl')"));
    exec(QStringLiteral(
        "INSERT INTO T_REZ_ZUTAT (ID,No,ZutAnz,ZutEinh,ZutText) VALUES (2,1,1,8,'Essig')"));
    ClUnit &units = *GlobalUnits();
    const qint32 count = units.Count();
    ScriptedAnswerer user;
    user.answer(vbOK);
    EXPECT_FALSE(units.Del(units.GetIndexforID(8)));
    EXPECT_TRUE(user.last().text.contains(QStringLiteral("2 Zutatenzeilen")));
    EXPECT_EQ(units.Count(), count);

    const qint32 nine = units.GetIndexforID(9);
    const qint32 nextId = units.id(nine + 1);
    EXPECT_TRUE(units.Del(nine));
    EXPECT_EQ(units.Count(), count - 1);
    EXPECT_EQ(units.id(nine), nextId);
    EXPECT_TRUE(value(QStringLiteral("SELECT ID FROM T_UNIT WHERE ID=9")).isNull());
}

TEST_F(UnitTable, FillListsUnitsOnceAndKeepsTheSelection)
{
    ClUnit &units = *GlobalUnits();
    addUnit(200, QStringLiteral("AB")); // two units with the long name "Neu"
    addUnit(202, QStringLiteral("CD"));
    addUnit(201, QStringLiteral("XY"));
    exec(QStringLiteral("UPDATE T_UNIT SET ConvMetrischUS=2,UnitNameD='Fremd' WHERE ID=201"));
    ClUnit fresh;
    fill::MemoryListSink list;
    fresh.FillUnitNameD(list, true);
    QStringList texts;
    for (const auto &item : list.items)
        texts << item.text;
    EXPECT_EQ(texts.count(QStringLiteral("Neu")), 1);
    EXPECT_EQ(texts.count(QStringLiteral("Liter")), 1);
    QSet<QString> metricNames;
    for (qint32 i = 1; i <= fresh.Count(); ++i)
        if (fresh.US2DFactor(i) == Currency(1))
            metricNames.insert(fresh.UnitLongD(i));
    EXPECT_FALSE(texts.contains(QStringLiteral("Fremd")));
    EXPECT_EQ(list.items.size(), metricNames.size());

    list.selected = int(texts.indexOf(QStringLiteral("Liter")));
    fresh.FillUnitNameD(list, false);
    ASSERT_GE(list.selected, 0);
    EXPECT_EQ(list.items[size_t(list.selected)].text, "L [Liter]");
    EXPECT_EQ(list.items[size_t(list.selected)].id, 7);
    EXPECT_EQ(units.Count(), fresh.Count() - 3);
}
