// The literature manager as a user meets it: a book entered field by field with publisher,
// author, ISBN, two categories and a cover, saved and shown again; the refused save that stops
// a switch; the close question; a cancelled cover load; the fifth category; deleting; the
// read-only database; the cover export; the recipe search and the gallery. Every case reads
// the database back.
#include "literature/ui/FrmLiteratur.h"
#include "addresses/ClAddress.h"
#include "common/AppContext.h"
#include "common/OnlyPdfPrinter.h"
#include "common/PdfText.h"
#include "common/ResText.h"
#include "common/ScriptedAnswerer.h"
#include "common/Settings.h"
#include "common/ui/FillSinkWidgets.h"
#include "common/ui/RecipeWindows.h"
#include "common/ui/ScrollableContent.h"
#include "common/ui/WindowHelpers.h"
#include "database/DatabaseTemplate.h"
#include "database/WorkDatabase.h"
#include "dbopen/DbOpenFixture.h"
#include "editor/ui/FrmMenuData.h"
#include "editor/ui/UserInput.h"
#include "export/ExportHooks.h"
#include "literature/clLiteratur.h"
#include "literature/ui/FrmLiteraturGallery.h"
#include "literature/ui/FrmLiteraturInhaltsverzeichnis.h"
#include "literature/ui/FrmTreeSelect.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"
#include "recipes/GlobalData.h"
#include "recipes/clsRecipeUnit.h"
#include "search/ui/SearchWindowHooks.h"
#include "shell/MenuCommands.h"
#include "shell/ui/LiteratureWiring.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

using namespace testing_support;
using namespace interaction;
using literature::ui::FrmLiteratur;
using literature::ui::FrmLiteraturGallery;

namespace {

// Encodes a one-colour picture in memory. The cases keep the returned bytes and compare them with
// what the database or an exported file holds. The default 40 x 60 is upright, so the proportions
// of a shown cover can be checked against 40/60.
QByteArray pngBytes(QColor colour, QSize size = {40, 60})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    // The buffer writes straight into the byte array it points to, so the array is declared first
    // and outlives it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A phone's photo of an upright cover: the pixels lie on their side (width x height as the
// sensor took them) and the file's orientation mark (6) says to turn them a quarter clockwise.
QByteArray phonePhotoBytes(QSize stored)
{
    // The size is that of the stored pixels: {80, 60} is written lying down and has to be shown as
    // 60 x 80.
    QImage image(stored, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 60);
    // Big-endian TIFF header, one entry: Orientation (0x0112), SHORT, count 1, value 6.
    const QByteArray tiff = QByteArray::fromHex("4d4d002a00000008"
                                                "0001"
                                                "011200030000000100060000"
                                                "00000000");
    // The length 6 is given explicitly because the two zero bytes belong to the identifier; built
    // from the plain literal, the array would end at the first of them.
    const QByteArray exif = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment = QByteArray::fromHex("ffe1");
    // The length is stored high byte first and counts its own two bytes but not the marker before
    // it. Here the TIFF part has 26 bytes and the identifier 6, so 32 + 2 = 34 is written as 00
    // 22.
    segment.append(char((exif.size() + 2) >> 8)).append(char((exif.size() + 2) & 0xff));
    // The first two bytes are the JPEG start marker, which has to stay in front; the Exif segment
    // goes directly behind it and the rest of the picture follows unchanged.
    return jpeg.left(2) + segment + exif + jpeg.mid(2);
}

// A search window stand-in that records what ShowRecipeList hands it.
class ResultWindow : public QWidget, public RecipeListWindow {
public:
    // Static, because the factory set in SetUp hands the window to the code under test and the
    // case never gets a pointer to it. The values outlive a window and are reset in SetUp.
    static inline QString ids;
    static inline int opened = 0;
    // Counts windows built, not windows shown, since showWindow is replaced by an empty function.
    ResultWindow() { ++opened; }
    void setFixedListMode(bool) override { }
    void clearMultiSelection() override { }
    void SetRezListe(const QString &list) override { ids = list; }
    void setSearchParam(const QString &) override { }
    void setHelpTopic(qint32) override { }
    void SetCookbook(qint32) override { }
    void SetSearch_All() override { }
    void showResultPage() override { }
};

// Gives a case its own writable copy of a database, opened as the work database with no addresses
// or sources and six known categories. The helpers below drive the window held in the member
// window by control name and read the result back with SQL.
class LiteratureWindow : public DbOpenFixture {
protected:
    void SetUp() override
    {
        DbOpenFixture::SetUp();
        // The hooks are global and outlive a case, so they are put back to their defaults before
        // anything is opened, and again in TearDown.
        database::openingHooks() = database::OpeningHooks {};
        recipes::globalDataHooks() = recipes::GlobalDataHooks {};
        recipes::InstallGlobalDataLoader();
        database::dbGlobals().BaseFolderMode = 0;
        database::InitDataFolder();
        // One database from the template for the whole suite; each case works on a copy.
        static QTemporaryDir shared;
        // Filled in after the template was built. If that fails, the assertion leaves SetUp first,
        // the name stays empty and the next case tries again.
        static QString made;
        if (made.isEmpty()) {
            QString target = shared.filePath(QStringLiteral("template.db"));
            ScriptedAnswerer quiet;
            ASSERT_TRUE(database::CreateDatabaseFromTemplate(target, false, QString(), false,
                QStringLiteral("Test"), QStringLiteral(TELLARON_INIT_DIR)));
            made = target;
        }
        work = path(QStringLiteral("work.db"));
        // QFile::copy does not overwrite, so a work.db that is already there would end the setup
        // here.
        ASSERT_TRUE(QFile::copy(made, work));
        QFile::setPermissions(work, QFile::ReadOwner | QFile::WriteOwner);
        // OpenWorkDatabase takes no path, so the file to open has to be in the settings before it
        // is called.
        SaveSetting(QString(), QStringLiteral("Database"), work, true);
        database::OpenWorkDatabase();
        ASSERT_NE(database::WorkDatabase(), nullptr);
        // Emptying these tables lets the cases use fixed ids and queries without a WHERE, such as
        // SELECT QuelleID FROM T_LITERATUR, which then meet just the rows the case itself made.
        for (const char *table : {"T_ADRESSE", "T_LITERATUR", "T_LITERATUR_Cat_Ndx", "T_CAT"})
            exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        // Covers share T_BLOB with other pictures, so just the rows of type 12 go; the recipe
        // gallery case clears type 5 for itself.
        exec(QStringLiteral("DELETE FROM T_BLOB WHERE IDType=12"));
        // Ids 1 to 6 are relied on by number: 1 to 5 are ticked in the category list, and the
        // capture case turns 6 into an origin.
        for (int id = 1; id <= 6; ++id)
            exec(QStringLiteral("INSERT INTO T_CAT (ID,CatNameD,ErfassungsFlag,LaenderCode,"
                                "CatType,CatParent,CatWPLevel,CatWPRepeat) VALUES "
                                "(%1,'Kategorie %1',0,0,1,0,0,0)")
                     .arg(id));
        recipeWindowFactories().createSearchWindow = [] { return new ResultWindow; };
        recipeWindowFactories().showWindow = [](QWidget *) {};
        ResultWindow::opened = 0;
        ResultWindow::ids.clear();
    }
    void TearDown() override
    {
        // The windows go before the database is closed, so none of them is left showing a database
        // that is gone. A case that opened no window leaves a null pointer, which delete accepts.
        delete window;
        // The window opened from the main menu is not held in the member window, so it is fetched
        // and deleted here. The namespace is needed because the plain name means this fixture
        // class.
        delete literature::ui::LiteratureWindow();
        // Takes back what InstallLiteratureWindows registered: the menu command becomes empty and
        // the gallery hook null, so the next case starts without them.
        shell::RegisterMenuCommand(QStringLiteral("Mnu02Literatur"), {});
        search::ui::searchWindowHooks().showGallery = nullptr;
        literature::ui::literatureWindowHooks() = literature::ui::LiteratureWindowHooks {};
        recipeWindowFactories() = RecipeWindowFactories {};
        database::CloseWorkDatabase();
        database::openingHooks() = database::OpeningHooks {};
        recipes::globalDataHooks() = recipes::GlobalDataHooks {};
        DbOpenFixture::TearDown();
    }

    // Asks for the work database on each call and keeps no reference, so it still fits after a
    // case has closed and reopened the database, as the read-only case does. It must not be called
    // while none is open.
    dao::Database &db() { return *database::WorkDatabase(); }
    // With dbFailOnError a statement that fails raises an error, so a broken insert does not pass
    // unnoticed and show up later as a puzzling comparison.
    void exec(const QString &sql) { db().Execute(sql, dao::dbFailOnError); }
    // Gives the first field of the first row, or an invalid QVariant when the query finds nothing.
    // Through number() that becomes 0, so there a missing row and a stored 0 look alike; cases
    // that need a row first check that the id is above 0.
    QVariant value(const QString &sql)
    {
        auto rs = db().OpenRecordset(sql, dao::dbOpenSnapshot);
        return rs->EOF() ? QVariant() : rs->Fields(0).Value();
    }
    qint32 number(const QString &sql) { return value(sql).toInt(); }
    // The name comes quoted from SqlQuote, so the statement has no quotes around %2. A name must
    // not contain a mark such as %3, because the next arg call would fill it in. ParentID and
    // AliasID are 0, a plain address; the picker case writes its alias row itself.
    void addAddress(qint32 id, const QString &name, qint32 type)
    {
        exec(QStringLiteral("INSERT INTO T_ADRESSE (ID,Name,AdrType,ParentID,AliasID) VALUES "
                            "(%1,%2,%3,0,0)")
                 .arg(id)
                 .arg(dao::SqlQuote(name))
                 .arg(type));
    }
    // Saves through clLiteratur and not with SQL, so the source is stored the way the program
    // stores one, and gives back the id valid after saving. The check is an EXPECT because a gtest
    // ASSERT cannot stand in a function that returns a value.
    qint32 addSource(const QString &title, qint32 year = 0, const QString &issue = QString(),
        const QByteArray &cover = QByteArray(), qint32 publisher = 0)
    {
        clLiteratur s;
        s.setTitle(title);
        s.setJahrgang(year);
        s.setAusgabe(issue);
        s.setVerlagID(publisher);
        if (!cover.isEmpty())
            s.setDeckblattBild(0, cover);
        EXPECT_TRUE(s.Save()) << s.LastError().toStdString();
        return s.id();
    }
    // The file is closed, and so flushed, when f goes out of scope; the window can read the full
    // content as soon as the name is returned.
    QString writeFile(const QString &name, const QByteArray &data)
    {
        const QString file = path(name);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return file;
    }

