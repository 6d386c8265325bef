// Round trip: the fixture recipes exported to Meal-Master and to CookML and read again by our
// own import readers give back the same recipes. The table says which fields a format cannot
// carry; every other difference fails the test.
#include "ExportFixture.h"

#include "common/GoldenFile.h"
#include "database/WorkDatabase.h"
#include "export/ExportTextWriters.h"
#include "platform/codepage/CodePage.h"
#include "platform/dao/Dao.h"

#include "import/ImportLookup.h"
#include "import/ImportSession.h"
#include "import/ImportedRecipe.h"

#include <QRegularExpression>
#include <cmath>
#include <map>
#include <random>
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

// A unit by what it means rather than its row: the formats name a unit by a code that several
// rows share ("tb" and "tbsp" are both a tablespoon).
QString unitMeaning(qint32 unit)
{
    if (unit <= 0)
        return QStringLiteral("0");
    static QHash<qint32, QString> meanings;
    if (meanings.isEmpty()) {
        auto rs = database::WorkDatabase()->OpenRecordset(
            QStringLiteral("SELECT ID, UnitNameUS, ConvMetrisch, ConvMetrischUS FROM T_UNIT"),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext())
            meanings.insert(rs->Fields(0).Value().toInt(),
                QStringLiteral("%1 %2 %3")
                    .arg(rs->Fields(1).Value().toString())
                    .arg(rs->Fields(2).Value().toDouble())
                    .arg(rs->Fields(3).Value().toDouble()));
    }
    return meanings.value(unit, QString::number(unit));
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
            // The stored amount: the import stores what it reads in the unit's own measure.
            lines << lineText(l->OrgMeasurement(), l->IsRecipe() ? 0 : l->EinheitID(),
                l->Ingredient(), l->Verarbeitung());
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

    // The records of one input as the import reads them.
    std::vector<ImportedRecipe> readRecords(const QByteArray &bytes, const QString &name)
    {
        DatabaseImportLookup lookup(db());
        ImportSession session(lookup);
        session.AutoImport = true;
        session.BeginRun();
        std::vector<ImportedRecipe> out;
        session.ReadStream(
            bytes, name, [&](ImportedRecipe &rec, const QString &) { out.push_back(rec); });
        return out;
    }

    // A record saved as the import saves it: amounts as read, units by ID.
    qint32 store(const ImportedRecipe &rec)
    {
        ClRecipe r;
        r.setTitle(rec.Title);
        r.setYield(rec.Yield);
        r.setYieldUnitIndex(rec.YieldUnit);
        for (const IngredientRecord &l : rec.Ingredients) {
            ClIngredient copy;
            if (l.IsTrenner) {
                copy.setTrennzeile(l.Ingredient);
            } else {
                copy.setEinheitID(l.EinheitPtr);
                copy.setIngredient(l.Ingredient);
                copy.setVerarbeitung(l.Verarbeitung);
                copy.setOrgMeasurement(l.Menge);
            }
            r.IngredAdd(copy, 0);
        }
        r.setZubereitung(rec.Preparation);
        r.setNotizen(rec.Notes);
        return finish(r, 0, 0);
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

// Shapes the writers produce that the readers must take back: a heading of 56 to 66
// characters, and a CookML amount written with a decimal comma by other programs.
TEST_F(ExportRoundTrip, ReadersTakeEveryShapeTheWritersMake)
{
    ClRecipe r;
    r.setTitle(QStringLiteral("Formen"));
    r.setYield(2);
    r.IngredAdd(*heading(QString(60, u'x')), 0);
    r.IngredAdd(*line(QStringLiteral("Backpulver"), amount(1.5), 48), 0);
    r.IngredAdd(*line(QStringLiteral("Milch"), Currency(1), 7), 0);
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

// Meal-Master amounts as other programs and real archives write them (fractions, decimal
// points), the format's unit codes with column 11 blank (a short name of three letters fills
// it), US measures that stay the same through
// import, export and import, numbers never cut, and the fingerprint line read back.
TEST_F(ExportRoundTrip, MealMasterAmountsAndUnitsSurviveImportAndExport)
{
    // The lines are typed under the US display, so the cup, pint, fluid ounce and gallon amounts
    // are US measures, as a Meal-Master file gives them.
    const qint32 oldMasse = programGlobals().Settings.EditMasse;
    programGlobals().Settings.EditMasse = 2;
    ClRecipe r;
    r.setTitle(QStringLiteral("Maße"));
    r.setYield(4);
    r.IngredAdd(*line(QStringLiteral("Backpulver"), amount(1.5), 18), 0);
    r.IngredAdd(*line(QStringLiteral("Milch"), amount(0.793), 7), 0);
    r.IngredAdd(*line(QStringLiteral("Mehl"), Currency(2), 38), 0); // US cup
    r.IngredAdd(*line(QStringLiteral("Sahne"), amount(0.5), 39), 0); // pint
    r.IngredAdd(*line(QStringLiteral("Rum"), amount(0.75), 51), 0); // fluid ounce
    r.IngredAdd(*line(QStringLiteral("Wasser"), Currency(1), 52), 0); // gallon
    r.IngredAdd(*line(QStringLiteral("Zucker"), amount(1.0 / 3), 8), 0); // tbsp
    r.IngredAdd(*line(QStringLiteral("Salz"), Currency(1), 47), 0); // t
    r.IngredAdd(*line(QStringLiteral("Zimt"), Currency(2), 49), 0); // T
    r.IngredAdd(*line(QStringLiteral("Knoblauch"), Currency(2), 20), 0); // clove: "clv"
    r.IngredAdd(*line(QStringLiteral("Reiskörner"), Currency(12345678), 1), 0);
    programGlobals().Settings.EditMasse = oldMasse;
    const qint32 id = finish(r, 4711, 815);
    settings.Fingerprint = 1;
    const QByteArray first = exportToFile(1, {id}, QStringLiteral("mass.mmf"));
    const QString text = QString::fromLatin1(first);
    const QStringList expected {
        QStringLiteral("  1 1/2 pk Backpulver"),
        QStringLiteral("  0.793 l  Milch"),
        QStringLiteral("      2 c  Mehl"),
        QStringLiteral("    1/2 pt Sahne"),
        QStringLiteral("    3/4 fl Rum"),
        QStringLiteral("      1 ga Wasser"),
        QStringLiteral("    1/3 tb Zucker"),
        QStringLiteral("      1 t  Salz"),
        QStringLiteral("      2 T  Zimt"),
        QStringLiteral("      2 clv Knoblauch"),
        QStringLiteral("           12345678 g Reisk"),
    };
    for (const QString &want : expected)
        EXPECT_TRUE(text.contains(want)) << want.toStdString() << "\n" << text.toStdString();

    // Read back, stored as the import stores it, and written again: the same lines.
    DatabaseImportLookup lookup(db());
    ImportSession session(lookup);
    session.AutoImport = true;
    session.BeginRun();
    std::vector<ImportedRecipe> back;
    session.ReadStream(
        first, QStringLiteral("mass.mmf"), [&](ImportedRecipe &rec, const QString &error) {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            back.push_back(rec);
        });
    ASSERT_EQ(back.size(), 1u);
    EXPECT_TRUE(back[0].Warnings.isEmpty()) << back[0].Warnings.join(u'\n').toStdString();
    EXPECT_EQ(back[0].Fingerprint1, 4711);
    EXPECT_EQ(back[0].Fingerprint2, 815);
    ClRecipe again;
    again.setTitle(back[0].Title);
    again.setYield(back[0].Yield);
    for (const IngredientRecord &l : back[0].Ingredients) {
        ClIngredient copy;
        copy.setEinheitID(l.EinheitPtr);
        copy.setIngredient(l.Ingredient);
        copy.setVerarbeitung(l.Verarbeitung);
        copy.setOrgMeasurement(l.Menge);
        again.IngredAdd(copy, 0);
    }
    const qint32 againId = finish(again, 4711, 815);
    const QString second = QString::fromLatin1(exportToFile(1, {againId}, "mass2.mmf"));
    const auto ingredientLines = [](const QString &file) {
        const qsizetype from = file.indexOf(QStringLiteral("Yield:"));
        return file.mid(from, file.indexOf(QStringLiteral(":Fingerprint:")) - from);
    };
    EXPECT_EQ(ingredientLines(second).toStdString(), ingredientLines(text).toStdString());
    EXPECT_FALSE(ingredientLines(text).contains(u',')) << text.toStdString();
    // CookML carries the stored amount with its four decimals.
    const QByteArray cml = exportToFile(61, {id}, "mass.cml");
    EXPECT_TRUE(cml.contains("qty=\"0.3333\"")) << cml.toStdString();
}

// A unit whose short name has three letters stands in the unit column, the text keeps its room;
// a database that does not know the unit reads it back as the start of the text, and the line
// stays an ingredient.
TEST_F(ExportRoundTrip, AThreeLetterUnitTheReaderDoesNotKnowStaysInTheText)
{
    exec(QStringLiteral("INSERT INTO T_UNIT (ID,UnitShortD,UnitNameD,UnitShortUK,UnitNameUK,"
                        "UnitShortUS,UnitNameUS,ConvMetrisch,ConvMetrischUS) VALUES "
                        "(90,'BCH','Becherchen','bch','beaker','bch','beaker',1,1)"));
    database::CloseWorkDatabase();
    openWork(work); // the program's unit table with the new unit
    ClRecipe r;
    r.setTitle(QStringLiteral("Becher"));
    r.setYield(2);
    r.IngredAdd(*line(QStringLiteral("Joghurt"), Currency(2), 90), 0);
    const qint32 id = finish(r, 0, 0);
    const QByteArray file = exportToFile(1, {id}, QStringLiteral("becher.mmf"));
    EXPECT_TRUE(file.contains("\r\n      2 bch Joghurt\r\n")) << file.toStdString();
    exec(QStringLiteral("DELETE FROM T_UNIT WHERE ID=90"));
    QStringList errors;
    const std::vector<Fields> back = readBack(file, QStringLiteral("becher.mmf"), errors);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].at("lines"), lineText(Currency(2), 0, QStringLiteral("bch Joghurt"), {}));
    EXPECT_EQ(back[0].at("preparation"), QString());
}

// Amounts of other programs' files: a fraction, a decimal point and a decimal comma, also in
// the first line of the ingredients.
TEST_F(ExportRoundTrip, MealMasterReaderTakesFractionsPointsAndCommas)
{
    const QByteArray file
        = "MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n\r\n"
          "      Title: Mengen\r\n Categories: Test\r\n      Yield: 2 servings\r\n"
          "\r\n    0,5 l  Milch\r\n  1 1/2 c  Mehl\r\n    1.5 tb Butter\r\n"
          "    2,5 g  Salz\r\n\r\nAlles verrühren.\r\n\r\nMMMMM\r\n";
    QStringList errors;
    const std::vector<Fields> back = readBack(file, QStringLiteral("mengen.mmf"), errors);
    ASSERT_EQ(back.size(), 1u);
    const QStringList lines = back[0].at("lines").split(u'\n');
    ASSERT_EQ(lines.size(), 4) << back[0].at("lines").toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("0.5 | 7 | Milch"))) << lines[0].toStdString();
    // 1 1/2 US cups, stored in the unit's own measure.
    EXPECT_TRUE(lines[1].startsWith((Currency::fromRaw(15000) / Currency::fromRaw(10567)).toString()
        + QStringLiteral(" | 38 | Mehl")))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("1.5 | 50 | Butter"))) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("2.5 | 1 | Salz"))) << lines[3].toStdString();
    EXPECT_EQ(back[0].at("preparation"), QStringLiteral("Alles verrühren."));
}

