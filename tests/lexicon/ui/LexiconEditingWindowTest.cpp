// Editing the lexicon as a user does: a new term with German and English texts, an additive
// by its E number, a utensil with a picture, an entry moved to another area, a failed save that
// keeps the edits, an entry deleted, and a whole area removed through the /SPECIAL menu. Every
// step is read back from the lexicon tables and from what the window shows after reopening.
#include "addresses/ClAddress.h"
#include "common/ProgramGlobals.h"
#include "common/ResText.h"
#include "common/ScriptedAnswerer.h"
#include "common/Settings.h"
#include "common/ui/FillSinkWidgets.h"
#include "database/DatabaseTemplate.h"
#include "database/WorkDatabase.h"
#include "dbopen/DbOpenFixture.h"
#include "editor/ui/FrmEditor.h"
#include "editor/ui/UserInput.h"
#include "lexicon/LexNodeKey.h"
#include "lexicon/LexPlainText.h"
#include "lexicon/LexPrint.h"
#include "lexicon/ui/FrmLexSelect.h"
#include "lexicon/ui/FrmLexiHierarchie.h"
#include "lexicon/ui/FrmLexikonEdit.h"
#include "lexicon/ui/LexiconAreaDelete.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"
#include "recipes/GlobalData.h"
#include "shell/MenuCommands.h"
#include "shell/ui/LexiconWiring.h"
#include "shell/ui/ShellIcons.h"
#include "ui_FrmLexSelect.h"
#include "ui_FrmLexiHierarchie.h"
#include "ui_FrmLexikonEdit.h"
#include "ui_LexiconAreaDelete.h"

#include "common/AppContext.h"
#include "common/OnlyPdfPrinter.h"
#include "common/PdfText.h"
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <sqlite3.h>

using namespace testing_support;
using namespace lexicon;
using lexicon::ui::FrmLexikonEdit;

namespace {

// Works the window of type Window as soon as it shows (a loaded machine may take seconds).
template<typename Window>
void whenShown(const std::function<void(Window *)> &act, int triesLeft = 4000)
{
    // Arms a timer and returns at once, so it must be called before the click that opens the
    // window. A miss arms the next 5 ms timer with one try less: 4001 looks, at least 20 seconds,
    // before the failure is reported. The action is copied along, so it may be a temporary of the
    // caller.
    QTimer::singleShot(5, [act, triesLeft] {
        // Hidden windows are in this list too, hence the check for isVisible; acting on a window
        // that is not yet shown would click widgets without a layout.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<Window *>(w); d && d->isVisible()) {
                act(d);
                return;
            }
        if (triesLeft > 0)
            whenShown<Window>(act, triesLeft - 1);
        else
            ADD_FAILURE() << "no " << Window::staticMetaObject.className() << " shown";
    });
}

// Chooses the level with the key in the level picker.
void pickLevelWhenShown(const QString &levelKey)
{
    // The key is captured by value because the caller has gone on by the time the timer fires.
    whenShown<lexicon::ui::FrmLexiHierarchie>([levelKey](lexicon::ui::FrmLexiHierarchie *d) {
        QTreeWidgetItem *level = fill::TreeWidgetSink::findKey(d->ui->TrClass, levelKey);
        if (!level) {
            ADD_FAILURE() << "no level " << levelKey.toStdString();
            // The picker is left through its exit button, so that the click that opened it can
            // return and the case ends with a failure instead of waiting.
            d->ui->cmdExit->click();
            return;
        }
        // The item's rectangle is only usable for a click when the item lies in the visible part
        // of the tree, so it is scrolled there first.
        d->ui->TrClass->scrollToItem(level);
        clickAt(d->ui->TrClass->viewport(), d->ui->TrClass->visualItemRect(level).center());
        d->ui->cmdOK->click();
    });
}

// Chooses the food with the code and its name in the term picker.
void pickFoodWhenShown(const QString &code, const QString &name)
{
    // Searches nothing: it writes the hit straight into the dialog's result fields and accepts it.
    // The test therefore depends on the key format of a food hit, not on the picker's search.
    whenShown<lexicon::ui::FrmLexSelect>([code, name](lexicon::ui::FrmLexSelect *d) {
        // The button that opened the picker must have limited it to foods.
        EXPECT_EQ(d->SearchFilter, qint32(areaFoods));
        d->ResultChosen = true;
        d->ResultKey = LexNodeKey::FoodHit(code);
        d->ResultText = name;
        d->accept();
    });
}

