// Recipe text from the clipboard: which format it is taken for, what the umlaut options do to
// it, and that a temporary file that cannot be written is reported.
#include "shell/ClipboardImport.h"
#include "common/AppContext.h"
#include "common/TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace shell;

namespace {

TEST(ClipboardImport, RecognisesMealMasterAndCookML)
{
    const QString cookml = QStringLiteral("<?xml version=\"1.0\"?>\n<?xml-stylesheet "
                                          "href=\"cookml.xsl\" type=\"text/xsl\"?>\n<cookml/>");
    struct Case {
        QString text;
        RecipeTextFormat expected;
    };
    const Case cases[] = {
        {QStringLiteral("MMMMM----- Recipe via Meal-Master (tm) v8.02\n"),
            RecipeTextFormat::MealMaster},
        // Case of the name does not matter, nor the order of the two marks.
        {QStringLiteral("Title: Suppe\nmeal-master\n-----"), RecipeTextFormat::MealMaster},
        {QStringLiteral("MEAL-MASTER ohne Trennlinie ----"), RecipeTextFormat::Unknown},
        {QStringLiteral("----- nur eine Linie"), RecipeTextFormat::Unknown},
        // REZKONV goes the Meal-Master way: the import reads it with its text readers.
        {QStringLiteral("Von: Ulrike\n========== REZKONV-Rezept - RezkonvSuite v1.4\n"),
            RecipeTextFormat::MealMaster},
        {QStringLiteral("Die Datei hei\u00dft rezkonv.txt\n=====\n"), RecipeTextFormat::Unknown},
        {cookml, RecipeTextFormat::CookML},
        {QString(cookml).toUpper(), RecipeTextFormat::CookML},
        {QStringLiteral("<?xml version=\"1.0\"?><cookml/>"), RecipeTextFormat::Unknown},
        // Both: Meal-Master wins.
        {cookml + QStringLiteral("\n----- MEAL-MASTER"), RecipeTextFormat::MealMaster},
        {QString(), RecipeTextFormat::Unknown},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RecognizeRecipeText(c.text), c.expected) << c.text.toStdString();
}

TEST(ClipboardImport, AppliesTheUmlautOptionsToMealMasterOnly)
{
    const AppContext saved = appContext();
    appContext().UmlautExclusionList.clear();
    const QString text = QStringLiteral("Gruene Straeusse fuer Muesli");
    struct Case {
        RecipeTextFormat format;
        quint8 noUmlaute;
        quint8 umlaute;
        QString expected;
    };
    const Case cases[] = {
        {RecipeTextFormat::MealMaster, 0, 0, text},
        {RecipeTextFormat::MealMaster, 0, 1, QStringLiteral("Grüne Sträuße für Müsli")},
        // Above 15 "ss" stays.
        {RecipeTextFormat::MealMaster, 0, 17, QStringLiteral("Grüne Sträusse für Müsli")},
        {RecipeTextFormat::CookML, 1, 1, text},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PrepareRecipeText(text, c.format, c.noUmlaute, c.umlaute), c.expected)
            << int(c.umlaute);
    // Both options: umlauts to digraphs first, then back.
    EXPECT_EQ(PrepareRecipeText(QStringLiteral("Käse"), RecipeTextFormat::MealMaster, 1, 0),
        QStringLiteral("Kaese"));
    EXPECT_EQ(PrepareRecipeText(QStringLiteral("Käse"), RecipeTextFormat::MealMaster, 1, 1),
        QStringLiteral("Käse"));
    appContext() = saved;
}

TEST(ClipboardImport, WritesTheTextAsItIsAndReportsAFileThatCannotBeWritten)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("clip.TMP"));
    QString error;
    const QString text = QStringLiteral("----- MEAL-MASTER\r\nÄpfel");
    ASSERT_TRUE(WriteRecipeTextFile(path, text, &error)) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), text) << "no line end is added";

    EXPECT_FALSE(
        WriteRecipeTextFile(folder.filePath(QStringLiteral("fehlt/clip.TMP")), text, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("clip.TMP"))) << error.toStdString();

    // A disk that fills while the text is written: reported, never imported cut off.
    {
        testing_support::FileSizeLimit fullDisk(8);
        EXPECT_FALSE(WriteRecipeTextFile(path, text + QStringLiteral(" und Birnen"), &error));
    }
    EXPECT_TRUE(error.contains(QStringLiteral("voll"))) << error.toStdString();
}

} // namespace