// REZKONV writes unit names and amounts whole, however long.
TEST_F(ExportRoundTrip, RezkonvCutsNoUnitNameAndNoNumber)
{
    ClRecipe r;
    r.setTitle(QStringLiteral("Lang"));
    r.setYield(1);
    r.IngredAdd(*line(QStringLiteral("Milch"), Currency(375), 4), 0);
    r.IngredAdd(*line(QStringLiteral("Reis"), Currency(12345678), 1), 0);
    const qint32 id = finish(r, 1, 2);
    const QString text = QString::fromLatin1(exportToFile(51, {id}, "lang.rez"));
    EXPECT_TRUE(text.contains(QStringLiteral("    375 Milliliter  Milch"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("12345678     Gramm  Reis"))) << text.toStdString();
}

// Preparation lines that look like a header, an end or frame line, a header key, the
// fingerprint or an ingredient, and ingredient texts wrapped at a blank or after their ";":
// all read back as the same text, with no phantom recipe.
TEST_F(ExportRoundTrip, MealMasterTextThatLooksLikeMarkupReadsBackAsText)
{
    const QString preparation = QStringLiteral(
        "Weitergeleitet:\r\nMMMMM----- Recipe via Meal-Master (tm) v8.05\r\n"
        "MMMMM-----\r\nMMMMM\r\n-----\r\nYield: 4 servings and some more words here\r\n"
        "1 lb (2 cups) flour, sifted with the baking powder\r\n"
        ":Fingerprint: 1,2 is what the old program wrote here\r\n"
        "<?xml-stylesheet href=\"cookml.xsl\" ?> is a line of a CookML file\r\n"
        "MMMMM-----Teig-----------------------------------------------------\r\n"
        "========== REZKONV via Tellaron v2.10 ==========\r\n"
        "EEEEE-----Aditional Recipe Informations");
    QList<qint32> ids;
    for (const bool withIngredients : {true, false}) {
        ClRecipe r;
        r.setTitle(withIngredients ? QStringLiteral("Mit Zutaten") : QStringLiteral("Ohne"));
        r.setYield(2);
        if (withIngredients) {
            r.IngredAdd(*line(QStringLiteral("Sehr lange Zutatenbezeichnung ohne "
                                             "Verarbeitung, umbrochen"),
                            Currency(1), 1),
                0);
            r.IngredAdd(*line(QStringLiteral("Schwarze Pfefferkörner groß; grob gemörsert "
                                             "und gesiebt"),
                            Currency(2), 1),
                0);
        }
        r.setZubereitung(preparation);
        ids << finish(r, 10 + ids.size(), 20);
    }
    ids << kuchen;
    QStringList errors;
    const QByteArray file = exportToFile(1, ids, "markup.mmf");
    const std::vector<Fields> back = readBack(file, "markup.mmf", errors);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    ASSERT_EQ(back.size(), size_t(ids.size())) << file.toStdString();
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const Fields want = original(ids[i]);
        for (const char *field : {"title", "lines", "preparation", "yield"})
            EXPECT_EQ(back[i].at(field).toStdString(), want.at(field).toStdString())
                << want.at("title").toStdString() << " " << field;
    }
}