// Builds a template database once per process and gives each case a fresh copy as its work
// database, so cases may change, break or delete anything in it. The lexicon window is a single
// shared instance, which is why the fixture reaches it through Instance and removes it after the
// case.
class LexiconEditing : public DbOpenFixture {
protected:
    void SetUp() override
    {
        DbOpenFixture::SetUp();
        // Both sets of hooks are emptied before the global data loader is installed; the other way
        // round the reset could undo the installation. Both must be in place before the work
        // database is opened further down.
        database::openingHooks() = database::OpeningHooks {};
        recipes::globalDataHooks() = recipes::GlobalDataHooks {};
        recipes::InstallGlobalDataLoader();
        database::dbGlobals().BaseFolderMode = 0;
        database::InitDataFolder();
        // One database for the suite; each case works on a copy.
        static QTemporaryDir shared;
        // Set only as the last step of the build, so it is empty until a complete template exists.
        // It is static like the folder, which keeps the file until the process ends.
        static QString made;
        if (made.isEmpty()) {
            QString target = shared.filePath(QStringLiteral("template.db"));
            ScriptedAnswerer quiet;
            ASSERT_TRUE(database::CreateDatabaseFromTemplate(target, false, QString(), false,
                QStringLiteral("Test"), QStringLiteral(TELLARON_INIT_DIR)));
            auto db = dao::OpenDatabase(target);
            // With dbFailOnError a refused insert is reported here, not later as a puzzling
            // missing row in some case.
            const auto exec = [&](const QString &sql) { db->Execute(sql, dao::dbFailOnError); };
            // One level "Q" in each of five areas. The tree and the picker address it as "T", area
            // and key: "T0Q" for terms, "T2Q" for utensils, "T6Q" for wines. Its description,
            // "Testebene 6" for the wines, turns up again in the printout.
            for (int area : {0, 1, 2, 5, 6})
                exec(QStringLiteral("INSERT INTO T_INFO_TREE ([KEY],KEYTYPE,KEYDESC) VALUES "
                                    "('Q',%1,'Testebene %1')")
                         .arg(area));
            // An entry is one row in T_INFO_KEY, with its texts in a table that depends on the
            // area. This one has a German and an English text, so that moving it can be seen to
            // take both rows along.
            exec(QStringLiteral("INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],SprachCode,TREE) VALUES "
                                "(90001,0,'Blanchieren',1,'Q')"));
            exec(QStringLiteral("INSERT INTO T_LEXIKON (ID,Type,Language,LexikonD) VALUES "
                                "(90001,0,1,'Kurz in kochendes Wasser geben.')"));
            exec(QStringLiteral("INSERT INTO T_LEXIKON (ID,Type,Language,LexikonD) VALUES "
                                "(90001,0,2,'Scald briefly.')"));
            exec(QStringLiteral("INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],SprachCode,TREE) VALUES "
                                "(90002,2,'Wiegemesser',1,'Q')"));
            exec(QStringLiteral("INSERT INTO T_GERAET (ID,[KEY],GerMerkmalD,Language) VALUES "
                                "(90002,'Q','Ein Messer mit zwei Griffen.',1)"));
            // A colour and the additive it names, for a look-up from the full-text editor.
            for (const auto &[id, name, text] :
                {std::tuple {90020, "Testfarbe Gelb", "Eine gelbe Farbe."},
                    std::tuple {90021, "Testtartrazin", "Ein Azofarbstoff."}}) {
                // The two entries are 90020 and 90021. The text written for the first one later
                // names the second, which is the word looked up there.
                exec(QStringLiteral("INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],SprachCode,TREE) "
                                    "VALUES (%1,0,'%2',1,'Q')")
                         .arg(id)
                         .arg(QLatin1String(name)));
                exec(QStringLiteral("INSERT INTO T_LEXIKON (ID,Type,Language,LexikonD) VALUES "
                                    "(%1,0,1,'%2')")
                         .arg(id)
                         .arg(QLatin1String(text)));
            }
            // Two wines without wine data, and grape varieties among the foods.
            exec(QStringLiteral("INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],SprachCode,TREE) VALUES "
                                "(90010,6,'Testwein Cuvée',1,'Q')"));
            exec(QStringLiteral("INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],SprachCode,TREE) VALUES "
                                "(90011,6,'Testwein Riesling',1,'Q')"));
            // The food codes are seven characters long. That matters for the wine cases, where a
            // code and its share are stored directly behind each other.
            for (const auto &[id, code, german, english] :
                {std::tuple {99101, "Z991000", "Testtraube Riesling", "test grape riesling"},
                    std::tuple {99102, "Z992000", "Testtraube Silvaner", "test grape silvaner"}})
                exec(QStringLiteral("INSERT INTO T_BLS_KEY (ID,SBLS,ST,STE) VALUES (%1,'%2','%3',"
                                    "'%4')")
                         .arg(id)
                         .arg(QLatin1String(code), QLatin1String(german), QLatin1String(english)));
            // Closed before the file is handed out as the template, since the cases copy the file
            // itself.
            db->Close();
            made = target;
        }
        work = path(QStringLiteral("work.db"));
        ASSERT_TRUE(QFile::copy(made, work));
        // The copy takes over the permissions of its source, so write permission is added
        // explicitly; the cases write to this file.
        QFile(work).setPermissions(QFile(work).permissions() | QFileDevice::WriteOwner);
        // OpenWorkDatabase gets no path, so the setting has to name this case's copy before the
        // call.
        SaveSetting(QString(), QStringLiteral("Database"), work, true);
        database::OpenWorkDatabase();
        ASSERT_NE(database::WorkDatabase(), nullptr);
        shell::ui::InstallLexiconWiring();
    }
    void TearDown() override
    {
        // The window goes first, while the database it works on is still open. Clearing Changed
        // beforehand means that edits a case left unsaved are no longer pending when the window is
        // destroyed; no scripted answer is there any more to deal with a question.
        if (FrmLexikonEdit *w = FrmLexikonEdit::Instance(false)) {
            w->logic().Changed = false;
            delete w;
        }
        // Hooks, user and settings are process-wide. Cases replace hooks with lambdas over their
        // own locals and switch on EditFPWarnung, so all of it goes back to the defaults.
        lexicon::ui::lexiconWindowHooks() = lexicon::ui::LexiconWindowHooks {};
        programGlobals().User = CurrentUser {};
        programGlobals().Settings.EditFPWarnung = false;
        database::CloseWorkDatabase();
        database::openingHooks() = database::OpeningHooks {};
        recipes::globalDataHooks() = recipes::GlobalDataHooks {};
        DbOpenFixture::TearDown();
    }
    // Usable only between SetUp and TearDown, while a work database is open.
    dao::Database &db() { return *database::WorkDatabase(); }
    // Returns the first field of all rows, joined with commas: two language rows give "1,2". Null
    // becomes "<null>", which tells it apart from an empty text, while a query without rows gives
    // an empty string.
    QString column(const QString &sql)
    {
        QStringList out;
        auto rs = db().OpenRecordset(sql, dao::dbOpenSnapshot);
        for (; !rs->EOF(); rs->MoveNext())
            out << (rs->Fields(0).IsNull() ? QStringLiteral("<null>")
                                           : rs->Fields(0).Value().toString());
        return out.join(u',');
    }
    // Null when no window exists; the call does not create one.
    FrmLexikonEdit *window() { return FrmLexikonEdit::Instance(false); }
    FrmLexikonEdit *open()
    {
        // Opens the lexicon for editing, the counterpart of the true passed by the viewer case.
        // Pending events are run before the window is handed back, so callers can click in it at
        // once.
        FrmLexikonEdit *w = lexicon::ui::ShowLexicon(false);
        QCoreApplication::processEvents();
        return w;
    }
    // Closes the window and opens it again at the key.
    FrmLexikonEdit *reopenAt(const QString &key)
    {
        // Destroying the window drops everything it held, so what the new one shows has been
        // loaded from the database. Pointers from before the call dangle afterwards; callers must
        // go on with the returned one. Without a window the delete does nothing.
        delete window();
        FrmLexikonEdit *w = open();
        EXPECT_TRUE(w->LexActivateKey(key, false)) << key.toStdString();
        return w;
    }
    // Selecting the row from code is followed by a direct call of the click handler, which loads
    // the area. An area that is not in the list gives index -1, that is, no selection.
    void chooseArea(FrmLexikonEdit *w, qint32 area)
    {
        w->ui->lbLexikonArea->setCurrentIndex(w->ui->lbLexikonArea->findData(area));
        w->lbLexikonArea_Click();
    }
    // Works on the database file through a connection of its own, past the dao layer. A trigger
    // belongs to the schema in the file, so one created here also acts on the window's connection.
    // The error text is freed in either case, as freeing null does nothing.
    void rawSql(const char *sql)
    {
        sqlite3 *raw = nullptr;
        ASSERT_EQ(sqlite3_open(work.toUtf8().constData(), &raw), SQLITE_OK);
        char *error = nullptr;
        EXPECT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, &error), SQLITE_OK) << error;
        sqlite3_free(error);
        sqlite3_close(raw);
    }
    // Path of this case's copy of the template; rawSql opens the same file.
    QString work;
    // No printer on the machine: printouts go to the PDF file printer.
    OnlyPdfPrinter noPrintSystem;
};

TEST_F(LexiconEditing, ANewTermWithGermanAndEnglishTextsIsThereAfterReopening)
{
    FrmLexikonEdit *w = open();
    {
        // The answers are used in the order they are scripted: yes to the question, then the name.
        // The level picker is no scripted question but a real window, so its handler is armed
        // before the click.
        ScriptedAnswerer user;
        user.answer(interaction::vbYes).answerText(QStringLiteral("Dämpfen"));
        pickLevelWhenShown(QStringLiteral("T0Q"));
        w->ui->cmdNeu->click();
    }
    const qint32 id = w->logic().CurrentEntryID;
    ASSERT_GT(id, 0);
    EXPECT_EQ(w->ui->tbFachbegriff->text(), QStringLiteral("Dämpfen"));
    // A new entry counts as unchanged until something is typed; the save button turns on with the
    // first text and Changed falls back to false after the save.
    EXPECT_FALSE(w->ui->cmdSave->isEnabled());
    w->ui->tbErklaerung->setPlainText(QStringLiteral("Garen im Dampf."));
    EXPECT_TRUE(w->ui->cmdSave->isEnabled());
    w->ui->cmdSave->click();
    EXPECT_FALSE(w->logic().Changed);
    // English: the tab (the German text is not taken over), then the text.
    {
        ScriptedAnswerer user;
        user.answer(interaction::vbNo);
        w->ui->TabLanguage->setCurrentIndex(1);
    }
    EXPECT_TRUE(w->ui->tbErklaerung->toPlainText().isEmpty());
    w->ui->tbErklaerung->setPlainText(QStringLiteral("Steaming."));
    w->ui->cmdSave->click();
    // One key row serves both languages, while the texts have a row per language, as the next
    // query shows with "1,2".
    EXPECT_EQ(column(QStringLiteral("SELECT [KEY] & '|' & TREE FROM T_INFO_KEY WHERE KEYTYPE=0 AND "
                                    "ID=%1")
                         .arg(id)),
        QStringLiteral("Dämpfen|Q"));
    EXPECT_EQ(column(QStringLiteral("SELECT Language FROM T_LEXIKON WHERE Type=0 AND ID=%1 ORDER "
                                    "BY Language")
                         .arg(id)),
        QStringLiteral("1,2"));

    // An entry's key is made of its level key, its ID and its name.
    w = reopenAt(LexNodeKey::Entry(QStringLiteral("T0Q"), id, QStringLiteral("Dämpfen")));
    // The tab is set explicitly for both languages, so the check does not rest on the language a
    // new window starts with.
    w->ui->TabLanguage->setCurrentIndex(0);
    EXPECT_EQ(w->ui->tbErklaerung->toPlainText(), QStringLiteral("Garen im Dampf."));
    w->ui->TabLanguage->setCurrentIndex(1);
    EXPECT_EQ(w->ui->tbErklaerung->toPlainText(), QStringLiteral("Steaming."));
}

