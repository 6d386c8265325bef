// The import wizard walked as a user would: options, files (an archive of two files), the
// list, the run with duplicates answered in the dialog, the result; the history window.
#include "common/AppContext.h"
#include "common/ProgramGlobals.h"
#include "common/ResText.h"
#include "common/ScriptedAnswerer.h"
#include "common/Settings.h"
#include "common/SettingsSandbox.h"
#include "common/TestFiles.h"
#include "common/ui/WindowHelpers.h"
#include "database/DataFolder.h"
#include "database/SchemaBuilder.h"
#include "editor/ui/UserInput.h"
#include "exchange/clsZIP.h"
#include "import/ImportHistory.h"
#include "import/ImportLookup.h"
#include "import/ImportRun.h"
#include "import/ImportSave.h"
#include "import/ui/FrmMMImport.h"
#include "import/ui/FrmMMImportDupe.h"
#include "import/ui/FrmMMImportFList.h"
#include "platform/dao/Dao.h"
#include "recipes/RecipeDbFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <deque>
#include <gtest/gtest.h>

using namespace import;
using namespace import::ui;
using testing_support::ScriptedAnswerer;

namespace {

// Builds one text holding a recipe block per title; the blocks differ in nothing but the title, so
// a test steers the duplicate check through titles alone. An empty string gives a block with an
// empty title, which the run counts as failed. The bytes are Latin-1, so titles must stay within
// that character set.
QByteArray mealMaster(const QStringList &titles)
{
    QString s;
    for (const QString &t : titles)
        s += QStringLiteral(
            "MMMMM----- Recipe via Meal-Master (tm) v8.06\r\n\r\n      Title: %1\r\n"
            " Categories: Suppe\r\n      Yield: 2 Portionen\r\n\r\n    100 g  Linsen\r\n\r\n"
            "  Kochen.\r\n\r\nMMMMM\r\n\r\n")
                 .arg(t);
    return s.toLatin1();
}

// Clicks a line of a list with the mouse, as a user does.
void clickLine(QListWidget *list, int row)
{
    // visualItemRect gives viewport coordinates, so the click has to go to the viewport and not to
    // the list itself. The row must exist, as item() gives null for one out of range.
    testing_support::clickAt(list->viewport(), list->visualItemRect(list->item(row)).center());
}

// Answers the duplicate dialog each time it comes up, with the next action of the queue.
class DupeAnswers {
public:
    // The dialog is modal and blocks the code that opened it, so the answers come from a timer
    // that fires inside the dialog's own event loop. An object of this class must therefore exist
    // before the import or the question starts. It can't be copied, which keeps the captured this
    // pointer valid.
    explicit DupeAnswers(std::deque<std::function<void(FrmMMImportDupe *)>> actions)
        : m_actions(std::move(actions))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *dlg = qobject_cast<FrmMMImportDupe *>(QApplication::activeModalWidget());
            // Ticks with no duplicate dialog in front do nothing, and neither do ticks once the
            // queue is used up. A test must queue an action for each question it expects, since a
            // further dialog would stay open and hold up the test.
            if (!dlg || !dlg->isVisible() || m_actions.empty())
                return;
            // The title is noted before the action runs, because the action closes the dialog or
            // moves it on.
            seen.append(dlg->findChild<QLabel *>(QStringLiteral("lblTitle_1"))->text());
            // The action leaves the queue before it runs, so a tick that arrives while it is
            // working can't start it a second time.
            auto action = std::move(m_actions.front());
            m_actions.pop_front();
            action(dlg);
        });
        m_timer.start();
    }
    // Tells that each queued action was started, which also proves that the expected number of
    // dialogs came up. It does not show that no further question was asked.
    bool done() const { return m_actions.empty(); }
    QStringList seen;

private:
    std::deque<std::function<void(FrmMMImportDupe *)>> m_actions;
    QTimer m_timer;
};

// Looks through the whole widget tree below w by object name and type. A miss is reported with the
// name as a non-fatal failure, because the fatal ASSERT macros can't be used in a function that
// returns a value; the caller then gets the null pointer.
template<class T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Gives each test its own folder and a fresh work database with one known cookbook, number 5. The
// tests then drive the real windows and check the outcome both in the widgets and with SQL on the
// same connection.
class ImportWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The settings are global to the test program and several tests change ImportMode, so each
        // test starts again from the defaults.
        programGlobals().Settings = UserSettings {};
        db = dao::CreateDatabase(dir.filePath(QStringLiteral("Work.db")));
        database::CreateWorkSchema(*db);
        // The target cookbook of the imports. Its title also serves as the taken name when a new
        // cookbook is typed in.
        db->Execute(QStringLiteral("INSERT INTO T_BUCH (ID,BuchTitel) VALUES (5,'Suppen')"));
    }
    // Returns the first column of the first row, or -1 when there is no row. A COUNT query gives a
    // row even for an empty table, so 0 means nothing was counted and -1 means the query found no
    // row.
    qint64 value(const QString &sql)
    {
        auto rs = db->OpenRecordset(sql);
        return rs->EOF() ? -1 : rs->Fields(0).Value().toLongLong();
    }
    // Starts the wizard on one file with nobody there and lets it run to its result page.
    static void runUnattended(FrmMMImport &w, const QString &path)
    {
        // Flag, file and cookbook are set before Start is clicked, because the click returns only
        // after the import has run. Callers can thus check ImportDone and the counters straight
        // away.
        w.AutoImport = true;
        w.AddFile(path);
        w.setKochbuch(5);
        w.Setframe(0);
        w.show();
        child<QPushButton>(&w, "cmdStart")->click();
    }
    // The name is relative to the test's folder and may contain subfolders, as in "parts/one.mmf".
    // The full path is returned, since the wizard and the history work with full paths.
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        testing_support::writeFile(path, bytes);
        return path;
    }

    testing_support::SettingsSandbox settings;
    // Declared before the database so that it is destroyed after it: members go in reverse order,
    // and the database is released before its folder is removed.
    QTemporaryDir dir;
    std::unique_ptr<dao::Database> db;
};