// A source block ends only at the next frame line: lines that look like an "H" heading or an
// ingredient stay part of the source.
TEST_F(ExportRoundTrip, SourceBlockEndsAtTheNextFrameLine)
{
    const QByteArray file
        = "MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n\r\n"
          "      Title: Quellen\r\n Categories: Test\r\n      Yield: 2 servings\r\n"
          "\r\n      1 c  Mehl\r\n\r\n"
          "MMMMM-----------------------------QUELLE------------------------------\r\n"
          "           -Omas Kochheft\r\n      H    Buch\r\n      2 ts Seite 12\r\n"
          "\r\nBacken.\r\n\r\nMMMMM\r\n";
    QStringList errors;
    const std::vector<Fields> back = readBack(file, QStringLiteral("quelle.mmf"), errors);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].at("source"), QStringLiteral("Omas Kochheft H Buch 2 ts Seite 12"));
    EXPECT_EQ(back[0].at("lines").count(u'\n'), 0) << back[0].at("lines").toStdString();
    EXPECT_EQ(back[0].at("preparation"), QStringLiteral("Backen."));
}

// The sample archives of the import tests (real shapes: DOS code pages, two columns, unit
// codes, extension blocks, dashes) imported, exported to Meal-Master and to CookML and
// imported again: every recipe keeps its title, yield, lines and preparation, beyond what the
// table lists as what a format cannot carry.
TEST_F(ExportRoundTrip, SampleArchivesSurviveExportAndImport)
{
    const QStringList samples {QStringLiteral("mm-body-shapes.mmf"), QStringLiteral("mm-cp437.mmf"),
        QStringLiteral("mm-cp850.mmf"), QStringLiteral("mm-cp1252.mmf"),
        QStringLiteral("mm-latin1.mmf"), QStringLiteral("mm-utf8.mmf"),
        QStringLiteral("mm-dashes.mmf"), QStringLiteral("mm-extension-block.mmf"),
        QStringLiteral("mm-mmmmm-two-columns.mmf"), QStringLiteral("mm-unit-codes.mmf"),
        QStringLiteral("mm-cp437-symbols.mmf")};
    // What a format cannot carry: (format, recipe title, field).
    const std::set<std::tuple<QString, QString, QString>> cannotCarry = {
        // Meal-Master has two-letter unit codes only: a unit without one ("clv", and the
        // German short names of the sample) goes into the ingredient text.
        {"mm", "Gemüse-Lasagne mit Béchamel", "lines"},
        {"mm", "Every unit code", "lines"},
        // The box-drawing characters of a DOS file have no place in the Windows code page
        // the export writes.
        {"mm", "Café crème brûlée", "preparation"},
    };
    // Ingredient lines with their unit by meaning (see unitMeaning).
    const auto byMeaning = [](const QString &lines) {
        QStringList out;
        for (const QString &l : lines.split(u'\n')) {
            QStringList parts = l.split(QStringLiteral(" | "));
            if (parts.size() == 4)
                parts[1] = unitMeaning(parts[1].toInt());
            out << parts.join(QStringLiteral(" | "));
        }
        return out.join(u'\n');
    };
    QStringList differences;
    for (const QString &sample : samples) {
        QStringList errors;
        std::vector<ImportedRecipe> recipes
            = readRecords(readFixture(QStringLiteral("import/") + sample), sample);
        QList<qint32> ids;
        for (const ImportedRecipe &rec : recipes)
            if (!rec.Title.trimmed().isEmpty())
                ids << store(rec);
        for (const auto &[format, mode] :
            {std::pair {QStringLiteral("mm"), 1}, {QStringLiteral("cml"), 61}}) {
            const QString name = sample + u'.' + format;
            const std::vector<Fields> back = readBack(exportToFile(mode, ids, name), name, errors);
            if (back.size() != size_t(ids.size())) {
                differences << QStringLiteral("%1: %2 recipes, %3 back")
                                   .arg(name)
                                   .arg(ids.size())
                                   .arg(back.size());
                continue;
            }
            for (qsizetype i = 0; i < ids.size(); ++i) {
                const Fields want = original(ids[i]);
                for (const char *field : {"title", "yield", "yield unit", "lines", "preparation"}) {
                    const QString got = byMeaning(back[i].at(field));
                    if (got == byMeaning(want.at(field))
                        || cannotCarry.count({format, want.at("title"), field}))
                        continue;
                    differences << QStringLiteral("%1 | %2 | %3\n  want: %4\n  got:  %5")
                                       .arg(name, want.at("title"), field, want.at(field), got);
                }
            }
        }
        EXPECT_TRUE(errors.isEmpty()) << sample.toStdString() << errors.join(u'\n').toStdString();
    }
    EXPECT_TRUE(differences.isEmpty()) << differences.join(u'\n').toStdString();
}

} // namespace

