#include "common/AppContext.h"
#include "common/ResText.h"
#include "common/Settings.h"
#include "common/SettingsSandbox.h"
#include "common/ui/StatusBarDriver.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/WindowHelpers.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

class FormHelpers : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(env.isValid());
        QFile f(env.filePath("t.tsv"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("10\tZehn\n11\tElf\n12\tZwölf\n13\tDreizehn\n");
        f.close();
        ASSERT_TRUE(LoadTextTable(f.fileName()));
    }
    void TearDown() override { LoadTextTable(); }
    testing_support::SettingsSandbox env;
};

// A main window whose status bar holds the progress bar and the percent box, both hidden.
struct StatusWindow {
    StatusWindow()
    {
        main.statusBar()->addPermanentWidget(progress);
        main.statusBar()->addPermanentWidget(percent);
        progress->hide();
        percent->hide();
    }
    QMainWindow main;
    QProgressBar *progress = new QProgressBar;
    QLineEdit *percent = new QLineEdit;
};

TEST_F(FormHelpers, TranslateFormReplacesTextCodes)
{
    QDialog window;
    window.setWindowTitle("#10");
    auto *label = new QLabel("#11", &window);
    auto *tagged = new QPushButton("Design", &window);
    tagged->setProperty("tag", "#12");
    tagged->setToolTip("#13");
    auto *plain = new QPushButton("#0", &window);
    plain->setProperty("tag", "REZDISPL");
    auto *unknown = new QLabel("#99", &window);
    auto *frame = new QGroupBox("#10", &window);
    auto *tabs = new QTabWidget(&window);
    tabs->addTab(new QWidget, "#11");
    auto *page = new QWidget;
    page->setProperty("tag", "#12");
    tabs->addTab(page, "Seite");
    auto *grid = new QTableWidget(1, 1, &window);
    grid->setHorizontalHeaderItem(0, new QTableWidgetItem("#13"));
    auto *list = new QTreeWidget(&window);
    list->setHeaderLabels({"#10", "Menge"});
    list->headerItem()->setData(1, Qt::UserRole, "#11");

    TranslateForm(&window);
    EXPECT_EQ(window.windowTitle(), "Zehn");
    EXPECT_EQ(label->text(), "Elf");
    EXPECT_EQ(tagged->text(), QString::fromUtf8("Zwölf"));
    EXPECT_EQ(tagged->toolTip(), "Dreizehn");
    EXPECT_EQ(plain->text(), "#0");
    EXPECT_EQ(unknown->text(), "#99");
    EXPECT_EQ(frame->title(), "Zehn");
    EXPECT_EQ(tabs->tabText(0), "Elf");
    EXPECT_EQ(tabs->tabText(1), QString::fromUtf8("Zwölf"));
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "Dreizehn");
    EXPECT_EQ(list->headerItem()->text(0), "Zehn");
    EXPECT_EQ(list->headerItem()->text(1), "Elf");

    QToolBar narrow;
    QAction *a = narrow.addAction("#10");
    a->setToolTip("#11");
    TranslateToolbar(&narrow, true);
    EXPECT_EQ(a->text(), "#10");
    EXPECT_EQ(a->toolTip(), "Elf");
}

// Toolbar buttons belong to TranslateToolbar: after TranslateForm its keep-captions mode still
// keeps the designed captions. An action that a menu shows as well is translated as a menu item.
TEST_F(FormHelpers, TranslateFormLeavesToolbarButtonsToTranslateToolbar)
{
    for (const bool keepCaptions : {true, false}) {
        QMainWindow window;
        QToolBar *toolbar = window.addToolBar("Werkzeuge");
        QAction *button = toolbar->addAction("#12");
        button->setToolTip("#13");
        QAction *shared = new QAction("#10", &window);
        toolbar->addAction(shared);
        window.menuBar()->addMenu("#11")->addAction(shared);
        window.show();

        TranslateForm(&window);
        EXPECT_EQ(button->text(), "#12");
        EXPECT_EQ(button->toolTip(), "#13");
        EXPECT_EQ(shared->text(), "Zehn");
        TranslateToolbar(toolbar, keepCaptions);
        EXPECT_EQ(button->text(), keepCaptions ? QString("#12") : QString::fromUtf8("Zwölf"));
        EXPECT_EQ(button->toolTip(), "Dreizehn");
    }
}

