// The shopping list's outputs: the exchange text (written, read back, refused), the spreadsheet
// table and its workbook cells, and both print layouts, each against its golden file.
#include "ShoppingTestDb.h"

#include "common/AppContext.h"
#include "common/GoldenFile.h"
#include "common/PdfText.h"
#include "export/ExportHooks.h"
#include "export/clExcel.h"
#include "platform/printing/PrintCanvas.h"
#include "shopping/ClShoppingList.h"
#include "shopping/ShoppingExchange.h"
#include "shopping/ShoppingPrint.h"
#include "shopping/ShoppingSpreadsheet.h"

#include <QLocale>
#include <QMap>
#include <QXmlStreamReader>
#include <zip.h>

using namespace testing_support;
using namespace shopping;

namespace {

const QString kVersion = QStringLiteral("v2.10.144");

// Food groups as the food tree lists them: key padded to 10 characters, then the name.
const QStringList kFoodTree
    = {QStringLiteral("B         Brot und Backwaren"), QStringLiteral("B1        Brot"),
        QStringLiteral("F         Obst"), QStringLiteral("F1        Kernobst")};

class ShoppingOutputs : public ShoppingDb {
protected:
    void SetUp() override
    {
        ShoppingDb::SetUp();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        appContext().VersionText = kVersion;
        // Amounts show as fractions ("1/2"), as the program shows them by default.
        editFlags = appContext().EditFlags;
        appContext().EditFlags = 0;
    }
    void TearDown() override
    {
        appContext().EditFlags = editFlags;
        QLocale::setDefault(QLocale::c());
        ShoppingDb::TearDown();
    }

    qint32 editFlags = 0;

    static std::unique_ptr<ClIngredient> line(
        const QString &name, double amount, qint32 unitId, const QString &foodId = QString())
    {
        auto l = std::make_unique<ClIngredient>();
        l->setEinheitID(unitId);
        l->setMenge(Currency::fromDouble(amount));
        l->setIngredient(name);
        if (!foodId.isEmpty())
            l->setBLSid(foodId);
        return l;
    }

    // A list with a scaled recipe (decimal amounts and yield), a heading, a name with a quote,
    // a comma and umlauts, a fraction, continuation text and lines entered by hand.
    void fill(ClShoppingList &list)
    {
        const qint32 cake = saveRecipe(QStringLiteral("Apfelkuchen \"Oma\""), 4,
            {{"Mehl", 250, 1, 0, false, "41"}, {"Äpfel, säuerlich", 1000, 1, 0, false, "40"}});
        ASSERT_EQ(list.RecipeAdd(cake, Currency(4), QString(), false, QString()), 1);
        list.RescalePart(1, Currency::fromDouble(2.5));
        ClIngredient heading;
        heading.setTrennzeile(QStringLiteral("Für den Guss"));
        list.IngredAddToPart(heading, 1);
        list.IngredAddToPart(*line(QStringLiteral("Sahne \"extra\""), 0.5, 1), 1);
        list.IngredAddToPart(*line(QStringLiteral("- geschlagen"), 0, 0), 1);
        list.IngredAddToPart(*line(QStringLiteral("Äpfel"), 200, 1, QStringLiteral("40")), 1);
        list.IngredAddToPart(*line(QStringLiteral("Eier"), 3, 0), 0);
        list.IngredAddToPart(*line(QStringLiteral("Salz"), 0, 0), 0);
        list.IngredAddToPart(*line(QStringLiteral("Brot"), 1, 1, QStringLiteral("41")), 0);
    }

    static QList<qint32> allRows(ClShoppingList &list)
    {
        QList<qint32> rows;
        for (qint32 k = 1; k <= list.IngredCount(); ++k)
            rows << k;
        return rows;
    }