namespace {

// Restores the export's OEM option and the OEM code page.
struct CodePageOption {
    quint8 flag = appContext().ExportCodePageFlag;
    codepage::OemCodePage cp = codepage::oemCodePage();
    ~CodePageOption()
    {
        appContext().ExportCodePageFlag = flag;
        codepage::setOemCodePage(cp);
    }
};

} // namespace

// Our own Meal-Master files read back as they were written, in every code page the export
// writes, twice over: a mostly English text whose many markup-like lines carry the no-break
// space mark (which once made the file read as DOS text), degree signs, accents and German
// letters, long lines broken inside a word or after "." "/" "-", an ingredient whose long
// processing goes on in continuation lines, and a text that ends a line with ";".
TEST_F(ExportRoundTrip, OwnMealMasterFilesReadBackCharacterByCharacter)
{
    CodePageOption restore;
    // The DOS code pages have no typographic dashes and quotes: the OEM files get the text
    // without them (the format cannot carry them there).
    for (const auto &[flag, cp] :
        {std::pair {quint8(0), codepage::OemCodePage::Cp850},
            {quint8(1), codepage::OemCodePage::Cp850}, {quint8(1), codepage::OemCodePage::Cp437}}) {
        appContext().ExportCodePageFlag = flag;
        codepage::setOemCodePage(cp);
        const QString typographic = flag == 0 ? QStringLiteral(" – „so“ geht’s") : QString();
        SCOPED_TRACE(QStringLiteral("OEM %1, CP%2")
                         .arg(flag)
                         .arg(cp == codepage::OemCodePage::Cp437 ? 437 : 850)
                         .toStdString());
        QString preparation;
        for (int i = 1; i <= 12; ++i)
            preparation += QStringLiteral("%1 hours or until tender.\r\n").arg(i);
        preparation += QStringLiteral("Preheat the oven to 350°F (180°C); crème brûlée, Stück "
                                      "für Stück, ½ Stunde")
            + typographic
            + QStringLiteral(".\r\nHeat the oil over medium-high heat and cut into 1/2-inch "
                             "cubes; shake the pan twice.Pour in v8.05 of the sauce and see "
                             "http://www.example.invalid/a/very/long/address/that/is/longer/"
                             "than/one/line.html for more.\r\n\r\n\r\nServes 4.");
        ClRecipe r;
        r.setTitle(QStringLiteral("Crème brûlée für 4") + typographic);
        r.setYield(4);
        r.IngredAdd(*line(QStringLiteral("Sahne; (damit nichts am Boden ansetzt und prevent "
                                         "sticking)"),
                        Currency(200), 1),
            0);
        r.IngredAdd(
            *line(QStringLiteral("Rinderbouillonwürfelkonzentratgranulat; fein"), Currency(1)), 0);
        r.IngredAdd(*line(QStringLiteral("Eine sehr lange Zutatenbezeichnung mit vielen Wörtern, "
                                         "die zwei Zeilen braucht;"),
                        Currency(3)),
            0);
        r.IngredAdd(*line(QString()), 0); // an empty row, as a heading without text is stored
        r.setZubereitung(preparation);
        // The notes go into the extension block, wrapped the same way.
        const QString notes = QStringLiteral("Schmeckt auch kalt; am besten mit einer Soße aus "
                                             "frischen Kräutern, 1/2-inch cubes und 250°C.\r\n"
                                             "Zweite Zeile.");
        r.setNotizen(notes);
        settings.Fingerprint = 8;
        const qint32 id = finish(r, 0, 0);
        const Fields want = original(id);
        qint32 current = id;
        for (int cycle = 1; cycle <= 2; ++cycle) {
            const QByteArray file = exportToFile(1, {current}, QStringLiteral("own.mmf"));
            std::vector<ImportedRecipe> back = readRecords(file, QStringLiteral("own.mmf"));
            ASSERT_EQ(back.size(), 1u);
            EXPECT_EQ(back[0].Title.toStdString(), want.at("title").toStdString());
            EXPECT_EQ(back[0].Notes.toStdString(), notes.toStdString());
            // Stored and loaded as the import stores them, character by character.
            current = store(back[0]);
            ClRecipe again;
            ASSERT_TRUE(again.LoadByID(current, 1, true));
            EXPECT_EQ(clsRecipeExport::PlainText(again.Zubereitung()).toStdString(),
                preparation.toStdString());
            EXPECT_EQ(original(current).at("lines").toStdString(), want.at("lines").toStdString());
        }
    }
}