TEST_F(ImportWindows, WizardWithArchiveDuplicatesAndResult)
{
    {
        // Fills the database with three known recipes by running the import without the wizard.
        // The saver is bound to the same session as the run, so the hook can ignore its arguments.
        // The block ends before the wizard starts, so none of these objects is shared with it.
        DatabaseImportLookup lookup(*db);
        ImportSession session(lookup);
        ImportSaver saver(session, *db, {});
        ImportRunHooks hooks;
        hooks.SaveRecipe = [&](ImportSession &, ImportedRecipe &) { return saver.SaveRez(); };
        ImportRun known(session, *db, hooks);
        const ImportRunResult r = known.Run({file(QStringLiteral("known/known.mmf"),
            mealMaster({QStringLiteral("Linsensuppe"), QStringLiteral("Erbsensuppe"),
                QStringLiteral("Bohnensuppe")}))});
        ASSERT_EQ(r.Imported, 3);
    }
    // Dates the known recipes back, so that the query for this run's date further down can't pick
    // them up. Without it Bohnensuppe, which the run skips, could appear there if both runs fell
    // within the same second.
    db->Execute(QStringLiteral("UPDATE T_REZ_KOPF SET RezImportDate=#01/01/2020 08:00:00#"));
    const QString folder = dir.filePath(QStringLiteral("in"));
    // The two recipe files lie in "parts" and not in "in", so the wizard's file page offers them
    // just inside the archive.
    const QString one = file(QStringLiteral("parts/one.mmf"),
        mealMaster({QStringLiteral("Linsensuppe"), QStringLiteral("Neu A")}));
    const QString two = file(QStringLiteral("parts/two.mmf"),
        mealMaster({QStringLiteral("Erbsensuppe"), QStringLiteral("Bohnensuppe"),
            QStringLiteral("Neu B")}));
    file(QStringLiteral("in/notes.txt"), "no recipes");
    // Hidden settings files are no candidates.
    file(QStringLiteral("in/.pgpass"), "localhost:5432:*:koch:geheim");
    file(QStringLiteral("in/.odbc.ini"), "[Rezepte]");
    const QString zipPath = folder + QStringLiteral("/Pack.zip");
    {
        clsZIP zip;
        ASSERT_TRUE(zip.NewZIPFile(zipPath));
        ASSERT_TRUE(zip.AddFile(one));
        ASSERT_TRUE(zip.AddFile(two));
        ASSERT_EQ(zip.Add(false), 0);
    }
    programGlobals().Settings.ImportMode = 16; // ask; ignore when not asked

    ScriptedAnswerer user;
    FrmMMImport w(nullptr, db.get());
    w.show();

    // Page 0: options and the target cookbook.
    EXPECT_EQ(w.CurPage(), 0);
    auto *weiter = child<QPushButton>(&w, "cmdWeiter");
    auto *books = child<QComboBox>(&w, "lbKochbuch");
    EXPECT_FALSE(child<QPushButton>(&w, "cmdZurueck")->isEnabled());
    EXPECT_TRUE(child<QCheckBox>(&w, "chkSingleInteraktiv")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(&w, "chkImpDupe_0")->isChecked());
    // The duplicates cookbook has the number -2, as the counts at the end show, so a negative
    // number in this list would offer a special cookbook as a target.
    for (int i = 0; i < books->count(); ++i)
        EXPECT_GE(books->itemData(i).toInt(), 0) << "special cookbooks are no targets";
    auto *newBook = child<QCheckBox>(&w, "chkNeuesKochbuch");
    auto *bookName = child<QLineEdit>(&w, "tbKochbuchname");
    // The blanks around the name and the small first letter must not hide that it is the same as
    // "Suppen" from SetUp. Weiter goes off for such a name while a new cookbook is wanted, and
    // comes back when the box is cleared.
    bookName->setText(QStringLiteral("  suppen "));
    newBook->setChecked(true);
    EXPECT_FALSE(weiter->isEnabled()) << "a taken name in other letter case";
    bookName->setText(QStringLiteral("   "));
    EXPECT_FALSE(weiter->isEnabled()) << "blanks only";
    newBook->setChecked(false);
    EXPECT_TRUE(weiter->isEnabled());
    // The call gives the chosen row, so a negative result would mean that cookbook 5 is not
    // offered. The test stops then, as the counts for this cookbook would mean nothing.
    ASSERT_GE(SelectComboByItemData(books, 5), 0);
    weiter->click();

    // Page 1: the folder's files; the archive is added.
    ASSERT_EQ(w.CurPage(), 1);
    w.setFolder(folder);
    auto *files = child<QListWidget>(&w, "File1");
    QStringList names;
    for (int i = 0; i < files->count(); ++i)
        names << files->item(i)->text();
    EXPECT_EQ(names, (QStringList {QStringLiteral("Pack.zip"), QStringLiteral("notes.txt")}));
    w.show();
    // Row 1 is notes.txt, for which the archive button stays off; row 0 is Pack.zip, which turns
    // it on. The fixed rows rely on the order checked just above.
    clickLine(files, 1);
    EXPECT_FALSE(child<QPushButton>(&w, "cmdZIP")->isEnabled());
    clickLine(files, 0);
    EXPECT_TRUE(files->item(0)->isSelected());
    EXPECT_TRUE(child<QPushButton>(&w, "cmdZIP")->isEnabled());
    child<QPushButton>(&w, "cmdFileAdd")->click();
    EXPECT_EQ(files->count(), 1);
    EXPECT_EQ(child<QLabel>(&w, "lblFileanz")->text(), QStringLiteral("1 Dateien"));
    // Reads the folder again. It still holds two candidates on disk, but the archive is already in
    // the import list and is left out, so one remains.
    w.Dir1_Change();
    EXPECT_EQ(files->count(), 1) << "a listed file does not come back";
    weiter->click();

    // Page 2: the list; Start runs the import.
    ASSERT_EQ(w.CurPage(), 2);
    EXPECT_EQ(w.Files(), QStringList {zipPath});
    auto *start = child<QPushButton>(&w, "cmdStart");
    EXPECT_TRUE(start->isVisible());
    // The questions follow the order in the archive: Linsensuppe from one.mmf is replaced,
    // Erbsensuppe from two.mmf goes to the duplicates cookbook, and Bohnensuppe is closed away.
    // Neu A and Neu B are unknown and raise no question. The answers are set up before the click,
    // which does not return until the run is over.
    DupeAnswers answers({[](FrmMMImportDupe *d) { child<QPushButton>(d, "cmdReplace")->click(); },
        [](FrmMMImportDupe *d) { child<QPushButton>(d, "cmdDupeBook")->click(); },
        [](FrmMMImportDupe *d) {
            EXPECT_EQ(d->focusWidget(), child<QPushButton>(d, "cmdDupeBook"))
                << "focus on the last answer";
            d->close(); // the close box: this recipe is skipped
        }});
    start->click();

    // Page 3: the result.
    EXPECT_TRUE(answers.done());
    EXPECT_EQ(answers.seen.size(), 3);
    ASSERT_EQ(w.CurPage(), 3);
    EXPECT_TRUE(w.ImportDone());
    // The archive holds five recipes: two new, one replacing, one for the duplicates cookbook and
    // one skipped. The four labels add up to 3 + 1 + 1 + 1 = 6, so they overlap and must not be
    // summed to get the number of recipes read.
    EXPECT_EQ(child<QLabel>(&w, "Anzahl")->text(), QStringLiteral("3"));
    EXPECT_EQ(child<QLabel>(&w, "lblReplaced")->text(), QStringLiteral("1"));
    EXPECT_EQ(child<QLabel>(&w, "lblDupe")->text(), QStringLiteral("1"));
    EXPECT_EQ(child<QLabel>(&w, "lblSkipped")->text(), QStringLiteral("1"));
    EXPECT_EQ(weiter->text(), QStringLiteral("Ergebnis"));
    // The result speaks of recipes, not of the food lookup's cache.
    for (const QLabel *label : w.findChildren<QLabel *>())
        EXPECT_FALSE(label->text().contains(QStringLiteral("Cache")))
            << label->text().toStdString();
    // Replacing flags the old row as deleted and keeps it. Three known rows plus four stored ones
    // (Linsensuppe, Erbsensuppe, Neu A, Neu B) make seven; with the old Linsensuppe flagged, six
    // are left undeleted and one deleted.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE FlagDeleted=0")), 3 + 3);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE FlagDeleted<>0")), 1);
    // Neu A, Neu B and the new Linsensuppe. The known recipes were imported without this cookbook,
    // and Erbsensuppe went to number -2 instead.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOCHBUCH WHERE BuchID=5")), 3);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOCHBUCH WHERE BuchID=-2")), 1);
    // The history holds the path of the archive as the user added it, so asking for the same
    // archive later finds this run.
    EXPECT_TRUE(LastImportDate(*db, zipPath).isValid());
    // The replaced and the duplicates-cookbook recipe carry the run's date, so the result
    // list shows them with the new ones.
    QStringList ofThisRun;
    // The date goes into the SQL as a literal between # signs with the month first. The single
    // quotes inside the format string make Qt copy the # signs as they are.
    for (auto rs = db->OpenRecordset(
             QStringLiteral(
                 "SELECT RezTitle FROM T_REZ_KOPF WHERE FlagDeleted=0 AND RezImportDate=")
             + w.GetImportDate().toString(QStringLiteral("'#'MM/dd/yyyy hh:mm:ss'#'"))
             + QStringLiteral(" ORDER BY RezTitle"));
         !rs->EOF(); rs->MoveNext())
        ofThisRun << rs->Fields(0).Value().toString();
    EXPECT_EQ(ofThisRun,
        (QStringList {QStringLiteral("Erbsensuppe"), QStringLiteral("Linsensuppe"),
            QStringLiteral("Neu A"), QStringLiteral("Neu B")}));

    // This test program has no search window to list the result in; the wizard closes.
    weiter->click();
    EXPECT_FALSE(w.isVisible());
}

