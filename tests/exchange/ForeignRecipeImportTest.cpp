// The import of a CalcMenu database: the unit and yield mappings, the note split, the text's
// RTF form, a recipe built from LISTE and DETAILS, and whole runs into a work database (new,
// replace, duplicates cookbook, refusals). The source is a SQLite database of CalcMenu's shape;
// the Access reader is tested on a sample file where one is present.
#include "exchange/ForeignRecipeImport.h"
#include "categories/clBook.h"
#include "common/CalcMenuTestDb.h"
#include "common/GoldenFile.h"
#include "common/ScriptedAnswerer.h"
#include "common/TestFiles.h"
#include "database/DatabaseTemplate.h"
#include "dbopen/DbOpenFixture.h"
#include "editor/EditorHooks.h"
#include "exchange/DatabaseImportSource.h"
#include "exchange/TransferRun.h"
#include "platform/dao/AccessFile.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"
#include "platform/richtext/Rtf.h"
#include "recipes/ClIngredient.h"
#include "recipes/ClRecipe.h"
#include "recipes/ClUnit.h"
#include "recipes/RecordValues.h"

#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

using exchange::ForeignRecipeImport;
using exchange::TransferAction;
using testing_support::ScriptedAnswerer;

namespace {

class ForeignImport : public testing_support::DbOpenFixture {
protected:
    void SetUp() override
    {
        DbOpenFixture::SetUp();
        // One database from the template for the whole suite; each test copies it.
        static QTemporaryDir shared;
        static QString templateCopy;
        if (templateCopy.isEmpty()) {
            templateCopy = shared.filePath(QStringLiteral("template.db"));
            ScriptedAnswerer quiet;
            ASSERT_TRUE(database::CreateDatabaseFromTemplate(templateCopy, false, QString(), false,
                QStringLiteral("Fremdimport"), QStringLiteral(TELLARON_INIT_DIR)));
        }
        const QString file = path(QStringLiteral("work.db"));
        ASSERT_TRUE(QFile::copy(templateCopy, file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        work = dao::OpenDatabase(file);
        // "Packung" twice: the first one with a factor other than 1 is passed over.
        work->Execute(QStringLiteral(
            "INSERT INTO T_UNIT (ID,UnitShortD,UnitNameD,ConvMetrisch,ConvMetrischUS,"
            "NaehrScaleIndex,NaehrScaleValue) VALUES (100,'PG','Packung',2,1,0,1)"));
        work->Execute(QStringLiteral(
            "INSERT INTO T_UNIT (ID,UnitShortD,UnitNameD,ConvMetrisch,ConvMetrischUS,"
            "NaehrScaleIndex,NaehrScaleValue) VALUES (101,'PG','Packung',1,1,0,1)"));
        auto units = std::make_unique<ClUnit>();
        units->SetDB(*work);
        SetGlobalUnits(std::move(units));

        const QString calcMenu = path(QStringLiteral("calcmenu.db"));
        ASSERT_TRUE(testing_support::MakeCalcMenuTables(calcMenu));
        source = dao::OpenDatabase(calcMenu);
        // Foreign unit names are the second part of "French_German".
        unit(10, QStringLiteral("paquet_Packet"));
        unit(11, QStringLiteral("boîte_Boîte"));
        unit(12, QStringLiteral("fois_Mal"));
        unit(13, QStringLiteral("gramme_Gramm"));
        unit(14, QStringLiteral("zzz_Unbekannt"));
        unit(15, QStringLiteral("palette_Palette"));
    }
    void TearDown() override
    {
        SetGlobalUnits(nullptr);
        editor::editorHooks().matchIngredientToBLS = nullptr;
        source.reset();
        work.reset();
        DbOpenFixture::TearDown();
    }

    void unit(qint32 code, const QString &name)
    {
        source->Execute(QStringLiteral("INSERT INTO UNIT VALUES (%1,%2,'x_x',1)")
                            .arg(code)
                            .arg(dao::SqlQuote(name)));
    }
    void recipe(qint32 code, const QString &name, const QString &portion, const QString &unitCode,
        const QString &category = QStringLiteral("NULL"), const QString &note = QString())
    {
        source->Execute(QStringLiteral("INSERT INTO LISTE VALUES (%1,2300,%2,%3,%4,%5,%6)")
                            .arg(code)
                            .arg(name.isNull() ? QStringLiteral("NULL") : dao::SqlQuote(name))
                            .arg(portion, unitCode, category, dao::SqlQuote(note)));
    }
    void item(qint32 code, const QString &name, qint32 type = 1200,
        const QString &portionUnit = QStringLiteral("NULL"))
    {
        source->Execute(QStringLiteral("INSERT INTO LISTE VALUES (%1,%2,%3,1,%4,NULL,'')")
                            .arg(code)
                            .arg(type)
                            .arg(dao::SqlQuote(name), portionUnit));
    }
    void line(qint32 recipeCode, qint32 position, qint32 itemCode, qint32 type,
        const QString &quantity, const QString &unitAff,
        const QString &wastage = QStringLiteral("0"), const QString &isRecipe = QStringLiteral("0"))
    {
        source->Execute(QStringLiteral("INSERT INTO DETAILS VALUES (%1,%2,%3,%4,%5,%6,%7,%8)")
                            .arg(recipeCode)
                            .arg(itemCode)
                            .arg(position)
                            .arg(type)
                            .arg(quantity, unitAff, wastage, isRecipe));
    }
    void category(qint32 code, const QString &name)
    {
        source->Execute(QStringLiteral("INSERT INTO CATEGORY VALUES (%1,%2)")
                            .arg(code)
                            .arg(dao::SqlQuote(name)));
    }
    qint32 unitIndex(const QString &longName, qint32 id = 0)
    {
        ClUnit *units = GlobalUnits();
        for (qint32 i = 1; i <= units->Count(); ++i)
            if (units->UnitLongD(i) == longName && (id == 0 || units->id(i) == id))
                return i;
        return -1;
    }
    QString text(const QString &sql)
    {
        auto rs = work->OpenRecordset(sql, dao::dbOpenForwardOnly, dao::dbReadOnly);
        QStringList rows;
        for (; !rs->EOF(); rs->MoveNext()) {
            QStringList cells;
            for (int i = 0; i < rs->Fields().Count(); ++i)
                cells << recipes::TextOf(rs->Fields(i).Value());
            rows << cells.join(u'|');
        }
        return rows.join(u';');
    }
    static QString plain(const QString &rtf)
    {
        QTextDocument doc;
        richtext::ReadRtf(rtf, &doc);
        return doc.toPlainText();
    }

    // A whole run in mode 1 as the import dialog starts it; the end message is returned.
    exchange::TransferResult run(
        qint16 dupeMode, qint32 cookbook, QString *message = nullptr, bool expectNoError = true)
    {
        exchange::TransferRun transfer(*source, *work);
        auto rows = source->OpenRecordset(
            QStringLiteral("SELECT * FROM LISTE WHERE Type=2300"), dao::dbOpenSnapshot);
        transfer.OrgSet = rows.get();
        exchange::TransferParameters p;
        p.Modus = 1;
        p.DupeModus = dupeMode;
        p.KochbuchID = cookbook;
        ScriptedAnswerer user;
        user.answer(interaction::vbOK);
        auto result = transfer.Start(p);
        if (message && !user.asked().isEmpty())
            *message = user.asked().last().text;
        EXPECT_EQ(user.asked().size(), 1);
        // A target other than the work database is closed by the run.
        if (!work->IsOpen())
            work = dao::OpenDatabase(path(QStringLiteral("work.db")));
        if (expectNoError) {
            EXPECT_TRUE(result.Error.isEmpty()) << result.Error.toStdString();
        }
        return result;
    }

    std::unique_ptr<dao::Database> work;
    std::unique_ptr<dao::Database> source;
};

} // namespace

// Line units by the foreign long name with its replacements, yield units by their code; only
// units whose two factors are 1 count.
TEST_F(ForeignImport, UnitMappingTable)
{
    ForeignRecipeImport import(*source, *work);
    import.Begin();
    const qint32 count = GlobalUnits()->Count();
    const qint32 packung = unitIndex(QStringLiteral("Packung"), 101);
    ASSERT_GT(packung, 0);
    struct Case {
        qint32 code;
        bool yield;
        qint32 expected;
    } cases[] = {
        {0, false, 0},
        {10, false, packung}, // "Packet" -> PACKUNG, the unit with factor 2 passed over
        {11, false, packung}, // "Boîte"
        {12, false, unitIndex(QStringLiteral("Stück"))}, // "Mal"
        {13, false, unitIndex(QStringLiteral("Gramm"), 1)},
        {14, false, count + 1}, // no such unit
        {15, false, count + 1}, // "Palette" -> KARTON/BECHER, not in the table
        {99, false, count + 1}, // code missing from the foreign list
        {1, true, unitIndex(QStringLiteral("Stück"))},
        {3, true, unitIndex(QStringLiteral("Kilogramm"))},
        {4, true, unitIndex(QStringLiteral("Liter"))},
        {5, true, unitIndex(QStringLiteral("Stück"))},
        {7, true, count + 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(import.CMGetUnit(c.code, c.yield), c.expected)
            << c.code << (c.yield ? " yield" : " line");
}

// "BEMERKUNG" anywhere, any case: before it the preparation (without the line break in front),
// after it the notes: the rest of its line (less the rest of the word) and the lines that follow.
TEST_F(ForeignImport, NoteSplitTable)
{
    struct Case {
        QString note, preparation, notes;
    } cases[] = {
        {QStringLiteral("Kochen.\r\nBEMERKUNG\r\nScharf."), QStringLiteral("Kochen."),
            QStringLiteral("Scharf.")},
        {QStringLiteral("Kochen.\nBemerkungen:\nScharf.\nSehr."), QStringLiteral("Kochen."),
            QStringLiteral("Scharf.\nSehr.")},
        {QStringLiteral("Kochen.\r\nBemerkung: scharf"), QStringLiteral("Kochen."),
            QStringLiteral("scharf")},
        {QStringLiteral("Nur Text"), QStringLiteral("Nur Text"), QString()},
        {QStringLiteral("BEMERKUNG\r\nalles"), QString(), QStringLiteral("alles")},
        {QStringLiteral("Aufgießen.\r\nBemerkung\r\nHeiß."), QStringLiteral("Aufgießen."),
            QStringLiteral("Heiß.")},
        {QStringLiteral("Umrühren. Bemerkung folgt"), QStringLiteral("Umrühren. "),
            QStringLiteral("folgt")},
        // The rest of the word is no note, what follows it on the line is one.
        {QStringLiteral("Kochen.\r\nBemerkungen: keine"), QStringLiteral("Kochen."),
            QStringLiteral("keine")},
        {QStringLiteral("Kochen.\r\nBEMERKUNG: zu Reis\r\nScharf."), QStringLiteral("Kochen."),
            QStringLiteral("zu Reis\r\nScharf.")},
        {QStringLiteral("Kochen.\nBemerkungen :\t\nScharf."), QStringLiteral("Kochen."),
            QStringLiteral("Scharf.")},
    };
    for (const Case &c : cases) {
        QString preparation, notes;
        ForeignRecipeImport::SplitNote(c.note, preparation, notes);
        EXPECT_EQ(preparation, c.preparation) << c.note.toStdString();
        EXPECT_EQ(notes, c.notes) << c.note.toStdString();
    }
}

// The RTF of a text with two bullet lines between plain ones, in Arial 10 pt.
TEST_F(ForeignImport, TextToRtfGolden)
{
    const QString rtf = ForeignRecipeImport::TextToRtf(
        QStringLiteral("Zutaten vorbereiten:\r\n- Zwiebeln hacken\r\n-Speck würfeln\r\nAnbraten."));
    EXPECT_TRUE(testing_support::matchesGolden(
        rtf.toUtf8(), QStringLiteral("exchange/foreign-text-bullets.rtf")));
    QTextDocument doc;
    ASSERT_TRUE(richtext::ReadRtf(rtf, &doc));
    EXPECT_EQ(doc.toPlainText(),
        QStringLiteral("Zutaten vorbereiten:\nZwiebeln hacken\nSpeck würfeln\nAnbraten."));
    EXPECT_EQ(doc.findBlockByNumber(0).textList(), nullptr);
    ASSERT_NE(doc.findBlockByNumber(1).textList(), nullptr);
    ASSERT_NE(doc.findBlockByNumber(2).textList(), nullptr);
    EXPECT_EQ(doc.findBlockByNumber(3).textList(), nullptr);
}

// One recipe built from its LISTE row and DETAILS lines: titles, yield, text, category, lines
// with wastage, headings, sub-recipes, "Absatz" and "Abschmecken", Null columns.
TEST_F(ForeignImport, BuildsRecipeFromListeAndDetails)
{
    editor::editorHooks().matchIngredientToBLS
        = [](const QString &text) { return text == QStringLiteral("Zwiebel") ? 40 : 0; };
    category(7, QStringLiteral("Suppen"));
    recipe(500, QStringLiteral("Zwiebelsuppe_Soupe à l'oignon"), QStringLiteral("4"),
        QStringLiteral("1"), QStringLiteral("7"),
        QStringLiteral("Zwiebeln schneiden.\r\nBEMERKUNG\r\nHeiß servieren."));
    item(900, QStringLiteral("Zwiebel_oignon"));
    item(901, QStringLiteral("Speck"));
    item(902, QStringLiteral("Brühe_bouillon"), 2300, QStringLiteral("4"));
    item(903, QStringLiteral("Für die Suppe"), 8300);
    item(904, QStringLiteral("ABSATZ"));
    item(905, QStringLiteral("abschmecken mit Salz"));
    item(906, QStringLiteral("Rahm"));
    line(500, 1, 903, 8300, QStringLiteral("2"), QStringLiteral("13"));
    line(500, 2, 900, 1200, QStringLiteral("0.2"), QStringLiteral("13"));
    line(500, 3, 901, 1200, QStringLiteral("0.2"), QStringLiteral("13"), QStringLiteral("20"),
        QStringLiteral("1"));
    line(500, 4, 906, 1200, QStringLiteral("0.2"), QStringLiteral("10"), QStringLiteral("20"),
        QStringLiteral("0"));
    line(500, 5, 902, 2300, QStringLiteral("0.25"), QStringLiteral("13"));
    line(500, 6, 904, 1200, QStringLiteral("1"), QStringLiteral("13"));
    line(500, 7, 905, 1200, QStringLiteral("1"), QStringLiteral("13"));
    line(500, 8, 906, 1200, QStringLiteral("NULL"), QStringLiteral("NULL"), QStringLiteral("NULL"),
        QStringLiteral("NULL"));
    line(500, 9, 901, 1200, QStringLiteral("0.5"), QStringLiteral("13"), QStringLiteral("100"),
        QStringLiteral("1"));

    ForeignRecipeImport import(*source, *work);
    import.Begin();
    EXPECT_EQ(import.ImportForeignRecipe(12345), nullptr);
    auto built = import.ImportForeignRecipe(500);
    ASSERT_NE(built, nullptr);
    built->SetTempOnly();
    ClRecipe &r = *built;
    EXPECT_EQ(r.Title(), QStringLiteral("Zwiebelsuppe"));
    EXPECT_EQ(r.TitleMenuCard(), QStringLiteral("Zwiebelsuppe_Soupe à l'oignon"));
    EXPECT_EQ(r.Yield(), 4);
    EXPECT_EQ(plain(r.Zubereitung()), QStringLiteral("Zwiebeln schneiden."));
    EXPECT_EQ(plain(r.Notizen()), QStringLiteral("Heiß servieren."));
    ASSERT_EQ(r.CatCount(), 1);
    EXPECT_EQ(r.CatName(1), QStringLiteral("Suppen"));
    ASSERT_EQ(r.IngredCount(), 9);
    const auto amount = [&](qint32 i) { return r.Ingredient(i)->Menge().toString(); };
    const auto unitText = [&](qint32 i) { return r.Ingredient(i)->EinheitID(); };
    EXPECT_TRUE(r.Ingredient(1)->IsTrenner());
    EXPECT_EQ(amount(1), QStringLiteral("0"));
    EXPECT_LE(unitText(1), 0);
    EXPECT_EQ(r.Ingredient(2)->Ingredient(), QStringLiteral("Zwiebel"));
    EXPECT_EQ(amount(2), QStringLiteral("0.8"));
    EXPECT_EQ(unitText(2), 1); // Gramm
    EXPECT_EQ(r.Ingredient(2)->BLSid(), QStringLiteral("40"));
    EXPECT_EQ(amount(3), QStringLiteral("1")); // 0.8 / (1 - 20 %)
    EXPECT_EQ(r.Ingredient(3)->BLSid(), QStringLiteral("0"));
    EXPECT_EQ(amount(4), QStringLiteral("0.8")); // no recipe flag: no correction
    EXPECT_EQ(unitText(4), 101); // "Packet"
    EXPECT_EQ(r.Ingredient(5)->Ingredient(), QStringLiteral("Brühe"));
    EXPECT_EQ(amount(5), QStringLiteral("1"));
    EXPECT_EQ(unitText(5), 7); // the sub-recipe's yield unit 4: Liter
    EXPECT_EQ(r.Ingredient(6)->Ingredient(), QString());
    EXPECT_EQ(r.Ingredient(7)->Ingredient(), QStringLiteral("abschmecken mit Salz"));
    EXPECT_EQ(amount(7), QStringLiteral("0"));
    EXPECT_LE(unitText(7), 0);
    EXPECT_EQ(amount(8), QStringLiteral("0")); // Null columns
    EXPECT_LE(unitText(8), 0);
    EXPECT_EQ(amount(9), QStringLiteral("2")); // wastage 100 %: left as it is
    const QString notes = import.Notes().join(u'\n');
    EXPECT_TRUE(notes.contains(QStringLiteral("Zwiebelsuppe: Speck (100 %)")))
        << notes.toStdString();
}

// Yields: whole values stay, fractions move to the nutrition-scale unit when there is one,
// unknown units are listed once at the end with their recipes, never asked about.
TEST_F(ForeignImport, YieldTable)
{
    struct Case {
        qint32 code;
        QString portion, unitCode;
        qint32 yield;
        QString unitName;
    } cases[] = {
        {1, QStringLiteral("4"), QStringLiteral("1"), 4, QStringLiteral("Person(en)")},
        {2, QStringLiteral("2.5"), QStringLiteral("5"), 2, QStringLiteral("Portion(en)")},
        {3, QStringLiteral("3.5"), QStringLiteral("5"), 4, QStringLiteral("Portion(en)")},
        {4, QStringLiteral("1.5"), QStringLiteral("3"), 1500, QStringLiteral("Gramm")},
        {5, QStringLiteral("2"), QStringLiteral("4"), 2, QStringLiteral("Liter")},
        {6, QStringLiteral("0.75"), QStringLiteral("4"), 750, QStringLiteral("Milliliter")},
        {7, QStringLiteral("3"), QStringLiteral("7"), 3, QString()},
        // No yield: the amounts are for 1 (see EmptyYieldsAndNegativeAmountsAreNamed).
        {8, QStringLiteral("NULL"), QStringLiteral("NULL"), 1, QString()},
    };
    for (const Case &c : cases)
        recipe(c.code, QStringLiteral("Rezept %1").arg(c.code), c.portion, c.unitCode);
    ForeignRecipeImport import(*source, *work);
    import.Begin();
    for (const Case &c : cases) {
        auto built = import.ImportForeignRecipe(c.code);
        ASSERT_NE(built, nullptr);
        built->SetTempOnly();
        EXPECT_EQ(built->Yield(), c.yield) << c.code;
        const QString name = text(QStringLiteral("SELECT NameD FROM T_REZ_KOPFEINHEIT WHERE ID=%1")
                                      .arg(built->YieldUnitIndex()));
        EXPECT_EQ(name, c.unitName) << c.code;
    }
    const QStringList notes = import.Notes();
    ASSERT_EQ(notes.size(), 3) << notes.join(u'\n').toStdString();
    EXPECT_TRUE(notes.at(0).startsWith(QStringLiteral("Unbekannte Rezepteinheit  (")));
    EXPECT_TRUE(notes.at(0).endsWith(QStringLiteral("Rezept 8")));
    EXPECT_TRUE(notes.at(1).startsWith(QStringLiteral("Unbekannte Rezepteinheit 7")));
    EXPECT_TRUE(notes.at(1).endsWith(QStringLiteral("Rezept 7")));
}

// A yield that is empty, 0 or negative would turn every amount into 0 (or below): the amounts
// stay as given, for a yield of 1. A negative quantity is stored as no amount. Both are named
// in the end message, and nothing negative is stored.
TEST_F(ForeignImport, EmptyYieldsAndNegativeAmountsAreNamed)
{
    recipe(1, QStringLiteral("Ohne Ausbeute"), QStringLiteral("NULL"), QStringLiteral("1"));
    recipe(3, QStringLiteral("Null Ausbeute"), QStringLiteral("0"), QStringLiteral("1"));
    recipe(4, QStringLiteral("Minus Ausbeute"), QStringLiteral("-2"), QStringLiteral("1"));
    recipe(5, QStringLiteral("Minus Menge"), QStringLiteral("4"), QStringLiteral("1"));
    item(90, QStringLiteral("Zucker"));
    item(91, QStringLiteral("Salz"));
    for (qint32 code : {1, 3, 4})
        line(code, 1, 90, 1200, QStringLiteral("0.2"), QStringLiteral("13"));
    line(5, 1, 90, 1200, QStringLiteral("0.2"), QStringLiteral("13"));
    line(5, 2, 91, 1200, QStringLiteral("-0.5"), QStringLiteral("13"));
    QString message;
    const auto result = run(1, 0, &message);
    ASSERT_EQ(result.WrittenRecipes.size(), 4);
    EXPECT_EQ(text(QStringLiteral("SELECT K.RezTitle,K.RezYield,Z.ZutText,Z.ZutAnz FROM T_REZ_KOPF "
                                  "K, T_REZ_ZUTAT Z WHERE Z.ID=K.ID AND K.RezTitle LIKE '*Aus*' "
                                  "ORDER BY K.RezTitle")),
        QStringLiteral("Minus Ausbeute|1|Zucker|0.2;Null Ausbeute|1|Zucker|0.2;"
                       "Ohne Ausbeute|1|Zucker|0.2"));
    EXPECT_EQ(text(QStringLiteral("SELECT K.RezYield,Z.ZutText,Z.ZutAnz FROM T_REZ_KOPF K, "
                                  "T_REZ_ZUTAT Z WHERE Z.ID=K.ID AND K.RezTitle='Minus Menge' "
                                  "ORDER BY Z.No")),
        QStringLiteral("4|Zucker|0.8;4|Salz|0"));
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM T_REZ_ZUTAT WHERE ZutAnz<0")),
        QStringLiteral("0"));
    EXPECT_TRUE(message.contains(
        QStringLiteral("Ohne Portionsangabe über 0, die Mengen gelten für eine Ausbeute von 1: "
                       "Ohne Ausbeute, Null Ausbeute (0), Minus Ausbeute (-2)")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral(
        "Negative Menge, die Zeile wurde ohne Menge übernommen: Minus Menge: Salz (-0.5)")))
        << message.toStdString();
}

// A line whose unit the work database lacks is stored without a unit and keeps its amount; the
// end message names the unit, how many lines lost it and where.
TEST_F(ForeignImport, LinesWithoutAMatchingUnitAreNamed)
{
    recipe(1, QStringLiteral("Eintopf_Potée"), QStringLiteral("2"), QStringLiteral("1"));
    recipe(2, QStringLiteral("Gratin"), QStringLiteral("1"), QStringLiteral("1"));
    item(90, QStringLiteral("Bohnen"));
    item(91, QStringLiteral("Abschmecken"));
    item(92, QStringLiteral("Fond"), 2300, QStringLiteral("7"));
    line(1, 1, 90, 1200, QStringLiteral("0.5"), QStringLiteral("14")); // "Unbekannt"
    line(1, 2, 90, 1200, QStringLiteral("0.25"), QStringLiteral("99")); // not in UNIT
    line(1, 3, 90, 1200, QStringLiteral("1"), QStringLiteral("13")); // Gramm
    line(1, 4, 91, 1200, QStringLiteral("1"), QStringLiteral("14")); // no unit anyway
    line(1, 5, 92, 2300, QStringLiteral("1"), QStringLiteral("13")); // yield unit 7
    line(2, 1, 90, 1200, QStringLiteral("3"), QStringLiteral("14"));
    QString message;
    run(1, 0, &message);
    EXPECT_EQ(text(QStringLiteral("SELECT Z.ZutAnz,Z.ZutEinh FROM T_REZ_ZUTAT Z INNER JOIN "
                                  "T_REZ_KOPF K ON K.ID=Z.ID WHERE K.RezTitle='Eintopf' "
                                  "ORDER BY Z.No")),
        QStringLiteral("1|-1;0.5|-1;2|1;0|-1;2|-1"));
    EXPECT_TRUE(message.contains(QStringLiteral(
        "Einheiten, die es in dieser Datenbank nicht gibt (die Zeilen wurden ohne Einheit "
        "übernommen):\nCode 7: 1 Zeilen, z. B. in Eintopf\nCode 99: 1 Zeilen, z. B. in "
        "Eintopf\nUnbekannt: 2 Zeilen, z. B. in Eintopf, Gratin")))
        << message.toStdString();
}

// The replacement names stand for units a database may not have ("Flasche" becomes "Packung"):
// without one the line keeps its unit under its own name when the work database has that.
TEST_F(ForeignImport, ReplacementMissingKeepsTheOwnName)
{
    work->Execute(QStringLiteral("INSERT INTO T_UNIT (ID,UnitShortD,UnitNameD,ConvMetrisch,"
                                 "ConvMetrischUS,NaehrScaleIndex,NaehrScaleValue) VALUES "
                                 "(102,'PAL','Palette',1,1,0,1)"));
    auto units = std::make_unique<ClUnit>();
    units->SetDB(*work);
    SetGlobalUnits(std::move(units));
    recipe(1, QStringLiteral("Großküche"), QStringLiteral("1"), QStringLiteral("1"));
    item(90, QStringLiteral("Äpfel"));
    line(1, 1, 90, 1200, QStringLiteral("2"), QStringLiteral("15")); // "Palette"
    QString message;
    run(1, 0, &message);
    EXPECT_EQ(text(QStringLiteral("SELECT Z.ZutAnz,Z.ZutEinh FROM T_REZ_ZUTAT Z INNER JOIN "
                                  "T_REZ_KOPF K ON K.ID=Z.ID WHERE K.RezTitle='Großküche'")),
        QStringLiteral("2|102"));
    EXPECT_FALSE(message.contains(QStringLiteral("Palette"))) << message.toStdString();
}

// Texts longer than their column are kept as far as they fit, and the end message names them
// whole: two long category names alike in their first 20 characters share one category.
TEST_F(ForeignImport, CutTextsAreNamed)
{
    const QString title = QStringLiteral("Überlanger Titel ").repeated(9);
    const QString ingredient = QStringLiteral("Zutat mit langem Namen ").repeated(12);
    category(1, QStringLiteral("Desserts und Kuchen warm"));
    category(2, QStringLiteral("Desserts und Kuchen kalt"));
    recipe(1, title + QStringLiteral("_Zweitname"), QStringLiteral("1"), QStringLiteral("1"),
        QStringLiteral("1"));
    recipe(2, QStringLiteral("Eisbombe"), QStringLiteral("1"), QStringLiteral("1"),
        QStringLiteral("2"));
    item(90, ingredient);
    line(1, 1, 90, 1200, QStringLiteral("1"), QStringLiteral("13"));
    QString message;
    run(1, 0, &message);
    EXPECT_EQ(text(QStringLiteral("SELECT K.RezTitle,Z.ZutText FROM T_REZ_KOPF K, T_REZ_ZUTAT Z "
                                  "WHERE Z.ID=K.ID")),
        title.trimmed().left(128) + u'|' + ingredient.left(255));
    const QStringList cats
        = text(QStringLiteral("SELECT CatID FROM T_REZ_CAT_NDX ORDER BY ID")).split(u';');
    ASSERT_EQ(cats.size(), 2);
    EXPECT_EQ(cats.at(0), cats.at(1));
    for (const QString &cut :
        {QStringLiteral("Titel auf 128 Zeichen gekürzt: \"%1\"").arg(title.trimmed()),
            QStringLiteral("Zutat auf 255 Zeichen gekürzt: \"%1\"").arg(ingredient),
            QStringLiteral("Kategorie auf 20 Zeichen gekürzt: \"Desserts und Kuchen warm\""),
            QStringLiteral("Kategorie auf 20 Zeichen gekürzt: \"Desserts und Kuchen kalt\"")})
        EXPECT_TRUE(message.contains(cut)) << cut.toStdString() << "\n" << message.toStdString();
}

// Hundreds of recipes with the same fault would make the end message taller than the screen:
// each list names the first ten and how many more.
TEST_F(ForeignImport, LongListsInTheEndMessageAreCut)
{
    for (qint32 code = 1; code <= 12; ++code)
        recipe(code, QStringLiteral("Rezept %1").arg(code, 2, 10, QLatin1Char('0')),
            QStringLiteral("2"), QStringLiteral("7"));
    QString message;
    run(1, 0, &message);
    EXPECT_TRUE(message.contains(QStringLiteral(
        "Unbekannte Rezepteinheit 7 (ohne Ausbeute-Einheit übernommen): Rezept 01, Rezept 02, "
        "Rezept 03, Rezept 04, Rezept 05, Rezept 06, Rezept 07, Rezept 08, Rezept 09, "
        "Rezept 10 und 2 weitere")))
        << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("Rezept 11")));
}

// Categories: by foreign code or whole name in any case, created once per run with type 3,
// an existing category of the work database used as it is.
TEST_F(ForeignImport, CategoriesOncePerRun)
{
    work->Execute(QStringLiteral(
        "INSERT INTO T_CAT (ID,CatNameD,LaenderCode,CatType) VALUES (700,'Desserts',0,1)"));
    category(1, QStringLiteral("Eintöpfe"));
    category(2, QStringLiteral("EINTÖPFE"));
    category(3, QStringLiteral("desserts"));
    recipe(1, QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"));
    recipe(2, QStringLiteral("B"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2"));
    recipe(3, QStringLiteral("C"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("3"));
    recipe(4, QStringLiteral("D"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("99"));
    run(1, 0);
    const QString created = text(QStringLiteral(
        "SELECT ID,CatType FROM T_CAT WHERE CatNameD IN ('Eintöpfe','EINTÖPFE') ORDER BY ID"));
    ASSERT_EQ(created.count(u';'), 0) << created.toStdString();
    const QString id = created.section(u'|', 0, 0);
    EXPECT_EQ(created.section(u'|', 1, 1), QStringLiteral("3"));
    EXPECT_EQ(text(QStringLiteral("SELECT K.RezTitle, C.CatID FROM T_REZ_KOPF K LEFT JOIN "
                                  "T_REZ_CAT_NDX C ON C.ID=K.ID WHERE K.RezTitle IN "
                                  "('A','B','C','D') ORDER BY K.RezTitle")),
        QStringLiteral("A|%1;B|%1;C|700;D|").arg(id));
    EXPECT_EQ(text(QStringLiteral("SELECT CatType FROM T_CAT WHERE ID=700")), QStringLiteral("1"));
}

// A run into a filled work database: a new recipe, a replaced one (the matched recipe goes
// whole, the new one takes its id), duplicates into "[Doppelte Rezepte]" and the run's
// cookbook; each recipe complete, distinct ids and fingerprints, links under the written id.
TEST_F(ForeignImport, RunNewReplaceAndDuplicates)
{
    work->Execute(QStringLiteral(
        "INSERT INTO T_REZ_KOPF (ID,RezTitle,RezMenuCard,RezYield,FlagDeleted,Template,Generic,"
        "Fingerprint1,Fingerprint2) VALUES (57,'Gulasch','Gulasch',2,0,0,0,11,22)"));
    work->Execute(QStringLiteral(
        "INSERT INTO T_REZ_ZUTAT (ID,No,ZutText,ZutAnz,ZutEinh) VALUES (57,1,'Alt',1,1)"));
    work->Execute(QStringLiteral("INSERT INTO T_REZ_KOCHBUCH (RezID,BuchID) VALUES (57,1)"));
    work->Execute(QStringLiteral("INSERT INTO T_REZ_GERAET (RezID,GeraetID) VALUES (57,3)"));
    clBook book;
    book.SetDB(*work);
    book.setTitle(QStringLiteral("CalcMenu Import"));
    book.Save();
    const qint32 bookId = book.id();
    ASSERT_GT(bookId, 0);

    recipe(1, QStringLiteral("Gulasch"), QStringLiteral("4"), QStringLiteral("1"),
        QStringLiteral("NULL"), QStringLiteral("Neu gekocht."));
    recipe(2, QStringLiteral("Rotkohl"), QStringLiteral("4"), QStringLiteral("1"));
    recipe(3, QStringLiteral("Knödel"), QStringLiteral("6"), QStringLiteral("1"));
    item(90, QStringLiteral("Rindfleisch"));
    item(91, QStringLiteral("Rotkohl"));
    item(92, QStringLiteral("Kartoffeln"));
    line(1, 1, 90, 1200, QStringLiteral("0.25"), QStringLiteral("13"));
    line(2, 1, 91, 1200, QStringLiteral("0.25"), QStringLiteral("13"));
    line(3, 1, 92, 1200, QStringLiteral("0.2"), QStringLiteral("13"));
    line(3, 2, 90, 1200, QStringLiteral("0.1"), QStringLiteral("13"));

    const auto result = run(1, bookId);
    ASSERT_EQ(result.WrittenRecipes.size(), 3);
    EXPECT_EQ(result.WrittenRecipes.at(0), 57);
    EXPECT_EQ(QSet<qint32>(result.WrittenRecipes.begin(), result.WrittenRecipes.end()).size(), 3);
    EXPECT_EQ(text(QStringLiteral("SELECT RezTitle,RezYield FROM T_REZ_KOPF WHERE ID=57")),
        QStringLiteral("Gulasch|4"));
    EXPECT_EQ(text(QStringLiteral("SELECT ZutText,ZutAnz FROM T_REZ_ZUTAT WHERE ID=57")),
        QStringLiteral("Rindfleisch|1"));
    EXPECT_EQ(text(QStringLiteral("SELECT BuchID FROM T_REZ_KOCHBUCH WHERE RezID=57")),
        QString::number(bookId));
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM T_REZ_GERAET WHERE RezID=57")),
        QStringLiteral("0"));
    EXPECT_NE(text(QStringLiteral("SELECT Fingerprint2 FROM T_REZ_KOPF WHERE ID=57")),
        QStringLiteral("22"));
    for (qint32 id : result.WrittenRecipes) {
        EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM T_REZ_ANWEIS WHERE ID=%1").arg(id)),
            QStringLiteral("1"));
        EXPECT_EQ(text(QStringLiteral("SELECT BuchID FROM T_REZ_KOCHBUCH WHERE RezID=%1").arg(id)),
            QString::number(bookId));
    }
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM T_REZ_ZUTAT WHERE ID=%1")
                       .arg(result.WrittenRecipes.at(2))),
        QStringLiteral("2"));
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(DISTINCT Fingerprint2) FROM T_REZ_KOPF WHERE ID "
                                  "IN (%1,%2,%3)")
                       .arg(result.WrittenRecipes.at(0))
                       .arg(result.WrittenRecipes.at(1))
                       .arg(result.WrittenRecipes.at(2))),
        QStringLiteral("3"));

    // Again with duplicates into "[Doppelte Rezepte]": three new recipes, each linked twice.
    const auto again = run(2, bookId);
    ASSERT_EQ(again.WrittenRecipes.size(), 3);
    for (qint32 id : again.WrittenRecipes) {
        EXPECT_FALSE(result.WrittenRecipes.contains(id));
        EXPECT_EQ(
            text(QStringLiteral("SELECT BuchID FROM T_REZ_KOCHBUCH WHERE RezID=%1 ORDER BY BuchID")
                     .arg(id)),
            QStringLiteral("-2;%1").arg(bookId));
    }
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE RezTitle='Gulasch'")),
        QStringLiteral("2"));
}

