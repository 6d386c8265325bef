// The food browser as the user drives it on a database made from the template: the main menu
// entry, the tree walked to a food, a food found by a synonym an import stored with a double
// quote, a new food made from a template and completed in the food record window, a synonym
// given to it, the overview and the food picker; the synonym editor on foods and on lexicon
// entries. T_BLS_KEY, T_BLS_DAT and T_INFO_KEY are read back after each step.
#include "editor/ui/RecipeWindowFixture.h"

#include "common/ResText.h"
#include "common/ScaledScreen.h"
#include "common/ScriptedAnswerer.h"
#include "database/DatabaseTemplate.h"
#include "editor/ui/UserInput.h"
#include "lexicon/LexNodeKey.h"
#include "lexicon/ui/FrmLexikonEdit.h"
#include "nutrition/FoodLookup.h"
#include "nutrition/ui/FrmBLSAbgleich.h"
#include "nutrition/ui/FrmNaehrNew.h"
#include "nutrition/ui/FrmNaehrSuche.h"
#include "nutrition/ui/FrmNaehrdata.h"
#include "nutrition/ui/FrmNaehrdataInfo.h"
#include "nutrition/ui/FrmNaehrwerte.h"
#include "nutrition/ui/FrmSynonym.h"
#include "nutrition/ui/FrmSynonymList.h"
#include "nutrition/ui/NutritionDialogs.h"
#include "nutrition/ui/ShownNutrients.h"
#include "shell/MenuCommands.h"
#include "shell/ui/LexiconWiring.h"
#include "shell/ui/NutritionWiring.h"
#include "ui_FrmLexikonEdit.h"
#include "ui_FrmNaehrNew.h"
#include "ui_FrmNaehrSuche.h"
#include "ui_FrmNaehrdataInfo.h"
#include "ui_FrmNaehrwerte.h"
#include "ui_FrmSynonym.h"
#include "ui_FrmSynonymList.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QScrollArea>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

using namespace testing_support;
using namespace interaction;
using namespace nutrition::ui;