// Every button gives its answer; Escape is the abort button; the close box skips the recipe
// even after another answer.
TEST_F(ImportWindows, DuplicateDialogAnswers)
{
    // One dialog object answers the whole series of questions, as it does during an import. Each
    // answer must therefore come from the latest click and not from an earlier question.
    FrmMMImportDupe dlg;
    DuplicateQuestion q;
    q.NewTitle = QStringLiteral("Neu");
    q.KnownTitle = QStringLiteral("Alt");
    q.Tip = QStringLiteral("Empfehlung:");
    const std::pair<const char *, qint32> buttons[] = {{"cmdIgnore", kDupeIgnore},
        {"cmdReplace", kDupeReplace}, {"cmdDupeBook", kDupeIntoDuplicatesBook},
        {"cmdImportieren", kDupeImport}, {"cmdAbort", kDupeAbort}};
    for (const auto &[name, answer] : buttons) {
        SCOPED_TRACE(name);
        // The name is copied into n, because a lambda can't portably capture a structured binding
        // by itself before C++20. The helper lives for one pass of the loop, so its timer is gone
        // before the next button is tried.
        DupeAnswers click({[n = name](FrmMMImportDupe *d) {
            EXPECT_EQ(child<QLabel>(d, "lblTitle_0")->text(), QStringLiteral("Neu"));
            child<QPushButton>(d, n)->click();
        }});
        const DuplicateReply reply = dlg.Ask(q);
        EXPECT_EQ(reply.Answer, answer);
        EXPECT_FALSE(reply.NeverAgain);
    }
    DupeAnswers neverAgain({[](FrmMMImportDupe *d) {
        child<QCheckBox>(d, "chkNeverAgain")->setChecked(true);
        // sendEvent delivers the key at once and does not take ownership, so the event may live on
        // the stack. The tick box is set first, since Escape ends the question; the reply must
        // carry both the abort and the tick.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(d, &escape);
    }});
    DuplicateReply reply = dlg.Ask(q);
    EXPECT_EQ(reply.Answer, kDupeAbort);
    EXPECT_TRUE(reply.NeverAgain);
    // The earlier helper still exists and its timer still runs, but its queue is empty, so it
    // leaves this dialog to the new one.
    DupeAnswers replaced(
        {[](FrmMMImportDupe *d) { child<QPushButton>(d, "cmdReplace")->click(); }});
    EXPECT_EQ(dlg.Ask(q).Answer, kDupeReplace);
    DupeAnswers closeBox({[](FrmMMImportDupe *d) { d->close(); }});
    reply = dlg.Ask(q);
    EXPECT_EQ(reply.Answer, kDupeIgnore);
}