TEST_F(FormHelpers, StatusBarDriverShowsProgress)
{
    StatusWindow w;
    QMainWindow &main = w.main;
    QProgressBar *progress = w.progress;
    QLineEdit *percent = w.percent;
    QLabel splash;
    StatusBarDriver driver(main.statusBar(), progress, percent);
    driver.setSplashLabel(&splash);
    StatusDisplay *previous = setStatusDisplay(&driver);

    appContext().SplashLoaded = true;
    ShowStatus(0, 0, "Starte");
    EXPECT_EQ(splash.text(), "Starte");
    appContext().SplashLoaded = false;
    appContext().MainWindowLoaded = true;
    ShowStatus(8, 3, "Suche");
    EXPECT_FALSE(progress->isHidden());
    EXPECT_FALSE(percent->isHidden());
    EXPECT_TRUE(driver.timer()->isActive());
    EXPECT_EQ(driver.timer()->interval(), 500);
    EXPECT_EQ(main.statusBar()->currentMessage(), " Suche");
    EXPECT_EQ(progress->value(), 0); // the timer does the counting
    driver.TimerStatusbar_Timer();
    EXPECT_EQ(progress->value(), 38);
    EXPECT_EQ(percent->text(), "38%");
    ShowStatus(-1, -1, "");
    EXPECT_TRUE(progress->isHidden());
    EXPECT_TRUE(percent->isHidden());
    EXPECT_FALSE(driver.timer()->isActive());
    EXPECT_EQ(main.statusBar()->currentMessage(), "");
    setStatusDisplay(previous);
}

// A loop that reports more often than the status timer's interval still sees the bar rise:
// the timer is started once, not restarted by every report. Real event loop, real timer.
TEST_F(FormHelpers, StatusBarRisesDuringAFastLoop)
{
    StatusWindow w;
    QMainWindow &main = w.main;
    QProgressBar *progress = w.progress;
    QLineEdit *percent = w.percent;
    StatusBarDriver driver(main.statusBar(), progress, percent);
    StatusDisplay *previous = setStatusDisplay(&driver);
    appContext().MainWindowLoaded = true;

    constexpr int kSteps = 100;
    QList<int> seen;
    QElapsedTimer clock;
    clock.start();
    for (int step = 1; step <= kSteps; ++step) {
        // About 20 ms of work per step: two seconds in all.
        while (clock.elapsed() < qint64(step) * 20)
            QThread::msleep(1);
        ShowStatus(kSteps, step, "Arbeite");
        if (seen.isEmpty() || seen.last() != progress->value())
            seen << progress->value();
    }
    ShowStatus(-1, -1, "");
    appContext().MainWindowLoaded = false;
    setStatusDisplay(previous);

    ASSERT_GE(seen.size(), 3) << "bar values seen: " << seen.size();
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GT(seen.last(), 50);
}

