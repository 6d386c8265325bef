#include "editor/ui/RecipeWindowFixture.h"

#include "common/ProgramGlobals.h"
#include "common/ResText.h"
#include "common/ui/RecipeWindows.h"
#include "editor/ui/FrmMenuData.h"
#include "editor/ui/UserInput.h"
#include "recipes/ClRecipe.h"
#include "search/ui/FrmSearchandDisplay.h"

#include "platform/clock/Clock.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTreeWidget>
#include <sqlite3.h>

using namespace testing_support;
using namespace interaction;
using editor::ui::FrmMenuData;

namespace {

class RecipeWindow : public RecipeWindowFixture {
protected:
    void SetUp() override
    {
        RecipeWindowFixture::SetUp();
        openWork(work);
        ASSERT_NE(database::WorkDatabase(), nullptr);
        programGlobals() = ProgramGlobals {};
        programGlobals().RecipeRing = QList<qint32>(programGlobals().RingSize, 0);
        editor::ui::recipeWindowHooks() = editor::ui::RecipeWindowHooks {};
        recipeWindowFactories() = RecipeWindowFactories {};
        editor::ui::InstallRecipeWindow();
        // The base data's categories of the same names give way to the ones these tests use.
        exec(QStringLiteral(
            "DELETE FROM T_CAT WHERE CatNameD IN ('Hauptgericht', 'Italien', 'Dessert')"));
        exec(QStringLiteral("INSERT INTO T_CAT (ID, CatNameD, ErfassungsFlag, LaenderCode, "
                            "CatType, CatParent, CatWPLevel, CatWPRepeat) VALUES "
                            "(9001, 'Hauptgericht', -1, 0, 1, 0, 0, 0)"));
        exec(QStringLiteral("INSERT INTO T_CAT (ID, CatNameD, ErfassungsFlag, LaenderCode, "
                            "CatType, CatParent, CatWPLevel, CatWPRepeat) VALUES "
                            "(9002, 'Italien', -1, -1, 1, 0, 0, 0)"));
        exec(QStringLiteral("INSERT INTO T_CAT (ID, CatNameD, ErfassungsFlag, LaenderCode, "
                            "CatType, CatParent, CatWPLevel, CatWPRepeat) VALUES "
                            "(9003, 'Dessert', -1, 0, 1, 0, 0, 0)"));
        exec(QStringLiteral("INSERT INTO T_BUCH (ID, BuchTitel) VALUES (9101, 'Omas Kochbuch')"));
        yieldUnit = GlobalRecipeUnits()->id(1);
    }
    qint32 storeRecipe(const QString &title, bool withBook = true, bool withUnit = true)
    {
        ClRecipe r;
        r.setTitle(title);
        r.setYield(4);
        if (withUnit)
            r.setYieldUnitIndex(yieldUnit);
        r.setZubereitung(QStringLiteral("Alles mischen und backen."));
        r.CatAddID(9001);
        if (withBook)
            r.BookAdd(9101);
        ClIngredient flour;
        flour.setEinheitID(1);
        flour.setMenge(Currency(250));
        flour.setIngredient(QStringLiteral("Mehl"));
        r.IngredAdd(flour, 0);
        EXPECT_TRUE(r.Save()) << r.LastErrorText().toStdString();
        return r.id();
    }

    QLineEdit *edit(QWidget *w, const char *name) { return ctl<QLineEdit>(w, name); }
    bool saveEnabled(QWidget *w) { return ctl<QPushButton>(w, "cmdApply_0")->isEnabled(); }
    // Typing as the user does: one key event per character.
    void typeText(QWidget *box, const QString &text)
    {
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(box, &press);
        }
    }
    void leave(QWidget *box)
    {
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(box, &out);
    }
    // A trigger that makes every write of a recipe header fail.
    void refuseHeaderWrites(bool on)
    {
        sqlite3 *raw = nullptr;
        ASSERT_EQ(sqlite3_open(work.toUtf8().constData(), &raw), SQLITE_OK);
        const char *sql = on ? "CREATE TRIGGER refuse_update BEFORE UPDATE ON T_REZ_KOPF "
                               "BEGIN SELECT RAISE(ABORT, 'Schreiben verweigert'); END;"
                             : "DROP TRIGGER refuse_update;";
        EXPECT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
    }

    qint32 yieldUnit = 0;
};

} // namespace

