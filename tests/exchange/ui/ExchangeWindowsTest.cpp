/*
 * Drives the ZIP window, the backup and restore window and the base-data export dialog, and checks
 * what they leave behind: rows in lists, files on disk, recipes in the work database and questions
 * put to the user. Widgets are found by object name and then set, clicked or sent events, while
 * some handlers are called directly. Answers to message boxes and file dialogs are queued before
 * the action that raises them, because that action does not return until it has its answer. The
 * fixtures give a test its own temporary archive or an opened work database, so a test changes
 * only its own copy.
 */
#include "common/ModalWindow.h"
#include "common/ProgramGlobals.h"
#include "common/ScriptedAnswerer.h"
#include "common/Settings.h"
#include "common/TestFiles.h"
#include "common/UserRights.h"
#include "common/clsFile.h"
#include "database/BaseDataTransfer.h"
#include "database/DatabaseGlobals.h"
#include "editor/ui/FrmEditor.h"
#include "editor/ui/UserInput.h"
#include "exchange/BackupArchive.h"
#include "exchange/clsZIP.h"
#include "exchange/ui/FrmBackup.h"
#include "exchange/ui/FrmExportLexikon.h"
#include "exchange/ui/FrmZIP.h"
#include "platform/clock/Clock.h"
#include "recipes/RecipeDbFixture.h"
#include "users/ClsUser.h"
#include "users/PasswordHash.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <sodium.h>
#include <zip.h>

using namespace interaction;
using testing_support::readFile;
using testing_support::ScriptedAnswerer;
using testing_support::writeFile;

