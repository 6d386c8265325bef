// The printer choice: the printers listed, a printer made current for the run, stored as the
// standard printer and the standard removed again.
#include "export/ui/FrmPrinter.h"

#include "common/AppContext.h"
#include "common/MainStatus.h"
#include "common/ScriptedAnswerer.h"
#include "common/Settings.h"
#include "dbopen/DbOpenFixture.h"
#include "platform/printing/ui/Printers.h"

#include "ui_FrmPrinter.h"

#include <QApplication>
#include <QDir>
#include <QPrinter>
#include <QThread>

using namespace interaction;
using exporting::ui::FrmPrinter;
using testing_support::ScriptedAnswerer;

namespace {

// Runs the printer window against two made-up system printers, so the results do not depend on
// what the machine has installed. The window lists a third entry after them, the PDF file, so the
// rows used below are 0 for "Laser", 1 for "Farbe" and 2 for "PDF-Datei".
class PrinterChoice : public testing_support::DbOpenFixture {
protected:
    void SetUp() override
    {
        DbOpenFixture::SetUp();
        printing::printerSource().systemPrinters = [] {
            return QList<printing::PrinterEntry> {{QStringLiteral("Laser"), QStringLiteral("LPT1:"),
                                                      QStringLiteral("HP LaserJet"), false},
                {QStringLiteral("Farbe"), QStringLiteral("USB1:"), QStringLiteral("Canon"), false}};
        };
        printing::printerSource().defaultName = [] { return QStringLiteral("Laser"); };
        // Comes after both source functions are replaced, so that the current printer is worked
        // out from the made-up list and its default "Laser" and not from an earlier state.
        printing::ResetCurrentPrinter();
        appContext().MainWindowLoaded = true;
        // Stands in for the main window's status display. It reads the current printer at the
        // moment of the call, so a test that finds the new name here also knows that the printer
        // was changed before the refresh.
        mainWindowHooks().refreshMainStatus
            = [this] { statusPrinter = printing::CurrentPrinter().DeviceName; };
    }
    void TearDown() override
    {
        // The hook holds a pointer to this fixture object and must be gone before the object is
        // destroyed, or a later refresh would write into freed memory.
        mainWindowHooks() = MainWindowHooks {};
        appContext().MainWindowLoaded = false;
        appContext().MainWindowLoaded = false;
        printing::printerSource() = printing::PrinterSource {};
        printing::ResetCurrentPrinter();
        DbOpenFixture::TearDown();
    }
    static QStringList entries(FrmPrinter &w)
    {
        QStringList out;
        for (int i = 0; i < w.controls().lbPrinter->count(); ++i)
            out << w.controls().lbPrinter->item(i)->text();
        return out;
    }
    static void select(FrmPrinter &w, int row) { w.controls().lbPrinter->setCurrentRow(row); }
    // Gives an empty string as long as no standard printer is stored, which is how the tests tell
    // "none" from a name.
    static QString stored()
    {
        return GetSetting(QString(), QStringLiteral("StdPrinter"), QString(), false);
    }

    // Device name seen at the last status refresh, empty until the first one.
    QString statusPrinter;
};

} // namespace

TEST_F(PrinterChoice, ListsEveryPrinterAndShowsTheCurrentOne)
{
    FrmPrinter w;
    EXPECT_EQ(entries(w),
        QStringList({QStringLiteral("Laser an LPT1:/HP LaserJet"),
            QStringLiteral("Farbe an USB1:/Canon"), QStringLiteral("PDF-Datei an FILE:/PDF")}));
    // The list texts are built as name, "an", port, "/" and driver, while the label for the
    // current printer leaves out the driver.
    EXPECT_EQ(w.controls().lbPrinter->currentRow(), 0);
    EXPECT_EQ(w.controls().lblLucPrinter->text(), QStringLiteral("Laser an LPT1:"));
    // The window is never shown here, so isVisible() would be false for every control. isHidden()
    // tells whether the button itself was hidden.
    EXPECT_TRUE(w.controls().cmdNoStd->isHidden());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Drucker Einstellungsdialog"));
}

