// The database import as a user meets it: the dialog asks for an archive, shows what it holds,
// the review window lets the user sort, filter and set the actions, and the work database holds
// the recipes afterwards; the chosen archive is unchanged and no copy is left behind. The
// exchange export writes the archive the import reads, and asks before it appends to it.
#include "common/AppContext.h"
#include "common/CalcMenuTestDb.h"
#include "common/CategoryTestDb.h"
#include "common/ProgramGlobals.h"
#include "common/ScaledScreen.h"
#include "common/ScriptedAnswerer.h"
#include "common/Settings.h"
#include "common/SettingsSandbox.h"
#include "common/TestFiles.h"
#include "common/ui/RecipeWindows.h"
#include "database/ClFingerprint.h"
#include "database/DataFolder.h"
#include "database/DatabaseGlobals.h"
#include "database/WorkDatabase.h"
#include "editor/ui/UserInput.h"
#include "exchange/ExchangeExport.h"
#include "exchange/clsZIP.h"
#include "exchange/ui/FrmDBImport.h"
#include "exchange/ui/FrmDBTransfer.h"
#include "exchange/ui/FrmDBTransferInteraktiv.h"
#include "export/ui/FrmExport.h"
#include "platform/dao/Dao.h"
#include "recipes/ClRecipe.h"
#include "recipes/ClUnit.h"
#include "recipes/GlobalData.h"
#include "recipes/clsRecipeUnit.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QHeaderView>
#include <QLocale>
#include <QScopeGuard>
#include <QTimer>
#include <cstdio>
#include <functional>

#include "ui_FrmDBImport.h"
#include "ui_FrmDBTransferInteraktiv.h"
#include "ui_FrmExport.h"

using namespace testing_support;
using exchange::TransferAction;

namespace {

// The result list the transfer opens, as a search window would take it.
class ResultWindow : public QWidget, public RecipeListWindow {
public:
    // Static, because the transfer creates the window through the factory and the tests hold no
    // pointer to it. The list outlives each window, so SetUp has to clear it.
    static inline QStringList shown;
    void setFixedListMode(bool) override { }
    void clearMultiSelection() override { }
    // One call adds one entry, a comma-separated id list. The length of shown is therefore the
    // number of lists opened, and splitting an entry at the commas gives the number of recipes in
    // it.
    void SetRezListe(const QString &idList) override { shown << idList; }
    void setSearchParam(const QString &) override { }
    void setHelpTopic(qint32) override { }
    void SetCookbook(qint32) override { }
    void SetSearch_All() override { }
    void showResultPage() override { }
};

// Runs the action once a window of that class is shown (the transfer lets events run while it
// analyses, so the review is waited for).
template<typename W> void whenShown(std::function<void(W *)> action)
{
    // On the heap and without a parent, because it must outlive this function: the window appears
    // later, while the click that starts the transfer is still running. If no such window is ever
    // shown, the timer keeps polling.
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            // A window that exists but is still hidden does not count, so the action meets
            // controls that are laid out and on screen.
            if (auto *window = qobject_cast<W *>(w); window && window->isVisible()) {
                // Stopped before the action runs, since the action may open a message or let
                // events run, and a further tick would then start it a second time. The timer is
                // inside its own signal here, so it is deleted later and not at once.
                timer->stop();
                timer->deleteLater();
                action(window);
                // The action may have closed or destroyed windows, so the remaining pointers of
                // the list must not be looked at any more.
                return;
            }
        }
    });
    timer->start();
}

// With TELLARON_SHOT_DIR set, the window is saved there as a picture.
void shot(QWidget *window, const char *name)
{
    // An unset variable gives an empty string, so an ordinary run writes no pictures.
    const QString folder = qEnvironmentVariable("TELLARON_SHOT_DIR");
    if (folder.isEmpty())
        return;
    // The window grows to its size hint where it is smaller but does not shrink, so a layout that
    // was made larger keeps its size in the picture.
    window->resize(window->sizeHint().expandedTo(window->size()));
    window->grab().save(QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
}

QByteArray hashOf(const QString &path)
{
    // Taken before and after a run, two equal hashes show that the file's bytes were not touched,
    // which a date or size comparison would not prove.
    return QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256);
}

qint32 fp1(int year)
{
    // Month, day and time are the same for all recipes here, so two recipes differ in this
    // fingerprint by their year alone. A later year stands for a newer version: 'Braten' of 2021
    // against 'Braten alt' of 2019.
    return ClFingerprint::PackFingerprint1(QDate(year, 1, 1), QTime());
}