// Rows without amount and unit whose text starts with a dash (a long continuation that an
// import kept as a row of its own, or a cook's own "- nach Belieben") come back as rows of
// their own from our Meal-Master file, not joined to the row before.
TEST_F(ExportRoundTrip, RowsStartingWithADashComeBackAsRowsOfTheirOwn)
{
    ClRecipe r;
    r.setTitle(QStringLiteral("Grüne Soße"));
    r.setYield(4);
    r.IngredAdd(*line(QStringLiteral("Frankfurter Kräuter; (Borretsch, Kerbel, Kresse, "
                                     "Petersilie, Pimpinelle, Sauerampfer,"),
                    Currency(1)),
        0);
    r.IngredAdd(*line(QStringLiteral("-Schnittlauch)")), 0);
    r.IngredAdd(*line(QStringLiteral("- nach Belieben: etwas Dill und eine Handvoll Kresse")), 0);
    r.IngredAdd(*line(QStringLiteral("Eier; hartgekocht"), Currency(3)), 0);
    r.setZubereitung(QStringLiteral("Alles fein hacken."));
    const qint32 id = finish(r, 0, 0);
    const Fields want = original(id);
    const std::vector<ImportedRecipe> back = readRecords(
        exportToFile(1, {id}, QStringLiteral("dash.mmf")), QStringLiteral("dash.mmf"));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(original(store(back[0])).at("lines").toStdString(), want.at("lines").toStdString());
}

