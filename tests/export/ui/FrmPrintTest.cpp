// The print dialog used as a user would: recipes handed in by the opening windows, mode,
// copies and yields set, "Druckstart >>" clicked, and the printed PDF read back.
#include "export/ui/FrmPrint.h"

#include "common/AppContext.h"
#include "common/ModalWindow.h"
#include "common/PdfText.h"
#include "common/ProgramGlobals.h"
#include "common/ScaledScreen.h"
#include "common/ScreenRoom.h"
#include "common/ScriptedAnswerer.h"
#include "editor/ui/UserInput.h"
#include "export/ExportHooks.h"
#include "export/RecipePrint.h"
#include "platform/clock/Clock.h"
#include "platform/printing/ui/Printers.h"
#include "recipes/ClIngredient.h"
#include "recipes/ClRecipe.h"
#include "recipes/ClUnit.h"
#include "recipes/RecipeDbFixture.h"
#include "recipes/clsRecipeUnit.h"

#include "ui_FrmPrint.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

#include <cstdio>

using namespace interaction;
using exporting::ui::FrmPrint;
using testing_support::PdfText;
using testing_support::ScriptedAnswerer;

namespace {

class PrintDialog : public testing_support::RecipeDbFixture {
protected:
    void SetUp() override
    {
        RecipeDbFixture::SetUp();
        openWork(work);
        ASSERT_NE(database::WorkDatabase(), nullptr);
        appContext().VersionText = QStringLiteral("v2.10.134");
        globals = programGlobals();
        // No printer on the machine: only the PDF file printer.
        printing::printerSource().systemPrinters = [] { return QList<printing::PrinterEntry> {}; };
        printing::printerSource().defaultName = [] { return QString(); };
        printing::ResetCurrentPrinter();
    }
    void TearDown() override
    {
        programGlobals() = globals;
        exporting::exportHooks() = exporting::ExportHooks {};
        exporting::ui::printDialogHooks() = exporting::ui::PrintDialogHooks {};
        printing::printerSource() = printing::PrinterSource {};
        printing::ResetCurrentPrinter();
        appContext() = AppContext {};
        RecipeDbFixture::TearDown();
    }

    qint32 makeRecipe(const QString &title, qint32 yield = 2, qint32 grams = 100)
    {
        ClRecipe r;
        r.setTitle(title);
        r.setYield(yield);
        r.setYieldUnitIndex(1);
        r.setZubereitung(QStringLiteral("Alles mischen."));
        ClIngredient l;
        l.setEinheitID(1);
        l.setMenge(Currency(grams));
        l.setIngredient(QStringLiteral("Mehl"));
        r.IngredAdd(l, 0);
        EXPECT_TRUE(r.Save()) << r.LastErrorText().toStdString();
        return r.id();
    }

    // A recipe whose one line is the recipe base, used as an ingredient.
    static qint32 makeRecipeUsing(const QString &title, qint32 yield, qint32 base)
    {
        ClRecipe r;
        r.setTitle(title);
        r.setYield(yield);
        ClIngredient line;
        line.setIngredient(QStringLiteral("Mürbeteig"));
        line.setIsRecipeID(base);
        r.IngredAdd(line, 0);
        EXPECT_TRUE(r.Save()) << r.LastErrorText().toStdString();
        return r.id();
    }

    static void chooseMode(FrmPrint &w, const QString &name)
    {
        const auto found = w.controls().lbPrintMode->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        w.controls().lbPrintMode->setCurrentItem(found.first());
    }
    static void addLine(ClRecipe &r, qint32 unit, Currency amount, const QString &text,
        const QString &processing = QString())
    {
        ClIngredient l;
        l.setEinheitID(unit);
        l.setMenge(amount);
        l.setIngredient(text);
        l.setVerarbeitung(processing);
        r.IngredAdd(l, 0);
    }
    // A click on the mode's entry in the shown window.
    static void clickMode(FrmPrint &w, const QString &name)
    {
        QApplication::processEvents();
        QListWidget *modeList = w.controls().lbPrintMode;
        const auto found = modeList->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        testing_support::clickAt(
            modeList->viewport(), modeList->visualItemRect(found.first()).center());
        QApplication::processEvents();
        ASSERT_EQ(modeList->currentItem(), found.first());
    }
    static QStringList modes(FrmPrint &w)
    {
        QStringList out;
        for (int i = 0; i < w.controls().lbPrintMode->count(); ++i)
            out << w.controls().lbPrintMode->item(i)->text() + u'='
                    + w.controls().lbPrintMode->item(i)->data(Qt::UserRole).toString();
        return out;
    }
    // Runs the job to a PDF file and returns its text.
    QString printToPdf(FrmPrint &w, ScriptedAnswerer &answers, const QString &name)
    {
        const QString file = path(name + QStringLiteral(".pdf"));
        answers.answerText(file);
        w.controls().cmdStart->click();
        EXPECT_TRUE(QFile::exists(file)) << name.toStdString();
        return PdfText(file, false);
    }

    // A click on the yield of the scaling list's row, the text typed over it and Enter.
    static void editYield(FrmPrint &w, int row, const QString &text)
    {
        QTreeView *list = w.controls().lbRezScaleList;
        const QRect cell = list->visualRect(w.ScaleList().index(row, 0));
        ASSERT_FALSE(cell.isEmpty()) << "row " << row << " is not shown";
        testing_support::clickAt(list->viewport(), cell.center());
        QApplication::processEvents();
        QWidget *editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(editor, list) << "no editor opened in row " << row;
        testing_support::pressKey(editor, Qt::Key_A, Qt::ControlModifier);
        testing_support::typeText(editor, text);
        testing_support::pressKey(editor, Qt::Key_Return);
        QApplication::processEvents();
    }

    ProgramGlobals globals;
};

} // namespace

