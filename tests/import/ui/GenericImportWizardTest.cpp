// The reference import wizard walked as a user would: file, cookbooks, recipes, the run; the
// database read back.
#include "common/GoldenFile.h"
#include "common/ScriptedAnswerer.h"
#include "common/TestFiles.h"
#include "database/SchemaBuilder.h"
#include "import/ui/frmGenericImportWizard.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace import;
using namespace import::ui;
using testing_support::ScriptedAnswerer;

namespace {

// Drives the import wizard through its real widgets against a fresh database and checks both the
// texts shown and the rows stored. Each test gets its own temporary folder with a new work schema,
// one cookbook already present and a CSV file. A test puts a path into the file field and calls
// the lost-focus handler itself, since setting text by code moves no focus. Clicks on the forward
// button then lead from the file through cookbooks and recipes to the last page, where one more
// click runs the import. Widgets are found by object name, so renaming one in the form breaks the
// lookup here.
class GenericImportWizard : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = dao::CreateDatabase(dir.filePath(QStringLiteral("Wizard.db")));
        database::CreateWorkSchema(*db);
        // Spelled in lower case on purpose for the checks: the file's "Backen" has to be matched
        // to this row, and ID 5 is what the recipe links are counted by.
        db->Execute(QStringLiteral(
            "INSERT INTO T_BUCH (ID,BuchTitel,BuchBeschreib) VALUES (5,'backen','alt')"));
        csv = dir.filePath(QStringLiteral("regal.csv"));
        // No text mode, so the bytes of the fixture arrive unchanged. The file is closed, and its
        // data flushed, when f goes out of scope at the end of SetUp().
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(testing_support::readFixture(QStringLiteral("import/generic-shelf-1252.csv")));
    }

    template<typename T> T *child(QWidget *w, const char *name)
    {
        // ASSERT needs a function returning void, so a missing widget is reported with EXPECT and
        // its name, and the null pointer is returned.
        T *c = w->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    qint64 count(const QString &sql)
    {
        // Reads the first field of the first row, which suits SELECT COUNT(*); a query without
        // rows gives 0.
        auto rs = db->OpenRecordset(sql);
        return rs->EOF() ? 0 : rs->Fields(0).Value().toLongLong();
    }
    QStringList texts(QListWidget *list)
    {
        QStringList out;
        // A selected entry gets a trailing "*", so one list comparison covers text, order and
        // selection.
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text() + (list->item(i)->isSelected() ? "*" : "");
        return out;
    }

    // Members are destroyed in reverse order: the database goes before the folder that holds its
    // file is removed.
    QTemporaryDir dir;
    std::unique_ptr<dao::Database> db;
    QString csv;
};

} // namespace

