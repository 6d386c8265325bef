#include "OldVersionDatabase.h"
#include "UpgradeTestSupport.h"
#include "common/ServerTestSupport.h"

#include "database/DatabaseVersion.h"
#include "database/LevelSetRewrite.h"
#include "database/SchemaBuilder.h"
#include "database/WorkSchema.h"
#include "platform/dao/Dao.h"

#include <QTemporaryDir>

using namespace database;
using namespace testing_support;

namespace {

QStringList versionRows(dao::Database &db)
{
    QStringList out;
    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT * FROM T_VERSION ORDER BY Major,Minor,Build"), dao::dbOpenSnapshot);
    while (!rs->EOF()) {
        out << FormatVersionText(rs->Fields(QStringLiteral("Major")).Value().toInt(),
                   rs->Fields(QStringLiteral("Minor")).Value().toInt(),
                   rs->Fields(QStringLiteral("Build")).Value().toInt())
                + QLatin1Char(' ') + rs->Fields(QStringLiteral("Desc")).Value().toString();
        rs->MoveNext();
    }
    return out;
}

// What the rows of an old database must look like after the upgrade: the same values under
// the surviving columns, with the conversions the steps make.
Snapshot expectedAfterUpgrade(const Snapshot &old)
{
    Snapshot out;
    for (auto it = old.begin(); it != old.end(); ++it) {
        QString table = it.key();
        if (table == QLatin1String("T_REZ_GAST") && !old.contains(QStringLiteral("T_MENU_GAST")))
            table = QStringLiteral("T_MENU_GAST");
        TableRows rows;
        for (Row r : it.value()) {
            for (const char *gone : {"REZWEINLEXID", "REZBILD", "ISBN", "ANLASS", "DATUM"})
                r.remove(QString::fromLatin1(gone));
            if (r.contains(QStringLiteral("REZWEINTIP")))
                r.insert(QStringLiteral("REZWEINTIPP"), r.take(QStringLiteral("REZWEINTIP")));
            if (r.contains(QStringLiteral("REZID")) && it.key() == QLatin1String("T_REZ_GAST"))
                r.insert(QStringLiteral("MENUID"), r.take(QStringLiteral("REZID")));
            if (table == QLatin1String("T_REZ_KOPF") && r.contains(QStringLiteral("REZWEINTIPP"))
                && r.value(QStringLiteral("REZWEINTIPP")).isNull())
                r.insert(QStringLiteral("REZWEINTIPP"), QStringLiteral(""));
            if (table == QLatin1String("T_LITERATUR")
                && r.contains(QStringLiteral("DECKBLATTBILD")))
                r.insert(QStringLiteral("DECKBLATTBILD"), QVariant());
            if (table == QLatin1String("T_MENU_KOPF")
                && r.value(QStringLiteral("MENUTREE")).toInt() == -3) {
                const QString levels = r.value(QStringLiteral("MENUQUELLE")).toString();
                r.insert(QStringLiteral("MENUQUELLE"),
                    levels.isEmpty() ? QStringLiteral("") : RewriteLevelSet(levels));
            }
            if (table == QLatin1String("T_BLOB"))
                r.remove(QStringLiteral("DESCRIPTION"));
            rows.push_back(r);
        }
        // Level rows under the fixed numbers 1 to 3 move to the next free numbers, in order.
        if (table == QLatin1String("T_CAT_TYPE")) {
            const QString key = QStringLiteral("CATTYPEID");
            for (int fixed = 1; fixed <= 3; ++fixed) {
                int next = 4;
                for (const Row &r : rows)
                    next = std::max(next, r.value(key).toInt() + 1);
                for (Row &r : rows)
                    if (r.value(key).toInt() == fixed)
                        r.insert(key, next);
            }
        }
        out.insert(table, rows);
    }
    return out;
}

// The pictures the old columns held, as "kind/owner -> bytes".
QMap<QString, QByteArray> oldPictures(const Snapshot &old)
{
    QMap<QString, QByteArray> out;
    for (const Row &r : old.value(QStringLiteral("T_REZ_KOPF"))) {
        if (!r.value(QStringLiteral("REZBILD")).isNull())
            out.insert(QStringLiteral("5/%1").arg(r.value(QStringLiteral("ID")).toInt()),
                r.value(QStringLiteral("REZBILD")).toByteArray());
    }
    for (const Row &r : old.value(QStringLiteral("T_LITERATUR"))) {
        if (!r.value(QStringLiteral("DECKBLATTBILD")).isNull())
            out.insert(QStringLiteral("12/%1").arg(r.value(QStringLiteral("QUELLEID")).toInt()),
                r.value(QStringLiteral("DECKBLATTBILD")).toByteArray());
    }
    return out;
}

void expectRowsIntact(const Snapshot &expected, const Snapshot &actual)
{
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        ASSERT_TRUE(actual.contains(it.key())) << it.key().toStdString();
        const QStringList columns = it.value().empty() ? QStringList() : it.value().front().keys();
        TableRows have = actual.value(it.key());
        if (it.key() == QLatin1String("T_BLOB")) {
            std::erase_if(have, [](const Row &r) {
                const int kind = r.value(QStringLiteral("IDTYPE")).toInt();
                return kind == 5 || kind == 12;
            });
        }
        EXPECT_EQ(Canonical(have, columns), Canonical(it.value(), columns))
            << "table " << it.key().toStdString();
    }
}