// Ids are taken once each, in order of arrival, whatever the opening windows hand in.
TEST_F(PrintDialog, RecipeIdsAreTakenOnceInOrder)
{
    const std::pair<QStringList, const char *> cases[] = {
        {{QStringLiteral("12,57,12,0,-3,57")}, "12,57"},
        {{QStringLiteral("12"), QStringLiteral("12,57")}, "12,57"},
        {{QStringLiteral("4.4,x,9")}, "4,9"},
        {{QString()}, ""},
    };
    ScriptedAnswerer answers;
    for (const auto &[calls, expected] : cases) {
        FrmPrint w;
        for (const QString &ids : calls)
            w.AddRecipeID(ids);
        EXPECT_EQ(w.RecipeIDList(), QString::fromUtf8(expected)) << calls.join('|').toStdString();
        EXPECT_EQ(
            w.RecipeCount(), w.RecipeIDList().isEmpty() ? 0 : w.RecipeIDList().count(u',') + 1);
    }
}

// The modes the engine names, the print right for each of them, and the scaling list that only
// the recipe layouts use.
TEST_F(PrintDialog, ModesFollowThePrintRight)
{
    ScriptedAnswerer answers;
    const qint32 id = makeRecipe(QStringLiteral("Apfelkuchen"));
    const std::pair<qint32, bool> users[] = {{0, false}, {128, true}, {1, true}, {64, false}};
    for (const auto &[rights, allowed] : users) {
        programGlobals().User = {QStringLiteral("eva"), rights};
        FrmPrint w;
        w.AddRecipeID(QString::number(id));
        EXPECT_EQ(w.controls().lbPrintMode->count() > 0, allowed) << rights;
        EXPECT_EQ(w.controls().cmdStart->isEnabled(), allowed) << rights;
        // A user without the right is told which one he lacks.
        EXPECT_EQ(w.controls().lblNoRight->isHidden(), allowed) << rights;
        if (!allowed) {
            EXPECT_EQ(w.controls().lblNoRight->text(),
                "Drucken nicht möglich: Ihnen fehlt das Recht \"Rezepte drucken\".");
        }
    }
    programGlobals().User = {};
    FrmPrint w;
    w.AddRecipeID(QString::number(id));
    EXPECT_EQ(modes(w),
        QStringList({QStringLiteral("Standardausdruck=0"), QStringLiteral("Arbeitsrezept=1"),
            QStringLiteral("Rezeptliste=10")}));
    EXPECT_EQ(w.controls().lbPrintMode->currentRow(), 0);
    chooseMode(w, QStringLiteral("Rezeptliste"));
    EXPECT_EQ(w.PrintMode(), 10);
    EXPECT_FALSE(w.controls().lbRezScaleList->isEnabled());
    chooseMode(w, QStringLiteral("Arbeitsrezept"));
    EXPECT_TRUE(w.controls().lbRezScaleList->isEnabled());
}

// Without a printer the dialog offers the PDF file printer, says so, and can start.
TEST_F(PrintDialog, WithoutPrinterItPrintsToPdfAndSaysSo)
{
    ScriptedAnswerer answers;
    FrmPrint w;
    w.AddRecipeID(QString::number(makeRecipe(QStringLiteral("Apfelkuchen"))));
    ASSERT_EQ(w.controls().lbPrinter->count(), 2);
    EXPECT_EQ(w.controls().lbPrinter->currentText(), QStringLiteral("PDF-Datei"));
    EXPECT_EQ(w.controls().lbPrinter->itemText(1), QStringLiteral("Druckvorschau"));
    EXPECT_FALSE(w.controls().lblNoPrinter->isHidden());
    EXPECT_TRUE(w.controls().lblNoPrinter->text().contains(QStringLiteral("PDF")));
    EXPECT_TRUE(w.controls().cmdStart->isEnabled());

    printing::printerSource().systemPrinters = [] {
        return QList<printing::PrinterEntry> {{QStringLiteral("Laser"), QStringLiteral("LPT1:"),
            QStringLiteral("HP LaserJet"), false}};
    };
    FrmPrint withPrinter;
    EXPECT_EQ(withPrinter.controls().lbPrinter->count(), 3);
    EXPECT_EQ(withPrinter.controls().lbPrinter->currentText(), QStringLiteral("Laser"));
    EXPECT_TRUE(withPrinter.controls().lblNoPrinter->isHidden());
}

// A utensil deleted from the lexicon keeps its recipe links (they have no name any more): the
// printout lists the utensils that are still there, without a gap.
TEST_F(PrintDialog, UtensilsGoneFromTheLexiconLeaveNoGap)
{
    ScriptedAnswerer answers;
    const qint32 id = makeRecipe(QStringLiteral("Pfannengericht"));
    dao::Database &db = *database::WorkDatabase();
    db.Execute(QStringLiteral("INSERT INTO T_INFO_KEY (ID, KEYTYPE, KEY, SprachCode) VALUES "
                              "(7101, 2, 'Wok', 1), (7103, 2, 'Sieb', 1)"));
    for (const qint32 tool : {7101, 7102, 7103})
        db.Execute(QStringLiteral("INSERT INTO T_REZ_GERAET (RezID, GeraetID) VALUES (%1, %2)")
                       .arg(id)
                       .arg(tool));
    programGlobals().Settings.PrintSimple |= recipeprint::kUtensils;
    FrmPrint w;
    w.AddRecipeID(QString::number(id));
    const QString text = printToPdf(w, answers, QStringLiteral("geraete")).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("Wok, Sieb"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral(", ,"))) << text.toStdString();
}