TEST_F(RecipeWindow, OpensThroughTheRecipeOpenerAndShowsTheRecipe)
{
    const qint32 id = storeRecipe(QStringLiteral("Apfelkuchen"));
    ScriptedAnswerer user;
    FrmMenuData *w = open(id);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->RezNummer(), id);
    EXPECT_EQ(w->windowTitle(), "Zusammenstellung des Rezeptes");
    EXPECT_EQ(edit(w, "tbTitle")->text(), "Apfelkuchen");
    EXPECT_EQ(edit(w, "tbMenucard")->text(), "Apfelkuchen");
    EXPECT_EQ(edit(w, "tbMenge")->text(), "4");
    EXPECT_EQ(ctl<QComboBox>(w, "lbEinheit")->currentData().toInt(), yieldUnit);
    EXPECT_EQ(ctl<QLabel>(w, "lblNummer")->text(), QString::number(id));
    EXPECT_FALSE(ctl<QLabel>(w, "lblFingerprint")->text().isEmpty());
    EXPECT_EQ(ctl<QTextEdit>(w, "tbZubereitung")->toPlainText(), "Alles mischen und backen.");
    auto *tabs = ctl<QTabWidget>(w, "TabRez");
    ASSERT_EQ(tabs->count(), 10);
    const QStringList captions = {"Rezept", "Zutaten", "Zubereitung", "Kategorien",
        "Gäste & Notizen", "Geräte", "Haltbarkeit", "Bild", "Kochbuch", "Wein"};
    for (int i = 0; i < 10; ++i) // complete: no tab is marked
        EXPECT_EQ(tabs->tabBar()->tabText(i).remove(u'&'), QString(captions[i]).remove(u'&'));
    EXPECT_EQ(ctl<QListWidget>(w, "lbCat2")->count(), 1);
    EXPECT_EQ(ctl<QComboBox>(w, "lbCatPrimary")->currentText(), "Hauptgericht");
    EXPECT_EQ(ctl<QLabel>(w, "lblCatSummary")->text(), "Hauptgericht");
    EXPECT_EQ(ctl<QLabel>(w, "lblBookSummary")->text(), "Omas Kochbuch");
    auto *grid = ctl<QTableView>(w, "GridMenu");
    ASSERT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->model()->index(0, 2).data().toString(), "Mehl");
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), "250");
    EXPECT_FALSE(saveEnabled(w));
    EXPECT_FALSE(ctl<QCheckBox>(w, "chkGeneric")->isChecked());
    EXPECT_EQ(programGlobals().RecipeRing.value(0), id);

    // A new recipe from it: the contents without title, number and menu-card title.
    FrmMenuData *copy = open(id, 1);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, w);
    EXPECT_EQ(copy->RezNummer(), 0);
    EXPECT_EQ(edit(copy, "tbTitle")->text(), "");
    EXPECT_EQ(ctl<QLabel>(copy, "lblNummer")->text(), "");
    EXPECT_EQ(copy->Recipe().id(), 0);
    EXPECT_FALSE(saveEnabled(copy)); // no title yet
    edit(copy, "tbTitle")->setText(QStringLiteral("Birnenkuchen"));
    EXPECT_TRUE(saveEnabled(copy));

    // A number that names no recipe: the window goes and says why.
    user.answer(vbOK);
    EXPECT_EQ(open(987654), nullptr);
    EXPECT_EQ(user.last().text, LoadResText(1454));
    EXPECT_EQ(user.last().icon(), vbCritical);
}

// A recipe opened from a search window inside the main window reports its save to that search
// window, not to the main window around it.
TEST_F(RecipeWindow, SaveReachesTheSearchWindowItWasOpenedFrom)
{
    const qint32 id = storeRecipe(QStringLiteral("Apfelkuchen"));
    ScriptedAnswerer user;
    QMainWindow main;
    main.setObjectName(QStringLiteral("Mainform"));
    auto *area = new QMdiArea;
    main.setCentralWidget(area);
    auto *search = new search::ui::FrmSearchandDisplay;
    search->setProperty("tag", QStringLiteral("REZDISPL"));
    ASSERT_FALSE(search->LastRefresh.isValid());
    area->addSubWindow(new QWidget); // an older window behind it
    area->setActiveSubWindow(area->addSubWindow(search));
    main.show();
    main.activateWindow();

    FrmMenuData *w = open(id);
    ASSERT_NE(w, nullptr);
    edit(w, "tbTitle")->setText(QStringLiteral("Apfelkuchen mit Zimt"));
    user.answer(vbYes); // no origin is correct
    w->cmdApply_Click(0);
    EXPECT_TRUE(w->SaveOk());
    EXPECT_TRUE(search->LastRefresh.isValid());
    EXPECT_FALSE(main.property("LastRefresh").isValid());
}