    // Puts the new window into the member that ctl() searches. A window already there is not
    // deleted, so a case that opens a second one deletes the first itself.
    FrmLiteratur *open()
    {
        window = new FrmLiteratur;
        window->show();
        return window;
    }
    // Finds a control by object name and type. A wrong name or type is reported with the name, but
    // null is still handed to the caller.
    template<typename T> T *ctl(const char *name)
    {
        T *c = window->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    QLineEdit *box(const char *name) { return ctl<QLineEdit>(name); }
    QTreeWidget *tree() { return ctl<QTreeWidget>("lbLiteratur"); }
    // Keys are "P" and the source's id, as in P7; an issue inside a title group adds year and
    // number, as in "P7 - 2000/5".
    QTreeWidgetItem *node(const QString &key) { return fill::TreeWidgetSink::findKey(tree(), key); }
    // Selects a node and runs the waiting events, so what the selection set off is finished before
    // the case looks. A refused save may put the selection back, so the item need not be current
    // afterwards. The assertion leaves just this helper, not the calling case.
    void choose(const QString &key)
    {
        QTreeWidgetItem *item = node(key);
        ASSERT_NE(item, nullptr) << key.toStdString();
        tree()->setCurrentItem(item);
        QApplication::processEvents();
    }
    // QPushButton::click does nothing on a disabled button, so such a click shows up as a missing
    // effect and not as an error here.
    void click(const char *name) { ctl<QPushButton>(name)->click(); }
    // The user types into a box and leaves it.
    void type(const char *name, const QString &text)
    {
        QLineEdit *edit = box(name);
        edit->setText(text);
        // setText alone emits neither textEdited nor editingFinished, so both are sent by hand in
        // the order a user causes them. textEdited carries the whole typed text even where the box
        // has a length limit and holds less.
        emit edit->textEdited(text);
        emit edit->editingFinished();
    }
    void pick(const char *name, qint32 id)
    {
        auto *combo = ctl<QComboBox>(name);
        const int index = combo->findData(id);
        ASSERT_GE(index, 0) << name;
        combo->setCurrentIndex(index);
        // setCurrentIndex reports a changed index but not activated, which Qt sends for a choice
        // by the user; both are needed to act like one.
        emit combo->activated(index);
    }
    // Looks the category up by the id stored with the item, so the cases do not depend on the
    // order of the list. An unknown id is reported and gives null.
    QListWidgetItem *category(qint32 id)
    {
        auto *list = ctl<QListWidget>("lbCat");
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(Qt::UserRole).toInt() == id)
                return list->item(i);
        ADD_FAILURE() << "no category " << id;
        return nullptr;
    }
    void tick(qint32 id, bool on = true)
    {
        // Changing the state sends the list's itemChanged signal just as a mouse tick does. The
        // handler may turn the tick back before this returns, as happens with the fifth category.
        // Setting the state it already has sends nothing.
        category(id)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    QString shownTitle() { return box("tbTitle")->text(); }

    // Path of this case's database copy, kept so that a case can change the file's permissions and
    // open it again.
    QString work;
    // Owned by the fixture and deleted in TearDown. A case that deletes it must call open() again,
    // or TearDown would delete the same pointer a second time.
    FrmLiteratur *window = nullptr;
};

TEST_F(LiteratureWindow, ABookEnteredFieldByFieldIsStoredAndShownAgain)
{
    // One address of each kind: the author is for lbAutor, the guest is the one who borrows the
    // book. No publisher is added, which the next check relies on.
    addAddress(20, QStringLiteral("Müller, Hans"), ClAddress::Authors);
    addAddress(21, QStringLiteral("Gast, Gerda"), ClAddress::Guests);
    open();
    // Without any publisher the catch-all one is made and offered.
    const qint32 diverse = number(QStringLiteral("SELECT ID FROM T_ADRESSE WHERE AdrType=64"));
    ASSERT_GT(diverse, 0);
    EXPECT_EQ(
        value(QStringLiteral("SELECT Name FROM T_ADRESSE WHERE ID=%1").arg(diverse)).toString(),
        LoadResText(4527));
    EXPECT_GE(ctl<QComboBox>("lbVerlag")->findData(diverse), 0);
    // Until a source is chosen or a new one begun there is nothing to edit, so the whole frame is
    // off.
    EXPECT_FALSE(ctl<QWidget>("FrameLiteratur")->isEnabled());

    ScriptedAnswerer user;
    click("cmdNew");
    EXPECT_TRUE(ctl<QWidget>("FrameLiteratur")->isEnabled());
    EXPECT_FALSE(ctl<QPushButton>("cmdSavePicture")->isEnabled());
    type("tbTitle", QStringLiteral("Omas \"beste\" Küche"));
    EXPECT_EQ(shownTitle(), QStringLiteral("Omas 'beste' Küche"));
    pick("lbVerlag", diverse);
    // The leading number is taken as the year and the remark behind it dropped: "1998 (2.
    // Auflage)" becomes 1998.
    type("tbJahrgang", QStringLiteral("1998 (2. Auflage)"));
    EXPECT_EQ(box("tbJahrgang")->text(), QStringLiteral("1998"));
    pick("lbAutor", 20);
    // The last digit typed is not the right check digit. 380684832 weighted 10 down to 2 gives
    // 257, which leaves 4 when divided by 11, so the digit is 11 - 4 = 7. The reopened window
    // therefore shows 3806848327.
    type("tbISBN", QStringLiteral("3-8068-4832-3"));
    // The EAN is made from 978 and the first nine digits with a check digit of its own: weights 1
    // and 3 in turn give 122, and 8 is missing to 130. The hyphens are removed so that their
    // places do not matter.
    EXPECT_EQ(box("tbEAN")->text().remove(u'-'), QStringLiteral("9783806848328"));
    type("tbStorage", QStringLiteral("Regal 3"));
    // The borrower is typed as free text; the name itself is stored in Borrowed, not the id of the
    // guest's address.
    ctl<QComboBox>("lbRent")->setEditText(QStringLiteral("Gast, Gerda"));
    ctl<QSlider>("SliderRating")->setValue(4);
    // The label has ten places: four filled stars for the value 4 and six empty ones.
    EXPECT_EQ(ctl<QLabel>("lblRating")->text(), QStringLiteral("★★★★☆☆☆☆☆☆"));
    tick(2);
    tick(5);
    // The main category is picked after the ticks because its box offers the ticked categories;
    // before tick(5) the id 5 would not be found.
    pick("lbCatPrimaer", 5);
    const QByteArray cover = pngBytes(Qt::blue);
    // The answer is queued before the click, since the file question is asked and answered while
    // click() is still running.
    user.answerText(writeFile(QStringLiteral("deckblatt.png"), cover));
    click("cmdLoadPicture");
    EXPECT_TRUE(ctl<QLabel>("ImgDeckblatt")->isVisible());
    EXPECT_TRUE(ctl<QPushButton>("cmdSave")->isEnabled());
    click("cmdSave");
    // No scripted answer is left over, which shows that the file question was really asked.
    EXPECT_EQ(user.pending(), 0);

    const qint32 id = number(QStringLiteral("SELECT QuelleID FROM T_LITERATUR"));
    ASSERT_GT(id, 0);
    EXPECT_EQ(value(QStringLiteral("SELECT Title FROM T_LITERATUR")).toString(),
        QStringLiteral("Omas 'beste' Küche"));
    EXPECT_EQ(number(QStringLiteral("SELECT Jahrgang FROM T_LITERATUR")), 1998);
    EXPECT_EQ(number(QStringLiteral("SELECT VerlagID FROM T_LITERATUR")), diverse);
    EXPECT_EQ(number(QStringLiteral("SELECT AutorID FROM T_LITERATUR")), 20);
    EXPECT_EQ(number(QStringLiteral("SELECT Rating FROM T_LITERATUR")), 4);
    EXPECT_EQ(value(QStringLiteral("SELECT EAN FROM T_LITERATUR")).toString(),
        QStringLiteral("9783806848328"));
    EXPECT_EQ(value(QStringLiteral("SELECT Lagerort FROM T_LITERATUR")).toString(),
        QStringLiteral("Regal 3"));
    EXPECT_EQ(value(QStringLiteral("SELECT Borrowed FROM T_LITERATUR")).toString(),
        QStringLiteral("Gast, Gerda"));
    EXPECT_EQ(
        number(QStringLiteral("SELECT COUNT(*) FROM T_LITERATUR_Cat_Ndx WHERE ID=%1").arg(id)), 2);
    // The flag is compared with 0, so it does not matter which other number stands for true.
    EXPECT_EQ(number(QStringLiteral("SELECT CatID FROM T_LITERATUR_Cat_Ndx WHERE ID=%1 AND "
                                    "CatPrimary<>0")
                         .arg(id)),
        5);
    // The blob has to equal the file's bytes exactly, so the cover is stored as read and not
    // encoded again.
    EXPECT_EQ(value(QStringLiteral("SELECT Blob FROM T_BLOB WHERE IDType=12 AND "
                                   "IDReference=%1 AND IDNum=1")
                        .arg(id))
                  .toByteArray(),
        cover);

    // Opened again, the window shows what was stored.
    delete window;
    open();
    ASSERT_NE(node(QStringLiteral("P%1").arg(id)), nullptr);
    choose(QStringLiteral("P%1").arg(id));
    EXPECT_EQ(shownTitle(), QStringLiteral("Omas 'beste' Küche"));
    EXPECT_EQ(ctl<QComboBox>("lbVerlag")->currentData().toInt(), diverse);
    EXPECT_EQ(ctl<QComboBox>("lbAutor")->currentData().toInt(), 20);
    EXPECT_EQ(box("tbISBN")->text().remove(u'-'), QStringLiteral("3806848327"));
    EXPECT_EQ(ctl<QComboBox>("lbRent")->currentText(), QStringLiteral("Gast, Gerda"));
    EXPECT_EQ(ctl<QSlider>("SliderRating")->value(), 4);
    EXPECT_EQ(category(2)->checkState(), Qt::Checked);
    EXPECT_EQ(category(5)->checkState(), Qt::Checked);
    EXPECT_EQ(ctl<QComboBox>("lbCatPrimaer")->currentData().toInt(), 5);
    EXPECT_TRUE(ctl<QPushButton>("cmdSavePicture")->isEnabled());
    // Filling the controls from the database must not count as an edit, so there is nothing to
    // save yet.
    EXPECT_FALSE(ctl<QPushButton>("cmdSave")->isEnabled());
    // The cover keeps its proportions inside the cover area.
    const QLabel *image = ctl<QLabel>("ImgDeckblatt");
    // 40/60 is about 0.667; the tolerance covers the rounding of the scaled size to whole pixels.
    EXPECT_NEAR(double(image->width()) / image->height(), 40.0 / 60.0, 0.05);
    EXPECT_LE(image->height(), ctl<QWidget>("PictContainer")->height());
}

// Covers the way in from the main menu: the menu command opens one window and finds it again, and
// its list button does the same with the literature list.
TEST_F(LiteratureWindow, TheMainMenuEntryOpensTheOneWindowAtItsMinimumWidth)
{
    shell::ui::InstallLiteratureWindows();
    EXPECT_TRUE(bool(search::ui::searchWindowHooks().showGallery));
    ASSERT_TRUE(shell::RunMenuCommand(QStringLiteral("Mnu02Literatur")));
    FrmLiteratur *first = literature::ui::LiteratureWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    ASSERT_TRUE(shell::RunMenuCommand(QStringLiteral("Mnu02Literatur")));
    EXPECT_EQ(literature::ui::LiteratureWindow(), first);
    // Never narrower than 13500 twips (where the screen has room), also when made smaller.
    first->resize(200, 300);
    QApplication::processEvents();
    // A twip is 1/1440 inch, so 13500 twips are 9.375 inches or 900 pixels at 96 dpi. On a smaller
    // screen the room that is there is the bound instead.
    EXPECT_GE(ScrolledContent(first)->width(),
        std::min(TwipsToPixels(13500), InnerWindowRoom(first).width()));
    // "Literatur Liste" opens the one list of every source, modeless, without the recipes.
    auto *list = first->findChild<QPushButton *>(QStringLiteral("cmdLiteraturListe"));
    EXPECT_TRUE(list->isEnabled());
    EXPECT_NE(list->toolTip(), QStringLiteral("In dieser Version noch nicht verfügbar"));
    EXPECT_TRUE(bool(editor::ui::recipeWindowHooks().selectSource));
    list->click();
    // A QPointer, because it turns null by itself should the list be destroyed on closing.
    QPointer<literature::ui::FrmLiteraturInhaltsverzeichnis> contents
        = qobject_cast<literature::ui::FrmLiteraturInhaltsverzeichnis *>(
            QApplication::activeWindow());
    // The active window need not be the list, for instance where the platform activates nothing,
    // so the top-level windows are searched for it as well.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *c = qobject_cast<literature::ui::FrmLiteraturInhaltsverzeichnis *>(w))
            contents = c;
    ASSERT_NE(contents, nullptr);
    EXPECT_TRUE(contents->isVisible());
    EXPECT_FALSE(contents->isModal());
    EXPECT_FALSE(contents->findChild<QCheckBox *>(QStringLiteral("OptRezDetails"))->isChecked());
    EXPECT_EQ(contents->QuelleID, 0);
    // A second click must not build a second list: ShowLiteratureList gives back the one already
    // found.
    list->click();
    EXPECT_EQ(literature::ui::ShowLiteratureList(), contents.data());
    contents->close();
    QApplication::processEvents();
    // This hook is global too and TearDown does not reset it, so the case does it here.
    editor::ui::recipeWindowHooks().selectSource = nullptr;
}

// Follows a save that is refused as a duplicate through its three ways: a switch to another
// source, the New button, and a switch after the cause is gone. While it is refused, the tree
// selection, the shown text and the loaded record must stay on the same source.
TEST_F(LiteratureWindow, ARefusedSaveStopsTheSwitchAndKeepsTheEdits)
{
    const qint32 first = addSource(QStringLiteral("Backbuch"), 1999);
    // Both have the year 1999, so changing the title is enough to make them duplicates.
    const qint32 second = addSource(QStringLiteral("Kochbuch"), 1999);
    open();
    choose(QStringLiteral("P%1").arg(second));
    // Renamed to the other entry's title and year: a duplicate.
    type("tbTitle", QStringLiteral("Backbuch"));
    ScriptedAnswerer user;
    // The message appears while the selection is changing, so its OK has to be queued before
    // choose().
    user.answer(vbOK);
    choose(QStringLiteral("P%1").arg(first));
    EXPECT_EQ(user.last().text, LoadResText(4525));
    // Three places must agree on the source that could not be saved: the window's own key, the
    // tree's current item and the loaded record. If they came apart, the next save would write the
    // edits to the wrong source.
    EXPECT_EQ(window->CurrentNodeKey(), QStringLiteral("P%1").arg(second));
    EXPECT_EQ(
        fill::TreeWidgetSink::keyOf(tree()->currentItem()), QStringLiteral("P%1").arg(second));
    EXPECT_EQ(shownTitle(), QStringLiteral("Backbuch"));
    EXPECT_EQ(window->CurrentLiteratur().id(), second);
    EXPECT_TRUE(window->CurrentLiteratur().IsChanged());
    // The database still has the old title, so nothing was written before the refusal.
    EXPECT_EQ(value(QStringLiteral("SELECT Title FROM T_LITERATUR WHERE QuelleID=%1").arg(second))
                  .toString(),
        QStringLiteral("Kochbuch"));

    // "Neu" stops the same way.
    user.answer(vbOK);
    click("cmdNew");
    EXPECT_EQ(window->CurrentLiteratur().id(), second);
    EXPECT_FALSE(window->NewEntry);

    // Another year makes it a different entry: saved on the switch.
    type("tbJahrgang", QStringLiteral("2004"));
    choose(QStringLiteral("P%1").arg(first));
    EXPECT_EQ(window->CurrentLiteratur().id(), first);
    EXPECT_EQ(
        number(QStringLiteral("SELECT Jahrgang FROM T_LITERATUR WHERE QuelleID=%1").arg(second)),
        2004);
}

// Goes through the three answers to the question. Cancel keeps the window and the edit, No closes
// and leaves the stored title, Yes saves before closing.
TEST_F(LiteratureWindow, ClosingWithUnsavedChangesAsks)
{
    const qint32 id = addSource(QStringLiteral("Backbuch"), 1999);
    open();
    choose(QStringLiteral("P%1").arg(id));
    type("tbTitle", QStringLiteral("Backbuch neu"));
    ScriptedAnswerer user;
    user.answer(vbCancel);
    // close() gives false when the window has refused the close event, which is how Cancel shows
    // here.
    EXPECT_FALSE(window->close());
    EXPECT_EQ(user.last().buttons(), vbYesNoCancel);
    EXPECT_EQ(shownTitle(), QStringLiteral("Backbuch neu"));
    user.answer(vbNo);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(value(QStringLiteral("SELECT Title FROM T_LITERATUR")).toString(),
        QStringLiteral("Backbuch"));

    // A new window is needed so that the second half starts from the stored title and not from the
    // edit that was given up.
    delete window;
    open();
    choose(QStringLiteral("P%1").arg(id));
    type("tbTitle", QStringLiteral("Backbuch neu"));
    user.answer(vbYes);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(value(QStringLiteral("SELECT Title FROM T_LITERATUR")).toString(),
        QStringLiteral("Backbuch neu"));
}

TEST_F(LiteratureWindow, ACancelledCoverLoadKeepsTheCover)
{
    const QByteArray cover = pngBytes(Qt::red);
    const qint32 id = addSource(QStringLiteral("Mit Bild"), 2001, QString(), cover);
    open();
    choose(QStringLiteral("P%1").arg(id));
    ScriptedAnswerer user;
    // Cancelled, and the offered deletion declined: nothing changes.
    user.cancel().answer(vbNo);
    click("cmdLoadPicture");
    EXPECT_FALSE(window->CurrentLiteratur().IsChanged());
    EXPECT_TRUE(ctl<QPushButton>("cmdSavePicture")->isEnabled());
    EXPECT_EQ(window->CurrentLiteratur().DeckblattBild(1), cover);
    // A file that is no picture is refused: the cover stays too.
    user.answerText(writeFile(QStringLiteral("kaputt.png"), "no picture")).answer(vbOK);
    click("cmdLoadPicture");
    EXPECT_FALSE(window->CurrentLiteratur().IsChanged());
    // An unrelated field is changed so that the save really writes the source; the cover must come
    // through that write unchanged.
    type("tbStorage", QStringLiteral("Keller"));
    click("cmdSave");
    EXPECT_EQ(value(QStringLiteral("SELECT Blob FROM T_BLOB WHERE IDType=12 AND "
                                   "IDReference=%1 AND IDNum=1")
                        .arg(id))
                  .toByteArray(),
        cover);

    // Agreeing to the deletion removes it with the next save.
    user.cancel().answer(vbYes);
    click("cmdLoadPicture");
    // Agreeing changes just the loaded source and turns off the export button; the stored picture
    // goes with the save that follows.
    EXPECT_TRUE(window->CurrentLiteratur().IsChanged());
    EXPECT_FALSE(ctl<QPushButton>("cmdSavePicture")->isEnabled());
    click("cmdSave");
    // The row itself has to be gone, not merely hold an empty blob.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM T_BLOB WHERE IDType=12 AND "
                                    "IDReference=%1")
                         .arg(id)),
        0);
}