// The dialog comes back at its saved size: placed at 100 % and reopened at 200 % it is half
// as large. The known recipe's cookbooks, which the choice depends on, must still show whole,
// also when a short question came first (the dialog stays loaded between questions).
TEST_F(ImportWindows, DuplicateDialogShowsTheKnownRecipeWhole)
{
    // The size is stored before the dialog is built, so that it is there when the dialog looks for
    // it.
    SaveSetting(QStringLiteral("WindowMMDupeDialog"), QStringLiteral("Width"), 4650, false);
    SaveSetting(QStringLiteral("WindowMMDupeDialog"), QStringLiteral("Height"), 2250, false);
    FrmMMImportDupe dlg;
    DuplicateQuestion shortOne;
    shortOne.NewTitle = shortOne.KnownTitle = QStringLiteral("Linsensuppe");
    shortOne.Tip = LoadResText(2272) + u'\n' + LoadResText(2206);
    // The long question differs from the short one only in the text about the known recipe. It has
    // two lines and gains one for each of the four cookbooks, six in all, so a dialog still laid
    // out for the short question would cut it off.
    DuplicateQuestion longOne = shortOne;
    longOne.KnownFingerprintText = QStringLiteral(
        "Fingerprint: 16.12.2026 22:46:00 (Serial 765.903). Der Ersteller ist der aktuelle "
        "Anwender.\nDas Rezept wurde am 16.12.2026 22:46:27 via MealMaster-Text importiert");
    for (const char *book : {"Omas Sammlung", "Suppen", "Winterküche", "Mailingliste 1996"})
        longOne.KnownFingerprintText += u'\n' + LoadResText(2265) + QString::fromUtf8(book);
    for (const DuplicateQuestion &q : {shortOne, longOne}) {
        DupeAnswers check({[](FrmMMImportDupe *d) {
            // Looks at labels, push buttons and tick boxes that are not hidden, since these carry
            // the text and the answers. Other widgets, such as plain containers, are passed over.
            for (QWidget *w : d->findChildren<QWidget *>()) {
                if (!w->isVisibleTo(d)
                    || !(qobject_cast<QLabel *>(w) || qobject_cast<QPushButton *>(w)
                        || qobject_cast<QCheckBox *>(w)))
                    continue;
                // A widget's own position is relative to its parent, so it is mapped to the dialog
                // before the two rectangles are compared.
                const QRect place(w->mapTo(d, QPoint(0, 0)), w->size());
                EXPECT_TRUE(d->rect().contains(place)) << w->objectName().toStdString();
                // A label that wraps its text needs more height the narrower it is. Lying inside
                // the dialog is not enough for it: if it is lower than its width calls for, the
                // last lines are cut off.
                if (w->hasHeightForWidth()) {
                    EXPECT_GE(w->height(), w->heightForWidth(w->width()))
                        << w->objectName().toStdString();
                }
            }
            child<QPushButton>(d, "cmdIgnore")->click();
        }});
        EXPECT_EQ(dlg.Ask(q).Answer, kDupeIgnore);
        // The layout checks run inside the timer, so this makes sure they were reached and the
        // answer did not come about without them.
        EXPECT_TRUE(check.done());
    }
}