namespace {

// The lookup needs both the object name and the type to match, so renaming a widget or changing
// its class breaks it. EXPECT_NE does not leave the function: the test is marked failed with the
// name in the message, and the caller still receives the null pointer.
template<typename T> T *child(QWidget &window, const char *name)
{
    T *w = window.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// An archive as another program writes it, with a folder entry and an empty file.
void makeArchive(const QString &path, const std::vector<std::pair<QByteArray, QByteArray>> &entries)
{
    // ZIP_TRUNCATE drops whatever the path held before, which lets a test call this again on the
    // fixture's archive and get only its own entries.
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(za, nullptr);
    for (const auto &[name, data] : entries) {
        // A trailing slash marks a folder, as in ZIP names generally; the data of such a pair is
        // ignored.
        if (name.endsWith('/')) {
            zip_dir_add(za, name.constData(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        // The last argument of zip_source_buffer hands the buffer to libzip, which releases it
        // with free, so it must come from malloc. It must also be a copy, since libzip reads it
        // only in zip_close. The extra byte keeps the request above zero for an empty entry.
        char *copy = static_cast<char *>(malloc(size_t(data.size()) + 1));
        memcpy(copy, data.constData(), size_t(data.size()));
        zip_source_t *src = zip_source_buffer(za, copy, zip_uint64_t(data.size()), 1);
        ASSERT_GE(zip_file_add(za, name.constData(), src, ZIP_FL_ENC_UTF_8), 0);
    }
    // libzip writes the archive here and not while entries are added, so this is where a full disk
    // or a bad path would show. The ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(zip_close(za), 0);
}

// Runs step on the modal window of type T once it shows.
template<typename T> void whenShown(std::function<void(T &)> step)
{
    // Has to be called before the action that opens the window, since that action blocks while the
    // window is up. The step must close the window, or the blocked call would not come back.
    testing_support::WhenShownModally<T>(std::move(step));
}

// Holds an archive of three files and one folder entry: a plain file at the top, a larger one
// inside a folder, and an empty one. Between them they cover the folder column, number formatting
// and zero sizes.
class ArchiveWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        archive = dir.filePath(QStringLiteral("sicher.ZIP"));
        QByteArray long_(3000, 'a');
        makeArchive(archive,
            {{"liste.txt", "Mehl\nZucker\n"}, {"rezepte/", ""},
                {"rezepte/suppe.txt", "Kartoffelsuppe mit Lauch\n" + long_}, {"leer.txt", ""}});
    }
    // Returns one cell per row in the order shown, so a comparison with a list checks the order
    // and the number of entries as well as the texts.
    QStringList column(FrmZIP &window, int col)
    {
        QStringList texts;
        auto *list = child<QTreeWidget>(window, "List");
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            texts << list->topLevelItem(i)->text(col);
        return texts;
    }
    // Compares column 0, which holds the name without its folder, and takes the first match.
    // Entries of the same name from two folders cannot be told apart this way. An unknown name
    // fails the test and yields null.
    QTreeWidgetItem *row(FrmZIP &window, const QString &name)
    {
        auto *list = child<QTreeWidget>(window, "List");
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == name)
                return list->topLevelItem(i);
        ADD_FAILURE() << name.toStdString();
        return nullptr;
    }
    // Selects the rows as a user does (the last one clicked).
    void select(FrmZIP &window, const QStringList &names)
    {
        auto *list = child<QTreeWidget>(window, "List");
        list->clearSelection();
        for (const QString &name : names) {
            QTreeWidgetItem *item = row(window, name);
            item->setSelected(true);
            // Selecting an item in code does not emit a click, so the handler is called by hand.
            // Its last call decides the current entry: for liste.txt and then suppe.txt, both are
            // selected, but the save dialog proposes suppe.txt and the viewer opens suppe.txt. The
            // order of the names therefore matters to the tests.
            window.List_ItemClick(item);
        }
    }

    QTemporaryDir dir;
    QString archive;
};

} // namespace

TEST_F(ArchiveWindow, ListsTheEntriesAndEnablesActionsOnlyForAClickedRow)
{
    FrmZIP window;
    // The extension is left out here, and the window must find the archive and report the name
    // with the upper-case extension it has on disk.
    ASSERT_TRUE(window.ZIPLoad(dir.filePath(QStringLiteral("sicher"))));
    EXPECT_EQ(window.ZIPFilename, QStringLiteral("sicher.ZIP"));
    // Three rows for four entries: the folder entry rezepte/ gets no row of its own and appears
    // only as the folder of suppe.txt in column 7.
    EXPECT_EQ(column(window, 0),
        QStringList({QStringLiteral("liste.txt"), QStringLiteral("suppe.txt"),
            QStringLiteral("leer.txt")}));
    EXPECT_EQ(column(window, 7), QStringList({QString(), QStringLiteral("rezepte"), QString()}));
    // The first line of suppe.txt has 25 bytes including its line break, and 3000 letters follow,
    // which makes 3025. The expected text goes through QLocale, so the check holds whatever the
    // grouping character of the machine is.
    EXPECT_EQ(column(window, 1)[1], QLocale().toString(3025)); // "3.025" in German
    // Row 2 is the empty file, where a percentage of the size would mean dividing by zero; 0% is
    // the agreed text.
    EXPECT_EQ(column(window, 4)[2], QStringLiteral("0%"));
    // The CRC-32 of the empty file is 0, so this also demands that leading zeros are kept: eight
    // characters, not one.
    for (const QString &crc : column(window, 5))
        EXPECT_EQ(crc.size(), 8) << crc.toStdString(); // never read as a number
    EXPECT_EQ(child<QTreeWidget>(window, "List")->headerItem()->text(1), QStringLiteral("Grösse"));
    EXPECT_FALSE(child<QGroupBox>(window, "FrameAction")->isEnabled());
    // isHidden asks whether the label itself was hidden. The window is not shown in this test, so
    // isVisible would be false for any child and prove nothing.
    EXPECT_TRUE(child<QLabel>(window, "lblMore")->isHidden());
    select(window, {QStringLiteral("suppe.txt")});
    EXPECT_TRUE(child<QGroupBox>(window, "FrameAction")->isEnabled());

    // ZIP-Info names the archive.
    ScriptedAnswerer user;
    user.answer(vbOK);
    window.cmdZipInfo_Click();
    EXPECT_TRUE(user.last().text.contains(QStringLiteral("sicher.ZIP")));
    EXPECT_EQ(user.last().icon(), vbInformation);

    // A missing archive says so and loads nothing.
    FrmZIP missing;
    user.answer(vbOK);
    EXPECT_FALSE(missing.ZIPLoad(dir.filePath(QStringLiteral("fehlt.zip"))));
    EXPECT_EQ(user.last().icon(), vbCritical);
    EXPECT_TRUE(user.last().text.contains(QStringLiteral("fehlt.zip")));
    EXPECT_EQ(child<QTreeWidget>(missing, "List")->topLevelItemCount(), 0);
}

// With several entries selected, only the folder of the chosen path counts: the typed name
// egal.txt must not appear on disk, and each selected entry keeps its own name.
TEST_F(ArchiveWindow, ExtractsTheSelectedEntriesAndAsksBeforeOverwriting)
{
    FrmZIP window;
    ASSERT_TRUE(window.ZIPLoad(archive));
    const QString target = dir.filePath(QStringLiteral("Ziel"));
    QDir().mkpath(target);
    select(window, {QStringLiteral("liste.txt"), QStringLiteral("suppe.txt")});

    ScriptedAnswerer user;
    user.answerText(target + QStringLiteral("/egal.txt"));
    window.cmdExtract_Click();
    EXPECT_EQ(user.asked().first().kind, QuestionKind::SaveFile);
    // The entry's name in the user's files folder (the home folder while there is no
    // documents folder), not in the program's working folder.
    EXPECT_EQ(user.asked().first().defaultValue,
        QDir::toNativeSeparators(QDir::home().filePath(QStringLiteral("suppe.txt"))));
    EXPECT_EQ(readFile(target + QStringLiteral("/liste.txt")), QByteArray("Mehl\nZucker\n"));
    EXPECT_TRUE(readFile(target + QStringLiteral("/suppe.txt")).startsWith("Kartoffelsuppe"));
    EXPECT_FALSE(QFile::exists(target + QStringLiteral("/leer.txt")));
    EXPECT_FALSE(QFile::exists(target + QStringLiteral("/egal.txt")));

    // Files of the same name: No keeps them, Yes replaces them.
    writeFile(target + QStringLiteral("/liste.txt"), "meine Liste");
    // leer.txt comes last and is the current entry. It does not exist in the target yet, so the
    // one overwrite question in this run is about liste.txt.
    select(window, {QStringLiteral("liste.txt"), QStringLiteral("leer.txt")});
    user.answerText(target + QStringLiteral("/leer.txt")).answer(vbNo);
    window.cmdExtract_Click();
    EXPECT_TRUE(user.last().text.contains(QStringLiteral("liste.txt")));
    EXPECT_EQ(user.last().buttons(), vbYesNo);
    EXPECT_EQ(readFile(target + QStringLiteral("/liste.txt")), QByteArray("meine Liste"));
    EXPECT_TRUE(QFile::exists(target + QStringLiteral("/leer.txt")));
    // The selection is still the one from the previous run. leer.txt was written then, so both
    // targets now exist, yet a single Yes is queued after the dialog's answer.
    user.answerText(target + QStringLiteral("/leer.txt")).answer(vbYes);
    window.cmdExtract_Click();
    EXPECT_EQ(readFile(target + QStringLiteral("/liste.txt")), QByteArray("Mehl\nZucker\n"));

    // Cancelling the dialog does nothing.
    user.cancel();
    // No further answer is queued, so a cancelled dialog must end the extraction without another
    // question.
    window.cmdExtract_Click();
}

TEST_F(ArchiveWindow, ExtractionReportsTheEntriesItRefused)
{
    // Two entries that land on the same file in flat extraction.
    makeArchive(archive, {{"a/notiz.txt", "eins"}, {"b/notiz.txt", "zwei"}});
    FrmZIP window;
    ASSERT_TRUE(window.ZIPLoad(archive));
    auto *list = child<QTreeWidget>(window, "List");
    list->selectAll();
    // The handler is called directly, which leaves both rows selected and makes the second one
    // current.
    window.List_ItemClick(list->topLevelItem(1));
    const QString target = dir.filePath(QStringLiteral("flach"));
    ScriptedAnswerer user;
    // The first answer is for the save dialog, the second for the closing warning. Both entries
    // would become flach/notiz.txt; no overwrite question is expected, since the existing file
    // comes from this same run.
    user.answerText(target + QStringLiteral("/x")).answer(vbOK);
    QDir().mkpath(target);
    window.cmdExtract_Click();
    EXPECT_EQ(user.last().icon(), vbExclamation);
    EXPECT_TRUE(user.last().text.contains(QStringLiteral("b/notiz.txt")))
        << user.last().text.toStdString();
    // The first entry wins: a/notiz.txt with "eins" stays on disk, and b/notiz.txt is the one
    // named in the warning.
    EXPECT_EQ(readFile(target + QStringLiteral("/notiz.txt")), QByteArray("eins"));
}

TEST_F(ArchiveWindow, AddsAndDeletesEntriesAfterAsking)
{
    FrmZIP window;
    ASSERT_TRUE(window.ZIPLoad(archive));
    const QString extra = dir.filePath(QStringLiteral("Gewürze.txt"));
    writeFile(extra, "Pfeffer");
    ScriptedAnswerer user;
    user.answerText(extra);
    window.cmdNew_Click();
    EXPECT_EQ(column(window, 0).size(), 4);
    EXPECT_TRUE(column(window, 0).contains(QStringLiteral("Gewürze.txt")));
    // Adding reloads the list, which drops the current row, so the actions are off again until a
    // row is clicked.
    EXPECT_FALSE(child<QGroupBox>(window, "FrameAction")->isEnabled());

    select(window, {QStringLiteral("liste.txt")});
    user.answer(vbNo);
    window.cmdDel_Click();
    EXPECT_TRUE(user.last().text.contains(QStringLiteral("liste.txt")));
    // The mask cuts the default-button bits out of the style. The second button is No, so a
    // careless Enter deletes nothing.
    EXPECT_EQ(user.last().style & kDefaultMask, vbDefaultButton2);
    EXPECT_EQ(column(window, 0).size(), 4);

    select(window, {QStringLiteral("liste.txt"), QStringLiteral("leer.txt")});
    user.answer(vbYes);
    window.cmdDel_Click();
    // With one entry the question names it; with several it gives their number instead.
    EXPECT_TRUE(user.last().text.contains(QStringLiteral("2 markierten")));
    EXPECT_EQ(column(window, 0),
        QStringList({QStringLiteral("suppe.txt"), QStringLiteral("Gewürze.txt")}));
    // A separate object reads the archive again from disk, which shows that the deletion was
    // written and not merely taken out of the list.
    clsZIP reread;
    EXPECT_EQ(reread.LoadZIPFile(archive), 2);

    // A deletion that fails is reported, the list stays.
    select(window, {QStringLiteral("suppe.txt")});
    // Removing the archive behind the window's back makes the deletion fail. The Yes is for the
    // question, the OK for the warning that follows, and both rows must still be there.
    ASSERT_TRUE(QFile::remove(archive));
    user.answer(vbYes).answer(vbOK);
    window.cmdDel_Click();
    EXPECT_EQ(user.last().icon(), vbExclamation);
    EXPECT_EQ(column(window, 0).size(), 2);
}

TEST_F(ArchiveWindow, ViewShowsTheCurrentEntryInAFixedFontAndRemovesTheCopy)
{
    FrmZIP window;
    ASSERT_TRUE(window.ZIPLoad(archive));
    select(window, {QStringLiteral("liste.txt"), QStringLiteral("suppe.txt")});
    QString shown, title;
    bool fixed = false;
    // Runs while cmdView_Click is still waiting for the editor. Text, title and font are copied
    // out here because the editor is not available to the test once that call has returned.
    whenShown<FrmEditor>([&](FrmEditor &editor) {
        shown = editor.txt()->toPlainText();
        title = editor.windowTitle();
        // The first test asks what pitch was requested, the second what the font found on this
        // machine really has. Either is enough, as a machine without a fixed-width font would fail
        // the second.
        fixed = editor.txt()->font().fixedPitch() || QFontInfo(editor.txt()->font()).fixedPitch();
        editor.close();
    });
    // The listing before is compared with the listing after, not with an empty one, so leftovers
    // of other runs do not disturb the test. Hidden entries are included so that a hidden copy
    // would be noticed too.
    const QStringList before
        = QDir(TempBaseFolder())
              .entryList({QStringLiteral("TellaronView-*")}, QDir::AllEntries | QDir::Hidden);
    window.cmdView_Click();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Kartoffelsuppe mit Lauch")));
    EXPECT_EQ(title, QStringLiteral("Inhalt der Datei suppe.txt anschauen"));
    EXPECT_TRUE(fixed);
    EXPECT_EQ(QDir(TempBaseFolder())
                  .entryList({QStringLiteral("TellaronView-*")}, QDir::AllEntries | QDir::Hidden),
        before);
}

// A Meal-Master archive of the nineties: the recipe text is in a DOS code page.
TEST_F(ArchiveWindow, ViewShowsADosRecipeWithItsUmlauts)
{
    const QString dos = dir.filePath(QStringLiteral("MMREZEPT.ZIP"));
    // The bytes above 0x7F are the DOS umlauts: \x84 must come out as ä, \x94 as ö, \x81 as ü and
    // \xe1 as ß. The literal is split after \xe1 because a hex escape takes every hex digit that
    // follows; unsplit, the e of "große" would be read as part of the number.
    makeArchive(dos,
        {{"KAESE.MMF",
            "MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n\r\n"
            "      Title: K\x84sesp\x84tzle mit R\x94stzwiebeln\r\n"
            "    200 g  Bergk\x84se\r\n\r\n  Alles verr\x81hren, gro\xe1"
            "e Pfanne.\r\nMMMMM\r\n"}});
    FrmZIP window;
    // The window must be shown here, since the click below is a mouse click at the row's position
    // and needs the list to be laid out.
    window.show();
    ASSERT_TRUE(window.ZIPLoad(dos));
    auto *list = child<QTreeWidget>(window, "List");
    testing_support::clickAt(
        list->viewport(), list->visualItemRect(row(window, QStringLiteral("KAESE.MMF"))).center());
    QString shown;
    whenShown<FrmEditor>([&](FrmEditor &editor) {
        shown = editor.txt()->toPlainText();
        editor.close();
    });
    child<QPushButton>(window, "cmdView")->click();
    for (const QString &part : {QStringLiteral("Käsespätzle mit Röstzwiebeln"),
             QStringLiteral("Bergkäse"), QStringLiteral("verrühren, große Pfanne")})
        EXPECT_TRUE(shown.contains(part)) << shown.toStdString();
}

TEST_F(ArchiveWindow, ZipInfoStillNamesTheArchiveAfterExtractingAndViewing)
{
    FrmZIP window;
    ASSERT_TRUE(window.ZIPLoad(archive));
    select(window, {QStringLiteral("suppe.txt")});
    const QString target = dir.filePath(QStringLiteral("Ziel"));
    QDir().mkpath(target);
    ScriptedAnswerer user;
    // Queues its own OK before each click, so it can be called after any step without upsetting
    // the order of the other answers.
    const auto info = [&] {
        user.answer(vbOK);
        child<QPushButton>(window, "cmdZipInfo")->click();
        return user.last().text;
    };
    user.answerText(target + QStringLiteral("/suppe.txt"));
    child<QPushButton>(window, "cmdExtract")->click();
    ASSERT_TRUE(QFile::exists(target + QStringLiteral("/suppe.txt")));
    EXPECT_TRUE(info().contains(QStringLiteral("sicher.ZIP")));
    whenShown<FrmEditor>([](FrmEditor &editor) { editor.close(); });
    child<QPushButton>(window, "cmdView")->click();
    EXPECT_TRUE(info().contains(QStringLiteral("sicher.ZIP")));
}

TEST_F(ArchiveWindow, SaysWhenOnlyTheFirst99EntriesAreListed)
{
    std::vector<std::pair<QByteArray, QByteArray>> many;
    for (int i = 1; i <= 120; ++i)
        many.push_back({QByteArray("teil") + QByteArray::number(i) + ".txt", "x"});
    makeArchive(archive, many);
    FrmZIP window;
    ASSERT_TRUE(window.ZIPLoad(archive));
    // The list stops at 99 rows, while the label gives the full count of 120, not the 21 that are
    // left out.
    EXPECT_EQ(child<QTreeWidget>(window, "List")->topLevelItemCount(), 99);
    EXPECT_FALSE(child<QLabel>(window, "lblMore")->isHidden());
    EXPECT_TRUE(child<QLabel>(window, "lblMore")->text().contains(QStringLiteral("120")));
}

// The backup window over a work database opened as at start-up.
class BackupWindow : public testing_support::RecipeDbFixture {
protected:
    void SetUp() override
    {
        RecipeDbFixture::SetUp();
        // Puts a counter in place of the login, so that a test can tell how often opening the work
        // database asked for one. It has to be set before openWork, which opens the database.
        database::openingHooks().login = [this] { ++logins; };
        openWork(work);
        ASSERT_NE(database::WorkDatabase(), nullptr);
        exec(QStringLiteral("INSERT INTO T_REZ_KOPF (ID, RezTitle) VALUES (1, 'Suppe')"));
        // Discards what openWork counted, so later checks see only logins caused by the test
        // itself.
        logins = 0;
    }
    QString title()
    {
        return value(QStringLiteral("SELECT RezTitle FROM T_REZ_KOPF WHERE ID = 1")).toString();
    }
    int logins = 0;
};

// The block ends the first window before the backup is changed and restored. The second window is
// built after the backup exists and must list it by itself.
TEST_F(BackupWindow, BackUpChangeRestoreAndTheOldRecipeIsBackWithALoginAgain)
{
    ScriptedAnswerer user;
    {
        FrmBackup window;
        EXPECT_TRUE(child<QRadioButton>(window, "optDest_0")->isChecked());
        EXPECT_TRUE(child<QLineEdit>(window, "txtFolder")->isReadOnly());
        EXPECT_TRUE(child<QLabel>(window, "lblNetwork_0")->isHidden());
        user.answer(vbOK);
        child<QPushButton>(window, "cmdStart_0")->click();
        EXPECT_TRUE(user.last().text.startsWith(
            QStringLiteral("Die Datensicherung wurde im Verzeichnis \"")))
            << user.last().text.toStdString();
    }
    const QList<exchange::BackupListEntry> backups
        = exchange::ListBackups(FrmBackup::StandardFolder());
    ASSERT_EQ(backups.size(), 1);
    EXPECT_TRUE(backups.first().fileName.endsWith(QStringLiteral(".zip")));
    EXPECT_EQ(logins, 0); // the backup leaves the database open
    exec(QStringLiteral("UPDATE T_REZ_KOPF SET RezTitle = 'Suppe, versalzen' WHERE ID = 1"));

    FrmBackup window;
    window.show();
    child<QTabWidget>(window, "TabStrip")->setCurrentIndex(1);
    EXPECT_TRUE(child<QRadioButton>(window, "optSource_0")->isChecked());
    auto *list = child<QTreeWidget>(window, "lstBackups");
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), backups.first().text);
    // Even a single backup is not preselected: the restore button stays off until the user picks a
    // row.
    EXPECT_FALSE(child<QPushButton>(window, "cmdStart_1")->isEnabled());
    testing_support::clickAt(
        list->viewport(), list->visualItemRect(list->topLevelItem(0)).center());
    ASSERT_EQ(list->currentItem(), list->topLevelItem(0));
    EXPECT_TRUE(child<QPushButton>(window, "cmdStart_1")->isEnabled());

    // Yes is for the question before the restore, OK for the closing message. That makes the
    // question the last but one in the record, which is where its default button is checked.
    user.answer(vbYes).answer(vbOK);
    child<QPushButton>(window, "cmdStart_1")->click();
    ASSERT_GE(user.asked().size(), 2);
    EXPECT_EQ(user.asked()[user.asked().size() - 2].style & kDefaultMask, vbDefaultButton2);
    ASSERT_NE(database::WorkDatabase(), nullptr);
    EXPECT_EQ(title(), QStringLiteral("Suppe"));
    // The restore replaces the database file and opens it again, and that reopening asks for
    // exactly one login.
    EXPECT_EQ(logins, 1);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(programGlobals().LastDataChange.isValid());
    EXPECT_TRUE(QFile::exists(work + QStringLiteral(".BAK")));
    // The window closed with all others: the user is told what came back and where the
    // replaced database is.
    const QString told = user.last().text;
    EXPECT_EQ(user.last().icon(), vbInformation);
    for (const QString &part : {backups.first().fileName, QStringLiteral("wurde zurückgeladen"),
             QStringLiteral("enthält jetzt 1 Rezepte"),
             QDir::toNativeSeparators(work + QStringLiteral(".BAK"))})
        EXPECT_TRUE(told.contains(part)) << told.toStdString();
}

