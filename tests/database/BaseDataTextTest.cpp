#include "database/BaseDataText.h"
#include "database/WorkSchema.h"

#include <gtest/gtest.h>

using namespace database;
using namespace database::basedata;

TEST(BaseDataText, EscapesControlCharactersQuotesAndBackslashes)
{
    const QString text = QStringLiteral("a\tb\r\nc\"d\\e");
    const QString written = FormatExportValue(text);
    EXPECT_EQ(written, QStringLiteral("\"a\\009b\\013\\010c\\034d\\092e\""));
    EXPECT_EQ(UnescapeImportValue(written.mid(1, written.size() - 2)), text);
    // A decoded backslash is not decoded again.
    EXPECT_EQ(UnescapeImportValue(QStringLiteral("\\092013")), QStringLiteral("\\013"));
    // Umlauts and the euro sign stay as they are.
    EXPECT_EQ(FormatExportValue(QStringLiteral("Würze €")), QStringLiteral("\"Würze €\""));
}

TEST(BaseDataText, SplitsFieldsAndLines)
{
    EXPECT_EQ(SplitFields(QStringLiteral("T_CAT\t1\t\"a\"\"b\"\t\t\"x\ty\"")),
        (QStringList {"T_CAT", "1", "a\"b", "", "x\ty"}));
    EXPECT_EQ(SplitFields(QString()), QStringList {QString()});
    // An empty unquoted field is null (Null), a quoted one the empty text.
    EXPECT_TRUE(SplitFields(QStringLiteral("a\t\tb"))[1].isNull());
    EXPECT_FALSE(SplitFields(QStringLiteral("a\t\"\""))[1].isNull());
    EXPECT_EQ(SplitLines(QStringLiteral("a\r\nb\rc\nd")), (QStringList {"a", "b", "c", "d"}));
}

TEST(BaseDataText, ValuesRoundTripByColumnType)
{
    struct Case {
        int type;
        QVariant value;
    };
    const Case cases[] = {
        {jetLong, QVariant(qint64(-42))},
        {jetInteger, QVariant(qint64(7))},
        {jetCurrency, QVariant(28.3495)},
        {jetCurrency, QVariant(1234567.0001)},
        {jetDouble, QVariant(0.1)},
        {jetBoolean, QVariant(true)},
        {jetBoolean, QVariant(false)},
        {jetText, QVariant(QStringLiteral("Käse\t\"alt\"\r\n\\"))},
        {jetMemo, QVariant(QStringLiteral("{\\rtf1 Zwiebeln\r\nfein würfeln}"))},
        {jetLongBinary, QVariant(QByteArray("\x00\x01\xff", 3))},
        {jetDate, QVariant(QDateTime(QDate(2024, 2, 29), QTime(0, 0)))},
        // Null and the empty value stay apart for the quoted types.
        {jetText, QVariant(QStringLiteral(""))},
        {jetText, QVariant()},
        {jetMemo, QVariant()},
        {jetLongBinary, QVariant()},
    };
    for (const Case &c : cases) {
        const QString field = FormatValue(c.value, c.type);
        const QStringList fields = SplitFields(QStringLiteral("T\t") + field);
        ASSERT_EQ(fields.size(), 2) << field.toStdString();
        const auto back = ParseValue(fields[1], c.type, true);
        ASSERT_TRUE(back.has_value()) << field.toStdString();
        if (c.type == jetCurrency || c.type == jetDouble)
            EXPECT_DOUBLE_EQ(back->toDouble(), c.value.toDouble()) << field.toStdString();
        else if (c.type == jetLong || c.type == jetInteger)
            EXPECT_EQ(back->toLongLong(), c.value.toLongLong());
        else
            EXPECT_EQ(*back, c.value) << field.toStdString();
    }
    EXPECT_EQ(FormatValue(QVariant(true), jetBoolean), QStringLiteral("True"));
    EXPECT_EQ(FormatValue(QVariant(1.5), jetCurrency), QStringLiteral("1.5"));
    EXPECT_EQ(FormatValue(QVariant(1e-5), jetDouble), QStringLiteral("0.00001"));
}