// The preview shows the job's pages; its print button prints them on the current printer, here
// the PDF file printer, which asks for its file. The window closes after it.
TEST_F(PrintDialog, PreviewShowsThePagesAndPrintsThem)
{
    ScriptedAnswerer answers;
    const QString file = path(QStringLiteral("vorschau.pdf"));
    answers.answerText(file);
    int pagesShown = 0;
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, [&] {
        QWidget *box = QApplication::activeModalWidget();
        auto *pages = box ? box->findChild<QPrintPreviewWidget *>() : nullptr;
        if (!pages || !box->isVisible())
            return;
        press.stop();
        pagesShown = pages->pageCount();
        for (QToolBar *tools : box->findChildren<QToolBar *>())
            for (QAction *action : tools->actions())
                if (action->text() == QStringLiteral("&Drucken ...")) {
                    action->trigger();
                    return;
                }
        ADD_FAILURE() << "no print button";
        box->close();
    });
    press.start(10);
    FrmPrint w;
    w.AddRecipeID(QString::number(makeRecipe(QStringLiteral("Apfelkuchen"), 2, 100)));
    w.lbRezScaleList_ItemClick(0);
    w.ScaleList().item(0, 0)->setText(QStringLiteral("4"));
    w.controls().lbPrinter->setCurrentIndex(w.controls().lbPrinter->findText("Druckvorschau"));
    w.controls().cmdStart->click();
    EXPECT_EQ(pagesShown, 1);
    ASSERT_EQ(answers.asked().size(), 1);
    EXPECT_EQ(answers.asked().first().kind, QuestionKind::SaveFile);
    const QString text = PdfText(file, false);
    EXPECT_TRUE(text.contains(QStringLiteral("4 Portionen"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("200 Gramm"))) << text.toStdString();
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

// The copies box keeps 1 to 99 and the number lasts into the next print window.
TEST_F(PrintDialog, CopiesAreKeptBetweenOneAndNinetyNine)
{
    const std::pair<const char *, const char *> cases[]
        = {{"0", "1"}, {"150", "99"}, {"abc", "1"}, {"3", "3"}, {"2,6", "2"}};
    for (const auto &[typed, shown] : cases) {
        FrmPrint w;
        w.controls().tbCopyAnz->setText(QString::fromUtf8(typed));
        w.tbCopyAnz_LostFocus();
        EXPECT_EQ(w.controls().tbCopyAnz->text(), QString::fromUtf8(shown)) << typed;
    }
    FrmPrint next;
    EXPECT_EQ(next.controls().tbCopyAnz->text(), QStringLiteral("2"));
    EXPECT_EQ(programGlobals().PrintCopies, 2);
}

// A yield edited in the list is printed; a recipe left at its own yield is printed unchanged.
TEST_F(PrintDialog, EditedYieldIsPrinted)
{
    ScriptedAnswerer answers;
    const qint32 cake = makeRecipe(QStringLiteral("Apfelkuchen"), 2, 100);
    const qint32 soup = makeRecipe(QStringLiteral("Zwiebelsuppe"), 2, 300);
    FrmPrint w;
    w.AddRecipeID(QStringLiteral("%1,%2").arg(cake).arg(soup));
    ASSERT_EQ(w.ScaleList().rowCount(), 2);
    EXPECT_EQ(w.ScaleList().item(0, 0)->text(), QStringLiteral("2"));
    EXPECT_EQ(w.ScaleList().item(0, 2)->text(), QStringLiteral("Apfelkuchen"));
    w.lbRezScaleList_ItemClick(0);
    w.ScaleList().item(0, 0)->setText(QStringLiteral("4"));
    EXPECT_EQ(w.Entry(1).scale, Currency(4));
    EXPECT_EQ(w.ScaleList().item(0, 0)->text(), QStringLiteral("4"));
    w.lbRezScaleList_ItemClick(1);
    w.ScaleList().item(1, 0)->setText(QStringLiteral("viele"));
    EXPECT_EQ(w.Entry(2).scale, Currency(0)) << "an unreadable yield prints unscaled";

    const QString text = printToPdf(w, answers, QStringLiteral("scaled"));
    const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Apfelkuchen")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("4 Portionen")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("200 Gramm")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("2 Portionen")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("300 Gramm")));
    EXPECT_EQ(answers.pending(), 0);
}

// A paragraph the cook indented in the preparation prints indented by as much as it says, in
// every recipe of the print.
TEST_F(PrintDialog, IndentedPreparationPrintsIndented)
{
    ScriptedAnswerer answers;
    const struct {
        QString title, first, indented;
    } cases[] = {
        {QStringLiteral("Apfelkuchen"), QStringLiteral("Links"), QStringLiteral("Eingezogen")},
        {QStringLiteral("Birnenkuchen"), QStringLiteral("Anfang"), QStringLiteral("Eingerückt")},
    };
    FrmPrint w;
    for (const auto &c : cases) {
        const qint32 id = makeRecipe(c.title);
        ClRecipe r;
        ASSERT_TRUE(r.LoadByID(id));
        // The second paragraph is indented by two inches (2880 twips).
        r.setZubereitung(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 %1 beginnt."
                                        "\\par\\pard\\li2880 %2 weiter.\\par}")
                             .arg(c.first, c.indented));
        ASSERT_TRUE(r.Save()) << r.LastErrorText().toStdString();
        w.AddRecipeID(QString::number(id));
    }
    const QString file = path(QStringLiteral("einzug.pdf"));
    answers.answerText(file);
    w.controls().cmdStart->click();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        const double left = testing_support::PdfWordLeft(file, c.first);
        const double indented = testing_support::PdfWordLeft(file, c.indented);
        ASSERT_GE(left, 0.0) << PdfText(file).toStdString();
        ASSERT_GE(indented, 0.0);
        EXPECT_NEAR(indented - left, 144.0, 2.0);
    }
}

// The yield is changed where the user clicks: the first click into the list edits the row
// under the mouse (not the first row), and so does every later click.
TEST_F(PrintDialog, ClickedRowsYieldIsEdited)
{
    const qint32 cake = makeRecipe(QStringLiteral("Apfelkuchen"), 2, 100);
    const qint32 roast = makeRecipe(QStringLiteral("Sauerbraten"), 4, 1000);
    const qint32 soup = makeRecipe(QStringLiteral("Zwiebelsuppe"), 2, 300);
    FrmPrint w;
    w.AddRecipeID(QStringLiteral("%1,%2,%3").arg(cake).arg(roast).arg(soup));
    w.show();
    w.activateWindow();
    QApplication::processEvents();
    ASSERT_TRUE(w.isActiveWindow());
    struct Step {
        int row;
        const char *text;
        Currency cake, roast, soup;
    };
    const Step steps[] = {
        {1, "6", Currency(2), Currency(6), Currency(2)},
        {2, "5", Currency(2), Currency(6), Currency(5)},
        {0, "8", Currency(8), Currency(6), Currency(5)},
    };
    for (const Step &s : steps) {
        editYield(w, s.row, QString::fromLatin1(s.text));
        EXPECT_EQ(w.Entry(1).scale, s.cake) << "after row " << s.row;
        EXPECT_EQ(w.Entry(2).scale, s.roast) << "after row " << s.row;
        EXPECT_EQ(w.Entry(3).scale, s.soup) << "after row " << s.row;
    }
    EXPECT_EQ(w.ScaleList().item(1, 0)->text(), QStringLiteral("6"));
    EXPECT_EQ(w.ScaleList().item(0, 0)->text(), QStringLiteral("8"));
}