// With users, a backup that has none would end every login: the supervisor is asked, and a No
// leaves the database as it is.
TEST_F(BackupWindow, ABackupWithoutUsersIsRestoredOnlyOnTheSupervisorsWord)
{
    // The backup is made before any user is created, so it contains none, while the work database
    // has a supervisor by the time of the restore.
    ScriptedAnswerer user;
    {
        FrmBackup window;
        user.answer(vbOK);
        child<QPushButton>(window, "cmdStart_0")->click();
    }
    // The lowest cost libsodium accepts keeps the password hashing quick in the test.
    users::SetHashLimits({crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN});
    // Hash limits, loaded users and the current user are reached through globals, so they are put
    // back when the test ends. The guard also runs when an ASSERT leaves the test early.
    const auto cleanUp = qScopeGuard([] {
        users::SetHashLimits({});
        users::ReleaseUsers();
        programGlobals().User = CurrentUser {};
    });
    users::ClsUser &accounts = users::LoadUsers();
    const qint32 chef = accounts.NewUser(QStringLiteral("Chef"));
    accounts.setUserPassword(chef, QStringLiteral("pw"));
    accounts.setUserflag(chef, rights::Supervisor);
    accounts.Save();
    ASSERT_EQ(accounts.Login(QStringLiteral("Chef"), QStringLiteral("pw")), chef);
    exec(QStringLiteral("UPDATE T_REZ_KOPF SET RezTitle = 'Suppe, neu' WHERE ID = 1"));

    FrmBackup window;
    window.show();
    child<QTabWidget>(window, "TabStrip")->setCurrentIndex(1);
    auto *list = child<QTreeWidget>(window, "lstBackups");
    ASSERT_EQ(list->topLevelItemCount(), 1);
    testing_support::clickAt(
        list->viewport(), list->visualItemRect(list->topLevelItem(0)).center());
    ASSERT_EQ(list->currentItem(), list->topLevelItem(0));
    // Two questions in a row: Yes to the usual one, then No to the one about the missing users.
    // After that the title, the login count and the absent .BAK file show that the database was
    // not touched.
    user.answer(vbYes).answer(vbNo);
    child<QPushButton>(window, "cmdStart_1")->click();
    EXPECT_TRUE(user.last().text.contains(QStringLiteral("enthält keine Benutzer")))
        << user.last().text.toStdString();
    EXPECT_EQ(user.last().style & kDefaultMask, vbDefaultButton2);
    EXPECT_EQ(title(), QStringLiteral("Suppe, neu"));
    EXPECT_EQ(logins, 0);
    EXPECT_FALSE(QFile::exists(work + QStringLiteral(".BAK")));

    // The same window and row are used again, so a refusal must leave the window ready for another
    // try. This time both questions get a Yes and the OK closes the final message.
    user.answer(vbYes).answer(vbYes).answer(vbOK);
    child<QPushButton>(window, "cmdStart_1")->click();
    EXPECT_EQ(title(), QStringLiteral("Suppe"));
    EXPECT_EQ(logins, 1);
}

