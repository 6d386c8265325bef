// The everyday journey end to end: a Meal-Master file imported through the wizard, the recipe
// found in the search window and opened, a line and the preparation changed and saved, printed
// to PDF through "Drucken", exported to Meal-Master, imported into a new database and found
// there with the same lines.
#include "common/AppContext.h"
#include "common/PdfText.h"
#include "common/ProgramGlobals.h"
#include "common/ScriptedAnswerer.h"
#include "common/TestFiles.h"
#include "common/ui/RecipeWindows.h"
#include "editor/ui/FrmMenuData.h"
#include "export/clsRecipeExport.h"
#include "export/ui/FrmPrint.h"
#include "import/ui/FrmMMImport.h"
#include "platform/printing/ui/Printers.h"
#include "recipes/ClIngredient.h"
#include "recipes/ClRecipe.h"
#include "recipes/IngredientGridModel.h"
#include "recipes/RecipeDbFixture.h"
#include "search/ui/FrmSearchandDisplay.h"
#include "search/ui/ResultModels.h"
#include "shell/ui/PrintWiring.h"

#include "ui_FrmMenuData.h"
#include "ui_FrmPrint.h"
#include "ui_FrmSearchandDisplay.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

using namespace interaction;
using search::ui::FrmSearchandDisplay;
using testing_support::PdfText;
using testing_support::ScriptedAnswerer;

namespace {

// Drives the real windows by finding their controls by name and clicking them, while
// ScriptedAnswerer replies to the questions they ask. The fixture installs the window factories
// and records each window shown through them, which is how the test gets hold of the recipe
// window. Data goes from a file into the work database, through the recipe window to a PDF and an
// export file, and from there into a second, empty database. Settings, factories and the printer
// source are shared by the whole program, so SetUp replaces them and TearDown puts them back or
// resets them.
template<class T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

class EverydayJourney : public testing_support::RecipeDbFixture {
protected:
    void SetUp() override
    {
        RecipeDbFixture::SetUp();
        openWork(work);
        ASSERT_NE(database::WorkDatabase(), nullptr);
        globals = programGlobals();
        programGlobals().Settings.RezSearchType = 2;
        appContext().VersionText = QStringLiteral("v2.10.134");
        // Must be copied before showWindow is replaced below, or TearDown would restore a function
        // that points to a dead fixture.
        factories = recipeWindowFactories();
        editor::ui::recipeWindowHooks() = editor::ui::RecipeWindowHooks {};
        editor::ui::InstallRecipeWindow();
        search::ui::InstallSearchWindow({});
        shell::ui::InstallPrintWindows();
        recipeWindowFactories().showWindow = [this](QWidget *w) {
            shown.append(w);
            w->show();
        };
        // With no printers and no default name, the print dialog behaves the same on machines with
        // and without a printer.
        printing::printerSource().systemPrinters = [] { return QList<printing::PrinterEntry> {}; };
        printing::printerSource().defaultName = [] { return QString(); };
        printing::ResetCurrentPrinter();
    }
    void TearDown() override
    {
        // A window that has already deleted itself leaves a null pointer here, and deleting null
        // does nothing. The rest go now, while the settings and the database they use are still in
        // place.
        for (const QPointer<QWidget> &w : std::as_const(shown))
            delete w.data();
        recipeWindowFactories() = factories;
        editor::ui::recipeWindowHooks() = editor::ui::RecipeWindowHooks {};
        printing::printerSource() = printing::PrinterSource {};
        printing::ResetCurrentPrinter();
        programGlobals() = globals;
        appContext() = AppContext {};
        RecipeDbFixture::TearDown();
    }