// Upgraded databases must equal new ones, column by column and index by index.
void expectCurrentSchema(dao::Database &db, const QString &folder)
{
    auto fresh = dao::CreateDatabase(folder + QStringLiteral("/new.db"));
    CreateWorkSchema(*fresh);
    const QStringList want = DescribeSchema(*fresh);
    const QStringList have = DescribeSchema(db);
    QStringList missing, extra;
    for (const QString &line : want)
        if (!have.contains(line))
            missing << line;
    for (const QString &line : have)
        if (!want.contains(line))
            extra << line;
    EXPECT_TRUE(missing.isEmpty() && extra.isEmpty())
        << "new database only:\n  " << missing.join(QStringLiteral("\n  ")).toStdString()
        << "\nupgraded database only:\n  " << extra.join(QStringLiteral("\n  ")).toStdString();
}

// Every Meal-Master unit code has a unit after the upgrade, in its own case; the units added
// for them follow the old ones and are taken out of actual, so the old rows can be compared.
void expectMealMasterUnitsAdded(const QString &start, const Snapshot &old, Snapshot &actual)
{
    qint32 oldMax = 0;
    for (const Row &r : old.value(QStringLiteral("T_UNIT")))
        oldMax = std::max(oldMax, r.value(QStringLiteral("ID")).toInt());
    QStringList codes;
    TableRows kept;
    for (const Row &r : actual.value(QStringLiteral("T_UNIT"))) {
        codes << r.value(QStringLiteral("UNITSHORTUK")).toString();
        if (r.value(QStringLiteral("ID")).toInt() <= oldMax)
            kept.push_back(r);
    }
    actual.insert(QStringLiteral("T_UNIT"), kept);
    if (start >= QLatin1String("002.10.136"))
        return; // the step did not run
    for (const char *code :
        {"x", "sm", "md", "lg", "ct", "t", "ts", "T", "tb", "fl", "ga", "cb", "cg", "dg"})
        EXPECT_TRUE(codes.contains(QString::fromLatin1(code))) << code;
}

// The kitchen lexicon's own content arrives with the upgrade: rows of these tables that match
// no row of base (on base's columns) are taken out of actual, so the old rows can be compared.
// Returns how many rows were taken.
int takeLexiconContent(const Snapshot &base, Snapshot &actual)
{
    int taken = 0;
    for (const char *name : {"T_INFO_KEY", "T_INFO_TREE", "T_LEXIKON", "T_GERAET", "T_BLS_KEY",
             "T_BLS_DAT", "T_BLS_INFO", "T_ID_MARK"}) {
        const QString table = QString::fromLatin1(name);
        const TableRows &before = base.value(table);
        const QStringList columns = before.empty() ? QStringList() : before.front().keys();
        QStringList known = Canonical(before, columns);
        TableRows kept;
        for (const Row &r : actual.value(table)) {
            const QString row = Canonical({r}, columns).value(0);
            if (!before.empty() && known.removeOne(row))
                kept.push_back(r);
            else
                ++taken;
        }
        if (actual.contains(table))
            actual.insert(table, kept);
    }
    return taken;
}