namespace {

QTemporaryDir *suiteDir = nullptr;

QStringList items(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Clicks the line with the mouse, as a user does: the press makes it current before it is
// selected.
bool select(QListWidget *list, const QString &text)
{
    const auto found = list->findItems(text, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    list->scrollToItem(found.first());
    testing_support::clickAt(list->viewport(), list->visualItemRect(found.first()).center());
    return list->currentItem() == found.first();
}

class FoodBrowserWindow : public RecipeWindowFixture {
protected:
    static void SetUpTestSuite() { suiteDir = new QTemporaryDir; }
    static void TearDownTestSuite()
    {
        delete suiteDir;
        suiteDir = nullptr;
    }
    void SetUp() override
    {
        RecipeWindowFixture::SetUp();
        QString master = suiteDir->filePath(QStringLiteral("Kueche.db"));
        if (!QFile::exists(master)) {
            ScriptedAnswerer quiet;
            ASSERT_TRUE(database::CreateDatabaseFromTemplate(master, false, QString(), false,
                QStringLiteral("Test"), QStringLiteral(TELLARON_INIT_DIR)));
            dao::RemoveSideFiles(master);
        }
        kitchen = path(QStringLiteral("Kueche.db"));
        ASSERT_TRUE(QFile::copy(master, kitchen));
        openWork(kitchen);
        ASSERT_NE(database::WorkDatabase(), nullptr);
        shell::ui::InstallNutritionWiring();
        onion = value(QStringLiteral("SELECT ID FROM T_BLS_KEY WHERE SBLS='G480100'")).toInt();
        // The onion's shipped names give way to one an import wrote with a double quote in it.
        exec(QStringLiteral("DELETE FROM T_INFO_KEY WHERE KEYTYPE=3 AND ID=%1").arg(onion));
        exec(QStringLiteral("INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],TREE,SprachCode) VALUES "
                            "(%1,3,'Zwiebel \"rot\"','?',0)")
                 .arg(onion));
    }
    void TearDown() override
    {
        if (FrmNaehrwerte *w = FrmNaehrwerte::Instance(false))
            delete w;
        if (lexicon::ui::FrmLexikonEdit *w = lexicon::ui::FrmLexikonEdit::Instance(false))
            delete w;
        lexicon::ui::lexiconWindowHooks() = lexicon::ui::LexiconWindowHooks {};
        modalRunner() = nullptr;
        synonymWindowHooks() = SynonymWindowHooks {};
        synonymEditorHook() = nullptr;
        shell::RegisterMenuCommand(QStringLiteral("Mnu02Zutaten"), {});
        nutrition::ResetBLSLookupCache();
        RecipeWindowFixture::TearDown();
    }
    QStringList rows(const QString &sql)
    {
        QStringList out;
        auto rs = db().OpenRecordset(sql, dao::dbOpenSnapshot);
        for (; !rs->EOF(); rs->MoveNext()) {
            QStringList cells;
            for (int i = 0; i < rs->Fields().Count(); ++i)
                cells << rs->Fields(i).Value().toString();
            out << cells.join(u'|');
        }
        return out;
    }
    QStringList names(qint32 id, qint32 area = 3)
    {
        return rows(QStringLiteral("SELECT [KEY],SprachCode,TREE FROM T_INFO_KEY WHERE ID=%1 AND "
                                   "KEYTYPE=%2 ORDER BY [KEY]")
                        .arg(id)
                        .arg(area));
    }
    // Answers each modal dialog by its class.
    template<typename Dialog> static Dialog *as(QDialog &d) { return qobject_cast<Dialog *>(&d); }
    // The new-food dialog filled as "Gemüsezwiebel" G480120 and confirmed (its position 6
    // differs from the template's, which the dialog asks about).
    static int newOnion(FrmNaehrNew &dialog, ScriptedAnswerer &user)
    {
        dialog.ui->tbBezeichnung->setText(QStringLiteral("Gemüsezwiebel"));
        dialog.ui->tbBLS->setText(QStringLiteral("G480120"));
        user.answer(vbOK);
        dialog.ui->cmdOK->click();
        return dialog.result();
    }
    // Answers the new-food dialog with newOnion and the food record window that follows it;
    // record, when given, checks and completes the record before its OK.
    static std::function<int(QDialog &)> onionSteps(ScriptedAnswerer &user,
        std::function<void(FrmNaehrNew &)> dialogCheck = {},
        std::function<void(FrmNaehrdataInfo &)> record = {})
    {
        return [&user, dialogCheck, record](QDialog &d) -> int {
            if (auto *dialog = as<FrmNaehrNew>(d)) {
                if (dialogCheck)
                    dialogCheck(*dialog);
                return newOnion(*dialog, user);
            }
            if (auto *info = as<FrmNaehrdataInfo>(d)) {
                if (record)
                    record(*info);
                info->ui->cmdOK->click();
                return info->result();
            }
            ADD_FAILURE() << "unexpected dialog";
            return QDialog::Rejected;
        };
    }
    static void shot(QWidget &w, const char *name)
    {
        const QString folder = qEnvironmentVariable("TELLARON_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
        w.show();
        QCoreApplication::processEvents();
        w.grab().save(QDir(folder).filePath(
            QStringLiteral("74-%1-x%2.png").arg(QString::fromLatin1(name), scale)));
    }

    QString kitchen;
    qint32 onion = 0;
};

TEST_F(FoodBrowserWindow, TreeSearchNewFoodSynonymOverviewAndPicker)
{
    ScriptedAnswerer user;
    ASSERT_TRUE(shell::RunMenuCommand(QStringLiteral("Mnu02Zutaten")));
    FrmNaehrwerte *w = FrmNaehrwerte::Instance(false);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    shell::RunMenuCommand(QStringLiteral("Mnu02Zutaten"));
    EXPECT_EQ(FrmNaehrwerte::Instance(false), w); // one instance
    auto &ui = *w->ui;

    // The tree down to the onion's deepest group.
    QTreeWidgetItem *node = nullptr;
    for (int n = 7; n >= 1 && !node; --n)
        node = w->nodeOfKey(QStringLiteral("G480100").left(n));
    ASSERT_NE(node, nullptr);
    ui.TrClass->setCurrentItem(node);
    EXPECT_FALSE(ui.cmdNeu->isEnabled());
    const QStringList listed = items(ui.lbMittel);
    EXPECT_TRUE(listed.contains(QStringLiteral("Speisezwiebel roh")));
    EXPECT_TRUE(listed.contains(QStringLiteral("Zwiebel \"rot\""))); // the synonym alone
    QStringList sorted = listed;
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_EQ(listed.size(), sorted.size());
    ASSERT_TRUE(select(ui.lbMittel, QStringLiteral("Zwiebel \"rot\"")));
    EXPECT_EQ(ui.tbBLSCode->text(), "G480100");
    EXPECT_TRUE(ui.cmdNeu->isEnabled());
    EXPECT_EQ(ui.TrClass->currentItem(), node);
    EXPECT_FALSE(ui.tbBLSInfo->toPlainText().isEmpty());
    shot(*w, "browser-tree");

    // Found by the quoted synonym: no SQL error, the line names its food.
    ui.tbSuche->setText(QStringLiteral("Zwiebel \"r"));
    ASSERT_TRUE(ui.cmdStartsuche->isEnabled());
    ui.cmdStartsuche->click();
    EXPECT_TRUE(user.asked().isEmpty());
    const QString hit = QStringLiteral("Zwiebel \"rot\"") + LoadResText(4204)
        + QStringLiteral("Speisezwiebel roh]");
    EXPECT_TRUE(items(ui.lbMittel).contains(hit)) << items(ui.lbMittel).join(u'\n').toStdString();
    EXPECT_TRUE(ui.lblPath->text().isEmpty());
    ASSERT_TRUE(select(ui.lbMittel, hit));
    EXPECT_EQ(ui.tbBLSCode->text(), "G480100");
    shot(*w, "browser-search");

    // A new food from the onion, completed in the food record window.
    bool recordShown = false;
    modalRunner() = onionSteps(
        user, [](FrmNaehrNew &dialog) { EXPECT_EQ(dialog.ui->tbBLS->text(), "G480100"); },
        [&](FrmNaehrdataInfo &record) {
            recordShown = true;
            EXPECT_EQ(record.ui->tbBLS->text(), "G480120");
            EXPECT_FALSE(record.ui->tbBLS->isEnabled());
            record.ui->tbNameE->setText(QStringLiteral("Spanish onion"));
        });
    user.answer(vbOK); // the confirmation
    ui.cmdNeu->click();
    EXPECT_TRUE(recordShown);
    EXPECT_EQ(user.pending(), 0);
    const qint32 fresh
        = value(QStringLiteral("SELECT ID FROM T_BLS_KEY WHERE SBLS='G480120'")).toInt();
    ASSERT_GT(fresh, 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT ST,STE,STF,ProduktHauptFlag,Userflag FROM T_BLS_KEY "
                                  "WHERE ID=%1")
                       .arg(fresh)),
        QStringList {QStringLiteral("Gemüsezwiebel|Spanish onion|Gemüsezwiebel|1|1")});
    EXPECT_EQ(rows(QStringLiteral("SELECT SKT FROM T_BLS_DAT WHERE SBLS='G480120'")),
        QStringList {QStringLiteral("Gemüsezwiebel")});
    EXPECT_EQ(rows(QStringLiteral("SELECT GP,GD FROM T_BLS_DAT WHERE SBLS='G480120'")),
        rows(QStringLiteral("SELECT GP,GD FROM T_BLS_DAT WHERE SBLS='G480100'")));
    // The node clicked before the search is listed again, with the new food.
    EXPECT_TRUE(items(ui.lbMittel).contains(QStringLiteral("Gemüsezwiebel")));

    // A synonym for it.
    ASSERT_TRUE(select(ui.lbMittel, QStringLiteral("Gemüsezwiebel")));
    modalRunner() = [&](QDialog &d) -> int {
        auto *editor = as<FrmSynonym>(d);
        EXPECT_NE(editor, nullptr);
        if (!editor)
            return QDialog::Rejected;
        EXPECT_TRUE(editor->windowTitle().endsWith(QStringLiteral(" - Gemüsezwiebel")));
        EXPECT_FALSE(editor->ui->cmdTree->isVisibleTo(editor));
        editor->ui->cmdNeu->click();
        editor->ui->tbNeuSynonym->setText(QStringLiteral("Riesenzwiebel"));
        editor->ui->cmdSave->click();
        shot(*editor, "synonym-editor");
        editor->ui->cmdOK->click();
        return QDialog::Accepted;
    };
    ui.cmdSynonym->click();
    EXPECT_EQ(names(fresh), QStringList {QStringLiteral("Riesenzwiebel|1|?")});
    EXPECT_TRUE(items(ui.lbMittel).contains(QStringLiteral("Riesenzwiebel")));

    // The overview: each food once, its names; the lists follow a save in the editor.
    modalRunner() = [&](QDialog &d) -> int {
        auto *overview = as<FrmSynonymList>(d);
        EXPECT_NE(overview, nullptr);
        if (!overview)
            return QDialog::Rejected;
        const QStringList foods = items(overview->ui->lbBLS);
        EXPECT_EQ(foods.count(QStringLiteral("Gemüsezwiebel")), 1);
        EXPECT_EQ(foods.count(QStringLiteral("Speisezwiebel roh")), 1);
        EXPECT_TRUE(select(overview->ui->lbBLS, QStringLiteral("Speisezwiebel roh")));
        EXPECT_TRUE(items(overview->ui->lbSynonyme).contains(QStringLiteral("Zwiebel \"rot\"")));
        shot(*overview, "synonym-overview");
        modalRunner() = [&](QDialog &inner) -> int {
            auto *editor = as<FrmSynonym>(inner);
            EXPECT_NE(editor, nullptr);
            if (!editor)
                return QDialog::Rejected;
            editor->ui->cmdNeu->click();
            editor->ui->tbNeuSynonym->setText(QStringLiteral("Küchenzwiebel"));
            editor->ui->cmdSave->click();
            return QDialog::Accepted;
        };
        overview->ui->cmdSynonym->click();
        EXPECT_TRUE(items(overview->ui->lbSynonyme)
                        .contains(QStringLiteral("Küchenzwiebel ") + GetLanguageDesc(1, -1)))
            << items(overview->ui->lbSynonyme).join(u',').toStdString();
        return QDialog::Accepted;
    };
    ui.cmdSynonymList->click();

    // The ingredient editor's food picker finds the new food by its synonym.
    modalRunner() = nullptr;
    nutrition::ui::FrmNaehrSuche picker;
    picker.ui->tbSuche->setText(QStringLiteral("Riesenzw"));
    picker.ui->cmdStartsuche->click();
    EXPECT_EQ(picker.ResultCode, "G480120");
}

// The shipped synonyms spell many names twice, with umlauts and accents and without (for the
// food lookup of old files): the lists show each name of a food once, as spelt with them. A new
// search forgets the food shown before; "Inhalt" shows the food's components under their groups.
TEST_F(FoodBrowserWindow, EachNameOnceANewSearchForgetsTheFoodAndTheTableShowsItsComponents)
{
    ScriptedAnswerer user;
    ASSERT_TRUE(shell::RunMenuCommand(QStringLiteral("Mnu02Zutaten")));
    FrmNaehrwerte *w = FrmNaehrwerte::Instance(false);
    ASSERT_NE(w, nullptr);
    auto &ui = *w->ui;
    const auto click = [](QWidget *button) { clickAt(button, button->rect().center()); };
    // The lines of one food, the synonym alone.
    const auto linesOf = [&](const QString &food) {
        const QString tail = LoadResText(4204) + food + u']';
        QStringList lines;
        for (const QString &line : items(ui.lbMittel))
            if (line.endsWith(tail))
                lines << line.chopped(tail.size());
        lines.sort();
        return lines;
    };
    const QString cheese = QStringLiteral("Bergkäse mind. 45 % Fett i. Tr.");
    const QString cream = QStringLiteral("Sauerrahm/Creme fraiche, 30 % Fett");
    const struct {
        const char *term;
        QString food;
        QStringList lines;
    } searches[] = {
        {"Allg", cheese, {"Allgäuer Bergkäse", "Bergkäse"}},
        {"Crème", cream, {"Creme fraiche 30 %", "Crème fraîche"}},
        {"Creme fr", cream, {"Creme fraiche 30 %", "Crème fraîche"}},
    };
    for (const auto &search : searches) {
        // The food of a line is shown when the next search starts.
        if (ui.lbMittel->count() > 0) {
            ASSERT_TRUE(select(ui.lbMittel, ui.lbMittel->item(0)->text()));
            EXPECT_FALSE(ui.tbBLSCode->text().isEmpty());
        }
        ui.tbSuche->selectAll();
        typeText(ui.tbSuche, QString::fromUtf8(search.term));
        click(ui.cmdStartsuche);
        EXPECT_EQ(
            linesOf(search.food).join(u'|').toStdString(), search.lines.join(u'|').toStdString())
            << search.term;
        EXPECT_EQ(ui.tbBLSCode->text().toStdString(), "") << search.term;
        EXPECT_EQ(ui.tbBLSInfo->toPlainText().toStdString(), "") << search.term;
    }

    // The cheese's group lists its names once each.
    ASSERT_TRUE(
        select(ui.lbMittel, QStringLiteral("Crème fraîche") + LoadResText(4204) + cream + u']'));
    // Clicks the deepest group of a food's code in the tree.
    const auto clickGroupOf = [&](const QString &code) {
        QTreeWidgetItem *group = nullptr;
        for (qsizetype n = code.size(); n >= 1 && !group; --n)
            group = w->nodeOfKey(code.left(n));
        if (!group)
            return false;
        for (QTreeWidgetItem *p = group->parent(); p; p = p->parent())
            p->setExpanded(true);
        ui.TrClass->scrollToItem(group);
        clickAt(ui.TrClass->viewport(), ui.TrClass->visualItemRect(group).center());
        return true;
    };
    ASSERT_TRUE(clickGroupOf(QStringLiteral("M302600")));
    const QStringList listed = items(ui.lbMittel);
    EXPECT_EQ(ui.tbBLSCode->text().toStdString(), "");
    for (const char *name : {"Allgäuer Bergkäse", "Bergkäse"})
        EXPECT_EQ(listed.count(QString::fromUtf8(name)), 1) << name;
    for (const char *twin : {"Allgaeuer Bergkaese", "Bergkaese"})
        EXPECT_FALSE(listed.contains(QString::fromUtf8(twin))) << twin;

    // The onion's table: fibre, vitamins and minerals, each under its group.
    ASSERT_TRUE(clickGroupOf(QStringLiteral("G480100")));
    ASSERT_TRUE(select(ui.lbMittel, QStringLiteral("Speisezwiebel roh")));
    QStringList shown;
    modalRunner() = [&](QDialog &d) -> int {
        EXPECT_NE(as<FrmNaehrdata>(d), nullptr);
        shown = ShownNutrients(d);
        return QDialog::Accepted;
    };
    click(ui.cmdInhalt);
    const struct {
        const char *group;
        const char *row;
    } expected[] = {
        {"Energie", "Energie (Kilojoule)|kJ|142"},
        {"Makronährstoffe", "Ballaststoffe, gesamt|g|1,4"},
        {"Wasserlösliche Vitamine", "Vitamin C|mg|7,400"},
        {"Wasserlösliche Vitamine", "Vitamin B6|µg|67,700"},
        {"Elemente", "Kalium|mg|174,000"},
        {"Elemente", "Eisen|mg|0,685"},
    };
    for (const auto &o : expected)
        EXPECT_TRUE(ShowsUnder(shown, QString::fromUtf8(o.group), QString::fromUtf8(o.row)))
            << o.row;
}

TEST_F(FoodBrowserWindow, SynonymEditorOnQuotedNamesAndLexiconLevels)
{
    ScriptedAnswerer user;
    FrmSynonym editor;
    editor.SetProduktID(onion);
    auto &ui = *editor.ui;
    ASSERT_TRUE(select(ui.lbSynonym, QStringLiteral("Zwiebel \"rot\"")));
    EXPECT_EQ(ui.tbNeuSynonym->text(), "Zwiebel \"rot\"");
    EXPECT_TRUE(ui.FrameNeu->isEnabled());
    EXPECT_TRUE(ui.cmdDel->isEnabled());
    // Changing it: the typed quotes become apostrophes, the stored quoted name is found.
    ui.tbNeuSynonym->setText(QStringLiteral("Zwiebel \"rot\" neu"));
    ui.cmdSave->click();
    EXPECT_TRUE(user.asked().isEmpty());
    EXPECT_EQ(names(onion), QStringList {QStringLiteral("Zwiebel 'rot' neu|0|?")});
    EXPECT_EQ(items(ui.lbSynonym), QStringList {QStringLiteral("Zwiebel 'rot' neu")});
    // Deleted after the question.
    ASSERT_TRUE(select(ui.lbSynonym, QStringLiteral("Zwiebel 'rot' neu")));
    user.answer(vbYes);
    ui.cmdDel->click();
    EXPECT_EQ(user.last().text,
        LoadResText(2859) + QStringLiteral("Zwiebel 'rot' neu") + LoadResText(2860));
    EXPECT_TRUE(names(onion).isEmpty());
    EXPECT_TRUE(items(ui.lbSynonym).isEmpty());

    // A lexicon entry: its main name is not listed; a level of another area is not taken.
    exec(QStringLiteral("INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],TREE,SprachCode) VALUES "
                        "(9001,0,'Zwiebelgewächs','Z',1)"));
    exec(QStringLiteral("INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],TREE,SprachCode) VALUES "
                        "(9001,0,'Allium \"cepa\"','Z',0)"));
    QStringList offered;
    QString answer;
    synonymWindowHooks().pickLevel = [&](const QString &key, QWidget *) {
        offered << key;
        return answer;
    };
    const QString level = lexicon::LexNodeKey::Level(0, QStringLiteral("Z"));
    FrmSynonym entry;
    entry.SetMainKey(lexicon::LexNodeKey::Entry(level, 9001, QStringLiteral("Zwiebelgewächs")),
        QStringLiteral("Zwiebelgewächs"));
    auto &eui = *entry.ui;
    EXPECT_EQ(entry.EntryID, 9001);
    EXPECT_EQ(entry.EntryType, 0);
    EXPECT_EQ(items(eui.lbSynonym), QStringList {QStringLiteral("Allium \"cepa\"")});
    EXPECT_FALSE(eui.cmdTree->isHidden());
    answer = lexicon::LexNodeKey::Level(5, QStringLiteral("Q")); // another area
    eui.cmdNeu->click();
    eui.tbNeuSynonym->setText(QStringLiteral("Onion family"));
    eui.cmdSave->click();
    answer = lexicon::LexNodeKey::Level(0, QStringLiteral("ZA"));
    eui.cmdNeu->click();
    eui.tbNeuSynonym->setText(QStringLiteral("Lauchgewächs"));
    eui.cmdSave->click();
    EXPECT_EQ(offered, (QStringList {level, level}));
    EXPECT_EQ(names(9001, 0),
        (QStringList {QStringLiteral("Allium \"cepa\"|0|Z"), QStringLiteral("Lauchgewächs|1|ZA"),
            QStringLiteral("Onion family|1|Z"), QStringLiteral("Zwiebelgewächs|1|Z")}));
    // Hierarchie moves the quoted name.
    ASSERT_TRUE(select(eui.lbSynonym, QStringLiteral("Allium \"cepa\"")));
    answer = lexicon::LexNodeKey::Level(0, QStringLiteral("ZB"));
    eui.cmdTree->click();
    EXPECT_EQ(names(9001, 0).first(), "Allium \"cepa\"|0|ZB");
    EXPECT_TRUE(user.asked().size() == 1);
}

// The list takes the focus when the editor opens, which makes its first name current without
// choosing it: the fields stay locked, and changing a chosen name's language changes that row
// (a second row with the same name was added through the level picker before).
TEST_F(FoodBrowserWindow, SynonymEditorOpeningChoosesNoName)
{
    exec(QStringLiteral("INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],TREE,SprachCode) VALUES "
                        "(9002,0,'Crema bruciata','A',8)"));
    exec(QStringLiteral("INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],TREE,SprachCode) VALUES "
                        "(9002,0,'Crème brûlée','A',6)"));
    QStringList offered;
    synonymWindowHooks().pickLevel = [&](const QString &key, QWidget *) {
        offered << key;
        return QString();
    };
    ScriptedAnswerer user;
    FrmSynonym editor;
    editor.SetMainKey(lexicon::LexNodeKey::Entry(lexicon::LexNodeKey::Level(0, QStringLiteral("A")),
                          9002, QStringLiteral("Crema bruciata")),
        QStringLiteral("Crema bruciata"));
    auto &ui = *editor.ui;
    QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(ui.lbSynonym, &focus);
    EXPECT_EQ(ui.lbSynonym->currentRow(), 0);
    EXPECT_FALSE(ui.FrameNeu->isEnabled());
    EXPECT_TRUE(ui.tbNeuSynonym->text().isEmpty());
    EXPECT_FALSE(ui.cmdDel->isEnabled());
    EXPECT_FALSE(ui.cmdTree->isEnabled());
    // Nothing is chosen: Speichern stores nothing.
    ui.lbHerkunft->setCurrentIndex(ui.lbHerkunft->findData(1));
    ui.cmdSave->click();

    ASSERT_TRUE(select(ui.lbSynonym, QStringLiteral("Crème brûlée")));
    ASSERT_TRUE(ui.FrameNeu->isEnabled());
    ui.lbHerkunft->setCurrentIndex(ui.lbHerkunft->findData(1));
    ui.cmdSave->click();
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_TRUE(user.asked().isEmpty());
    EXPECT_EQ(names(9002, 0),
        (QStringList {QStringLiteral("Crema bruciata|8|A"), QStringLiteral("Crème brûlée|1|A")}));
}

TEST_F(FoodBrowserWindow, TheLexiconNamesButtonOpensTheEditorOnTheEntry)
{
    shell::ui::InstallLexiconWiring();
    exec(QStringLiteral(
        "INSERT INTO T_INFO_TREE ([KEY],KEYTYPE,KEYDESC) VALUES ('Q',0,'Testebene')"));
    exec(QStringLiteral("INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],SprachCode,TREE) VALUES "
                        "(90001,0,'Blanchieren',1,'Q')"));
    exec(QStringLiteral("INSERT INTO T_LEXIKON (ID,Type,Language,LexikonD) VALUES "
                        "(90001,0,1,'Kurz in kochendes Wasser geben.')"));
    exec(QStringLiteral("INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],TREE,SprachCode) VALUES "
                        "(90001,0,'Zweitname \"x\"','Q',0)"));
    const qint32 id = 90001;
    const QString mainName = QStringLiteral("Blanchieren");
    lexicon::ui::FrmLexikonEdit *w = lexicon::ui::ShowLexicon(false);
    ASSERT_NE(w, nullptr);
    const QString key = lexicon::LexNodeKey::Entry(
        lexicon::LexNodeKey::Level(0, QStringLiteral("Q")), id, mainName);
    ASSERT_TRUE(w->LexActivateKey(key, false));
    ASSERT_TRUE(w->ui->cmdVerbinden->isEnabled());
    bool shown = false;
    modalRunner() = [&](QDialog &d) -> int {
        auto *editor = as<FrmSynonym>(d);
        EXPECT_NE(editor, nullptr);
        if (!editor)
            return QDialog::Rejected;
        shown = true;
        EXPECT_EQ(editor->EntryID, id);
        EXPECT_EQ(editor->EntryType, 0);
        const QStringList listed = items(editor->ui->lbSynonym);
        EXPECT_FALSE(listed.contains(mainName));
        EXPECT_TRUE(listed.contains(QStringLiteral("Zweitname \"x\"")));
        return QDialog::Accepted;
    };
    ScriptedAnswerer user;
    w->ui->cmdVerbinden->click();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(user.asked().isEmpty());
}

// The tree takes the focus when the window opens, which makes its first group current: that is
// no click. The list stays empty, and a food made from a search hit leaves the hits listed.
TEST_F(FoodBrowserWindow, OpeningIsNoClickOnTheFirstGroup)
{
    ScriptedAnswerer user;
    ASSERT_TRUE(shell::RunMenuCommand(QStringLiteral("Mnu02Zutaten")));
    FrmNaehrwerte *w = FrmNaehrwerte::Instance(false);
    ASSERT_NE(w, nullptr);
    auto &ui = *w->ui;
    QFocusEvent focus(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(ui.TrClass, &focus);
    QCoreApplication::processEvents();
    EXPECT_EQ(ui.lbMittel->count(), 0) << items(ui.lbMittel).mid(0, 3).join(u',').toStdString();
    EXPECT_TRUE(ui.lblPath->text().isEmpty()) << ui.lblPath->text().toStdString();

    ui.tbSuche->setText(QStringLiteral("Speisezwiebel"));
    ui.cmdStartsuche->click();
    const QStringList hits = items(ui.lbMittel);
    ASSERT_TRUE(select(ui.lbMittel, QStringLiteral("Speisezwiebel roh")));
    modalRunner() = onionSteps(user);
    user.answer(vbOK); // the confirmation
    ui.cmdNeu->click();
    EXPECT_GT(value(QStringLiteral("SELECT ID FROM T_BLS_KEY WHERE SBLS='G480120'")).toInt(), 0);
    EXPECT_EQ(items(ui.lbMittel), hits);

    // A click on a group lists its foods.
    QTreeWidgetItem *group = w->nodeOfKey(QStringLiteral("G"));
    ASSERT_NE(group, nullptr);
    ui.TrClass->scrollToItem(group);
    testing_support::clickAt(ui.TrClass->viewport(), ui.TrClass->visualItemRect(group).center());
    EXPECT_TRUE(items(ui.lbMittel).contains(QStringLiteral("Gemüsezwiebel")));
    EXPECT_EQ(ui.lblPath->text(), group->text(0));
}

// In the window's own size the food groups show whole or scroll like the foods beside them;
// "Getreide, Getreideerzeugnisse u..." hid what the group holds.
TEST_F(FoodBrowserWindow, TheGroupNamesAreNotCutOff)
{
    ScriptedAnswerer user;
    ASSERT_TRUE(shell::RunMenuCommand(QStringLiteral("Mnu02Zutaten")));
    FrmNaehrwerte *w = FrmNaehrwerte::Instance(false);
    ASSERT_NE(w, nullptr);
    w->show();
    QCoreApplication::processEvents();
    QTreeWidget *tree = w->ui->TrClass;
    ASSERT_GT(tree->topLevelItemCount(), 10);
    const int margin = tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *group = tree->topLevelItem(i);
        EXPECT_GE(tree->visualItemRect(group).width() - 2 * margin,
            tree->fontMetrics().horizontalAdvance(group->text(0)))
            << group->text(0).toStdString();
    }
}

// A screen narrower than the browser's controls (a small screen at 200 %): the window keeps to
// the screen, and "OK" is reached by scrolling and clicked where it shows.
TEST_F(FoodBrowserWindow, FitsASmallScreenWithEveryButtonReachable)
{
    ScriptedAnswerer user;
    ASSERT_TRUE(shell::RunMenuCommand(QStringLiteral("Mnu02Zutaten")));
    FrmNaehrwerte *w = FrmNaehrwerte::Instance(false);
    ASSERT_NE(w, nullptr);
    QCoreApplication::processEvents();
    const QSize free = w->screen()->availableGeometry().size();
    EXPECT_LE(w->width(), free.width());
    EXPECT_LE(w->height(), free.height());
    auto *scroll = w->findChild<QScrollArea *>(QStringLiteral("contentScroll"));
    ASSERT_NE(scroll, nullptr);
    QPushButton *ok = w->ui->cmdOK;
    scroll->ensureWidgetVisible(ok, 0, 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->rect().contains(QRect(ok->mapTo(w, QPoint(0, 0)), ok->size())));
    clickAt(ok, ok->rect().center());
    EXPECT_FALSE(w->isVisible());
}

// Run by the test below in a process of its own at 200 % on 1280 x 1024: the browser as it
// opens (nothing to scroll sideways to reach its buttons) and maximised (all of it across).
TEST_F(FoodBrowserWindow, DISABLED_OnAScaledScreen)
{
    ScriptedAnswerer user;
    ASSERT_TRUE(shell::RunMenuCommand(QStringLiteral("Mnu02Zutaten")));
    FrmNaehrwerte *w = FrmNaehrwerte::Instance(false);
    ASSERT_NE(w, nullptr);
    const auto buttons = {static_cast<const QWidget *>(w->ui->cmdInhalt),
        static_cast<const QWidget *>(w->ui->cmdStartsuche),
        static_cast<const QWidget *>(w->ui->cmdOK)};
    w->show();
    QCoreApplication::processEvents();
    auto *scroll = w->findChild<QScrollArea *>(QStringLiteral("contentScroll"));
    ASSERT_NE(scroll, nullptr);
    bool inside = scroll->widget()->width() <= scroll->viewport()->width();
    for (const QWidget *b : buttons) {
        const int left = b->mapTo(w, QPoint()).x();
        inside = inside && left >= 0 && left + b->width() <= w->width();
    }
    std::printf("opened: buttons across %s\n", inside ? "yes" : "no");
    w->showMaximized();
    QCoreApplication::processEvents();
    std::printf("maximised: %s\n", qPrintable(fitsAcross(*w, buttons)));
    // "Start" and "OK" stay in view below what scrolls.
    for (const QWidget *b : {w->ui->cmdStartsuche, w->ui->cmdOK})
        std::printf("%s outside the scrolled area %s\n", qPrintable(b->objectName()),
            scroll->isAncestorOf(b) ? "no" : "yes");
}

// At 200 % "Inhalt", "Start" and "OK" were reached only by scrolling sideways, even with the
// window maximised: the browser fits the screen across now, its buttons in view.
TEST_F(FoodBrowserWindow, KeepsItsButtonsInViewAtTwiceTheSize)
{
    const QString out
        = runScaled(QStringLiteral("FoodBrowserWindow.DISABLED_OnAScaledScreen"), 2, {1280, 1024});
    for (const char *line : {"opened: buttons across yes", "maximised: Nahrungsmittel across yes",
             "cmdStartsuche outside the scrolled area yes", "cmdOK outside the scrolled area yes"})
        EXPECT_TRUE(out.contains(QString::fromUtf8(line))) << line << "\n" << out.toStdString();
}

TEST_F(FoodBrowserWindow, AFailedNewFoodLeavesNothingAndTheLexiconViewComesBack)
{
    ScriptedAnswerer user;
    FrmNaehrwerte w(nullptr);
    auto &ui = *w.ui;
    w.show();
    ui.tbSuche->setText(QStringLiteral("Speisezwiebel roh"));
    ui.cmdStartsuche->click();
    ASSERT_TRUE(select(ui.lbMittel, QStringLiteral("Speisezwiebel roh")));
    // The nutrient row of the new code is there already: the food row goes back too.
    exec(QStringLiteral("INSERT INTO T_BLS_DAT (SBLS,SKT) VALUES ('G480120','alt')"));
    const QStringList before = rows(QStringLiteral("SELECT ID,SBLS FROM T_BLS_KEY ORDER BY ID"));
    modalRunner() = [&](QDialog &d) -> int {
        auto *dialog = as<FrmNaehrNew>(d);
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return QDialog::Rejected;
        return newOnion(*dialog, user);
    };
    user.answer(vbOK).answer(vbOK);
    ui.cmdNeu->click();
    EXPECT_TRUE(user.last().text.startsWith(LoadResText(2045))) << user.last().text.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT ID,SBLS FROM T_BLS_KEY ORDER BY ID")), before);
    EXPECT_EQ(rows(QStringLiteral("SELECT SKT FROM T_BLS_DAT WHERE SBLS='G480120'")),
        QStringList {QStringLiteral("alt")});

    // The lexicon view: the browser hides and comes back when the lexicon closes; a key the
    // lexicon does not find is named and the browser stays.
    std::function<void()> closed;
    QString asked;
    bool found = true;
    foodRecordHooks().showLexiconEntry
        = [&](const QString &key, QObject *, std::function<void()> notify) {
              asked = key;
              closed = std::move(notify);
              return found;
          };
    ui.cmdPrint->click();
    EXPECT_EQ(asked, QStringLiteral("T3G4      G480100   "));
    EXPECT_FALSE(w.isVisible());
    ASSERT_TRUE(bool(closed));
    closed();
    EXPECT_TRUE(w.isVisible());
    found = false;
    user.answer(vbOK);
    ui.cmdPrint->click();
    EXPECT_EQ(user.last().text, LoadResText(2039) + asked + LoadResText(2040));
    EXPECT_TRUE(w.isVisible());
    foodRecordHooks() = FoodRecordHooks {};
}

TEST_F(FoodBrowserWindow, TheRecordsLexiconViewHidesTheBrowserToo)
{
    ScriptedAnswerer user;
    const qint32 apple
        = value(QStringLiteral("SELECT ID FROM T_BLS_KEY WHERE SBLS='F110100'")).toInt();
    exec(QStringLiteral("INSERT INTO T_BLS_INFO (BLSID,KEYID,KEYTYPE,Prefered) VALUES (%1,%2,3,0)")
             .arg(onion)
             .arg(apple));
    FrmNaehrwerte w(nullptr);
    w.show();
    w.ui->tbSuche->setText(QStringLiteral("Speisezwiebel roh"));
    w.ui->cmdStartsuche->click();
    ASSERT_TRUE(select(w.ui->lbMittel, QStringLiteral("Speisezwiebel roh")));
    bool hiddenMeanwhile = false;
    foodRecordHooks().showLexiconEntry
        = [&](const QString &, QObject *, std::function<void()> notify) {
              QTimer::singleShot(0, [&, notify] {
                  hiddenMeanwhile = !w.isVisible();
                  notify();
              });
              return true;
          };
    int shown = 0;
    modalRunner() = [&](QDialog &d) -> int {
        auto *record = as<FrmNaehrdataInfo>(d);
        EXPECT_NE(record, nullptr);
        if (!record)
            return QDialog::Rejected;
        if (++shown == 1) {
            record->ui->TabStrip->setCurrentIndex(5);
            record->ui->GdLink->setCurrentCell(0, 0);
            record->ui->cmdLexView->click();
            return QDialog::Rejected;
        }
        EXPECT_TRUE(w.isVisible());
        record->ui->cmdOK->click();
        return record->result();
    };
    w.ui->cmdEdit->click();
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(hiddenMeanwhile);
    EXPECT_TRUE(w.isVisible());
    foodRecordHooks() = FoodRecordHooks {};
}

TEST_F(FoodBrowserWindow, OnAReadOnlyDatabaseNamesAndFoodsAreShownNotEdited)
{
    database::CloseWorkDatabase();
    ASSERT_TRUE(QFile::setPermissions(
        kitchen, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    {
        ScriptedAnswerer quiet;
        openWork(kitchen);
    }
    ASSERT_NE(database::WorkDatabase(), nullptr);
    ASSERT_FALSE(db().Updatable());
    ScriptedAnswerer user;
    FrmSynonym editor;
    editor.SetProduktID(onion);
    ASSERT_TRUE(select(editor.ui->lbSynonym, QStringLiteral("Zwiebel \"rot\"")));
    EXPECT_EQ(editor.ui->tbNeuSynonym->text(), "Zwiebel \"rot\"");
    EXPECT_FALSE(editor.ui->FrameNeu->isEnabled());
    EXPECT_FALSE(editor.ui->cmdDel->isEnabled());

    FrmNaehrwerte w(nullptr);
    w.ui->tbSuche->setText(QStringLiteral("Speisezwiebel roh"));
    w.ui->cmdStartsuche->click();
    ASSERT_TRUE(select(w.ui->lbMittel, QStringLiteral("Speisezwiebel roh")));
    EXPECT_TRUE(w.ui->cmdEdit->isEnabled());
    EXPECT_FALSE(w.ui->cmdNeu->isEnabled());
    EXPECT_TRUE(user.asked().isEmpty());
}

} // namespace