// "&Auswählen" changes the printer for this run only; "&Standard" keeps it for later runs
// after the question; "&kein Standard" forgets it and leaves the current printer.
TEST_F(PrinterChoice, ChooseStoreAndForgetTheStandardPrinter)
{
    FrmPrinter w;
    select(w, 1);
    w.controls().cmdAuswahl->click();
    EXPECT_EQ(printing::CurrentPrinter().DeviceName, QStringLiteral("Farbe"));
    EXPECT_EQ(statusPrinter, QStringLiteral("Farbe"));
    EXPECT_EQ(w.controls().lblLucPrinter->text(), QStringLiteral("Farbe an USB1:"));
    EXPECT_EQ(stored(), QString());

    ScriptedAnswerer answers;
    // The answer is queued before the click because the question is asked and answered inside
    // click().
    answers.answer(vbNo);
    select(w, 2);
    w.controls().cmdStandard->click();
    // After "No" neither the current printer nor the stored name may have changed: "Farbe" stays
    // from the first step although row 2 is selected.
    EXPECT_EQ(printing::CurrentPrinter().DeviceName, QStringLiteral("Farbe"));
    EXPECT_EQ(stored(), QString());
    EXPECT_TRUE(answers.last().text.contains(QStringLiteral("Tellaron-Sitzungen")));

    answers.answer(vbYes);
    select(w, 2);
    w.controls().cmdStandard->click();
    EXPECT_EQ(stored(), QStringLiteral("PDF-Datei"));
    EXPECT_EQ(statusPrinter, QStringLiteral("PDF-Datei"));
    EXPECT_FALSE(w.controls().cmdNoStd->isHidden());

    // The next start finds the stored printer, whatever its case.
    printing::ResetCurrentPrinter();
    EXPECT_TRUE(printing::SetCurrentPrinterByName(QStringLiteral("pdf-datei")));
    EXPECT_EQ(printing::CurrentPrinter().DeviceName, QStringLiteral("PDF-Datei"));
    // A name that is not in the list is refused and leaves the current printer as it was, so a
    // stored printer that has since been removed does no harm.
    EXPECT_FALSE(printing::SetCurrentPrinterByName(QStringLiteral("Fort")));
    EXPECT_EQ(printing::CurrentPrinter().DeviceName, QStringLiteral("PDF-Datei"));

    w.controls().cmdNoStd->click();
    EXPECT_EQ(stored(), QString());
    EXPECT_TRUE(w.controls().cmdNoStd->isHidden());
    EXPECT_EQ(printing::CurrentPrinter().DeviceName, QStringLiteral("PDF-Datei"));
}

// "&Einstellen" opens the system's printer dialog on the chosen printer.
TEST_F(PrinterChoice, SetupOpensThePrinterDialog)
{
    const printing::PrinterDialog saved = printing::printerDialog();
    QPrinter *asked = nullptr;
    // The replacement captures local variables by reference, so the saved dialog has to be put
    // back before this test returns. Returning true plays a user who confirms the dialog.
    printing::printerDialog() = [&](QPrinter &printer, QWidget *) {
        asked = &printer;
        return true;
    };
    FrmPrinter w;
    select(w, 1);
    w.controls().cmdSetup->click();
    printing::printerDialog() = saved;
    // The printer object of "Farbe", which keeps its settings for the next jobs.
    EXPECT_EQ(asked, &printing::PrinterObject(printing::Printers()[1]));
}

// Takes a picture for a look by eye and compares nothing, so it is skipped unless the environment
// variable names a folder.
TEST_F(PrinterChoice, Screenshot)
{
    if (qEnvironmentVariableIsEmpty("TELLARON_SCREENSHOTS"))
        GTEST_SKIP() << "set TELLARON_SCREENSHOTS to a folder to take the pictures";
    FrmPrinter w;
    w.show();
    // Twenty rounds of 20 ms give the window about 0.4 seconds to be laid out and painted before
    // it is grabbed.
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
    w.grab().save(QDir(qEnvironmentVariable("TELLARON_SCREENSHOTS"))
                      .filePath(QStringLiteral("FrmPrinter.png")));
}