// A source whose lines start with "-- " (as German RezkonvSuite files sign their recipes)
// comes back whole, and no source block starts with a continuation line "- ", which other
// readers reject. Long sources the block wraps (at a blank, inside a word after "-") join
// again, their real line breaks stay.
TEST_F(ExportRoundTrip, SourcesStartingWithDashesComeBack)
{
    for (const QString &source : {QStringLiteral("-- Ralf Zacherl"),
             QStringLiteral("Kochen & Genießen 11/2004\r\n-- Erfasst *RK* von\r\n-- Ralf Zacherl"),
             QStringLiteral("Schwäbisches Kochbuch, S. 42"),
             QStringLiteral("Landfrauenküche Baden-Württemberg, Band 2, Seite 117\r\nvon Oma")}) {
        ClRecipe r;
        r.setTitle(QStringLiteral("Quelle"));
        r.setYield(2);
        r.IngredAdd(*line(QStringLiteral("Mehl"), Currency(100), 1), 0);
        r.setSourceText(source);
        r.setZubereitung(QStringLiteral("Backen."));
        const qint32 id = finish(r, 0, 0);
        const QString file = QString::fromLatin1(exportToFile(1, {id}, "quelle.mmf"));
        const QStringList lines = file.split(QStringLiteral("\r\n"));
        const qsizetype heading
            = lines.indexOf(exporting::MealMasterHeadingLine(QStringLiteral("QUELLE")));
        ASSERT_GE(heading, 0) << file.toStdString();
        EXPECT_FALSE(lines[heading + 1].startsWith(QString(11, u' ') + u'-'))
            << lines[heading + 1].toStdString();
        const std::vector<ImportedRecipe> back = readRecords(file.toLatin1(), "quelle.mmf");
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0].Source.toStdString(), source.toStdString());
    }
}

namespace {

// Every unit of a new database's unit table goes through Meal-Master and comes back as the same
// unit: by its code in the unit columns, or, where the format has no code for it ("Würfel",
// "nach Belieben"), by its German name at the start of the text. A text without unit that
// starts with a unit's name stays a text without unit.
TEST_F(ExportRoundTrip, EveryUnitOfTheTableComesBackThroughMealMaster)
{
    QList<qint32> units;
    {
        auto rs = db().OpenRecordset(QStringLiteral("SELECT ID FROM T_UNIT ORDER BY ID"),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext())
            units << rs->Fields(0).Value().toInt();
    }
    ASSERT_GE(units.size(), 50);
    ClRecipe r;
    r.setTitle(QStringLiteral("Alle Einheiten"));
    r.setYield(2);
    for (const qint32 unit : std::as_const(units))
        r.IngredAdd(*line(QStringLiteral("Hefe"), Currency(2), unit), 0);
    const QStringList plain {QStringLiteral("Kopf Salat"), QStringLiteral("etwas"),
        QStringLiteral("Würfelzucker"), QStringLiteral("Nach Belieben Pfeffer"),
        QStringLiteral("Some salt")};
    for (const QString &text : plain)
        r.IngredAdd(*line(text, Currency(1)), 0);
    const qint32 id = finish(r, 0, 0);
    const QByteArray file = exportToFile(1, {id}, QStringLiteral("einheiten.mmf"));
    EXPECT_FALSE(file.contains(" cube ")) << file.toStdString();
    const std::vector<ImportedRecipe> back = readRecords(file, QStringLiteral("einheiten.mmf"));
    ASSERT_EQ(back.size(), 1u);
    const QList<IngredientRecord> &lines = back[0].Ingredients;
    ASSERT_EQ(lines.size(), units.size() + plain.size());
    QStringList wrong;
    for (qsizetype i = 0; i < units.size(); ++i) {
        const IngredientRecord &l = lines[i];
        // US measures pass through the amount shown in them, to three decimals.
        if (unitMeaning(l.EinheitPtr) != unitMeaning(units[i])
            || l.Ingredient != QLatin1String("Hefe") || std::abs(l.Menge.toDouble() - 2) > 0.001)
            wrong << QStringLiteral("unit %1 (%2) came back as %3 (%4): %5 \"%6\"")
                         .arg(units[i])
                         .arg(unitMeaning(units[i]))
                         .arg(l.EinheitPtr)
                         .arg(unitMeaning(l.EinheitPtr), l.Menge.toString(), l.Ingredient);
    }
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const IngredientRecord &l = lines[units.size() + i];
        if (l.EinheitPtr != 0 || l.Ingredient != plain[i])
            wrong << QStringLiteral("\"%1\" came back with unit %2 as \"%3\"")
                         .arg(plain[i])
                         .arg(l.EinheitPtr)
                         .arg(l.Ingredient);
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u'\n').toStdString();