    // What the user sees of every line: amount, unit, name, food code and recipe.
    static QStringList shown(ClShoppingList &list)
    {
        QStringList out;
        for (qint32 k = 1; k <= list.IngredCount(); ++k) {
            ClIngredient *l = list.Ingred(k);
            const qint32 part = list.LinePart(k);
            out << (l->IsTrenner() ? QStringLiteral("== ") + l->Trennzeile()
                                   : QStringLiteral("%1|%2|%3|%4|%5")
                                         .arg(l->Menge().toString(), l->EinheitTxt(),
                                             l->Ingredient(), l->BLSCode())
                                         .arg(part))
                    + QStringLiteral(" @ ") + list.RecipeTitle(part) + u' '
                    + list.RecipeYield(part).toString() + u' ' + list.RecipeUnitName(part);
        }
        return out;
    }
};

TEST_F(ShoppingOutputs, ExchangeTextMatchesItsGoldenFileAndReadsBackTheSameList)
{
    ClShoppingList sent;
    fill(sent);
    const QString text = ExchangeTextWriter(kVersion).Write(sent, allRows(sent));
    EXPECT_TRUE(matchesGolden(text.toUtf8(), QStringLiteral("shopping/exchange.txt")));
    // Decimals keep their point under German settings; a quote inside a name is doubled.
    EXPECT_TRUE(text.contains(QStringLiteral("\"R\",")));
    EXPECT_TRUE(text.contains(QStringLiteral(",2.5,")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"Sahne \"\"extra\"\"\"")));

    // Pasted into a mail: quoted text before it, a signature after it, line ends as LF.
    QString mail
        = QStringLiteral("> Hallo,\n> hier die Liste:\n") + text + QStringLiteral("--\nGruß");
    const ExchangeTextReader reader;
    for (const QString &pasted :
        {mail, QString(mail).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))}) {
        const ExchangeBody body = reader.Locate(pasted);
        ASSERT_EQ(body.status, ExchangeBody::Status::Found);
        ClShoppingList received;
        const ExchangeReport report = reader.Read(body.records, received);
        EXPECT_TRUE(report.empty()) << report.refused.join(u'\n').toStdString();
        EXPECT_EQ(shown(received), shown(sent));
        EXPECT_TRUE(received.IsChanged());
        EXPECT_EQ(received.id(), ClShoppingList::kNeverStored);
    }
}

TEST_F(ShoppingOutputs, ExchangeReaderFindsTheListAndRefusesWhatItCannotRead)
{
    const ExchangeTextReader reader;
    const QString header = ExchangeHeader() + QStringLiteral("v1.0\r\n");
    EXPECT_EQ(reader.Locate(QStringLiteral("nichts")).status, ExchangeBody::Status::NoHeader);
    EXPECT_EQ(reader.Locate(header + QStringLiteral("\"Z\",,1,\"Eier\",\r\n")).status,
        ExchangeBody::Status::NoEnd);
    // A header in capitals is found.
    const ExchangeBody upper
        = reader.Locate(header.toUpper() + QStringLiteral("\"Z\",,1,\"Eier\",\r\n-----\r\n"));
    ASSERT_EQ(upper.status, ExchangeBody::Status::Found);
    EXPECT_EQ(upper.records, QStringLiteral("\"Z\",,1,\"Eier\",\r\n"));

    // A decimal comma (as older writers under German settings wrote it) splits the amount:
    // that record is reported, the others are read. A recipe this database lacks becomes a
    // part with the title of the text; an unknown food code leaves the line without food.
    const QString records
        = QStringLiteral("\"R\",99999,\"Fremdes Rezept, \"\"scharf\"\"\",4,\"Portionen\"\r\n"
                         "\"Z\",1,2,5,\"Mehl\",\r\n"
                         "\"Z\",1,12.5,\"Zucker, braun\",ZZ9999\r\n"
                         "\"X\",irgendwas\r\n"
                         "\"Z\",-----,0,\"Teig\",\r\n"
                         "\"Z\",,abc,\"Eier\",\r\n"
                         "\"R\",0,\"\",0,\"\"\r\n"
                         "\"Z\",,3,\"Eier\",\r\n"
                         "\"Z\",,1,\"Tee\",F' OR 'A'='A\r\n");
    ClShoppingList list;
    const ExchangeReport report = reader.Read(records, list);
    ASSERT_EQ(report.refused.size(), 2);
    EXPECT_TRUE(report.refused.at(0).startsWith(QStringLiteral("Zeile 2 ")));
    EXPECT_TRUE(report.refused.at(0).contains(QStringLiteral("6 statt 5 Felder")));
    EXPECT_TRUE(report.refused.at(1).startsWith(QStringLiteral("Zeile 6 ")));
    ASSERT_EQ(list.RecipeCount(), 1);
    EXPECT_EQ(list.RecipeID(1), -99999); // never the id of one of ours
    EXPECT_FALSE(list.RecipeLoaded(1));
    EXPECT_EQ(list.RecipeTitle(1), QStringLiteral("Fremdes Rezept, \"scharf\""));
    EXPECT_EQ(list.RecipeYield(1), Currency(4));
    EXPECT_EQ(list.RecipeUnitName(1), QStringLiteral("Portionen"));
    ASSERT_EQ(list.IngredCount(), 4);
    EXPECT_EQ(list.Ingred(1)->Ingredient(), QStringLiteral("Zucker, braun"));
    EXPECT_EQ(list.Ingred(1)->Menge(), Currency::fromDouble(12.5));
    EXPECT_EQ(list.Ingred(1)->BLSid(), QString());
    EXPECT_EQ(list.LinePart(1), 1);
    EXPECT_TRUE(list.Ingred(2)->IsTrenner());
    EXPECT_EQ(list.Ingred(2)->Trennzeile(), QStringLiteral("Teig"));
    EXPECT_EQ(list.LinePart(2), 1);
    EXPECT_EQ(list.LinePart(3), 0);
    // A code is only ever a value to look up.
    EXPECT_EQ(list.Ingred(4)->Ingredient(), QStringLiteral("Tee"));
    EXPECT_EQ(list.Ingred(4)->BLSid(), QString());

    EXPECT_EQ(SplitExchangeFields(QStringLiteral("\"Z\",,1,\"a\"\"b,c\",")),
        (QStringList {QStringLiteral("Z"), QString(), QStringLiteral("1"), QStringLiteral("a\"b,c"),
            QString()}));
}