static void pressEnter(QWidget &window)
{
    // The event goes straight to the window and not to the widget with the focus, so it is the
    // window's own handling of the key that is tested.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
}

TEST_F(BackupWindow, EnterStartsABackupButNeverARestore)
{
    ScriptedAnswerer user;
    {
        FrmBackup window;
        window.show();
        user.answer(vbOK);
        pressEnter(window);
    }
    ASSERT_EQ(exchange::ListBackups(FrmBackup::StandardFolder()).size(), 1);

    exec(QStringLiteral("UPDATE T_REZ_KOPF SET RezTitle = 'Suppe, versalzen' WHERE ID = 1"));
    FrmBackup window;
    window.show();
    child<QTabWidget>(window, "TabStrip")->setCurrentIndex(1);
    auto *list = child<QTreeWidget>(window, "lstBackups");
    testing_support::clickAt(
        list->viewport(), list->visualItemRect(list->topLevelItem(0)).center());
    ASSERT_EQ(list->currentItem(), list->topLevelItem(0));
    // A backup is chosen, so the restore button could be used, and no answer is queued. The
    // unchanged title and the login count of 0 show that the key started nothing.
    pressEnter(window);
    EXPECT_EQ(title(), QStringLiteral("Suppe, versalzen"));
    EXPECT_EQ(logins, 0);
}

