#include "common/IdLists.h"

#include <gtest/gtest.h>

namespace {

bool isNumber(const QVariant &v)
{
    return v.typeId() == QMetaType::Double;
}

TEST(IdLists, GetTokenPlainTokens)
{
    QString list = "12,34,abc";
    QVariant t = GetToken(list, ",");
    EXPECT_TRUE(isNumber(t));
    EXPECT_EQ(t.toDouble(), 12);
    EXPECT_EQ(list, "34,abc");
    EXPECT_EQ(GetToken(list, ",").toDouble(), 34);
    t = GetToken(list, ",");
    EXPECT_FALSE(isNumber(t));
    EXPECT_EQ(t.toString(), "abc");
    EXPECT_EQ(list, "");
    EXPECT_EQ(GetToken(list, ",").toString(), "");

    list = "a\r\nb,c";
    EXPECT_EQ(GetToken(list, ",").toString(), "a");
    EXPECT_EQ(list, "b,c");
    // A Linux line end (LF alone) ends a token too.
    list = "a\nb\r\nc\n";
    EXPECT_EQ(GetToken(list, ",").toString(), "a");
    EXPECT_EQ(list, "b\r\nc\n");
    EXPECT_EQ(GetToken(list, ",").toString(), "b");
    EXPECT_EQ(GetToken(list, ",").toString(), "c");
    EXPECT_EQ(list, "");

    list = ",5";
    t = GetToken(list, ",");
    EXPECT_FALSE(isNumber(t));
    EXPECT_EQ(t.toString(), "");
    EXPECT_EQ(list, "5");

    list = "007,1";
    EXPECT_EQ(GetToken(list, ",", true).toString(), "007");
    list = "007,1";
    EXPECT_EQ(GetToken(list, ",").toDouble(), 7);

    list = "1,5;2";
    t = GetToken(list, ";");
    EXPECT_TRUE(isNumber(t));
    EXPECT_EQ(t.toDouble(), 1);

    list = "a<>b<>c";
    EXPECT_EQ(GetToken(list, "<>").toString(), "a");
    EXPECT_EQ(list, "b<>c");
}

TEST(IdLists, GetTokenQuotedTokens)
{
    QString list = "\"x,y\",z";
    EXPECT_EQ(GetToken(list, ",").toString(), "x,y");
    EXPECT_EQ(list, "z");

    list = "\"say \"\"hi\"\"\",2";
    EXPECT_EQ(GetToken(list, ",").toString(), "say \"hi\"");
    EXPECT_EQ(list, "2");

    list = "\"12\",5";
    const QVariant t = GetToken(list, ",");
    EXPECT_FALSE(isNumber(t));
    EXPECT_EQ(t.toString(), "12");

    list = "\"a;b\"\r\nnext line";
    EXPECT_EQ(GetToken(list, "\r\n").toString(), "a;b");
    EXPECT_EQ(list, "next line");

    list = "\"ab\"cd,e"; // text between the closing quote and the separator is kept
    EXPECT_EQ(GetToken(list, ",").toString(), "\"ab\"cd");
    EXPECT_EQ(list, "e");

    list = "\"open end";
    EXPECT_EQ(GetToken(list, ",").toString(), "open end");
    EXPECT_EQ(list, "");
}

// The linear walk reads every list as taking its tokens off one by one does.
TEST(IdLists, ForEachTokenReadsWhatGetTokenReads)
{
    for (const char *text : {"12,57,12,0,-3,57", "", ",12", "12,", "12,,", ",", "4.4,x,9", " 7 ,8",
             "\"a,b\",3", "1\r\n2,3", "1\n2"}) {
        const QString list = QString::fromUtf8(text);
        QVariantList expected;
        for (QString rest = list; !rest.isEmpty();)
            expected << GetToken(rest, QStringLiteral(","));
        QVariantList walked;
        ForEachToken(list, [&](const QVariant &token) { walked << token; });
        EXPECT_EQ(walked, expected) << text;
    }
}

TEST(IdLists, TakeTokensAndCount)
{
    QString list = "1,2,3";
    QString count = "2";
    EXPECT_EQ(TakeTokens(list, count), "1,2");
    EXPECT_EQ(list, "3");
    EXPECT_EQ(count, "2");
    list = "1,2,3";
    count = "5";
    EXPECT_EQ(TakeTokens(list, count), "1,2,3");
    EXPECT_EQ(list, "");
    EXPECT_EQ(count, "3");

    EXPECT_EQ(CountTokens(""), 1);
    EXPECT_EQ(CountTokens("1,2"), 2);
    EXPECT_EQ(CountTokens("1,2,"), 3);
    EXPECT_EQ(CountTokens("x,\"a,b\""), 3);
}

TEST(IdLists, SafeIdListRefusesAnythingButWholeNumbers)
{
    EXPECT_EQ(SafeIdList("12, 417,3"), "12,417,3");
    EXPECT_EQ(SafeIdList(""), "");
    EXPECT_EQ(SafeIdList("1,2) OR (1=1"), "");
    EXPECT_EQ(SafeIdList("1,,2"), "");
    QList<qint32> ids;
    EXPECT_FALSE(ParseIdList("5,x", ids));
    EXPECT_TRUE(ids.isEmpty());
    EXPECT_TRUE(ParseIdList("-3,7", ids));
    EXPECT_EQ(ids, QList<qint32>({-3, 7}));
}

} // namespace
