#include "common/RichText.h"

namespace {
class FakeRows : public TextRows {
public:
    explicit FakeRows(QList<QVariant> rows)
        : rows_(std::move(rows))
    {
    }
    bool EndOfRows() const override { return pos_ >= rows_.size(); }
    QVariant Value(const QString &field) const override
    {
        return field == QLatin1String("Text") ? rows_[pos_] : QVariant();
    }
    void MoveNext() override { ++pos_; }
    qsizetype pos_ = 0;

private:
    QList<QVariant> rows_;
};
} // namespace

TEST(RichText, GatherRecordsetTextJoinsRows)
{
    const QList<QVariant> parts {
        QString(16384, u'a'), QVariant(), QString(16384, u'b'), QString(100, u'c')};
    FakeRows joined(parts);
    EXPECT_EQ(GatherRecordsetText(&joined, QStringLiteral("Text"), true, QString()),
        QString(16384, u'a') + QString(16384, u'b') + QString(100, u'c'));
    EXPECT_TRUE(joined.EndOfRows());
    FakeRows single(parts);
    EXPECT_EQ(GatherRecordsetText(&single, QStringLiteral("Text"), false, QString()),
        QString(16384, u'a'));
    EXPECT_EQ(single.pos_, 0);
    // A given text wins over the record set; without both the field name is the text.
    EXPECT_EQ(GatherRecordsetText(&single, QStringLiteral("Text"), true, QStringLiteral("x")),
        QStringLiteral("x"));
    EXPECT_EQ(GatherRecordsetText(nullptr, QStringLiteral("fertig"), false, QString()),
        QStringLiteral("fertig"));
}

TEST(RichText, IsRtf)
{
    EXPECT_TRUE(IsRTF(QStringLiteral("{\\rtf1 x}")));
    EXPECT_TRUE(IsRTF(QStringLiteral("{\\RtF")));
    EXPECT_FALSE(IsRTF(QStringLiteral("{\\rt")));
    EXPECT_FALSE(IsRTF(QStringLiteral(" {\\rtf1")));
}