// A book's ISBN-13 typed into the ISBN-10 box is refused with a message: the box kept only its
// first 13 characters, whose ten digits made another book's ISBN and EAN without a word.
TEST_F(LiteratureWindow, AnIsbn13InTheIsbn10BoxIsRefusedNotCut)
{
    open();
    ScriptedAnswerer user;
    click("cmdNew");
    type("tbTitle", QStringLiteral("Backen mit Dinkel"));
    user.answer(vbOK);
    type("tbISBN", QStringLiteral("978-3-8094-1234-2"));
    EXPECT_EQ(user.pending(), 0);
    ASSERT_FALSE(user.asked().isEmpty());
    EXPECT_TRUE(user.last().text.contains(QStringLiteral("978-3-8094-1234-2")))
        << user.last().text.toStdString();
    // The refusal leaves both numbers empty; no EAN is made from a part of the digits.
    EXPECT_EQ(window->CurrentLiteratur().EANDigits(), QString());
    EXPECT_EQ(box("tbEAN")->text(), QString());
    // In its own box the same number is the book's EAN.
    type("tbEAN", QStringLiteral("978-3-8094-1234-2"));
    // The digits are kept without hyphens. 978380941234 weighted 1 and 3 gives 98, so 2 is the
    // right check digit and the number is accepted.
    EXPECT_EQ(window->CurrentLiteratur().EANDigits(), QStringLiteral("9783809412342"));
    // The ISBN-10 is derived from the EAN with a new check digit: 380941234 weighted 10 down to 2
    // gives 219, which leaves 10 when divided by 11, so the digit is 1.
    EXPECT_EQ(box("tbISBN")->text(), QStringLiteral("3-8094-1234-1"));
}

