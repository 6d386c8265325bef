// The program's start and end without the splash window's minimum time, on an existing standard
// database in private folders: "startup-ms <n>" is the median of several starts from Main() to
// the shown main window plus its shut-down; "import-run-ms <n>" is the median of several
// unattended /IMPORT runs of a 5-recipe file, start to end. The start page, which waits for the
// user, is left out. Needs a display or the offscreen platform.
#include "common/AppContext.h"
#include "common/ProgramArguments.h"
#include "common/ProgramGlobals.h"
#include "database/DataFolder.h"
#include "database/DatabaseGlobals.h"
#include "database/WorkDatabase.h"
#include "exchange/clsZIP.h"
#include "platform/clock/Clock.h"
#include "platform/interaction/Interaction.h"
#include "platform/registry/Registry.h"
#include "shell/ShellHooks.h"
#include "shell/ui/Mainform.h"
#include "shell/ui/Startup.h"
#include "shell/ui/TellaronApplication.h"
#include "shell/ui/frmSplash.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kRuns = 7;

void fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

// The first start's questions: create the standard database ("Ja") and name it; the bench
// must never wait for a window.
class BenchAnswerer : public interaction::Answerer {
public:
    interaction::MsgBoxResult msgBox(const interaction::Question &) override
    {
        return interaction::vbYes;
    }
    std::optional<QString> inputBox(const interaction::Question &) override
    {
        return QStringLiteral("Bench");
    }
    std::optional<QString> fileDialog(const interaction::Question &) override { return {}; }
    std::optional<QFont> fontDialog(const interaction::Question &, const QFont &) override
    {
        return {};
    }
    std::optional<QColor> colorDialog(const interaction::Question &, const QColor &) override
    {
        return {};
    }
};

void useFolders(const QTemporaryDir &dir)
{
    appContext() = AppContext {};
    appContext().SettingsFilePath = dir.filePath(QStringLiteral("Tellaron.INI"));
    registry::setStoreFolder(dir.filePath(QStringLiteral("store")));
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("xdg")).toLocal8Bit());
    qputenv("USER", "bench");
    const QString program = dir.filePath(QStringLiteral("prog"));
    QDir().mkpath(program);
    database::SetProgramFolder(program);
    if (!QFile::copy(QStringLiteral(TELLARON_INIT_DIR "/INIT.ZIP"),
            QDir(program).filePath(QStringLiteral("INIT.ZIP"))))
        fail("INIT.ZIP not found beside the program");
}

// Each run starts from fresh globals, as a new process would.
void prepareRun()
{
    programGlobals() = ProgramGlobals {};
    programGlobals().SplashMinimumMs = 0;
}

// Start to the shown main window, then the shut-down; milliseconds.
double startAndEnd()
{
    prepareRun();
    QElapsedTimer timer;
    timer.start();
    if (shell::ui::Main().has_value())
        fail("the start-up ended early");
    shell::ui::Mainform *main = shell::ui::MainWindow();
    if (!main || !main->isVisible())
        fail("no main window");
    if (!main->close())
        fail("the main window refused to close");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    delete shell::ui::MainWindow();
    shell::ui::UnloadSplash();
    return ms;
}

// Five new recipes per run (new titles, so no run skips them as duplicates).
QString writeFiveRecipes(const QTemporaryDir &dir, int run)
{
    const QString file = dir.filePath(QStringLiteral("Fuenf Rezepte %1.mmf").arg(run));
    QFile mmf(file);
    if (!mmf.open(QIODevice::WriteOnly))
        fail("cannot write the import file");
    for (int i = 1; i <= 5; ++i)
        mmf.write(QStringLiteral("MMMMM----- Recipe via Meal-Master (tm) v8.06\r\n\r\n"
                                 "      Title: Suppe %1-%2\r\n Categories: Suppe\r\n"
                                 "      Yield: 2 Portionen\r\n\r\n    100 g  Linsen\r\n"
                                 "      1    Zwiebel\r\n      2 tb Olivenoel\r\n\r\n"
                                 "  Alles kochen.\r\n\r\nMMMMM\r\n\r\n")
                      .arg(run)
                      .arg(i)
                      .toLatin1());
    return file;
}

double importRun(const QString &file)
{
    SetProgramArguments({QStringLiteral("/IMPORT"), file});
    prepareRun();
    QElapsedTimer timer;
    timer.start();
    const std::optional<int> code = shell::ui::Main();
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    SetProgramArguments({});
    if (code != 0)
        fail("the /IMPORT run failed");
    return ms;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void print(const char *name, const std::vector<double> &runs)
{
    std::printf("%s %.0f  (runs:", name, median(runs));
    for (double r : runs)
        std::printf(" %.1f", r);
    std::printf(")\n");
}

} // namespace

int main(int argc, char *argv[])
{
    Clock::SettleTimeZone();
    shell::ui::TellaronApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tellaron"));
    QApplication::setOrganizationName(QStringLiteral("Zemu"));
    QTemporaryDir dir;
    if (!dir.isValid())
        fail("no temporary folder");
    useFolders(dir);
    exchange::registerZipArchive();
    BenchAnswerer answerer;
    interaction::setAnswerer(&answerer);
    SetProgramArguments({});
    shell::ui::InstallShellServices();
    shell::shellHooks().showStartPage = {};
    database::openingHooks().showInitSystem = [] {
        database::InitChoice choice;
        choice.mode = 0; // a new standard database
        return choice;
    };

    // The first start makes the standard database; it is not measured.
    QElapsedTimer first;
    first.start();
    startAndEnd();
    std::printf("first-start-ms %.0f  (creates the database)\n",
        static_cast<double>(first.nsecsElapsed()) / 1e6);

    std::vector<double> starts;
    for (int i = 0; i < kRuns; ++i)
        starts.push_back(startAndEnd());
    print("startup-ms", starts);

    std::vector<double> imports;
    for (int i = 0; i < kRuns; ++i)
        imports.push_back(importRun(writeFiveRecipes(dir, i)));
    print("import-run-ms", imports);
    interaction::setAnswerer(nullptr);
    return 0;
}