TEST_F(ImportWindows, OptionsFromSettingsAndUnattendedStart)
{
    // The value combines two choices: 16 ticks the question for each duplicate and the remaining 1
    // picks the second duplicate option. With 16 alone, as in the wizard test, the first option is
    // chosen.
    programGlobals().Settings.ImportMode = 17;
    programGlobals().Settings.ImportUmlaute = 17;
    {
        FrmMMImport w(nullptr, db.get());
        EXPECT_TRUE(child<QRadioButton>(&w, "chkImpDupe_1")->isChecked());
        EXPECT_TRUE(child<QCheckBox>(&w, "chkSingleInteraktiv")->isChecked());
        EXPECT_TRUE(child<QCheckBox>(&w, "chkDupeTrash")->isEnabled());
        EXPECT_TRUE(child<QCheckBox>(&w, "chkUmlaute")->isChecked());
        EXPECT_TRUE(child<QCheckBox>(&w, "chkUmlauteSS")->isChecked());
        EXPECT_FALSE(child<QCheckBox>(&w, "ChkNoUmlaute")->isEnabled());
        // The trash box belongs to replacing, the option chosen before, and goes off when another
        // option is picked.
        child<QRadioButton>(&w, "chkImpDupe_2")->setChecked(true);
        EXPECT_FALSE(child<QCheckBox>(&w, "chkDupeTrash")->isEnabled());
        // The fully interactive mode takes the place of the question for each recipe, so that box
        // can no longer be changed.
        child<QCheckBox>(&w, "chkTotalInteraktiv")->setChecked(true);
        EXPECT_FALSE(child<QCheckBox>(&w, "chkSingleInteraktiv")->isEnabled());
    }

    // Unattended: Start on the first page runs everything; duplicates are not asked about,
    // no history row is written.
    programGlobals().Settings.ImportMode = 16;
    // The file holds the same title twice. The first recipe is stored and is then already known
    // when the second is read, so the run gives one imported and one skipped, although the
    // database was empty at the start.
    const QString path = file(
        QStringLiteral("auto.mmf"), mealMaster({QStringLiteral("Eins"), QStringLiteral("Eins")}));
    FrmMMImport w(nullptr, db.get());
    w.AutoImport = true;
    w.AddFile(path);
    w.setKochbuch(5);
    w.Setframe(0);
    w.show();
    EXPECT_TRUE(child<QPushButton>(&w, "cmdStart")->isVisible());
    EXPECT_FALSE(child<QPushButton>(&w, "cmdWeiter")->isVisible());
    // No helper is there to answer a duplicate dialog, so a question would hold up the test at
    // this click.
    child<QPushButton>(&w, "cmdStart")->click();
    EXPECT_FALSE(w.isVisible());
    ASSERT_TRUE(w.ImportDone());
    EXPECT_EQ(w.Counters().Imported, 1);
    EXPECT_EQ(w.Counters().Skipped, 1);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOCHBUCH WHERE BuchID=5")), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_IMPORT")), 0);
}

// A file in which no reader finds a recipe: the result page names it, and the run counts it
// (so /IMPORT ends with an error code).
TEST_F(ImportWindows, AFileWithoutRecipesIsNamedOnTheResultPage)
{
    const QString path = file(QStringLiteral("rezept.txt"),
        "Suppe\r\n=====\r\n\r\nZutaten: 1 Ei\r\n\r\nDas Ei in die Suppe geben.\r\n");
    FrmMMImport w(nullptr, db.get());
    runUnattended(w, path);
    ASSERT_TRUE(w.ImportDone());
    EXPECT_EQ(w.NoRecipeInputs(), 1);
    EXPECT_TRUE(child<QPlainTextEdit>(&w, "txtMessages")
                    ->toPlainText()
                    .contains(path + QStringLiteral(": Keine Rezepte gefunden.")));
}

// The result page's first line counts the recipes that were not stored, in German as it is
// said of one recipe and of several.
TEST_F(ImportWindows, TheResultPageCountsRecipesNotStoredInGoodGerman)
{
    const struct {
        int untitled;
        QString first;
    } cases[] = {
        {1,
            QStringLiteral("1 Rezept wurde nicht gespeichert; es ist unten mit Datei, Zeile und "
                           "Grund genannt.")},
        {2,
            QStringLiteral("2 Rezepte wurden nicht gespeichert; jedes ist unten mit Datei, Zeile "
                           "und Grund genannt.")},
    };
    for (const auto &c : cases) {
        // Makes as many empty titles as the case asks for; a titled recipe is appended below. With
        // 2 the file holds two untitled recipes followed by "Linsensuppe 2".
        QStringList titles(c.untitled, QString());
        // The number is part of the file name and of the good title, because both cases share one
        // database. With equal titles the second run would meet a duplicate as well.
        const QString path = file(QStringLiteral("ohne-titel-%1.mmf").arg(c.untitled),
            mealMaster(titles << QStringLiteral("Linsensuppe %1").arg(c.untitled)));
        FrmMMImport w(nullptr, db.get());
        runUnattended(w, path);
        ASSERT_TRUE(w.ImportDone());
        EXPECT_EQ(w.Counters().Failed, c.untitled);
        // Takes the text up to the first line break, as the lines for the single recipes follow
        // below it.
        EXPECT_EQ(child<QPlainTextEdit>(&w, "txtMessages")
                      ->toPlainText()
                      .section(u'\n', 0, 0)
                      .toStdString(),
            c.first.toStdString());
    }
}

// The fully interactive mode reads into a temporary database: until the review takes the
// recipes over, the work database gets no recipe, category, cookbook or history row.
TEST_F(ImportWindows, TemporaryDatabaseModeLeavesTheWorkDatabaseAlone)
{
    const QString temp = dir.filePath(QStringLiteral("tmp"));
    QDir().mkpath(temp);
    appContext().TempFolder = temp + QDir::separator();
    // The program folder, the temporary folder and the hook below are global and are put back by
    // hand further down. The checks in between are non-fatal EXPECTs, so that clean-up is reached
    // even when one of them fails.
    database::SetProgramFolder(QStringLiteral(TELLARON_INIT_DIR));
    exchange::registerZipArchive();
    // Joins the row counts of the six tables in a fixed order, so one string comparison covers
    // them and a difference shows which table grew.
    const auto counts = [this] {
        QStringList c;
        for (const char *table :
            {"T_REZ_KOPF", "T_CAT", "T_REZ_CAT_NDX", "T_BUCH", "T_REZ_KOCHBUCH", "T_REZ_IMPORT"})
            c << QString::number(
                value(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)));
        return c.join(u',').toStdString();
    };
    const std::string before = counts();
    const QString path = file(
        QStringLiteral("review.mmf"), mealMaster({QStringLiteral("Eins"), QStringLiteral("Zwei")}));

    // Stays -1 if the hook is not called at all, so a run that leaves out the review fails the
    // check for 2.
    qint64 inTemp = -1;
    std::string atReview;
    QString tempFile;
    // Stands in for the review, which would wait for a user. It runs while the temporary database
    // is still open, so it reads the name and the count there and takes a snapshot of the work
    // database at that moment. It copies nothing, so the work database must be unchanged after the
    // run too.
    FrmMMImport::transferHook() = [&](dao::Database &source, dao::Database &work, qint16) {
        EXPECT_EQ(&work, db.get());
        tempFile = source.Name();
        auto rs = source.OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF"));
        inTemp = rs->Fields(0).Value().toLongLong();
        atReview = counts();
        return true;
    };
    {
        ScriptedAnswerer user;
        FrmMMImport w(nullptr, db.get());
        w.AutoImport = true;
        w.AddFile(path);
        child<QCheckBox>(&w, "chkTotalInteraktiv")->setChecked(true);
        // A new cookbook is asked for on purpose: created too early, it would add a row to T_BUCH
        // and change the counts.
        child<QCheckBox>(&w, "chkNeuesKochbuch")->setChecked(true);
        child<QLineEdit>(&w, "tbKochbuchname")->setText(QStringLiteral("Zum Prüfen"));
        w.Setframe(0);
        w.show();
        child<QPushButton>(&w, "cmdStart")->click();
        EXPECT_TRUE(w.ImportDone());
    }
    // The hook refers to local variables of this test, so it must be cleared before they go out of
    // scope.
    FrmMMImport::transferHook() = nullptr;
    database::SetProgramFolder(QString());
    appContext().TempFolder.clear();

    EXPECT_EQ(inTemp, 2) << "the recipes reached the temporary database";
    EXPECT_EQ(atReview, before) << "nothing in the work database before the review";
    EXPECT_EQ(counts(), before);
    EXPECT_FALSE(tempFile.isEmpty());
    // Checked after the block above has destroyed the wizard, so nothing of it is left that could
    // still need the file.
    EXPECT_FALSE(QFile::exists(tempFile)) << "the temporary database is removed afterwards";
}