TEST_F(LexiconEditing, ANewWineOpensOnItsWineDataAndIsStoredWithThem)
{
    FrmLexikonEdit *w = open();
    chooseArea(w, areaWines);
    QTreeWidgetItem *level = fill::TreeWidgetSink::findKey(w->ui->TrClass, QStringLiteral("T6Q"));
    ASSERT_NE(level, nullptr);
    // "Neu" depends on the selected node, so the level is really clicked before the button is
    // checked.
    clickAt(w->ui->TrClass->viewport(), w->ui->TrClass->visualItemRect(level).center());
    ASSERT_TRUE(w->ui->cmdNeu->isEnabled());
    {
        ScriptedAnswerer user;
        user.answer(interaction::vbYes).answerText(QStringLiteral("Grüner Veltliner Smaragd"));
        pickLevelWhenShown(QStringLiteral("T6Q"));
        w->ui->cmdNeu->click();
    }
    const qint32 id = w->logic().CurrentEntryID;
    ASSERT_GT(id, 0);
    // The wine data are open and the cursor waits in the description.
    EXPECT_EQ(w->ui->FrameDetails->currentIndex(), int(DetailPage::Wine));
    EXPECT_EQ(w->ui->TabWein->currentIndex(), 0);
    // The window's own focusWidget is asked, because it names the focused child even when the
    // window is not the active one on the desktop.
    EXPECT_EQ(w->focusWidget(), w->ui->WeinMemo);
    EXPECT_EQ(w->ui->tbWeinName->text(), QStringLiteral("Grüner Veltliner Smaragd"));
    w->ui->tbWeinJahrgang->setText(QStringLiteral("19"));
    // Setting the text from code does not emit editingFinished, so the signal is sent by hand to
    // run what leaving the box would do. Here "19" is completed to 2019.
    emit w->ui->tbWeinJahrgang->editingFinished();
    w->ui->WeinMemo->setPlainText(QStringLiteral("Pfeffrig, kein Côtes du Rhône."));
    w->ui->WeinDegustation->setPlainText(QStringLiteral("Grüner Apfel, très élégant."));
    ASSERT_TRUE(w->ui->cmdSave->isEnabled());
    w->ui->cmdSave->click();
    // The vintage becomes part of the entry's name in brackets, while the label in T_WEIN stays
    // without it and the year has a field of its own. The wine data are read from the row with
    // Language 0.
    EXPECT_EQ(
        column(QStringLiteral("SELECT [KEY] FROM T_INFO_KEY WHERE KEYTYPE=6 AND ID=%1").arg(id)),
        QStringLiteral("Grüner Veltliner Smaragd [2019]"));
    EXPECT_EQ(column(QStringLiteral("SELECT Label & '|' & Jahr FROM T_WEIN WHERE Language=0 AND "
                                    "ID=%1")
                         .arg(id)),
        QStringLiteral("Grüner Veltliner Smaragd|2019"));

    // The key is built with the name as it is now stored, vintage included.
    w = reopenAt(LexNodeKey::Entry(
        QStringLiteral("T6Q"), id, QStringLiteral("Grüner Veltliner Smaragd [2019]")));
    EXPECT_EQ(w->ui->FrameDetails->currentIndex(), int(DetailPage::Wine));
    EXPECT_EQ(w->ui->WeinMemo->toPlainText(), QStringLiteral("Pfeffrig, kein Côtes du Rhône."));
    EXPECT_EQ(w->ui->WeinDegustation->toPlainText(), QStringLiteral("Grüner Apfel, très élégant."));
}

TEST_F(LexiconEditing, FoodsOfferNoNewEntryOnAnyNode)
{
    // A food group and a food: "Neu" would only lead to a level picker with nothing to pick.
    FrmLexikonEdit *w = open();
    chooseArea(w, areaFoods);
    EXPECT_FALSE(w->ui->cmdNeu->isEnabled());
    ASSERT_GT(w->ui->TrClass->topLevelItemCount(), 0);
    QTreeWidgetItem *group = w->ui->TrClass->topLevelItem(0);
    clickAt(w->ui->TrClass->viewport(), w->ui->TrClass->visualItemRect(group).center());
    // Makes sure the click arrived on the group. Without this the disabled button could still be
    // the state from before the click.
    ASSERT_EQ(w->logic().CurrentNode, fill::TreeWidgetSink::keyOf(group));
    EXPECT_FALSE(w->ui->cmdNeu->isEnabled());
    ASSERT_GT(group->childCount(), 0);
    QTreeWidgetItem *food = group->child(0);
    // Scrolling to the food also expands its group; a child of a collapsed group has no rectangle
    // to click on.
    w->ui->TrClass->scrollToItem(food);
    clickAt(w->ui->TrClass->viewport(), w->ui->TrClass->visualItemRect(food).center());
    ASSERT_EQ(w->logic().CurrentNode, fill::TreeWidgetSink::keyOf(food));
    EXPECT_FALSE(w->ui->cmdNeu->isEnabled());
    // A term level still offers it.
    chooseArea(w, areaTerms);
    QTreeWidgetItem *level = fill::TreeWidgetSink::findKey(w->ui->TrClass, QStringLiteral("T0Q"));
    ASSERT_NE(level, nullptr);
    clickAt(w->ui->TrClass->viewport(), w->ui->TrClass->visualItemRect(level).center());
    EXPECT_TRUE(w->ui->cmdNeu->isEnabled());
}

TEST_F(LexiconEditing, AnAdditiveByENumberAndAUtensilWithAPicture)
{
    FrmLexikonEdit *w = open();
    chooseArea(w, 1);
    {
        ScriptedAnswerer user;
        // An additive asks for one text more than a term: after the yes first the E number, then
        // the name.
        user.answer(interaction::vbYes)
            .answerText(QStringLiteral("E1999"))
            .answerText(QStringLiteral("Testgelb"));
        pickLevelWhenShown(QStringLiteral("T1Q"));
        w->ui->cmdNeu->click();
    }
    const qint32 additive = w->logic().CurrentEntryID;
    ASSERT_GT(additive, 0);
    EXPECT_EQ(w->ui->tbGiftENummer->text(), QStringLiteral("E1999"));
    EXPECT_EQ(w->ui->tbGiftADI->text(), QString()); // not known yet
    // The box shows the value with three decimals once left, "1,5" as "1,500", while the table
    // holds the number 1.5.
    w->ui->tbGiftADI->setText(QStringLiteral("1,5"));
    emit w->ui->tbGiftADI->editingFinished();
    EXPECT_EQ(w->ui->tbGiftADI->text(), QStringLiteral("1,500"));
    w->ui->tbGiftFarbe->setText(QStringLiteral("gelb"));
    w->ui->cmdSave->click();
    EXPECT_EQ(
        column(QStringLiteral("SELECT ADI FROM T_GIFT WHERE ID=%1").arg(additive)).toDouble(), 1.5);
    EXPECT_EQ(w->ui->tbGiftADI->text(), QStringLiteral("1,500")); // shown again as stored
    // Emptied again, the ADI is unknown: stored as Null, not as 0.
    w->ui->tbGiftADI->clear();
    emit w->ui->tbGiftADI->editingFinished();
    EXPECT_EQ(w->ui->tbGiftADI->text(), QString());
    w->ui->cmdSave->click();
    EXPECT_EQ(column(QStringLiteral("SELECT ADI FROM T_GIFT WHERE ID=%1").arg(additive)),
        QStringLiteral("<null>"));
    EXPECT_EQ(
        column(QStringLiteral("SELECT [KEY] & '|' & Farbe FROM T_GIFT WHERE ID=%1").arg(additive)),
        QStringLiteral("E1999|gelb"));
    const QString shownAdditive
        = LexNodeKey::Entry(QStringLiteral("T1Q"), additive, QStringLiteral("Testgelb"));
    // The tree shows the E number behind the name, but the key is built with the bare name.
    EXPECT_EQ(w->logic().Tree.text(shownAdditive), QStringLiteral("Testgelb [E1999]"));

    // A utensil; its picture is a file the user chooses.
    const QString picture = path(QStringLiteral("hobel.png"));
    {
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(Qt::darkBlue);
        ASSERT_TRUE(image.save(picture, "PNG"));
    }
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Kept for comparison: the picture must be stored byte for byte as it was in the file, not
    // decoded and written anew.
    const QByteArray bytes = file.readAll();
    chooseArea(w, 2);
    {
        ScriptedAnswerer user;
        user.answer(interaction::vbYes).answerText(QStringLiteral("Spätzlehobel"));
        pickLevelWhenShown(QStringLiteral("T2Q"));
        w->ui->cmdNeu->click();
    }
    const qint32 utensil = w->logic().CurrentEntryID;
    ASSERT_GT(utensil, 0);
    w->ui->tbErklaerung->setPlainText(QStringLiteral("Für Spätzle."));
    {
        ScriptedAnswerer user;
        // The question for the picture file is answered with a path, so no file dialog opens.
        user.answerText(picture);
        w->ui->cmdLoadPicture->click();
    }
    w->ui->cmdSave->click();
    EXPECT_EQ(
        db().OpenRecordset(QStringLiteral("SELECT GerBild FROM T_GERAET WHERE ID=%1").arg(utensil))
            ->Fields(0)
            .Value()
            .toByteArray(),
        bytes);
    // Saved again with a changed text: the stored picture stays as it is.
    w->ui->tbErklaerung->setPlainText(QStringLiteral("Für Spätzle und Knöpfle."));
    w->ui->cmdSave->click();
    EXPECT_EQ(
        db().OpenRecordset(QStringLiteral("SELECT GerBild FROM T_GERAET WHERE ID=%1").arg(utensil))
            ->Fields(0)
            .Value()
            .toByteArray(),
        bytes);

    w = reopenAt(LexNodeKey::Entry(QStringLiteral("T2Q"), utensil, QStringLiteral("Spätzlehobel")));
    EXPECT_EQ(w->ui->tbErklaerung->toPlainText(), QStringLiteral("Für Spätzle und Knöpfle."));
    // In the new window the picture can only come from the database, so this also shows that the
    // stored bytes can be read as an image.
    EXPECT_FALSE(w->ui->ImgBild->pixmap().isNull());
    w = reopenAt(shownAdditive);
    EXPECT_EQ(w->ui->tbGiftFarbe->text(), QStringLiteral("gelb"));
    EXPECT_EQ(w->ui->tbGiftENummer->text(), QStringLiteral("E1999"));
}

