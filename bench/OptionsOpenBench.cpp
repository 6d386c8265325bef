// Opening the options dialog with 20 printers, 200 cookbooks and 30 tools, as the main menu
// and the print dialog do ("options-open-ms <n>"), and "Übernehmen" with every page, the 30
// tools and 10 snippets ("options-apply-ms <n>"): medians of several rounds; every round is
// printed.
#include "BenchSupport.h"
#include "common/AppContext.h"
#include "common/Settings.h"
#include "database/WorkDatabase.h"
#include "options/OptionPages.h"
#include "options/ui/OptionsHooks.h"
#include "options/ui/frmOptions1.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Dao.h"
#include "platform/printing/ui/Printers.h"
#include "shell/ShellGlobals.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

// Prepares a work database, a printer list and tool definitions, then measures the options dialog
// in two stages. In the first, each round builds a new frmOptions1, shows it and lets the pending
// events run before the clock is read. In the second, one dialog stays open and its cmdApply
// button is clicked repeatedly. The test data sits in the shared application context, the printer
// source and the dialog hooks, so it has to be in place before the stage that uses it.
int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Clock::SettleTimeZone();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    bench::UseBenchFolders(dir);
    const QString path = dir.filePath(QStringLiteral("work.db"));
    {
        auto db = bench::CreateWorkDatabase(path, false);
        for (int i = 1; i <= 200; ++i)
            db->Execute(QStringLiteral("INSERT INTO T_BUCH (ID, BuchTitel) VALUES (%1, "
                                       "\"Kochbuch %1\")")
                            .arg(i));
        db->Close();
    }
    // The setting tells OpenWorkDatabase which file to use, so it is saved first. The handle that
    // filled the file was closed before that.
    SaveSetting(QString(), QStringLiteral("Database"), path, true);
    database::OpenWorkDatabase();
    if (!database::WorkDatabase()) {
        std::fprintf(stderr, "work database not opened\n");
        return 1;
    }
    // Replacing the source makes the list the same on each machine, whatever printers are
    // installed there.
    printing::printerSource().systemPrinters = [] {
        QList<printing::PrinterEntry> printers;
        for (int i = 1; i <= 20; ++i)
            printers << printing::PrinterEntry {QStringLiteral("Drucker %1").arg(i),
                QStringLiteral("ipp://drucker%1").arg(i), QStringLiteral("IPP"), false};
        return printers;
    };
    // The third value cycles through 1 to 6: i = 5 gives 6 and i = 6 gives 1.
    for (int i = 1; i <= 30; ++i)
        appContext().ToolDefinitions << ToolDefinition {QStringLiteral("Werkzeug %1").arg(i),
            QStringLiteral("tool%1 &fil").arg(i), 1 + i % 6, 129, QString(), QString()};

    std::vector<double> rounds;
    for (int round = 0; round < 9; ++round) {
        QElapsedTimer t;
        t.start();
        {
            options::ui::frmOptions1 dialog;
            // Odd values of round open the print page only. With nine rounds that is four
            // restricted openings and five full ones, and the printed number is one higher, so
            // they appear as rounds 2, 4, 6 and 8.
            if (round % 2)
                dialog.OnlyAllowedTab(options::kPrintPage);
            dialog.show();
            QCoreApplication::processEvents();
            // Taken while the dialog still exists, so destroying it at the end of the block is not
            // counted.
            rounds.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        std::printf("round %d: %.1f ms%s\n", round + 1, rounds.back(),
            round % 2 ? " (print page only)" : "");
    }
    std::sort(rounds.begin(), rounds.end());
    // The median is the fifth of nine sorted values, taken over both kinds of opening together.
    std::printf("options-open-ms %.0f\n", rounds[rounds.size() / 2]);

    for (int n = 0; n < 10; ++n)
        appContext().FloskelText[n] = QStringLiteral("Floskel Nummer %1 mit etwas Text").arg(n);
    // Set before the dialog of the second stage is built, so that the tool table can be written
    // from there.
    options::ui::optionsDialogHooks().storeToolTable = [] { shell::WriteToolTable(); };
    std::vector<double> applies;
    {
        options::ui::frmOptions1 dialog;
        dialog.show();
        QCoreApplication::processEvents();
        // The button is looked up by its object name, so renaming it in the dialog means changing
        // this string too.
        auto *apply = dialog.findChild<QPushButton *>(QStringLiteral("cmdApply"));
        for (int round = 0; round < 9; ++round) {
            QElapsedTimer t;
            t.start();
            // click() runs the connected slots before it returns, so the time covers the work they
            // do directly.
            apply->click();
            applies.push_back(double(t.nsecsElapsed()) / 1e6);
            std::printf("apply round %d: %.1f ms\n", round + 1, applies.back());
        }
    }
    std::sort(applies.begin(), applies.end());
    std::printf("options-apply-ms %.0f\n", applies[applies.size() / 2]);
    database::CloseWorkDatabase();
    return 0;
}