    // The wizard as the user walks it: options, the file, the list, the run; true when the
    // result page counts the recipes.
    void importThroughWizard(const QString &file, const QString &imported)
    {
        // Each import gets a numbered folder of its own, so the wizard's file list holds just the
        // one file copied there.
        const QString folder = path(QStringLiteral("in-%1").arg(++imports));
        QDir().mkpath(folder);
        // A failed assertion ends this helper only, and the test itself carries on. QFile::copy
        // refuses to overwrite, which the new folder rules out.
        ASSERT_TRUE(QFile::copy(file, folder + QStringLiteral("/recipes.mmf")));
        import::ui::FrmMMImport w(nullptr, database::WorkDatabase());
        w.show();
        auto *weiter = child<QPushButton>(&w, "cmdWeiter");
        weiter->click();
        ASSERT_EQ(w.CurPage(), 1);
        w.setFolder(folder);
        auto *files = child<QListWidget>(&w, "File1");
        ASSERT_EQ(files->count(), 1);
        // The file is both selected and made the current row, so adding it works whichever of the
        // two the wizard looks at.
        files->item(0)->setSelected(true);
        files->setCurrentRow(0);
        child<QPushButton>(&w, "cmdFileAdd")->click();
        weiter->click();
        ASSERT_EQ(w.CurPage(), 2);
        child<QPushButton>(&w, "cmdStart")->click();
        ASSERT_EQ(w.CurPage(), 3);
        EXPECT_EQ(child<QLabel>(&w, "Anzahl")->text(), imported);
    }

    std::unique_ptr<FrmSearchandDisplay> find(const QString &word)
    {
        auto s = std::make_unique<FrmSearchandDisplay>();
        // The unique_ptr owns the window; if closing deleted it as well, it would be freed twice.
        s->setAttribute(Qt::WA_DeleteOnClose, false);
        s->resize(1000, 700);
        s->show();
        s->ui->tbSearchtext->setText(word);
        // setText does not emit textEdited, which Qt reserves for typing by the user, so the test
        // sends it by hand.
        emit s->ui->tbSearchtext->textEdited(word);
        s->FlushLiveCount();
        s->ui->cmdSearch->click();
        return s;
    }
    // The ingredient lines the detail pane shows, one text per line.
    static QStringList shownLines(const FrmSearchandDisplay &s)
    {
        // Cells are trimmed and joined with a bar, which lets the lines shown before and after the
        // round trip be compared as plain text.
        QStringList lines;
        const auto &m = s.ingredientModel();
        for (int r = 0; r < m.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m.columnCount(); ++c)
                cells << m.index(r, c).data().toString().trimmed();
            lines << cells.join(u'|');
        }
        return lines;
    }

    ProgramGlobals globals;
    RecipeWindowFactories factories;
    // Guarded pointers, because a window may delete itself when closed.
    QList<QPointer<QWidget>> shown;
    int imports = 0;
};

} // namespace