TEST(BaseDataText, ReaderRules)
{
    // A null number is written empty and read back as nothing: the column keeps its default
    // (0 for the schema's numbers, Null for nutrient values); a required column gets 0.
    EXPECT_EQ(FormatValue(QVariant(), jetLong), QString());
    EXPECT_FALSE(ParseValue(QString(), jetLong, true).has_value());
    EXPECT_FALSE(ParseValue(QString(), jetDouble, true).has_value());
    EXPECT_EQ(ParseValue(QString(), jetLong, true, true)->toLongLong(), 0);
    EXPECT_EQ(ParseValue(QStringLiteral("12.5kg"), jetCurrency, true)->toDouble(), 12.5);
    EXPECT_EQ(ParseValue(QStringLiteral("abc"), jetLong, true)->toLongLong(), 0);
    // Booleans in any system language, or as numbers.
    for (const char *yes : {"TRUE", "true", "Wahr", "-1", "1"})
        EXPECT_TRUE(ParseValue(QString::fromLatin1(yes), jetBoolean, true)->toBool()) << yes;
    for (const char *no : {"False", "Falsch", "0", ""})
        EXPECT_FALSE(ParseValue(QString::fromLatin1(no), jetBoolean, true)->toBool()) << no;
    // An empty text goes into a column without empty texts as one blank.
    EXPECT_EQ(ParseValue(QStringLiteral(""), jetText, false)->toString(), QStringLiteral(" "));
    // An unreadable date leaves the column unset; an empty memo is Null where empty texts are
    // not allowed.
    EXPECT_FALSE(ParseValue(QStringLiteral("x"), jetDate, true).has_value());
    EXPECT_TRUE(ParseValue(QString(), jetMemo, false)->isNull());
    // Day numbers count from 30 December 1899, rounded to the nearest day.
    EXPECT_EQ(DayNumber(QDateTime(QDate(1900, 1, 1), QTime(13, 0))), 3);
    EXPECT_EQ(FromDayNumber(2).date(), QDate(1900, 1, 1));
}

TEST(BaseDataText, TableListsComeFromTheAreaMask)
{
    EXPECT_EQ(ExportTables(areaCategories | areaUnits),
        (QStringList {"T_CAT_TYPE", "T_CAT", "T_UNIT", "T_REZ_KOPFEINHEIT"}));
    EXPECT_EQ(ExportTables(8), (QStringList {"T_INFO_KEY", "T_LEXIKON"}));
    EXPECT_EQ(ExportTables(64), (QStringList {"T_INFO_KEY", "T_LEXIKON", "T_GERAET"}));
    EXPECT_TRUE(IsBaseDataTable(QStringLiteral("t_unit")));
    for (const char *other : {"T_USER", "T_LICENSE", "T_REZ_KOPF", "T_INFO_TREE", ""})
        EXPECT_FALSE(IsBaseDataTable(QString::fromLatin1(other))) << other;
    // Every base-data table is part of the schema.
    for (const QString &t : ExportTables(areaAll))
        EXPECT_NE(FindSchemaTable(t), nullptr) << t.toStdString();
}

TEST(WorkSchema, IndexesNameExistingColumnsAndNamesAreUnique)
{
    QStringList tables;
    for (const TableSchema &t : WorkSchema()) {
        EXPECT_FALSE(tables.contains(t.name, Qt::CaseInsensitive)) << t.name.toStdString();
        tables << t.name;
        QStringList columns;
        for (const ColumnDef &c : t.columns) {
            EXPECT_FALSE(columns.contains(c.name, Qt::CaseInsensitive)) << c.name.toStdString();
            columns << c.name;
            if (c.type == jetText) {
                EXPECT_TRUE(c.size > 0 && c.size <= 255) << c.name.toStdString();
            }
        }
        int primaries = 0;
        for (const IndexDef &ix : t.indexes) {
            primaries += ix.primary ? 1 : 0;
            for (const QString &f : ix.fields)
                EXPECT_NE(t.column(f), nullptr) << t.name.toStdString() << "." << f.toStdString();
        }
        EXPECT_LE(primaries, 1) << t.name.toStdString();
    }
}