TEST_F(GenericImportWizard, AUserImportsTheSelectedCookbooksRecipes)
{
    frmGenericImportWizard w(nullptr, db.get());
    auto *tabs = child<QTabWidget>(&w, "tbsOptions");
    auto *forward = child<QPushButton>(&w, "cmdForward");
    auto *file = child<QLineEdit>(&w, "tbFilename");
    EXPECT_FALSE(forward->isEnabled());
    // Pages beyond the first need a file read.
    tabs->setCurrentIndex(2);
    EXPECT_EQ(tabs->currentIndex(), 0);

    file->setText(csv);
    w.tbFilename_Lostfocus();
    ASSERT_TRUE(forward->isEnabled());
    forward->click();
    ASSERT_EQ(tabs->currentIndex(), 1);
    auto *books = child<QListWidget>(&w, "lbBook");
    // Every cookbook starts out selected. The last two names differ only by a leading blank and
    // stay separate entries. The numbers add up to 9 for 7 recipes, as a recipe can be in more
    // than one cookbook.
    EXPECT_EQ(texts(books),
        QStringList({"Basiskochbuch [bestehend] (2)*", "Backen [bestehend] (4)*",
            "Sonntag [neu] (2)*", " Sonntag [neu] (1)*"}));
    // Without "Sonntag" the onion tart (only in that cookbook) drops out.
    books->item(2)->setSelected(false);
    forward->click();
    ASSERT_EQ(tabs->currentIndex(), 2);
    auto *recipes = child<QListWidget>(&w, "lbrecipe");
    // Seven recipes less the onion tart leave six; the status label below names the one removed.
    EXPECT_EQ(recipes->count(), 6);
    EXPECT_EQ(child<QLabel>(&w, "lblBookStatus")->text(), "1 Rezepte durch Schritt 2 entfernt");
    recipes->item(5)->setSelected(false); // the pound cake
    forward->click();
    ASSERT_EQ(tabs->currentIndex(), 3);
    // This page only announces the run: 6 recipes less the pound cake are 5. The next click starts
    // the import.
    EXPECT_TRUE(child<QLabel>(&w, "lblLastInfo")->text().startsWith("5 Rezepte können nun"));
    forward->click();

    EXPECT_TRUE(w.Imported());
    EXPECT_EQ(w.Report().Imported, 5);
    EXPECT_TRUE(child<QLabel>(&w, "lblLastInfo")->text().contains("5 Rezepte wurden importiert."));
    // After the run the forward button is off, so the same wizard cannot import a second time.
    EXPECT_FALSE(forward->isEnabled());
    EXPECT_EQ(child<QPushButton>(&w, "cmdCancel")->text(), "Schließen");
    // Counted in the database as well, so the report's 5 is checked against stored rows.
    EXPECT_EQ(count("SELECT COUNT(*) FROM T_REZ_KOPF WHERE RezImportSource=7"), 5);
    EXPECT_EQ(count("SELECT COUNT(*) FROM T_REZ_KOPF WHERE RezTitle='Rührkuchen'"), 0);
    // The existing cookbook is used (letter case ignored); only the new ones of the taken
    // rows are made.
    EXPECT_EQ(count("SELECT COUNT(*) FROM T_BUCH"), 3);
    // Four recipes were listed under "Backen"; without the pound cake three remain, linked to the
    // row that was there before.
    EXPECT_EQ(count("SELECT COUNT(*) FROM T_REZ_KOCHBUCH WHERE BuchID=5"), 3);
    // The join finds the recipe only if its source entry exists and is linked, with the page
    // stored on the recipe itself.
    EXPECT_EQ(count("SELECT COUNT(*) FROM T_REZ_KOPF K, T_LITERATUR L WHERE "
                    "K.RezQuelleID=L.QuelleID AND K.RezQuellePage=44 AND K.RezTitle="
                    "'Streuselkuchen'"),
        1);
    // Finding the title by its umlaut shows that the file's Windows-1252 bytes were decoded
    // correctly.
    EXPECT_EQ(count("SELECT COUNT(*) FROM T_REZ_KOPF WHERE RezTitle='Käsesahnetorte'"), 1);
}