TEST_F(EverydayJourney, ImportFindChangePrintExportImportFind)
{
    ScriptedAnswerer user;
    importThroughWizard(
        QStringLiteral(TELLARON_FIXTURES "/import/mm-cp850.mmf"), QStringLiteral("1"));

    // Found in the search window and opened.
    auto s = find(QStringLiteral("RÄUCHERLACHS"));
    // The word was typed in capitals and the recipe has small letters, so the hit also shows that
    // the search ignores case, even for the umlaut.
    ASSERT_EQ(s->resultModel().rowCount(), 1);
    // The click opens the recipe through showWindow, which adds the window to shown; the loop
    // below picks it out by its type.
    s->ui->cmdNewFullEdit_0->click();
    editor::ui::FrmMenuData *w = nullptr;
    for (const QPointer<QWidget> &shownWindow : std::as_const(shown))
        if (auto *recipeWindow = qobject_cast<editor::ui::FrmMenuData *>(shownWindow.data()))
            w = recipeWindow;
    ASSERT_NE(w, nullptr);
    const qint32 id = w->RezNummer();
    ASSERT_GT(id, 0);

    // One line and the preparation changed, then saved.
    ClIngredient *salmon = nullptr;
    // Ingredients are numbered from 1 up to and including IngredCount.
    for (qint32 i = 1; i <= w->Recipe().IngredCount(); ++i)
        if (w->Recipe().Ingredient(i)->Ingredient().contains(QStringLiteral("Räucherlachs")))
            salmon = w->Recipe().Ingredient(i);
    ASSERT_NE(salmon, nullptr);
    // The pointer leads into the recipe held by the window, so these changes are what
    // cmdApply_Click saves.
    salmon->setMenge(Currency(150));
    salmon->setVerarbeitung(QStringLiteral("in Scheiben"));
    auto *preparation = child<QTextEdit>(w, "tbZubereitung");
    preparation->setPlainText(
        preparation->toPlainText() + QStringLiteral("\nMit Zitronenspalten servieren."));
    // The answer has to be waiting before the save, because the question comes up while
    // cmdApply_Click is still running.
    user.answer(vbYes); // it belongs to no cookbook besides the base one
    w->cmdApply_Click(0);
    ASSERT_TRUE(w->SaveOk());

    // "Drucken" in the recipe window: the dialog prints to a PDF file.
    const QString pdf = path(QStringLiteral("journey.pdf"));
    bool dialogSeen = false;
    QTimer driver;
    driver.setInterval(5);
    // The print dialog is modal, so the click on cmdDrucken does not return until it closes. The
    // timer keeps firing in the dialog's own event loop and operates it from there.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<exporting::ui::FrmPrint *>(QApplication::activeModalWidget());
        // Further ticks can arrive while printing runs; the flag is set before the click, so the
        // dialog is started just once.
        if (!dialog || dialogSeen)
            return;
        dialogSeen = true;
        EXPECT_EQ(dialog->RecipeIDList(), QString::number(id));
        // Starting the print asks for the file name, so the path is queued first.
        user.answerText(pdf);
        dialog->controls().cmdStart->click();
    });
    // Must run before the click below, which blocks until the dialog is gone.
    driver.start();
    child<QPushButton>(w, "cmdDrucken")->click();
    driver.stop();
    ASSERT_TRUE(dialogSeen);
    const QString printed = PdfText(pdf, false);
    EXPECT_TRUE(printed.contains(QStringLiteral("Smørrebrød mit Räucherlachs")));
    EXPECT_TRUE(printed.contains(QStringLiteral("150"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("in Scheiben"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("Zitronenspalten"))) << printed.toStdString();

    // What the search window shows of the saved recipe.
    auto saved = find(QStringLiteral("Räucherlachs"));
    ASSERT_EQ(saved->resultModel().rowCount(), 1);
    // Copied as text now, since this window is freed before the second import.
    const QStringList lines = shownLines(*saved);
    EXPECT_TRUE(lines.join(u'\n').contains(QStringLiteral("in Scheiben")));
    w->close();

    // Exported to Meal-Master.
    const QString exported = path(QStringLiteral("journey.mmf"));
    {
        // The calls follow a fixed order: open the file, write the recipe, end the list, close.
        // The file has to be finished before the wizard copies it.
        clsRecipeExport e;
        ASSERT_TRUE(e.CompleteInit(1, nullptr, exported, false)) << e.LastError().toStdString();
        bool ok = false;
        e.ExportRecipe(id, 2, ok);
        EXPECT_TRUE(ok);
        e.ExportMenuListEnd();
        ASSERT_TRUE(e.MediaClose(QString())) << e.LastError().toStdString();
    }

    // Imported into a new database and found with the same lines.
    s.reset();
    // Both search windows are freed before the work database is exchanged, so neither is left
    // showing the old one.
    saved.reset();
    openWork(makeWorkDatabase(QStringLiteral("second.db")));
    // The new database must be empty, or the recipe found below might not come from the import.
    ASSERT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF")).toInt(), 0);
    importThroughWizard(exported, QStringLiteral("1"));
    auto again = find(QStringLiteral("Räucherlachs"));
    ASSERT_EQ(again->resultModel().rowCount(), 1);
    // The changed amount and the words "in Scheiben" must survive export and import. On failure
    // the exported file is shown as Latin-1, which has a character for each byte.
    EXPECT_EQ(shownLines(*again).join(u'\n').toStdString(), lines.join(u'\n').toStdString())
        << QString::fromLatin1(testing_support::readFile(exported)).toStdString();
    EXPECT_TRUE(again->ui->tbAnweisung->toPlainText().contains(QStringLiteral("Zitronenspalten")));
    // A leftover answer would mean that a question the journey expects was not asked.
    EXPECT_EQ(user.pending(), 0);
}