class ImportWindow : public CategoryDbTest {
protected:
    void SetUp() override
    {
        // The base comes first because the rest of SetUp uses its folder and its open database.
        CategoryDbTest::SetUp();
        // The default locale is process-wide. Fixing it to German keeps locale-dependent texts and
        // numbers from following the machine the tests run on.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        appContext().SettingsFilePath = dir.filePath("Tellaron.INI");
        QDir().mkpath(dir.filePath("prog"));
        QDir().mkpath(dir.filePath("tmp"));
        // The folder ends with a separator, and it is the one leftovers() searches. A temporary
        // copy made elsewhere would escape the checks.
        appContext().TempFolder = dir.filePath("tmp") + QDir::separator();
        QFile::copy(QStringLiteral(TELLARON_INIT_DIR "/INIT.ZIP"), dir.filePath("prog/INIT.ZIP"));
        database::SetProgramFolder(dir.filePath("prog"));
        exchange::registerZipArchive();
        // Both are process-wide, so they are put back to their initial state before the database
        // is opened; otherwise values from an earlier test would take part in the opening.
        database::dbGlobals() = database::DatabaseGlobals {};
        database::openingHooks() = database::OpeningHooks {};
        // The starting rows go in through the base fixture's own handle, so they have to be
        // written before that handle is closed below. Two recipes are the base of the later
        // counts: 2 before, 5 after three new ones.
        emptyTables();
        addWorkRecipe(1, "Suppe", 2020, 1);
        addWorkRecipe(2, "Braten alt", 2019, 2);
        // The path is kept before the handle goes, because OpenWorkDatabase opens the same file
        // again as the work database.
        work = db->Name();
        db->Close();
        db.reset();
        // OpenWorkDatabase gets no path as an argument, so the setting must be written before it
        // is called.
        SaveSetting(QString(), QStringLiteral("Database"), work, true);
        database::OpenWorkDatabase();
        ASSERT_TRUE(database::WorkDatabase());
        ResultWindow::shown.clear();
        // The factory hands out a fresh window without a parent. Together with the empty
        // showWindow it stays hidden, and TearDown has to find and delete it.
        recipeWindowFactories().createSearchWindow = [] { return new ResultWindow; };
        recipeWindowFactories().showWindow = [](QWidget *) {};
        // The hook leads to the real review window, so the tests operate the window itself and not
        // a substitute. It is process-wide and is taken out again in TearDown.
        FrmDBTransfer::reviewHook()
            = [](QWidget *parent, dao::Database &source, dao::Database &target,
                  std::vector<exchange::TransferItem> &items) {
                  return exchange::ui::ReviewTransfer(parent, source, target, items);
              };
    }
    void TearDown() override
    {
        // The hooks and factories outlive the fixture object. They are cleared after each test,
        // also the export hook that two tests alone set, so that the next one starts without them.
        FrmDBTransfer::reviewHook() = nullptr;
        recipeWindowFactories() = RecipeWindowFactories {};
        exporting::ui::exportDialogHooks().exportExchangeDatabase = nullptr;
        // The list is a copy, so deleting while walking it is possible. ResultWindow has no
        // Q_OBJECT macro, hence the dynamic_cast where whenShown can use qobject_cast.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (dynamic_cast<ResultWindow *>(w))
                delete w;
        // CalcMenuSourceIntoANewCookbook loads these lists from the work database. They are
        // dropped before that database is closed, so no later test sees units of a database that
        // is gone.
        SetGlobalRecipeUnits(nullptr);
        SetGlobalUnits(nullptr);
        // The work database is the file the base fixture opened first, so it is closed before the
        // base cleans up.
        database::CloseWorkDatabase();
        database::SetProgramFolder(QString());
        CategoryDbTest::TearDown();
    }
    void addWorkRecipe(qint32 id, const char *title, int year, int serial)
    {
        // The title is put into the statement as it stands, so it must not hold an apostrophe or a
        // percent marker. The second fingerprint is built from the serial with a constant 5, so
        // recipes with equal serials agree in it whatever their years and titles are.
        exec(QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle,FlagDeleted,Template,Fingerprint1,"
                            "Fingerprint2) VALUES (%1,'%2',0,0,%3,%4)")
                 .arg(id)
                 .arg(QString::fromUtf8(title))
                 .arg(fp1(year))
                 .arg(ClFingerprint::PackFingerprint2(5, serial)));
    }
    // An exchange archive "<name>.zip" with the recipes (id, title, year, serial) and menus.
    QString makeArchive(const QString &name,
        const QList<std::tuple<int, QString, int, int>> &recipes, const QStringList &menus = {})
    {
        // The source starts as a copy with the full set of tables. Recipes, their cookbook
        // entries, menus and courses are emptied together, so no entry is left that refers to a
        // recipe no longer there and the counts depend on the arguments alone.
        auto source = openCopy(name + QStringLiteral(".db"));
        for (const char *table : {"T_REZ_KOPF", "T_REZ_KOCHBUCH", "T_MENU_KOPF", "T_MENU_GANG"})
            source->Execute(
                QStringLiteral("DELETE FROM ") + QLatin1String(table), dao::dbFailOnError);
        for (const auto &[id, title, year, serial] : recipes)
            source->Execute(QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle,FlagDeleted,"
                                           "Template,Fingerprint1,Fingerprint2) VALUES "
                                           "(%1,'%2',0,0,%3,%4)")
                                .arg(id)
                                .arg(title)
                                .arg(fp1(year))
                                .arg(ClFingerprint::PackFingerprint2(5, serial)),
                dao::dbFailOnError);
        // The entries are complete SQL statements, not menu titles, so a test can also fill the
        // courses of a menu with them.
        for (const QString &menu : menus)
            source->Execute(menu, dao::dbFailOnError);
        // Closed before it is packed: while a database is open its latest rows can still lie in
        // the log beside it, and the archive takes the .db file alone.
        source->Close();
        const QString archive = dir.filePath(name + QStringLiteral(".zip"));
        clsZIP zip;
        // The order matters: the archive is named first, then the file is listed, and Add does the
        // packing. Zero is its success value.
        EXPECT_TRUE(zip.NewZIPFile(archive));
        EXPECT_TRUE(zip.AddFile(dir.filePath(name + QStringLiteral(".db"))));
        EXPECT_EQ(zip.Add(true), 0);
        return archive;
    }
    qint64 workCount(const QString &sql)
    {
        // Reads the first field of the first row without looking for the end, so the statement
        // must yield a row. COUNT(*) does so even when nothing matches.
        auto rs = database::WorkDatabase()->OpenRecordset(sql, dao::dbOpenSnapshot);
        return rs->Fields(0).Value().toLongLong();
    }
    QStringList leftovers()
    {
        // Looks for files and folders alike, and for the copies of both directions. The result is
        // a list of names, so a failing check can print what was left.
        return QDir(dir.filePath("tmp"))
            .entryList({QStringLiteral("import-*"), QStringLiteral("export-*")}, QDir::AllEntries);
    }
    static QStringList column(FrmDBTransferInteraktiv &w, int col)
    {
        // Goes through the model's display text, so the result is what the user reads, in the
        // current order and with the current filter.
        QStringList out;
        for (int r = 0; r < w.model().rowCount(); ++r)
            out << w.model().index(r, col).data().toString();
        return out;
    }

    // A member is built before SetUp and destroyed after TearDown, so the settings written and
    // read in between fall within its lifetime.
    SettingsSandbox settings;
    QString work;
};

} // namespace

