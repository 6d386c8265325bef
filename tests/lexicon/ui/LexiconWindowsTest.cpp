// The term picker and the level picker on a database made from the template (its additives,
// vitamins, minerals, levels and foods), driven as a user does: search, click, choose, cancel.
#include "common/AppContext.h"
#include "common/ScriptedAnswerer.h"
#include "common/ui/FillSinkWidgets.h"
#include "database/DatabaseTemplate.h"
#include "exchange/clsZIP.h"
#include "lexicon/LexNodeKey.h"
#include "lexicon/ui/FrmLexSelect.h"
#include "lexicon/ui/FrmLexiHierarchie.h"
#include "platform/dao/Dao.h"
#include "shell/ui/ShellIcons.h"
#include "ui_FrmLexSelect.h"
#include "ui_FrmLexiHierarchie.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace lexicon;
using namespace lexicon::ui;
using testing_support::ScriptedAnswerer;

namespace {

class LexiconWindows : public ::testing::Test {
protected:
    // One database for the suite: the windows only read it.
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        QDir().mkpath(dir->filePath(QStringLiteral("tmp")));
        appContext().TempFolder = dir->filePath(QStringLiteral("tmp")) + u'/';
        exchange::registerZipArchive();
        QString target = dir->filePath(QStringLiteral("lexikon.db"));
        {
            ScriptedAnswerer quiet;
            ASSERT_TRUE(database::CreateDatabaseFromTemplate(target, false, QString(), false,
                QStringLiteral("Test"), QStringLiteral(TELLARON_INIT_DIR)));
        }
        db = dao::OpenDatabase(target).release();
    }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
        delete dir;
        dir = nullptr;
    }
    static QStringList texts(QTreeWidget *tree, QTreeWidgetItem *parent = nullptr)
    {
        QStringList out;
        const int n = parent ? parent->childCount() : tree->topLevelItemCount();
        for (int i = 0; i < n; ++i)
            out << (parent ? parent->child(i) : tree->topLevelItem(i))->text(0);
        return out;
    }
    static QStringList keys(QTreeWidget *tree, QTreeWidgetItem *parent = nullptr)
    {
        QStringList out;
        const int n = parent ? parent->childCount() : tree->topLevelItemCount();
        for (int i = 0; i < n; ++i)
            out << fill::TreeWidgetSink::keyOf(parent ? parent->child(i) : tree->topLevelItem(i));
        return out;
    }
    static void click(QTreeWidget *tree, const QString &key)
    {
        QTreeWidgetItem *item = fill::TreeWidgetSink::findKey(tree, key);
        ASSERT_NE(item, nullptr) << key.toStdString();
        tree->setCurrentItem(item);
        emit tree->itemClicked(item, 0);
    }
    static void pressEnter(QWidget *w)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    }

    static inline QTemporaryDir *dir = nullptr;
    static inline dao::Database *db = nullptr;
};