TEST_F(BackupWindow, AFailedRestoreLeavesTheWorkDatabaseOpenAndUnchanged)
{
    ScriptedAnswerer user;
    const exchange::BackupOutcome backup
        = exchange::MakeBackup(work, FrmBackup::StandardFolder(), QDateTime::currentDateTime());
    ASSERT_TRUE(backup.ok);
    exec(QStringLiteral("UPDATE T_REZ_KOPF SET RezTitle = 'Suppe, heute' WHERE ID = 1"));

    FrmBackup window;
    // Fails just one step, the move of the unpacked .RESTORE- file onto the work database. Other
    // renames are carried out for real, so the way back from a half-done swap is tested with real
    // files.
    window.renameFile = [this](const QString &from, const QString &to) {
        return to == work && from.contains(QStringLiteral(".RESTORE-")) ? false
                                                                        : QFile::rename(from, to);
    };
    child<QTabWidget>(window, "TabStrip")->setCurrentIndex(1);
    child<QRadioButton>(window, "optSource_1")->click();
    EXPECT_FALSE(child<QTreeWidget>(window, "lstBackups")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(window, "cmdStart_1")->isEnabled());
    // Naming an existing file is enough to enable the button; the list of backups is switched off
    // while a file is the source.
    child<QLineEdit>(window, "txtFile")->setText(backup.file);
    EXPECT_TRUE(child<QPushButton>(window, "cmdStart_1")->isEnabled());
    user.answer(vbYes).answer(vbOK);
    child<QPushButton>(window, "cmdStart_1")->click();
    EXPECT_TRUE(user.last().text.startsWith(QStringLiteral("Die Datensicherung hat ein Problem")));
    EXPECT_EQ(user.last().icon(), vbCritical);
    ASSERT_NE(database::WorkDatabase(), nullptr);
    EXPECT_EQ(title(), QStringLiteral("Suppe, heute"));
    // The window must be usable again after the failure, which the next part relies on by
    // restoring from the same window.
    EXPECT_TRUE(child<QTabWidget>(window, "TabStrip")->isEnabled());

    // A ZIP archive without a database: text 3428, nothing else happens.
    const QString other = path(QStringLiteral("bilder.zip"));
    makeArchive(other, {{"bild.txt", "kein Bild"}});
    child<QLineEdit>(window, "txtFile")->setText(other);
    user.answer(vbYes).answer(vbOK);
    child<QPushButton>(window, "cmdStart_1")->click();
    EXPECT_EQ(
        user.last().text, QStringLiteral("Die ZIP-Datei scheint keine Datenbank zu enthalten"));
    EXPECT_EQ(title(), QStringLiteral("Suppe, heute"));
    // One login over both attempts: the failed swap had to open the work database again, while the
    // archive without a database is turned down with the database still open.
    EXPECT_EQ(logins, 1);
}