TEST_F(ImportWindows, AddingAFileTheHistoryNames)
{
    const QString path = file(QStringLiteral("in/old.mmf"), mealMaster({QStringLiteral("Alt")}));
    // The history row carries the same full path that the file page builds for the file, which is
    // how the wizard recognises it.
    AddImportHistoryRow(*db, path, QDateTime(QDate(2026, 3, 1), QTime(8, 0)));
    FrmMMImport w(nullptr, db.get());
    child<QPushButton>(&w, "cmdWeiter")->click();
    w.setFolder(dir.filePath(QStringLiteral("in")));
    auto *files = child<QListWidget>(&w, "File1");
    ASSERT_EQ(files->count(), 1);

    ScriptedAnswerer user;
    // The answer is queued before the click, because the question is asked and answered while the
    // click is handled. With No the file stays in the folder's list, loses its selection and is
    // not taken over.
    user.answer(interaction::vbNo);
    files->item(0)->setSelected(true);
    child<QPushButton>(&w, "cmdFileAdd")->click();
    EXPECT_TRUE(user.last().text.contains(QStringLiteral("wurde bereits am ")));
    EXPECT_TRUE(user.last().text.contains(path));
    EXPECT_TRUE(w.Files().isEmpty());
    EXPECT_EQ(files->count(), 1);
    EXPECT_FALSE(files->item(0)->isSelected());

    user.answer(interaction::vbYes);
    files->item(0)->setSelected(true);
    child<QPushButton>(&w, "cmdFileAdd")->click();
    EXPECT_EQ(w.Files(), QStringList {path});
    // Added twice: nothing happens the second time.
    files->item(0)->setSelected(true);
    child<QPushButton>(&w, "cmdFileAdd")->click();
    EXPECT_EQ(w.Files(), QStringList {path});
}

// The file page opens in the home folder the first time, not in the program's folder (where the
// program was started), then where the user last took a file from; a folder gone since opens
// the home folder again.
TEST_F(ImportWindows, TheFilePageOpensWhereTheLastFileCameFrom)
{
    const QString folder = QFileInfo(file(QStringLiteral("Rezepte/Suppen/linsen.mmf"),
                                         mealMaster({QStringLiteral("Linsensuppe")})))
                               .absolutePath();
    // The folder the tree shows chosen and the files listed beside it, joined by "|".
    const auto filePage = [&](const std::function<void(FrmMMImport &)> &work = {}) {
        // Each call builds a new wizard, so what it shows comes from the remembered folder and not
        // from an earlier window. The folder and files are noted before the given work runs; a
        // change made by that work shows in the next call.
        FrmMMImport w(nullptr, db.get());
        w.show();
        child<QPushButton>(&w, "cmdWeiter")->click();
        const QModelIndex chosen = child<QTreeView>(&w, "Dir1")->currentIndex();
        QStringList shown {chosen.data(QFileSystemModel::FilePathRole).toString()};
        auto *files = child<QListWidget>(&w, "File1");
        for (int i = 0; i < files->count(); ++i)
            shown << files->item(i)->text();
        if (work)
            work(w);
        return shown.join(u'|').toStdString();
    };
    const std::string home = QDir::homePath().toStdString();
    // Exactly the home path is expected, without a "|" part, so the home folder of the test
    // account must hold no file that the page would list.
    EXPECT_EQ(filePage(), home);
    // The result of this call is not used. It is made for its effect: taking linsen.mmf from the
    // folder makes that folder the remembered one.
    filePage([&](FrmMMImport &w) {
        w.setFolder(folder);
        clickLine(child<QListWidget>(&w, "File1"), 0);
        child<QPushButton>(&w, "cmdFileAdd")->click();
    });
    EXPECT_EQ(filePage(), (folder + QStringLiteral("|linsen.mmf")).toStdString());
    // Removes just the innermost folder, "Suppen". Its parent still exists, and the page must go
    // to the home folder and not to that parent.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    EXPECT_EQ(filePage(), home);
}