TEST_F(LexiconWindows, TermPickerFindsAnAdditiveByENumberAndAFoodByName)
{
    FrmLexSelect picker(nullptr, db);
    picker.SearchItem(QStringLiteral("e300"));
    // The search ran before the window showed, on the search tab, the term in capitals.
    EXPECT_EQ(picker.ui->TabStrip->currentIndex(), 1);
    EXPECT_EQ(picker.ui->tbSuchbegriff->text(), QStringLiteral("E300"));
    EXPECT_EQ(texts(picker.ui->lbErg), QStringList {"Zusatzstoffe (1)"});
    QTreeWidgetItem *folder = picker.ui->lbErg->topLevelItem(0);
    ASSERT_EQ(folder->childCount(), 1);
    EXPECT_FALSE(picker.ui->cmdshow->isEnabled());
    click(picker.ui->lbErg, QStringLiteral("T1"));
    EXPECT_FALSE(picker.ui->cmdshow->isEnabled());
    const QString hit = fill::TreeWidgetSink::keyOf(folder->child(0));
    click(picker.ui->lbErg, hit);
    EXPECT_TRUE(picker.ui->cmdshow->isEnabled());
    pressEnter(picker.ui->lbErg);
    EXPECT_TRUE(picker.ResultChosen);
    const LexNodeKeyParts parts = ParseLexNodeKey(picker.ResultKey);
    EXPECT_EQ(parts.area, 1);
    EXPECT_EQ(parts.kind, LexNodeKind::Entry);
    // The name by number carries the German name too.
    EXPECT_EQ(picker.ResultText, QStringLiteral("E300 Ascorbinsäure"));

    FrmLexSelect foods(nullptr, db);
    foods.ui->chkVollsuche->setChecked(true);
    foods.SearchItem(QStringLiteral("speisezwiebel roh"));
    EXPECT_EQ(foods.ui->tbSuchbegriff->text(), QStringLiteral("*SPEISEZWIEBEL ROH"));
    ASSERT_EQ(foods.ui->lbErg->topLevelItemCount(), 1);
    QTreeWidgetItem *onion = foods.ui->lbErg->topLevelItem(0)->child(0);
    ASSERT_NE(onion, nullptr);
    EXPECT_TRUE(onion->text(0).startsWith(QStringLiteral("Speisezwiebel")));
    foods.ui->lbErg->setCurrentItem(onion);
    foods.ui->cmdshow->click();
    EXPECT_TRUE(foods.ResultChosen);
    EXPECT_EQ(ParseLexNodeKey(foods.ResultKey).kind, LexNodeKind::Food);
    EXPECT_EQ(ParseLexNodeKey(foods.ResultKey).foodCode.size(), 7);
}

// Cooks type "ae", "oe", "ue" and "ss" where the lexicon writes umlauts and "ß" (old keyboards,
// DOS files, e-mail): the term typed that way finds the entry of the shipped lexicon. The digraph
// spelling never lets an "a", "o" or "u" stand for an "e": "E160a" is not "E160e".
TEST_F(LexiconWindows, TermPickerFindsEntriesAsCooksTypeThem)
{
    struct Row {
        const char *typed;
        const char *folder;
        const char *entry;
        const char *notFound;
    };
    const Row rows[] = {
        {"kaesehobel", "Utensilien", "Käsehobel", nullptr},
        {"Ruehrloeffel", "Utensilien", "Rührlöffel", nullptr},
        {"OECHSLE", "Fachbegriffe", "Öchsle", nullptr},
        {"weisse Sauce", "Fachbegriffe", "weiße Sauce", nullptr},
        {"Käsehobel", "Utensilien", "Käsehobel", nullptr},
        {"E160a", "Zusatzstoffe", "E160a Carotine", "E160e Beta-apo-8'-Carotinal (C 30)"},
        {"Einlage", "Fachbegriffe", "Einlage", "einlegen"},
        // Names are stored with apostrophes; the term's apostrophe finds them.
        {"bird's-beak", "Utensilien", "Bird's-Beak-Messer", nullptr},
        {"E635 Dinatrium-5'", "Zusatzstoffe", "E635 Dinatrium-5'-ribonukleotid", nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.typed);
        FrmLexSelect picker(nullptr, db);
        picker.ui->TabStrip->setCurrentIndex(1);
        picker.ui->tbSuchbegriff->setText(QString::fromUtf8(row.typed));
        {
            // Found in the first rounds, without the widening question.
            ScriptedAnswerer user;
            picker.ui->cmdStart->click();
            EXPECT_TRUE(user.asked().isEmpty());
        }
        QStringList found;
        for (int f = 0; f < picker.ui->lbErg->topLevelItemCount(); ++f) {
            QTreeWidgetItem *folder = picker.ui->lbErg->topLevelItem(f);
            for (const QString &hit : texts(picker.ui->lbErg, folder))
                found << folder->text(0).section(QStringLiteral(" ("), 0, 0) + u'/' + hit;
        }
        EXPECT_TRUE(
            found.contains(QString::fromUtf8(row.folder) + u'/' + QString::fromUtf8(row.entry)))
            << found.join(u'|').toStdString();
        if (row.notFound) {
            EXPECT_FALSE(found.contains(
                QString::fromUtf8(row.folder) + u'/' + QString::fromUtf8(row.notFound)))
                << found.join(u'|').toStdString();
        }
    }
}