// A cover photographed with a phone stands upright, as the phone shows it, when it is loaded,
// after saving and in the gallery; the stored bytes are the file's.
TEST_F(LiteratureWindow, APhonePhotoCoverStandsUpright)
{
    const QByteArray photo = phonePhotoBytes({80, 60});
    open();
    ScriptedAnswerer user;
    click("cmdNew");
    type("tbTitle", QStringLiteral("Schwäbische Küche"));
    user.answerText(writeFile(QStringLiteral("IMG_2041.jpg"), photo));
    click("cmdLoadPicture");
    const QLabel *image = ctl<QLabel>("ImgDeckblatt");
    // 80 x 60 pixels turned by a quarter are 60 x 80. Without the turn the ratio would be about
    // 1.33 and not 0.75.
    EXPECT_NEAR(double(image->width()) / image->height(), 60.0 / 80.0, 0.05);
    EXPECT_TRUE(image->toolTip().endsWith(QStringLiteral("60x80 im Original")))
        << image->toolTip().toStdString();
    click("cmdSave");
    const qint32 id = number(QStringLiteral("SELECT QuelleID FROM T_LITERATUR"));
    // The turning is a matter of display alone: the blob still has the sideways pixels and the
    // orientation mark.
    EXPECT_EQ(value(QStringLiteral("SELECT Blob FROM T_BLOB WHERE IDType=12 AND "
                                   "IDReference=%1 AND IDNum=1")
                        .arg(id))
                  .toByteArray(),
        photo);

    delete window;
    open();
    choose(QStringLiteral("P%1").arg(id));
    image = ctl<QLabel>("ImgDeckblatt");
    EXPECT_NEAR(double(image->width()) / image->height(), 60.0 / 80.0, 0.05);

    QSize thumbnail;
    // The gallery is modal, so the click below does not return until it is closed. The timer is
    // set beforehand and fires inside the gallery's own event loop, where the check can run and
    // close it. The captured locals stay valid because click() waits.
    QTimer::singleShot(0, [&] {
        auto *gallery = qobject_cast<FrmLiteraturGallery *>(QApplication::activeModalWidget());
        ASSERT_NE(gallery, nullptr);
        thumbnail = gallery->Thumbnail(2)->size();
        gallery->close();
    });
    click("cmdGallery");
    // An assertion inside the timer function leaves only that function, so an empty size here
    // tells that the gallery was not reached.
    ASSERT_FALSE(thumbnail.isEmpty());
    EXPECT_NEAR(double(thumbnail.width()) / thumbnail.height(), 60.0 / 80.0, 0.05);
}

// A source can have four categories. The fifth tick has to be taken back in the list and must not
// reach the box for the main category; once a place is free, the same tick is accepted and stored.
TEST_F(LiteratureWindow, AFifthCategoryIsRefusedWithAMessage)
{
    const qint32 id = addSource(QStringLiteral("Vielseitig"), 2001);
    open();
    choose(QStringLiteral("P%1").arg(id));
    for (qint32 cat = 1; cat <= 4; ++cat)
        tick(cat);
    ScriptedAnswerer user;
    user.answer(vbOK);
    tick(5);
    EXPECT_EQ(category(5)->checkState(), Qt::Unchecked);
    EXPECT_EQ(ctl<QComboBox>("lbCatPrimaer")->findData(5), -1);
    // The box for the main category mirrors the ticked ones, so it stays at the four accepted
    // before.
    EXPECT_EQ(ctl<QComboBox>("lbCatPrimaer")->count(), 4);
    // Unticking one frees a place.
    tick(2, false);
    tick(5);
    EXPECT_EQ(category(5)->checkState(), Qt::Checked);
    click("cmdSave");
    // After 1 to 4 were ticked, 2 removed and 5 added, the stored set is 1, 3, 4 and 5. The total
    // alone would not show whether the right one went, so 5 and 2 are counted separately.
    EXPECT_EQ(
        number(QStringLiteral("SELECT COUNT(*) FROM T_LITERATUR_Cat_Ndx WHERE ID=%1").arg(id)), 4);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM T_LITERATUR_Cat_Ndx WHERE ID=%1 AND "
                                    "CatID=5")
                         .arg(id)),
        1);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM T_LITERATUR_Cat_Ndx WHERE ID=%1 AND "
                                    "CatID=2")
                         .arg(id)),
        0);
}

// Changes to publishers made outside the window have to reach the open tree without moving the
// selection or marking the shown source as edited.
TEST_F(LiteratureWindow, APublisherRenamedOrDeletedElsewhereShowsAsItNowIs)
{
    addAddress(30, QStringLiteral("Bassermann"), ClAddress::Publishers);
    addAddress(31, QStringLiteral("Zabert Sandmann"), ClAddress::Publishers);
    const qint32 kept = addSource(QStringLiteral("Bayerische Backen"), 1990, {}, {}, 30);
    const qint32 orphan = addSource(QStringLiteral("Bayerische Brot"), 2000, {}, {}, 31);
    open();
    // Uses a real mouse click at the node's place, not setCurrentItem. The node is scrolled into
    // view first, because its rectangle has to lie inside the viewport to be hit.
    const auto clickNode = [this](qint32 id) {
        QTreeWidgetItem *item = node(QStringLiteral("P%1").arg(id));
        ASSERT_NE(item, nullptr);
        tree()->scrollToItem(item);
        clickAt(tree()->viewport(), tree()->visualItemRect(item).center());
        QApplication::processEvents();
    };
    clickNode(kept);
    ASSERT_EQ(ctl<QComboBox>("lbVerlag")->currentText(), QStringLiteral("Bassermann"));
    // The address book renames one publisher and deletes the other while the window is open:
    // the nodes name them as they now are, and the shown book stays chosen.
    ClAddress renamed;
    // The change goes through ClAddress, as in the address book, and not through exec(); a bare
    // SQL statement would pass the class by.
    ASSERT_TRUE(renamed.GetID(30));
    renamed.setNameClassic(QStringLiteral("Bassermann Verlag"));
    ASSERT_TRUE(renamed.Save());
    ClAddress gone;
    ASSERT_TRUE(gone.GetID(31));
    ASSERT_TRUE(gone.Delete());
    // Lets a refresh that was queued run before the nodes are read. They are looked up by key
    // again, since earlier item pointers need not survive a refresh.
    QApplication::processEvents();
    EXPECT_EQ(node(QStringLiteral("P%1").arg(kept))->text(0),
        QStringLiteral("Bayerische Backen (Bassermann Verlag)"));
    EXPECT_EQ(node(QStringLiteral("P%1").arg(orphan))->text(0), QStringLiteral("Bayerische Brot"));
    EXPECT_EQ(tree()->currentItem(), node(QStringLiteral("P%1").arg(kept)));
    clickNode(orphan);
    ASSERT_EQ(shownTitle(), QStringLiteral("Bayerische Brot"));
    // The source still names a publisher that no longer exists. The box shows nothing for it, and
    // that must not look like an edit, so Save stays off.
    EXPECT_EQ(ctl<QComboBox>("lbVerlag")->currentText(), QString());
    EXPECT_FALSE(ctl<QPushButton>("cmdSave")->isEnabled());
}

TEST_F(LiteratureWindow, AnIssueSavedTwiceStaysUnderItsTitleNode)
{
    addAddress(40, QStringLiteral("Kosmos"), ClAddress::Publishers);
    const qint32 first
        = addSource(QStringLiteral("essen & trinken"), 2000, QStringLiteral("5"), {}, 40);
    // A second issue with the same title, year and publisher makes the tree form a group: a title
    // node with the key of the first source and the issues below it.
    addSource(QStringLiteral("essen & trinken"), 2000, QStringLiteral("6"), {}, 40);
    open();
    const QString head = QStringLiteral("P%1").arg(first);
    ASSERT_NE(node(head), nullptr);
    // Items below a closed node have no rectangle to click, so the group is opened first.
    tree()->expandItem(node(head));
    QTreeWidgetItem *issue = node(head + QStringLiteral(" - 2000/5"));
    ASSERT_NE(issue, nullptr);
    clickAt(tree()->viewport(), tree()->visualItemRect(issue).center());
    QApplication::processEvents();
    ASSERT_EQ(box("tbAusgabeNr")->text(), QStringLiteral("5"));

    // The first issue of the group gets another number: the tree is built again and the issue,
    // not its title node, stays chosen; the next save renames nothing but the issue's node.
    type("tbAusgabeNr", QStringLiteral("5a"));
    click("cmdSave");
    // The issue number is part of the key, so renaming 5 to 5a also changes the key from "... -
    // 2000/5" to "... - 2000/5a".
    const QString renamed = head + QStringLiteral(" - 2000/5a");
    ASSERT_NE(node(renamed), nullptr);
    EXPECT_EQ(tree()->currentItem(), node(renamed));
    // This save changes nothing that a node shows. The title node and the chosen issue share one
    // source, and the check is that the title node keeps its text and does not become "2000/5a".
    type("tbStorage", QStringLiteral("Keller Kiste 9"));
    click("cmdSave");
    EXPECT_EQ(node(head)->text(0), QStringLiteral("essen & trinken (Kosmos)"));
    EXPECT_EQ(node(renamed)->text(0), QStringLiteral("2000/5a"));
    EXPECT_EQ(value(QStringLiteral("SELECT Lagerort FROM T_LITERATUR WHERE QuelleID=%1").arg(first))
                  .toString(),
        QStringLiteral("Keller Kiste 9"));
}