// A recipe printed at another yield shows the amounts of the exact ratio of the yields: 3 EL for
// 6 are 4 EL for 8, and 30 g are 40 g; never 3,999 or 39,99.
TEST_F(PrintDialog, AmountsPrintedAtAnotherYieldFollowTheExactRatio)
{
    ScriptedAnswerer answers;
    ClRecipe r;
    r.setTitle(QStringLiteral("Salatdressing"));
    r.setYield(6);
    r.setYieldUnitIndex(1);
    r.setZubereitung(QStringLiteral("Verrühren."));
    addLine(r, 8, Currency(3), QStringLiteral("Olivenöl"));
    addLine(r, 1, Currency(30), QStringLiteral("Senf"));
    ASSERT_TRUE(r.Save()) << r.LastErrorText().toStdString();
    FrmPrint w;
    w.AddRecipeID(QString::number(r.id()));
    w.show();
    w.activateWindow();
    QApplication::processEvents();
    editYield(w, 0, QStringLiteral("8"));
    ASSERT_EQ(w.Entry(1).scale, Currency(8));
    const QString text = printToPdf(w, answers, QStringLiteral("dressing"));
    EXPECT_TRUE(text.contains(QStringLiteral("8 Portionen"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("4 Esslöffel"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("40 Gramm"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("3,99"))) << text.toStdString();
    EXPECT_EQ(answers.pending(), 0);
}

// The recipe list of the job, dependent recipes included, ends its document: the file is
// complete and holds every title once.
TEST_F(PrintDialog, RecipeListReachesTheFile)
{
    ScriptedAnswerer answers;
    const qint32 base = makeRecipe(QStringLiteral("Mürbeteig"));
    const qint32 tart = makeRecipeUsing(QStringLiteral("Obsttorte"), 8, base);
    const qint32 soup = makeRecipe(QStringLiteral("Zwiebelsuppe"));

    FrmPrint w;
    w.AddRecipeID(QStringLiteral("%1,%2").arg(tart).arg(soup));
    w.controls().chkSubRecipes->setChecked(true);
    EXPECT_EQ(w.controls().lblRezDependant->text(), QStringLiteral("1"));
    EXPECT_EQ(w.EntryCount(), 3);
    chooseMode(w, QStringLiteral("Rezeptliste"));
    const QString text = printToPdf(w, answers, QStringLiteral("list"));
    EXPECT_TRUE(text.contains(QStringLiteral("Tellaron Liste mit Rezepttiteln")));
    const qsizetype tartAt = text.indexOf(QStringLiteral("%1 Obsttorte").arg(tart));
    const qsizetype soupAt = text.indexOf(QStringLiteral("%1 Zwiebelsuppe").arg(soup));
    const qsizetype baseAt = text.indexOf(QString::fromUtf8("%1 Mürbeteig").arg(base));
    EXPECT_TRUE(tartAt >= 0 && tartAt < soupAt && soupAt < baseAt) << text.toStdString();
}

// A recipe used as an ingredient, ticked in after the dialog opened: the scaling list shows it
// under the recipes handed in, and a click on its yield scales it.
TEST_F(PrintDialog, ATickedInSubRecipeIsListedAndScaled)
{
    const qint32 base = makeRecipe(QStringLiteral("Mürbeteig"), 1, 435);
    const qint32 cake = makeRecipeUsing(QStringLiteral("Apfelkuchen"), 12, base);

    FrmPrint w;
    w.AddRecipeID(QString::number(cake));
    w.show();
    w.activateWindow();
    QApplication::processEvents();
    testing_support::clickMouse(w.controls().chkSubRecipes, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(w.controls().chkSubRecipes->isChecked());
    EXPECT_EQ(w.controls().lblRezDependant->text(), QStringLiteral("1"));

    ASSERT_EQ(w.ScaleList().rowCount(), 2);
    EXPECT_EQ(w.ScaleList().index(1, 2).data().toString(), QStringLiteral("Mürbeteig"));
    editYield(w, 1, QStringLiteral("2"));
    EXPECT_EQ(w.Entry(1).scale, Currency(12));
    EXPECT_EQ(w.Entry(2).scale, Currency(2));
}

// The working recipe keeps a long title, a long yield unit and a long amount inside its frame:
// the frame line must not run through the title or through the digits of an amount (a
// converted 3 lb), and the yield heading must not start left of the page.
TEST_F(PrintDialog, WorkRecipeKeepsLongTextsInsideTheFrame)
{
    ScriptedAnswerer answers;
    clsRecipeUnit *units = GlobalRecipeUnits();
    ASSERT_NE(units, nullptr);
    const qint32 unit = units->NewEntry(
        QStringLiteral("Stücke (ca. 4 cm Durchmesser)"), QStringLiteral("pieces"), QString());
    ASSERT_GT(unit, 0);
    ClRecipe r;
    r.setTitle(QStringLiteral("Blechkuchen mit Äpfeln, Birnen und Quitten aus dem Garten von "
                              "Großmutter Käthe"));
    r.setYield(8);
    r.setYieldUnitIndex(units->id(unit));
    r.setZubereitung(QStringLiteral("Alles mischen."));
    ClIngredient heading;
    heading.setIsTrenner(true);
    heading.setIngredient(QStringLiteral("Teig"));
    r.IngredAdd(heading, 0);
    addLine(r, 1, Currency::fromDouble(1360.777), QStringLiteral("Sahne"));
    ASSERT_TRUE(r.Save()) << r.LastErrorText().toStdString();

    FrmPrint w;
    w.AddRecipeID(QString::number(r.id()));
    w.show();
    clickMode(w, QStringLiteral("Arbeitsrezept"));

    const QString file = path(QStringLiteral("arbeitsrezept-rand.pdf"));
    answers.answerText(file);
    w.controls().cmdStart->click();
    const QString text = PdfText(file, false);
    // A heading row starts 38 twips (1.9 points) right of the frame line.
    const double frame = testing_support::PdfWordLeft(file, QStringLiteral("Teig")) - 1.9;
    ASSERT_GT(frame, 0.0) << text.toStdString();
    const double title = testing_support::PdfWordLeft(file, QStringLiteral("Blechkuchen"));
    // The amount as this machine's locale writes it ("1360,777" or "1360.777").
    const QString amountText = r.Ingredient(2)->MengeTxt();
    ASSERT_TRUE(amountText.startsWith(QStringLiteral("1360"))) << amountText.toStdString();
    const double amount = testing_support::PdfWordLeft(file, amountText);
    ASSERT_GE(title, 0.0) << text.toStdString();
    ASSERT_GE(amount, 0.0) << text.toStdString();
    EXPECT_GT(title, frame);
    EXPECT_GT(amount, frame);
    EXPECT_TRUE(text.contains(QStringLiteral("Käthe"))) << text.toStdString();
    const double yieldLeft = testing_support::PdfWordLeft(file, QStringLiteral("Zutaten"));
    const double picture = testing_support::PdfWordLeft(file, QStringLiteral("Bild"));
    const double unitEnd = testing_support::PdfWordLeft(file, QStringLiteral("Durchmesser)"));
    ASSERT_GE(yieldLeft, 0.0) << text.toStdString();
    EXPECT_GT(yieldLeft, frame) << text.toStdString();
    EXPECT_LT(unitEnd, picture) << "the heading runs into the picture column";
}

// An ingredient text or unit too long for its column loses its end on the working recipe; the
// row says so, or the cook would take "Butter; in Flöckchen und" for the whole line.
TEST_F(PrintDialog, WorkRecipeMarksACutIngredientText)
{
    ScriptedAnswerer answers;
    ClRecipe r;
    r.setTitle(QStringLiteral("Streuselkuchen"));
    r.setYield(8);
    r.setYieldUnitIndex(1);
    r.setZubereitung(QStringLiteral("Alles mischen."));
    addLine(r, 1, Currency(250), QStringLiteral("Butter"),
        QStringLiteral("in Flöckchen und eiskalt aus dem Kühlschrank, nicht weich werden lassen, "
                       "Ende"));
    addLine(r, 1, Currency(100), QStringLiteral("Zucker"));
    // A unit the cook named at length must not run into the ingredient column.
    ClUnit *units = GlobalUnits();
    ASSERT_NE(units, nullptr);
    const qint32 can = units->Add();
    ASSERT_GT(can, 0);
    units->setUnitNameD(can, QStringLiteral("DS"));
    units->setUnitLongD(can, QStringLiteral("Dosen (je 400 g Abtropfgewicht)"));
    ASSERT_TRUE(units->Save()) << units->LastError().toStdString();
    addLine(r, units->id(can), Currency(2), QStringLiteral("Kichererbsen"));
    ASSERT_TRUE(r.Save()) << r.LastErrorText().toStdString();

    FrmPrint w;
    w.AddRecipeID(QString::number(r.id()));
    w.show();
    clickMode(w, QStringLiteral("Arbeitsrezept"));
    const QString text = printToPdf(w, answers, QStringLiteral("arbeitsrezept-gekuerzt"));
    const qsizetype start = text.indexOf(QStringLiteral("Butter; in Flöckchen"));
    ASSERT_GE(start, 0) << text.toStdString();
    const QString row = text.mid(start, text.indexOf(u'\n', start) - start);
    EXPECT_FALSE(row.contains(QStringLiteral("Ende"))) << row.toStdString();
    EXPECT_TRUE(row.endsWith(QStringLiteral("…"))) << row.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Zucker")));
    EXPECT_TRUE(text.contains(QStringLiteral("Kichererbsen")));
    EXPECT_TRUE(text.contains(QStringLiteral("Dosen (je"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Abtropfgewicht)"))) << text.toStdString();
}

// A recipe that cannot be loaded is named after the run and not printed as an empty page.
TEST_F(PrintDialog, UnloadableRecipeIsReportedAndSkipped)
{
    ScriptedAnswerer answers;
    const qint32 cake = makeRecipe(QStringLiteral("Apfelkuchen"));
    FrmPrint w;
    w.AddRecipeID(QStringLiteral("%1,987654").arg(cake));
    EXPECT_EQ(w.ScaleList().rowCount(), 1);
    const QString file = path(QStringLiteral("missing.pdf"));
    answers.answerText(file);
    answers.answer(vbOK);
    w.controls().cmdStart->click();
    const QString text = PdfText(file, false);
    EXPECT_TRUE(text.contains(QStringLiteral("Apfelkuchen")));
    EXPECT_EQ(text.split(u'\f', Qt::SkipEmptyParts).size(), 1);
    EXPECT_TRUE(answers.last().text.contains(QStringLiteral("987654")));
    EXPECT_EQ(answers.pending(), 0);
    // The PDF file dialog offered a name: the first recipe's, in the home folder while there is
    // no documents folder (the test home is fresh).
    ASSERT_EQ(answers.asked().first().kind, QuestionKind::SaveFile);
    const QFileInfo offered(answers.asked().first().defaultValue);
    EXPECT_EQ(offered.fileName(), QStringLiteral("Apfelkuchen.pdf"));
    EXPECT_EQ(offered.absolutePath(), QDir::homePath());
}

// "Abbruch" during a run finishes the recipe in progress, prints no further one and discards
// the document.
TEST_F(PrintDialog, CancelDuringTheRunDiscardsTheDocument)
{
    ScriptedAnswerer answers;
    QStringList ids;
    for (int i = 1; i <= 10; ++i)
        ids << QString::number(makeRecipe(QStringLiteral("Rezept %1").arg(i)));
    FrmPrint w;
    w.AddRecipeID(ids.join(u','));
    QList<qint32> printedPositions;
    QObject::connect(&w, &FrmPrint::recipePrinting, &w, [&](qint32 position) {
        printedPositions << position;
        if (position == 3)
            w.controls().cmdCancel->click();
    });
    // An older PDF of that name stays as it was: the new one is written beside it and only
    // replaces it when finished.
    const QString file = path(QStringLiteral("cancelled.pdf"));
    {
        QFile older(file);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("older");
    }
    answers.answerText(file);
    w.controls().cmdStart->click();
    EXPECT_EQ(printedPositions, QList<qint32>({1, 2, 3}));
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("older"));
    EXPECT_EQ(QDir(path(QString())).entryList({QStringLiteral("cancelled.pdf*")}, QDir::Files),
        QStringList {"cancelled.pdf"});
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

// A PDF file that cannot be made (its folder is missing) ends the run before anything is
// printed, naming the cause rather than a printer; the window stays open for another try.
TEST_F(PrintDialog, AFileThatCannotBeMadeKeepsTheWindowOpen)
{
    ScriptedAnswerer answers;
    FrmPrint w;
    w.AddRecipeID(QString::number(makeRecipe(QStringLiteral("Apfelkuchen"))));
    answers.answerText(path(QStringLiteral("no/such/folder/out.pdf")));
    answers.answer(vbOK); // "Der Ausdruck wurde abgebrochen."
    w.controls().cmdStart->click();
    EXPECT_EQ(answers.pending(), 0);
    EXPECT_TRUE(answers.last().text.startsWith(QStringLiteral("Der Ausdruck wurde abgebrochen.")));
    EXPECT_TRUE(answers.last().text.contains(QStringLiteral("existiert nicht")))
        << answers.last().text.toStdString();
    EXPECT_FALSE(answers.last().text.contains(QStringLiteral("Drucker")));
    EXPECT_TRUE(w.controls().cmdStart->isEnabled());
    EXPECT_TRUE(w.controls().FrameOptionsProzent->isHidden());
    EXPECT_FALSE(w.controls().FrameScaleRecipe->isHidden());
}

// The remaining time: none until more than a tenth is printed, then at 86,400 seconds a day;
// the page from page 2 on.
TEST_F(PrintDialog, ProgressShowsRemainingTimeAndPage)
{
    const struct {
        qint32 position, maximum;
        double elapsed;
        qint32 remaining;
    } times[] = {{1, 12, 30, 0}, {3, 12, 30, 90}, {6, 12, 60, 60}, {12, 12, 99, 0}, {0, 0, 5, 0}};
    for (const auto &t : times)
        EXPECT_EQ(FrmPrint::RemainingSeconds(t.position, t.maximum, t.elapsed), t.remaining)
            << t.position << "/" << t.maximum;
    EXPECT_EQ(FrmPrint::RemainingTimeText(90, 1), QStringLiteral("\nRestzeit: 01:30"));
    EXPECT_EQ(FrmPrint::RemainingTimeText(3725, 3), QStringLiteral("\nRestzeit: 62:05\nSeite: 3"));
    EXPECT_EQ(FrmPrint::RemainingTimeText(0, 1), QStringLiteral("\n"));

    // As the window shows it: 3 of 12 printed after 30 seconds.
    ScriptedAnswerer answers;
    QStringList ids;
    for (int i = 1; i <= 12; ++i)
        ids << QString::number(makeRecipe(QStringLiteral("Rezept %1").arg(i)));
    FixedClock clock(QDateTime(QDate(2026, 5, 4), QTime(10, 0)));
    FrmPrint w;
    w.AddRecipeID(ids.join(u','));
    QString shown, shownNext;
    QObject::connect(&w, &FrmPrint::recipePrinting, &w, [&](qint32 position) {
        if (position == 3) {
            clock.Advance(30);
            w.TimerProzent_Timer();
            shown = w.controls().lblProzent->text();
        } else if (position == 4) {
            // The same remaining time on the next page: the page number still moves on.
            clock.Advance(15);
            w.TimerProzent_Timer();
            shownNext = w.controls().lblProzent->text();
        }
    });
    printToPdf(w, answers, QStringLiteral("progress"));
    // Every recipe starts a page, so the third one begins on page 3.
    EXPECT_EQ(shown, QStringLiteral("3 von 12\nRestzeit: 01:30\nSeite: 3"));
    EXPECT_EQ(shownNext, QStringLiteral("4 von 12\nRestzeit: 01:30\nSeite: 4"));
}

// While the recipes print, straight on the PDF file printer or from the preview, the progress
// shows each one as it starts: its title, the bar and "n von 3".
TEST_F(PrintDialog, ProgressFollowsEveryRecipe)
{
    QStringList ids;
    for (int i = 1; i <= 3; ++i)
        ids << QString::number(makeRecipe(QStringLiteral("Rezept %1").arg(i)));
    for (const QString &printer : {QStringLiteral("PDF-Datei"), QStringLiteral("Druckvorschau")}) {
        SCOPED_TRACE(printer.toStdString());
        FrmPrint w;
        w.AddRecipeID(ids.join(u','));
        w.show();
        w.controls().lbPrinter->setCurrentIndex(w.controls().lbPrinter->findText(printer));
        QStringList shown;
        QObject::connect(&w, &FrmPrint::recipePrinting, &w, [&] {
            shown << w.controls().lblTitle->text() + u'|'
                    + QString::number(w.controls().Prozent->value()) + u'|'
                    + w.controls().lblProzent->text().section(u'\n', 0, 0);
        });
        if (printer == QStringLiteral("Druckvorschau"))
            testing_support::WhenShownModally<QDialog>([](QDialog &box) {
                for (QAction *action : box.findChild<QToolBar *>()->actions())
                    if (action->text() == QStringLiteral("&Drucken ..."))
                        action->trigger();
            });
        ScriptedAnswerer answers;
        answers.answerText(path(QStringLiteral("fortschritt.pdf")));
        w.controls().cmdStart->click();
        const QStringList once {"Rezept 1|1|1 von 3", "Rezept 2|2|2 von 3", "Rezept 3|3|3 von 3"};
        // The preview draws its pages first, then prints them.
        EXPECT_EQ(shown, printer == QStringLiteral("Druckvorschau") ? once + once : once);
    }
}

// A menu hands in its courses' recipes and puts "Menükarte" on top; a weekly plan puts
// "Wochenplan" there, offers its card languages and prints every recipe for one person.
TEST_F(PrintDialog, MenusAndWeeklyPlans)
{
    ScriptedAnswerer answers;
    const qint32 soup = makeRecipe(QStringLiteral("Zwiebelsuppe"), 4);
    const qint32 cake = makeRecipe(QStringLiteral("Apfelkuchen"), 6);
    exporting::exportHooks().LoadMenu
        = [&](dao::Database &, qint32 menuId) -> std::optional<exporting::ExportMenu> {
        if (menuId != 5 && menuId != 6)
            return std::nullopt;
        exporting::ExportMenu m;
        m.ID = menuId;
        m.IsWP = menuId == 6;
        m.Courses = {{QStringLiteral("Vorspeise"), 0, 0, {}}, {QString(), soup, 8, {}},
            {QString(), cake, 0, {}}};
        return m;
    };
    exporting::ui::printDialogHooks().cardLanguageNames = [] {
        return QStringList {QStringLiteral("Deutsch"), QString(), QStringLiteral("English")};
    };

    FrmPrint menu;
    menu.AddMenuID(QStringLiteral("5"));
    EXPECT_EQ(menu.RecipeIDList(), QStringLiteral("%1,%2").arg(soup).arg(cake));
    EXPECT_EQ(modes(menu).value(0), QString::fromUtf8("Menükarte=-1"));
    EXPECT_EQ(menu.controls().lbPrintMode->currentRow(), 0);
    EXPECT_EQ(menu.PrintMode(), -1);
    EXPECT_FALSE(menu.controls().chkParents->isEnabled());
    EXPECT_FALSE(menu.controls().chkParents->isChecked());
    EXPECT_FALSE(menu.controls().lbWPLang->isEnabled());
    EXPECT_EQ(menu.windowTitle(), QString::fromUtf8("Menü drucken"));
    EXPECT_EQ(menu.controls().lblMenuAnz->text(), QStringLiteral("1"));

    FrmPrint plan;
    plan.AddMenuID(QStringLiteral("6"));
    EXPECT_EQ(modes(plan).value(0), QStringLiteral("Wochenplan=-1"));
    EXPECT_EQ(plan.controls().lblMenuWP->text(), QStringLiteral("Wochenplan"));
    EXPECT_TRUE(plan.controls().lbWPLang->isEnabled());
    ASSERT_EQ(plan.controls().lbWPLang->count(), 2);
    EXPECT_EQ(plan.controls().lbWPLang->itemData(1).toInt(), 3);
    for (qint32 i = 1; i <= plan.EntryCount(); ++i)
        EXPECT_EQ(plan.Entry(i).scale, Currency(1)) << i;

    // The menu card and the weekly plan are printed by their subsystems' hooks; without one the
    // dialog prints nothing and stays open.
    const auto asked = answers.asked().size();
    menu.controls().cmdStart->click();
    EXPECT_EQ(answers.asked().size(), asked);
    EXPECT_TRUE(menu.controls().cmdStart->isEnabled());
    EXPECT_NE(menu.result(), QDialog::Accepted);
    qint32 cardMenu = 0;
    exporting::ui::printDialogHooks().printMenuCard
        = [&](QWidget *, qint32 menuId) { cardMenu = menuId; };
    menu.controls().cmdStart->click();
    EXPECT_EQ(cardMenu, 5);
    EXPECT_EQ(menu.result(), QDialog::Accepted);

    qint32 planLanguage = 0;
    exporting::ui::printDialogHooks().printWeeklyPlan
        = [&](printing::PrintCanvas &printer, qint32 menuId, qint32 language,
              const std::function<void()> &) {
              planLanguage = language;
              printer.Print(QStringLiteral("Wochenplan %1").arg(menuId));
              return true;
          };
    const QString file = path(QStringLiteral("plan.pdf"));
    answers.answerText(file);
    plan.controls().cmdStart->click();
    EXPECT_EQ(planLanguage, 1);
    EXPECT_TRUE(PdfText(file, false).contains(QStringLiteral("Wochenplan 6")));

    // Without the print right no menu entry appears either.
    programGlobals().User = {QStringLiteral("eva"), 64};
    FrmPrint refused;
    refused.AddMenuID(QStringLiteral("5"));
    EXPECT_EQ(refused.controls().lbPrintMode->count(), 0);
    EXPECT_FALSE(refused.controls().cmdStart->isEnabled());
}

// Pictures of the dialog for a look by eye: skipped unless TELLARON_SCREENSHOTS names a folder.
// Run under a real display with "-platform xcb" (and QT_SCALE_FACTOR=2 for 200 %).
// On a 1280 × 1024 screen at 200 % the window keeps to the screen whatever kind of printout is
// clicked; its content scrolls, so "Druckstart >>" is still reached and prints.
TEST_F(PrintDialog, FitsASmallScreenAtTwiceTheScaleAndStillPrints)
{
    const QSize room = testing_support::kRoomAtTwiceTheScale;
    FrmPrint w;
    w.AddRecipeID(QString::number(makeRecipe(QStringLiteral("Zwiebelkuchen"))));
    w.resize(room);
    w.show();
    for (const QString &mode : {QStringLiteral("Rezeptliste"), QStringLiteral("Arbeitsrezept"),
             QStringLiteral("Standardausdruck")}) {
        SCOPED_TRACE(mode.toStdString());
        clickMode(w, mode);
        EXPECT_LE(w.minimumSizeHint().width(), room.width());
        EXPECT_LE(w.minimumSizeHint().height(), room.height());
        EXPECT_LE(w.width(), room.width());
        EXPECT_LE(w.height(), room.height());
    }
    QPushButton *start = w.controls().cmdStart;
    auto *scroll = w.findChild<QScrollArea *>(QStringLiteral("contentScroll"));
    ASSERT_NE(scroll, nullptr);
    scroll->ensureWidgetVisible(start);
    QApplication::processEvents();
    ASSERT_TRUE(w.rect().contains(QRect(start->mapTo(&w, QPoint()), start->size())));
    ScriptedAnswerer answers;
    const QString file = path(QStringLiteral("klein.pdf"));
    answers.answerText(file);
    testing_support::clickAt(start, start->rect().center());
    EXPECT_TRUE(PdfText(file, false).contains(QStringLiteral("Zwiebelkuchen")));
}

// Run by the test below in a process of its own, at 200 % on a 1280 x 1024 screen: every kind of
// printout clicked in turn, and whether the window is then seen whole across.
TEST_F(PrintDialog, DISABLED_AcrossAScaledScreen)
{
    FrmPrint w;
    w.AddRecipeID(QString::number(makeRecipe(QStringLiteral("Zwiebelkuchen"))));
    w.show();
    QApplication::processEvents();
    const auto buttons = {static_cast<const QWidget *>(w.controls().cmdStart),
        static_cast<const QWidget *>(w.controls().cmdCancel)};
    std::printf("%s\n", qPrintable(testing_support::fitsAcross(w, buttons)));
    QListWidget *modeList = w.controls().lbPrintMode;
    for (int i = 0; i < modeList->count(); ++i) {
        const QString mode = modeList->item(i)->text();
        modeList->scrollToItem(modeList->item(i));
        clickMode(w, mode);
        std::printf(
            "%s: %s\n", qPrintable(mode), qPrintable(testing_support::fitsAcross(w, buttons)));
    }
}

// At 200 % on a 1280 x 1024 screen the scaling list beside the printer settings was wider than
// the screen: "Abbruch" and "Druckstart >>" showed half until scrolled sideways. The list goes
// below the settings there, and the window fits across whatever kind of printout is chosen.
TEST_F(PrintDialog, IsSeenWholeAcrossAScaledScreen)
{
    const QString out = testing_support::runScaled(
        QStringLiteral("PrintDialog.DISABLED_AcrossAScaledScreen"), 2, {1280, 1024});
    EXPECT_FALSE(out.contains(QStringLiteral(" across no"))) << out.toStdString();
    EXPECT_GE(out.count(QStringLiteral(" across yes")), 3) << out.toStdString();
}

TEST_F(PrintDialog, Screenshots)
{
    if (qEnvironmentVariableIsEmpty("TELLARON_SCREENSHOTS"))
        GTEST_SKIP() << "set TELLARON_SCREENSHOTS to a folder to take the pictures";
    const QDir shots(qEnvironmentVariable("TELLARON_SCREENSHOTS"));
    const auto snap = [&](QWidget &w, const QString &name) {
        w.show();
        for (int i = 0; i < 20; ++i) {
            QApplication::processEvents();
            QThread::msleep(20);
        }
        w.grab().save(shots.filePath(name + QStringLiteral(".png")));
    };
    ScriptedAnswerer answers;
    QStringList ids;
    for (const char *title : {"Apfelkuchen", "Zwiebelsuppe mit Käse", "Rote Grütze"})
        ids << QString::number(makeRecipe(QString::fromUtf8(title), 4));
    FrmPrint w;
    w.AddRecipeID(ids.join(u','));
    snap(w, QStringLiteral("FrmPrint"));
    QObject::connect(&w, &FrmPrint::recipePrinting, &w, [&](qint32 position) {
        if (position == 2)
            snap(w, QStringLiteral("FrmPrint-running"));
    });
    answers.answerText(path(QStringLiteral("shot.pdf")));
    w.controls().cmdStart->click();
}

// A recipe of 30 lines and 40 steps of two lines each printed in the standard layout on the PDF
// file printer, straight and from the preview: every step's end is in the PDF once, in order,
// and nothing lies below the text's bottom, where the line that opens the next page was drawn
// hidden as well.
TEST_F(PrintDialog, TheLineAtAPageBreakIsInThePdfOnce)
{
    ClRecipe r;
    r.setTitle(QStringLiteral("Schichtkuchen"));
    r.setYield(4);
    r.setYieldUnitIndex(1);
    QStringList steps;
    for (int i = 1; i <= 40; ++i)
        steps << QStringLiteral(
            "Schritt %1: Die Zutaten der Reihe nach in die Schüssel geben, gut "
            "verrühren und noch und noch und noch und noch und noch und noch und noch und noch und "
            "noch und noch und noch und noch und noch und den Teig ruhen lassen. Ende Schritt %1.")
                     .arg(i);
    r.setZubereitung(steps.join(QStringLiteral("\r\n")));
    for (int i = 1; i <= 30; ++i)
        addLine(r, 1, Currency(i * 10), QStringLiteral("Zutat %1").arg(i));
    ASSERT_TRUE(r.Save());
    const QRectF printable = printing::PrinterObject(printing::CurrentPrinter())
                                 .pageLayout()
                                 .paintRect(QPageLayout::Point);
    // The page foot's room: 800 twips above the printable area's bottom.
    const double textBottom = printable.bottom() - 40.0;
    for (const bool preview : {false, true}) {
        SCOPED_TRACE(preview ? "preview" : "PDF-Datei");
        ScriptedAnswerer answers;
        const QString file
            = path(preview ? QStringLiteral("vorschau.pdf") : QStringLiteral("pdf.pdf"));
        answers.answerText(file);
        QTimer press;
        QObject::connect(&press, &QTimer::timeout, [&] {
            QWidget *box = QApplication::activeModalWidget();
            if (!box || !box->isVisible() || !box->findChild<QPrintPreviewWidget *>())
                return;
            press.stop();
            for (QToolBar *tools : box->findChildren<QToolBar *>())
                for (QAction *action : tools->actions())
                    if (action->text() == QStringLiteral("&Drucken ..."))
                        action->trigger();
        });
        FrmPrint w;
        w.AddRecipeID(QString::number(r.id()));
        chooseMode(w, QStringLiteral("Standardausdruck"));
        if (preview) {
            w.controls().lbPrinter->setCurrentIndex(
                w.controls().lbPrinter->findText(QStringLiteral("Druckvorschau")));
            press.start(10);
        }
        w.controls().cmdStart->click();
        const QList<testing_support::PdfWord> words = testing_support::PdfWords(file);
        ASSERT_FALSE(words.isEmpty());
        ASSERT_GE(words.last().page, 1);
        // Nothing below the printable area (the page foot is its last line).
        for (const auto &word : words)
            EXPECT_LE(word.yMax, printable.bottom() + 0.5)
                << word.text.toStdString() << " on page " << word.page + 1;
        EXPECT_EQ(testing_support::StepEndsOnceInOrder(words, 40, textBottom).toStdString(), "");
    }
}
