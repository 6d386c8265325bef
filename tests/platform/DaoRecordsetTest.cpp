#include "DaoTestSupport.h"

using namespace dao;

TEST_F(DaoFixture, AddNewUpdateAndReadBackForwardOnly)
{
    addRecipe(2, QStringLiteral("Linsensuppe"));
    addRecipe(1, QStringLiteral("Apfelkuchen"), true);
    auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM T_REZ_KOPF"), dbOpenForwardOnly);
    QStringList titles;
    QList<bool> flags;
    for (; !rs->EOF(); rs->MoveNext()) {
        titles << rs->Fields(QStringLiteral("rezTITLE")).Value().toString();
        flags << rs->Fields(2).Value().toBool();
    }
    // Single-table reads come in primary-key order.
    EXPECT_EQ(titles, (QStringList {QStringLiteral("Apfelkuchen"), QStringLiteral("Linsensuppe")}));
    EXPECT_EQ(flags, (QList<bool> {true, false}));
    EXPECT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(daoErrorOf([&] { rs->Fields(QStringLiteral("Nope")); }), errItemNotFound);
    EXPECT_EQ(daoErrorOf([&] { rs->Fields(0).Value(); }), errNoCurrentRecord);
}