TEST_F(FormHelpers, WindowPlacementRoundTrip)
{
    QWidget window;
    window.setObjectName("FrmTest");
    window.resize(300, 200);
    window.move(40, 60);
    QString key;
    SaveFormPosition(&window, key);
    EXPECT_EQ(key, "FrmTest");
    EXPECT_EQ(GetSetting("WindowFrmTest", "Width", "", false), QString::number(PixelsToTwips(300)));

    QWidget again;
    again.setObjectName("FrmTest");
    QString key2 = "FrmTest";
    RestoreFormPosition(&again, key2);
    EXPECT_EQ(again.size(), QSize(300, 200));
    EXPECT_EQ(again.pos(), QPoint(40, 60));

    // A dialog with a fixed size keeps its designed size; a left beyond the screen comes
    // back with the right edge at the screen's edge.
    const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
    SaveSetting("WindowFixed", "Width", 9000, false);
    SaveSetting("WindowFixed", "Left", PixelsToTwips(screenWidth + 100), false);
    QDialog fixed;
    fixed.setFixedSize(120, 80);
    QString fixedKey = "Fixed";
    RestoreFormPosition(&fixed, fixedKey);
    EXPECT_EQ(fixed.size(), QSize(120, 80));
    EXPECT_EQ(fixed.x(), screenWidth - 120);

    // Stored under a smaller scale factor: bigger than the screen now. The window shrinks to
    // the usable area and lies wholly on it, with room for the title bar the window manager
    // adds when it shows (the status bar of a main window stored on a larger screen was cut).
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    SaveSetting("WindowHuge", "Width", PixelsToTwips(area.width() * 2), false);
    SaveSetting("WindowHuge", "Height", PixelsToTwips(area.height() * 2), false);
    SaveSetting("WindowHuge", "Left", PixelsToTwips(area.width() / 2), false);
    SaveSetting("WindowHuge", "Top", PixelsToTwips(area.height() / 2), false);
    QWidget huge;
    QString hugeKey = "Huge";
    RestoreFormPosition(&huge, hugeKey);
    EXPECT_TRUE(area.contains(huge.frameGeometry()))
        << huge.frameGeometry().width() << "x" << huge.frameGeometry().height();
    const int titleBar = huge.style()->pixelMetric(QStyle::PM_TitleBarHeight);
    EXPECT_EQ(huge.size(), area.size() - QSize(0, titleBar));
    EXPECT_LE(huge.y() + titleBar + huge.height(), area.y() + area.height()) << huge.y();

    // Stored under a smaller scale factor, smaller than its controls need now: the window
    // grows to what its layout needs when shown, and still lies wholly on the screen.
    SaveSetting("WindowCramped", "Width", PixelsToTwips(100), false);
    SaveSetting("WindowCramped", "Height", PixelsToTwips(80), false);
    SaveSetting("WindowCramped", "Left", PixelsToTwips(area.right() - 150), false);
    SaveSetting("WindowCramped", "Top", PixelsToTwips(area.bottom() - 120), false);
    QWidget cramped;
    auto *wide = new QLabel(&cramped);
    wide->setMinimumSize(area.width() / 2, area.height() / 2);
    (new QVBoxLayout(&cramped))->addWidget(wide);
    QString crampedKey = "Cramped";
    RestoreFormPosition(&cramped, crampedKey);
    cramped.show();
    // (A frame the platform adds when the window shows is not known before.)
    EXPECT_LE(cramped.x() + cramped.width(), area.x() + area.width()) << cramped.x();
    EXPECT_LE(cramped.y() + cramped.height(), area.y() + area.height()) << cramped.y();
    EXPECT_GE(cramped.x(), area.x());
    EXPECT_GE(cramped.y(), area.y());

    // Never placed before: centred on the screen, not in its corner.
    QDialog fresh;
    fresh.resize(200, 100);
    QString freshKey = "Fresh";
    RestoreFormPosition(&fresh, freshKey);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_NEAR(fresh.x() + fresh.width() / 2, screen.center().x(), 2);
    EXPECT_NEAR(fresh.y() + fresh.height() / 2, screen.center().y(), 2);

    SaveSetting("WindowMax", "WindowState", 2, false);
    SaveSetting("WindowMax", "Width", 1, false);
    QWidget max;
    max.resize(300, 200);
    QString maxKey = "Max";
    RestoreFormPosition(&max, maxKey);
    EXPECT_TRUE(max.windowState() & Qt::WindowMaximized);
}

