// A work database for the shopping-list tests: made from the template once per test program and
// copied for each case (a fresh template costs seconds), with helpers to store recipes.
#pragma once

#include "recipes/ClIngredient.h"
#include "recipes/ClRecipe.h"
#include "recipes/RecipeDbFixture.h"

#include <QTemporaryDir>
#include <ostream>
#include <vector>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace testing_support {

// One ingredient line of a stored recipe.
struct LineSpec {
    const char *name = "";
    double amount = 0;
    qint32 unitId = 0;
    qint32 subRecipe = 0; // > 0: the line is that recipe
    bool separator = false;
    const char *foodId = ""; // T_BLS_KEY id as text
};

class ShoppingDb : public RecipeDbFixture {
protected:
    void SetUp() override
    {
        DbOpenFixture::SetUp();
        database::openingHooks() = database::OpeningHooks {};
        recipes::globalDataHooks() = recipes::GlobalDataHooks {};
        recipes::InstallGlobalDataLoader();
        database::dbGlobals().BaseFolderMode = 0;
        database::InitDataFolder();
        static QTemporaryDir keep;
        static QString made;
        if (made.isEmpty()) {
            const QString fresh = makeWorkDatabase(QStringLiteral("template.db"));
            {
                auto db = dao::OpenDatabase(fresh);
                db->Execute(QStringLiteral("INSERT INTO T_BLS_KEY (ID,SBLS,ST) VALUES "
                                           "(40,'F110100','Äpfel')"));
                db->Execute(QStringLiteral("INSERT INTO T_BLS_KEY (ID,SBLS,ST) VALUES "
                                           "(41,'B100000','Brot')"));
                db->Execute(QStringLiteral("INSERT INTO T_BLS_KEY (ID,SBLS,ST) VALUES "
                                           "(42,'K1','Kurz')"));
            }
            made = keep.filePath(QStringLiteral("template.db"));
            ASSERT_TRUE(QFile::copy(fresh, made));
        }
        work = path("work.db");
        ASSERT_TRUE(QFile::copy(made, work));
        QFile(work).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        openWork(work);
        ASSERT_NE(database::WorkDatabase(), nullptr);
    }

    // A stored recipe; its id.
    qint32 saveRecipe(const QString &title, qint32 yield, const std::vector<LineSpec> &lines,
        qint32 yieldUnit = 1)
    {
        ClRecipe r;
        r.setTitle(title);
        r.setYield(yield);
        r.setYieldUnitIndex(yieldUnit);
        for (const LineSpec &l : lines) {
            ClIngredient line;
            if (l.separator) {
                line.setTrennzeile(QString::fromUtf8(l.name));
            } else {
                line.setEinheitID(l.unitId);
                line.setMenge(Currency::fromDouble(l.amount));
                line.setIngredient(QString::fromUtf8(l.name));
                if (l.subRecipe > 0)
                    line.setIsRecipeID(l.subRecipe);
                else if (*l.foodId)
                    line.setBLSid(QString::fromLatin1(l.foodId));
            }
            EXPECT_TRUE(r.IngredAdd(line, 0));
        }
        EXPECT_TRUE(r.Save()) << r.LastErrorText().toStdString();
        return r.id();
    }
    // A recipe line that refers to another recipe is stored after both exist.
    void addSubRecipeLine(qint32 recipeId, qint32 subId, const QString &name)
    {
        ClRecipe r;
        ASSERT_TRUE(r.LoadByID(recipeId));
        ClIngredient line;
        line.setMenge(Currency(1));
        line.setIngredient(name);
        line.setIsRecipeID(subId);
        r.IngredAdd(line, 0);
        EXPECT_TRUE(r.Save()) << r.LastErrorText().toStdString();
    }
    qint64 count(const QString &sql) { return value(sql).toLongLong(); }
    QString column(const QString &sql)
    {
        QStringList out;
        auto rs = db().OpenRecordset(sql, dao::dbOpenSnapshot);
        for (; !rs->EOF(); rs->MoveNext())
            out << rs->Fields(0).Value().toString();
        return out.join(u',');
    }
};

} // namespace testing_support