// The Delete key in the import list removes the clicked file, as the button does; with Shift it
// does nothing, and the start button goes off with the last file.
TEST_F(ImportWindows, TheDeleteKeyRemovesAFileFromTheImportList)
{
    const QString soups = file(QStringLiteral("in/suppen.mmf"), mealMaster({QStringLiteral("A")}));
    const QString cakes = file(QStringLiteral("in/kuchen.txt"), mealMaster({QStringLiteral("B")}));
    FrmMMImport w(nullptr, db.get());
    w.show();
    child<QPushButton>(&w, "cmdWeiter")->click();
    w.setFolder(dir.filePath(QStringLiteral("in")));
    auto *files = child<QListWidget>(&w, "File1");
    ASSERT_EQ(files->count(), 2);
    // Row 0 is clicked both times: a file that was added leaves the list and the other one moves
    // up.
    for (int i = 0; i < 2; ++i) {
        clickLine(files, 0);
        child<QPushButton>(&w, "cmdFileAdd")->click();
    }
    child<QPushButton>(&w, "cmdWeiter")->click();
    auto *list = child<QListWidget>(&w, "lbDateien");
    ASSERT_EQ(list->count(), 2);
    // The paths are read from the list and compared as a set, so the test does not depend on the
    // order in which the two files were added.
    const QString first = list->item(0)->text();
    const QString second = list->item(1)->text();
    EXPECT_EQ(QSet<QString>({first, second}), QSet<QString>({soups, cakes}));

    clickLine(list, 0);
    testing_support::pressKey(list, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(w.Files(), QStringList({first, second}));
    testing_support::pressKey(list, Qt::Key_Delete);
    EXPECT_EQ(w.Files(), QStringList({second}));
    EXPECT_TRUE(child<QPushButton>(&w, "cmdStart")->isEnabled());
    // The remaining file has moved up to row 0 and is clicked anew, as the earlier click was on
    // the file that is now gone.
    clickLine(list, 0);
    testing_support::pressKey(list, Qt::Key_Delete);
    EXPECT_TRUE(w.Files().isEmpty());
    EXPECT_FALSE(child<QPushButton>(&w, "cmdStart")->isEnabled());
}

TEST_F(ImportWindows, HistoryWindowListsAndDeletes)
{
    // Blanks in the folder and in the file name: the path must come through listing and deleting
    // as a whole.
    const QString spaced = QStringLiteral("/home/anna/Meine Rezepte/Suppen 2.mmf");
    // The rows go in with the dates 1, 5 and 2 March, so neither the order of entry nor its
    // reverse matches the expected list, which runs from the newest to the oldest.
    AddImportHistoryRow(*db, QStringLiteral("/a.mmf"), QDateTime(QDate(2026, 3, 1), QTime(8, 0)));
    AddImportHistoryRow(*db, spaced, QDateTime(QDate(2026, 3, 5), QTime(8, 0)));
    AddImportHistoryRow(*db, QStringLiteral("/c.mmf"), QDateTime(QDate(2026, 3, 2), QTime(8, 0)));
    FrmMMImportFList w(nullptr, db.get());
    auto *list = child<QListWidget>(&w, "lbList");
    auto *del = child<QPushButton>(&w, "cmdDel");
    ASSERT_EQ(list->count(), 3);
    EXPECT_TRUE(list->item(0)->text().endsWith(spaced));
    EXPECT_TRUE(list->item(1)->text().endsWith(QStringLiteral("/c.mmf")));
    EXPECT_TRUE(list->item(2)->text().endsWith(QStringLiteral("/a.mmf")));
    EXPECT_FALSE(del->isEnabled());

    // Picks the first and the last row and leaves the middle one. If deleting the first row
    // shifted the position of the other, the wrong entry would go and /c.mmf would not be the one
    // left.
    list->item(0)->setSelected(true);
    list->item(2)->setSelected(true);
    EXPECT_TRUE(del->isEnabled());
    ScriptedAnswerer user;
    user.answer(interaction::vbNo);
    del->click();
    EXPECT_EQ(list->count(), 3);
    EXPECT_TRUE(user.last().text.startsWith(QStringLiteral("Sollen jetzt wirklich 2 Einträge")));
    user.answer(interaction::vbYes);
    del->click();
    ASSERT_EQ(list->count(), 1);
    EXPECT_TRUE(list->item(0)->text().endsWith(QStringLiteral("/c.mmf")));
    // The rows are counted in the database as well, since a shorter list alone would not prove
    // that the history was deleted.
    EXPECT_EQ(ImportHistoryRows(*db).size(), 1);
    EXPECT_FALSE(del->isEnabled());

    db->Execute(QStringLiteral("DELETE FROM T_REZ_IMPORT"));
    FrmMMImportFList none(nullptr, db.get());
    EXPECT_EQ(child<QListWidget>(&none, "lbList")->count(), 0);
    EXPECT_FALSE(child<QPushButton>(&none, "cmdDel")->isEnabled());
}

class ClipboardImport : public testing_support::RecipeDbFixture {
protected:
    void SetUp() override
    {
        // The context is copied before the base class sets itself up and put back after it has
        // torn down, so changes made by either step or by the test do not reach later tests.
        saved = appContext();
        RecipeDbFixture::SetUp();
    }
    void TearDown() override
    {
        RecipeDbFixture::TearDown();
        appContext() = saved;
    }
    AppContext saved;
};

// The clipboard import is started by a user who waits for it: the result page with its counts
// stays until the user goes on, and an empty clipboard is told, not silently dropped.
TEST_F(ClipboardImport, ShowsTheResultPageAndSaysWhenTheClipboardIsEmpty)
{
    openWork(work);
    ScriptedAnswerer user;
    // Blanks and a line break count as an empty clipboard. The message is answered with the queued
    // OK, and the call returns without a wizard that would need a click.
    QGuiApplication::clipboard()->setText(QStringLiteral("  \n"));
    user.answer(interaction::vbOK);
    ImportFromClipboard(nullptr, 0, nullptr);
    EXPECT_EQ(user.last().text, LoadResText(361));

    QGuiApplication::clipboard()->setText(
        QString::fromLatin1(mealMaster({QStringLiteral("Klare Suppe")})));
    // The checks of the result page run inside the timer. Without this flag the test would pass
    // over them in silence if the wizard never showed.
    bool sawResult = false;
    // The wizard is looked for until it shows (the import lets events run before).
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *w = qobject_cast<FrmMMImport *>(QApplication::activeModalWidget());
        if (!w || !w->isVisible())
            return;
        // Stopped before the click on Start, because the import lets events run and another tick
        // would click into the running wizard.
        poll.stop();
        child<QPushButton>(w, "cmdStart")->click();
        EXPECT_TRUE(w->isVisible()) << "the result page stays";
        EXPECT_EQ(w->CurPage(), 3);
        EXPECT_EQ(child<QLabel>(w, "Anzahl")->text(), QStringLiteral("1"));
        auto *weiter = child<QPushButton>(w, "cmdWeiter");
        EXPECT_TRUE(weiter->isVisible());
        sawResult = true;
        weiter->click(); // no search window in this test program: nothing is listed
    });
    poll.start();
    // Returns only after the wizard has closed, so the timer must already be running here, and the
    // click on Weiter at its end is what lets the test go on.
    ImportFromClipboard(nullptr, 0, nullptr);
    EXPECT_TRUE(sawResult);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE RezTitle='Klare Suppe'"))
                  .toInt(),
        1);
}

