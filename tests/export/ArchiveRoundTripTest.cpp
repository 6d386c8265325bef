// Real recipe archives (tests/fixtures/import/archives, where SOURCES.md names their origin)
// imported as the program imports them, exported to Meal-Master and to CookML, imported again,
// and once more: every recipe keeps its title, yield, lines and preparation character by
// character, and the second cycle gives exactly what the first gave. REZKONV is checked against
// the same recipes line by line, and read back through its reader.
#include "ExportFixture.h"

#include "common/GoldenFile.h"
#include "import/ImportLookup.h"
#include "import/ImportRun.h"
#include "import/ImportSave.h"
#include "nutrition/IngredientGrams.h"
#include "recipes/ClUnit.h"

#include <QDir>
#include <QRegularExpression>

using namespace testing_support;

namespace {

struct StoredRecipe {
    qint32 id = 0;
    QString title, yield, preparation;
    QStringList lines, categories;
    QByteArray picture; // the first picture's bytes
};

class ArchiveRoundTrip : public ExportFixture {
protected:
    // The archives and the files each cycle writes.
    static QStringList archives()
    {
        return {QStringLiteral("mm-1000-excerpt.mmf"), QStringLiteral("mm-26000kz-excerpt.mmf"),
            QStringLiteral("mm-rezkonvsuite-style-de.mmf")};
    }

    // A unit by what it means: the formats name units by codes several rows share.
    QString unitMeaning(qint32 unit)
    {
        if (unit <= 0)
            return QStringLiteral("-");
        auto rs = db().OpenRecordset(
            QStringLiteral(
                "SELECT UnitNameUS, ConvMetrisch, ConvMetrischUS FROM T_UNIT WHERE ID=%1")
                .arg(unit),
            dao::dbOpenSnapshot);
        if (rs->EOF())
            return QString::number(unit);
        return QStringLiteral("%1 %2 %3")
            .arg(rs->Fields(0).Value().toString())
            .arg(rs->Fields(1).Value().toDouble())
            .arg(rs->Fields(2).Value().toDouble());
    }

    // Imports the files into a new work database from the template, through the program's run
    // and save step, and gives every stored recipe as the program loads it.
    std::vector<StoredRecipe> importFresh(
        const QStringList &files, const QString &dbName, QStringList *messages = nullptr)
    {
        database::CloseWorkDatabase();
        openWork(makeWorkDatabase(dbName));
        {
            DatabaseImportLookup lookup(db());
            ImportSession session(lookup);
            session.AutoImport = true;
            ImportSaver saver(session, db(), {});
            ImportRun run(session, db(), SavingHooks(saver));
            const ImportRunResult r = run.Run(files);
            EXPECT_EQ(r.Failed, 0) << r.Messages.join(u'\n').toStdString();
            EXPECT_GT(r.Imported, 0) << files.join(u',').toStdString();
            if (messages)
                *messages = r.Messages;
        }
        std::vector<StoredRecipe> out;
        auto rs = db().OpenRecordset(
            QStringLiteral("SELECT ID FROM T_REZ_KOPF ORDER BY ID"), dao::dbOpenSnapshot);
        QList<qint32> ids;
        for (; !rs->EOF(); rs->MoveNext())
            ids << rs->Fields(0).Value().toInt();
        for (const qint32 id : ids) {
            ClRecipe r;
            EXPECT_TRUE(r.LoadByID(id, 1, true));
            r.SetConvtype(2);
            StoredRecipe s;
            s.id = id;
            s.title = r.Title();
            s.yield = QStringLiteral("%1 %2").arg(r.Yield()).arg(r.YieldUnitText());
            for (qint32 i = 1; i <= r.IngredCount(); ++i) {
                ClIngredient *l = r.Ingredient(i);
                s.lines << (l->IsTrenner()
                        ? QStringLiteral("[%1]").arg(l->Trennzeile())
                        : QStringLiteral("%1 | %2 | %3 | %4")
                              .arg(l->OrgMeasurement().toString(), unitMeaning(l->EinheitID()),
                                  l->Ingredient(), l->Verarbeitung()));
            }
            s.preparation = clsRecipeExport::PlainText(r.Zubereitung());
            for (qint32 i = 1; i <= r.CatCount(); ++i)
                s.categories << r.CatName(i);
            if (r.OriginID() > 0)
                s.categories << r.OriginName();
            s.picture = r.Picture(1);
            out.push_back(s);
        }
        return out;
    }

