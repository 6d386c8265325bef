// The weekly plan printed through the print dialog as a user does: the plan handed in by the
// menu manager, a card language chosen, "Druckstart >>" clicked and the PDF read back; and the
// cut question, whose "Ja" discards the page without a file or an error message.
#include "export/WeeklyPlanPrint.h"
#include "common/GoldenFile.h"
#include "common/PdfText.h"
#include "common/ProgramGlobals.h"
#include "common/ScaledScreen.h"
#include "common/ScriptedAnswerer.h"
#include "editor/ui/UserInput.h"
#include "export/ExportHooks.h"
#include "export/ui/FrmExport.h"
#include "export/ui/FrmPrint.h"
#include "menus/ClMenu.h"
#include "menus/MenuExport.h"
#include "platform/printing/ui/Printers.h"
#include "recipes/ClRecipe.h"
#include "recipes/RecipeDbFixture.h"
#include "weeklyplan/PlanPrintPage.h"
#include "weeklyplan/clWPLanguage.h"

#include "ui_FrmPrint.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QThread>

using namespace interaction;
using exporting::ui::FrmPrint;
using testing_support::matchesGolden;
using testing_support::PdfText;
using testing_support::placeOnScreen;
using testing_support::runScaled;
using testing_support::ScriptedAnswerer;