// The three recipes stand for three cases against the work database: 'Suppe' agrees in id, year,
// serial and title, 'Braten' has the id and serial of 'Braten alt' but is two years newer and
// named differently, and 'Kuchen' has no counterpart.
TEST_F(ImportWindow, ImportsAnArchiveThroughTheReview)
{
    const QString archive = makeArchive(QStringLiteral("austausch"),
        {{1, QStringLiteral("Suppe"), 2020, 1}, {2, QStringLiteral("Braten"), 2021, 2},
            {3, QStringLiteral("Kuchen"), 2021, 3}});
    // Taken before the dialog opens the archive, so the comparison at the end covers reading,
    // review and transfer.
    const QByteArray before = hashOf(archive);

    ScriptedAnswerer user;
    // Answers are used up in the order in which they are queued. The path for the file question
    // must be there before Start, which asks at once.
    user.answerText(archive);
    FrmDBImport dialog;
    ASSERT_TRUE(dialog.Start(dir.path()));
    Ui::FrmDBImport &c = dialog.controls();
    // The folder given to Start comes back as the default of the file question.
    EXPECT_EQ(user.last().defaultValue, dir.path());
    EXPECT_EQ(c.lblRezAnz->text(), QStringLiteral("3"));
    EXPECT_EQ(c.lblMenuAnz->text(), QStringLiteral("0"));
    EXPECT_EQ(c.lblForeignMode->text(), QStringLiteral("Import, Importdatum wird angepasst"));
    EXPECT_FALSE(c.chkMenuImport->isEnabled());
    // A plain source proposes the second way of handling duplicates, whereas a weekly plan starts
    // with the first, as the next test shows.
    EXPECT_TRUE(c.OptDupe_1->isChecked());
    EXPECT_TRUE(c.chkInteraktiv->isChecked());
    EXPECT_TRUE(c.cmdStart->isEnabled());
    EXPECT_TRUE(dialog.windowTitle().endsWith(QStringLiteral(" - austausch.zip")));
    EXPECT_EQ(leftovers().size(), 1); // the private copy while the dialog is open
    shot(&dialog, "FrmDBImport");

    // The review: sort by the current database, look at the changed title, filter, refuse,
    // set all to new, start.
    QStringList sortedImport, sortedCurrent, warning, filterLabel;
    bool newDisabledUnderFilter = false;
    // Registered before Start is clicked, because the click does not return until the transfer is
    // over. The findings go into variables outside the lambda and are compared after that.
    whenShown<FrmDBTransferInteraktiv>([&](FrmDBTransferInteraktiv *review) {
        Ui::FrmDBTransferInteraktiv &r = review->controls();
        EXPECT_EQ(
            review->windowTitle(), QStringLiteral("Datenbank-Transfer: Interaktive Entscheidung"));
        EXPECT_EQ(r.FrameInfo_1->title(), QStringLiteral("Ziel: Aktuelle Datenbank"));
        // Sends the header's signal as a click on the third column would. An empty text sorts
        // first, so 'Kuchen', which has no target title, comes before 'Braten alt' and 'Suppe'.
        r.lbListe->horizontalHeader()->sectionClicked(2);
        shot(review, "FrmDBTransferInteraktiv");
        sortedImport = column(*review, 0);
        sortedCurrent = column(*review, 2);
        // After sorting, row 1 is 'Braten', the one pair whose titles differ, so this selection
        // has to bring up the warning.
        r.lbListe->setCurrentIndex(review->model().index(1, 0));
        warning << r.lblWarning->text() << r.tbInfo_1->toPlainText().section(u'\n', 0, 0);
        r.lbFilter->setCurrentIndex(5); // "Neu speichern"
        // The handler is called directly after the index is set. One of the three recipes remains
        // under this filter, and the two bulk buttons must be off while some rows are hidden.
        review->lbFilter_Click();
        filterLabel << r.lblFilter->text();
        newDisabledUnderFilter = !r.cmdSet_1->isEnabled() && !r.cmdSet_2->isEnabled();
        // Back to the full list before going on: row 0 is 'Kuchen' again, and cmdSet_1 is enabled.
        // A click on a disabled button would do nothing, and the recipes would keep their proposed
        // actions.
        r.lbFilter->setCurrentIndex(0);
        review->lbFilter_Click();
        // "Kuchen" has no match: it cannot replace anything.
        EXPECT_FALSE(review->model().setData(review->model().index(0, 1), -1));
        // The bulk button asks first and gets the scripted Yes. Then all three recipes count as
        // new, including 'Suppe' and 'Braten', which have counterparts.
        r.cmdSet_1->click();
        r.cmdGo->click();
    });
    QList<qint32> written;
    dialog.afterTransfer = [&](const QList<qint32> &ids) { written = ids; };
    // In the order of the run: OK for the refused change of 'Kuchen', Yes for the bulk button, OK
    // for the closing message. They must be queued before the click, which runs through all of it.
    user.answer(interaction::vbOK).answer(interaction::vbYes).answer(interaction::vbOK);
    c.cmdStart->click();

    EXPECT_EQ(sortedImport, QStringList({"Kuchen", "Braten", "Suppe"}));
    EXPECT_EQ(sortedCurrent, QStringList({"", "Braten alt", "Suppe"}));
    EXPECT_EQ(warning,
        QStringList({"Bitte überprüfen: Rezepttitel in Quelle und Ziel nicht gleich. Ist das ein "
                     "Problem?",
            "Titel: Braten alt (#2)"}));
    EXPECT_EQ(filterLabel, QStringList {"Filter:\n1 von 3"});
    EXPECT_TRUE(newDisabledUnderFilter);
    // Asserted, not just expected, because the next checks index into the list. Entry 0 is the
    // file question, so the refusal is entry 1 and the bulk question entry 2.
    ASSERT_GE(user.asked().size(), 4);
    EXPECT_EQ(user.asked()[1].text,
        QStringLiteral(
            "Diese Variante ist nicht möglich, da das Rezept im Ziel nichts ersetzen kann"));
    EXPECT_EQ(user.asked()[2].text,
        QStringLiteral("Alle angezeigten Rezepte erhalten jetzt den gewünschten Import-Status. "
                       "Fortfahren ?"));

    // Every recipe written as new; the result list shows them; what was there stays.
    EXPECT_EQ(written.size(), 3);
    // Two recipes were there and three were added. 'Suppe' now exists twice, which shows that
    // setting all to new overrides the match.
    EXPECT_EQ(workCount(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF")), 5);
    EXPECT_EQ(
        workCount(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE RezTitle='Braten alt'")),
        1);
    EXPECT_EQ(
        workCount(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE RezTitle='Suppe'")), 2);
    // A single list with three ids: the transfer opens the result once for the whole run and not
    // once per recipe.
    ASSERT_EQ(ResultWindow::shown.size(), 1);
    EXPECT_EQ(ResultWindow::shown.first().split(u',').size(), 3);
    EXPECT_EQ(hashOf(archive), before);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
    // The folder is remembered in native form and with a closing separator, though it was passed
    // to Start without one.
    EXPECT_EQ(GetSetting(QString(), QStringLiteral("MDBImportPath"), QString(), false),
        QDir::toNativeSeparators(dir.path()) + QDir::separator());
}

// A weekly plan comes with its menu data; an existing plan is named, and No at Start leaves the
// dialog as it was. The cookbook choices follow their rules; Abbruch removes the copy.
TEST_F(ImportWindow, WeeklyPlanAndCookbookChoices)
{
    // The existing plan has another id and title than the one in the archive. MenuTree and the
    // date agree, so the note about an existing plan cannot rest on id or title.
    database::WorkDatabase()->Execute(
        QStringLiteral("INSERT INTO T_MENU_KOPF (MenuID,MenuTitle,MenuTree,MenuDatum) VALUES "
                       "(50,'Plan',-3,'2011-01-02 00:00:00')"),
        dao::dbFailOnError);
    const QString archive
        = makeArchive(QStringLiteral("plan"), {{1, QStringLiteral("Eintopf"), 2020, 9}},
            {QStringLiteral("INSERT INTO T_MENU_KOPF (MenuID,MenuTitle,MenuTree,MenuDatum) VALUES "
                            "(1,'Woche',-3,'2011-01-02 00:00:00')")});
    ScriptedAnswerer user;
    user.answerText(archive);
    FrmDBImport dialog;
    ASSERT_TRUE(dialog.Start());
    Ui::FrmDBImport &c = dialog.controls();
    EXPECT_TRUE(dialog.WeeklyPlanMode());
    // 2 January 2011 is a Sunday. With weeks counted from 1 January and beginning on Sunday it
    // falls into week 2, where ISO counting would give week 52 of 2010.
    EXPECT_EQ(c.chkMenuImport->text(),
        QStringLiteral(
            "Wochenplan vom 02.01.2011 (Woche 2) wird importiert. [Existiert bereits!]"));
    EXPECT_EQ(c.lblMenu->text(), QStringLiteral("Wochenplan:"));
    EXPECT_TRUE(c.OptDupe_0->isChecked());
    EXPECT_EQ(dialog.DupeMode(), 0);
    // The click must not take the tick away: the plan is what this source is imported for.
    c.chkMenuImport->click();
    EXPECT_TRUE(c.chkMenuImport->isChecked());

    // A new cookbook needs a name of four characters; at most 32 can be typed.
    c.chkKochbuch->click();
    // The frame follows the cookbook box, and the name field in it follows the box for a new
    // cookbook, so both have to be ticked before a name can be typed.
    EXPECT_TRUE(c.FrameBuch->isEnabled());
    EXPECT_TRUE(c.lbKochbuch->isEnabled());
    c.chkNeuesKochbuch->click();
    EXPECT_TRUE(c.tbKochbuchname->isEnabled());
    // Three characters block Start and the fourth frees it, so the limit is checked on both sides.
    c.tbKochbuchname->setText(QStringLiteral("Abc"));
    EXPECT_FALSE(c.cmdStart->isEnabled());
    c.tbKochbuchname->setText(QStringLiteral("Abcd"));
    EXPECT_TRUE(c.cmdStart->isEnabled());
    EXPECT_EQ(c.tbKochbuchname->maxLength(), 32);
    // Closing the frame again takes the cookbook choice out of the run, so the click on Start
    // below meets just the question about the existing plan.
    c.chkKochbuch->click();
    EXPECT_FALSE(c.FrameBuch->isEnabled());

    user.answer(interaction::vbNo);
    c.cmdStart->click();
    EXPECT_TRUE(user.last().text.startsWith(
        QStringLiteral("Achtung: Der Wochenplan existiert in der Zieldatenbank bereits.")));
    // The style is a set of flags, so the default-button part is masked out before comparing. The
    // second button as default means that a hasty Enter does not overwrite the plan.
    EXPECT_EQ(user.last().style & interaction::vbDefaultButton2, interaction::vbDefaultButton2);
    // After No the dialog is still open and may be started again, so its private copy has to stay.
    // It goes with cmdCancel below.
    EXPECT_EQ(leftovers().size(), 1);
    EXPECT_TRUE(c.chkMenuImport->isChecked());
    EXPECT_EQ(workCount(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF")), 2);

    c.cmdCancel->click();
    EXPECT_TRUE(leftovers().isEmpty());
}

// Sources the dialog cannot use end it with a message and leave nothing behind.
TEST_F(ImportWindow, UnusableSourcesEndTheDialog)
{
    const QString access = dir.filePath("alt.mdb");
    // The length is given because the text holds zero bytes, at which a plain C string would end:
    // 4 bytes, 15 letters and spaces, and the closing zero make 20. The 64 zeros after it give the
    // header a body.
    writeFile(access, QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(64, 0));
    const QString pictures = dir.filePath("bilder.zip");
    {
        // The block ends the life of the zip object before the dialog opens the archive. The
        // archive itself is well formed, so what the dialog has to object to is its content.
        clsZIP zip;
        writeFile(dir.filePath("foto.png"), "\x89PNG");
        zip.NewZIPFile(pictures);
        zip.AddFile(dir.filePath("foto.png"));
        ASSERT_EQ(zip.Add(false), 0);
    }
    ScriptedAnswerer user;
    // Two answers per attempt, the path and then OK for the message. Start must return false after
    // the message, and the dialog is destroyed at the end of its block.
    user.answerText(access).answer(interaction::vbOK);
    {
        FrmDBImport dialog;
        EXPECT_FALSE(dialog.Start());
    }
    EXPECT_TRUE(user.last().text.startsWith(
        QStringLiteral("Die angegebene Datei kann nicht geöffnet werden.")));
    EXPECT_TRUE(user.last().text.contains(QStringLiteral("Access-Datenbank")));
    user.answerText(pictures).answer(interaction::vbOK);
    {
        FrmDBImport dialog;
        EXPECT_FALSE(dialog.Start());
    }
    EXPECT_EQ(
        user.last().text, QStringLiteral("Die ZIP-Datei scheint keine Datenbank zu enthalten"));
    // Cancelling the file question also makes Start return false. No answer for a message is
    // queued here.
    user.cancel();
    {
        FrmDBImport dialog;
        EXPECT_FALSE(dialog.Start());
    }
    // Checked once after all three attempts, so a copy left by any of them would be found.
    EXPECT_TRUE(leftovers().isEmpty());
}

// The export dialog writes the exchange archive; a second export to the same name asks whether
// to append, and appending adds to the database in the archive.
TEST_F(ImportWindow, ExportDialogWritesAndAppendsTheArchive)
{
    // The export dialog hands over a job and the hook turns it into a request for the exchange
    // module, with the current work database as the source of the recipes. Append carries the
    // user's answer about an existing file.
    exporting::ui::exportDialogHooks().exportExchangeDatabase
        = [](QWidget *parent, const exporting::ui::ExchangeExportJob &job) {
              exchange::ExchangeExportRequest request;
              request.FileName = job.FileName;
              request.Append = job.Append;
              request.RecipeIds = job.RecipeIds;
              request.Source = job.Source;
              return exchange::ui::RunExchangeExport(parent, *database::WorkDatabase(), request);
          };
    const QString target = dir.filePath("Kochbuch");
    // One complete pass through a fresh dialog, used twice with the same target. The second pass
    // therefore finds the archive the first one wrote.
    const auto exportOnce = [&](const QString &ids) {
        FrmExport dialog;
        dialog.AddRecipeID(ids);
        const auto items = dialog.controls().lbExportMode->findItems(
            QStringLiteral("Tellaron Datenbank"), Qt::MatchExactly);
        EXPECT_EQ(items.size(), 1);
        EXPECT_TRUE(items.first()->flags() & Qt::ItemIsEnabled);
        // The dialog must be shown and the entry scrolled into view before its rectangle is taken;
        // otherwise the click could land outside the visible part of the list.
        dialog.show();
        QListWidget *modes = dialog.controls().lbExportMode;
        modes->scrollToItem(items.first());
        clickAt(modes->viewport(), modes->visualItemRect(items.first()).center());
        EXPECT_EQ(modes->currentItem(), items.first());
        dialog.controls().tbFilename->setText(target);
        // Setting the text does not move the focus, so the handler is called directly. It
        // completes the name with '.zip', and the later question about an existing file depends on
        // that full name.
        dialog.tbFilename_LostFocus();
        EXPECT_EQ(dialog.controls().tbFilename->text(), target + QStringLiteral(".zip"));
        dialog.controls().cmdStart->click();
    };
    ScriptedAnswerer user;
    user.answer(interaction::vbOK); // the transfer's closing message
    exportOnce(QStringLiteral("1"));
    // One question in the whole first pass: with no archive there yet, nothing is asked about
    // appending.
    EXPECT_EQ(user.asked().size(), 1);
    const QString archive = target + QStringLiteral(".zip");
    ASSERT_TRUE(QFileInfo::exists(archive));
    // The exact list also shows that no database file was left beside the archive under the same
    // name.
    EXPECT_EQ(
        QDir(dir.path()).entryList({QStringLiteral("Kochbuch*")}), QStringList {"Kochbuch.zip"});

    // Yes to appending, then OK for the closing message. With the one question of the first pass
    // that makes three, and the one about appending is entry 1.
    user.answer(interaction::vbYes).answer(interaction::vbOK);
    exportOnce(QStringLiteral("2"));
    ASSERT_EQ(user.asked().size(), 3);
    EXPECT_EQ(user.asked()[1].title, QStringLiteral("Anhängen an eine vorhandene Ausgabedatei"));
    exchange::ImportSource check;
    ASSERT_EQ(check.Open(archive), exchange::ImportSource::Outcome::Ready);
    // Two recipes prove that the second was added to the first. Had the archive been written anew,
    // it would hold one.
    EXPECT_EQ(check.Analyse().RecipeCount, 2);
    // Opening made a private copy of the archive's content. It has to be discarded before the
    // check for leftovers.
    check.Discard();
    EXPECT_TRUE(leftovers().isEmpty());
}

// Many recipes go out through the export dialog and come back through the import and its
// review: the grid lists every recipe, a click on a row shows that recipe as the source holds
// it, and each recipe arrives with its lines and text.
TEST_F(ImportWindow, ManyRecipesOutAndBackThroughTheReview)
{
    // The ids run from 100 to 249, clear of recipes 1 and 2 from SetUp, so the test's own rows can
    // be deleted by 'ID>=100'.
    constexpr int count = 150;
    // The reference is used to the end of the test, which works because the work database stays
    // open throughout.
    dao::Database &workDb = *database::WorkDatabase();
    QStringList ids;
    for (int id = 100; id < 100 + count; ++id) {
        // The id also goes into the title and serves as serial, so each recipe can be told from
        // the others by title and by fingerprint.
        workDb.Execute(QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle,RezYield,FlagDeleted,"
                                      "Template,Fingerprint1,Fingerprint2) VALUES "
                                      "(%1,'Eintopf %1',4,0,0,%2,%3)")
                           .arg(id)
                           .arg(fp1(2021))
                           .arg(ClFingerprint::PackFingerprint2(5, id)),
            dao::dbFailOnError);
        // The line number is also the amount and part of the text, so a lost, swapped or misplaced
        // line shows up in the comparison at the end. For recipe 107 the second line reads 'Zutat
        // 2 zu 107'.
        for (int no = 1; no <= 3; ++no)
            workDb.Execute(QStringLiteral("INSERT INTO T_REZ_ZUTAT (ID,No,ZutTrenner,ZutAnz,"
                                          "ZutEinh,ZutText,ZutRezept,ZutBLSID) VALUES "
                                          "(%1,%2,0,%2,0,'Zutat %2 zu %1',0,0)")
                               .arg(id)
                               .arg(no),
                dao::dbFailOnError);
        workDb.Execute(
            QStringLiteral("INSERT INTO T_REZ_ANWEIS (ID,No,AnwText) VALUES (%1,1,'Kochen %1.')")
                .arg(id),
            dao::dbFailOnError);
        ids << QString::number(id);
    }
    // Append and Source keep the defaults of the request here: the archive is new and nothing is
    // added to an existing one.
    exporting::ui::exportDialogHooks().exportExchangeDatabase
        = [](QWidget *parent, const exporting::ui::ExchangeExportJob &job) {
              exchange::ExchangeExportRequest request;
              request.FileName = job.FileName;
              request.RecipeIds = job.RecipeIds;
              return exchange::ui::RunExchangeExport(parent, *database::WorkDatabase(), request);
          };
    ScriptedAnswerer user;
    user.answer(interaction::vbOK); // the transfer's closing message
    {
        FrmExport dialog;
        // The dialog takes the ids as one comma-separated text, here with 150 entries.
        dialog.AddRecipeID(ids.join(u','));
        const auto items = dialog.controls().lbExportMode->findItems(
            QStringLiteral("Tellaron Datenbank"), Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        dialog.show();
        QListWidget *modes = dialog.controls().lbExportMode;
        modes->scrollToItem(items.first());
        clickAt(modes->viewport(), modes->visualItemRect(items.first()).center());
        EXPECT_EQ(modes->currentItem(), items.first());
        dialog.controls().tbFilename->setText(dir.filePath("Viele"));
        dialog.tbFilename_LostFocus();
        dialog.controls().cmdStart->click();
    }
    const QString archive = dir.filePath("Viele.zip");
    ASSERT_TRUE(QFileInfo::exists(archive));
    // The work database loses them, so the import writes every one anew.
    for (const char *table : {"T_REZ_KOPF", "T_REZ_ZUTAT", "T_REZ_ANWEIS"})
        workDb.Execute(QStringLiteral("DELETE FROM %1 WHERE ID>=100").arg(QLatin1String(table)),
            dao::dbFailOnError);

    user.answerText(archive);
    FrmDBImport dialog;
    ASSERT_TRUE(dialog.Start(dir.path()));
    // The dialog counts before anything is written, so a number short of 150 would point to the
    // export and not to the transfer.
    EXPECT_EQ(dialog.controls().lblRezAnz->text(), QString::number(count));
    QString filter, clickedTitle, shownSource;
    int rows = 0;
    whenShown<FrmDBTransferInteraktiv>([&](FrmDBTransferInteraktiv *review) {
        Ui::FrmDBTransferInteraktiv &r = review->controls();
        rows = review->model().rowCount();
        filter = r.lblFilter->text();
        // A real mouse click on the grid, so hit testing and selection take part. Row 7 has to be
        // id 100 + 7 = 107, which holds as long as the list keeps the order of the source.
        clickAt(r.lbListe->viewport(), r.lbListe->visualRect(review->model().index(7, 0)).center());
        clickedTitle = review->model().index(7, 0).data().toString();
        shownSource = r.tbInfo_0->toPlainText();
        // The review is confirmed without a change, so the proposed actions decide. The recipes
        // were deleted from the work database, and the count below shows that they were all
        // written.
        r.cmdGo->click();
    });
    user.answer(interaction::vbOK);
    dialog.controls().cmdStart->click();

    EXPECT_EQ(rows, count);
    EXPECT_EQ(filter, QStringLiteral("Filter:\n%1 von %1").arg(count));
    EXPECT_EQ(clickedTitle, QStringLiteral("Eintopf 107"));
    EXPECT_TRUE(shownSource.startsWith(QStringLiteral("Titel: Eintopf 107 (#107)\nAngaben für: 4")))
        << shownSource.toStdString();
    // The two recipes from SetUp plus 150, that is 152.
    EXPECT_EQ(workCount(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF")), 2 + count);
    for (int id = 100; id < 100 + count; ++id) {
        // Looked up by title, because the id in the target need not be the one in the source. The
        // join repeats the instruction for each ingredient line, so one intact recipe gives three
        // rows, a missing one none and a doubled one six.
        auto rs = workDb.OpenRecordset(
            QStringLiteral("SELECT z.ZutText, a.AnwText FROM (T_REZ_KOPF AS k INNER JOIN "
                           "T_REZ_ZUTAT AS z ON k.ID=z.ID) INNER JOIN T_REZ_ANWEIS AS a ON "
                           "k.ID=a.ID WHERE k.RezTitle='Eintopf %1' ORDER BY z.No")
                .arg(id),
            dao::dbOpenSnapshot);
        QStringList got;
        for (; !rs->EOF(); rs->MoveNext())
            got << rs->Fields(0).Value().toString() + u'/' + rs->Fields(1).Value().toString();
        EXPECT_EQ(got,
            QStringList({QStringLiteral("Zutat 1 zu %1/Kochen %1.").arg(id),
                QStringLiteral("Zutat 2 zu %1/Kochen %1.").arg(id),
                QStringLiteral("Zutat 3 zu %1/Kochen %1.").arg(id)}))
            << id;
    }
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
}

// Run by the test below in a process of its own at 200 %: the import dialog and then the review
// window as each opens, whether it is seen whole across and its buttons can be reached.
TEST_F(ImportWindow, DISABLED_AcrossAScaledScreen)
{
    const QString archive = makeArchive(QStringLiteral("austausch"),
        {{1, QStringLiteral("Suppe"), 2020, 1}, {2, QStringLiteral("Braten"), 2021, 2}});
    ScriptedAnswerer user;
    user.answerText(archive);
    FrmDBImport dialog;
    ASSERT_TRUE(dialog.Start(dir.path()));
    Ui::FrmDBImport &c = dialog.controls();
    std::printf("%s\n", qPrintable(fitsAcross(dialog, {c.cmdStart, c.cmdCancel})));
    std::printf("%s\n", qPrintable(placeOnScreen(dialog, c.cmdStart)));
    // Registered before the click on Start, as that click lasts until the review is closed and the
    // transfer is done.
    whenShown<FrmDBTransferInteraktiv>([&](FrmDBTransferInteraktiv *review) {
        Ui::FrmDBTransferInteraktiv &r = review->controls();
        std::printf("%s\n",
            qPrintable(fitsAcross(
                *review, {r.lbListe, r.cmdSet_0, r.cmdSet_2, r.lbFilter, r.cmdCancel, r.cmdGo})));
        // Three controls are placed here and cmdStart was placed above, which makes the four
        // 'reachable' results the caller counts.
        for (QWidget *control : std::initializer_list<QWidget *> {r.cmdSet_0, r.lbFilter, r.cmdGo})
            std::printf("%s\n", qPrintable(placeOnScreen(*review, control)));
        // A mouse click at the button's centre, where click() would also work on a button that
        // lies off the screen.
        clickAt(r.cmdGo, r.cmdGo->rect().center());
    });
    user.answer(interaction::vbOK);
    clickAt(c.cmdStart, c.cmdStart->rect().center());
    // Shows that both windows could be operated to the end: before the run the work database holds
    // 'Braten alt' but no 'Braten'.
    std::printf("written %lld\n",
        workCount(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE RezTitle='Braten'")));
}

// At 200 % on a 1280 x 1024 screen the import dialog and the review window were wider than the
// screen: "Abbruch" of the dialog lay past its right edge, and the review's bulk buttons and
// "&OK - Start" were cut off on both sides. Both now keep inside the screen, and every button
// is reached there.
TEST_F(ImportWindow, ImportAndReviewAreSeenWholeAcrossAScaledScreen)
{
    // The full name with the fixture and the prefix is needed to pick out that one test in the
    // other process.
    const QString out
        = runScaled(QStringLiteral("ImportWindow.DISABLED_AcrossAScaledScreen"), 2, {1280, 1024});
    EXPECT_FALSE(out.contains(QStringLiteral(" across no"))) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral(" inside no"))) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral(" reachable no"))) << out.toStdString();
    // The counts are needed beside the three checks for 'no', which empty output would also pass.
    // Two windows report their width, and four controls report whether they can be reached.
    EXPECT_EQ(out.count(QStringLiteral(" across yes")), 2) << out.toStdString();
    EXPECT_EQ(out.count(QStringLiteral(" reachable yes")), 4) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("written 1"))) << out.toStdString();
}

// A recipe without a match shows no target and no title warning, also when the run keeps the
// source's id for it (an empty target).
TEST_F(ImportWindow, ReviewShowsNoTargetWithoutAMatch)
{
    // The items are built by hand, so the review can be checked without a transfer. The first has
    // no MatchID, but its TargetID 1 is the id of 'Suppe' in the work database: a review that went
    // by TargetID would show that recipe.
    std::vector<exchange::TransferItem> items(2);
    items[0].SourceID = 1;
    items[0].TargetID = 1; // kept id, no match
    items[0].SourceTitle = QStringLiteral("Neu");
    items[0].Action = TransferAction::StoreNew;
    items[1].SourceID = 2;
    items[1].TargetID = 2;
    items[1].MatchID = 2;
    items[1].SourceTitle = QStringLiteral("Braten");
    items[1].Action = TransferAction::Replace;
    FrmDBTransferInteraktiv review(items);
    // The work database serves as source and target, so MatchID 2 leads to 'Braten alt'. Both have
    // to be set before AdjustInfo and before a row is selected.
    review.SourceDB = database::WorkDatabase();
    review.TargetDB = database::WorkDatabase();
    review.AdjustInfo();
    Ui::FrmDBTransferInteraktiv &r = review.controls();
    r.lbListe->setCurrentIndex(review.model().index(0, 0));
    EXPECT_TRUE(r.tbInfo_1->toPlainText().isEmpty());
    EXPECT_TRUE(r.lblWarning->text().isEmpty());
    // The counter-check: with a match the same field is filled, so its being empty above is not
    // simply the state of a review that shows nothing.
    r.lbListe->setCurrentIndex(review.model().index(1, 0));
    EXPECT_TRUE(r.tbInfo_1->toPlainText().startsWith(QStringLiteral("Titel: Braten alt (#2)")));
    // Abbruch writes nothing.
    r.cmdCancel->click();
    EXPECT_FALSE(review.Confirmed);
}

// "Abbruch" in the review writes nothing, and the closing message says so.
TEST_F(ImportWindow, AbbruchInTheReviewWritesNothing)
{
    // The menu has one course that refers to recipe 5, so the archive offers a recipe and a menu,
    // and both must stay out.
    const QString archive
        = makeArchive(QStringLiteral("abbruch"), {{5, QStringLiteral("Kuchen"), 2021, 3}},
            {QStringLiteral("INSERT INTO T_MENU_KOPF (MenuID,MenuTitle,MenuTree,MenuDatum) VALUES "
                            "(1,'Sonntag',0,'2011-01-02 00:00:00')"),
                QStringLiteral(
                    "INSERT INTO T_MENU_GANG (MenuID,GangNr,RezID,WeinID) VALUES (1,1,5,0)")});
    ScriptedAnswerer user;
    user.answerText(archive);
    FrmDBImport dialog;
    ASSERT_TRUE(dialog.Start());
    // The menu import is switched on before the run. Without that, finding no menu afterwards
    // would prove nothing.
    EXPECT_TRUE(dialog.controls().chkMenuImport->isChecked());
    whenShown<FrmDBTransferInteraktiv>(
        [](FrmDBTransferInteraktiv *review) { review->controls().cmdCancel->click(); });
    user.answer(interaction::vbOK);
    dialog.controls().cmdStart->click();
    EXPECT_TRUE(user.last().text.startsWith(QStringLiteral("Der Transfer wurde abgebrochen.")))
        << user.last().text.toStdString();
    EXPECT_EQ(workCount(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF")), 2);
    // The menu must not be written either: its course would refer to a recipe that was not
    // imported.
    EXPECT_EQ(workCount(QStringLiteral("SELECT COUNT(*) FROM T_MENU_KOPF")), 0);
    EXPECT_TRUE(leftovers().isEmpty());
}

// The menu manager's import of a source without menus: after Ja the written recipes become the
// courses of a new menu; Nein ends the import at once.
TEST_F(ImportWindow, MenuManagerImportPutsTheRecipesIntoANewMenu)
{
    const QString archive = makeArchive(QStringLiteral("ohnemenu"),
        {{7, QStringLiteral("Kuchen"), 2021, 3}, {8, QStringLiteral("Torte"), 2021, 4}});
    ScriptedAnswerer user;
    // The path and then No, both needed before the call, because the question comes while the
    // import is being opened.
    user.answerText(archive).answer(interaction::vbNo);
    // The last argument makes it the menu manager's import. A refusal yields a false result, while
    // the successful call below returns the folder.
    EXPECT_FALSE(exchange::ui::ShowDatabaseImport(nullptr, dir.path(), true));
    EXPECT_EQ(user.last().text,
        QStringLiteral("Diese Datenbank enthält keine Menüdefinitionen. Die Rezepte werden in ein "
                       "neues Menü importiert !\nFortfahren ?"));
    EXPECT_TRUE(leftovers().isEmpty());

    user.answerText(archive).answer(interaction::vbYes);
    ASSERT_EQ(exchange::ui::ShowDatabaseImport(nullptr, dir.path(), true), dir.path());
    FrmDBImport *dialog = nullptr;
    // The call returns while the dialog is still open and hands back the folder, not the window,
    // so it is looked up among the visible top-level windows.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<FrmDBImport *>(w); d && d->isVisible())
            dialog = d;
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->controls().chkMenuImport->isChecked());
    // Ticked and locked: once the question is answered with Ja, the new menu is settled and cannot
    // be switched off in the dialog.
    EXPECT_FALSE(dialog->controls().chkMenuImport->isEnabled());
    // Without the interactive choice no review opens, so the click needs nothing but the OK for
    // the closing message.
    dialog->controls().chkInteraktiv->setChecked(false);
    user.answer(interaction::vbOK);
    dialog->controls().cmdStart->click();
    // No event loop is running here, so objects waiting for deletion would stay. This carries the
    // deletions out before the check for leftovers; the dialog pointer is not used after it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(workCount(QStringLiteral("SELECT COUNT(*) FROM T_MENU_KOPF WHERE MenuTitle LIKE "
                                       "'Import vom *'")),
        1);
    // One course for each of the two recipes, and with the two from SetUp the work database then
    // holds four.
    EXPECT_EQ(workCount(QStringLiteral("SELECT COUNT(*) FROM T_MENU_GANG")), 2);
    EXPECT_EQ(workCount(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF")), 4);
    EXPECT_TRUE(leftovers().isEmpty());
}

// A database that another Tellaron still has open, or that was left after a crash, holds its
// latest recipes in the write-ahead log beside it: the import reads them as well.
TEST_F(ImportWindow, DatabaseWithItsWriteAheadLog)
{
    const QString copied = dir.filePath("freundin.db");
    {
        // The inner block keeps the database open while it is copied. Once it was closed, its log
        // would be worked into the main file and the case would be gone.
        auto live = openCopy(QStringLiteral("live.db"));
        for (const char *sql : {"DELETE FROM T_REZ_KOPF", "DELETE FROM T_MENU_KOPF",
                 "INSERT INTO T_REZ_KOPF (ID,RezTitle,FlagDeleted,Template) VALUES "
                 "(7,'Stollen',0,0)",
                 "INSERT INTO T_REZ_KOPF (ID,RezTitle,FlagDeleted,Template) VALUES "
                 "(8,'Lebkuchen',0,0)"})
            live->Execute(QString::fromLatin1(sql), dao::dbFailOnError);
        // Copied while it is open, as a friend copies the folder.
        const QString wal = dir.filePath("live.db-wal");
        // Makes sure the log holds data before it is copied. With an empty log the test would pass
        // without touching the case it is for.
        ASSERT_GT(QFileInfo(wal).size(), 0);
        ASSERT_TRUE(QFile::copy(dir.filePath("live.db"), copied));
        // The log is found by its name alone, the full name of the database plus '-wal', so it has
        // to be renamed along with the copy.
        ASSERT_TRUE(QFile::copy(wal, copied + QStringLiteral("-wal")));
    }
    ScriptedAnswerer user;
    user.answerText(copied);
    FrmDBImport dialog;
    ASSERT_TRUE(dialog.Start(dir.path()));
    // Both new recipes are counted already in the dialog, so the log is read when the source is
    // opened and not just during the transfer.
    EXPECT_EQ(dialog.controls().lblRezAnz->text(), QStringLiteral("2"));
    dialog.controls().chkInteraktiv->setChecked(false);
    user.answer(interaction::vbOK);
    dialog.controls().cmdStart->click();
    EXPECT_EQ(workCount(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE RezTitle IN "
                                       "('Stollen','Lebkuchen')")),
        2);
    EXPECT_TRUE(leftovers().isEmpty());
}

// A user without the right to change recipes replaces none of the work database's: the newer
// version from the friend's database is stored beside the old one, in the duplicates cookbook,
// and the end message says why.
TEST_F(ImportWindow, WithoutTheRightToChangeRecipesNothingIsReplaced)
{
    // The same id and serial as 'Braten alt' with a later year, a newer version of a recipe that
    // is already there.
    const QString archive
        = makeArchive(QStringLiteral("freundin"), {{2, QStringLiteral("Braten"), 2021, 2}});
    CurrentUser &account = programGlobals().User;
    account.TellaronUser = QStringLiteral("Gast");
    account.TellaronUserFlag = 32; // may enter and import recipes, not change them
    // The user is process-wide. The guard puts it back even when an ASSERT leaves the test early,
    // so the next test does not run with restricted rights.
    const auto loggedOut = qScopeGuard([&account] { account = CurrentUser {}; });
    ScriptedAnswerer user;
    user.answerText(archive);
    FrmDBImport dialog;
    ASSERT_TRUE(dialog.Start(dir.path()));
    dialog.controls().chkInteraktiv->setChecked(false);
    user.answer(interaction::vbOK);
    dialog.controls().cmdStart->click();
    // Id and title are checked together, so an overwritten title as well as a moved recipe would
    // fail here.
    EXPECT_EQ(workCount(QStringLiteral(
                  "SELECT COUNT(*) FROM T_REZ_KOPF WHERE ID=2 AND RezTitle='Braten alt'")),
        1);
    // The join counts the new recipe just when it is also entered in cookbook -2. A 'Braten'
    // stored without that entry would give 0.
    EXPECT_EQ(
        workCount(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF k INNER JOIN T_REZ_KOCHBUCH "
                                 "b ON b.RezID=k.ID WHERE k.RezTitle='Braten' AND "
                                 "b.BuchID=-2")),
        1);
    EXPECT_TRUE(user.last().text.contains(QStringLiteral("nicht ersetzt")))
        << user.last().text.toStdString();
}

// A CalcMenu database imported through the dialog (kind 1) into a new cookbook: the dialog
// counts the foreign recipes, the transfer writes them and the result list shows them.
TEST_F(ImportWindow, CalcMenuSourceIntoANewCookbook)
{
    const QString file = dir.filePath("calcmenu.db");
    {
        // Two rows carry 2300 and are counted as recipes. The row with 1200 is an ingredient,
        // which the DETAILS row ties to recipe 1. One yield unit is left NULL, so that case goes
        // through the transfer too.
        ASSERT_TRUE(testing_support::MakeCalcMenuTables(file));
        auto source = dao::OpenDatabase(file);
        for (const char *sql :
            {"INSERT INTO LISTE VALUES (1,2300,'Linsensuppe_Soupe',4,1,5,'Kochen.')",
                "INSERT INTO LISTE VALUES (2,2300,'Apfelkuchen',8,5,NULL,'Backen.')",
                "INSERT INTO LISTE VALUES (3,1200,'Linsen',1,NULL,NULL,'')",
                "INSERT INTO DETAILS VALUES (1,3,1,1200,0.05,0,0,0)",
                "INSERT INTO CATEGORY VALUES (5,'Suppen')"})
            source->Execute(QString::fromLatin1(sql), dao::dbFailOnError);
        source->Close();
    }
    const QByteArray before = hashOf(file);
    // As at start-up: the program-wide unit lists of the work database are loaded.
    ASSERT_TRUE(recipes::LoadGlobalData());
    ScriptedAnswerer user;
    user.answerText(file);
    FrmDBImport dialog;
    // Set before Start, because the title of the file question already depends on it.
    dialog.Modus = 1;
    ASSERT_TRUE(dialog.Start(dir.path()));
    Ui::FrmDBImport &c = dialog.controls();
    EXPECT_EQ(user.last().title, QStringLiteral("CalcMenu Datenbank"));
    EXPECT_EQ(c.lblRezAnz->text(), QStringLiteral("2"));
    EXPECT_EQ(c.lblCreator->text(), QStringLiteral("CalcMenu Datenbank"));
    EXPECT_EQ(c.lblForeignMode->text(), QStringLiteral("Import, Importdatum wird angepasst"));
    EXPECT_FALSE(c.chkMenuImport->isEnabled());
    // CalcMenu knows no cookbooks: the target cookbook is chosen in the frame, open at once.
    EXPECT_FALSE(c.chkKochbuch->isChecked());
    EXPECT_FALSE(c.chkKochbuch->isEnabled());
    EXPECT_TRUE(c.FrameBuch->isEnabled());
    EXPECT_TRUE(c.chkNeuesKochbuch->isEnabled());
    shot(&dialog, "FrmDBImport-CalcMenu");
    c.chkInteraktiv->setChecked(false);
    // The frame is open from the start here, so the box for a new cookbook can be ticked without
    // chkKochbuch. The name has 12 characters and so meets the minimum of four.
    c.chkNeuesKochbuch->click();
    c.tbKochbuchname->setText(QStringLiteral("Aus CalcMenu"));
    QList<qint32> written;
    dialog.afterTransfer = [&](const QList<qint32> &ids) { written = ids; };
    user.answer(interaction::vbOK);
    c.cmdStart->click();

    // Asserted, because written.at(0) is used further down. The ingredient row is not among the
    // written recipes.
    ASSERT_EQ(written.size(), 2);
    ASSERT_EQ(ResultWindow::shown.size(), 1);
    EXPECT_EQ(ResultWindow::shown.at(0).split(u',').size(), 2);
    // The title 'Linsensuppe_Soupe' arrives as 'Linsensuppe': the part from the underscore on is
    // not taken over.
    EXPECT_EQ(workCount(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE RezTitle IN "
                                       "('Linsensuppe','Apfelkuchen')")),
        2);
    // Counted through the cookbook's title, as the id of the new cookbook is not known beforehand.
    // Both recipes must be entered in it.
    EXPECT_EQ(workCount(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOCHBUCH K INNER JOIN "
                                       "T_BUCH B ON B.ID=K.BuchID WHERE "
                                       "B.BuchTitel='Aus CalcMenu'")),
        2);
    EXPECT_EQ(workCount(QStringLiteral("SELECT COUNT(*) FROM T_REZ_ZUTAT Z INNER JOIN T_REZ_KOPF "
                                       "K ON K.ID=Z.ID WHERE K.RezTitle='Linsensuppe'")),
        1);
    // Yield units the database did not have are added, and both recipes keep theirs.
    EXPECT_EQ(workCount(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF K INNER JOIN "
                                       "T_REZ_KOPFEINHEIT U ON U.ID=K.RezYieldEinh WHERE "
                                       "(K.RezTitle='Linsensuppe' AND K.RezYield=4 AND "
                                       "U.NameD='Person(en)') OR (K.RezTitle='Apfelkuchen' AND "
                                       "K.RezYield=8 AND U.NameD='Portion(en)')")),
        2);
    // Loaded as the program would show it. The first id written is the first recipe of the source,
    // and the text comes out right just when the unit added during the transfer can be found by
    // name.
    ClRecipe shown;
    shown.LoadByID(written.at(0), 1);
    EXPECT_EQ(shown.YieldUnitText(), QStringLiteral("Person(en)"));
    EXPECT_EQ(hashOf(file), before);
    EXPECT_TRUE(leftovers().isEmpty());
}