// The cells of the first sheet of an .xlsx: "value" for text and numbers, "[=formula] value"
// for formulas, TAB between cells.
QString workbookCells(const QString &path)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return QStringLiteral("cannot open");
    const auto read = [archive](const char *name) {
        QByteArray bytes;
        zip_stat_t st;
        if (zip_stat(archive, name, 0, &st) != 0)
            return bytes;
        zip_file_t *file = zip_fopen(archive, name, 0);
        bytes.resize(qsizetype(st.size));
        zip_fread(file, bytes.data(), st.size);
        zip_fclose(file);
        return bytes;
    };
    QStringList shared;
    QXmlStreamReader strings(read("xl/sharedStrings.xml"));
    while (!strings.atEnd())
        if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == u"t")
            shared << strings.readElementText();
    QMap<int, QMap<int, QString>> cells;
    QXmlStreamReader sheet(read("xl/worksheets/sheet1.xml"));
    int row = 0, column = 0;
    QString type, formula;
    while (!sheet.atEnd()) {
        if (sheet.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (sheet.name() == u"c") {
            const QString ref = sheet.attributes().value(QStringLiteral("r")).toString();
            column = ref.at(0).unicode() - u'A';
            row = ref.mid(1).toInt();
            type = sheet.attributes().value(QStringLiteral("t")).toString();
            formula.clear();
        } else if (sheet.name() == u"f") {
            formula = sheet.readElementText();
        } else if (sheet.name() == u"v") {
            const QString v = sheet.readElementText();
            const QString value = type == u"s" ? shared.value(v.toInt()) : v;
            cells[row][column]
                = formula.isEmpty() ? value : QStringLiteral("[=%1] %2").arg(formula, value);
        }
    }
    zip_close(archive);
    QString out;
    for (auto r = cells.cbegin(); r != cells.cend(); ++r) {
        QStringList line(7);
        for (auto c = r->cbegin(); c != r->cend(); ++c)
            if (c.key() >= 0 && c.key() < 7)
                line[c.key()] = c.value();
        out += line.join(u'\t') + u'\n';
    }
    return out;
}

