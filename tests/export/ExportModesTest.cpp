// The mode table: which modes write files, their names in the format list, appending and the
// unit display each format gets.
#include "export/ExportModes.h"
#include "export/ExportHooks.h"
#include "export/clsRecipeExport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace exporting;

// Each row drives four free functions that take only the mode number, so no export engine is
// needed here.
TEST(ExportModes, TableOfModes)
{
    struct Row {
        qint32 mode;
        bool fileBased;
        const char *name;
        bool append;
        qint32 units;
    };
    // Neighbouring modes can differ: 10 and 11 share unit code 18, but only 11 writes files and
    // allows appending. The sign says nothing either, since -15 is file based.
    const Row rows[] = {
        {0, false, "Meal Master", true, 20},
        {1, true, "Meal Master", true, 20},
        {2, true, "Meal Master", true, 20},
        {10, false, "", false, 18},
        {11, true, "", true, 18},
        {20, false, "Tellaron Datenbank", true, 18},
        {22, true, "Tellaron Datenbank", true, 18},
        {31, true, "HTML", false, 2},
        {40, false, "RTF (Richtext)", false, 2},
        {42, false, "RTF (Richtext)", false, 2},
        {43, true, "RTF (Richtext)", false, 2},
        {50, false, "Rezkonv", true, 2},
        {51, true, "Rezkonv", true, 2},
        {60, false, "CookML", false, 24},
        {61, true, "CookML", false, 24},
        {70, false, "", false, 2},
        {80, false, "Rezeptstruktur", false, 0},
        {91, true, "CSV", false, 2},
        {-15, true, "", false, 20},
        {100, false, "", false, 2},
    };
    for (const Row &r : rows) {
        // A failed EXPECT does not stop the loop, so the trace tells which mode a failure belongs
        // to.
        SCOPED_TRACE(r.mode);
        EXPECT_EQ(IsFileBasedMode(r.mode), r.fileBased);
        EXPECT_EQ(ModeTypeName(r.mode), QString::fromUtf8(r.name));
        EXPECT_EQ(IsAppendPossibleMode(r.mode), r.append);
        EXPECT_EQ(UnitDisplayCode(r.mode), r.units);
    }
}

TEST(ExportModes, AppendQuestionForTheEnginesOwnMode)
{
    clsRecipeExport fresh;
    EXPECT_TRUE(fresh.IsAppendPossible(-1)); // mode 0
    // A mode passed in wins over the engine's own: mode 0 would allow appending, 31 does not.
    EXPECT_FALSE(fresh.IsAppendPossible(31));
    clsRecipeExport rezkonv;
    rezkonv.SetExportMode(50);
    EXPECT_TRUE(rezkonv.IsAppendPossible(-1));
    // The same object changes mode, so -1 has to follow the current mode and not the first one
    // set.
    rezkonv.SetExportMode(61);
    EXPECT_FALSE(rezkonv.IsAppendPossible(-1));
}

TEST(ExportModes, XmlEscapeTextAndAttributes)
{
    // With true, quotes, apostrophes and ">" stay as they are; with false they are escaped too.
    // "&" must not be escaped after "<", or "&lt;" would become "&amp;lt;".
    EXPECT_EQ(clsRecipeExport::XMLEscape(QStringLiteral("a&b<c>\"d'"), true),
        QStringLiteral("a&amp;b&lt;c>\"d'"));
    EXPECT_EQ(clsRecipeExport::XMLEscape(QStringLiteral("a&b<c>\"d'"), false),
        QStringLiteral("a&amp;b&lt;c&gt;&quot;d&apos;"));
}

TEST(ExportModes, HtmlPicturePathInBothForms)
{
    exporting::exportHooks().ClearClipboard = [] {};
    clsRecipeExport e;
    EXPECT_TRUE(
        e.CompleteInit(30, nullptr, QString(), false, QStringLiteral("bilder\\rezepte"), 17));
    // One folder gives two forms, each ending in its own separator so that a file name can follow
    // directly.
    EXPECT_EQ(e.PictureURLPath(), QStringLiteral("bilder/rezepte/"));
    EXPECT_EQ(e.PictureFilePath(), QStringLiteral("bilder\\rezepte\\"));
    EXPECT_EQ(e.HTMLOptions(), 17);
    EXPECT_EQ(e.GetModeType(), QStringLiteral("HTML"));
    // A page export without a file fails and leaves the current folder alone (it once got a
    // stylesheet there).
    const QTemporaryDir current;
    // The current folder belongs to the whole process, so it is put back before the temporary
    // folder is deleted.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(current.path()));
    clsRecipeExport empty;
    EXPECT_TRUE(empty.CompleteInit(31, nullptr, QString(), false, QString(), 0) == false);
    QDir::setCurrent(before);
    EXPECT_EQ(
        QDir(current.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList());
    // An empty picture folder stays empty and does not become a lone separator.
    EXPECT_TRUE(empty.PictureURLPath().isEmpty());
    EXPECT_TRUE(empty.PictureFilePath().isEmpty());
    // The hooks are shared state; this drops the clipboard stub for later tests.
    exporting::exportHooks() = exporting::ExportHooks {};
}
