/*
 * Tests GatherRecordsetText against a real database file and IsRTF against literal strings. Four
 * memo rows, one of them null, are written through a dynaset and read back in the order of their
 * numbers, so that joining, reading a single row and overriding the record set can each be
 * compared with known text.
 */
#include "common/RichText.h"
#include "platform/dao/Dao.h"

TEST(RichText, GatherRecordsetTextJoinsRows)
{
    QTemporaryDir dir;
    auto db = dao::CreateDatabase(dir.filePath(QStringLiteral("Tellaron.db")));
    dao::TableDef td = db->CreateTableDef(QStringLiteral("T_REZ_ANWEIS"));
    td.Fields().Append(td.CreateField(QStringLiteral("Nr"), dao::dbLong));
    td.Fields().Append(td.CreateField(QStringLiteral("AnwText"), dao::dbMemo));
    db->TableDefs().Append(td);
    // The null row must neither end the join nor leave a trace in it: 16384 + 0 + 16384 + 100
    // gives 32868 characters.
    const QList<QVariant> parts {
        QString(16384, u'a'), QVariant(), QString(16384, u'b'), QString(100, u'c')};
    {
        auto rs = db->OpenRecordset(QStringLiteral("T_REZ_ANWEIS"), dao::dbOpenDynaset);
        for (int i = 0; i < parts.size(); ++i) {
            rs->AddNew();
            rs->Fields(QStringLiteral("Nr")).setValue(i);
            rs->Fields(QStringLiteral("AnwText")).setValue(parts[i]);
            rs->Update();
        }
    }
    const QString sql = QStringLiteral("SELECT AnwText FROM T_REZ_ANWEIS ORDER BY Nr");
    auto joined = db->OpenRecordset(sql, dao::dbOpenSnapshot);
    EXPECT_EQ(GatherRecordsetText(joined.get(), QStringLiteral("AnwText"), true, QString()),
        QString(16384, u'a') + QString(16384, u'b') + QString(100, u'c'));
    EXPECT_TRUE(joined->EOF());
    auto single = db->OpenRecordset(sql, dao::dbOpenSnapshot);
    EXPECT_EQ(GatherRecordsetText(single.get(), QStringLiteral("AnwText"), false, QString()),
        QString(16384, u'a'));
    // Without joining, the record set is not run to its end: the first row's 16384 characters can
    // still be read from it.
    EXPECT_EQ(single->Fields(QStringLiteral("AnwText")).Value().toString().size(), 16384);
    // A given text wins over the record set; without both the field name is the text.
    EXPECT_EQ(
        GatherRecordsetText(single.get(), QStringLiteral("AnwText"), true, QStringLiteral("x")),
        QStringLiteral("x"));
    EXPECT_EQ(GatherRecordsetText(nullptr, QStringLiteral("fertig"), false, QString()),
        QStringLiteral("fertig"));
}

TEST(RichText, IsRtf)
{
    // Case does not matter, but the five characters must stand at the very start: four of them, or
    // a leading blank, are not enough.
    EXPECT_TRUE(IsRTF(QStringLiteral("{\\rtf1 x}")));
    EXPECT_TRUE(IsRTF(QStringLiteral("{\\RtF")));
    EXPECT_FALSE(IsRTF(QStringLiteral("{\\rt")));
    EXPECT_FALSE(IsRTF(QStringLiteral(" {\\rtf1")));
}
