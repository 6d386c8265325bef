// A small lexicon over the food fixture: levels, names, texts, additives, foods, a category
// with recipes. Tests add what they need through the helpers.
#pragma once

#include "nutrition/NutritionTestDb.h"

namespace testing_support {

// Writes lexicon rows through SQL against the database that the base fixture opens, so the helpers
// need a db that is set. Rows that share an id and area form one entry: its names, its explanation
// and, for additives, the E number. Texts pass through SqlQuote, and a failing statement raises an
// error instead of leaving the test without its row.
class LexiconDbFixture : public FoodDbFixture {
protected:
    void exec(const QString &sql) { db->Execute(sql, dao::dbFailOnError); }
    void level(qint32 area, const QString &code, const QString &text)
    {
        exec(QStringLiteral("INSERT INTO T_INFO_TREE ([KEY],KEYTYPE,KEYDESC) VALUES (%1,%2,%3)")
                 .arg(dao::SqlQuote(code))
                 .arg(area)
                 .arg(dao::SqlQuote(text)));
    }
    // Called again with the same id it adds a further name. A null tree is stored as Null, an
    // empty one as an empty text.
    void name(qint32 id, qint32 area, const QString &text, const QString &tree, int language = 1)
    {
        exec(QStringLiteral("INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],SprachCode,TREE) VALUES "
                            "(%1,%2,%3,%4,%5)")
                 .arg(id)
                 .arg(area)
                 .arg(dao::SqlQuote(text))
                 .arg(language)
                 .arg(tree.isNull() ? QStringLiteral("Null") : dao::SqlQuote(tree)));
    }
    void explanation(qint32 id, qint32 area, const QString &text, int language = 1)
    {
        exec(QStringLiteral("INSERT INTO T_LEXIKON (ID,Type,Language,LexikonD) VALUES "
                            "(%1,%2,%3,%4)")
                 .arg(id)
                 .arg(area)
                 .arg(language)
                 .arg(dao::SqlQuote(text)));
    }
    void additive(qint32 id, const QString &eNumber, const QString &levelCode)
    {
        exec(QStringLiteral("INSERT INTO T_GIFT (ID,[KEY],GiftKey,Language) VALUES (%1,%2,%3,1)")
                 .arg(id)
                 .arg(dao::SqlQuote(eNumber), dao::SqlQuote(levelCode)));
    }
    // Changes an existing food row, so food() must come first; an unknown code updates nothing.
    void productInfo(const QString &code, const QString &info)
    {
        exec(QStringLiteral("UPDATE T_BLS_KEY SET ProduktInfo=%1 WHERE SBLS=%2")
                 .arg(info.isNull() ? QStringLiteral("Null") : dao::SqlQuote(info),
                     dao::SqlQuote(code)));
    }
};

} // namespace testing_support