TEST_F(LexiconEditing, AnEntryMovesToAnotherAreaWithAllItsTexts)
{
    FrmLexikonEdit *w = open();
    const QString key
        = LexNodeKey::Entry(QStringLiteral("T0Q"), 90001, QStringLiteral("Blanchieren"));
    ASSERT_TRUE(w->LexActivateKey(key, false));
    {
        ScriptedAnswerer user;
        user.answer(interaction::vbYes);
        // The target level lies in area 5 while the entry is in area 0, so this changes the area
        // and not just the level.
        pickLevelWhenShown(QStringLiteral("T5Q"));
        w->ui->cmdHierarchie->click();
        EXPECT_TRUE(user.last().text.startsWith(LoadResText(1725)));
    }
    // Choosing the level leaves the entry changed and still to be saved; the tables are read after
    // the save.
    EXPECT_TRUE(w->ui->cmdSave->isEnabled());
    w->ui->cmdSave->click();
    EXPECT_EQ(column(QStringLiteral("SELECT KEYTYPE FROM T_INFO_KEY WHERE ID=90001")),
        QStringLiteral("5"));
    // Both language rows carry the area in their Type, so both must follow; a row left at 0 would
    // no longer belong to the entry.
    EXPECT_EQ(column(QStringLiteral("SELECT Type FROM T_LEXIKON WHERE ID=90001 ORDER BY Language")),
        QStringLiteral("5,5"));
    // The window follows the entry into its new area.
    EXPECT_EQ(w->logic().CurrentArea, 5);
    EXPECT_EQ(w->ui->tbFachbegriff->text(), QStringLiteral("Blanchieren"));
    EXPECT_EQ(
        w->ui->tbErklaerung->toPlainText(), QStringLiteral("Kurz in kochendes Wasser geben."));
}

TEST_F(LexiconEditing, AFailedDetailWriteKeepsTheEditsAndTheStoredEntry)
{
    FrmLexikonEdit *w = open();
    const QString key
        = LexNodeKey::Entry(QStringLiteral("T0Q"), 90001, QStringLiteral("Blanchieren"));
    ASSERT_TRUE(w->LexActivateKey(key, false));
    // The trigger refuses updates of the text table only. The name in T_INFO_KEY could still be
    // written, so finding the old name there afterwards shows that a failed save leaves no half
    // behind.
    rawSql(
        "CREATE TRIGGER refuse BEFORE UPDATE ON T_LEXIKON BEGIN SELECT RAISE(ABORT,'voll'); END");
    w->ui->tbFachbegriff->setText(QStringLiteral("Abbrühen"));
    w->ui->tbErklaerung->setPlainText(QStringLiteral("Neuer Text."));
    {
        ScriptedAnswerer user;
        user.answer(interaction::vbOK);
        w->ui->cmdSave->click();
        // The failure is reported to the user, and the scripted OK closes the message.
        EXPECT_TRUE(user.last().text.contains(QStringLiteral("nicht gespeichert")));
    }
    rawSql("DROP TRIGGER refuse");
    // The window must still count as changed and keep both typed values, so that nothing has to be
    // entered again.
    EXPECT_TRUE(w->logic().Changed);
    EXPECT_TRUE(w->ui->cmdSave->isEnabled());
    EXPECT_EQ(w->ui->tbFachbegriff->text(), QStringLiteral("Abbrühen"));
    EXPECT_EQ(w->ui->tbErklaerung->toPlainText(), QStringLiteral("Neuer Text."));
    EXPECT_EQ(column(QStringLiteral("SELECT [KEY] FROM T_INFO_KEY WHERE ID=90001")),
        QStringLiteral("Blanchieren"));
    EXPECT_EQ(
        column(QStringLiteral("SELECT LexikonD FROM T_LEXIKON WHERE ID=90001 AND Language=1")),
        QStringLiteral("Kurz in kochendes Wasser geben."));
    // Without the trigger the same click stores it.
    w->ui->cmdSave->click();
    EXPECT_EQ(column(QStringLiteral("SELECT [KEY] FROM T_INFO_KEY WHERE ID=90001")),
        QStringLiteral("Abbrühen"));
    // The tree node takes the new name only now that the save has succeeded.
    EXPECT_EQ(w->logic().Tree.text(w->logic().CurrentNode), QStringLiteral("Abbrühen"));
}

// Events run while the save works: a second click that arrives then saves nothing twice.
TEST_F(LexiconEditing, ASecondClickWhileSavingDoesNothing)
{
    FrmLexikonEdit *w = open();
    ASSERT_TRUE(w->LexActivateKey(
        LexNodeKey::Entry(QStringLiteral("T0Q"), 90001, QStringLiteral("Blanchieren")), false));
    w->ui->tbErklaerung->setPlainText(QStringLiteral("Einmal gespeichert."));
    // Each save asks this first, so a second save would ask again.
    programGlobals().Settings.EditFPWarnung = true;
    // The queued click waits until events are processed: during the save below if that runs them,
    // otherwise at processEvents after it. By then the entry is saved and unchanged, so in both
    // cases no second save may start.
    QMetaObject::invokeMethod(w->ui->cmdSave, "click", Qt::QueuedConnection);
    {
        ScriptedAnswerer user;
        user.answer(interaction::vbYes);
        w->ui->cmdSave->click();
        QCoreApplication::processEvents();
        // One question means one save.
        EXPECT_EQ(user.asked().size(), 1);
    }
    EXPECT_FALSE(w->logic().Changed);
    // The stars are the wildcards of the Access dialect. They let the words match even if the
    // stored text has formatting around them.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM T_LEXIKON WHERE ID=90001 AND Language=1 "
                                    "AND LexikonD LIKE '*Einmal gespeichert*'")),
        QStringLiteral("1"));
}

