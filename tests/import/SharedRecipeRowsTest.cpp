// The recipe class and the import write a recipe's rows through one writer: the same recipe
// saved both ways gives the same stored rows, column by column, and loads back to the same
// recipe in the recipe window.
#include "recipes/RecipeDbFixture.h"

#include "import/ImportLookup.h"
#include "import/ImportSave.h"
#include "import/ImportSession.h"
#include "recipes/ClRecipe.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// Stores one recipe twice in the same work database, first as a ClRecipe, then as an
// ImportedRecipe handed to ImportSaver, and compares what arrived. The fixture opens the database,
// picks a unit that exists there and supplies a fixed import date used on both sides. The test
// saves the class recipe first, because the import copies its title and fingerprints. It then
// reads four tables back for both IDs and compares them by row and column position, and finally
// loads both IDs into fresh ClRecipe objects and compares their getters.
class SharedRecipeRows : public RecipeDbFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first, then the work database is opened, because the unit query
        // below reads from it.
        RecipeDbFixture::SetUp();
        openWork(work);
        // The smallest positive ID is taken from the table instead of a fixed number. If T_UNIT
        // has no such row, the value converts to 0 and the assertion stops the test before its
        // body runs.
        unit = value(QStringLiteral("SELECT MIN(ID) FROM T_UNIT WHERE ID>0")).toInt();
        ASSERT_GT(unit, 0);
    }

    // Every stored row of one recipe in a table, in key order, without the recipe's ID.
    QList<QVariantList> rows(
        const QString &table, const QString &idColumn, const QString &order, qint32 id)
    {
        // The two-string arg() fills %1 and %2 in one go, so the following calls fill %3 with the
        // ID and %4 with the sort column.
        auto rs = db().OpenRecordset(QStringLiteral("SELECT * FROM %1 WHERE %2=%3 ORDER BY %4")
                                         .arg(table, idColumn)
                                         .arg(id)
                                         .arg(order),
            dao::dbOpenSnapshot);
        QList<QVariantList> out;
        for (; !rs->EOF(); rs->MoveNext()) {
            QVariantList row;
            // The ID column is blanked, not skipped. The two recipes have different IDs, and
            // keeping the place lets index c here match index c in columns().
            for (int c = 0; c < rs->Fields().Count(); ++c)
                row.append(rs->Fields(c).Name() == idColumn ? QVariant() : rs->Fields(c).Value());
            out.append(row);
        }
        return out;
    }
    QStringList columns(const QString &table)
    {
        // Opened just for its field names. Their order has to be that of SELECT * in rows(), as
        // the comparison pairs them by index.
        auto rs = db().OpenRecordset(table, dao::dbOpenSnapshot);
        QStringList names;
        for (int c = 0; c < rs->Fields().Count(); ++c)
            names.append(rs->Fields(c).Name());
        return names;
    }

    qint32 unit = 0;
    const QDateTime importDate {QDate(2024, 5, 6), QTime(7, 8, 9)};
};