TEST_F(ShoppingOutputs, SpreadsheetTableAndWorkbookCellsMatchTheirGoldenFiles)
{
    ClShoppingList list;
    fill(list);
    const ShoppingTable table
        = BuildShoppingTable(list, allRows(list), QStringLiteral("FB"), kFoodTree);
    const QString text = table.ClipboardText();
    EXPECT_TRUE(matchesGolden(text.toUtf8(), QStringLiteral("shopping/spreadsheet.tsv")));
    // Seven cells in every line; the continuation line is part of the line before it.
    for (const QString &l : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        EXPECT_EQ(l.count(u'\t'), 6) << l.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("\t=\"- geschlagen")));

    clExcel excel;
    FillShoppingSheet(excel, table, QStringLiteral("Einkauf"), QStringLiteral(" Einkaufsliste"));
    excel.SaveAsExcelSheet(path("liste"));
    ASSERT_EQ(excel.LastError(), QString());
    EXPECT_TRUE(matchesGolden(workbookCells(path("liste.xlsx")).toUtf8(),
        QStringLiteral("shopping/spreadsheet-cells.txt")));

    // A typed text that a spreadsheet would calculate stays text, on the sheet and when pasted.
    ShoppingTable typed;
    typed.rows.append({{QStringLiteral("=1+2"), TableCell::Kind::Text},
        {QStringLiteral("@SUMME(A1)"), TableCell::Kind::Text},
        {QuoteField(QStringLiteral("Oma's \"Mehl\"")), TableCell::Kind::Formula}});
    EXPECT_EQ(
        typed.ClipboardText(), QStringLiteral("=\"=1+2\"\t=\"@SUMME(A1)\"\t=\"Oma's 'Mehl'\"\r\n"));
    clExcel sheet;
    FillShoppingSheet(sheet, typed, QStringLiteral("T"), QString());
    EXPECT_EQ(sheet.Cell(1, 1), QStringLiteral("=1+2"));
    sheet.SaveAsExcelSheet(path("typed"));
    EXPECT_EQ(workbookCells(path("typed.xlsx")),
        QStringLiteral("=1+2\t@SUMME(A1)\t[=\"Oma's 'Mehl'\"] Oma's 'Mehl'\t\t\t\t\n"));

    // A workbook that cannot be written says why.
    clExcel failing;
    FillShoppingSheet(failing, table, QStringLiteral("X"), QString());
    failing.SaveAsExcelSheet(path("gibt/es/nicht/liste"));
    EXPECT_FALSE(failing.LastError().isEmpty());
}

TEST_F(ShoppingOutputs, BothPrintLayoutsMatchTheirGoldenTexts)
{
    ClShoppingList list;
    fill(list);
    // A second run of like items in one unit, and one in two units.
    list.IngredAddToPart(*line(QStringLiteral("Brot, dunkel"), 2, 1, QStringLiteral("41")), 0);
    list.IngredAddToPart(*line(QStringLiteral("Äpfel, rot"), 1, 2, QStringLiteral("40")), 0);
    std::vector<RowSource> sources;
    for (qint32 k = 1; k <= list.IngredCount(); ++k) {
        ClIngredient *l = list.Ingred(k);
        sources.push_back({list.LinePart(k), l->IsTrenner(),
            {l->Ingredient(), l->IsTrenner() ? QString() : l->BLSCode()}});
    }
    struct Case {
        SortOrder order;
        bool category;
        const char *golden;
    };
    for (const Case &c : {Case {SortOrder::FoodGroup, false, "shopping/print-groups.txt"},
             Case {SortOrder::Recipe, true, "shopping/print-lines.txt"}}) {
        const QList<qint32> rows = BuildRowIndex(sources, false, 0, c.order, QString());
        ShoppingPrintSetup setup;
        setup.order = c.order;
        setup.showCategory = c.category;
        setup.listName = QStringLiteral("Wochenende");
        setup.foodTree = kFoodTree;
        const QString pdf = path(QString::fromLatin1(c.golden).section(u'/', 1) + ".pdf");
        ASSERT_TRUE(printing::PrintToPdf(pdf, [&](printing::PrintCanvas &printer) {
            ShoppingListPrint(printer, list, setup).Print(rows);
        }));
        EXPECT_TRUE(matchesGolden(PdfText(pdf, true).toUtf8(), QString::fromLatin1(c.golden)));
    }
}

} // namespace