TEST_F(LexiconEditing, AnEntryAndThenAWholeAreaAreDeleted)
{
    FrmLexikonEdit *w = open();
    const QString key
        = LexNodeKey::Entry(QStringLiteral("T2Q"), 90002, QStringLiteral("Wiegemesser"));
    ASSERT_TRUE(w->LexActivateKey(key, false));
    // Links the utensil to one recipe, so that the question before deleting has a use to report:
    // "1 Rezept".
    db().Execute(QStringLiteral("INSERT INTO T_REZ_GERAET (RezID,GeraetID) VALUES (1,90002)"),
        dao::dbFailOnError);
    {
        ScriptedAnswerer user;
        user.answer(interaction::vbYes);
        w->ui->cmdDelete->click();
        EXPECT_TRUE(user.last().text.contains(QStringLiteral("1 Rezept")));
    }
    // The key row and the detail row must both go; one without the other would be a remnant.
    EXPECT_EQ(
        column(QStringLiteral("SELECT COUNT(*) FROM T_INFO_KEY WHERE ID=90002 AND KEYTYPE=2")),
        QStringLiteral("0"));
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM T_GERAET WHERE ID=90002")),
        QStringLiteral("0"));
    EXPECT_FALSE(w->logic().Tree.hasNode(key));
    // Which node is current after deleting is left open. Either the name box is empty, or the
    // current key has fewer than 21 characters.
    EXPECT_TRUE(w->ui->tbFachbegriff->text().isEmpty() || w->logic().CurrentNode.size() < 21);

    // The /SPECIAL menu command is live; its dialog removes area 0 while the lexicon shows it.
    EXPECT_TRUE(shell::HasMenuCommand(QStringLiteral("SpecialsLexDel")));
    chooseArea(w, 0);
    ASSERT_TRUE(w->LexActivateKey(
        LexNodeKey::Entry(QStringLiteral("T0Q"), 90001, QStringLiteral("Blanchieren")), false));
    // The dialog is worked without being shown: its list is set, the handler called and the button
    // clicked. OK stays off until an area is chosen.
    lexicon::ui::FrmSpecialLexDel dialog;
    EXPECT_FALSE(dialog.ui->cmdOK->isEnabled());
    dialog.ui->lbLexikonArea->setCurrentIndex(dialog.ui->lbLexikonArea->findData(10));
    dialog.lbLexikonArea_Click();
    {
        ScriptedAnswerer user;
        user.answer(interaction::vbOK);
        dialog.ui->cmdOK->click();
        // Area 10 is refused with a message made of two text resources around the area's name. No
        // deletion follows, which the count for KEYTYPE 10 further down confirms.
        EXPECT_EQ(user.last().text, LoadResText(1717) + GetLexAreaName(10) + LoadResText(1718));
    }
    dialog.ui->lbLexikonArea->setCurrentIndex(dialog.ui->lbLexikonArea->findData(0));
    dialog.lbLexikonArea_Click();
    {
        ScriptedAnswerer user;
        // Two answers this time: one for the question before deleting, one for the report that the
        // entries are gone.
        user.answer(interaction::vbOK).answer(interaction::vbOK);
        dialog.ui->cmdOK->click();
        EXPECT_TRUE(user.last().text.contains(QStringLiteral("wurden gelöscht")));
    }
    EXPECT_FALSE(dialog.ui->cmdOK->isEnabled());
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM T_INFO_KEY WHERE KEYTYPE=0")),
        QStringLiteral("0"));
    EXPECT_EQ(
        column(QStringLiteral("SELECT COUNT(*) FROM T_LEXIKON WHERE Type=0")), QStringLiteral("0"));
    EXPECT_NE(column(QStringLiteral("SELECT COUNT(*) FROM T_INFO_KEY WHERE KEYTYPE=10")),
        QStringLiteral("0"));
    // The open lexicon no longer shows the deleted entries.
    EXPECT_TRUE(w->logic().CurrentNode.isEmpty());
    const QString blanchieren
        = LexNodeKey::Entry(QStringLiteral("T0Q"), 90001, QStringLiteral("Blanchieren"));
    // The window's logic keeps its own tree beside the widget, so the entry has to be gone from
    // both.
    EXPECT_FALSE(w->logic().Tree.hasNode(blanchieren));
    EXPECT_EQ(fill::TreeWidgetSink::findKey(w->ui->TrClass, blanchieren), nullptr);
}

// A word looked up from the full-text editor shows its entry in the lexicon meanwhile. The
// editor's "Speichern" still belongs to the entry it was opened for: that entry is shown again
// with the edited text, and the save stores the text there and leaves the other entry alone.
TEST_F(LexiconEditing, TheEditorSavesIntoItsEntryAfterALookUp)
{
    FrmLexikonEdit *w = open();
    const QString yellow
        = LexNodeKey::Entry(QStringLiteral("T0Q"), 90020, QStringLiteral("Testfarbe Gelb"));
    ASSERT_TRUE(w->LexActivateKey(yellow, false));
    // Stays false if the editor's handler never runs, so the check after the click also notices an
    // editor that was not worked.
    bool lookedUp = false;
    // Everything the user does in the editor happens in this handler, which runs during the click
    // on cmdFullEdit. The picker's handler is armed inside it, since that window opens on top of
    // the editor.
    whenShown<FrmEditor>([&](FrmEditor *editor) {
        QTextEdit *text = editor->txt();
        text->setPlainText(QStringLiteral("Gelber Farbstoff, siehe Testtartrazin."));
        QTextCursor word(text->document());
        // Three characters into the word, so that the click lands inside it and not on its edge.
        // The position is taken from the plain text just set, and cursorRect answers in
        // coordinates of the viewport that is clicked.
        word.setPosition(int(text->toPlainText().indexOf(QStringLiteral("Testtartrazin"))) + 3);
        const QPoint at = text->cursorRect(word).center();
        // The term picker chooses the hit of the word's search.
        whenShown<lexicon::ui::FrmLexSelect>([](lexicon::ui::FrmLexSelect *picker) {
            // The hits hang below a group node, so the first hit is the first child of the first
            // top-level item. If it is missing or another word, the picker is closed to let the
            // look-up return.
            QTreeWidget *hits = picker->ui->lbErg;
            QTreeWidgetItem *hit
                = hits->topLevelItemCount() > 0 ? hits->topLevelItem(0)->child(0) : nullptr;
            if (!hit || !hit->text(0).startsWith(QStringLiteral("Testtartrazin"))) {
                ADD_FAILURE() << "no hit";
                picker->close();
                return;
            }
            clickAt(hits->viewport(), hits->visualItemRect(hit).center(), Qt::LeftButton);
            picker->ui->cmdshow->click();
        });
        // The left click places the cursor in the word, then the right click looks up the word
        // there.
        clickAt(text->viewport(), at, Qt::LeftButton);
        clickAt(text->viewport(), at, Qt::RightButton);
        // Taken while the editor is still open: at this moment the lexicon window shows entry
        // 90021, not the one being edited.
        lookedUp = w->logic().CurrentEntryID == 90021;
        editor->action(QStringLiteral("Mnu1SaveExit"))->trigger();
    });
    w->ui->cmdFullEdit->click();
    EXPECT_TRUE(lookedUp);
    EXPECT_EQ(w->logic().CurrentEntryID, 90020);
    EXPECT_EQ(w->ui->tbFachbegriff->text(), QStringLiteral("Testfarbe Gelb"));
    // The edited text is back in the window but not yet in the table; the save that follows writes
    // it.
    EXPECT_EQ(w->ui->tbErklaerung->toPlainText(),
        QStringLiteral("Gelber Farbstoff, siehe Testtartrazin."));
    ASSERT_TRUE(w->ui->cmdSave->isEnabled());
    w->ui->cmdSave->click();
    EXPECT_FALSE(w->logic().Changed);
    // Compares the words only: the stored text is passed through SearchableText, and the callers
    // trim the result.
    const auto stored = [this](qint32 id) {
        return SearchableText(column(
            QStringLiteral("SELECT LexikonD FROM T_LEXIKON WHERE ID=%1 AND Language=1").arg(id)));
    };
    EXPECT_EQ(stored(90020).trimmed(), QStringLiteral("Gelber Farbstoff, siehe Testtartrazin."));
    EXPECT_EQ(stored(90021).trimmed(), QStringLiteral("Ein Azofarbstoff."));
}