TEST_F(BackupWindow, DeletesTheChosenBackupAfterAskingAndKeepsTheSettings)
{
    ScriptedAnswerer user;
    const QString folder = FrmBackup::StandardFolder();
    // The contents are a single letter, so the list must go by the file names and not by opening
    // the backups. Both share their stem, which shows that deleting the .zip spares the .db.
    writeFile(folder + QStringLiteral("/BACKUP_181228-1405.zip"), "x");
    writeFile(folder + QStringLiteral("/BACKUP_181228-1405.db"), "y");
    {
        FrmBackup window;
        child<QTabWidget>(window, "TabStrip")->setCurrentIndex(1);
        auto *list = child<QTreeWidget>(window, "lstBackups");
        ASSERT_EQ(list->topLevelItemCount(), 2);
        list->setCurrentItem(list->topLevelItem(1));
        EXPECT_EQ(window.RestoreSource(), QStringLiteral("BACKUP_181228-1405.zip"));
        user.answer(vbYes);
        child<QPushButton>(window, "cmdDelete")->click();
        EXPECT_EQ(user.last().text,
            QStringLiteral("Soll die Datensicherung „BACKUP_181228-1405.zip“ gelöscht werden?"));
        EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/BACKUP_181228-1405.zip")));
        EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/BACKUP_181228-1405.db")));
        EXPECT_EQ(list->topLevelItemCount(), 1);
        // The deleted row was the chosen one and nothing takes its place, so a second click cannot
        // remove the remaining backup.
        EXPECT_FALSE(child<QPushButton>(window, "cmdDelete")->isEnabled());

        // Own folder and reminder are stored at once.
        child<QRadioButton>(window, "optDest_1")->click();
        EXPECT_FALSE(child<QLineEdit>(window, "txtFolder")->isReadOnly());
        // A folder that does not exist disables the start; the existing one entered next enables
        // it again.
        child<QLineEdit>(window, "txtFolder")->setText(path(QStringLiteral("gibtsnicht")));
        EXPECT_FALSE(child<QPushButton>(window, "cmdStart_0")->isEnabled());
        child<QLineEdit>(window, "txtFolder")->setText(dir.path());
        // setText does not move the focus, so the handler that takes over the folder is called by
        // hand.
        window.txtFolder_LostFocus();
        EXPECT_TRUE(child<QPushButton>(window, "cmdStart_0")->isEnabled());
        child<QCheckBox>(window, "chkReminder")->click();
    }
    EXPECT_FALSE(programGlobals().Settings.BackupReminder);
    // A new window must read back the own folder and the reminder, which shows they were stored
    // and did not merely live in the first window.
    FrmBackup again;
    EXPECT_TRUE(child<QRadioButton>(again, "optDest_1")->isChecked());
    EXPECT_EQ(child<QLineEdit>(again, "txtFolder")->text(), dir.path());
    EXPECT_FALSE(child<QCheckBox>(again, "chkReminder")->isChecked());
    // The click above turned the reminder off in the program globals, so it is switched on again
    // by hand.
    programGlobals().Settings.BackupReminder = true;
}