    static QList<qint32> idsOf(const std::vector<StoredRecipe> &recipes)
    {
        QList<qint32> ids;
        for (const StoredRecipe &r : recipes)
            ids << r.id;
        return ids;
    }

    // Every field that differs, named by archive, cycle and recipe.
    static QStringList differences(const QString &what, const std::vector<StoredRecipe> &before,
        const std::vector<StoredRecipe> &after)
    {
        QStringList out;
        if (before.size() != after.size()) {
            out << QStringLiteral("%1: %2 recipes, %3 back")
                       .arg(what)
                       .arg(before.size())
                       .arg(after.size());
            return out;
        }
        const auto differ
            = [&](const StoredRecipe &a, const char *field, const QString &x, const QString &y) {
                  if (x != y)
                      out << QStringLiteral("%1 | %2 | %3\n  was: %4\n  now: %5")
                                 .arg(what, a.title, QLatin1String(field), x, y);
              };
        for (size_t i = 0; i < before.size(); ++i) {
            const StoredRecipe &a = before[i];
            const StoredRecipe &b = after[i];
            differ(a, "title", a.title, b.title);
            differ(a, "yield", a.yield, b.yield);
            differ(a, "lines", a.lines.join(u'\n'), b.lines.join(u'\n'));
            differ(a, "preparation", a.preparation, b.preparation);
            differ(a, "categories", a.categories.join(u','), b.categories.join(u','));
        }
        return out;
    }
};

TEST_F(ArchiveRoundTrip, EveryRecipeComesBackAsItWasAfterOneAndTwoCycles)
{
    QStringList found;
    for (const QString &archive : archives()) {
        const std::vector<StoredRecipe> original
            = importFresh({fixturePath(QStringLiteral("import/archives/") + archive)},
                archive + QStringLiteral(".db"));
        ASSERT_FALSE(original.empty()) << archive.toStdString();
        for (const auto &[format, mode] :
            {std::pair {QStringLiteral("mm"), 1}, {QStringLiteral("cml"), 61}}) {
            std::vector<StoredRecipe> before = original;
            for (const int cycle : {1, 2}) {
                const QString name = QStringLiteral("%1.%2.%3").arg(archive, format).arg(cycle);
                // The database of the cycle before is the work database the export reads.
                const std::vector<StoredRecipe> back = [&] {
                    const QString file = path(name);
                    QString error;
                    EXPECT_TRUE(runExport(mode, idsOf(before), file, false, &error))
                        << error.toStdString();
                    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
                    return importFresh({file}, name + QStringLiteral(".db"));
                }();
                found << differences(name, before, back);
                before = back;
            }
            // Back to the archive's own database for the next format.
            database::CloseWorkDatabase();
            openWork(path(archive + QStringLiteral(".db")));
        }
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

// Made recipes of the shapes that once changed on the way back (the origin of each in
// import/archives/SOURCES.md): imported as the program imports them, written to Meal-Master and
// CookML (checked against the expected files) and read back, every field as written. Meal-Master
// holds five categories: the sixth is named in the export's warnings, not dropped unnoticed.
// Our Meal-Master files of before the text marks on short lines read back alike.
TEST_F(ArchiveRoundTrip, MadeCasesReadBackAsWritten)
{
    const std::vector<StoredRecipe> original
        = importFresh({fixturePath(QStringLiteral("import/archives/mm-readback-cases.mmf")),
                          fixturePath(QStringLiteral("import/archives/cookml-readback-cases.cml"))},
            QStringLiteral("cases.db"));
    ASSERT_EQ(original.size(), size_t(7));
    // Fingerprints of their own, so the written files do not depend on the import's time.
    exec(QStringLiteral("UPDATE T_REZ_KOPF SET Fingerprint1=1000+ID, Fingerprint2=2000+ID"));
    settings.Fingerprint = 1 | 4 | 8;
    QStringList found;
    const struct {
        const char *format;
        qint32 mode;
        const char *expected;
        qsizetype categories; // what the format holds
    } formats[] = {{"mm", 1, "export/readback-cases.mm.expected", 5},
        {"cml", 61, "export/readback-cases.cml.expected", 99}};
    for (const auto &f : formats) {
        SCOPED_TRACE(f.format);
        database::CloseWorkDatabase();
        openWork(path(QStringLiteral("cases.db")));
        const QString file = path(QStringLiteral("cases.") + QLatin1String(f.format));
        ASSERT_TRUE(runExport(f.mode, idsOf(original), file));
        const QByteArray bytes = readFile(file);
        EXPECT_TRUE(matchesGolden(bytes, QLatin1String(f.expected)));
        std::vector<StoredRecipe> written = original;
        std::vector<std::pair<QString, QString>> leftOut; // recipe, categories not written
        for (StoredRecipe &r : written) {
            if (r.categories.size() <= f.categories)
                continue;
            leftOut.emplace_back(QStringLiteral("\"%1\"").arg(r.title),
                r.categories.mid(f.categories).join(QStringLiteral(", ")));
            r.categories = r.categories.mid(0, f.categories);
        }
        ASSERT_EQ(size_t(warnings.size()), leftOut.size()) << warnings.join(u'\n').toStdString();
        for (size_t i = 0; i < leftOut.size(); ++i)
            EXPECT_TRUE(warnings[qsizetype(i)].contains(leftOut[i].first)
                && warnings[qsizetype(i)].endsWith(leftOut[i].second))
                << warnings[qsizetype(i)].toStdString();
        const std::vector<StoredRecipe> back
            = importFresh({file}, QStringLiteral("back.") + QLatin1String(f.format));
        found << differences(QLatin1String(f.format), written, back);
        if (f.mode != 1)
            continue;
        // As an older writer wrote it: short text lines starting with a number without mark.
        static const QRegularExpression marked(QStringLiteral("\r\n\u00A0(?=[0-9][^\r]{0,6}\r\n)"));
        QString text = codepage::fromAnsi(bytes);
        ASSERT_GT(text.count(marked), 0);
        text.replace(marked, QStringLiteral("\r\n"));
        const QString older = path(QStringLiteral("cases-older.mm"));
        writeFile(older, codepage::toAnsi(text));
        found << differences(
            QStringLiteral("mm older"), written, importFresh({older}, QStringLiteral("older.db")));
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

// REZKONV as written: the same recipes are checked line by line. Every row has its
// line (a row without text as a heading line without text), and the preparation lines, joined
// as our Meal-Master reader joins wrapped lines, give the text back character by character.
TEST_F(ArchiveRoundTrip, RezkonvWritesEveryRowAndAPreparationThatJoinsBack)
{
    QStringList found;
    for (const QString &archive : archives()) {
        const std::vector<StoredRecipe> recipes
            = importFresh({fixturePath(QStringLiteral("import/archives/") + archive)},
                archive + QStringLiteral(".db"));
        const QString file = path(archive + QStringLiteral(".rk"));
        ASSERT_TRUE(runExport(51, idsOf(recipes), file));
        const QStringList lines = codepage::fromAnsi(readFile(file)).split(QStringLiteral("\r\n"));
        qsizetype at = 0;
        for (const StoredRecipe &r : recipes) {
            while (at < lines.size() && !lines[at].startsWith(QStringLiteral("========== REZKONV")))
                ++at;
            ASSERT_LT(at + 5, lines.size()) << r.title.toStdString();
            EXPECT_EQ(lines[at + 2].toStdString(), ("     Titel: " + r.title).toStdString());
            at += 6; // header, empty line, title, categories, yield, empty line
            for (const QString &row : r.lines) {
                const QString &written = lines[at++];
                if (row.startsWith(u'[') || row == QStringLiteral("0 | - |  | "))
                    EXPECT_TRUE(written.startsWith(QString(18, u'='))) << written.toStdString();
                else
                    EXPECT_FALSE(written.startsWith(u'=')) << written.toStdString();
            }
            QString preparation;
            bool goesOn = false;
            for (; at < lines.size() && lines[at] != QStringLiteral("====="); ++at) {
                QString text = lines[at].mid(2);
                if (!preparation.isEmpty() && !goesOn)
                    preparation += QStringLiteral("\r\n");
                goesOn = text.endsWith(u' ') || text.endsWith(QChar(0xA0));
                if (text.endsWith(QChar(0xA0)))
                    text.chop(1);
                preparation += text;
            }
            if (preparation != r.preparation)
                found << QStringLiteral("%1 | %2\n  was: %3\n  now: %4")
                             .arg(archive, r.title, r.preparation, preparation);
        }
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

// REZKONV is read as well as written: the German archives' recipes, exported to REZKONV and
// imported again, and once more, keep title, yield, lines, preparation and categories. Recipes
// in American measures are written in the metric ones the program shows: from the first file
// on they come back as written.
TEST_F(ArchiveRoundTrip, RezkonvReadsBackAsWrittenAfterOneAndTwoCycles)
{
    QStringList found;
    const struct {
        const char *archive;
        bool german; // every cycle gives the recipes as imported
    } archives[] = {{"archives/mm-rezkonvsuite-style-de.mmf", true},
        {"mm-cp850-german-archive.mmf", true}, {"archives/cookml-readback-cases.cml", true},
        {"archives/mm-readback-cases.mmf", false}, {"archives/mm-1000-excerpt.mmf", false}};
    for (const auto &a : archives) {
        const QString archive = QString::fromLatin1(a.archive).section(u'/', -1);
        std::vector<StoredRecipe> before
            = importFresh({fixturePath(QStringLiteral("import/") + QLatin1String(a.archive))},
                archive + QStringLiteral(".db"));
        ASSERT_FALSE(before.empty()) << a.archive;
        for (const int cycle : {1, 2}) {
            const QString name = QStringLiteral("%1.rk.%2").arg(archive).arg(cycle);
            const QString file = path(name);
            ASSERT_TRUE(runExport(51, idsOf(before), file));
            const std::vector<StoredRecipe> back
                = importFresh({file}, name + QStringLiteral(".db"));
            if (a.german || cycle == 2)
                found << differences(name, before, back);
            before = back;
        }
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

// A recipe used in another travels in CookML by its fingerprint: a line naming a recipe further
// down the file and one naming a recipe above it come back as links to those recipes in the
// new database (not as a food with the recipe's number), so the nutrient calculation takes no
// food for them. A line whose recipe is nowhere stays text, and the import says so.
TEST_F(ArchiveRoundTrip, CookMLRecipeLinksPointingBackAndForwardComeBack)
{
    ClRecipe plate;
    plate.setTitle(QStringLiteral("Teller"));
    plate.setYield(2);
    auto used = line(QStringLiteral("Apfelkuchen mit Streuseln"), Currency(1), 0);
    used->setIsRecipeID(streusel);
    plate.IngredAdd(*used, 0);
    plate.IngredAdd(*line(QStringLiteral("Sahne"), Currency(100), 1), 0);
    const qint32 teller = finish(plate, 1007, 2008);
    // Streusel uses Kuchen, written after it; Teller uses Streusel, written before it.
    const QString file = path(QStringLiteral("links.cml"));
    ASSERT_TRUE(runExport(61, {streusel, kuchen, teller}, file));
    const QByteArray bytes = readFile(file);
    ASSERT_LT(
        bytes.indexOf("title=\"Apfelkuchen mit Streuseln\""), bytes.indexOf("title=\"Kuchen\""));
    ASSERT_TRUE(bytes.contains("rid = \"1001,2002\"")) << bytes.toStdString();
    ASSERT_TRUE(bytes.contains("rid = \"1005,2006\"")) << bytes.toStdString();

    // Foods in the new database carry the numbers the recipes get: a recipe's ID stored as a
    // food would show as that food.
    QStringList messages;
    const auto aboutLinks = [&messages] {
        return messages.filter(QStringLiteral("verweist auf ein Rezept"))
            + messages.filter(QStringLiteral("verknüpft"));
    };
    const std::vector<StoredRecipe> back
        = importFresh({file}, QStringLiteral("links.db"), &messages);
    ASSERT_EQ(back.size(), size_t(3));
    EXPECT_TRUE(aboutLinks().isEmpty()) << messages.join(u'\n').toStdString();
    QHash<QString, qint32> idOf;
    for (const StoredRecipe &r : back)
        idOf.insert(r.title, r.id);
    ClUnit units;
    units.SetDB(db());
    const struct {
        const char *recipe;
        const char *uses;
    } links[] = {{"Apfelkuchen mit Streuseln", "Kuchen"}, {"Teller", "Apfelkuchen mit Streuseln"}};
    for (const auto &l : links) {
        SCOPED_TRACE(l.recipe);
        ClRecipe r;
        ASSERT_TRUE(r.LoadByID(idOf.value(QLatin1String(l.recipe)), 1, true));
        ClIngredient *first = r.Ingredient(r.Ingredient(1)->IsTrenner() ? 2 : 1);
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->IsRecipe());
        EXPECT_EQ(first->IsRecipeID(), idOf.value(QLatin1String(l.uses)));
        const QList<nutrition::GramLine> grams = nutrition::ConvertIngredientLines(db(), r, units);
        ASSERT_FALSE(grams.isEmpty());
        const nutrition::GramLine &g = grams[r.Ingredient(1)->IsTrenner() ? 1 : 0];
        EXPECT_TRUE(g.FoodKey.isEmpty()) << g.FoodKey.toStdString();
        EXPECT_FALSE(g.FoodFound) << g.FoodName.toStdString();
    }

    // The file's version of the used recipe is skipped as the duplicate of an older one stored:
    // the line uses the stored one.
    exec(QStringLiteral("UPDATE T_REZ_KOPF SET Fingerprint1=1004 WHERE ID=%1")
             .arg(idOf.value(QStringLiteral("Apfelkuchen mit Streuseln"))));
    exec(QStringLiteral("UPDATE T_REZ_KOPF SET FlagDeleted=-1 WHERE ID=%1")
             .arg(idOf.value(QStringLiteral("Teller"))));
    {
        DatabaseImportLookup lookup(db());
        ImportSession session(lookup);
        session.AutoImport = true;
        ImportSaver saver(session, db(), {});
        ImportRun run(session, db(), SavingHooks(saver));
        const ImportRunResult again = run.Run({file});
        messages = again.Messages;
        EXPECT_EQ(again.Imported, 1) << messages.join(u'\n').toStdString();
        EXPECT_EQ(again.Skipped, 2) << messages.join(u'\n').toStdString();
    }
    EXPECT_TRUE(aboutLinks().isEmpty()) << messages.join(u'\n').toStdString();
    {
        ClRecipe newer;
        ASSERT_TRUE(newer.LoadByID(
            value(QStringLiteral("SELECT MAX(ID) FROM T_REZ_KOPF")).toInt(), 1, true));
        ASSERT_EQ(newer.Title(), QStringLiteral("Teller"));
        EXPECT_TRUE(newer.Ingredient(1)->IsRecipe());
        EXPECT_EQ(newer.Ingredient(1)->IsRecipeID(),
            idOf.value(QStringLiteral("Apfelkuchen mit Streuseln")));
    }

    // The used recipe nowhere: the line is kept as its text, without a link, and named.
    QByteArray lost = bytes;
    lost.replace("rid = \"1005,2006\"", "rid = \"4711,4712\"");
    writeFile(path(QStringLiteral("lost.cml")), lost);
    const std::vector<StoredRecipe> kept
        = importFresh({path(QStringLiteral("lost.cml"))}, QStringLiteral("lost.db"), &messages);
    ASSERT_EQ(kept.size(), size_t(3));
    ASSERT_EQ(aboutLinks().size(), 1) << messages.join(u'\n').toStdString();
    EXPECT_TRUE(aboutLinks()[0].contains(QStringLiteral(
        "Rezept \"Teller\": Die Zutat \"Apfelkuchen mit Streuseln\" verweist auf ein Rezept, das "
        "weder in der Datei noch in der Datenbank steht")))
        << messages.join(u'\n').toStdString();
    ClRecipe r;
    ASSERT_TRUE(r.LoadByID(kept.back().id, 1, true));
    EXPECT_FALSE(r.Ingredient(1)->IsRecipe());
    EXPECT_EQ(r.Ingredient(1)->Ingredient(), QStringLiteral("Apfelkuchen mit Streuseln"));
    EXPECT_EQ(nutrition::FoodIdOfKey(r.Ingredient(1)->BLSid()), 0);
}

// A picture travels in CookML: the recipe imported from our own export shows the picture the
// exported one had, byte for byte (a PNG, which the format names with an empty type).
TEST_F(ArchiveRoundTrip, CookMLBringsTheRecipePictureBack)
{
    QByteArray picture;
    {
        ClRecipe r;
        ASSERT_TRUE(r.LoadByID(sosse, 1, true));
        picture = r.Picture(1);
    }
    ASSERT_FALSE(picture.isEmpty());
    const QString file = path(QStringLiteral("pictures.cml"));
    ASSERT_TRUE(runExport(61, {kuchen, sosse, streusel}, file));
    const std::vector<StoredRecipe> back = importFresh({file}, QStringLiteral("pictures.db"));
    ASSERT_EQ(back.size(), size_t(3));
    QStringList withPicture;
    for (const StoredRecipe &r : back)
        if (!r.picture.isEmpty())
            withPicture << r.title;
    ASSERT_EQ(withPicture.size(), 1) << withPicture.join(u',').toStdString();
    for (const StoredRecipe &r : back) {
        if (!r.picture.isEmpty()) {
            EXPECT_TRUE(r.picture == picture) << r.title.toStdString();
        }
    }
}

} // namespace