// Inside the main window's document area, which takes Ctrl+Tab to change windows, Ctrl+Tab
// still walks the recipe window's tabs.
TEST_F(RecipeWindow, CtrlTabWalksTheTabsInsideTheDocumentArea)
{
    const qint32 id = storeRecipe(QStringLiteral("Apfelkuchen"));
    ScriptedAnswerer user;
    QMainWindow main;
    auto *area = new QMdiArea;
    main.setCentralWidget(area);
    area->addSubWindow(new QWidget); // another window to change to
    main.show();
    FrmMenuData *w = open(id);
    ASSERT_NE(w, nullptr);
    area->setActiveSubWindow(area->addSubWindow(w));
    w->show();
    QApplication::setActiveWindow(&main);
    QLineEdit *title = edit(w, "tbTitle");
    title->setFocus();
    auto *tabs = ctl<QTabWidget>(w, "TabRez");
    ASSERT_EQ(tabs->currentIndex(), 0);
    pressKey(title, Qt::Key_Control, Qt::ControlModifier);
    pressKey(title, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(area->activeSubWindow(), w->parentWidget());
}

// Smaller than its controls (maximized on a small or scaled screen) the window scrolls: every
// control keeps its place in the full-sized content, and OK can be scrolled into sight.
TEST_F(RecipeWindow, ASmallWindowScrollsToEveryControl)
{
    const qint32 id = storeRecipe(QStringLiteral("Apfelkuchen"));
    FrmMenuData *w = open(id);
    ASSERT_NE(w, nullptr);
    w->resize(400, 300);
    QApplication::processEvents();
    EXPECT_EQ(w->size(), QSize(400, 300));
    auto *scroll = w->findChild<QScrollArea *>(QStringLiteral("contentScroll"));
    ASSERT_NE(scroll, nullptr);
    QWidget *content = scroll->widget();
    EXPECT_GE(content->width(), content->minimumWidth());
    EXPECT_GE(content->height(), content->minimumHeight());
    auto *ok = ctl<QPushButton>(w, "cmdOK");
    ASSERT_TRUE(content->isAncestorOf(ok));
    EXPECT_LE(ok->geometry().bottom(), content->height());
    scroll->ensureWidgetVisible(ok);
    const QRect shown(ok->mapTo(scroll->viewport(), QPoint()), ok->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(shown));
    // Larger than its content again, the controls follow the window's size.
    w->resize(content->minimumSize() + QSize(40, 30));
    QApplication::processEvents();
    EXPECT_EQ(content->size(), scroll->viewport()->size());
    EXPECT_GT(ok->geometry().bottom(), content->height() - ok->height() * 2);
}

// Narrower than its controls (a large scale factor), the window scrolls across, and a page's own
// scroll bar would stand out of sight at the page's right edge: the window itself scrolls down
// to the end of the ingredient grid instead.
TEST_F(RecipeWindow, AWindowScrolledAcrossScrollsDownToThePageEnd)
{
    const qint32 id = storeRecipe(QStringLiteral("Apfelkuchen"));
    FrmMenuData *w = open(id);
    ASSERT_NE(w, nullptr);
    w->show();
    auto *tabs = ctl<QTabWidget>(w, "TabRez");
    QTabBar *bar = tabs->tabBar();
    clickAt(bar, bar->tabRect(1).center());
    ASSERT_EQ(tabs->currentIndex(), 1);
    auto *outer = w->findChild<QScrollArea *>(QStringLiteral("contentScroll"));
    ASSERT_NE(outer, nullptr);
    QWidget *content = outer->widget();
    const int leastHeight = content->minimumHeight();
    auto *pageScroll = qobject_cast<QScrollArea *>(tabs->currentWidget());
    ASSERT_NE(pageScroll, nullptr);
    auto *grid = ctl<QTableView>(w, "GridMenu");

    w->resize(content->minimumWidth() / 2, leastHeight);
    QApplication::processEvents();
    ASSERT_LT(outer->viewport()->width(), content->width()); // scrolled across
    EXPECT_EQ(pageScroll->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(outer->verticalScrollBar()->isVisible());
    outer->verticalScrollBar()->setValue(outer->verticalScrollBar()->maximum());
    QApplication::processEvents();
    const int gridBottom = grid->mapTo(outer->viewport(), QPoint(0, grid->height())).y();
    EXPECT_LE(gridBottom, outer->viewport()->height());
    EXPECT_GT(gridBottom, 0);

    // Wide enough again, the pages scroll on their own and the buttons stay in view.
    w->resize(content->minimumWidth() + 40, leastHeight);
    QApplication::processEvents();
    EXPECT_EQ(content->minimumHeight(), leastHeight);
    EXPECT_EQ(content->size(), outer->viewport()->size());
}

TEST_F(RecipeWindow, ChangesAreSavedAndShownAfterReopening)
{
    const qint32 id = storeRecipe(QStringLiteral("Apfelkuchen"));
    ScriptedAnswerer user;
    QWidget opener;
    opener.setProperty("tag", QStringLiteral("REZDISPL"));
    FrmMenuData *w = open(id);
    ASSERT_NE(w, nullptr);
    w->setOpener(&opener);
    edit(w, "tbTitle")->setText(QStringLiteral("Apfelkuchen \"fein\""));
    EXPECT_TRUE(saveEnabled(w));
    edit(w, "tbMenge")->setText(QStringLiteral("6"));
    edit(w, "tbgekuehlt")->setText(QStringLiteral("3 Tage"));
    edit(w, "tbVorbereitung")->setText(QStringLiteral("1:30"));
    leave(edit(w, "tbVorbereitung"));
    EXPECT_EQ(edit(w, "tbVorbereitung")->text(), "01:30");
    edit(w, "tbZubereitungsZeit")->setText(QStringLiteral("abc")); // refused, previous kept
    leave(edit(w, "tbZubereitungsZeit"));
    EXPECT_EQ(edit(w, "tbZubereitungsZeit")->text(), "00:00");
    user.answer(vbYes); // no origin is correct
    w->cmdApply_Click(0);
    EXPECT_EQ(user.last().text, LoadResText(1408));
    EXPECT_TRUE(w->SaveOk());
    EXPECT_FALSE(saveEnabled(w));
    EXPECT_TRUE(programGlobals().LastDataChange.isValid());
    EXPECT_TRUE(opener.property("LastRefresh").toDateTime().isValid());

    w->cmdOK_Click(); // nothing left to save: closes without a question
    EXPECT_TRUE(w->isUnloaded());

    FrmMenuData *again = open(id);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(edit(again, "tbTitle")->text(), "Apfelkuchen \"fein\"");
    EXPECT_EQ(edit(again, "tbMenge")->text(), "6");
    EXPECT_EQ(edit(again, "tbgekuehlt")->text(), "3");
    EXPECT_EQ(edit(again, "tbVorbereitung")->text(), "01:30");
    EXPECT_EQ(edit(again, "tbZubereitungsZeit")->text(), "");
    EXPECT_FALSE(saveEnabled(again));
}

TEST_F(RecipeWindow, ChangeStateFollowsTheRecipe)
{
    ScriptedAnswerer user;
    FrmMenuData *w = editor::ui::OpenBlankRecipe();
    ASSERT_NE(w, nullptr);
    auto *tabs = ctl<QTabWidget>(w, "TabRez");
    for (int tab : {0, 1, 2, 3, 8})
        EXPECT_TRUE(tabs->tabText(tab).endsWith(" *")) << tab;
    auto *generic = ctl<QCheckBox>(w, "chkGeneric");
    EXPECT_TRUE(generic->isChecked());
    EXPECT_TRUE(generic->toolTip().startsWith("Es fehlt: Zubereitung, Menge, Kategorie"));
    EXPECT_FALSE(saveEnabled(w));
    edit(w, "tbTitle")->setText(QStringLiteral("Neu"));
    EXPECT_TRUE(saveEnabled(w));
    EXPECT_FALSE(tabs->tabText(0).endsWith(" *") && w->Recipe().Title().isEmpty());
    edit(w, "tbTitle")->setText(QString());
    EXPECT_FALSE(saveEnabled(w));

    // The generic box shows the recipe's state; a click does not change it.
    const qint32 id = storeRecipe(QStringLiteral("Komplett"));
    FrmMenuData *complete = open(id);
    auto *box = ctl<QCheckBox>(complete, "chkGeneric");
    EXPECT_FALSE(box->isChecked());
    box->click();
    EXPECT_FALSE(box->isChecked());
}

TEST_F(RecipeWindow, PlausibilityProblemsAreListedAndNothingIsWritten)
{
    const qint32 id = storeRecipe(QStringLiteral("Suppe"), false, false);
    ScriptedAnswerer user;
    FrmMenuData *w = open(id);
    ASSERT_NE(w, nullptr);
    edit(w, "tbTitle")->setText(QStringLiteral("Suppe neu"));
    user.answer(vbNo).answer(vbNo).answer(vbOK);
    w->cmdApply_Click(0);
    ASSERT_EQ(user.asked().size(), 3);
    EXPECT_EQ(user.asked()[0].text, LoadResText(1403));
    EXPECT_EQ(user.asked()[1].text, LoadResText(1408));
    EXPECT_EQ(user.last().text,
        LoadResText(1411) + "\r\n\r\n" + LoadResText(1410) + "\r\n" + LoadResText(1409) + "\r\n"
            + LoadResText(1404));
    EXPECT_EQ(user.last().title, LoadResText(1412));
    EXPECT_EQ(ctl<QTabWidget>(w, "TabRez")->currentIndex(), 0);
    EXPECT_FALSE(w->SaveOk());
    EXPECT_TRUE(saveEnabled(w));
    EXPECT_EQ(
        value(QStringLiteral("SELECT RezTitle FROM T_REZ_KOPF WHERE ID=%1").arg(id)), "Suppe");

    // OK with a failed test keeps the window.
    user.answer(vbNo).answer(vbNo).answer(vbOK);
    w->cmdOK_Click();
    EXPECT_FALSE(w->isUnloaded());
}

TEST_F(RecipeWindow, AFailedSaveKeepsTheEditsAndWritesNothing)
{
    const qint32 id = storeRecipe(QStringLiteral("Gulasch"));
    ScriptedAnswerer user;
    FrmMenuData *w = open(id);
    ASSERT_NE(w, nullptr);
    edit(w, "tbTitle")->setText(QStringLiteral("Gulasch scharf"));
    auto *origin = ctl<QComboBox>(w, "tbHerkunft");
    origin->setEditText(QStringLiteral("Atlantis"));
    refuseHeaderWrites(true);
    user.answer(vbYes).answer(vbOK); // the new origin, then the failure message
    w->cmdApply_Click(0);
    EXPECT_EQ(user.asked()[0].text, LoadResText(1405) + "Atlantis" + LoadResText(1406));
    EXPECT_TRUE(user.last().text.startsWith("Das Rezept konnte nicht gespeichert werden."));
    EXPECT_TRUE(user.last().text.contains("Alle Eingaben bleiben im Fenster erhalten."));
    EXPECT_FALSE(w->SaveOk());
    EXPECT_FALSE(w->isUnloaded());
    EXPECT_TRUE(saveEnabled(w));
    EXPECT_EQ(edit(w, "tbTitle")->text(), "Gulasch scharf");
    EXPECT_EQ(w->Recipe().id(), id);
    // The origin belongs to the same transaction: it is not there either.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_CAT WHERE CatNameD='Atlantis'")), 0);
    EXPECT_EQ(
        value(QStringLiteral("SELECT RezTitle FROM T_REZ_KOPF WHERE ID=%1").arg(id)), "Gulasch");

    refuseHeaderWrites(false);
    user.answer(vbYes); // the new origin again
    w->cmdApply_Click(0);
    EXPECT_TRUE(w->SaveOk());
    EXPECT_EQ(value(QStringLiteral("SELECT RezTitle FROM T_REZ_KOPF WHERE ID=%1").arg(id)),
        "Gulasch scharf");
    EXPECT_EQ(value(QStringLiteral("SELECT LaenderCode FROM T_CAT WHERE CatNameD='Atlantis'")), -1);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_CAT WHERE CatNameD='Atlantis'")), 1);
}

// A source note copied from an old book can be longer than its column: the save refuses it
// with a message instead of cutting its end off, and a note that fits is stored whole.
TEST_F(RecipeWindow, ASourceNoteTooLongIsRefusedInsteadOfCut)
{
    const qint32 id = storeRecipe(QStringLiteral("Streuselkuchen"));
    ScriptedAnswerer user;
    FrmMenuData *w = open(id);
    ASSERT_NE(w, nullptr);
    const QString fits = QString(254, u'x') + QStringLiteral("ä");
    auto *source = ctl<QPlainTextEdit>(w, "tbQuelle");
    source->setPlainText(fits + QStringLiteral(" Seite 12"));
    user.answer(vbOK);
    ctl<QPushButton>(w, "cmdApply_0")->click();
    EXPECT_TRUE(user.last().text.contains(QStringLiteral("höchstens 255 Zeichen")));
    EXPECT_FALSE(w->SaveOk());
    EXPECT_TRUE(saveEnabled(w));
    EXPECT_EQ(source->toPlainText(), fits + QStringLiteral(" Seite 12"));
    EXPECT_TRUE(value(QStringLiteral("SELECT RezQuelle FROM T_REZ_KOPF WHERE ID=%1").arg(id))
                    .toString()
                    .isEmpty());

    source->setPlainText(fits);
    user.answer(vbYes); // no origin is correct
    ctl<QPushButton>(w, "cmdApply_0")->click();
    EXPECT_TRUE(w->SaveOk());
    EXPECT_EQ(value(QStringLiteral("SELECT RezQuelle FROM T_REZ_KOPF WHERE ID=%1").arg(id)), fits);
}

TEST_F(RecipeWindow, AChangeSavedMeanwhileElsewhereIsExplained)
{
    const qint32 id = storeRecipe(QStringLiteral("Risotto"));
    ScriptedAnswerer user;
    FrmMenuData *w = open(id);
    ASSERT_NE(w, nullptr);
    exec(QStringLiteral("UPDATE T_REZ_KOPF SET RezTitle='Risotto alla milanese' WHERE ID=%1")
             .arg(id));
    edit(w, "tbMenucard")->setText(QStringLiteral("Risotto mit Safran"));
    user.answer(vbYes).answer(vbOK);
    w->cmdApply_Click(0);
    EXPECT_TRUE(user.last().text.contains("inzwischen in einem anderen Fenster oder Programm"));
    EXPECT_FALSE(w->SaveOk());
    EXPECT_EQ(edit(w, "tbMenucard")->text(), "Risotto mit Safran");
    EXPECT_EQ(value(QStringLiteral("SELECT RezTitle FROM T_REZ_KOPF WHERE ID=%1").arg(id)),
        "Risotto alla milanese");
    // What the message recommends is offered: "als Kopie", under the same title; asked whether
    // as a child, No: a copy of its own. The other save stays as it was.
    auto *copy = ctl<QPushButton>(w, "cmdKopie");
    EXPECT_TRUE(copy->isEnabled());
    user.answer(vbNo);
    copy->click();
    EXPECT_EQ(user.last().title, QStringLiteral("Speichern als"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE RezTitle='Risotto' AND "
                                   "ID<>%1 AND RezParent=0")
                        .arg(id)),
        1);
    EXPECT_EQ(value(QStringLiteral("SELECT RezTitle FROM T_REZ_KOPF WHERE ID=%1").arg(id)),
        "Risotto alla milanese");
}

TEST_F(RecipeWindow, ClosingWithChangesAsks)
{
    const qint32 id = storeRecipe(QStringLiteral("Pfannkuchen"));
    ScriptedAnswerer user;
    FrmMenuData *w = open(id);
    ASSERT_NE(w, nullptr);
    w->cmdCancel_Click(); // nothing changed: no question
    EXPECT_TRUE(w->isUnloaded());

    w = open(id);
    edit(w, "tbTitle")->setText(QStringLiteral("Pfannkuchen süß"));
    user.answer(vbNo);
    w->cmdCancel_Click();
    EXPECT_EQ(user.last().text, LoadResText(1432));
    EXPECT_EQ(user.last().style & kDefaultMask, vbDefaultButton2);
    EXPECT_FALSE(w->isUnloaded());

    // The close box: Cancel keeps the window, No discards.
    user.answer(vbCancel);
    EXPECT_FALSE(w->close());
    EXPECT_FALSE(w->isUnloaded());
    EXPECT_EQ(user.last().buttons(), vbYesNoCancel);
    user.answer(vbNo);
    EXPECT_TRUE(w->close());
    EXPECT_EQ(value(QStringLiteral("SELECT RezTitle FROM T_REZ_KOPF WHERE ID=%1").arg(id)),
        "Pfannkuchen");

    // Yes saves first.
    w = open(id);
    edit(w, "tbTitle")->setText(QStringLiteral("Pfannkuchen herzhaft"));
    user.answer(vbYes).answer(vbYes); // save, then no origin is correct
    EXPECT_TRUE(w->close());
    EXPECT_EQ(value(QStringLiteral("SELECT RezTitle FROM T_REZ_KOPF WHERE ID=%1").arg(id)),
        "Pfannkuchen herzhaft");
}

TEST_F(RecipeWindow, WithoutTheChangeRightTheRecipeIsShownReadOnly)
{
    const qint32 id = storeRecipe(QStringLiteral("Brot"));
    programGlobals().User = CurrentUser {QStringLiteral("anna"), 128};
    ScriptedAnswerer user;
    FrmMenuData *w = open(id);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isReadOnly());
    EXPECT_TRUE(ctl<QLabel>(w, "lblReadOnly")->isVisibleTo(w));
    EXPECT_TRUE(edit(w, "tbTitle")->isReadOnly());
    EXPECT_FALSE(ctl<QPushButton>(w, "cmdApply_1")->isEnabled());
    edit(w, "tbTitle")->setText(QStringLiteral("Brot neu"));
    EXPECT_FALSE(saveEnabled(w));
    user.answer(vbOK);
    w->cmdApply_Click(1); // the template path is guarded too
    EXPECT_TRUE(user.last().text.startsWith("Das Rezept kann nicht gespeichert werden"));
    EXPECT_FALSE(w->SaveOk());
    w->cmdCancel_Click();
    EXPECT_TRUE(w->isUnloaded());
    EXPECT_EQ(
        value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE RezTitle='Brot neu'")), 0);

    // Change right 64 alone is enough.
    programGlobals().User = CurrentUser {QStringLiteral("anna"), 64};
    w = open(id);
    EXPECT_FALSE(w->isReadOnly());
}

// The right to enter recipes opens "Neu" and a copy for a new recipe that can be saved; a
// stored recipe stays read-only for the same user.
TEST_F(RecipeWindow, TheRightToEnterRecipesSavesNewRecipesOnly)
{
    const qint32 stored = storeRecipe(QStringLiteral("Brot"));
    programGlobals().User = CurrentUser {QStringLiteral("anna"), 32};
    ScriptedAnswerer user;
    FrmMenuData *w = editor::ui::OpenBlankRecipe();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isReadOnly());
    EXPECT_FALSE(ctl<QLabel>(w, "lblReadOnly")->isVisibleTo(w));
    EXPECT_FALSE(edit(w, "tbTitle")->isReadOnly());
    edit(w, "tbTitle")->setText(QStringLiteral("Möhrensuppe"));
    ASSERT_TRUE(saveEnabled(w));
    ctl<QPushButton>(w, "cmdApply_0")->click();
    EXPECT_TRUE(w->SaveOk());
    EXPECT_EQ(
        value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE RezTitle='Möhrensuppe'")), 1);

    FrmMenuData *old = open(stored);
    ASSERT_NE(old, nullptr);
    EXPECT_TRUE(old->isReadOnly());
    edit(old, "tbTitle")->setText(QStringLiteral("Brot neu"));
    EXPECT_FALSE(saveEnabled(old));

    // "Kopie" (of a template, say) is a new recipe too; the stored one stays as it was.
    FrmMenuData *copy = open(stored, 1);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->isReadOnly());
    edit(copy, "tbTitle")->setText(QStringLiteral("Brot hell"));
    ASSERT_TRUE(saveEnabled(copy));
    user.answer(vbYes); // no origin is correct
    ctl<QPushButton>(copy, "cmdApply_0")->click();
    EXPECT_TRUE(copy->SaveOk());
    EXPECT_EQ(
        value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE RezTitle='Brot hell'")), 1);
    EXPECT_EQ(
        value(QStringLiteral("SELECT RezTitle FROM T_REZ_KOPF WHERE ID=%1").arg(stored)), "Brot");
}

TEST_F(RecipeWindow, OnAReadOnlyDatabaseTheRecipeIsShownReadOnly)
{
    const qint32 id = storeRecipe(QStringLiteral("Kompott"));
    database::CloseWorkDatabase();
    // Read-only also for a user who may write any file (root, as in CI).
    QFile::setPermissions(work, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    ScriptedAnswerer user;
    openWork(work);
    ASSERT_NE(database::WorkDatabase(), nullptr);
    ASSERT_FALSE(database::WorkDatabase()->Updatable());
    FrmMenuData *w = open(id);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isReadOnly());
    EXPECT_EQ(edit(w, "tbTitle")->text(), "Kompott");
    EXPECT_TRUE(ctl<QLabel>(w, "lblReadOnly")->text().contains("schreibgeschützt"));
    EXPECT_FALSE(saveEnabled(w));
    w->cmdOK_Click();
    EXPECT_TRUE(w->isUnloaded());
    QFile::setPermissions(work, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(RecipeWindow, ActionsOnTheStoredRecipeNeedItSaved)
{
    QStringList printed;
    editor::ui::recipeWindowHooks().printRecipes
        = [&printed](const QString &ids) { printed << ids; };
    ScriptedAnswerer user;
    FrmMenuData *w = editor::ui::OpenBlankRecipe();
    ASSERT_NE(w, nullptr);
    // Nothing entered: nothing to print.
    user.answer(vbOK);
    w->cmdDrucken_Click();
    EXPECT_EQ(user.last().text, LoadResText(1460));
    // Entered but not saved, and the user declines: printing stops.
    edit(w, "tbTitle")->setText(QStringLiteral("Nur ein Titel"));
    user.answer(vbNo);
    w->cmdDrucken_Click();
    EXPECT_EQ(user.last().text, LoadResText(1461) + "\r\n" + LoadResText(1462));
    EXPECT_TRUE(printed.isEmpty());
    // Yes saves (a generic recipe: no tests) and prints the stored recipe.
    user.answer(vbYes);
    w->cmdDrucken_Click();
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed.first(), QString::number(w->RezNummer()));
    EXPECT_GT(w->RezNummer(), 0);
    // Without a hook the button is off.
    EXPECT_FALSE(ctl<QPushButton>(w, "cmdExportRecipe")->isEnabled());
}

TEST_F(RecipeWindow, TemplateTitlesAreUnique)
{
    storeRecipe(QStringLiteral("Grundteig"));
    const qint32 other = storeRecipe(QStringLiteral("Mürbeteig"));
    ScriptedAnswerer user;
    FrmMenuData *w = open(other);
    ASSERT_NE(w, nullptr);
    edit(w, "tbTitle")->setText(QStringLiteral("grundteig"));
    user.answer(vbOK);
    w->cmdApply_Click(1);
    EXPECT_TRUE(user.last().text.contains("der Titel bereits vergeben ist"));
    EXPECT_FALSE(w->SaveOk());
    EXPECT_FALSE(w->Recipe().IsTemplate());

    // A title of its own: a new template record; the loaded recipe stays as it was.
    edit(w, "tbTitle")->setText(QStringLiteral("Teig-Vorlage"));
    user.answer(vbOK);
    w->cmdApply_Click(1);
    EXPECT_EQ(user.last().title, "Speichern als Template");
    EXPECT_TRUE(w->SaveOk());
    const qint32 templateId = w->RezNummer();
    EXPECT_NE(templateId, other);
    EXPECT_EQ(value(QStringLiteral("SELECT RezTitle FROM T_REZ_KOPF WHERE ID=%1").arg(other)),
        "Mürbeteig");
    EXPECT_NE(value(QStringLiteral("SELECT Template FROM T_REZ_KOPF WHERE ID=%1").arg(templateId))
                  .toInt(),
        0);

    // A template saved with the save button may not take another recipe's title either.
    edit(w, "tbTitle")->setText(QStringLiteral("Mürbeteig"));
    user.answer(vbOK);
    w->cmdApply_Click(0);
    EXPECT_TRUE(user.last().text.contains("der Titel bereits vergeben ist"));
    EXPECT_EQ(value(QStringLiteral("SELECT RezTitle FROM T_REZ_KOPF WHERE ID=%1").arg(templateId)),
        "Teig-Vorlage");
}

TEST_F(RecipeWindow, TypedOriginsFindTheirCountry)
{
    const qint32 id = storeRecipe(QStringLiteral("Pasta"));
    ScriptedAnswerer user;
    FrmMenuData *w = open(id);
    ASSERT_NE(w, nullptr);
    auto *origin = ctl<QComboBox>(w, "tbHerkunft");
    origin->setEditText(QStringLiteral("italien")); // another letter case: no question
    w->cmdApply_Click(0);
    EXPECT_TRUE(w->SaveOk());
    EXPECT_EQ(origin->currentData().toInt(), 9002);
    ClRecipe stored;
    ASSERT_TRUE(stored.LoadByID(id));
    EXPECT_EQ(stored.OriginID(), 9002);

    // A name that is a category but no country is refused.
    origin->setEditText(QStringLiteral("Dessert"));
    user.answer(vbYes).answer(vbOK);
    w->cmdApply_Click(0);
    EXPECT_TRUE(user.last().text.startsWith(LoadResText(1420) + "Dessert"));
    EXPECT_FALSE(w->SaveOk());
}

// A new standard database: every category and country of the base data can be assigned (its
// levels lie below "Eigene"), an imported category waits in its level, and a new recipe
// keeps the language it shows.
TEST_F(RecipeWindow, ANewRecipeGetsBaseCategoriesCountriesAndTheLanguageShown)
{
    exec(QStringLiteral("INSERT INTO T_CAT (ID, CatNameD, ErfassungsFlag, LaenderCode, "
                        "CatType, CatParent, CatWPLevel, CatWPRepeat) VALUES "
                        "(9010, 'Aus Datei', -1, 0, 2, 0, 0, 0)"));
    ScriptedAnswerer user;
    FrmMenuData *w = editor::ui::OpenBlankRecipe();
    ASSERT_NE(w, nullptr);
    auto *tree = ctl<QTreeWidget>(w, "TreeCat");
    const auto node = [&](qint32 id) -> QTreeWidgetItem * {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == QStringLiteral("N%1").arg(id))
                return *it;
        return nullptr;
    };
    const qint32 starter
        = value(QStringLiteral("SELECT ID FROM T_CAT WHERE CatNameD='Vorspeise'")).toInt();
    const qint32 germany
        = value(QStringLiteral("SELECT ID FROM T_CAT WHERE CatNameD='Deutschland'")).toInt();
    ASSERT_NE(node(starter), nullptr);
    EXPECT_EQ(node(starter)->text(0), "Vorspeise");
    EXPECT_EQ(node(9010), nullptr);
    auto *origin = ctl<QComboBox>(w, "tbHerkunft");
    EXPECT_GE(origin->findData(germany), 0);
    EXPECT_GT(origin->count(), 100);
    auto *language = ctl<QComboBox>(w, "lbSprache");
    EXPECT_EQ(language->currentText(), "Deutsch (Deutschland)");

    edit(w, "tbTitle")->setText(QStringLiteral("Kalte Gurkensuppe"));
    tree->setCurrentItem(node(starter));
    w->TreeCat_NodeClick(node(starter));
    w->cmdCatAdd_Click();
    origin->setCurrentIndex(origin->findData(germany));
    w->cmdApply_Click(0);
    ASSERT_TRUE(w->SaveOk());
    const qint32 id = w->RezNummer();
    EXPECT_EQ(value(QStringLiteral("SELECT CatID FROM T_REZ_CAT_NDX WHERE ID=%1").arg(id)).toInt(),
        starter);
    EXPECT_EQ(
        value(QStringLiteral("SELECT RezHerkunft FROM T_REZ_KOPF WHERE ID=%1").arg(id)).toInt(),
        germany);
    EXPECT_EQ(
        value(QStringLiteral("SELECT RezSprache FROM T_REZ_KOPF WHERE ID=%1").arg(id)).toInt(),
        language->currentData().toInt());
    delete w;

    FrmMenuData *again = open(id);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(ctl<QComboBox>(again, "lbSprache")->currentText(), "Deutsch (Deutschland)");
    EXPECT_EQ(ctl<QComboBox>(again, "tbHerkunft")->currentText(), "Deutschland");
    EXPECT_EQ(ctl<QListWidget>(again, "lbCat2")->item(0)->text(), "Vorspeise");
}

// The language names differ only in the country in brackets ("Deutsch (Deutschland)" showed
// as "Deutsch (Deutschlar"): each shows whole in the box.
TEST_F(RecipeWindow, EveryRecipeLanguageShowsWhole)
{
    const qint32 id = storeRecipe(QStringLiteral("Apfelkuchen"));
    ScriptedAnswerer user;
    FrmMenuData *w = open(id);
    ASSERT_NE(w, nullptr);
    auto *language = ctl<QComboBox>(w, "lbSprache");
    ASSERT_GE(language->count(), 10);
    for (int i = 0; i < language->count(); ++i) {
        language->setCurrentIndex(i);
        QStyleOptionComboBox option;
        option.initFrom(language);
        option.rect = language->rect();
        option.currentText = language->currentText();
        const QRect field = language->style()->subControlRect(
            QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, language);
        EXPECT_GE(field.width(), language->fontMetrics().horizontalAdvance(language->currentText()))
            << language->currentText().toStdString();
        EXPECT_TRUE(language->parentWidget()->rect().contains(language->geometry()));
    }
}

TEST_F(RecipeWindow, Screenshot)
{
    const QString folder = qEnvironmentVariable("TELLARON_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "TELLARON_SCREENSHOT_DIR not set";
    const qint32 id = storeRecipe(QStringLiteral("Apfelkuchen mit Streuseln"));
    ScriptedAnswerer user;
    FrmMenuData *w = open(id);
    ASSERT_NE(w, nullptr);
    w->show();
    w->resize(w->minimumSize() + QSize(60, 40));
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
    for (int tab : {0, 1, 3}) {
        ctl<QTabWidget>(w, "TabRez")->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        w->grab().save(
            QDir(folder).filePath(QStringLiteral("recipe-tab%1-x%2.png").arg(tab).arg(scale)));
    }
    programGlobals().User = CurrentUser {QStringLiteral("anna"), 0};
    FrmMenuData *ro = open(id);
    ro->show();
    ro->resize(ro->minimumSize() + QSize(60, 40));
    QCoreApplication::processEvents();
    ro->grab().save(QDir(folder).filePath(QStringLiteral("recipe-readonly-x%1.png").arg(scale)));
}

TEST_F(RecipeWindow, HeaderFieldAids)
{
    const qint32 id = storeRecipe(QStringLiteral("Auflauf"));
    ScriptedAnswerer user;
    FrmMenuData *w = open(id);
    ASSERT_NE(w, nullptr);
    // A typed double quote becomes an apostrophe.
    QLineEdit *title = edit(w, "tbTitle");
    QLineEdit *menucard = edit(w, "tbMenucard");
    title->setText(QString());
    title->setFocus();
    typeText(title, QStringLiteral("Omas \"Bester\""));
    EXPECT_EQ(title->text(), "Omas 'Bester'");
    // An emptied title takes the menu-card title back when the box is left.
    title->setText(QString());
    leave(title);
    EXPECT_EQ(title->text(), menucard->text());
    EXPECT_EQ(w->Recipe().Title(), menucard->text());
    // Keeping times read the German way.
    edit(w, "tbtiefgekuehlt")->setText(QStringLiteral("2,5 Monate"));
    EXPECT_EQ(w->Recipe().StorageTime(3), 2);
    // Typing the start of a country picks it and sets the origin.
    auto *origin = ctl<QComboBox>(w, "tbHerkunft");
    origin->lineEdit()->clear();
    typeText(origin->lineEdit(), QStringLiteral("it"));
    EXPECT_EQ(origin->currentText(), "Italien");
    EXPECT_EQ(w->Recipe().OriginID(), 9002);
    // Text that begins no country leaves the origin as it was.
    origin->lineEdit()->clear();
    typeText(origin->lineEdit(), QStringLiteral("xy"));
    EXPECT_EQ(origin->currentIndex(), -1);
    EXPECT_EQ(w->Recipe().OriginID(), 9002);
    // Ctrl+Tab walks the tabs round; F1 opens the topic of the tab shown.
    auto *tabs = ctl<QTabWidget>(w, "TabRez");
    tabs->setCurrentIndex(9);
    EXPECT_EQ(w->helpTopic(), 2011);
    QKeyEvent ctrlTab(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
    QCoreApplication::sendEvent(title, &ctrlTab);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(w->helpTopic(), 588);
    // A country made elsewhere: the lists are filled again, the recipe is not reloaded.
    const int countries = origin->count();
    makeCategory(9004, QStringLiteral("Spanien"), true);
    EXPECT_EQ(origin->count(), countries + 1);
    EXPECT_EQ(title->text(), menucard->text());
}

// A time typed into a box and not yet left is written before the close question; a stored time
// with seconds is kept when the box is only visited.
TEST_F(RecipeWindow, TimeBoxesKeepSecondsAndPendingEditsReachTheCloseQuestion)
{
    const qint32 id = storeRecipe(QStringLiteral("Eier"));
    exec(QStringLiteral("UPDATE T_REZ_KOPF SET RezZeitKochen='1899-12-30 00:07:30' WHERE ID=%1")
             .arg(id));
    ScriptedAnswerer user;
    FrmMenuData *w = open(id);
    ASSERT_NE(w, nullptr);
    leave(edit(w, "tbZubereitungsZeit"));
    leave(edit(w, "tbVorbereitung"));
    EXPECT_FALSE(saveEnabled(w)) << "visiting a box changes nothing";
    EXPECT_EQ(w->Recipe().CookingTime().time(), QTime(0, 7, 30));

    edit(w, "tbVorbereitung")->setText(QStringLiteral("0:45"));
    user.answer(vbYes).answer(vbYes); // save the change; no origin is correct
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(user.asked()[0].text.startsWith(QStringLiteral("Das Rezept \"Eier\" wurde")));
    EXPECT_EQ(value(QStringLiteral("SELECT RezZeitVorher FROM T_REZ_KOPF WHERE ID=%1").arg(id))
                  .toDateTime()
                  .time(),
        QTime(0, 45));
    EXPECT_EQ(value(QStringLiteral("SELECT RezZeitKochen FROM T_REZ_KOPF WHERE ID=%1").arg(id))
                  .toDateTime()
                  .time(),
        QTime(0, 7, 30));
}

TEST_F(RecipeWindow, AnEmptiedOriginBoxConfirmedRemovesTheOrigin)
{
    const qint32 id = storeRecipe(QStringLiteral("Pasta"));
    exec(QStringLiteral("UPDATE T_REZ_KOPF SET RezHerkunft=9002 WHERE ID=%1").arg(id));
    ScriptedAnswerer user;
    FrmMenuData *w = open(id);
    ASSERT_NE(w, nullptr);
    auto *origin = ctl<QComboBox>(w, "tbHerkunft");
    ASSERT_EQ(origin->currentText().toUpper(), "ITALIEN");
    origin->setEditText(QString());
    edit(w, "tbTitle")->setText(QStringLiteral("Pasta ohne Land"));
    user.answer(vbYes); // no origin is correct
    w->cmdApply_Click(0);
    EXPECT_EQ(user.last().text, LoadResText(1408));
    ASSERT_TRUE(w->SaveOk());
    EXPECT_EQ(
        value(QStringLiteral("SELECT RezHerkunft FROM T_REZ_KOPF WHERE ID=%1").arg(id)).toInt(), 0);
    w->cmdOK_Click();
    FrmMenuData *again = open(id);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(ctl<QComboBox>(again, "tbHerkunft")->currentText(), "");
}