// The scale factor is fixed for a process: the window is saved in one run of this executable
// and restored in another, each under its own QT_SCALE_FACTOR.
constexpr const char *kPlacementHome = "TELLARON_PLACEMENT_HOME";
constexpr const char *kPlacementStep = "TELLARON_PLACEMENT_STEP";

// A sizable window with a label in a layout, saved and restored under one key.
struct PlacedWindow {
    PlacedWindow()
    {
        window.setObjectName(QStringLiteral("FrmScaled"));
        (new QVBoxLayout(&window))->addWidget(new QLabel(QStringLiteral("Würzmischung"), &window));
    }
    QWidget window;
};

TEST(PlacementChild, DISABLED_Step)
{
    testing_support::SettingsSandbox env;
    // Both runs share the user's settings store.
    qputenv("XDG_CONFIG_HOME", qgetenv(kPlacementHome));
    PlacedWindow placed;
    QString key;
    if (qEnvironmentVariable(kPlacementStep) == QStringLiteral("save")) {
        placed.window.resize(300, 200);
        placed.window.move(40, 60);
        SaveFormPosition(&placed.window, key);
        return;
    }
    RestoreFormPosition(&placed.window, key);
    std::printf("placed %d %d %d %d %g\n", placed.window.x(), placed.window.y(),
        placed.window.width(), placed.window.height(), placed.window.devicePixelRatioF());
}

std::string runPlacementStep(const QString &step, const QString &home, int scale)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kPlacementHome), home);
    env.insert(QString::fromLatin1(kPlacementStep), step);
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_also_run_disabled_tests"),
            QStringLiteral("--gtest_filter=PlacementChild.DISABLED_Step")});
    if (!child.waitForFinished(60000) || child.exitCode() != 0)
        return "failed: " + child.readAllStandardError().toStdString();
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    const qsizetype at = out.indexOf(QStringLiteral("placed "));
    return at < 0 ? std::string() : out.mid(at).section(u'\n', 0, 0).toStdString();
}

// A window saved at one scale factor comes back at another on the same part of the screen: its
// place and its size are screen pixels alike (a main window left at 200 % came back at 100 % half
// as large, its size stored in the scaled pixels).
TEST_F(FormHelpers, WindowSizeFollowsScaleFactor)
{
    struct Case {
        int saved;
        int restored;
        const char *place;
    };
    const Case cases[] = {{1, 2, "placed 20 30 150 100 2"}, {2, 1, "placed 80 120 600 400 1"}};
    for (const Case &c : cases) {
        const QString home = env.filePath(QStringLiteral("scale%1").arg(c.saved));
        EXPECT_EQ(runPlacementStep(QStringLiteral("save"), home, c.saved), std::string());
        EXPECT_EQ(runPlacementStep(QStringLiteral("restore"), home, c.restored), c.place)
            << c.saved << " -> " << c.restored;
    }
}

TEST_F(FormHelpers, FramesCombosAndColumns)
{
    QWidget window;
    auto *frame = new QGroupBox(&window);
    auto *edit = new QLineEdit(frame);
    auto *inner = new QFrame(frame);
    auto *innerEdit = new QLineEdit(inner);
    EnableFrameControls(&window, frame, true, true); // already enabled: nothing changes
    EXPECT_FALSE(edit->isReadOnly());
    EnableFrameControls(&window, frame, false, true);
    EXPECT_FALSE(frame->isEnabled());
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_TRUE(innerEdit->isReadOnly());
    EXPECT_TRUE(innerEdit->testAttribute(Qt::WA_ForceDisabled));

    QComboBox combo;
    combo.addItem("a", 5);
    combo.addItem("b", 7);
    combo.setCurrentIndex(0);
    EXPECT_EQ(SelectComboByItemData(&combo, 7), 1);
    EXPECT_EQ(SelectComboByItemData(&combo, 99), 1);

    QTreeWidget list;
    list.setHeaderLabels({"Name", "Anzahl"});
    AutoSizeListViewColumns(&window, &list, true, true);
    EXPECT_GE(list.columnWidth(0), list.fontMetrics().horizontalAdvance("Name"));
    auto *item = new QTreeWidgetItem(&list, QStringList {"Mehl", "12345"});
    AutoSizeListViewColumns(&window, &list, true, true);
    EXPECT_EQ(item->text(1), QLocale().toString(12345));
    EXPECT_EQ(item->textAlignment(1) & Qt::AlignRight, Qt::AlignRight);

    // In a list too narrow for every column the last one still shows its whole header.
    list.setHeaderLabels({"Name", "Anzahl", "Verzeichnis"});
    list.resize(60, 100);
    AutoSizeListViewColumns(&window, &list, true, true);
    EXPECT_GE(list.columnWidth(2),
        list.fontMetrics().horizontalAdvance("Verzeichnis") + TwipsToPixels(300));
}