TEST_F(BackupWindow, ServerDatabasesAreSentToTheServersOwnBackup)
{
    ScriptedAnswerer user;
    // The database type alone decides here: with a server type the call shows a message in place
    // of the window. The type is set back at the end because it is a global.
    database::dbGlobals().DatabaseType = database::kOdbc;
    user.answer(vbOK);
    exchange::ui::ShowBackupWindow(nullptr);
    EXPECT_TRUE(user.last().text.contains(QStringLiteral("Datensicherungsfunktionen")));
    database::dbGlobals().DatabaseType = database::kAccessFile;
}

namespace {

// The base-data export dialog over a work database opened as at start-up.
class BaseDataExportWindow : public testing_support::RecipeDbFixture {
protected:
    void SetUp() override
    {
        RecipeDbFixture::SetUp();
        openWork(work);
        ASSERT_NE(database::WorkDatabase(), nullptr);
    }
    // The file the export routine writes for the mask, for comparison.
    QByteArray expected(int mask)
    {
        const QString file = path(QStringLiteral("erwartet.csv"));
        QString error;
        // Bit i of the mask stands for type box i: box 3 is 8, box 6 is 64, and 511 covers the
        // nine boxes 0 to 8. The clock of the fixture stands still, so this export and the one
        // from the window get the same version line and can be compared byte by byte.
        EXPECT_TRUE(database::basedata::ExportInitData(
            db(), file, nullptr, mask, 255, QDate(), QDate(), &error));
        return readFile(file);
    }
    // The file's version line carries the time.
    FixedClock clock {QDateTime(QDate(2026, 3, 1), QTime(10, 0))};
};

} // namespace