using UnattendedImport = ClipboardImport;

// /IMPORT with a folder where a file belongs, or a damaged archive, reads nothing: the run
// must fail, so the script that started it does not take it for done.
TEST_F(UnattendedImport, FailsWhenAFileCouldNotBeReadAtAll)
{
    openWork(work);
    QTemporaryDir inputs;
    // The folder bears the name of a recipe file, so the ending alone can't tell that there is
    // nothing to read.
    const QString folder = inputs.filePath(QStringLiteral("Rezepte.mmf"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString cut = inputs.filePath(QStringLiteral("Rezepte.zip"));
    // The length is given because the data contains zero bytes; without it the text would end at
    // the first of them.
    testing_support::writeFile(cut, QByteArray("PK\x03\x04\x14\x00\x00\x00\x08\x00", 10));
    const QString good = inputs.filePath(QStringLiteral("gut.mmf"));
    // The control case: it runs through the same call in the same database, so the two failures
    // come from the inputs and not from the set-up.
    testing_support::writeFile(good, mealMaster({QStringLiteral("Linsensuppe")}));
    EXPECT_FALSE(ImportFileUnattended(nullptr, folder, 0));
    EXPECT_FALSE(ImportFileUnattended(nullptr, cut, 0));
    EXPECT_TRUE(ImportFileUnattended(nullptr, good, 0));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE RezTitle='Linsensuppe'"))
                  .toInt(),
        1);
}

// An importer who may not change recipes replaces none: the wizard does not offer it, the
// duplicate dialog's button is off, and a stored "replace" moves the new recipe to the
// duplicates cookbook instead, leaving the stored one as it was.
TEST_F(UnattendedImport, AnImporterWithoutTheRightToChangeRecipesReplacesNothing)
{
    openWork(work);
    QTemporaryDir inputs;
    const QString lentils = inputs.filePath(QStringLiteral("linsen.mmf"));
    testing_support::writeFile(lentils, mealMaster({QStringLiteral("Linsensuppe")}));
    // This first import still runs with the full rights and the default settings. It provides the
    // stored recipe that the restricted user's import then meets as a duplicate.
    ASSERT_TRUE(ImportFileUnattended(nullptr, lentils, 0));
    const qint64 stored
        = value(QStringLiteral("SELECT ID FROM T_REZ_KOPF WHERE RezTitle='Linsensuppe'"))
              .toLongLong();
    ASSERT_GT(stored, 0);

    // Copied before ImportMode is changed. The guard below restores this copy and resets the user
    // however the test ends, so the restricted user does not carry over to later tests.
    const UserSettings settings = programGlobals().Settings;
    programGlobals().Settings.ImportMode = 1; // replace, without asking
    CurrentUser &user = programGlobals().User;
    user.TellaronUser = QStringLiteral("Gast");
    user.TellaronUserFlag = 32; // may enter and import recipes, not change them
    const auto loggedOut = qScopeGuard([&user, settings] {
        user = CurrentUser {};
        programGlobals().Settings = settings;
    });
    {
        FrmMMImport w(nullptr);
        // The setting 1 would choose chkImpDupe_1. As that option is not open to this user, the
        // wizard falls back to chkImpDupe_2, the duplicates cookbook.
        EXPECT_FALSE(child<QRadioButton>(&w, "chkImpDupe_1")->isEnabled());
        EXPECT_TRUE(child<QRadioButton>(&w, "chkImpDupe_2")->isChecked());
        FrmMMImportDupe dialog;
        EXPECT_FALSE(child<QPushButton>(&dialog, "cmdReplace")->isEnabled());
    }
    // Moving the recipe to the duplicates cookbook counts as success; the run does not fail
    // because replacing was refused.
    EXPECT_TRUE(ImportFileUnattended(nullptr, lentils, 0));
    // The stored recipe and the new one are both undeleted. Had the old one been replaced, it
    // would be flagged and the count would be 1.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE RezTitle='Linsensuppe' "
                                   "AND FlagDeleted=0"))
                  .toInt(),
        2);
    // Asks for the stored row by its ID, since both recipes now have the same title and a search
    // by title could find the new one.
    EXPECT_EQ(
        value(QStringLiteral("SELECT FlagDeleted FROM T_REZ_KOPF WHERE ID=%1").arg(stored)).toInt(),
        0);
    EXPECT_EQ(
        value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOCHBUCH WHERE BuchID=-2")).toInt(), 1);
}

} // namespace