TEST_F(LexiconWindows, ClassTreeBrowsesEveryAreaAndHandsBackEntriesOnly)
{
    FrmLexSelect picker(nullptr, db);
    picker.ui->TabStrip->setCurrentIndex(0);
    QTreeWidget *tree = picker.ui->TrClass;
    EXPECT_EQ(keys(tree), (QStringList {"T0", "T1", "T2", "T3", "T4", "T5", "T6", "TA", "TB"}));
    // The vitamins are browsable: a level loads its entries on click, and a level never
    // enables the selection.
    click(tree, QStringLiteral("TAB"));
    QTreeWidgetItem *level = fill::TreeWidgetSink::findKey(tree, QStringLiteral("TAB"));
    ASSERT_GT(level->childCount(), 5);
    EXPECT_FALSE(picker.ui->cmdSelect->isEnabled());
    EXPECT_TRUE(texts(tree, level).contains(QStringLiteral("Vitamin C")));
    const QString vitaminC = fill::TreeWidgetSink::keyOf(
        level->child(int(texts(tree, level).indexOf(QStringLiteral("Vitamin C")))));
    click(tree, vitaminC);
    EXPECT_TRUE(picker.ui->cmdSelect->isEnabled());
    // A level clicked after the entry: nothing to hand back.
    click(tree, QStringLiteral("TAB"));
    EXPECT_FALSE(picker.ui->cmdSelect->isEnabled());
    // Additives show their E number; foods load by group.
    click(tree, QStringLiteral("T13"));
    EXPECT_TRUE(texts(tree, fill::TreeWidgetSink::findKey(tree, QStringLiteral("T13")))
                    .contains(QStringLiteral("Ascorbinsäure [E300]")));
    click(tree, QStringLiteral("T3G"));
    EXPECT_GT(fill::TreeWidgetSink::findKey(tree, QStringLiteral("T3G"))->childCount(), 10);
    click(tree, vitaminC);
    picker.ui->cmdSelect->click();
    EXPECT_TRUE(picker.ResultChosen);
    EXPECT_EQ(picker.ResultKey, vitaminC);
    EXPECT_EQ(picker.ResultText, QStringLiteral("Vitamin C"));
}

TEST_F(LexiconWindows, TermPickerCloseBoxAndCancelledSearch)
{
    FrmLexSelect picker(nullptr, db);
    picker.show();
    picker.close();
    EXPECT_FALSE(picker.ResultChosen);

    // Abbruch stops the running search: no widening question follows (none is scripted).
    ScriptedAnswerer user;
    FrmLexSelect searching(nullptr, db);
    QTimer::singleShot(0, &searching, [&] {
        EXPECT_TRUE(searching.Searching());
        searching.ui->cmdSAbbruch->click();
    });
    searching.SearchItem(QStringLiteral("qqqqqq"));
    EXPECT_FALSE(searching.Searching());
    EXPECT_EQ(searching.ui->lbErg->topLevelItemCount(), 0);
    EXPECT_FALSE(searching.ui->cmdSAbbruch->isEnabled());
    EXPECT_TRUE(searching.ui->cmdStart->isEnabled());
    EXPECT_TRUE(user.asked().isEmpty());
}