TEST_F(BaseDataExportWindow, ExportsOnlyTheTablesOfCheckedAreas)
{
    const QString chosen = path(QStringLiteral("basis"));
    ScriptedAnswerer user;
    // Queued before the window is built, because its constructor already opens the file dialog.
    user.answerText(chosen);
    FrmExportLexikon window;
    auto *file = child<QLineEdit>(window, "tbFilename");
    auto *start = child<QPushButton>(window, "cmdStart");
    // The file dialog came at once; the name got its extension.
    EXPECT_EQ(file->text(), QDir::toNativeSeparators(chosen + ".csv"));
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(child<QGroupBox>(window, qPrintable(QStringLiteral("FrameMain_%1").arg(i)))
                         ->isEnabled());
    EXPECT_FALSE(start->isEnabled());

    // The start needs a checked area that has at least one checked type, besides a file name. Each
    // of these is taken away and given back in turn below.
    window.chkMain(0)->setChecked(true);
    EXPECT_FALSE(start->isEnabled()); // no type yet
    window.chkType(1)->setChecked(true); // units, then the area is switched off again
    EXPECT_TRUE(start->isEnabled());
    window.chkMain(0)->setChecked(false);
    EXPECT_FALSE(start->isEnabled());
    window.chkMain(1)->setChecked(true);
    // "*" on the area box checks all its boxes, a second time clears them.
    QKeyEvent star(QEvent::KeyPress, Qt::Key_Asterisk, Qt::NoModifier, QStringLiteral("*"));
    QApplication::sendEvent(window.chkMain(1), &star);
    // Boxes 3 to 8 belong to area 1. The second star clears them, and the start goes off although
    // the area itself stays checked.
    for (int i = 3; i < 9; ++i)
        EXPECT_TRUE(window.chkType(i)->isChecked()) << i;
    QApplication::sendEvent(window.chkMain(1), &star);
    EXPECT_FALSE(window.chkType(4)->isChecked());
    EXPECT_FALSE(start->isEnabled());
    window.chkType(3)->setChecked(true);
    EXPECT_TRUE(start->isEnabled());
    // The start follows the file name as it is typed.
    file->clear();
    EXPECT_FALSE(start->isEnabled());
    file->setText(chosen + ".csv");
    EXPECT_TRUE(start->isEnabled());

    user.answer(vbOK); // the size message
    start->click();
    // Box 1 is still checked, but its area 0 is off. Only box 3 counts, which gives 8 and not 2 +
    // 8 = 10.
    EXPECT_EQ(readFile(chosen + ".csv"), expected(8)); // lexicon only: the units do not count
}

TEST_F(BaseDataExportWindow, TwoAreasGoIntoTheFileWithTheirCheckedTypes)
{
    // The upper-case extension is accepted as it is; the file is read back below under exactly
    // this name.
    const QString chosen = path(QStringLiteral("zwei.CSV"));
    ScriptedAnswerer user;
    user.answerText(chosen);
    FrmExportLexikon window;
    window.chkMain(0)->setChecked(true);
    window.chkType(0)->setChecked(true);
    window.chkMain(1)->setChecked(true);
    window.chkType(6)->setChecked(true);
    user.answer(vbOK);
    child<QPushButton>(window, "cmdStart")->click();
    EXPECT_EQ(readFile(chosen), expected(1 | 64));
    // Guards the comparison above: if the export ignored the mask, both sides would be the full
    // file and the test would pass for nothing.
    EXPECT_NE(expected(1 | 64), expected(511));
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

// The file dialog lists the .csv files under a filter it understands and offers a name in the
// user's folders; a bare typed name goes there too.
TEST_F(BaseDataExportWindow, TheFileDialogOffersANameAmongTheCsvFiles)
{
    const QString home = QDir::homePath();
    ScriptedAnswerer user;
    // Answers the dialog opened by the constructor. The window stays usable afterwards, with an
    // empty file name.
    user.cancel();
    FrmExportLexikon window;
    ASSERT_EQ(user.asked().size(), 1);
    EXPECT_EQ(user.last().kind, QuestionKind::SaveFile);
    EXPECT_EQ(user.last().filter, QStringLiteral("CSV (*.csv)"));
    EXPECT_EQ(user.last().defaultValue, QDir::toNativeSeparators(home + "/Basisdaten.csv"));
    auto *file = child<QLineEdit>(window, "tbFilename");
    EXPECT_TRUE(file->text().isEmpty());

    // A typed name without a folder: the home folder (no desktop, no documents folder yet).
    file->setText(QStringLiteral("meine.csv"));
    // The folder is added when the field loses the focus. setText does not cause that, so the
    // event is sent by hand.
    QFocusEvent left(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(file, &left);
    EXPECT_EQ(file->text(), QDir::toNativeSeparators(home + "/meine.csv"));

    // After an export the dialog opens in that export's folder.
    const QString last = path(QStringLiteral("Exporte"));
    QDir().mkpath(last);
    // The stored folder ends in a slash, and the proposed path must still have just one before the
    // name. The field is cleared next, so the proposal comes from this setting and not from the
    // name typed before.
    SaveSetting(QString(), QStringLiteral("LASTEXPORTPATH"), last + u'/', false);
    file->clear();
    user.cancel();
    child<QPushButton>(window, "cmdFileBrowse")->click();
    EXPECT_EQ(user.last().defaultValue, QDir::toNativeSeparators(last + "/Basisdaten.csv"));
}
