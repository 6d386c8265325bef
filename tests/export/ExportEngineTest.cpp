// The output frame of the engine: files and their backups, appending, failures that must reach
// the dialog, the clipboard text and the title index.
#include "ExportFixture.h"

#include "common/GoldenFile.h"
#include "common/TestFiles.h"

#include <QDir>
#include <QFileInfo>

using namespace testing_support;

namespace {

class ExportEngine : public ExportFixture { };

TEST_F(ExportEngine, ExistingFileBecomesBackupOnlyWhenTheNewOneIsComplete)
{
    const QString file = path("rezepte.mm");
    writeFile(file, "alt");
    {
        clsRecipeExport e;
        ASSERT_TRUE(e.CompleteInit(1, nullptr, file, false));
        bool ok = false;
        e.ExportRecipe(kuchen, 4, ok);
        ASSERT_TRUE(ok);
        // While the run goes on the old file is untouched and there is no backup yet.
        EXPECT_EQ(readFile(file), QByteArray("alt"));
        EXPECT_FALSE(QFileInfo::exists(file + ".BAK"));
        ASSERT_TRUE(e.MediaClose()) << e.LastError().toStdString();
    }
    EXPECT_EQ(readFile(file + ".BAK"), QByteArray("alt"));
    EXPECT_TRUE(readFile(file).contains("Title: Kuchen"));

    // A second export replaces the backup with the first export's file.
    const QByteArray first = readFile(file);
    ASSERT_TRUE(runExport(1, {sosse}, file));
    EXPECT_EQ(readFile(file + ".BAK"), first);
    EXPECT_TRUE(readFile(file).contains("Title: Gr\xfcne So\xdf"
                                        "e"));
}

TEST_F(ExportEngine, AbandonedRunLeavesTheOldFile)
{
    const QString file = path("rezepte.mm");
    writeFile(file, "alt");
    {
        clsRecipeExport e;
        ASSERT_TRUE(e.CompleteInit(1, nullptr, file, false));
        bool ok = false;
        e.ExportRecipe(kuchen, 4, ok);
    }
    EXPECT_EQ(readFile(file), QByteArray("alt"));
    EXPECT_FALSE(QFileInfo::exists(file + ".BAK"));
    EXPECT_EQ(QDir(path(".")).entryList({"rezepte*"}, QDir::Files), QStringList {"rezepte.mm"});
}

TEST_F(ExportEngine, FilesThatCannotBeWrittenAreErrors)
{
    QString error;
    // A folder that does not exist.
    EXPECT_FALSE(runExport(1, {kuchen}, path("fehlt/rezepte.mm"), false, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("kann nicht angelegt werden")))
        << error.toStdString();
    // A file-based mode without a file.
    EXPECT_FALSE(runExport(1, {kuchen}, QString(), false, &error));
    EXPECT_EQ(error, QStringLiteral("Es wurde keine Exportdatei angegeben."));
    // Appending to something that cannot be opened for writing (a folder of that name).
    const QString folder = path("ordner.mm");
    QDir().mkpath(folder);
    EXPECT_FALSE(runExport(1, {kuchen}, folder, true, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("kann nicht geöffnet werden")))
        << error.toStdString();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // A full disk is named as such (the system device that is always full).
    if (QFileInfo(QStringLiteral("/dev/full")).isWritable()) {
        EXPECT_FALSE(runExport(1, {kuchen}, QStringLiteral("/dev/full"), true, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("Der Datenträger ist voll.")))
            << error.toStdString();
    }
}

// A disk that fills during a short export keeps the old file: the new one's bytes wait in a
// buffer until it takes the old one's place.
TEST_F(ExportEngine, AFullDiskDuringAShortExportKeepsTheOldFile)
{
    const QString file = path("rezepte.mm");
    writeFile(file, "alt");
    QString error;
    {
        FileSizeLimit fullDisk(64);
        EXPECT_FALSE(runExport(1, {kuchen}, file, false, &error));
    }
    EXPECT_TRUE(error.contains(QStringLiteral("voll"))) << error.toStdString();
    EXPECT_EQ(readFile(file), QByteArray("alt"));
}

TEST_F(ExportEngine, BackupThatCannotBeMadeKeepsTheOldFile)
{
    const QString file = path("rezepte.mm");
    writeFile(file, "alt");
    // A folder in the backup's place: the copy cannot be made.
    QDir().mkpath(file + ".BAK/inhalt");
    QString error;
    EXPECT_FALSE(runExport(1, {kuchen}, file, false, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Sicherungskopie"))) << error.toStdString();
    EXPECT_EQ(readFile(file), QByteArray("alt"));
}

TEST_F(ExportEngine, AppendKeepsBothAndMissingFileIsNew)
{
    const QString file = path("rezepte.rk");
    ASSERT_TRUE(runExport(51, {kuchen}, file, true)); // does not exist yet: a new file
    ASSERT_TRUE(runExport(51, {sosse}, file, true));
    const QByteArray text = readFile(file);
    EXPECT_EQ(text.count("REZKONV via"), 2);
    EXPECT_EQ(text.count("\r\n=====\r\n"), 2);
    EXPECT_FALSE(QFileInfo::exists(file + ".BAK"));
}

TEST_F(ExportEngine, AppendingToCookMLIsRefused)
{
    const QString file = path("rezepte.cml");
    ASSERT_TRUE(runExport(61, {kuchen}, file));
    const QByteArray before = readFile(file);
    QString error;
    EXPECT_FALSE(runExport(61, {sosse}, file, true, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("CookML"))) << error.toStdString();
    EXPECT_EQ(readFile(file), before);
}

TEST_F(ExportEngine, ClipboardGetsRealUnicode)
{
    ASSERT_TRUE(runExport(0, {sosse}));
    EXPECT_TRUE(clipboard.contains(QStringLiteral("Title: Grüne Soße"))) << clipboard.toStdString();
    ASSERT_TRUE(runExport(60, {sosse}));
    EXPECT_TRUE(clipboard.contains(QStringLiteral("title=\"Grüne Soße")))
        << clipboard.toStdString();
    EXPECT_FALSE(clipboard.contains(QStringLiteral("Ã")));
    ASSERT_TRUE(runExport(50, {kuchen}));
    EXPECT_TRUE(clipboard.contains(QStringLiteral("Kostet ungefähr 5 € pro Blech")));
    // The OEM code page option changes the file's bytes, not the clipboard's characters.
    appContext().ExportCodePageFlag = 1;
    ASSERT_TRUE(runExport(0, {sosse}));
    EXPECT_TRUE(clipboard.contains(QStringLiteral("Title: Grüne Soße")));
    const QByteArray oem = exportToFile(1, {sosse}, "oem.mm");
    EXPECT_TRUE(oem.contains("Title: Gr\x81ne So\xe1"
                             "e"))
        << oem.constData();
    // CookML stays UTF-8 whatever the OEM option says.
    const QByteArray cml = exportToFile(61, {sosse}, "oem.cml");
    EXPECT_TRUE(cml.contains("title=\"Gr\xc3\xbcne So\xc3\x9f"
                             "e"));
}

TEST_F(ExportEngine, OneRunDeliversOnce)
{
    clsRecipeExport e;
    ASSERT_TRUE(e.CompleteInit(0, nullptr, QString(), false));
    bool ok = false;
    e.ExportRecipe(kuchen, 4, ok);
    ASSERT_TRUE(e.MediaClose());
    const QString first = clipboard;
    clipboard.clear();
    EXPECT_FALSE(e.MediaClose());
    EXPECT_TRUE(clipboard.isEmpty());
    e.ExportRecipe(sosse, 6, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(first.count(QStringLiteral("Title: ")), 1);
}

TEST_F(ExportEngine, MissingRecipeIsSkippedAndTheRunGoesOn)
{
    clsRecipeExport e;
    ASSERT_TRUE(e.CompleteInit(0, nullptr, QString(), false));
    bool ok = true;
    e.ExportRecipe(9999, 4, ok);
    EXPECT_FALSE(ok);
    e.ExportRecipe(kuchen, 4, ok);
    EXPECT_TRUE(ok);
    ASSERT_TRUE(e.MediaClose());
    EXPECT_EQ(clipboard.count(QStringLiteral("Title: ")), 1);
}

TEST_F(ExportEngine, TitleIndexFirstOnTheClipboardLastInTheFile)
{
    settings.TitelIndex = true;
    ASSERT_TRUE(runExport(0, {kuchen, sosse}));
    EXPECT_TRUE(clipboard.startsWith(QStringLiteral(
        "  Kuchen\r\n  Grüne Soße nach \"Frankfurter\" Art & Weise\r\n\r\n\r\n\r\nMMMMM")))
        << clipboard.toStdString();
    const QByteArray file = exportToFile(1, {kuchen, sosse}, "index.mm");
    EXPECT_TRUE(file.endsWith("MMMMM\r\n  Kuchen\r\n  Gr\xfcne So\xdf"
                              "e nach \"Frankfurter\" Art & Weise\r\n\r\n"))
        << file.right(200).constData();
    // CookML has no title index.
    ASSERT_TRUE(runExport(60, {kuchen}));
    EXPECT_TRUE(clipboard.startsWith(QStringLiteral("<?xml")));
}

TEST_F(ExportEngine, YieldScalesAmountsAndDigraphsOnRequest)
{
    settings.UmlautConvert = true;
    clsRecipeExport e;
    e.Settings() = settings;
    ASSERT_TRUE(e.CompleteInit(50, nullptr, QString(), false));
    bool ok = false;
    e.ExportRecipe(kuchen, 8, ok);
    ASSERT_TRUE(e.MediaClose());
    EXPECT_TRUE(clipboard.contains(QStringLiteral("     Menge: 8 Stueck")))
        << clipboard.toStdString();
    EXPECT_TRUE(clipboard.contains(QStringLiteral("    500     Gramm  Mehl")));
    EXPECT_TRUE(clipboard.contains(QStringLiteral("Aepfel")));
}

} // namespace

namespace {

// Characters a single-byte file has no byte for ("Ł", "ő", "⅓") are written as substitutes
// there, and the run names the recipe; UTF-8 files and the clipboard keep them.
TEST_F(ExportEngine, CharactersMissingInTheFileCodePageAreReported)
{
    ClRecipe r;
    r.setTitle(QStringLiteral("Pierogi nach Łódźer Art"));
    r.setYield(4);
    r.IngredAdd(
        *line(QStringLiteral("Tasse Schmand, ⅓ davon für Gulyás mit Tejföl (ő)"), Currency(1)), 0);
    r.setZubereitung(QStringLiteral("Teig ausrollen."));
    const qint32 id = finish(r, 7, 9);
    const std::pair<qint32, bool> cases[]
        = {{1, true}, {11, true}, {51, true}, {61, false}, {0, false}, {50, false}};
    for (const auto &[mode, told] : cases) {
        const QString file
            = mode % 2 == 1 ? path(QStringLiteral("polnisch.%1").arg(mode)) : QString();
        ASSERT_TRUE(runExport(mode, {id}, file)) << mode;
        const bool named = warnings.join(u'\n').contains(
            QStringLiteral("\"Pierogi nach Łódźer Art\" enthält Zeichen"));
        EXPECT_EQ(named, told) << mode << ": " << warnings.join(u'\n').toStdString();
    }
}

TEST_F(ExportEngine, CutMealMasterPreparationIsReported)
{
    ClRecipe r;
    r.setTitle(QStringLiteral("Langer Text"));
    r.setYield(1);
    QString text;
    for (int i = 0; i < 150; ++i)
        text += QStringLiteral("Schritt %1 mit genug Text, damit nichts verbunden wird\r\n").arg(i);
    r.setZubereitung(text);
    const qint32 id = finish(r, 7, 8);
    ASSERT_TRUE(runExport(0, {id}));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("nach Zeile 100 gekürzt")));
    EXPECT_FALSE(clipboard.contains(QStringLiteral("Schritt 120")));
    ASSERT_TRUE(runExport(50, {id})); // REZKONV has no such limit
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_TRUE(clipboard.contains(QStringLiteral("Schritt 149")));
}

} // namespace

namespace {

// One run reads each recipe into the objects of the recipe before it: every recipe must come
// out as it does in a run of its own, whatever was read before it (a line's own preparation,
// a recipe without a yield unit after one with a unit).
TEST_F(ExportEngine, RecipesInOneRunComeOutAsWhenExportedAlone)
{
    ClRecipe r;
    r.setTitle(QStringLiteral("Zwiebelsuppe"));
    r.setYield(2);
    r.IngredAdd(*line(QStringLiteral("Brühe"), Currency(1), 7), 0);
    auto onions = line(QStringLiteral("Zwiebeln; geschält"), Currency(3), 15);
    onions->setZubereitung(QStringLiteral("in Ringe schneiden"));
    r.IngredAdd(*onions, 0);
    const qint32 soup = finish(r, 11, 12);
    const QList<qint32> order {soup, kuchen, sosse, kuchen, soup, streusel, sosse, soup};
    for (const qint32 mode : {0, 50}) {
        QString alone;
        for (const qint32 id : order) {
            ASSERT_TRUE(runExport(mode, {id}));
            alone += clipboard;
        }
        ASSERT_TRUE(runExport(mode, order));
        EXPECT_EQ(clipboard, alone) << "mode " << mode;
    }
    // CookML carries a line's own preparation: only the soup's onions have one.
    ASSERT_TRUE(runExport(60, order));
    EXPECT_EQ(clipboard.count(QStringLiteral("in Ringe schneiden")), 3);
}

} // namespace