// A source that a recipe refers to cannot be deleted, one without recipes can. The recipe search
// by source is checked with the same pair, since it depends on the same reference.
TEST_F(LiteratureWindow, ACitedSourceIsNotDeletedAnUncitedOneIs)
{
    const qint32 cited = addSource(QStringLiteral("Zitiert"), 2001);
    const qint32 free = addSource(QStringLiteral("Frei"), 2001);
    // The recipe table is emptied so that the search can find nothing but recipe 901.
    exec(QStringLiteral("DELETE FROM T_REZ_KOPF"));
    exec(QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle,RezQuelleID,FlagDeleted) VALUES "
                        "(901,'Kuchen',%1,0)")
             .arg(cited));
    open();
    choose(QStringLiteral("P%1").arg(cited));
    ScriptedAnswerer user;
    // Yes to the question whether to delete, then OK to the message that refuses it.
    user.answer(vbYes).answer(vbOK);
    click("cmdDelete");
    EXPECT_EQ(user.last().text, LoadResText(4523));
    EXPECT_EQ(
        number(QStringLiteral("SELECT COUNT(*) FROM T_LITERATUR WHERE QuelleID=%1").arg(cited)), 1);
    EXPECT_NE(node(QStringLiteral("P%1").arg(cited)), nullptr);

    // "Rezepte suchen" finds the citing recipe and says it searched a literature source.
    click("cmdSearchBook");
    EXPECT_TRUE(window->SearchStatusText().contains(QStringLiteral("Literaturquelle")));
    // One result window was built, and the list of ids handed to it names the citing recipe alone.
    EXPECT_EQ(ResultWindow::opened, 1);
    EXPECT_EQ(ResultWindow::ids, QStringLiteral("901"));

    choose(QStringLiteral("P%1").arg(free));
    click("cmdSearchBook"); // nothing cites it: no window
    EXPECT_EQ(ResultWindow::opened, 1);
    // One answer is enough this time, as no refusal follows.
    user.answer(vbYes);
    click("cmdDelete");
    EXPECT_EQ(
        number(QStringLiteral("SELECT COUNT(*) FROM T_LITERATUR WHERE QuelleID=%1").arg(free)), 0);
    EXPECT_EQ(node(QStringLiteral("P%1").arg(free)), nullptr);
    // After the deletion no source is loaded, so the frame is off and the title empty, as in a
    // freshly opened window.
    EXPECT_FALSE(ctl<QWidget>("FrameLiteratur")->isEnabled());
    EXPECT_TRUE(shownTitle().isEmpty());
}

// With a database that cannot be written, the window has to show sources but offer no change, and
// opening it must not write either.
TEST_F(LiteratureWindow, AReadOnlyDatabaseIsShownButNotChanged)
{
    const qint32 id = addSource(QStringLiteral("Nur lesen"), 2001);
    // The source had to be saved while the file was writable; the permissions are changed while no
    // one has it open and take effect with the next opening.
    database::CloseWorkDatabase();
    // Read-only also for a user who may write any file (root, as in CI).
    QFile::setPermissions(work, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    ScriptedAnswerer user;
    database::OpenWorkDatabase();
    ASSERT_NE(database::WorkDatabase(), nullptr);
    ASSERT_FALSE(db().Updatable());
    open();
    EXPECT_TRUE(window->ReadOnly());
    // With a writable database the window makes a catch-all publisher when there is none. Here it
    // must leave the table empty.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM T_ADRESSE")), 0);
    choose(QStringLiteral("P%1").arg(id));
    EXPECT_EQ(shownTitle(), QStringLiteral("Nur lesen"));
    EXPECT_TRUE(box("tbTitle")->isReadOnly());
    EXPECT_FALSE(ctl<QPushButton>("cmdNew")->isEnabled());
    EXPECT_FALSE(ctl<QPushButton>("cmdDelete")->isEnabled());
    EXPECT_FALSE(ctl<QPushButton>("cmdLoadPicture")->isEnabled());
    EXPECT_TRUE(window->close());
    // The file is made writable again for the cleanup, since a read-only file cannot be deleted on
    // Windows.
    QFile::setPermissions(work, QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(LiteratureWindow, ExportingACoverWritesItsBytesOrSaysWhyNot)
{
    const QByteArray cover = pngBytes(Qt::green);
    const qint32 id = addSource(QStringLiteral("Süße Küche"), 2014, QStringLiteral("13"), cover);
    open();
    choose(QStringLiteral("P%1").arg(id));
    ScriptedAnswerer user;
    const QString target = path(QStringLiteral("export.png"));
    user.answerText(target).answer(vbOK);
    click("cmdSavePicture");
    // The suggested name is made of title, year and issue, with umlauts and ß written out: "Süße
    // Küche", 2014 and 13 give "Suesse Kueche, 2014-13.png" in the home folder.
    EXPECT_EQ(user.asked()[0].defaultValue,
        QDir::toNativeSeparators(
            QDir::home().filePath(QStringLiteral("Suesse Kueche, 2014-13.png"))));
    // |1 in the message text is the place for the file name.
    EXPECT_EQ(user.last().text, LoadResText(4526).replace(QStringLiteral("|1"), target));
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), cover);

    // A folder that does not exist: the failure is reported, not confirmed.
    user.answerText(path(QStringLiteral("fehlt/export.png"))).answer(vbOK);
    click("cmdSavePicture");
    // The message has to differ from the one for success with the same path filled in; a report of
    // success would otherwise pass for any message.
    EXPECT_NE(user.last().text,
        LoadResText(4526).replace(QStringLiteral("|1"), path(QStringLiteral("fehlt/export.png"))));
    EXPECT_TRUE(user.last().text.contains(QStringLiteral("nicht")));
    // Cancelled: nothing written, nothing said.
    const int asked = int(user.asked().size());
    user.cancel();
    click("cmdSavePicture");
    EXPECT_EQ(int(user.asked().size()), asked + 1);
}

// Sources without a cover get no place in the gallery. The case starts at such a source, chooses a
// cover by double click and checks that the manager moves to it, then closes the gallery without a
// choice.
TEST_F(LiteratureWindow, ChoosingACoverInTheGalleryShowsThatSource)
{
    const qint32 plain = addSource(QStringLiteral("Ohne Bild"), 2001);
    const qint32 a = addSource(QStringLiteral("Anfang"), 2001, QString(), pngBytes(Qt::red));
    const qint32 b = addSource(QStringLiteral("Zuletzt"), 2002, QString(), pngBytes(Qt::blue));
    open();
    choose(QStringLiteral("P%1").arg(plain));
    QString shownKeys;
    QTimer::singleShot(0, [&] {
        auto *gallery = qobject_cast<FrmLiteraturGallery *>(QApplication::activeModalWidget());
        ASSERT_NE(gallery, nullptr);
        // Five thumbnails at the start, so index 2 is the middle.
        EXPECT_EQ(gallery->ThumbnailCount(), 5);
        for (const auto &slot : gallery->Slots())
            shownKeys += (slot.empty() ? QStringLiteral("-") : slot.key) + u' ';
        // Started at the shown source, which has no cover: the centre shows the next one.
        const int centre = 2;
        EXPECT_EQ(gallery->Thumbnail(centre)->frameShape(), QFrame::Box);
        EXPECT_EQ(gallery->Thumbnail(1)->frameShape(), QFrame::NoFrame);
        gallery->Images_DblClick(centre);
    });
    click("cmdGallery");
    // Anfang stands left of the middle and Zuletzt in it; the places beyond the ends of the list
    // are empty and written as "-". The keys are checked out here, after the modal gallery has
    // closed.
    EXPECT_EQ(shownKeys.trimmed(), QStringLiteral("- P%1 P%2 - -").arg(a).arg(b));
    EXPECT_EQ(window->CurrentLiteratur().id(), b);
    EXPECT_EQ(window->CurrentNodeKey(), QStringLiteral("P%1").arg(b));
    EXPECT_EQ(shownTitle(), QStringLiteral("Zuletzt"));

    // Closed by its close box: nothing changes.
    QTimer::singleShot(0, [] {
        if (auto *gallery = qobject_cast<FrmLiteraturGallery *>(QApplication::activeModalWidget()))
            gallery->close();
    });
    click("cmdGallery");
    EXPECT_EQ(window->CurrentLiteratur().id(), b);
}

// A double click on a cover beside the middle: its first click moves that cover to the middle,
// the second lands where another one (or none) is now; the cover double-clicked is chosen.
TEST_F(LiteratureWindow, ADoubleClickOnAnyCoverChoosesItsSource)
{
    const qint32 plain = addSource(QStringLiteral("Ohne Bild"), 2001);
    const qint32 a = addSource(QStringLiteral("Anfang"), 2001, QString(), pngBytes(Qt::red));
    addSource(QStringLiteral("Zuletzt"), 2002, QString(), pngBytes(Qt::blue));
    open();
    choose(QStringLiteral("P%1").arg(plain));
    bool stillOpen = false;
    QTimer::singleShot(0, [&] {
        auto *gallery = qobject_cast<FrmLiteraturGallery *>(QApplication::activeModalWidget());
        ASSERT_NE(gallery, nullptr);
        QLabel *cover = gallery->Thumbnail(1);
        // Makes sure that the place left of the middle really shows Anfang before it is clicked.
        ASSERT_EQ(cover->property("tag").toString(), QStringLiteral("P%1").arg(a));
        // The position is given in the gallery's coordinates and not sent to the label, so the
        // second click meets whatever stands at that spot after the first has moved the covers.
        testing_support::doubleClickAt(gallery, cover->mapTo(gallery, cover->rect().center()));
        stillOpen = gallery->isVisible();
        // If the double click did not close the gallery, it is closed here, because otherwise
        // click() below would never return. The value noted before still lets the case fail.
        if (stillOpen)
            gallery->close();
    });
    click("cmdGallery");
    EXPECT_FALSE(stillOpen);
    EXPECT_EQ(window->CurrentLiteratur().id(), a);
    EXPECT_EQ(shownTitle(), QStringLiteral("Anfang"));
}

// Drives the gallery directly with recipes and not through the manager. It is shown without being
// modal, so the checks run in line and need no timer.
TEST_F(LiteratureWindow, TheRecipeGalleryWidensNarrowsAndHandsBackTheChoice)
{
    exec(QStringLiteral("DELETE FROM T_REZ_KOPF"));
    exec(QStringLiteral("DELETE FROM T_BLOB WHERE IDType=5"));
    std::vector<literature::GalleryEntry> items;
    for (int id = 1; id <= 12; ++id) {
        exec(QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle,FlagDeleted) VALUES "
                            "(%1,'Rezept %1',0)")
                 .arg(id));
        // Every third recipe has no picture.
        if (id % 3 != 0) {
            // Written through a recordset because the picture is binary and does not fit into a
            // statement text. Type 5 marks the recipe pictures, cleared above, and IDReference
            // ties the picture to its recipe.
            auto rs
                = db().OpenRecordset(QStringLiteral("SELECT * FROM T_BLOB"), dao::dbOpenDynaset);
            rs->AddNew();
            rs->Fields(QStringLiteral("ID")).setValue(1000 + id);
            rs->Fields(QStringLiteral("IDReference")).setValue(id);
            rs->Fields(QStringLiteral("IDType")).setValue(5);
            rs->Fields(QStringLiteral("IDNum")).setValue(1);
            rs->Fields(QStringLiteral("Property")).setValue(0);
            rs->Fields(QStringLiteral("Blob")).setValue(pngBytes(Qt::darkGreen, {80, 40}));
            rs->Update();
        }
        items.push_back({QStringLiteral("R%1").arg(id), QStringLiteral("Rezept %1").arg(id)});
    }
    FrmLiteraturGallery gallery;
    gallery.SetRezepte(items);
    gallery.setSelectedKey(QStringLiteral("R5"));
    gallery.setSelectedKey(QStringLiteral("R99")); // unknown: nothing changes
    // Positions count from 1 in the list as given: R5 is the fifth entry. The unknown key before
    // it left this unchanged.
    EXPECT_EQ(gallery.Position(), 5);
    EXPECT_TRUE(gallery.Slots().empty()); // nothing is read while hidden
    gallery.show();
    QApplication::processEvents();
    QStringList keys;
    for (const auto &slot : gallery.Slots())
        keys << (slot.empty() ? QStringLiteral("-") : slot.key);
    // R6 and R9 have no picture and are skipped, so R5 and R7 are neighbours. R7 in the middle is
    // the fifth recipe with a picture, after 1, 2, 4 and 5, and the info line names it.
    EXPECT_EQ(keys, QStringList({"R4", "R5", "R7", "R8", "R10"}));
    EXPECT_FALSE(gallery.findChild<QLabel *>(QStringLiteral("lblRating"))->isVisible());
    EXPECT_EQ(
        gallery.findChild<QLabel *>(QStringLiteral("lblInfo"))->text(), QStringLiteral("Rezept 7"));
    const int fiveWide = gallery.Thumbnail(0)->width();

    auto *slider = gallery.findChild<QSlider *>(QStringLiteral("Slider"));
    // The slider gives the number of thumbnails on either side of the middle: 4 makes 2 x 4 + 1 =
    // 9, and 1 makes 3. More of them share the width, so the single one gets narrower.
    slider->setValue(4);
    EXPECT_EQ(gallery.ThumbnailCount(), 9);
    EXPECT_EQ(slider->toolTip(), QStringLiteral("9 / 4"));
    EXPECT_TRUE(gallery.Thumbnail(8)->isVisible() || gallery.Slots()[8].empty());
    EXPECT_LT(gallery.Thumbnail(0)->width(), fiveWide);
    slider->setValue(1);
    EXPECT_EQ(gallery.ThumbnailCount(), 3);
    EXPECT_FALSE(gallery.Thumbnail(3)->isVisible());
    // Scrolling back and forth decodes nothing again.
    const int decoded = gallery.Cache().Decodes();
    gallery.setSelectedKey(QStringLiteral("R1"));
    gallery.setSelectedKey(QStringLiteral("R5"));
    // The first trip to R1 and back may still decode up to two pictures; the second visit to R1
    // must find everything in the cache.
    EXPECT_LE(gallery.Cache().Decodes(), decoded + 2);
    const int again = gallery.Cache().Decodes();
    gallery.setSelectedKey(QStringLiteral("R1"));
    EXPECT_EQ(gallery.Cache().Decodes(), again);

    // Never smaller than three slider widths and 3000 twips.
    gallery.resize(10, 10);
    EXPECT_GE(gallery.width(), gallery.minimumWidth());
    EXPECT_GT(gallery.minimumHeight(), 100);

    // A click picks and centres; the close box hands back nothing.
    gallery.Images_Click(2);
    EXPECT_EQ(gallery.SelectedKey(), QStringLiteral("R2"));
    EXPECT_EQ(gallery.Position(), 2);
    gallery.close();
    // Closing drops even the key that was picked by the click, so a caller can tell a closed
    // gallery from a choice.
    EXPECT_EQ(gallery.SelectedKey(), QString());
}

