// Every writer against its checked-in expected output: the three fixture recipes (and a menu)
// written to a file in each format.
#include "ExportFixture.h"

#include "common/AppContext.h"
#include "common/FillSink.h"
#include "common/GoldenFile.h"
#include "platform/codepage/CodePage.h"

#include <QXmlStreamReader>

using namespace testing_support;

namespace {

// Exports the fixture's recipes to a file in each format and compares the bytes with a stored
// expected file. SetUp adds a menu loader that knows one menu and turns on menu ids and
// fingerprints, so every test starts with both and clears or changes them where its case needs
// less. Some tests go beyond the comparison: they parse the XML, check the warnings, or hold a
// line of the output against what another part of the program shows.
class ExportGolden : public ExportFixture {
protected:
    void SetUp() override
    {
        // Must run first: it empties the hooks, which would drop the loader set below, and it
        // saves the recipes whose ids the menu's courses use.
        ExportFixture::SetUp();
        exporting::exportHooks().LoadMenu
            = [this](dao::Database &, qint32 id) -> std::optional<exporting::ExportMenu> {
            // Every other id counts as a menu that does not exist.
            if (id != 7)
                return std::nullopt;
            exporting::ExportMenu m;
            m.ID = 7;
            // The blanks at both ends and the ampersand are deliberate: they put trimming and
            // escaping into the expected files.
            m.Title = QStringLiteral(" Sonntag & Gäste ");
            m.Yield = 6;
            m.MenuDate = QDate(2026, 5, 10);
            m.Description = QStringLiteral("Ein Menü für Gäste");
            m.Notices = QStringLiteral("Wein: Riesling");
            // Three kinds of course: one with a recipe, a separator line without one (id 0), and
            // one whose text contains angle brackets.
            m.Courses = {{QStringLiteral("Vorspeise: Grüne Soße"), sosse, 6,
                             QStringLiteral("Grüne Soße nach \"Frankfurter\" Art & Weise")},
                {QStringLiteral("----"), 0, 0, QString()},
                {QStringLiteral("Kuchen"), kuchen, 4, QStringLiteral("Zum Kaffee <warm>")}};
            return m;
        };
        // One known menu, one entry that is no number, and a zero, so a list with unusable entries
        // runs through the menu tests.
        menuIds = QStringLiteral("7,abc,0");
        settings.Fingerprint = 1 | 4 | 8 | 16;
    }
    QList<qint32> all() const { return {kuchen, sosse, streusel}; }
};

TEST_F(ExportGolden, MealMaster)
{
    EXPECT_TRUE(matchesGolden(exportToFile(1, all(), "a.mm"), "export/mealmaster.expected"));
}

// The DOS code page has no typographic quotes and dashes and no euro sign: they get plain
// stand-ins, not the ANSI bytes that read there as other letters, and the user is told.
TEST_F(ExportGolden, MealMasterInTheDosCodePage)
{
    // Flag and code page are process-wide, so they are put back right after the export and before
    // the checks. Nothing in between may be an ASSERT, as its early return would leave them
    // changed for later tests.
    const quint8 flag = appContext().ExportCodePageFlag;
    const codepage::OemCodePage cp = codepage::oemCodePage();
    appContext().ExportCodePageFlag = 1;
    codepage::setOemCodePage(codepage::OemCodePage::Cp850);
    menuIds.clear();
    settings.Fingerprint = 8;
    ClRecipe r;
    r.setTitle(QStringLiteral("„Omas“ Apfelkuchen – schnell"));
    r.setYield(8);
    r.IngredAdd(*line(QStringLiteral("Äpfel; geschält, in ‚Spalten‘"), Currency(750), 1), 0);
    r.IngredAdd(*line(QStringLiteral("Crème fraîche"), Currency(200), 1), 0);
    r.setZubereitung(QStringLiteral("Äpfel auf den Teig legen … 40 Min. bei 180 °C backen."));
    r.setNotizen(QStringLiteral("Dazu passt Sahne – oder Eis."));
    const qint32 omas = finish(r, 0, 0);
    // The first recipe brings the typographic quotes, dashes and ellipsis, the second the euro
    // sign from its preparation. Each must therefore be named in the warnings checked below.
    const QByteArray text = exportToFile(1, {omas, kuchen}, "dos.mm");
    appContext().ExportCodePageFlag = flag;
    codepage::setOemCodePage(cp);
    EXPECT_TRUE(matchesGolden(text, "export/mealmaster-cp850.expected"));
    const QString told = warnings.join(u'\n');
    EXPECT_TRUE(told.contains(QStringLiteral("„Omas“ Apfelkuchen – schnell")))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("\"Kuchen\""))) << told.toStdString();
}

TEST_F(ExportGolden, MealMasterPro)
{
    EXPECT_TRUE(matchesGolden(exportToFile(11, all(), "a.mmp"), "export/mealmaster-pro.expected"));
}

TEST_F(ExportGolden, Rezkonv)
{
    settings.Break = 50;
    EXPECT_TRUE(matchesGolden(exportToFile(51, all(), "a.rk"), "export/rezkonv.expected"));
}

TEST_F(ExportGolden, CookML)
{
    const QByteArray text = exportToFile(61, all(), "a.cml");
    EXPECT_TRUE(matchesGolden(text, "export/cookml.expected"));
    QXmlStreamReader xml(text);
    int recipes = 0;
    // atEnd() also becomes true on a parse error, so the loop ends on broken XML too, and only the
    // hasError() check afterwards tells the two apart.
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"recipe")
            ++recipes;
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(recipes, 3);
    // The recipes contain "€" and umlauts, but UTF-8 can hold them all, so nothing is substituted
    // or reported.
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

TEST_F(ExportGolden, CookMLWithoutPicturesOrMenus)
{
    // The one recipe with a picture is exported, so a missing <picbin can only come from this
    // setting.
    settings.NoPictures = true;
    menuIds.clear();
    const QByteArray text = exportToFile(61, {sosse}, "b.cml");
    EXPECT_FALSE(text.contains("<picbin"));
    EXPECT_FALSE(text.contains("<menu"));
    EXPECT_TRUE(text.endsWith("  </recipe>\r\n</cookml>\r\n"));
}

} // namespace

TEST_F(ExportGolden, SourceLineIsTheLiteratureListsTitleLine)
{
    // A publisher whose name begins with a number is a name, never an address id.
    exec(QStringLiteral("INSERT INTO T_ADRESSE (ID,AliasID,ParentID,Name,AdrType) VALUES "
                        "(5,0,0,'1001 Rezepte Verlag',64)"));
    // Gives the fixture's book the publisher above and issue 3, which the list shows as "2001/3"
    // after the publisher in brackets.
    exec(QStringLiteral("UPDATE T_LITERATUR SET VerlagID=5, AusgabeNr='3' WHERE QuelleID=3"));
    fill::MemoryListSink list;
    clLiteratur sources;
    qint32 allPublishers = 0;
    sources.FillLiteraturlist(list, 3, allPublishers);
    // An ASSERT, because the next lines read items[0].
    ASSERT_EQ(list.selected, 0);
    EXPECT_EQ(list.items[0].text, "Hessische Küche (1001 Rezepte Verlag), 2001/3");
    // The expected line is built from the list's own entry, so the two texts cannot drift apart
    // unnoticed; only the page set in saveSosse, 42, is added.
    const QString text = QString::fromUtf8(exportToFile(61, {sosse}, "c.cml"));
    EXPECT_TRUE(text.contains(
        QStringLiteral("<sourceline>") + list.items[0].text + QStringLiteral(", Seite 42<")))
        << text.toStdString();
}