TEST_F(LexiconEditing, TheViewerChangesNothing)
{
    // The argument true opens the lexicon as a viewer.
    FrmLexikonEdit *w = lexicon::ui::ShowLexicon(true);
    const QString key
        = LexNodeKey::Entry(QStringLiteral("T0Q"), 90001, QStringLiteral("Blanchieren"));
    ASSERT_TRUE(w->LexActivateKey(key, false));
    for (QPushButton *b : {w->ui->cmdSave, w->ui->cmdNeu, w->ui->cmdDelete, w->ui->cmdHierarchie,
             w->ui->cmdLoadPicture})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    // Even a forced call does nothing.
    w->logic().Changed = true;
    {
        ScriptedAnswerer user;
        user.answer(interaction::vbOK);
        EXPECT_FALSE(w->logic().SaveEntry(w->GatherForm()));
    }
    // The level picker is replaced by a function that names a valid level, so a missing choice
    // cannot be what stops the new entry.
    w->logic().NewEntry([](const QString &) { return QStringLiteral("T0Q"); });
    w->logic().DeleteEntry();
    // Taken back, as the flag was set by hand and stands for no edit.
    w->logic().Changed = false;
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM T_INFO_KEY WHERE ID=90001")),
        QStringLiteral("1"));
}

TEST_F(LexiconEditing, Screenshots)
{
    // Produces images instead of checking behaviour, and is skipped unless the variable names a
    // folder to put them in.
    const QString folder = qEnvironmentVariable("TELLARON_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "TELLARON_SCREENSHOT_DIR not set";
    shell::ui::InstallShellIcons();
    // Goes into the file names, so runs at different scales do not overwrite each other; without
    // the variable they end in "x1".
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
    FrmLexikonEdit *w = open();
    w->resize(900, 640);
    const QString key
        = LexNodeKey::Entry(QStringLiteral("T2Q"), 90002, QStringLiteral("Wiegemesser"));
    ASSERT_TRUE(w->LexActivateKey(key, false));
    w->ui->tbErklaerung->setPlainText(QStringLiteral("Ein Messer mit zwei Griffen, geändert."));
    const QString picture = path(QStringLiteral("wiegemesser.png"));
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(QColor(40, 110, 60));
    ASSERT_TRUE(image.save(picture, "PNG"));
    {
        ScriptedAnswerer user;
        user.answerText(picture);
        w->ui->cmdLoadPicture->click();
    }
    QCoreApplication::processEvents();
    w->grab().save(QDir(folder).filePath(QStringLiteral("78-utensil-edit-x%1.png").arg(scale)));
    // The edits were made for the picture and are dropped, not saved.
    w->logic().Changed = false;
    lexicon::ui::FrmSpecialLexDel dialog;
    dialog.ui->lbLexikonArea->setCurrentIndex(dialog.ui->lbLexikonArea->findData(5));
    dialog.lbLexikonArea_Click();
    dialog.show();
    QCoreApplication::processEvents();
    dialog.grab().save(QDir(folder).filePath(QStringLiteral("78-area-delete-x%1.png").arg(scale)));
}

TEST_F(LexiconEditing, WinesWithGrapesAreSavedShownAgainAndPrinted)
{
    FrmLexikonEdit *w = open();
    const QString cuvee
        = LexNodeKey::Entry(QStringLiteral("T6Q"), 90010, QStringLiteral("Testwein Cuvée"));
    const QString riesling
        = LexNodeKey::Entry(QStringLiteral("T6Q"), 90011, QStringLiteral("Testwein Riesling"));
    // Two grapes, the label, vintage, alcohol with a decimal comma and a rating.
    ASSERT_TRUE(w->LexActivateKey(cuvee, false));
    ASSERT_TRUE(w->ui->cmdWeinDetail->isEnabled());
    w->ui->cmdWeinDetail->click();
    EXPECT_EQ(w->ui->FrameDetails->currentIndex(), int(DetailPage::Wine));
    EXPECT_EQ(w->ui->tbWeinName->text(), QStringLiteral("Testwein Cuvée"));
    // Two digits are completed to a year, "15" to 2015, and the year is added to the entry's name
    // at once, before any save.
    w->ui->tbWeinJahrgang->setText(QStringLiteral("15"));
    emit w->ui->tbWeinJahrgang->editingFinished();
    EXPECT_EQ(w->ui->tbWeinJahrgang->text(), QStringLiteral("2015"));
    EXPECT_EQ(w->ui->tbFachbegriff->text(), QStringLiteral("Testwein Cuvée [2015]"));
    // Typed and shown as a percentage with a decimal comma, stored as a whole number of tenths:
    // 12,5 becomes 125, which is checked below.
    w->ui->tbAlkohol->setText(QStringLiteral("12,5"));
    emit w->ui->tbAlkohol->editingFinished();
    EXPECT_EQ(w->ui->tbAlkohol->text(), QStringLiteral("12,5"));
    w->ui->tbWeinRating->setText(QStringLiteral("91"));
    w->ui->tbWeinPreis->setText(QStringLiteral("12,9"));
    emit w->ui->tbWeinPreis->editingFinished();
    w->ui->tbWeinCurrency->setText(QStringLiteral("eur"));
    emit w->ui->tbWeinCurrency->editingFinished();
    EXPECT_EQ(w->ui->tbWeinCurrency->text(), QStringLiteral("EUR"));
    w->ui->WeinMemo->setPlainText(QStringLiteral("Frisch und fruchtig."));
    for (const auto &[code, name, share] : {std::tuple {"Z991000", "Testtraube Riesling", "62,5"},
             std::tuple {"Z992000", "Testtraube Silvaner", "37,5"}}) {
        ScriptedAnswerer user;
        user.answerText(QString::fromLatin1(share));
        // One click asks twice: the picker supplies the grape and the scripted answer its share.
        // Both are ready before the click.
        pickFoodWhenShown(QString::fromLatin1(code), QString::fromLatin1(name));
        w->ui->cmdLexAdd->click();
    }
    ASSERT_EQ(w->ui->GdLink->rowCount(), 2);
    w->ui->cmdSave->click();
    EXPECT_FALSE(w->logic().Changed);
    const auto stored = [this](const char *field, qint32 id) {
        return column(QStringLiteral("SELECT %1 FROM T_WEIN WHERE ID=%2 AND Language=0")
                          .arg(QLatin1String(field))
                          .arg(id));
    };
    // The grapes are one string of codes and shares without separators, the share in tenths of a
    // percent: "Z991000" with 62,5 gives "Z991000625", and the second grape follows directly.
    EXPECT_EQ(stored("Trauben", 90010), QStringLiteral("Z991000625Z992000375"));
    EXPECT_EQ(stored("Jahr", 90010), QStringLiteral("2015"));
    EXPECT_EQ(stored("Alkohol", 90010).toDouble(), 125.0);
    EXPECT_EQ(stored("Rating", 90010), QStringLiteral("91"));

    // One grape at 100 %.
    ASSERT_TRUE(w->LexActivateKey(riesling, false));
    w->ui->cmdWeinDetail->click();
    w->ui->tbWeinJahrgang->setText(QStringLiteral("2018"));
    {
        ScriptedAnswerer user;
        user.answerText(QStringLiteral("100"));
        pickFoodWhenShown(QStringLiteral("Z991000"), QStringLiteral("Testtraube Riesling"));
        w->ui->cmdLexAdd->click();
    }
    w->ui->cmdSave->click();
    // 100 % is 1000 tenths, so the share takes four digits here instead of three. Code that reads
    // this field cannot rely on a fixed width.
    EXPECT_EQ(column(QStringLiteral("SELECT Trauben FROM T_WEIN WHERE ID=90011 AND Language=0")),
        QStringLiteral("Z9910001000"));

    // Reopened: every grape with its German name.
    const auto grapes = [](FrmLexikonEdit *win) {
        QStringList out;
        for (int r = 0; r < win->ui->GdLink->rowCount(); ++r)
            out << win->ui->GdLink->item(r, 0)->text() + u' ' + win->ui->GdLink->item(r, 1)->text();
        return out;
    };
    w = reopenAt(
        LexNodeKey::Entry(QStringLiteral("T6Q"), 90010, QStringLiteral("Testwein Cuvée [2015]")));
    EXPECT_EQ(w->ui->FrameDetails->currentIndex(), int(DetailPage::Wine));
    // The grid shows whole percentages, with halves rounded up: 62,5 as 63 and 37,5 as 38,
    // together 101. The exact tenths stay in the database, and the printout below shows them
    // again.
    EXPECT_EQ(grapes(w), (QStringList {"Testtraube Riesling 63", "Testtraube Silvaner 38"}));
    EXPECT_EQ(w->ui->tbAlkohol->text(), QStringLiteral("12,5"));
    EXPECT_EQ(w->ui->tbWeinPreis->text(), QStringLiteral("12,90"));
    EXPECT_EQ(w->ui->tbWeinCurrency->text(), QStringLiteral("EUR"));
    // A changed rating alone is a change.
    w->ui->tbWeinRating->setText(QStringLiteral("93"));
    EXPECT_TRUE(w->ui->cmdSave->isEnabled());
    w->ui->cmdSave->click();
    EXPECT_EQ(stored("Rating", 90010), QStringLiteral("93"));
    w = reopenAt(LexNodeKey::Entry(
        QStringLiteral("T6Q"), 90011, QStringLiteral("Testwein Riesling [2018]")));
    EXPECT_EQ(grapes(w), QStringList {"Testtraube Riesling 100"});

    // The viewer cannot touch the grapes.
    w->SetROMode(true);
    // This key was built with the name from before the vintage was added, so only its first 20
    // characters are used.
    ASSERT_TRUE(w->LexActivateKey(cuvee.left(20), false));
    EXPECT_FALSE(w->ui->cmdLexAdd->isEnabled());
    EXPECT_FALSE(w->ui->cmdLexDel->isEnabled());
    w->SetROMode(false);

    // Three entries collected through the pop-up, then printed on the PDF file printer, which
    // asks for its file.
    int popups = 0;
    // The hook stands in for the pop-up menu and merely counts. The menu's commands are then run
    // by name, as a choice in the menu would do.
    lexicon::ui::lexiconWindowHooks().popupPrintMenu = [&](QWidget *) { ++popups; };
    const QString pdf = path(QStringLiteral("lexikon.pdf"));
    // One round for one entry: show it, press the print button, run the menu command. "Following"
    // adds the entry and keeps the collection open; the End and Clipboard commands add theirs and
    // then put everything out.
    const auto collect = [&](const QString &key, const char *command) {
        ASSERT_TRUE(w->LexActivateKey(key, false)) << key.toStdString();
        ASSERT_TRUE(w->ui->cmdPrintLexika->isEnabled()) << key.toStdString();
        w->ui->cmdPrintLexika->click();
        ASSERT_TRUE(shell::RunMenuCommand(QString::fromLatin1(command)));
    };
    const QString term
        = LexNodeKey::Entry(QStringLiteral("T0Q"), 90001, QStringLiteral("Blanchieren"));
    collect(term, "HideLexikonPrintFollowing");
    EXPECT_TRUE(w->printJob().CollectionOpen());
    collect(QStringLiteral("T6A"), "HideLexikonPrintFollowing"); // the level "Weißwein"
    collect(
        LexNodeKey::Entry(QStringLiteral("T6Q"), 90010, QStringLiteral("Testwein Cuvée [2015]")),
        "HideLexikonPrintFollowing");
    {
        ScriptedAnswerer user;
        user.answerText(pdf);
        // The last entry ends the collection, and only now is the user asked for a file, exactly
        // once for all four entries.
        collect(LexNodeKey::Entry(
                    QStringLiteral("T6Q"), 90011, QStringLiteral("Testwein Riesling [2018]")),
            "HideLexikonPrintEnd");
        ASSERT_EQ(user.asked().size(), 1);
        EXPECT_EQ(user.last().kind, interaction::QuestionKind::SaveFile);
    }
    // Four calls of collect so far, so the menu was asked for four times.
    EXPECT_EQ(popups, 4);
    EXPECT_FALSE(w->printJob().CollectionOpen());
    const QString text = PdfText(pdf);
    // Titles name the area, a wine its level; a level is printed under its own name, without
    // the name its explanation is stored under.
    for (const char *expected : {"Fachbegriffe - Blanchieren", "Wein - Weißwein",
             "Wein - Testwein Cuvée [2015]\nTestebene 6",
             // Shares with a decimal comma, as the German printout writes numbers.
             "Testtraube Riesling (62,5%), Testtraube Silvaner "
             "(37,5%)",
             "Testtraube Riesling (100%)", "Alkohol: 12,5 Vol %", "Preis pro Flasche: EUR 12,90"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    // A value a wine lacks leaves its line out: the Riesling has no rating and no alcohol, and
    // neither wine a drinking maturity.
    const std::pair<const char *, qsizetype> lines[]
        = {{"Rating:", 1}, {"Alkohol:", 1}, {"Trinkreife:", 0}, {"-A", 0}};
    // The caption counts cover the whole document: one "Rating:" and one "Alkohol:" for the two
    // wines together means that the wine without these values printed no empty line.
    for (const auto &[caption, count] : lines)
        EXPECT_EQ(text.count(QString::fromUtf8(caption)), count) << caption;

    // The same collected to the clipboard as RTF.
    collect(term, "HideLexikonPrintFollowing");
    {
        ScriptedAnswerer user;
        user.answer(interaction::vbOK);
        // The same term is added twice, once with each command, hence the two occurrences counted
        // in the RTF.
        collect(term, "HideLexikonPrintClipboard");
        EXPECT_EQ(user.last().text, LoadResText(1756));
    }
    const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(clip, nullptr);
    const QByteArray rtf = clip->data(QStringLiteral("text/rtf"));
    EXPECT_TRUE(rtf.startsWith("{\\rtf"));
    EXPECT_EQ(QString::fromLatin1(rtf).count(QStringLiteral("Blanchieren")), 2) << rtf.constData();

    // Closing the window ends an open collection and gives the menu its first state back.
    bool menuOpen = false;
    // Records the last state the window reported for the menu: true while a collection is open.
    lexicon::ui::lexiconWindowHooks().printMenuState = [&](bool open) { menuOpen = open; };
    collect(term, "HideLexikonPrintFollowing");
    EXPECT_TRUE(menuOpen);
    delete window();
    EXPECT_FALSE(menuOpen);

    // So does an entry that fails while it is composed: nothing half-made waits for the next
    // output, and the menu is back in its first state.
    w = reopenAt(term);
    collect(term, "HideLexikonPrintFollowing");
    ASSERT_TRUE(menuOpen);
    w->ui->cmdPrintLexika->click();
    // The table goes after the entry is shown and the print button pressed, but before the command
    // runs, so the failure falls into composing the entry. Only this case's copy of the database
    // is affected.
    db().TableDefs().Delete(QStringLiteral("T_INFO_KEY"));
    {
        ScriptedAnswerer user;
        user.answer(interaction::vbOK);
        // The command itself still counts as run. The failure shows in the message answered here
        // and in the collection being closed afterwards.
        ASSERT_TRUE(shell::RunMenuCommand(QStringLiteral("HideLexikonPrintFollowing")));
    }
    EXPECT_FALSE(menuOpen);
    EXPECT_FALSE(w->printJob().CollectionOpen());
}

// Alcohol and price as a German cook types them, with a comma or a point: the boxes show a
// decimal comma once left, the database keeps the number, the reopened wine shows it again.
TEST_F(LexiconEditing, WineNumbersAreTypedAndShownWithADecimalComma)
{
    using testing_support::pressKey;
    using testing_support::typeText;
    // For the alcohol: as typed, as shown once the box is left, as stored in tenths, as shown
    // after reopening. "9" is shown as "09,0", stored as 90 and comes back as "9,0". For the
    // price: "8.5" takes the point as decimal sign, while in "1.234,5" it separates thousands and
    // gives 1234,50; "-0,001" rounds to "0,00" without a minus sign.
    const struct {
        const char *alcohol;
        const char *alcoholLeft;
        double alcoholStored;
        const char *alcoholReopened;
        const char *price;
        const char *priceLeft;
        double priceStored;
    } cases[] = {
        {"12,5", "12,5", 125, "12,5", "12,90 €", "12,90", 12.9},
        {"13.5", "13,5", 135, "13,5", "8.5", "8,50", 8.5},
        {"9", "09,0", 90, "9,0", "1.234,5", "1234,50", 1234.5},
        {"11", "11,0", 110, "11,0", "-0,001", "0,00", 0},
    };
    FrmLexikonEdit *w = open();
    QString key = LexNodeKey::Entry(QStringLiteral("T6Q"), 90010, QStringLiteral("Testwein Cuvée"));
    // Types as a user does: select all, so that the text replaces the old one, then Return, which
    // makes the line edit emit editingFinished without the test sending it by hand.
    const auto retype = [&](QLineEdit *box, const QString &text) {
        box->setFocus();
        pressKey(box, Qt::Key_A, Qt::ControlModifier);
        typeText(box, text);
        pressKey(box, Qt::Key_Return);
    };
    for (const auto &c : cases) {
        const QString what = QString::fromUtf8(c.alcohol) + u'/' + QString::fromUtf8(c.price);
        SCOPED_TRACE(what.toStdString());
        // From the second round on the key carries the vintage, because the first save has renamed
        // the entry.
        w = reopenAt(key);
        // In the first round the wine has no data yet and the page is opened with the button;
        // after a save the window opens on it by itself, and the click is left out.
        if (w->ui->FrameDetails->currentIndex() != int(DetailPage::Wine))
            w->ui->cmdWeinDetail->click();
        // The same year in all rounds keeps the entry's name, and with it the key built below, the
        // same.
        retype(w->ui->tbWeinJahrgang, QStringLiteral("2015"));
        retype(w->ui->tbAlkohol, QString::fromUtf8(c.alcohol));
        EXPECT_EQ(w->ui->tbAlkohol->text(), QString::fromUtf8(c.alcoholLeft));
        retype(w->ui->tbWeinPreis, QString::fromUtf8(c.price));
        EXPECT_EQ(w->ui->tbWeinPreis->text(), QString::fromUtf8(c.priceLeft));
        w->ui->cmdSave->click();
        EXPECT_FALSE(w->logic().Changed);
        const auto stored = [this](const char *field) {
            return column(QStringLiteral("SELECT %1 FROM T_WEIN WHERE ID=90010 AND Language=0")
                              .arg(QLatin1String(field)))
                .toDouble();
        };
        // Tenths are whole numbers here and can be compared exactly; the price is a true fraction
        // such as 12.9 and is compared with tolerance.
        EXPECT_EQ(stored("Alkohol"), c.alcoholStored);
        EXPECT_DOUBLE_EQ(stored("Preis"), c.priceStored);
        key = LexNodeKey::Entry(
            QStringLiteral("T6Q"), 90010, QStringLiteral("Testwein Cuvée [2015]"));
        w = reopenAt(key);
        EXPECT_EQ(w->ui->tbAlkohol->text(), QString::fromUtf8(c.alcoholReopened));
        EXPECT_EQ(w->ui->tbWeinPreis->text(), QString::fromUtf8(c.priceLeft));
        // Shown again as stored, the entry is not changed.
        EXPECT_FALSE(w->ui->cmdSave->isEnabled());
    }
}

// An address made elsewhere while a wine is shown (a producer made in the address window) is
// offered in the wine's address lists at once; the addresses chosen stay and the entry is not
// marked changed.
TEST_F(LexiconEditing, WineAddressListsOfferAnAddressMadeElsewhere)
{
    // Saves through the address class alone, without the lexicon window being told by the test;
    // the window has to learn of the new address by itself.
    const auto makeAddress = [](const QString &name) {
        ClAddress address;
        address.setNameClassic(name);
        address.setStatus(ClAddress::WineProducers);
        ASSERT_TRUE(address.Save()) << address.LastError().toStdString();
    };
    // Made before the window opens, so this address is in the lists from the start and can be
    // chosen.
    makeAddress(QStringLiteral("Weingut am Hang"));
    FrmLexikonEdit *w = open();
    ASSERT_TRUE(w->LexActivateKey(
        LexNodeKey::Entry(QStringLiteral("T6Q"), 90010, QStringLiteral("Testwein Cuvée")), false));
    w->ui->cmdWeinDetail->click();
    // The vintage names the entry.
    w->ui->tbWeinJahrgang->setText(QStringLiteral("2019"));
    QComboBox *producer = w->ui->lbWeinProduzent;
    ASSERT_TRUE(producer->isEnabled());
    // The producer chosen with the arrow keys, as from the keyboard.
    for (int i = 0; i < producer->count() && producer->currentText() != u"Weingut am Hang"; ++i)
        testing_support::pressKey(producer, Qt::Key_Down);
    // The loop above presses the key at most as often as the list has rows, so a missing address
    // ends in this failure and not in an endless loop.
    ASSERT_EQ(producer->currentText(), QStringLiteral("Weingut am Hang"));
    ASSERT_TRUE(w->ui->cmdSave->isEnabled());

    makeAddress(QStringLiteral("Kellerei im Tal"));
    // Lets a refresh that waits in the event queue reach the lists before they are checked.
    QCoreApplication::processEvents();
    for (QComboBox *list :
        {w->ui->tb1Name, producer, w->ui->lbWeinKellermeister, w->ui->lbWeinViticulturist})
        EXPECT_GE(list->findText(QStringLiteral("Kellerei im Tal")), 0)
            << list->objectName().toStdString();
    // Refilling a list can shift its rows, so the choice is checked by its text, not by its index.
    EXPECT_EQ(producer->currentText(), QStringLiteral("Weingut am Hang"));
    // A list in which nothing was chosen must stay without a choice after the refill and not jump
    // to its first address.
    EXPECT_EQ(w->ui->tb1Name->currentIndex(), -1);
    EXPECT_TRUE(w->ui->cmdSave->isEnabled());
    w->ui->cmdSave->click();
    // The wine stores the address's ID, so the name is fetched through the join. This would show a
    // save that took the ID of another row after the refill.
    EXPECT_EQ(column(QStringLiteral("SELECT T_ADRESSE.Name FROM T_WEIN INNER JOIN T_ADRESSE ON "
                                    "T_ADRESSE.ID=T_WEIN.ProduzentID WHERE T_WEIN.ID=90010 AND "
                                    "T_WEIN.Language=0")),
        QStringLiteral("Weingut am Hang"));
}

TEST_F(LexiconEditing, WineScreenshots)
{
    const QString folder = qEnvironmentVariable("TELLARON_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "TELLARON_SCREENSHOT_DIR not set";
    shell::ui::InstallShellIcons();
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
    FrmLexikonEdit *w = open();
    w->resize(900, 640);
    ASSERT_TRUE(w->LexActivateKey(
        LexNodeKey::Entry(QStringLiteral("T6Q"), 90010, QStringLiteral("Testwein Cuvée")), false));
    w->ui->cmdWeinDetail->click();
    w->ui->tbWeinJahrgang->setText(QStringLiteral("2015"));
    w->ui->tbWeinRating->setText(QStringLiteral("91"));
    // The picker's handler and the share's answer are set up anew for each grape, as both serve a
    // single click.
    for (const auto &[code, name, share] : {std::tuple {"Z991000", "Testtraube Riesling", "60"},
             std::tuple {"Z992000", "Testtraube Silvaner", "40"}}) {
        ScriptedAnswerer user;
        user.answerText(QString::fromLatin1(share));
        pickFoodWhenShown(QString::fromLatin1(code), QString::fromLatin1(name));
        w->ui->cmdLexAdd->click();
    }
    w->ui->tbAlkohol->setText(QStringLiteral("12.5"));
    // The second tab is taken first, then the first one. Events are run after each switch, so that
    // the page is laid out before it is grabbed.
    w->ui->TabWein->setCurrentIndex(1);
    QCoreApplication::processEvents();
    w->grab().save(QDir(folder).filePath(QStringLiteral("83-wine-details-x%1.png").arg(scale)));
    w->ui->TabWein->setCurrentIndex(0);
    QCoreApplication::processEvents();
    w->grab().save(QDir(folder).filePath(QStringLiteral("83-wine-overview-x%1.png").arg(scale)));
    // The wine was filled in only for the pictures; its edits are discarded.
    w->logic().Changed = false;
}

} // namespace
