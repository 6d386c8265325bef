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

class ExportRoundTrip : public ExportFixture {
protected:
    // The fields as the recipe holds them.
    Fields original(qint32 id)
    {
        ClRecipe r;
        EXPECT_TRUE(r.LoadByID(id, 1, true));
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
        QStringList lines;
        for (qint32 i = 1; i <= r.IngredCount(); ++i) {
            ClIngredient *l = r.Ingredient(i);
            if (l->IsTrenner())
                lines << QStringLiteral("[%1]").arg(l->Trennzeile());
            else
                lines << QStringLiteral("%1 | %2 | %3 | %4")
                             .arg(l->Menge().toString())
                             .arg(l->IsRecipe()           ? -1
                                     : l->EinheitID() > 0 ? l->EinheitID()
                                                          : 0)
                             .arg(l->Ingredient(), l->Verarbeitung());
        }
        f["lines"] = lines.join(QStringLiteral("\n"));
        f["preparation"] = normalizedText(clsRecipeExport::PlainText(r.Zubereitung()));
        f["notes"] = normalizedText(clsRecipeExport::PlainText(r.Notizen()));
        f["source"] = r.SourceText();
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
        QStringList lines;
        for (const IngredientRecord &l : rec.Ingredients) {
            if (l.IsTrenner)
                lines << QStringLiteral("[%1]").arg(l.Ingredient);
            else
                lines << QStringLiteral("%1 | %2 | %3 | %4")
                             .arg(l.Menge.toString())
                             .arg(l.IsRecipe            ? -1
                                     : l.EinheitPtr > 0 ? l.EinheitPtr
                                                        : 0)
                             .arg(l.Ingredient, l.Verarbeitung);
        }
        f["lines"] = lines.join(QStringLiteral("\n"));
        f["preparation"] = normalizedText(rec.Preparation);
        f["notes"] = normalizedText(rec.Notes);
        f["source"] = rec.Source;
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
    // What a format cannot carry: (format, recipe title, field).
    const std::set<std::tuple<QString, QString, QString>> cannotCarry = {
        // Meal-Master has no pictures.
        {"mm", "Grüne Soße nach \"Frankfurter\" Art & Weise", "picture"},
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

} // namespace