    // Our files of before wrote such a unit as its American name: read back as the unit too.
    QByteArray older = file;
    for (const auto &[german, american] : {std::pair {"W\xfcrfel Hefe", "cube Hefe"},
             {"Messerspitze Hefe", "knife tip Hefe"}, {"nach Belieben Hefe", "to taste Hefe"},
             {"etwas Hefe", "some Hefe"}, {"Knolle Hefe", "bulb Hefe"}}) {
        ASSERT_TRUE(older.contains(german)) << german;
        older.replace(german, american);
    }
    const std::vector<ImportedRecipe> before = readRecords(older, QStringLiteral("alt.mmf"));
    ASSERT_EQ(before.size(), 1u);
    for (qsizetype i = 0; i < units.size(); ++i)
        EXPECT_EQ(before[0].Ingredients[i].EinheitPtr, lines[i].EinheitPtr)
            << units[i] << " " << before[0].Ingredients[i].Ingredient.toStdString();
}

// Other programs' files write such units as words of the text too: the German name of a unit
// of the table read at the start of the text as a word of its own, in any case, is its unit.
TEST_F(ExportRoundTrip, GermanUnitNamesAtTheStartOfTheTextAreUnits)
{
    const struct {
        const char *row; // Windows-1252
        qint32 unit;
        const char *text;
    } cases[] = {
        {"      1    W\xfcrfel Hefe", 25, "Hefe"},
        {"      2    Messerspitze Muskat", 10, "Muskat"},
        {"           etwas Salz", 34, "Salz"},
        {"           nach Belieben Pfeffer", 33, "Pfeffer"},
        {"      1    Knolle Fenchel", 29, "Fenchel"},
        {"      1    HANDVOLL Rucola", 30, "Rucola"},
        {"      1    W\xfcrfelzucker", 0, "W\xfcrfelzucker"},
        {"      1    Kopfsalat", 0, "Kopfsalat"},
    };
    QByteArray file = "MMMMM----- Recipe via Meal-Master (tm) v8.06\r\n\r\n      Title: Fremd\r\n"
                      "      Yield: 2 Portionen\r\n\r\n";
    for (const auto &c : cases)
        file += QByteArray(c.row) + "\r\n";
    file += "\r\n  Kochen.\r\n\r\nMMMMM\r\n";
    const std::vector<ImportedRecipe> back = readRecords(file, QStringLiteral("fremd.mmf"));
    ASSERT_EQ(back.size(), 1u);
    ASSERT_EQ(back[0].Ingredients.size(), qsizetype(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].row);
        EXPECT_EQ(back[0].Ingredients[qsizetype(i)].EinheitPtr, cases[i].unit);
        EXPECT_EQ(back[0].Ingredients[qsizetype(i)].Ingredient.toStdString(),
            QString::fromLatin1(cases[i].text).toStdString());
    }
}

// Stored texts holding what looks like a mail escape ("a=3D b", "x=E4 y", addresses with hex
// ids) and long lines ending in "=" come back from our Meal-Master files as typed: our writer
// writes no escapes, so its files are not decoded. Random texts with a fixed seed.
TEST_F(ExportRoundTrip, TextsWithEscapeLikeSequencesComeBackUnchanged)
{
    std::mt19937 random(125);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const QString hex = QStringLiteral("0123456789ABCDEF");
    const QStringList words {QStringLiteral("Ende"), QStringLiteral("Käse"), QStringLiteral("a"),
        QStringLiteral("x"), QStringLiteral("Soße"), QStringLiteral("Nächste"),
        QStringLiteral("http://example.invalid/r?id"), QStringLiteral("b"), QStringLiteral("y")};
    const QStringList escapes {QStringLiteral("=3D"), QStringLiteral("=E4"),
        QStringLiteral("=C3=A4"), QStringLiteral("=20"), QStringLiteral("=3D3D"),
        QStringLiteral("=FC"), QStringLiteral("=")};
    // Words and escapes with blanks between some of them, at most length characters long.
    const auto text = [&](int length) {
        QString t;
        while (t.size() < length) {
            const int kind = pick(4);
            if (kind == 0)
                t += escapes[pick(int(escapes.size()))];
            else if (kind == 1)
                t += u'=' + hex[pick(16)] + hex[pick(16)];
            else
                t += words[pick(int(words.size()))];
            if (pick(2) == 0)
                t += u' ';
        }
        return t.left(length).trimmed();
    };
    QList<qint32> ids;
    struct Typed {
        QString title, preparation;
        QStringList lines;
    };
    QList<Typed> typed;
    for (int k = 0; k < 40; ++k) {
        Typed t;
        t.title = QStringLiteral("R%1 ").arg(k) + text(30);
        for (int i = 0; i < 3; ++i)
            t.lines << text(28);
        QStringList paragraphs;
        for (int i = 0; i < 4; ++i) {
            // A line of 60 to 76 characters that ends in "=" before the next one.
            QString p = text(59 + pick(17));
            if (pick(2) == 0)
                p += u'=';
            paragraphs << p;
        }
        t.preparation = paragraphs.join(QStringLiteral("\r\n"));
        ClRecipe r;
        r.setTitle(t.title);
        r.setYield(2);
        for (const QString &l : std::as_const(t.lines))
            r.IngredAdd(*line(l, Currency(1), 1), 0);
        r.setZubereitung(t.preparation);
        ids << finish(r, 0, 0);
        typed << t;
    }
    const QByteArray file = exportToFile(1, ids, QStringLiteral("escapes.mmf"));
    const std::vector<ImportedRecipe> back = readRecords(file, QStringLiteral("escapes.mmf"));
    ASSERT_EQ(back.size(), size_t(typed.size()));
    QStringList changed;
    for (qsizetype k = 0; k < typed.size(); ++k) {
        const Typed &t = typed[k];
        const ImportedRecipe &rec = back[size_t(k)];
        if (rec.Title != t.title)
            changed << QStringLiteral("title: %1 -> %2").arg(t.title, rec.Title);
        QStringList lines;
        for (const IngredientRecord &l : rec.Ingredients)
            lines << l.Ingredient;
        if (lines != t.lines)
            changed << QStringLiteral("lines: %1 -> %2")
                           .arg(t.lines.join(QStringLiteral(" | ")),
                               lines.join(QStringLiteral(" | ")));
        // The reader ends lines with CR alone; the save step stores CR LF.
        const QString preparation = clsRecipeExport::PlainText(rec.Preparation);
        if (preparation != t.preparation)
            changed << QStringLiteral("preparation:\n%1\n->\n%2").arg(t.preparation, preparation);
    }
    EXPECT_TRUE(changed.isEmpty()) << changed.size() << " changed\n"
                                   << changed.join(u'\n').toStdString();
}

} // namespace