// A recipe the save refuses (no title) is named in the end message; the run goes on.
TEST_F(ForeignImport, RefusedRecipeIsNamedAndRunGoesOn)
{
    recipe(1, QStringLiteral("_nur Karte"), QStringLiteral("1"), QStringLiteral("1"));
    recipe(2, QStringLiteral("Salat"), QStringLiteral("1"), QStringLiteral("9"));
    QString message;
    const auto result = run(1, 0, &message);
    ASSERT_EQ(result.WrittenRecipes.size(), 1);
    EXPECT_TRUE(message.contains(QStringLiteral("1 Rezepte konnten nicht gespeichert werden:")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("\"_nur Karte\": kein Titel")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("Unbekannte Rezepteinheit 9")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("Salat"))) << message.toStdString();
}

// The import source takes a CalcMenu-shaped database as it is and counts its recipes; the
// own-format import refuses it.
TEST_F(ForeignImport, ImportSourceOpensForeignDatabase)
{
    recipe(1, QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("1"));
    recipe(2, QStringLiteral("B"), QStringLiteral("1"), QStringLiteral("1"));
    item(3, QStringLiteral("Zutat"));
    source->Close();
    const QString file = path(QStringLiteral("calcmenu.db"));
    const QByteArray before = testing_support::readFile(file);
    exchange::ImportSource foreign;
    ASSERT_EQ(foreign.Open(file, true), exchange::ImportSource::Outcome::Ready)
        << foreign.Reason().toStdString();
    EXPECT_TRUE(foreign.Upgrade());
    EXPECT_EQ(foreign.Analyse().RecipeCount, 2);
    exchange::ImportSource own;
    EXPECT_EQ(own.Open(file, false), exchange::ImportSource::Outcome::NotOpened);
    EXPECT_EQ(testing_support::readFile(file), before);
    source = dao::OpenDatabase(file);
}

// The Access reader on a sample file (TELLARON_ACCESS_SAMPLE, or tests/fixtures/exchange/
// sample.mdb): every user table copied with its rows; a wanted table that is missing fails.
TEST_F(ForeignImport, AccessReaderCopiesTables)
{
    QString sample = qEnvironmentVariable("TELLARON_ACCESS_SAMPLE");
    if (sample.isEmpty())
        sample = testing_support::fixturePath(QStringLiteral("exchange/sample.mdb"));
    if (!QFile::exists(sample))
        GTEST_SKIP() << "No Access sample file with a licence that allows shipping it; set "
                        "TELLARON_ACCESS_SAMPLE to test the reader on one.";
    const QString out = path(QStringLiteral("copy.sqlite"));
    EXPECT_EQ(dao::CopyAccessTables(sample, out), QString());
    auto copy = dao::OpenDatabase(out, true);
    EXPECT_GT(copy->TableDefs().Count(), 0);
    copy->Close();
    EXPECT_FALSE(dao::CopyAccessTables(sample, out, {QStringLiteral("NO_SUCH_TABLE")}).isEmpty());
    EXPECT_FALSE(QFile::exists(out));
}