class UpgradeChain : public UpgradeFixture, public ::testing::WithParamInterface<QString> { };

} // namespace

TEST_P(UpgradeChain, ReachesTheCurrentSchemaWithAllRowsAndRerunsChangeNothing)
{
    const QString start = GetParam();
    auto db = CreateDatabaseAtVersion(path(), start);
    FillSampleRows(*db);
    const Snapshot old = TakeSnapshot(*db);

    ASSERT_TRUE(CheckDatabaseVersion(db, false));
    ASSERT_TRUE(db && db->Updatable());
    EXPECT_EQ(ReadDatabaseVersion(*db), kProgramVersion);
    EXPECT_EQ(programEnds, 0);
    EXPECT_EQ(questions, 0); // not interactive
    EXPECT_FALSE(user.saw(QStringLiteral("Fehler")));
    expectCurrentSchema(*db, dir.path());

    // One row per step after the start, then the program's version when it lies above the last
    // step, each naming its origin.
    QStringList expectedRows;
    if (start != QLatin1String(kUnknownDatabaseVersion))
        expectedRows << start + QStringLiteral(" Erstellt");
    QString before = start;
    for (const QString &step : StepVersions()) {
        if (step > start) {
            expectedRows << step + QStringLiteral(" Migration from ") + before;
            before = step;
        }
    }
    if (before < kProgramVersion)
        expectedRows << kProgramVersion + QStringLiteral(" Migration from ") + before;
    EXPECT_EQ(versionRows(*db), expectedRows);

    Snapshot upgraded = TakeSnapshot(*db);
    expectMealMasterUnitsAdded(start, old, upgraded);
    const Snapshot expected = expectedAfterUpgrade(old);
    const int content = takeLexiconContent(expected, upgraded);
    if (start < QLatin1String("002.10.147")) {
        EXPECT_GT(content, 100);
    }
    expectRowsIntact(expected, upgraded);

    // Every picture of the old columns is an attachment number 1 of its owner.
    const QMap<QString, QByteArray> pictures = oldPictures(old);
    QMap<QString, QByteArray> attached;
    for (const Row &r : upgraded.value(QStringLiteral("T_BLOB"))) {
        const int kind = r.value(QStringLiteral("IDTYPE")).toInt();
        if (kind != 5 && kind != 12)
            continue;
        EXPECT_EQ(r.value(QStringLiteral("IDNUM")).toInt(), 1);
        attached.insert(
            QStringLiteral("%1/%2").arg(kind).arg(r.value(QStringLiteral("IDREFERENCE")).toInt()),
            r.value(QStringLiteral("BLOB")).toByteArray());
    }
    EXPECT_EQ(attached, pictures);

    // New columns get their first values; exactly ML and SP scale without fractions.
    if (start < QLatin1String("002.00.126")) {
        auto rs = db->OpenRecordset(
            QStringLiteral("SELECT UnitShortD FROM T_UNIT WHERE NoFractionOnScale<>0 ORDER BY ID"));
        QStringList units;
        for (; !rs->EOF(); rs->MoveNext())
            units << rs->Fields(0).Value().toString();
        EXPECT_EQ(units, (QStringList {QStringLiteral("ML"), QStringLiteral("SP")}));
    }

    // The user works with the upgraded database, then every step runs again as after an
    // interruption that lost the version rows: nothing of the work may change.
    db->Execute(QStringLiteral("UPDATE T_REZ_KOPF SET RezParent=7, WPExclude=40000, "
                               "RezWeinTipp=\"Spätburgunder\", RezQuelleID=3"));
    db->Execute(QStringLiteral("UPDATE T_CAT SET CatParent=2, CatWPLevel=3, CatWPRepeat=1"));
    db->Execute(QStringLiteral("UPDATE T_MENU_GANG SET WPLevel=2, WPDay=5, WeinID=4"));
    db->Execute(QStringLiteral("UPDATE T_UNIT SET NoFractionOnScale=True"));
    db->Execute(QStringLiteral("UPDATE T_LITERATUR SET Rating=4, Borrowed=\"Anna\", "
                               "Fingerprint1=11"));
    db->Execute(QStringLiteral("UPDATE T_ADRESSE SET AliasID=6, ParentID=2, Fingerprint2=12"));
    db->Execute(QStringLiteral("UPDATE T_REZ_ZUTAT SET ZutVerarbeitung=\"fein\", "
                               "ZutZubereitung=\"gehackt\""));
    db->Execute(QStringLiteral("UPDATE T_WEIN SET ProduzentID=9"));
    db->Execute(
        QStringLiteral("INSERT INTO T_MENU_GAST (MenuID, [No], AdressID) VALUES (1, 9, 2)"));
    db->Execute(QStringLiteral("UPDATE T_MENU_KOPF SET MenuDatum=#03/04/2020#"));
    Snapshot worked = TakeSnapshot(*db);
    db->Execute(QStringLiteral("DELETE FROM T_VERSION WHERE Major>0 OR Minor>50"));
    db->Execute(QStringLiteral(
        "INSERT INTO T_VERSION (Major, Minor, Build, [Desc]) VALUES (0, 50, 73, \"x\")"));
    ASSERT_TRUE(CheckDatabaseVersion(db, false));
    EXPECT_EQ(ReadDatabaseVersion(*db), kProgramVersion);
    Snapshot rerun = TakeSnapshot(*db);
    if (start >= QLatin1String("002.10.136")) {
        // The sample of such a database lacks the template's Meal-Master units, which the
        // rerun adds.
        expectMealMasterUnitsAdded(start, old, rerun);
        expectMealMasterUnitsAdded(start, old, worked);
    }
    if (start >= QLatin1String("002.10.147")) // nor the lexicon content, which the rerun adds
        takeLexiconContent(worked, rerun);
    for (auto it = worked.begin(); it != worked.end(); ++it)
        EXPECT_EQ(Canonical(rerun.value(it.key())), Canonical(it.value()))
            << "table " << it.key().toStdString();
    EXPECT_EQ(rerun.keys(), worked.keys());
}

