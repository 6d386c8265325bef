// Round trip: the fixture recipes exported to Meal-Master and to CookML and read again by our
// own import readers give back the same recipes. The table says which fields a format cannot
// carry; every other difference fails the test.
#include "ExportFixture.h"

#include "import/ImportLookup.h"
#include "import/ImportSession.h"
#include "import/ImportedRecipe.h"

#include <QRegularExpression>
#include <map>
#include <set>

using namespace testing_support;

namespace {

using Fields = std::map<QString, QString>;

QString normalizedText(QString text)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return text.replace(space, QStringLiteral(" ")).trimmed();
}

QString sortedNames(QStringList names)
{
    for (QString &n : names)
        n = n.trimmed().toUpper();
    names.removeAll(QString());
    names.sort();
    names.removeDuplicates();
    return names.join(u',');
}

QString lineText(Currency amount, qint32 unit, const QString &name, const QString &processing)
{
    return QStringLiteral("%1 | %2 | %3 | %4")
        .arg(amount.toString())
        .arg(qMax(unit, 0))
        .arg(name, processing);
}

class ExportRoundTrip : public ExportFixture {
protected:
    // The fields as the recipe holds them.
    Fields original(qint32 id)
    {
        ClRecipe r;
        EXPECT_TRUE(r.LoadByID(id, 1, true));
        r.SetConvtype(2);
        Fields f;
        f["title"] = r.Title();
        f["yield"] = QString::number(r.Yield());
        f["yield unit"] = r.YieldUnitText();
        QStringList cats;
        for (qint32 i = 1; i <= r.CatCount(); ++i)
            cats << r.CatName(i);
        if (!r.OriginName().isEmpty())
            cats << r.OriginName();
        f["categories"] = sortedNames(cats);
        QStringList lines, links;
        for (qint32 i = 1; i <= r.IngredCount(); ++i) {
            ClIngredient *l = r.Ingredient(i);
            if (l->IsTrenner()) {
                lines << QStringLiteral("[%1]").arg(l->Trennzeile());
                continue;
            }
            lines << lineText(
                l->Menge(), l->IsRecipe() ? 0 : l->EinheitID(), l->Ingredient(), l->Verarbeitung());
            if (l->IsRecipe())
                links << QString::number(l->IsRecipeID());
        }
        f["lines"] = lines.join(u'\n');
        f["recipe links"] = links.join(u',');
        f["preparation"] = normalizedText(clsRecipeExport::PlainText(r.Zubereitung()));
        f["notes"] = normalizedText(clsRecipeExport::PlainText(r.Notizen()));
        f["source"] = normalizedText(r.SourceText());
        f["picture"] = QString::number(qHash(r.Picture(1)));
        return f;
    }

    // The fields as the import read them back.
    static Fields imported(const ImportedRecipe &rec)
    {
        Fields f;
        f["title"] = rec.Title;
        f["yield"] = QString::number(rec.Yield);
        f["yield unit"] = rec.YieldUnitText;
        QStringList cats;
        for (const ImportCategory &c : rec.Cats)
            cats << c.Name;
        if (!rec.Origin.Name.isEmpty())
            cats << rec.Origin.Name;
        f["categories"] = sortedNames(cats);
        QStringList lines, links;
        for (const IngredientRecord &l : rec.Ingredients) {
            if (l.IsTrenner) {
                lines << QStringLiteral("[%1]").arg(l.Ingredient);
                continue;
            }
            lines << lineText(l.Menge, l.IsRecipe ? 0 : l.EinheitPtr, l.Ingredient, l.Verarbeitung);
            if (l.IsRecipe)
                links << l.BLSid;
        }
        f["lines"] = lines.join(u'\n');
        f["recipe links"] = links.join(u',');
        f["preparation"] = normalizedText(rec.Preparation);
        f["notes"] = normalizedText(rec.Notes);
        f["source"] = normalizedText(rec.Source);
        f["picture"]
            = QString::number(qHash(rec.Pictures.isEmpty() ? QByteArray() : rec.Pictures[0].Data));
        return f;
    }