TEST_F(SharedRecipeRows, TheRecipeClassAndTheImportStoreTheSameRows)
{
    ClRecipe typed;
    typed.setTitle(QStringLiteral("Linsensuppe"));
    typed.setYield(4);
    typed.setYieldUnitIndex(1);
    typed.setLanguageID(1);
    typed.setSourceText(QStringLiteral("Omas Heft"));
    typed.setZubereitung(QStringLiteral("Kochen.\r\nEssen."));
    typed.setImportdate(importDate);
    // Nothing on the import side below sets a source, so the header rows agree only if the import
    // stores this same value by itself.
    typed.setImportSource(qint32(RecipeSource::MealMaster));
    ASSERT_TRUE(typed.CatAddID(3));
    ASSERT_TRUE(typed.CatAddID(4));
    {
        ClIngredient heading;
        heading.setTrennzeile(QStringLiteral("Teig"));
        // The test counts on position 0 adding at the end: the rows are compared in [No] order
        // with heading, flour, eggs.
        ASSERT_TRUE(typed.IngredAdd(heading, 0));
        ClIngredient flour;
        flour.setEinheitID(unit);
        flour.setOrgMeasurement(Currency::fromDouble(1.5));
        flour.setIngredient(QStringLiteral("Mehl"));
        flour.setVerarbeitung(QStringLiteral("gesiebt"));
        ASSERT_TRUE(typed.IngredAdd(flour, 0));
        // Eggs have neither unit nor preparation text on either side, so this row checks that both
        // ways store a value that was not given alike.
        ClIngredient eggs;
        eggs.setOrgMeasurement(Currency(3));
        eggs.setIngredient(QStringLiteral("Eier"));
        ASSERT_TRUE(typed.IngredAdd(eggs, 0));
    }
    ASSERT_TRUE(typed.Save()) << typed.LastErrorText().toStdString();

    // Declared in this order, the lookup outlives the session and the session outlives the saver.
    DatabaseImportLookup lookup(db());
    ImportSession session(lookup);
    session.DupeMode = DuplicateMode::Replace; // the same fingerprint is saved as a new recipe
    ImportSaver saver(session, db(), {});
    // A reference into the session, not a copy: SaveRez() takes no arguments, so the recipe must
    // be filled in here.
    ImportedRecipe &rec = session.Rec;
    rec.Title = typed.Title();
    rec.Yield = 4;
    rec.YieldUnit = 1;
    rec.Language = 1;
    rec.Source = QStringLiteral("Omas Heft");
    rec.Preparation = QStringLiteral("Kochen.\r\nEssen.");
    rec.ImportDate = importDate;
    rec.Fingerprint1 = typed.Fingerprint().FP1();
    rec.Fingerprint2 = typed.Fingerprint().FP2();
    rec.Cats = {{3, QString(), false}, {4, QString(), false}};
    IngredientRecord heading;
    // The import marks a heading with a flag and puts its text in Ingredient, where the class has
    // setTrennzeile(). Both must end up as the same row.
    heading.IsTrenner = true;
    heading.Ingredient = QStringLiteral("Teig");
    IngredientRecord flour;
    flour.Menge = Currency::fromDouble(1.5);
    flour.EinheitPtr = unit;
    flour.Ingredient = QStringLiteral("Mehl");
    flour.Verarbeitung = QStringLiteral("gesiebt");
    IngredientRecord eggs;
    eggs.Menge = Currency(3);
    eggs.Ingredient = QStringLiteral("Eier");
    rec.Ingredients = {heading, flour, eggs};
    // SaveRez() hands back a text; an empty one counts as success here.
    ASSERT_EQ(saver.SaveRez(), QString());
    // With equal IDs the comparison below would hold a recipe against itself and pass whatever was
    // stored.
    ASSERT_NE(rec.ID, typed.id());

    // Every column of every row, the recipe's ID aside.
    const struct {
        // Sorting the header table by ID settles nothing among rows of one ID, which is enough for
        // one header row per recipe. The other tables hold several rows and need [No] for a fixed
        // order.
        const char *table;
        const char *idColumn;
        const char *order;
    } tables[] = {{"T_REZ_KOPF", "ID", "ID"}, {"T_REZ_ZUTAT", "ID", "[No]"},
        {"T_REZ_CAT_NDX", "ID", "[No]"}, {"T_REZ_ANWEIS", "ID", "[No]"}};
    for (const auto &t : tables) {
        const QString table = QString::fromLatin1(t.table);
        const QString idColumn = QString::fromLatin1(t.idColumn);
        const QStringList names = columns(table);
        const QString order = QString::fromLatin1(t.order);
        const QList<QVariantList> fromClass = rows(table, idColumn, order, typed.id());
        const QList<QVariantList> fromImport = rows(table, idColumn, order, rec.ID);
        // The loop runs over fromClass and uses the same index in fromImport, so the sizes must
        // agree first. Two empty results would also agree, hence the next assertion.
        ASSERT_EQ(fromClass.size(), fromImport.size()) << t.table;
        ASSERT_FALSE(fromClass.isEmpty()) << t.table;
        for (qsizetype r = 0; r < fromClass.size(); ++r)
            for (qsizetype c = 0; c < names.size(); ++c) {
                // Null and a value are told apart: a column stored two ways fails here.
                const QVariant &a = fromClass[r][c];
                const QVariant &b = fromImport[r][c];
                // EXPECT lets the loop go on, so one run names every differing column. Rows are
                // reported from 1: in T_REZ_ZUTAT row 2 is the flour.
                EXPECT_TRUE(a.isNull() == b.isNull() && a == b)
                    << t.table << " row " << r + 1 << " " << names[c].toStdString() << ": "
                    << a.toString().toStdString() << (a.isNull() ? " (Null)" : "") << " / "
                    << b.toString().toStdString() << (b.isNull() ? " (Null)" : "");
            }
    }

    // What the recipe window shows of both.
    ClRecipe a, b;
    // Loaded into new objects, so the getters below show what was stored and not what typed still
    // holds in memory.
    ASSERT_TRUE(a.LoadByID(typed.id()));
    ASSERT_TRUE(b.LoadByID(rec.ID));
    EXPECT_EQ(a.Title(), b.Title());
    EXPECT_EQ(a.TitleMenuCard(), b.TitleMenuCard());
    EXPECT_EQ(a.Yield(), b.Yield());
    EXPECT_EQ(a.YieldUnitIndex(), b.YieldUnitIndex());
    EXPECT_EQ(a.SourceText(), b.SourceText());
    EXPECT_EQ(a.Notizen(), b.Notizen());
    EXPECT_EQ(a.Zubereitung(), b.Zubereitung());
    EXPECT_EQ(a.PreparationTime(), b.PreparationTime());
    EXPECT_EQ(a.CookingTime(), b.CookingTime());
    EXPECT_EQ(a.IsGeneric(), b.IsGeneric());
    ASSERT_EQ(a.CatCount(), 2);
    ASSERT_EQ(b.CatCount(), 2);
    for (qint32 i = 1; i <= 2; ++i)
        EXPECT_EQ(a.CatID(i), b.CatID(i));
    // The heading counts as an ingredient, so two real ingredients make three. The counts are
    // asserted because the loop dereferences the pointers for 1 to 3.
    ASSERT_EQ(a.IngredCount(), 3);
    ASSERT_EQ(b.IngredCount(), 3);
    for (qint32 i = 1; i <= 3; ++i) {
        const ClIngredient *x = a.Ingredient(i);
        const ClIngredient *y = b.Ingredient(i);
        EXPECT_EQ(x->IsTrenner(), y->IsTrenner()) << i;
        EXPECT_EQ(x->Ingredient(), y->Ingredient()) << i;
        EXPECT_EQ(x->Menge(), y->Menge()) << i;
        EXPECT_EQ(x->EinheitID(), y->EinheitID()) << i;
        EXPECT_EQ(x->Verarbeitung(), y->Verarbeitung()) << i;
    }
    // The loop shows only that both recipes agree. This fixed amount for the flour, second after
    // the heading, would also catch both losing the fraction in the same way.
    EXPECT_EQ(b.Ingredient(2)->Menge(), Currency::fromDouble(1.5));
}

} // namespace