TEST_F(GenericImportWizard, AWrongFileSaysSoAndStaysOnTheFirstPage)
{
    const QString bad = dir.filePath(QStringLiteral("bad.csv"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A header of eight columns followed by a row with a single field.
    f.write("a,b,c,d,e,f,g,h\nx\n");
    // Closed before the wizard opens the file, so that the written text is really on disk.
    f.close();
    ScriptedAnswerer answers;
    // The answer has to be ready before the click below brings up the message.
    answers.answer(interaction::vbOK);
    frmGenericImportWizard w(nullptr, db.get());
    child<QLineEdit>(&w, "tbFilename")->setText(bad);
    w.tbFilename_Lostfocus();
    child<QPushButton>(&w, "cmdForward")->click();
    EXPECT_EQ(child<QTabWidget>(&w, "tbsOptions")->currentIndex(), 0);
    // Exactly one message: leaving the field and clicking forward must not both complain. The
    // assertion also guards first() on an empty list.
    ASSERT_EQ(answers.asked().size(), 1);
    EXPECT_EQ(
        answers.asked().first().text, "Die Datei scheint nicht das erwartete Format zu haben!");
    // Ctrl+Tab is refused too while no rows are held.
    QKeyEvent ctrlTab(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
    // sendEvent() delivers at once and does not take ownership, so an event on the stack is fine
    // here.
    QApplication::sendEvent(child<QLineEdit>(&w, "tbFilename"), &ctrlTab);
    EXPECT_EQ(child<QTabWidget>(&w, "tbsOptions")->currentIndex(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM T_REZ_KOPF"), 0);
}

// The 20-row shelf index imported twice as a user would: the second run adds the recipes again
// but no second set of categories, cookbooks, sources or publishers. With
// TELLARON_SCREENSHOT_DIR set, every page is saved as a picture.
TEST_F(GenericImportWizard, ImportingTheSameIndexTwiceMakesNoSecondSetOfCategories)
{
    const QString shelf = dir.filePath(QStringLiteral("regal20.csv"));
    QFile f(shelf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(testing_support::readFixture(QStringLiteral("import/generic-regal20.csv")));
    f.close();
    const QString folder = qEnvironmentVariable("TELLARON_SCREENSHOT_DIR");
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
    const auto shot = [&](QWidget &w, const char *name) {
        // Without the folder variable nothing is shown or saved, and the test checks the same
        // numbers.
        if (folder.isEmpty())
            return;
        // The window is shown and its pending events handled before the grab, so the picture has
        // the finished layout. At the default scale the first one is named 85-file-x1.png.
        w.show();
        QCoreApplication::processEvents();
        w.grab().save(QDir(folder).filePath(
            QStringLiteral("85-%1-x%2.png").arg(QString::fromLatin1(name), scale)));
    };
    const auto run = [&](bool withShots) {
        // Each run builds a new wizard, so the second knows of the first only through the
        // database.
        frmGenericImportWizard w(nullptr, db.get());
        child<QLineEdit>(&w, "tbFilename")->setText(shelf);
        child<QLineEdit>(&w, "tbQuelle")->setText(QStringLiteral("Küchenregal"));
        w.tbFilename_Lostfocus();
        if (withShots)
            shot(w, "file");
        auto *forward = child<QPushButton>(&w, "cmdForward");
        forward->click();
        if (withShots)
            shot(w, "cookbooks");
        forward->click();
        if (withShots)
            shot(w, "recipes");
        // Two clicks: the first leads from the recipes to the last page, the second runs the
        // import.
        forward->click();
        forward->click();
        if (withShots)
            shot(w, "result");
        EXPECT_EQ(w.Report().Imported, 20) << w.Report().Summary().toStdString();
    };
    run(true);
    const QStringList tables = {QStringLiteral("T_CAT"), QStringLiteral("T_BUCH"),
        QStringLiteral("T_LITERATUR"), QStringLiteral("T_ADRESSE")};
    QList<qint64> first;
    for (const QString &t : tables)
        first << count(QStringLiteral("SELECT COUNT(*) FROM ") + t);
    // Fixed numbers, in the order of the tables above. Without them, a first run that created
    // nothing would let the comparison after the second run pass.
    EXPECT_EQ(first, QList<qint64>({6, 3, 3, 5}));
    run(false);
    for (qsizetype i = 0; i < tables.size(); ++i)
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ") + tables[i]), first[i])
            << tables[i].toStdString();
    // Recipes, unlike the four tables above, do double: 20 from each run.
    EXPECT_EQ(count("SELECT COUNT(*) FROM T_REZ_KOPF WHERE RezImportSource=7"), 40);
    // One lentil soup per run, each with its page and a linked source.
    EXPECT_EQ(count("SELECT COUNT(*) FROM T_REZ_KOPF WHERE RezTitle='Linsensuppe' AND "
                    "RezQuellePage='28' AND RezQuelleID>0"),
        2);
}

// A magazine index as a cook keeps it: every row lands on its own issue and page, and what
// could not be read as written is named in the end report.
TEST_F(GenericImportWizard, AMagazineIndexLandsOnTheRightIssueAndPage)
{
    const QString index = dir.filePath(QStringLiteral("zeitschriften.csv"));
    testing_support::writeFile(
        index, testing_support::readFixture(QStringLiteral("import/generic-magazine-1252.csv")));
    frmGenericImportWizard w(nullptr, db.get());
    child<QLineEdit>(&w, "tbFilename")->setText(index);
    w.tbFilename_Lostfocus();
    auto *forward = child<QPushButton>(&w, "cmdForward");
    // Three clicks move from page 0 to page 3, the fourth imports. Nothing is deselected on the
    // way.
    for (int page = 0; page < 4; ++page)
        forward->click();
    ASSERT_TRUE(w.Imported());
    EXPECT_EQ(w.Report().Imported, 5) << w.Report().Summary().toStdString();
    // Gives page, title, issue and source ID for a recipe title, or an empty list if no recipe
    // with a linked source matches. The sizes are therefore asserted before at() is used.
    const auto source = [&](const char *title) {
        auto rs = db->OpenRecordset(QStringLiteral("SELECT K.RezQuellePage,L.Title,L.AusgabeNr,"
                                                   "L.QuelleID FROM T_REZ_KOPF K, T_LITERATUR L "
                                                   "WHERE K.RezQuelleID=L.QuelleID AND K.RezTitle=")
            + dao::SqlQuote(QString::fromUtf8(title)));
        if (rs->EOF())
            return QStringList();
        QStringList out;
        for (int i = 0; i < 4; ++i)
            out << rs->Fields(i).Value().toString();
        return out;
    };
    const QStringList rouladen = source("Rinderrouladen");
    const QStringList strudel = source("Apfelstrudel");
    const QStringList onion = source("Zwiebelkuchen");
    ASSERT_EQ(rouladen.size(), 4);
    ASSERT_EQ(strudel.size(), 4);
    ASSERT_EQ(onion.size(), 4);
    // The source ID is left out, as its value is not fixed. "Heft 3/1999" has 11 characters and
    // the column shows the first 10, so the last digit is missing.
    EXPECT_EQ(rouladen.mid(0, 3), QStringList({"12", "essen & trinken", "Heft 3/199"}));
    // The title keeps its semicolon although the file also separates fields with semicolons. No
    // size check is needed, as mid() on an empty list gives an empty list.
    EXPECT_EQ(source("Käsespätzle").mid(0, 2), QStringList({"7", "Lecker; Backen & mehr"}));
    // Heft 3/1998 and Heft 3/1999 both read "Heft 3/199" in the column, yet stay two entries.
    EXPECT_EQ(strudel.at(0), "33");
    EXPECT_NE(strudel.at(3), rouladen.at(3));
    // The onion tart shares its issue with the roulades, so both must point to one source entry
    // and not to two equal ones.
    EXPECT_EQ(onion.at(3), rouladen.at(3));
    // The note keeps the issue in full, which is how the two entries cut to the same text can
    // still be told apart.
    EXPECT_EQ(count("SELECT COUNT(*) FROM T_LITERATUR WHERE Notiz='Ausgabe: Heft 3/1999' AND "
                    "QuelleID="
                  + strudel.at(3)),
        1);
    const QString report = child<QLabel>(&w, "lblLastInfo")->text();
    // The unreadable row is quoted whole with its line number, so the user can find it in the
    // file.
    EXPECT_TRUE(report.contains(
        "Zeile 3: Kaputte Zeile;;;;Dessert;;Zeitschriften;essen & trinken;20;;Heft 3/1998"))
        << report.toStdString();
    // This recipe is imported all the same, as its source was found above; the report just quotes
    // the text that could not be used.
    EXPECT_TRUE(report.contains("Zeile 6: Zwiebelkuchen (\"ca. Mitte\")")) << report.toStdString();
}

// A long end report (every title of sixty rows cut) scrolls inside the page: the window does
// not grow past the screen, and its buttons stay in reach.
TEST_F(GenericImportWizard, ALongEndReportScrollsInsideTheWindow)
{
    QString text = QStringLiteral("Titel;Karte;Eltern;Quelle;Haupt;Unter;Kochbuch\n");
    // For two-digit numbers the phrase has 29 characters with its final blank, and 6 times 29 is
    // 174. One-digit numbers give 6 times 28, or 168, so each title is longer than the 128 kept.
    for (int i = 1; i <= 60; ++i)
        text += QStringLiteral("Langer Rezepttitel Nummer %1 ").arg(i).repeated(6)
            + QStringLiteral(";;;;;;\n");
    // Writes over the file from SetUp(); Truncate drops its old contents.
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
    f.close();
    frmGenericImportWizard w(nullptr, db.get());
    // Shown before the import, so the long report arrives in a visible window that could grow with
    // it.
    w.show();
    child<QLineEdit>(&w, "tbFilename")->setText(csv);
    w.tbFilename_Lostfocus();
    auto *forward = child<QPushButton>(&w, "cmdForward");
    for (int page = 0; page < 4; ++page)
        forward->click();
    // Lets the layout react to the new label text before the heights are measured.
    QCoreApplication::processEvents();
    ASSERT_EQ(w.Report().Imported, 60);
    EXPECT_EQ(w.Report().Shortened.size(), 60);
    auto *report = child<QLabel>(&w, "lblLastInfo");
    EXPECT_TRUE(report->text().contains(QStringLiteral("Zeile 61, Titel: auf 128 von 174")))
        << report->text().toStdString();
    // The minimum height is checked as well as the actual one: a layout that demanded room for the
    // whole report would force the window to grow.
    EXPECT_LT(w.minimumSizeHint().height(), 600);
    EXPECT_LT(w.height(), 600);
}