    std::vector<Fields> readBack(const QByteArray &bytes, const QString &name, QStringList &errors)
    {
        DatabaseImportLookup lookup(db());
        ImportSession session(lookup);
        session.AutoImport = true;
        session.BeginRun();
        std::vector<Fields> out;
        session.ReadStream(bytes, name, [&](ImportedRecipe &rec, const QString &error) {
            if (!error.isEmpty())
                errors << error;
            out.push_back(imported(rec));
        });
        return out;
    }
};

TEST_F(ExportRoundTrip, MealMasterAndCookMLGiveBackTheRecipes)
{
    settings.Fingerprint = 1 | 4 | 8 | 16;
    const QList<qint32> ids {kuchen, sosse, streusel};
    ASSERT_EQ(
        original(sosse).at("title"), QStringLiteral("Grüne Soße nach \"Frankfurter\" Art & Weise"));
    const QString sosseTitle = QStringLiteral("Grüne Soße nach \"Frankfurter\" Art & Weise");
    // What a format cannot carry, or what the reader changes: (format, recipe title, field).
    const std::set<std::tuple<QString, QString, QString>> cannotCarry = {
        // Meal-Master has no pictures and no links to other recipes.
        {"mm", sosseTitle, "picture"},
        {"mm", "Apfelkuchen mit Streuseln", "recipe links"},
        // The Meal-Master reader writes double quotes of a title as apostrophes.
        {"mm", sosseTitle, "title"},
        // A source book comes back as the text of its citation (no link to the book).
        {"mm", sosseTitle, "source"},
        {"cml", sosseTitle, "source"},
        // The CookML remark holds the notes followed by the free source text; both come
        // back as notes.
        {"cml", "Kuchen", "notes"},
    };
    QStringList differences;
    for (const auto &[format, mode] :
        {std::pair {QStringLiteral("mm"), 1}, {QStringLiteral("cml"), 61}}) {
        const QByteArray bytes = exportToFile(mode, ids, QStringLiteral("round.") + format);
        QStringList errors;
        const std::vector<Fields> back = readBack(bytes, QStringLiteral("round.") + format, errors);
        EXPECT_TRUE(errors.isEmpty())
            << format.toStdString() << ": " << errors.join(u'\n').toStdString();
        ASSERT_EQ(back.size(), size_t(ids.size())) << format.toStdString();
        for (qsizetype i = 0; i < ids.size(); ++i) {
            const Fields want = original(ids[i]);
            for (const auto &[field, value] : want) {
                const QString got = back[i].count(field) ? back[i].at(field) : QString();
                if (got == value || cannotCarry.count({format, want.at("title"), field}))
                    continue;
                differences << QStringLiteral("%1 | %2 | %3\n  want: %4\n  got:  %5")
                                   .arg(format, want.at("title"), field, value, got);
            }
        }
    }
    EXPECT_TRUE(differences.isEmpty()) << differences.join(u'\n').toStdString();
}

// Shapes the writers produce that the readers must take back: three-letter unit names fill
// the unit column of a Meal-Master line up to the text, a heading of 56 to 66 characters, and
// a CookML amount written with a decimal comma by other programs.
TEST_F(ExportRoundTrip, ReadersTakeEveryShapeTheWritersMake)
{
    ClRecipe r;
    r.setTitle(QStringLiteral("Formen"));
    r.setYield(2);
    r.IngredAdd(*heading(QString(60, u'x')), 0);
    r.IngredAdd(*line(QStringLiteral("Backpulver"), amount(1.5), 9), 0);
    r.IngredAdd(*line(QStringLiteral("Milch"), Currency(1), 14), 0);
    const qint32 id = finish(r, 1, 2);
    QStringList errors;
    const std::vector<Fields> back
        = readBack(exportToFile(1, {id}, "formen.mm"), "formen.mm", errors);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].at("lines").toStdString(), original(id).at("lines").toStdString());
    QByteArray comma = exportToFile(61, {id}, "formen.cml");
    comma.replace("qty=\"1.5\"", "qty=\"1,5\"");
    const std::vector<Fields> commaBack = readBack(comma, "komma.cml", errors);
    ASSERT_EQ(commaBack.size(), 1u);
    EXPECT_EQ(commaBack[0].at("lines").toStdString(), original(id).at("lines").toStdString());
}

} // namespace