// Pictures of the windows for a look by eye: skipped unless TELLARON_SCREENSHOTS names a
// folder. Run under a real display with "-platform xcb" (and QT_SCALE_FACTOR=2 for 200 %).
TEST_F(LiteratureWindow, Screenshots)
{
    const QString folder = qEnvironmentVariable("TELLARON_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "set TELLARON_SCREENSHOTS to a folder to take the pictures";
    addAddress(20, QStringLiteral("Müller, Hans"), ClAddress::Authors);
    addAddress(30, QStringLiteral("Kochbuchverlag"), ClAddress::Publishers);
    const QColor colours[] = {Qt::darkRed, Qt::darkBlue, Qt::darkGreen, Qt::darkYellow};
    qint32 shown = 0;
    for (int i = 0; i < 8; ++i) {
        // The last three get an issue number, so the tree shows entries with and without one; the
        // four colours repeat.
        const qint32 id = addSource(QStringLiteral("Omas Küche %1").arg(i + 1), 1990 + i,
            i >= 5 ? QString::number(i) : QString(), pngBytes(colours[i % 4], {300, 420}), 30);
        if (i == 2)
            shown = id;
    }
    // Fields that addSource does not set are written with SQL, before the window opens and reads
    // them.
    exec(QStringLiteral("UPDATE T_LITERATUR SET Rating=4, AutorID=20, Lagerort='Regal 3', "
                        "EAN='9783806848328' WHERE QuelleID=%1")
             .arg(shown));
    exec(QStringLiteral("INSERT INTO T_LITERATUR_Cat_Ndx (ID,CatID,CatPrimary) VALUES "
                        "(%1,2,True)")
             .arg(shown));
    open();
    window->resize(TwipsToPixels(13500), 560);
    choose(QStringLiteral("P%1").arg(shown));
    const QString suffix = qEnvironmentVariable("QT_SCALE_FACTOR") == u"2" ? QStringLiteral("-200")
                                                                           : QStringLiteral("-100");
    // Several rounds, because handling one batch of events can queue further layout and paint
    // events that the picture should include.
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    window->grab().save(
        folder + QStringLiteral("/literature-window") + suffix + QStringLiteral(".png"));
    // The delay gives the modal gallery time to appear before it is grabbed; it must also be
    // closed here, or the click below would not return.
    QTimer::singleShot(200, [&] {
        auto *gallery = qobject_cast<FrmLiteraturGallery *>(QApplication::activeModalWidget());
        ASSERT_NE(gallery, nullptr);
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
        gallery->grab().save(
            folder + QStringLiteral("/literature-gallery") + suffix + QStringLiteral(".png"));
        gallery->close();
    });
    click("cmdGallery");
}

// ---- table of contents and tree picker ------------------------------------------------------

class ContentsWindow : public LiteratureWindow {
protected:
    // The contents window goes first, since the base class closes the database.
    void TearDown() override
    {
        delete contents;
        LiteratureWindow::TearDown();
    }
    using Contents = literature::ui::FrmLiteraturInhaltsverzeichnis;
    // The window as "Inhalt" opens it for one source.
    Contents *openContents(qint32 quelleId, qint32 verlagId)
    {
        // Any window from an earlier call is replaced, so a second call reads everything from the
        // database again. Source and publisher are set before ExpandAll and show. A source id of 0
        // lists every source.
        delete contents;
        contents = new Contents;
        contents->setOptRezDetails(true);
        contents->QuelleID = quelleId;
        contents->setVerlagID(verlagId);
        contents->ExpandAll();
        contents->show();
        QApplication::processEvents();
        return contents;
    }
    // Does for the contents window what ctl() does for the manager; both have controls with the
    // same names, such as tbTitle and lbLiteratur.
    template<typename T> T *cc(const char *name)
    {
        T *c = contents->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    QTreeWidget *contentsTree() { return cc<QTreeWidget>("lbLiteratur"); }
    void clickNode(const QString &key)
    {
        QTreeWidgetItem *item = fill::TreeWidgetSink::findKey(contentsTree(), key);
        ASSERT_NE(item, nullptr) << key.toStdString();
        // Setting the node that is already current sends no signal and so loads nothing; where
        // that matters, a case uses a mouse click instead.
        contentsTree()->setCurrentItem(item);
        QApplication::processEvents();
    }
    // Selects an entry by id in a box of the contents window. It hides the base class's choose()
    // for tree keys, so cases here select nodes with clickNode().
    void choose(const char *name, qint32 id)
    {
        auto *combo = cc<QComboBox>(name);
        const int index = combo->findData(id);
        ASSERT_GE(index, 0) << name << " " << id;
        combo->setCurrentIndex(index);
    }
    // The labels of the recipes below a source, in the order of the tree. A missing source node
    // gives an empty list, so the comparison fails and shows it.
    QStringList recipeNodes(qint32 quelleId)
    {
        QStringList out;
        if (QTreeWidgetItem *source = contents->SourceNode(quelleId))
            for (int i = 0; i < source->childCount(); ++i)
                out << source->child(i)->text(0);
        return out;
    }

    // Turns null by itself if the window is destroyed elsewhere, so the delete in TearDown and
    // openContents stays valid.
    QPointer<Contents> contents;
};

// Captures three recipes for one issue in a row and checks what is stored, what the next recipe
// takes over from the last, and that a reopened window shows and updates the same recipes.
TEST_F(ContentsWindow, RecipesCapturedForAMagazineAreStoredAndShownAgain)
{
    addAddress(30, QStringLiteral("Zeitschriftenverlag"), ClAddress::Publishers);
    const qint32 magazine
        = addSource(QStringLiteral("Kochen heute"), 1998, QStringLiteral("3"), QByteArray(), 30);
    // With these two flags set, category 6 is offered as an origin, and the case picks it in
    // tbHerkunft.
    exec(QStringLiteral("UPDATE T_CAT SET LaenderCode=-1, ErfassungsFlag=-1 WHERE ID=6"));
    const qint32 units = GlobalRecipeUnits() ? GlobalRecipeUnits()->Count() : 0;
    ASSERT_GT(units, 0);
    const qint32 unit = GlobalRecipeUnits()->id(1);
    // MIN over an empty table gives a null value, which becomes 0; the steps with a cookbook are
    // then left out.
    const qint32 book = number(QStringLiteral("SELECT MIN(ID) FROM T_BUCH"));
    openContents(magazine, 30);
    EXPECT_TRUE(cc<QCheckBox>("OptRezDetails")->isChecked());
    // A recipe needs a source to belong to, so New stays off until a source node is chosen, and
    // the frame until New is clicked.
    EXPECT_FALSE(cc<QWidget>("FrameRezept")->isEnabled());
    EXPECT_FALSE(cc<QPushButton>("cmdNeu")->isEnabled());
    ASSERT_NE(contents->SourceNode(magazine), nullptr);
    clickNode(fill::TreeWidgetSink::keyOf(contents->SourceNode(magazine)));
    EXPECT_TRUE(cc<QPushButton>("cmdNeu")->isEnabled());

    ScriptedAnswerer user;
    const QStringList titles {"Apfelkuchen", "Birnentarte", "Zwetschgendatschi"};
    for (int i = 0; i < titles.size(); ++i) {
        cc<QPushButton>("cmdNeu")->click();
        EXPECT_TRUE(cc<QWidget>("FrameRezept")->isEnabled());
        cc<QLineEdit>("tbTitle")->setText(titles[i]);
        cc<QLineEdit>("tbQuelleSeite")->setText(QString::number(12 + i));
        // The shared fields are filled in for the first recipe alone; the two after it get just
        // title, page and second category, so their other values must have been kept.
        if (i == 0) {
            // A fraction is refused, not cut to a whole number.
            cc<QLineEdit>("tbMenge")->setText(QStringLiteral("2,5"));
            choose("lbCategory_0", 1);
            user.answer(vbOK);
            EXPECT_FALSE(contents->cmdOK_Click());
            EXPECT_TRUE(user.last().text.contains(QStringLiteral("ganze Zahl")));
            // The refused OK has stored nothing, not even a recipe without its yield.
            EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE "
                                            "RezQuelleID=%1")
                                 .arg(magazine)),
                0);
            cc<QLineEdit>("tbMenge")->setText(QStringLiteral("4"));
            choose("lbEinheit", unit);
            choose("tbHerkunft", 6);
            if (book > 0)
                choose("lbKochbuch", book);
            cc<QTextEdit>("tbNotizen")->setPlainText(QStringLiteral("Aus dem Märzheft"));
        }
        // The second category differs each time: 2, 3 and 4.
        choose("lbCategory_1", 2 + i);
        ASSERT_TRUE(contents->cmdOK_Click());
    }
    // The page stands in front of the title, filled with blanks to five places.
    EXPECT_EQ(recipeNodes(magazine),
        QStringList({"   12 - Apfelkuchen", "   13 - Birnentarte", "   14 - Zwetschgendatschi"}));
    // Page, yield, unit, origin and main category stayed for the series.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE RezQuelleID=%1 AND "
                                   "RezYield=4 AND RezYieldEinh=%2 AND RezHerkunft=6 AND "
                                   "Generic<>0 AND FlagDeleted=0")
                        .arg(magazine)
                        .arg(unit))
                  .toInt(),
        3);
    const qint32 third
        = number(QStringLiteral("SELECT ID FROM T_REZ_KOPF WHERE RezTitle='Zwetschgendatschi'"));
    // Two rows: the main category kept from the first recipe and the second one chosen for this
    // recipe.
    EXPECT_EQ(
        value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_CAT_NDX WHERE ID=%1").arg(third)).toInt(),
        2);
    // The third recipe was entered with page 12 + 2, and the page is stored as text.
    EXPECT_EQ(value(QStringLiteral("SELECT RezQuellePage FROM T_REZ_KOPF WHERE ID=%1").arg(third))
                  .toString(),
        "14");

    // Opened again: the captured recipes are there and show what was typed.
    openContents(magazine, 30);
    EXPECT_EQ(recipeNodes(magazine),
        QStringList({"   12 - Apfelkuchen", "   13 - Birnentarte", "   14 - Zwetschgendatschi"}));
    const qint32 first
        = number(QStringLiteral("SELECT ID FROM T_REZ_KOPF WHERE RezTitle='Apfelkuchen'"));
    clickNode(QStringLiteral("R%1").arg(first));
    EXPECT_EQ(contents->CurrentRecipeID(), first);
    EXPECT_TRUE(cc<QWidget>("FrameRezept")->isEnabled());
    EXPECT_FALSE(cc<QLabel>("lblNotGeneric")->isVisible());
    EXPECT_EQ(cc<QLineEdit>("tbTitle")->text(), "Apfelkuchen");
    EXPECT_EQ(cc<QLineEdit>("tbQuelleSeite")->text(), "12");
    EXPECT_EQ(cc<QLineEdit>("tbMenge")->text(), "4");
    EXPECT_EQ(cc<QComboBox>("lbEinheit")->currentData().toInt(), unit);
    EXPECT_EQ(cc<QComboBox>("tbHerkunft")->currentData().toInt(), 6);
    EXPECT_EQ(cc<QComboBox>("lbCategory_0")->currentData().toInt(), 1);
    EXPECT_EQ(cc<QComboBox>("lbCategory_1")->currentData().toInt(), 2);
    if (book > 0) {
        EXPECT_EQ(cc<QComboBox>("lbKochbuch")->currentData().toInt(), book);
    }
    EXPECT_EQ(cc<QTextEdit>("tbNotizen")->toPlainText(), QStringLiteral("Aus dem Märzheft"));

    // Changed and saved: the same recipe, renamed in the tree.
    cc<QLineEdit>("tbTitle")->setText(QStringLiteral("Apfelkuchen vom Blech"));
    ASSERT_TRUE(contents->cmdOK_Click());
    // Still three recipes, so the change went into the existing one and did not add a fourth.
    EXPECT_EQ(
        number(
            QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE RezQuelleID=%1").arg(magazine)),
        3);
    EXPECT_EQ(
        fill::TreeWidgetSink::findKey(contentsTree(), QStringLiteral("R%1").arg(first))->text(0),
        "   12 - Apfelkuchen vom Blech");
}

