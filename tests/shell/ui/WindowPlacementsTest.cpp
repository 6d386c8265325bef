// The placements a cook leaves are the ones the next start finds: the recipe window opens at the
// size it was closed at however often it opens and the program starts again, an unattended
// import leaves every placement alone, and a main window left at 200 % opens on the
// same part of the screen at 100 %. Runs that need a screen of their own run in a process of
// their own, as the program does.
#include "common/ScaledScreen.h"
#include "editor/ui/FrmMenuData.h"
#include "editor/ui/UserInput.h"
#include "shell/ui/MainWindowWalk.h"

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolBar>
#include <cstdio>

namespace {

// Run by the test below on a 1280 x 1024 screen: the recipe window opened with the toolbar's
// "Neu" and closed by its frame's close box, five times, the program started again after each;
// the size of its frame at each opening.
using RecipeWindowOpenings = testing_support::MainWindowWalk;

TEST_F(RecipeWindowOpenings, DISABLED_FiveTimes)
{
    for (int opening = 1; opening <= 5; ++opening) {
        QWidget *button
            = main->toolbar()->widgetForAction(main->entry(QStringLiteral("RezepteNeu")));
        ASSERT_TRUE(button);
        testing_support::clickMouse(button, Qt::LeftButton);
        QApplication::processEvents();
        QMdiSubWindow *frame = main->mdiArea()->activeSubWindow();
        ASSERT_TRUE(frame && qobject_cast<editor::ui::FrmMenuData *>(frame->widget()));
        std::printf("opening %d: %dx%d\n", opening, frame->width(), frame->height());
        frame->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        restart();
    }
}

// The window grew by its frame's edges and title bar at every opening (the frame's size was
// stored, the window inside it restored to that) until it reached past the main window's area.
TEST(WindowPlacements, TheRecipeWindowOpensAtTheSizeItWasClosedAt)
{
    const QString out = testing_support::runScaled(
        QStringLiteral("RecipeWindowOpenings.DISABLED_FiveTimes"), 1, {1280, 1024});
    static const QRegularExpression opening(QStringLiteral("opening \\d: (\\d+x\\d+)"));
    QStringList sizes;
    for (auto it = opening.globalMatch(out); it.hasNext();)
        sizes << it.next().captured(1);
    ASSERT_EQ(sizes.size(), 5) << out.toStdString();
    EXPECT_EQ(sizes.count(sizes.first()), 5) << sizes.join(u' ').toStdString();
}

// One run of the program on the home a test hands over (kRunHome), as kRunStep says: "first" (the
// first start, which makes the database), "start", or "import <file>" (the unattended import);
// "first" and "start" may be followed by the main window's place "<x> <y> <width> <height>",
// where the user leaves it before closing the program. A run prints where its main window opened.
constexpr const char *kRunHome = "TELLARON_RUN_HOME";
constexpr const char *kRunStep = "TELLARON_RUN_STEP";

class ProgramRun : public testing_support::ShellFixture {
protected:
    void SetUp() override
    {
        // The user's settings, rings and database outlive the run.
        const QString home = qEnvironmentVariable(kRunHome);
        for (const auto &[name, relative] : {std::pair {"HOME", "."},
                 {"XDG_CONFIG_HOME", ".config"}, {"XDG_DATA_HOME", ".local/share"},
                 {"XDG_STATE_HOME", ".local/state"}, {"XDG_CACHE_HOME", ".cache"}})
            qputenv(name, QDir::cleanPath(QDir(home).filePath(QLatin1String(relative))).toUtf8());
        ShellFixture::SetUp();
    }
};

TEST_F(ProgramRun, DISABLED_Step)
{
    const QStringList step = qEnvironmentVariable(kRunStep).split(u' ');
    if (step.first() == u"import") {
        appContext().CommandLine = QStringLiteral("/IMPORT ") + step.value(1);
        std::printf("import ended %d\n", shell::ui::Main().value_or(-1));
        return;
    }
    shell::ui::Mainform *main = nullptr;
    if (step.first() == u"first") {
        main = startFresh();
    } else {
        EXPECT_FALSE(shell::ui::Main().has_value());
        main = shell::ui::MainWindow();
    }
    ASSERT_TRUE(main);
    std::printf("main %d %d %d %d\n", main->x(), main->y(), main->width(), main->height());
    if (step.size() == 5) {
        main->resize(step[3].toInt(), step[4].toInt());
        main->move(step[1].toInt(), step[2].toInt());
    }
    EXPECT_TRUE(main->close());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct ProgramStep {
    QString step;
    int scale;
    QSize screen; // empty: the offscreen platform's 800 x 600, as a run without a display has
};

// The runs' output, one after another on one home.
QString runProgram(const QString &home, const std::vector<ProgramStep> &runs)
{
    QString out;
    for (const ProgramStep &run : runs) {
        qputenv(kRunHome, home.toUtf8());
        qputenv(kRunStep, run.step.toUtf8());
        out += testing_support::runScaled(
            QStringLiteral("ProgramRun.DISABLED_Step"), run.scale, run.screen);
    }
    qunsetenv(kRunHome);
    qunsetenv(kRunStep);
    return out;
}

// A Meal-Master file of one recipe at path; returns the path.
QString writeSoupFile(const QString &path)
{
    QFile mmf(path);
    EXPECT_TRUE(mmf.open(QIODevice::WriteOnly));
    mmf.write("MMMMM----- Recipe via Meal-Master (tm) v8.06\r\n\r\n      Title: Linsensuppe\r\n"
              " Categories: Suppe\r\n      Yield: 2 Portionen\r\n\r\n    100 g  Linsen\r\n\r\n"
              "  Kochen.\r\n\r\nMMMMM\r\n\r\n");
    return path;
}

// The main window opens where the user left it: an unattended import in between (which shows
// it on whatever screen it has, here the offscreen platform's) stored its own placement, and a
// size left at 200 % came back in the scaled pixels at 100 % (half as large). Placements are
// screen pixels, positions and sizes alike.
TEST(WindowPlacements, TheMainWindowOpensWhereTheUserLeftIt)
{
    const QSize screen(1280, 1024);
    QTemporaryDir homes;
    ASSERT_TRUE(homes.isValid());
    const QString file = writeSoupFile(homes.filePath(QStringLiteral("Suppe.mmf")));
    struct Case {
        const char *name;
        std::vector<ProgramStep> runs;
        const char *opened; // where the last run's main window opened
    };
    const Case cases[] = {
        {"after an unattended import",
            {{QStringLiteral("first 50 60 1000 800"), 1, screen},
                {QStringLiteral("import ") + file, 1, QSize()},
                {QStringLiteral("start"), 1, screen}},
            "main 50 60 1000 800"},
        {"left at 200 %",
            {{QStringLiteral("first 20 30 600 450"), 2, screen},
                {QStringLiteral("start"), 1, screen}},
            "main 40 60 1200 900"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = runProgram(homes.filePath(QString::fromLatin1(c.name)), c.runs);
        EXPECT_FALSE(out.contains(QStringLiteral("failed"))) << out.toStdString();
        if (out.contains(QStringLiteral("import ended"))) {
            EXPECT_TRUE(out.contains(QStringLiteral("import ended 0"))) << out.toStdString();
        }
        const QStringList opened = out.split(u'\n').filter(QStringLiteral("main "));
        ASSERT_FALSE(opened.isEmpty()) << out.toStdString();
        EXPECT_EQ(opened.last().trimmed().toStdString(), c.opened) << out.toStdString();
    }
}

// The window placements a home's settings hold: every value of a section named "Window...",
// with its section (a section read but never written holds none).
QStringList storedPlacements(const QString &home)
{
    QFile settings(QDir(home).filePath(QStringLiteral(".config/Zemu/Tellaron/registry.ini")));
    if (!settings.open(QIODevice::ReadOnly))
        return {QStringLiteral("no settings")};
    QStringList values;
    QString section;
    for (const QString &line : QString::fromUtf8(settings.readAll()).split(u'\n')) {
        if (line.startsWith(u'['))
            section = line.trimmed();
        else if (section.contains(QStringLiteral("\\Window"), Qt::CaseInsensitive)
            && line.contains(u'='))
            values << section + line.trimmed();
    }
    return values;
}

// An unattended import opens no window for anybody to place: it left the search window's
// placement behind (wide, with the results beside the criteria), which the next search window
// opened at. Its run leaves every stored placement as it was.
TEST(WindowPlacements, AnUnattendedImportStoresNoWindowPlacement)
{
    QTemporaryDir homes;
    ASSERT_TRUE(homes.isValid());
    const QString file = writeSoupFile(homes.filePath(QStringLiteral("Suppe.mmf")));
    const QString home = homes.filePath(QStringLiteral("home"));
    QString out = runProgram(home, {{QStringLiteral("first"), 1, {1280, 1024}}});
    const QStringList before = storedPlacements(home);
    out += runProgram(home, {{QStringLiteral("import ") + file, 1, QSize()}});
    EXPECT_TRUE(out.contains(QStringLiteral("import ended 0"))) << out.toStdString();
    EXPECT_EQ(storedPlacements(home).join(u'\n').toStdString(), before.join(u'\n').toStdString());
}

} // namespace