// The same upgrade of an old database on a PostgreSQL server.
TEST_P(UpgradeChain, OnAServerReachesTheCurrentSchemaWithAllRows)
{
    if (!testing_support::serverConfigured())
        GTEST_SKIP() << testing_support::kNoServerMessage;
    const QString start = GetParam();
    testing_support::ServerScratch schema(
        testing_support::ServerScratch::Schema, QStringLiteral("upgrade"));
    {
        dao::ServerLogin login = dao::ServerLoginFromEnvironment();
        login.schema = schema.name();
        auto db = FillDatabaseAtVersion(dao::OpenServerDatabase(login), start);
        FillSampleRows(*db);
        const Snapshot old = TakeSnapshot(*db);
        ASSERT_TRUE(CheckDatabaseVersion(db, false));
        ASSERT_TRUE(db && db->Updatable());
        EXPECT_EQ(ReadDatabaseVersion(*db), kProgramVersion);
        EXPECT_FALSE(user.saw(QStringLiteral("Fehler")));
        QTemporaryDir compare;
        expectCurrentSchema(*db, compare.path());
        Snapshot upgraded = TakeSnapshot(*db);
        expectMealMasterUnitsAdded(start, old, upgraded);
        const Snapshot expected = expectedAfterUpgrade(old);
        takeLexiconContent(expected, upgraded);
        expectRowsIntact(expected, upgraded);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryOldVersion, UpgradeChain, ::testing::ValuesIn(BuildableVersions()),
    [](const ::testing::TestParamInfo<QString> &param) {
        return QString(param.param).replace(QLatin1Char('.'), QLatin1Char('_')).toStdString();
    });
