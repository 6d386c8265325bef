// Every component of the food key: a database made when the foods carried 13 of them gets the
// others through its upgrade, and what its user entered stays.
#include "UpgradeTestSupport.h"

#include "database/DatabaseTemplate.h"
#include "database/DatabaseVersion.h"
#include "database/NutrientColumns.h"
#include "database/UpgradeSteps.h"
#include "platform/dao/Dao.h"

#include <QMap>

using namespace database;
using namespace testing_support;

namespace {

class FoodValuesUpgrade : public UpgradeFixture {
protected:
    void SetUp() override
    {
        UpgradeFixture::SetUp();
        db = databaseFromTemplate();
        ASSERT_TRUE(db);
    }
    void exec(const QString &sql) { db->Execute(sql, dao::dbFailOnError); }
    // Every row of the food values, by food code.
    QMap<QString, QString> values()
    {
        QMap<QString, QString> rows;
        auto rs = db->OpenRecordset(QStringLiteral("T_BLS_DAT"), dao::dbOpenSnapshot);
        for (; !rs->EOF(); rs->MoveNext()) {
            QStringList cells;
            for (int i = 0; i < rs->Fields().Count(); ++i) {
                const QVariant v = rs->Fields(i).Value();
                cells << (v.isNull() ? QStringLiteral("-") : v.toString());
            }
            rows.insert(rs->Fields(QStringLiteral("SBLS")).Value().toString(), cells.join(u'|'));
        }
        return rows;
    }

    std::unique_ptr<dao::Database> db;
};

} // namespace

TEST_F(FoodValuesUpgrade, AnOlderDatabaseGetsEveryComponentAndKeepsWhatItsUserEntered)
{
    // What the user entered: an energy and a fibre value of the onion, and a food of their own
    // under the lemon's code.
    exec(QStringLiteral("UPDATE T_BLS_DAT SET ENERCJ=999, ZB=2.5 WHERE SBLS='G480100'"));
    exec(QStringLiteral("UPDATE T_BLS_KEY SET Userflag=1 WHERE SBLS='F601100'"));
    QMap<QString, QString> expected = values();

    // The same database as made before: only the 13 components of then have values.
    const QStringList then {"ENERCJ", "ENERCC", "ZE", "ZF", "ZK", "SUGAR", "STARCH", "FRUS", "GALS",
        "DISAC", "SUCS", "MALS", "LACS"};
    QStringList unknown;
    for (const QString &key : NutrientKeys(*db))
        if (!then.contains(key))
            unknown << key + QStringLiteral("=Null");
    ASSERT_EQ(unknown.size(), 125);
    exec(QStringLiteral("UPDATE T_BLS_DAT SET ") + unknown.join(u','));
    exec(QStringLiteral("UPDATE T_BLS_DAT SET ZB=2.5 WHERE SBLS='G480100'"));
    exec(QStringLiteral("DELETE FROM T_VERSION"));
    exec(QStringLiteral("INSERT INTO T_VERSION (Major,Minor,Build,[Desc]) VALUES (2,10,147,"
                        "'Erstellt')"));
    // The user's own food is left as it is.
    expected.insert(QStringLiteral("F601100"), values().value(QStringLiteral("F601100")));

    ASSERT_TRUE(CheckDatabaseVersion(db, false));
    EXPECT_EQ(ReadDatabaseVersion(*db), kProgramVersion);
    const QMap<QString, QString> upgraded = values();
    ASSERT_EQ(upgraded.size(), expected.size());
    int differing = 0;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        if (upgraded.value(it.key()) != it.value() && ++differing <= 3)
            ADD_FAILURE() << it.key().toStdString() << "\n  want " << it.value().toStdString()
                          << "\n  have " << upgraded.value(it.key()).toStdString();
    }
    EXPECT_EQ(differing, 0);

    // Running the step again changes nothing.
    for (const UpgradeStep &step : UpgradeSteps()) {
        if (QLatin1String(step.version) == QLatin1String("002.10.148")) {
            UpgradeStepContext context {*db, QStringLiteral("002.10.148")};
            step.body(context);
        }
    }
    EXPECT_EQ(values(), upgraded);
}