TEST_F(LexiconWindows, LevelPickerOffersTheAreasAnEntryMayMoveTo)
{
    FrmLexiHierarchie picker(nullptr, db);
    // An entry of the water-soluble vitamins.
    picker.SetKey(LexNodeKey::Entry(QStringLiteral("TAB"), 3, QStringLiteral("Niacin")));
    QTreeWidget *tree = picker.ui->TrClass;
    EXPECT_EQ(keys(tree), (QStringList {"T0", "T5", "T6", "TB", "TA"}));
    EXPECT_EQ(fill::TreeWidgetSink::keyOf(tree->currentItem()), QStringLiteral("TAB"));
    EXPECT_EQ(
        picker.windowTitle(), QStringLiteral("Lexikon - Hierarchie - Wasserlösliche Vitamine"));
    EXPECT_TRUE(picker.ui->cmdOK->isEnabled());
    // A root disables OK; a level without sub-levels becomes the result.
    click(tree, QStringLiteral("T0"));
    EXPECT_FALSE(picker.ui->cmdOK->isEnabled());
    click(tree, QStringLiteral("T5B"));
    EXPECT_TRUE(picker.ui->cmdOK->isEnabled());
    picker.ui->cmdOK->click();
    EXPECT_EQ(picker.GetKey(), QStringLiteral("T5B"));

    // Abbruch and the close box give "".
    FrmLexiHierarchie cancelled(nullptr, db);
    cancelled.SetKey(QStringLiteral("T5A"));
    cancelled.ui->cmdExit->click();
    EXPECT_EQ(cancelled.GetKey(), QString());
    FrmLexiHierarchie closed(nullptr, db);
    closed.SetKey(QStringLiteral("T5A"));
    closed.show();
    closed.close();
    EXPECT_EQ(closed.GetKey(), QString());
}

TEST_F(LexiconWindows, LevelPickerPreselectsOnlyWhatAClickWouldAccept)
{
    // The wine filter: area 6 alone; its root is shown selected but is no level to choose.
    FrmLexiHierarchie wines(nullptr, db);
    wines.FilterKey(6);
    wines.SetKey(QStringLiteral("T6"));
    EXPECT_EQ(keys(wines.ui->TrClass), QStringList {"T6"});
    EXPECT_EQ(wines.windowTitle(), QStringLiteral("Lexikon - Hierarchie - Wein"));
    EXPECT_FALSE(wines.ui->cmdOK->isEnabled());
    EXPECT_EQ(wines.GetKey(), QString());

    // A level that no longer exists: nothing selected.
    FrmLexiHierarchie gone(nullptr, db);
    gone.SetKey(QStringLiteral("T5Z"));
    EXPECT_EQ(gone.ui->TrClass->currentItem(), nullptr);
    EXPECT_FALSE(gone.ui->cmdOK->isEnabled());

    // Category levels: any node may be chosen, the preselected one too.
    FrmLexiHierarchie categories(nullptr, db);
    categories.SetCatKey(QStringLiteral("T4"));
    EXPECT_EQ(categories.windowTitle(), QStringLiteral("Kategorie-Hierarchie"));
    EXPECT_TRUE(categories.ui->cmdOK->isEnabled());
    categories.ui->cmdOK->click();
    EXPECT_EQ(categories.GetKey(), QStringLiteral("T4"));
}

TEST_F(LexiconWindows, Screenshot)
{
    const QString folder = qEnvironmentVariable("TELLARON_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "TELLARON_SCREENSHOT_DIR not set";
    shell::ui::InstallShellIcons();
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
    const auto save = [&](QWidget &w, const char *name) {
        w.show();
        QCoreApplication::processEvents();
        w.grab().save(QDir(folder).filePath(
            QStringLiteral("58-%1-x%2.png").arg(QString::fromLatin1(name), scale)));
    };
    FrmLexSelect search(nullptr, db);
    search.SearchItem(QStringLiteral("E30"));
    save(search, "term-picker-search");
    FrmLexSelect browse(nullptr, db);
    browse.ui->TabStrip->setCurrentIndex(0);
    click(browse.ui->TrClass, QStringLiteral("TAB"));
    save(browse, "term-picker-browse");
    FrmLexiHierarchie levels(nullptr, db);
    levels.SetKey(LexNodeKey::Entry(QStringLiteral("TAB"), 3, QStringLiteral("Niacin")));
    save(levels, "level-picker");
}

} // namespace