namespace {

// Files a printout left beside its PDF file (a temporary one it did not clear away).
QStringList writtenBeside(const QString &file)
{
    const QFileInfo info(file);
    return QDir(info.path())
        .entryList({info.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
}

class PlanPrintDialog : public testing_support::RecipeDbFixture {
protected:
    void SetUp() override
    {
        RecipeDbFixture::SetUp();
        openWork(work);
        ASSERT_NE(database::WorkDatabase(), nullptr);
        globals = programGlobals();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        printing::printerSource().systemPrinters = [] { return QList<printing::PrinterEntry> {}; };
        printing::printerSource().defaultName = [] { return QString(); };
        printing::ResetCurrentPrinter();
        // As the program wires them at start-up.
        exporting::exportHooks().LoadMenu = menus::LoadExportMenu;
        exporting::ui::printDialogHooks().cardLanguageNames
            = [] { return clWPLanguage().LanguageNames(); };
        exporting::ui::printDialogHooks().printWeeklyPlan = weeklyplan::PrintPlanPage;
        SaveSetting(QStringLiteral("WPLanguage"), QStringLiteral("Language1"),
            QStringLiteral("Deutsch,Wochenmenükarte,Montag,Dienstag,Mittwoch,Donnerstag,Freitag,"
                           "Samstag,Sonntag"),
            true);
        SaveSetting(QStringLiteral("WPLanguage"), QStringLiteral("Language2"),
            QStringLiteral("English,Weekly menu,Monday,Tuesday,Wednesday,Thursday,Friday,"
                           "Saturday,Sunday"),
            true);
    }
    void TearDown() override
    {
        programGlobals() = globals;
        exporting::exportHooks() = exporting::ExportHooks {};
        exporting::ui::printDialogHooks() = exporting::ui::PrintDialogHooks {};
        printing::printerSource() = printing::PrinterSource {};
        printing::ResetCurrentPrinter();
        RecipeDbFixture::TearDown();
    }

    // A recipe for four; with grams, of that much flour.
    qint32 recipe(const QString &title, qint32 grams = 0)
    {
        ClRecipe r;
        r.setTitle(title);
        r.setYield(4);
        r.setYieldUnitIndex(1);
        if (grams > 0) {
            ClIngredient line;
            line.setEinheitID(1);
            line.setMenge(Currency(grams));
            line.setIngredient(QStringLiteral("Mehl"));
            r.IngredAdd(line, 0);
        }
        EXPECT_TRUE(r.Save()) << r.LastErrorText().toStdString();
        return r.id();
    }

    // A five-day plan from Monday 2 March 2026: soup and main course priced, the dessert level
    // without courses; two courses share a cell, one is a comment line.
    qint32 storedPlan(qint32 extraSides = 0)
    {
        ClMenu plan;
        plan.SetDB(db());
        plan.CreateNewWP(QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
        plan.setWPDayCount(5);
        plan.setWPLevelText(1, QStringLiteral("Tagessuppe"));
        plan.setWPLevelPrice(1, Currency::fromRaw(35000));
        plan.setWPLevelText(2, QStringLiteral("Tagesteller 1"));
        plan.setWPLevelPrice(2, Currency::fromRaw(98000));
        plan.setWPLevelText(3, QStringLiteral("Tagesdessert"));
        plan.setWPLevelPrice(3, Currency());
        const auto place = [&](qint32 recipeId, const QString &text, qint32 day, qint32 level) {
            const qint32 i = plan.CourseAdd(recipeId, false, text);
            ASSERT_GT(i, 0);
            plan.setWPDay(i, day);
            plan.setWPLevel(i, level);
        };
        place(recipe(QStringLiteral("Kürbissuppe mit Kernöl")), {}, 1, 1);
        place(recipe(QStringLiteral("Rinderroulade mit Rotkohl und Klößen nach Art des Hauses")),
            {}, 1, 2);
        place(recipe(QStringLiteral("Gurkensalat")), {}, 1, 2);
        place(0, QStringLiteral("Kartoffelsuppe (vegetarisch), Brot"), 2, 1);
        place(recipe(QStringLiteral("Linsensuppe")), {}, 5, 1);
        place(recipe(QStringLiteral("Forelle Müllerin")), {}, 5, 2);
        for (qint32 i = 0; i < extraSides; ++i)
            place(0, QStringLiteral("Beilage %1").arg(i + 1), 3, 2);
        EXPECT_TRUE(plan.Save()) << plan.LastErrorText().toStdString();
        return plan.id();
    }

    ProgramGlobals globals;
};

} // namespace

// The plan in its second card language: English title and weekdays, the range Monday to
// Friday, two level columns with their prices, the shared cell bold first.
TEST_F(PlanPrintDialog, PrintsThePlanInTheSecondCardLanguage)
{
    ScriptedAnswerer answers;
    const qint32 id = storedPlan();
    FrmPrint w;
    w.AddMenuID(QString::number(id));
    ASSERT_EQ(w.controls().lbPrintMode->currentItem()->text(), QStringLiteral("Wochenplan"));
    ASSERT_EQ(w.controls().lbWPLang->count(), 2);
    EXPECT_EQ(w.controls().lbWPLang->currentText(), QStringLiteral("Deutsch"));
    w.controls().lbWPLang->setCurrentIndex(1);
    const QString file = path(QStringLiteral("plan.pdf"));
    answers.answerText(file);
    w.controls().cmdStart->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(answers.asked().size(), 1); // only the file name
    // Offered under the plan's name, not its first recipe's, in the user's files folder.
    EXPECT_EQ(answers.last().title, QStringLiteral("Ausdruck als PDF-Datei speichern"));
    EXPECT_EQ(answers.last().defaultValue,
        QDir::toNativeSeparators(
            QDir::home().filePath(QStringLiteral("Wochenplan 2026-03-02.pdf"))))
        << answers.last().defaultValue.toStdString();
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(writtenBeside(file), QStringList());
    EXPECT_TRUE(
        matchesGolden(PdfText(file, true).toUtf8(), QStringLiteral("export/weekly-plan-page.txt")));
}

// A plan of five days filled on its Monday only: the head names the plan's own week and every
// day of it has its row, not only the filled one.
TEST_F(PlanPrintDialog, APlanFilledOnOneDayIsHeadedWithItsOwnWeek)
{
    ClMenu plan;
    plan.SetDB(db());
    plan.CreateNewWP(QDateTime(QDate(2026, 12, 21), QTime(0, 0)));
    plan.setWPDayCount(5);
    plan.setWPLevelText(1, QStringLiteral("Tagessuppe"));
    const qint32 i = plan.CourseAdd(recipe(QStringLiteral("Kürbissuppe")), false, QString());
    plan.setWPDay(i, 1);
    plan.setWPLevel(i, 1);
    ASSERT_TRUE(plan.Save()) << plan.LastErrorText().toStdString();

    ScriptedAnswerer answers;
    FrmPrint w;
    w.AddMenuID(QString::number(plan.id()));
    const QString file = path(QStringLiteral("woche.pdf"));
    answers.answerText(file);
    w.controls().cmdStart->click();
    const QString text = PdfText(file, true);
    EXPECT_TRUE(text.contains(QStringLiteral("21.12.2026 - 25.12.2026"))) << text.toStdString();
    for (const char *day : {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag"})
        EXPECT_EQ(text.count(QString::fromUtf8(day)), 1) << day;
    EXPECT_FALSE(text.contains(QStringLiteral("Samstag")));
}

// The recipes of a menu or a weekly plan printed as recipes ("Standardausdruck"): a menu's
// course for twelve prints the recipe for twelve, a plan prints it for one person. Each time
// the amounts follow the portions; a plan's recipe used to say one portion over the amounts
// of four, and a menu's course printed for the recipe's own four.
TEST_F(PlanPrintDialog, RecipesOfAMenuOrPlanPrintForTheirPortions)
{
    const struct {
        bool plan;
        const char *portions;
        const char *amount;
    } cases[] = {{false, "12 Portionen", "1500 Gramm"}, {true, "1 Portionen", "125 Gramm"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.plan ? "plan" : "menu");
        const qint32 spaetzle = recipe(QStringLiteral("Käsespätzle"), 500);
        ClMenu menu;
        menu.SetDB(db());
        if (c.plan) {
            menu.CreateNewWP(QDateTime(QDate(2026, 12, 28), QTime(0, 0)));
            menu.setWPDayCount(7);
            menu.setWPLevelText(1, QStringLiteral("Tagesteller 1"));
        } else {
            menu.setTitle(QStringLiteral("Weihnachtsmenü"));
        }
        const qint32 course = menu.CourseAdd(spaetzle, false, QString());
        ASSERT_GT(course, 0);
        if (c.plan) {
            menu.setWPDay(course, 7);
            menu.setWPLevel(course, 1);
        } else {
            menu.setCourseYield(course, 12);
        }
        ASSERT_TRUE(menu.Save()) << menu.LastErrorText().toStdString();

        ScriptedAnswerer answers;
        FrmPrint w;
        w.AddMenuID(QString::number(menu.id()));
        w.show();
        QApplication::processEvents();
        QListWidget *modes = w.controls().lbPrintMode;
        const auto found = modes->findItems(QStringLiteral("Standardausdruck"), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        testing_support::clickAt(modes->viewport(), modes->visualItemRect(found.first()).center());
        QApplication::processEvents();
        ASSERT_EQ(modes->currentItem(), found.first());
        const QString file = path(
            c.plan ? QStringLiteral("plan-recipes.pdf") : QStringLiteral("menu-recipes.pdf"));
        answers.answerText(file);
        w.controls().cmdStart->click();
        const QString text = PdfText(file, false);
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.portions))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.amount))) << text.toStdString();
    }
}

// A plan that does not fit asks; "Ja" discards the page: no file, no half-written part, no
// error message, and the window closes as after any run. "Nein" keeps what fitted.
TEST_F(PlanPrintDialog, ACancelAtTheCutQuestionDiscardsThePage)
{
    const qint32 id = storedPlan(70);
    for (const MsgBoxResult choice : {vbYes, vbNo}) {
        ScriptedAnswerer answers;
        FrmPrint w;
        w.AddMenuID(QString::number(id));
        const QString file
            = path(choice == vbYes ? QStringLiteral("cut-yes.pdf") : QStringLiteral("cut-no.pdf"));
        answers.answerText(file).answer(choice);
        w.controls().cmdStart->click();
        EXPECT_EQ(answers.pending(), 0);
        ASSERT_EQ(answers.asked().size(), 2);
        EXPECT_EQ(answers.last().text, exporting::PlanCutQuestion());
        EXPECT_EQ(w.result(), QDialog::Accepted);
        EXPECT_EQ(writtenBeside(file), QStringList());
        EXPECT_EQ(QFile::exists(file), choice == vbNo);
        if (choice == vbNo) {
            EXPECT_TRUE(PdfText(file).contains(QStringLiteral("Beilage 1")));
        }
    }
}

// "Abbruch" while the page is drawn discards it too: no file, no message.
TEST_F(PlanPrintDialog, AbbruchWhileThePageIsDrawnWritesNoFile)
{
    ScriptedAnswerer answers;
    FrmPrint w;
    w.AddMenuID(QString::number(storedPlan()));
    exporting::ui::printDialogHooks().printWeeklyPlan
        = [&w](printing::PrintCanvas &printer, qint32 menuId, qint32 language,
              const std::function<void()> &coursePrinted) {
              return weeklyplan::PrintPlanPage(printer, menuId, language, [&] {
                  w.controls().cmdCancel->click();
                  coursePrinted();
              });
          };
    const QString file = path(QStringLiteral("abbruch.pdf"));
    answers.answerText(file);
    w.controls().cmdStart->click();
    EXPECT_EQ(answers.asked().size(), 1);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(writtenBeside(file), QStringList());
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

// Pictures of the dialog in weekly-plan mode and of the printed page for a look by eye:
// skipped unless TELLARON_SCREENSHOTS names a folder (run under a display with
// "-platform xcb", QT_SCALE_FACTOR=2 for 200 %). The page is left there as PDF and PNG.
TEST_F(PlanPrintDialog, Screenshots)
{
    if (qEnvironmentVariableIsEmpty("TELLARON_SCREENSHOTS"))
        GTEST_SKIP() << "set TELLARON_SCREENSHOTS to a folder to take the pictures";
    const QDir shots(qEnvironmentVariable("TELLARON_SCREENSHOTS"));
    ScriptedAnswerer answers;
    FrmPrint w;
    w.AddMenuID(QString::number(storedPlan()));
    w.controls().lbWPLang->setCurrentIndex(1);
    w.show();
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
    w.grab().save(shots.filePath(QStringLiteral("FrmPrint-weekly-plan.png")));
    const QString pdf = shots.filePath(QStringLiteral("weekly-plan-page.pdf"));
    answers.answerText(pdf);
    w.controls().cmdStart->click();
    ASSERT_TRUE(QFile::exists(pdf));
}

// Run by the test below in a process of its own under QT_SCALE_FACTOR=2 (the factor is fixed
// for a process): the plan's print and export dialogs as the menu manager opens them.
TEST_F(PlanPrintDialog, DISABLED_OnAScaledScreen)
{
    ScriptedAnswerer answers;
    const QString id = QString::number(storedPlan());
    FrmPrint print;
    print.AddMenuID(id);
    std::printf("%s\n", qPrintable(placeOnScreen(print, print.controls().cmdStart)));
    const QString file = path(QStringLiteral("scaled.pdf"));
    answers.answerText(file);
    print.controls().cmdStart->click();
    std::printf("printed %s\n", QFile::exists(file) ? "yes" : "no");
    FrmExport exporting;
    exporting.AddMenuID(id);
    std::printf("%s\n",
        qPrintable(placeOnScreen(exporting, exporting.findChild<QPushButton *>("cmdCancel"))));
}

// At 200 % on a small screen the plan's print dialog reached past the screen's right edge:
// "Druckstart >>" and the export dialog's "Abbruch" were cut off. They scroll and fit now.
TEST_F(PlanPrintDialog, DialogsFitAScaledScreen)
{
    const QString out = runScaled(QStringLiteral("PlanPrintDialog.DISABLED_OnAScaledScreen"), 2);
    for (const char *line : {"Wochenplan drucken inside yes reachable yes", "printed yes",
             "Wochenplanexport inside yes reachable yes"})
        EXPECT_TRUE(out.contains(QString::fromUtf8(line))) << line << "\n" << out.toStdString();
}