namespace {

// CookML keeps what a cook indented in the preparation: the blanks a line starts with come
// back, in our own files and in other programs' ones.
TEST_F(ExportRoundTrip, CookMLPreparationLinesKeepTheirLeadingBlanks)
{
    const QString preparation = QStringLiteral("Teig:\r\n  250 g Mehl sieben\r\n    und ruhen "
                                               "lassen.\r\nFertig.");
    ClRecipe r;
    r.setTitle(QStringLiteral("Eingerückt"));
    r.setYield(2);
    r.IngredAdd(*line(QStringLiteral("Mehl"), Currency(250), 1), 0);
    r.setZubereitung(preparation);
    const qint32 id = finish(r, 11, 12);
    QStringList errors;
    const std::vector<Fields> own
        = readBack(exportToFile(61, {id}, QStringLiteral("blanks.cml")), "blanks.cml", errors);
    const std::vector<ImportedRecipe> back
        = readRecords(exportToFile(61, {id}, QStringLiteral("blanks.cml")), "blanks.cml");
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(
        clsRecipeExport::PlainText(back[0].Preparation).toStdString(), preparation.toStdString());
    const QByteArray foreign = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<cookml "
                               "version=\"1.1.3\" prog=\"Anderes\">\r\n<recipe lang=\"de\"><head "
                               "title=\"Fremd\" servingqty=\"2\"/><preparation><step>Teig:</step>"
                               "<step>  zwei Blanks</step><text>   drei Blanks</text>"
                               "</preparation></recipe>\r\n</cookml>\r\n";
    const std::vector<ImportedRecipe> other = readRecords(foreign, "fremd.cml");
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(other[0].Preparation.toStdString(), "Teig:\r\n  zwei Blanks\r\n   drei Blanks");
}

// A heading row without text (which the recipe shows as an empty row) comes back from CookML
// as the heading it is stored as, as it does from Meal-Master: both formats read such rows
// alike.
TEST_F(ExportRoundTrip, CookMLEmptyHeadingsComeBackAsMealMasterReadsThem)
{
    ClRecipe r;
    r.setTitle(QStringLiteral("Leere Zeilen"));
    r.setYield(2);
    r.IngredAdd(*line(QStringLiteral("Mehl"), Currency(250), 1), 0);
    r.IngredAdd(*line(QString()), 0);
    r.IngredAdd(*line(QStringLiteral("Zucker"), Currency(50), 1), 0);
    const qint32 id = finish(r, 13, 14);
    // As an import stores a heading line without text.
    exec(QStringLiteral("UPDATE T_REZ_ZUTAT SET ZutTrenner=True WHERE ID=%1 AND [No]=2").arg(id));
    for (const auto &[mode, name] : {std::pair {61, "leer.cml"}, {1, "leer.mmf"}}) {
        SCOPED_TRACE(name);
        const std::vector<ImportedRecipe> back
            = readRecords(exportToFile(mode, {id}, QLatin1String(name)), QLatin1String(name));
        ASSERT_EQ(back.size(), 1u);
        QStringList rows;
        for (const IngredientRecord &l : back[0].Ingredients)
            rows << (l.IsTrenner ? QStringLiteral("[%1]").arg(l.Ingredient) : l.Ingredient);
        EXPECT_EQ(rows.join(u'|').toStdString(), "Mehl|[]|Zucker");
    }
}

} // namespace