TEST_F(FormHelpers, UnloadAllFormsExceptMain)
{
    QMainWindow main;
    main.setObjectName("Mainform");
    auto *area = new QMdiArea;
    main.setCentralWidget(area);
    QWidget keep;
    keep.setObjectName("FrmKeep");
    auto *keepsQuestion = new QDialog(&keep);

    // Every window of the old database: shown, hidden, closed (only hidden in Qt), an MDI child
    // and a dialog of the main window.
    auto *shown = new QWidget;
    shown->show();
    auto *hidden = new QWidget;
    auto *closed = new QWidget;
    closed->show();
    closed->close();
    auto *child = new QWidget;
    child->setObjectName("FrmChild");
    area->addSubWindow(child)->show();
    auto *mainsDialog = new QDialog(&main);
    mainsDialog->show();
    const QList<QPointer<QWidget>> others {shown, hidden, closed, child, mainsDialog};

    main.show();
    keep.show();
    keepsQuestion->show();
    ASSERT_TRUE(keepsQuestion->isVisible());
    UnloadAllFormsExceptMain(&keep);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (int i = 0; i < others.size(); ++i)
        EXPECT_TRUE(others[i].isNull()) << "window " << i;
    EXPECT_TRUE(area->subWindowList().isEmpty());
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(keep.isVisible());
    EXPECT_TRUE(keepsQuestion->isVisible());
}

TEST_F(FormHelpers, CenterFormAndIconButtons)
{
    QMainWindow main;
    main.setObjectName("Mainform");
    main.setGeometry(100, 100, 800, 600);
    main.show();
    appContext().MainWindowLoaded = true;
    QDialog dialog;
    dialog.resize(200, 100);
    CenterForm(&dialog);
    EXPECT_EQ(dialog.frameGeometry().topLeft(),
        main.frameGeometry().topLeft()
            + QPoint(main.frameGeometry().width() / 2 - dialog.frameGeometry().width() / 2,
                main.frameGeometry().height() / 2 - dialog.frameGeometry().height() / 2));

    // A main window larger than the screen: the dialog stays on the screen.
    const QRect screen = main.screen()->geometry();
    main.setGeometry(screen.left(), screen.top(), screen.width() * 2, screen.height() * 2);
    dialog.resize(screen.width() - 100, 100);
    CenterForm(&dialog);
    EXPECT_TRUE(screen.contains(QRect(dialog.pos(), dialog.frameGeometry().size())))
        << dialog.x() << "," << dialog.y();

    setIconProvider([](const QString &) { return QIcon(); });
    QPushButton button("&Speichern");
    button.resize(80, 10);
    ApplyIcon(&button, "save", true);
    EXPECT_EQ(button.text(), "");
    EXPECT_EQ(button.toolTip(), "Speichern");
    EXPECT_GE(button.minimumHeight(), TwipsToPixels(495));
    setIconProvider(nullptr);
}

} // namespace