// A recipe with Generic = 0 is a full one, in contrast to those captured in this window. It can be
// looked at here but not edited or saved. Printing and export are checked on the same list, and
// once more on an empty one.
TEST_F(ContentsWindow, AFullRecipeIsShownReadOnly)
{
    const qint32 source = addSource(QStringLiteral("Backbuch"), 2001);
    exec(QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle,RezQuelleID,RezQuellePage,Generic,"
                        "FlagDeleted,Template) VALUES (9001,'Hefezopf',%1,'',0,0,0)")
             .arg(source));
    exec(QStringLiteral("INSERT INTO T_REZ_CAT_NDX (ID,CatID,CatPrimary,[No]) VALUES "
                        "(9001,3,True,1)"));
    openContents(source, 0);
    clickNode(QStringLiteral("R9001"));
    EXPECT_TRUE(cc<QLabel>("lblNotGeneric")->isVisible());
    EXPECT_FALSE(cc<QWidget>("FrameRezept")->isEnabled());
    EXPECT_EQ(cc<QLineEdit>("tbTitle")->text(), "Hefezopf");
    // OK refuses as well, even when called directly past the disabled frame, and the recipe stays
    // a full one.
    EXPECT_FALSE(contents->cmdOK_Click());
    EXPECT_EQ(value(QStringLiteral("SELECT Generic FROM T_REZ_KOPF WHERE ID=9001")).toInt(), 0);
    // "Neu" empties the frame; a mouse click on the node that is still current loads it again.
    cc<QPushButton>("cmdNeu")->click();
    EXPECT_TRUE(cc<QLineEdit>("tbTitle")->text().isEmpty());
    QTreeWidgetItem *full = fill::TreeWidgetSink::findKey(contentsTree(), QStringLiteral("R9001"));
    // The node never stopped being current, so no change of selection can trigger the loading; the
    // click itself has to.
    ASSERT_EQ(contentsTree()->currentItem(), full);
    testing_support::clickAt(
        contentsTree()->viewport(), contentsTree()->visualItemRect(full).center());
    EXPECT_EQ(cc<QLineEdit>("tbTitle")->text(), "Hefezopf");
    EXPECT_TRUE(cc<QLabel>("lblNotGeneric")->isVisible());

    // Printed on a machine without a print system: the PDF file printer asks for its file.
    const testing_support::OnlyPdfPrinter noPrintSystem;
    {
        ScriptedAnswerer user;
        const QString pdf = path(QStringLiteral("inhalt.pdf"));
        user.answerText(pdf);
        cc<QPushButton>("cmdPrint")->click();
        EXPECT_EQ(user.last().kind, QuestionKind::SaveFile);
        const QString text = PdfText(pdf);
        EXPECT_TRUE(text.contains(QStringLiteral("Backbuch"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Hefezopf"))) << text.toStdString();
    }

    // Without a program for spreadsheets the table is kept where the user says, not in the
    // program's temporary folder, and the message names the file.
    {
        // A hook that gives false plays a computer where no program opens the file.
        exporting::exportHooks().OpenDocument = [](const QString &) { return false; };
        ScriptedAnswerer user;
        const QString kept = path(QStringLiteral("inhalt.xlsx"));
        user.answerText(kept).answer(vbOK);
        cc<QPushButton>("cmdExport")->click();
        // First the question where to keep the file, then the message that names it.
        ASSERT_EQ(user.asked().size(), 2);
        EXPECT_EQ(user.asked().first().kind, QuestionKind::SaveFile);
        EXPECT_TRUE(user.asked().first().defaultValue.startsWith(
            QDir::toNativeSeparators(QDir::homePath())));
        EXPECT_TRUE(user.asked().first().defaultValue.endsWith(QStringLiteral(".xlsx")));
        EXPECT_TRUE(QFile::exists(kept));
        EXPECT_TRUE(user.last().text.contains(QDir::toNativeSeparators(kept)));
        // The hook is global and TearDown does not reset it, so it is put back before the rest of
        // the case runs.
        exporting::exportHooks() = exporting::ExportHooks {};
    }

    // An empty list prints and exports nothing and says so.
    exec(QStringLiteral("DELETE FROM T_LITERATUR"));
    // With source 0 the window lists every source, and after the deletion there is none.
    openContents(0, 0);
    ScriptedAnswerer user;
    // One OK for each of the two buttons.
    user.answer(vbOK).answer(vbOK);
    cc<QPushButton>("cmdPrint")->click();
    cc<QPushButton>("cmdExport")->click();
    EXPECT_TRUE(user.last().text.contains(QStringLiteral("leer")));
}

// Checks the tree dialog first with sources, then with guests, and at last through the static
// call. SelectedID is -1 as long as nothing is chosen and again after Cancel.
TEST_F(ContentsWindow, ThePickerChoosesSourcesAndGuests)
{
    const qint32 a = addSource(QStringLiteral("Backbuch"), 2001);
    const qint32 b = addSource(QStringLiteral("Kochbuch"), 1999);
    literature::ui::FrmTreeSelect picker;
    picker.SetLiteratur(a);
    picker.show();
    auto *ok = picker.findChild<QPushButton *>(QStringLiteral("cmdOK"));
    auto *search = picker.findChild<QLineEdit *>(QStringLiteral("tbSearch"));
    auto *next = picker.findChild<QPushButton *>(QStringLiteral("cmdSearch"));
    // Shown selected is not chosen.
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_EQ(picker.SelectedID(), -1);
    EXPECT_FALSE(next->isEnabled());
    search->setText(QStringLiteral("koch"));
    EXPECT_TRUE(next->isEnabled());
    // Return in the search box has to start the search. The text "koch" finds "Kochbuch" without
    // regard to case, and a found node counts as chosen, so OK comes on.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(search, &enter);
    EXPECT_EQ(picker.SelectedID(), b);
    EXPECT_TRUE(ok->isEnabled());
    picker.findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
    EXPECT_EQ(picker.SelectedID(), -1);

    // Guests: an alias node gives its real address; the given guest is preselected.
    addAddress(15, QStringLiteral("Meier, Karl"), ClAddress::Guests);
    addAddress(20, QStringLiteral("Familie"), ClAddress::Guests);
    // The alias row 212 stands below address 20 and points to address 15. Its name is the same, so
    // the search meets it as a second hit.
    exec(QStringLiteral("INSERT INTO T_ADRESSE (ID,Name,AdrType,ParentID,AliasID) VALUES "
                        "(212,'Meier, Karl',4,20,15)"));
    literature::ui::FrmTreeSelect guests;
    guests.SetGaeste(15);
    EXPECT_FALSE(guests.findChild<QPushButton *>(QStringLiteral("cmdInhalt"))->isVisible());
    EXPECT_EQ(guests.windowTitle(), LoadResText(4604));
    // Unlike the source given to SetLiteratur, the guest handed in counts as chosen from the
    // start.
    EXPECT_EQ(guests.SelectedID(), 15);
    auto *guestTree = guests.findChild<QTreeWidget *>(QStringLiteral("lbTree"));
    QTreeWidgetItem *alias = fill::TreeWidgetSink::findKey(guestTree, QStringLiteral("T02A212"));
    ASSERT_NE(alias, nullptr);
    guests.lbTree_NodeClick(alias);
    // The node's own row is 212, but the dialog gives the address the alias stands for.
    EXPECT_EQ(guests.SelectedID(), 15);
    // The search reaches the alias, the second node of the same name, after the address.
    guests.lbTree_NodeClick(fill::TreeWidgetSink::findKey(guestTree, QStringLiteral("T02N15")));
    auto *guestSearch = guests.findChild<QLineEdit *>(QStringLiteral("tbSearch"));
    guestSearch->setText(QStringLiteral("meier"));
    guests.cmdSearch_Click();
    EXPECT_EQ(guestTree->currentItem(), alias);

    // The static way in: OK gives the real id, Cancel -1.
    QTimer::singleShot(0, [] {
        auto *dialog
            = qobject_cast<literature::ui::FrmTreeSelect *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->cmdOK_Click();
    });
    EXPECT_EQ(literature::ui::FrmTreeSelect::pickGuest(nullptr, 15), 15);
    QTimer::singleShot(0, [] {
        auto *dialog
            = qobject_cast<literature::ui::FrmTreeSelect *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->cmdCancel_Click();
    });
    EXPECT_EQ(literature::ui::FrmTreeSelect::pickGuest(nullptr, 15), -1);
}

TEST_F(ContentsWindow, AMagazinesIssuesStandInCountingOrder)
{
    addAddress(40, QStringLiteral("Kosmos"), ClAddress::Publishers);
    // The issues are stored in mixed order, and there are more than nine of them: neither the
    // order of entry nor a comparison as text, which puts 10 before 2, would give the expected
    // list.
    for (int issue : {10, 2, 12, 1, 11, 3, 9, 4, 8, 5, 7, 6})
        addSource(QStringLiteral("essen & trinken"), 2014, QString::number(issue), {}, 40);
    QStringList labels;
    for (int issue = 1; issue <= 12; ++issue)
        labels << QStringLiteral("2014/%1").arg(issue);
    // A missing parent gives an empty list, so the comparison fails with a message.
    const auto children = [](const QTreeWidgetItem *parent) {
        QStringList out;
        for (int i = 0; parent && i < parent->childCount(); ++i)
            out << parent->child(i)->text(0);
        return out;
    };

    // The literature manager and the tree picker: the issues under their title.
    open();
    EXPECT_EQ(children(tree()->topLevelItem(0)), labels);
    literature::ui::FrmTreeSelect picker;
    picker.SetLiteratur(-1);
    EXPECT_EQ(children(picker.findChild<QTreeWidget *>(QStringLiteral("lbTree"))->topLevelItem(0)),
        labels);

    // The literature list under its publisher, and on paper.
    openContents(0, 0);
    QStringList listed;
    for (const QString &label : labels)
        listed << QStringLiteral("essen & trinken, ") + label;
    // Without a title node of their own the issues carry the title: "essen & trinken, 2014/1" and
    // so on, directly under the publisher.
    EXPECT_EQ(children(contentsTree()->topLevelItem(0)), listed);
    const testing_support::OnlyPdfPrinter noPrintSystem;
    ScriptedAnswerer user;
    const QString pdf = path(QStringLiteral("liste.pdf"));
    user.answerText(pdf);
    cc<QPushButton>("cmdPrint")->click();
    QStringList printed;
    for (const QString &line : PdfText(pdf).split(u'\n'))
        if (line.trimmed().startsWith(QStringLiteral("Ausgabe: ")))
            printed << line.trimmed().section(QStringLiteral(", "), 1);
    EXPECT_EQ(printed,
        QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"})); // 12 in full
}

TEST_F(ContentsWindow, ContentsScreenshots)
{
    const QString folder = qEnvironmentVariable("TELLARON_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "set TELLARON_SCREENSHOTS to a folder to take the pictures";
    addAddress(30, QStringLiteral("Zeitschriftenverlag"), ClAddress::Publishers);
    const qint32 magazine
        = addSource(QStringLiteral("Kochen heute"), 1998, QStringLiteral("3"), QByteArray(), 30);
    // Generic is -1, so these count as captured recipes and the frame can be edited; the pages run
    // from 12 to 14.
    for (int i = 0; i < 3; ++i)
        exec(
            QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle,RezQuelleID,RezQuellePage,"
                           "Generic,FlagDeleted,Template,RezYield) VALUES (%1,%2,%3,'%4',-1,0,0,4)")
                .arg(9100 + i)
                .arg(dao::SqlQuote(QStringList({"Apfelkuchen", "Birnentarte", "Zimtsterne"})[i]))
                .arg(magazine)
                .arg(12 + i));
    // Gives the recipe that is photographed a main category, so that box is not empty in the
    // picture.
    exec(QStringLiteral("INSERT INTO T_REZ_CAT_NDX (ID,CatID,CatPrimary,[No]) VALUES "
                        "(9100,1,True,1)"));
    openContents(magazine, 30);
    clickNode(QStringLiteral("R9100"));
    const QString suffix = qEnvironmentVariable("QT_SCALE_FACTOR") == u"2" ? QStringLiteral("-200")
                                                                           : QStringLiteral("-100");
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    contents->grab().save(
        folder + QStringLiteral("/contents-window") + suffix + QStringLiteral(".png"));
    literature::ui::FrmTreeSelect picker;
    picker.SetLiteratur(magazine);
    picker.show();
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    picker.grab().save(folder + QStringLiteral("/tree-picker") + suffix + QStringLiteral(".png"));
}

} // namespace
