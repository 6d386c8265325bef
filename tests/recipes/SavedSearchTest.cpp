// Saved searches in T_SUCHE_KOPF: writing and overwriting rows, the owner filter of the list,
// and moving the default search between rows.
#include "RecipeDbFixture.h"

#include "common/AppContext.h"
#include "common/FillSink.h"
#include "recipes/ClRecipe.h"

using namespace testing_support;

namespace {

class SavedSearch : public RecipeDbFixture {
protected:
    void SetUp() override
    {
        RecipeDbFixture::SetUp();
        saved = appContext();
        appContext().WindowsUserName = QStringLiteral("anna");
        openWork(work);
        exec(QStringLiteral("DELETE FROM T_SUCHE_KOPF"));
    }
    void TearDown() override
    {
        appContext() = saved;
        RecipeDbFixture::TearDown();
    }
    void row(qint32 id, const QString &name, const QString &owner, const QString &data)
    {
        exec(QStringLiteral(
            "INSERT INTO T_SUCHE_KOPF (ID,Suchname,Owner,Daten) VALUES (%1,%2,%3,%4)")
                 .arg(id)
                 .arg(dao::SqlQuote(name),
                     owner.isEmpty() ? QStringLiteral("NULL") : dao::SqlQuote(owner),
                     data.isEmpty() ? QStringLiteral("NULL") : dao::SqlQuote(data)));
    }
    // The list as shown: "text=id" per entry.
    QStringList listed(bool ownOnly)
    {
        fill::MemoryListSink sink;
        ClRecipe recipe;
        recipe.FillSearchTemplateList(sink, ownOnly, QStringLiteral("Standard"));
        QStringList out;
        for (const auto &item : sink.items)
            out << QStringLiteral("%1=%2").arg(item.text).arg(item.id);
        out.sort();
        return out;
    }
    QStringList rows()
    {
        QStringList out;
        auto rs = db().OpenRecordset(
            QStringLiteral("SELECT ID,Suchname,Owner,Daten FROM T_SUCHE_KOPF ORDER BY ID"),
            dao::dbOpenSnapshot);
        for (; !rs->EOF(); rs->MoveNext())
            out << QStringLiteral("%1|%2|%3|%4")
                       .arg(rs->Fields(0).Value().toInt())
                       .arg(rs->Fields(1).Value().toString(), rs->Fields(2).Value().toString(),
                           rs->Fields(3).Value().toString());
        return out;
    }
    AppContext saved;
};

// A new search gets the next id and the name cut to the column; saving again over the same row
// keeps the name and takes the new owner and definition; nothing is written without a
// definition or, for a new row, without a name.
TEST_F(SavedSearch, SavesNewRowsAndOverwritesKeepingTheName)
{
    ClRecipe recipe;
    QString name = QString(70, u'x');
    EXPECT_EQ(recipe.SaveSearchTemplateData(QStringLiteral("5,0,1,\"Apfel\""), name, -1), 1);
    EXPECT_EQ(name, QString(64, u'x')) << "the caller sees the name as stored";
    QString other = QStringLiteral("Suppen");
    EXPECT_EQ(recipe.SaveSearchTemplateData(QStringLiteral("5,3"), other, -1), 2);

    appContext().WindowsUserName = QStringLiteral("bernd");
    QString ignored = QStringLiteral("Neuer Name");
    EXPECT_EQ(recipe.SaveSearchTemplateData(QStringLiteral("5,0,1,\"Birne\""), ignored, 1), 1);
    EXPECT_EQ(rows(),
        QStringList({QStringLiteral("1|%1|bernd|5,0,1,\"Birne\"").arg(QString(64, u'x')),
            QStringLiteral("2|Suppen|anna|5,3")}));

    QString empty;
    EXPECT_EQ(recipe.SaveSearchTemplateData(QStringLiteral("5,0"), empty, -1), 0);
    QString named = QStringLiteral("x");
    EXPECT_EQ(recipe.SaveSearchTemplateData(QString(), named, 2), 0);
    EXPECT_EQ(rows().size(), 2);

    QString found;
    EXPECT_EQ(recipe.CompareSearchTemplateData(QStringLiteral("5,0,1,\"BIRNE\""), found), 1)
        << "definitions are compared without regard to case";
    EXPECT_EQ(found, QString(64, u'x'));
    QString untouched = QStringLiteral("keep");
    EXPECT_EQ(recipe.CompareSearchTemplateData(QStringLiteral("5,9"), untouched), -1);
    EXPECT_EQ(untouched, QStringLiteral("keep"));
    EXPECT_EQ(recipe.GetSearchTemplateData(2), QStringLiteral("5,3"));
    EXPECT_EQ(recipe.GetSearchTemplateData(7), QString());
    EXPECT_TRUE(recipe.DelSearchTemplatedata(2));
    EXPECT_FALSE(recipe.DelSearchTemplatedata(2));
    EXPECT_FALSE(recipe.DelSearchTemplatedata(-1));
}

// "Nur eigene": the user's own rows (name compared as a value, case ignored) and rows without an
// owner; a user name with wildcards matches only itself.
TEST_F(SavedSearch, OwnListShowsOwnAndUnownedRowsAndMarksTheDefault)
{
    row(0, QStringLiteral("Alltag"), QString(), QStringLiteral("5,0"));
    row(1, QStringLiteral("Annas"), QStringLiteral("ANNA"), QStringLiteral("5,1"));
    row(2, QStringLiteral("Berndts"), QStringLiteral("bernd"), QStringLiteral("5,2"));
    row(3, QStringLiteral("Sternchen"), QStringLiteral("a*"), QStringLiteral("5,3"));
    EXPECT_EQ(listed(false),
        QStringList({QStringLiteral("Alltag [Standard]=0"), QStringLiteral("Annas=1"),
            QStringLiteral("Berndts=2"), QStringLiteral("Sternchen=3")}));
    EXPECT_EQ(listed(true),
        QStringList({QStringLiteral("Alltag [Standard]=0"), QStringLiteral("Annas=1")}));

    struct Case {
        const char *user;
        QStringList expected;
    };
    const Case cases[] = {
        {"a*", {QStringLiteral("Alltag [Standard]=0"), QStringLiteral("Sternchen=3")}},
        {"%", {QStringLiteral("Alltag [Standard]=0")}},
        {"bernd' OR ''='", {QStringLiteral("Alltag [Standard]=0")}},
        // Without a known user every row is shown.
        {"", listed(false)},
    };
    for (const Case &c : cases) {
        appContext().WindowsUserName = QString::fromUtf8(c.user);
        EXPECT_EQ(listed(true), c.expected) << c.user;
    }
}

// "Standard" swaps the chosen row with the default, makes it the default when there is none, and
// "Kein Standard" gives the default a new id above all others.
TEST_F(SavedSearch, DefaultMovesBetweenRows)
{
    row(1, QStringLiteral("Eins"), QString(), QStringLiteral("5,1"));
    row(2, QStringLiteral("Zwei"), QString(), QStringLiteral("5,2"));
    ClRecipe recipe;
    recipe.SetSearchTemplateDefault(2);
    EXPECT_EQ(rows(), QStringList({QStringLiteral("0|Zwei||5,2"), QStringLiteral("1|Eins||5,1")}));
    recipe.SetSearchTemplateDefault(1);
    EXPECT_EQ(rows(), QStringList({QStringLiteral("0|Eins||5,1"), QStringLiteral("1|Zwei||5,2")}));
    recipe.SetSearchTemplateDefault(0); // nothing happens for 0 and below -1
    recipe.SetSearchTemplateDefault(-5);
    EXPECT_EQ(rows(), QStringList({QStringLiteral("0|Eins||5,1"), QStringLiteral("1|Zwei||5,2")}));
    recipe.SetSearchTemplateDefault(-1);
    EXPECT_EQ(rows(), QStringList({QStringLiteral("1|Zwei||5,2"), QStringLiteral("2|Eins||5,1")}));
    // A default row with an empty definition is swapped as well, not left to block id 0.
    row(0, QStringLiteral("Leer"), QString(), QString());
    recipe.SetSearchTemplateDefault(1);
    EXPECT_EQ(rows(),
        QStringList({QStringLiteral("0|Zwei||5,2"), QStringLiteral("1|Leer||"),
            QStringLiteral("2|Eins||5,1")}));
}

// A swap that fails half-way leaves the rows as they were: no search is stranded under -1.
TEST_F(SavedSearch, FailedSwapChangesNothing)
{
    row(0, QStringLiteral("Alt"), QString(), QStringLiteral("5,0"));
    row(1, QStringLiteral("Neu"), QString(), QStringLiteral("5,1"));
    row(-1, QStringLiteral("Rest"), QString(), QStringLiteral("5,9")); // blocks the swap
    ClRecipe recipe;
    EXPECT_THROW(recipe.SetSearchTemplateDefault(1), dao::Error);
    EXPECT_EQ(rows(),
        QStringList({QStringLiteral("-1|Rest||5,9"), QStringLiteral("0|Alt||5,0"),
            QStringLiteral("1|Neu||5,1")}));
}

} // namespace
