// Choosing foods as the user does, on a database made from the template (the foods of the
// food key and a few synonyms): "Produkt-Suche" of the recipe window's line editor through the
// food picker into the stored line; the new-food dialog's code rules; the food assignment over
// a series of marked recipes.
#include "editor/ui/RecipeWindowFixture.h"
#include "editor/ui/UserInput.h"

#include "common/ResText.h"
#include "common/ScaledScreen.h"
#include "common/ScriptedAnswerer.h"
#include "database/DatabaseTemplate.h"
#include "editor/ui/FrmMenuData.h"
#include "editor/ui/IngredientLineEditor.h"
#include "nutrition/FoodCode.h"
#include "nutrition/FoodLookup.h"
#include "nutrition/ui/FrmBLSAbgleich.h"
#include "nutrition/ui/FrmNaehrNew.h"
#include "nutrition/ui/FrmNaehrSuche.h"
#include "nutrition/ui/NutritionDialogs.h"
#include "platform/dao/JetSql.h"
#include "recipes/ClIngredient.h"
#include "recipes/ClRecipe.h"
#include "recipes/GlobalData.h"
#include "shell/ui/NutritionWiring.h"
#include "shell/ui/RecipeActionMenu.h"
#include "ui_FrmBLSAbgleich.h"
#include "ui_FrmNaehrNew.h"
#include "ui_FrmNaehrSuche.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace testing_support;
using namespace interaction;
using nutrition::ui::FrmBLSAbgleich;
using nutrition::ui::FrmNaehrNew;
using nutrition::ui::FrmNaehrSuche;
using shell::ui::recipeActionHooks;
using shell::ui::RecipeActionHooks;

namespace {

// One database from the template per suite; each test works on a copy of it.
QTemporaryDir *suiteDir = nullptr;

class FoodChoiceWindows : public RecipeWindowFixture {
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
        const QString kitchen = path(QStringLiteral("Kueche.db"));
        ASSERT_TRUE(QFile::copy(master, kitchen));
        openWork(kitchen);
        ASSERT_NE(database::WorkDatabase(), nullptr);
        synonym("G480100", "Zwiebel");
        synonym("Q611000", "Butter");
        programGlobals().Settings.ImportBLSStrong = true;
        nutrition::ResetBLSLookupCache();
        shell::ui::InstallNutritionWiring();
        editor::ui::InstallRecipeWindow();
    }
    void TearDown() override
    {
        nutrition::ui::modalRunner() = nullptr;
        editor::ui::ingredientEditorHooks() = editor::ui::IngredientEditorHooks {};
        recipeActionHooks() = RecipeActionHooks {};
        nutrition::ResetBLSLookupCache();
        RecipeWindowFixture::TearDown();
    }
    qint32 foodId(const char *code)
    {
        return value(QStringLiteral("SELECT ID FROM T_BLS_KEY WHERE SBLS=")
            + dao::SqlQuote(QString::fromLatin1(code)))
            .toInt();
    }
    void synonym(const char *code, const char *name)
    {
        exec(QStringLiteral(
            "INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],SprachCode) VALUES (%1,3,%2,0)")
                 .arg(foodId(code))
                 .arg(dao::SqlQuote(QString::fromUtf8(name))));
    }
    // A stored recipe; a line "=code" gets that food, "*" makes a heading.
    qint32 recipe(const QString &title, const QStringList &lines)
    {
        ClRecipe r;
        r.setTitle(title);
        r.setYield(4);
        r.setZubereitung(QStringLiteral("Alles mischen."));
        for (const QString &text : lines) {
            ClIngredient line;
            const bool heading = text.startsWith(u'*');
            const QStringList parts = text.mid(heading ? 1 : 0).split(u'=');
            line.setIngredient(parts.value(0));
            if (parts.size() > 1)
                line.setBLSid(QString::number(foodId(parts[1].toLatin1().constData())));
            if (heading)
                line.setIsTrenner(true);
            r.IngredAdd(line, 0);
        }
        EXPECT_TRUE(r.Save()) << r.LastErrorText().toStdString();
        return r.id();
    }
    QStringList links(qint32 id)
    {
        QStringList out;
        auto rs = db().OpenRecordset(
            QStringLiteral("SELECT ZutText, ZutBLSID FROM T_REZ_ZUTAT WHERE ID=%1 ORDER BY [No]")
                .arg(id),
            dao::dbOpenSnapshot);
        for (; !rs->EOF(); rs->MoveNext())
            out << rs->Fields(0).Value().toString() + u'=' + rs->Fields(1).Value().toString();
        return out;
    }
    static QStringList roots(QTreeWidget *tree)
    {
        QStringList texts;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            texts << tree->topLevelItem(i)->text(0);
        return texts;
    }
    static QTreeWidgetItem *findHit(QTreeWidget *tree, const QString &text)
    {
        const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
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
            QStringLiteral("64-%1-x%2.png").arg(QString::fromLatin1(name), scale)));
    }
};

TEST_F(FoodChoiceWindows, ProductSearchPutsTheChosenFoodIntoTheStoredLine)
{
    const qint32 id = recipe(QStringLiteral("Zwiebelsuppe"), {QStringLiteral("Wasser")});
    ScriptedAnswerer user;
    editor::ui::FrmMenuData *w = open(id);
    ASSERT_NE(w, nullptr);
    editor::ui::IngredientLineEditor &e = w->ingredients();
    ctl<QCheckBox>(w, "chkBLSaktiv")->setChecked(true);
    e.chkBLSaktiv_Click();
    auto *product = ctl<QPushButton>(w, "cmdProdukt");
    EXPECT_TRUE(product->isEnabled());
    EXPECT_TRUE(product->toolTip().isEmpty());

    const qint32 onion = foodId("G480100");
    QStringList folders;
    nutrition::ui::modalRunner() = [&](QDialog &dialog) -> int {
        auto *picker = qobject_cast<FrmNaehrSuche *>(&dialog);
        EXPECT_NE(picker, nullptr);
        if (!picker)
            return QDialog::Rejected;
        auto &ui = *picker->ui;
        // A fresh picker: food mode, nothing to start or choose yet.
        EXPECT_TRUE(ui.FrameFilter->isVisibleTo(picker));
        EXPECT_FALSE(ui.cmdStartsuche->isEnabled());
        EXPECT_FALSE(ui.cmdOK->isEnabled());
        ui.tbSuche->setText(QStringLiteral("Z"));
        EXPECT_FALSE(ui.cmdStartsuche->isEnabled());
        ui.tbSuche->setText(QStringLiteral("Zwie"));
        EXPECT_TRUE(ui.cmdStartsuche->isEnabled());
        ui.cmdStartsuche->click();
        folders = roots(ui.lbList);
        // The first hit is selected and shown at once.
        EXPECT_TRUE(ui.cmdOK->isEnabled());
        EXPECT_TRUE(ui.TabInfo->isEnabled());
        EXPECT_FALSE(picker->ResultCode.isEmpty());
        ui.TabInfo->setCurrentIndex(3);
        EXPECT_EQ(ui.tbBLSInfo->toPlainText(),
            nutrition::DescribeBLSCode(picker->ResultCode)
                .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        shot(*picker, "picker");
        // A group folder cannot be chosen.
        ui.lbList->topLevelItem(0)->setSelected(true);
        picker->lbList_NodeClick(ui.lbList->topLevelItem(0));
        EXPECT_FALSE(ui.cmdOK->isEnabled());
        EXPECT_FALSE(ui.TabInfo->isEnabled());
        // The synonym line of the onion.
        QTreeWidgetItem *hit = findHit(ui.lbList,
            QStringLiteral("Zwiebel") + LoadResText(4204) + QStringLiteral("Speisezwiebel roh]"));
        EXPECT_NE(hit, nullptr);
        if (!hit)
            return QDialog::Rejected;
        ui.lbList->setCurrentItem(hit);
        picker->lbList_NodeClick(hit);
        EXPECT_EQ(picker->ResultID, onion);
        EXPECT_EQ(picker->ResultCode, "G480100");
        ui.cmdOK->click();
        return picker->result();
    };
    product->click();
    // Folders per group, in code order; X and D groups of the shipped foods among them.
    EXPECT_GE(folders.size(), 3);
    EXPECT_TRUE(folders.filter(QStringLiteral("[G4]")).size() == 1)
        << folders.join(u'|').toStdString();
    QStringList sorted = folders;
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return a.section(u'[', -1) < b.section(u'[', -1);
    });
    EXPECT_EQ(folders, sorted);
    // The box takes the chosen food; the product text starts from the chosen name.
    EXPECT_EQ(ctl<QComboBox>(w, "tbEZutat")->currentText(), "Speisezwiebel roh");
    EXPECT_EQ(e.zutatTag(), QString::number(onion));
    ctl<QLineEdit>(w, "tbEMenge")->setText(QStringLiteral("200"));
    e.tbEMenge_LostFocus();
    ctl<QComboBox>(w, "tbEEinheit")->setEditText(QStringLiteral("Gramm"));
    e.tbEEinheit_Match(false);
    ctl<QLineEdit>(w, "tbEProdukt")->setText(QStringLiteral("Zwiebel"));
    e.StoreIngredientEdit(false);
    ASSERT_EQ(w->Recipe().IngredCount(), 2);
    w->cmdApply_Click(0);
    ASSERT_TRUE(w->SaveOk());
    EXPECT_EQ(links(id),
        (QStringList {QStringLiteral("Wasser=0"), QStringLiteral("Zwiebel=%1").arg(onion)}));
}

// A screen narrower than the picker's controls (a small screen at 200 %): the window keeps to
// the screen, and "Abbruch" is reached by scrolling and clicked where it shows.
TEST_F(FoodChoiceWindows, PickerFitsASmallScreenWithEveryButtonReachable)
{
    const qint32 id = recipe(QStringLiteral("Zwiebelsuppe"), {QStringLiteral("Wasser")});
    ScriptedAnswerer user;
    editor::ui::FrmMenuData *w = open(id);
    ASSERT_NE(w, nullptr);
    ctl<QCheckBox>(w, "chkBLSaktiv")->setChecked(true);
    w->ingredients().chkBLSaktiv_Click();
    bool reached = false;
    nutrition::ui::modalRunner() = [&](QDialog &dialog) -> int {
        auto *picker = qobject_cast<FrmNaehrSuche *>(&dialog);
        EXPECT_NE(picker, nullptr);
        if (!picker)
            return QDialog::Rejected;
        picker->show();
        QCoreApplication::processEvents();
        // The window is no larger than the screen (the frame is the window manager's).
        const QSize free = picker->screen()->availableGeometry().size();
        EXPECT_LE(picker->width(), free.width());
        EXPECT_LE(picker->height(), free.height());
        auto *scroll = picker->findChild<QScrollArea *>(QStringLiteral("contentScroll"));
        EXPECT_NE(scroll, nullptr);
        if (!scroll)
            return QDialog::Rejected;
        QPushButton *cancel = picker->ui->cmdCancel;
        scroll->ensureWidgetVisible(cancel, 0, 0);
        QCoreApplication::processEvents();
        const QRect shown(cancel->mapTo(picker, QPoint(0, 0)), cancel->size());
        EXPECT_TRUE(picker->rect().contains(shown));
        clickAt(cancel, cancel->rect().center());
        reached = picker->result() == QDialog::Rejected && !picker->isVisible();
        return picker->result();
    };
    ctl<QPushButton>(w, "cmdProdukt")->click();
    EXPECT_TRUE(reached);
}

TEST_F(FoodChoiceWindows, PickerModesPreselectionAndCancel)
{
    ScriptedAnswerer user;
    FrmNaehrSuche picker;
    auto &ui = *picker.ui;
    // Preselected by id: the name is searched at once, the first hit chosen.
    picker.SetProduct(QString::number(foodId("G480100")), false);
    EXPECT_EQ(ui.tbSuche->text(), "Speisezwiebel roh");
    EXPECT_EQ(picker.ResultCode, "G480100");
    // By code with English names.
    picker.SetProduct(QStringLiteral("G480100"), true);
    EXPECT_EQ(ui.tbSuche->text(), "Onion raw");
    EXPECT_EQ(picker.ResultText, "Onion raw");
    // A double quote is a character of the term: no error, and nothing found asks once.
    user.answer(vbNo);
    ui.tbSuche->setText(QStringLiteral("Zwie\"bel"));
    ui.cmdStartsuche->click();
    EXPECT_EQ(user.asked().size(), 1);
    EXPECT_EQ(user.last().text, LoadResText(4206) + u'\n' + LoadResText(4207));
    EXPECT_EQ(ui.lbList->topLevelItemCount(), 0);
    EXPECT_FALSE(ui.chkSucheDetail->isChecked());
    // Yes repeats the search with the term anywhere in the (English) name.
    user.answer(vbYes);
    ui.tbSuche->setText(QStringLiteral("nion soup"));
    ui.cmdStartsuche->click();
    EXPECT_TRUE(ui.chkSucheDetail->isChecked());
    EXPECT_GT(ui.lbList->topLevelItemCount(), 0);
    // Cancel leaves nothing chosen.
    ui.cmdCancel->click();
    EXPECT_EQ(picker.ResultID, -1);
    EXPECT_TRUE(picker.ResultCode.isEmpty());
    EXPECT_TRUE(picker.ResultText.isEmpty());

    // Lexicon mode: no filters; a food (by the first of its names that matches), then an
    // additive: the food's code does not stay.
    picker.SearchOnlyBLS(false);
    EXPECT_FALSE(ui.FrameFilter->isVisibleTo(&picker));
    ui.tbSuche->setText(QStringLiteral("Speisezwiebel"));
    ui.cmdStartsuche->click();
    QTreeWidgetItem *foodNode = nullptr;
    for (QTreeWidgetItemIterator it(ui.lbList); *it && !foodNode; ++it)
        if ((*it)->parent() && (*it)->text(0).startsWith(QStringLiteral("Speisezwiebel")))
            foodNode = *it;
    ASSERT_NE(foodNode, nullptr);
    picker.lbList_NodeClick(foodNode);
    EXPECT_EQ(picker.ResultArea, 3);
    EXPECT_EQ(picker.ResultCode, "G480100");
    EXPECT_EQ(picker.ResultID, foodId("G480100"));
    EXPECT_TRUE(ui.cmdOK->isEnabled());
    ui.tbSuche->setText(QStringLiteral("Kurkumin"));
    ui.cmdStartsuche->click();
    QTreeWidgetItem *additive = findHit(ui.lbList, QStringLiteral("Kurkumin"));
    ASSERT_NE(additive, nullptr);
    picker.lbList_NodeClick(additive);
    EXPECT_FALSE(ui.cmdOK->isEnabled());
    EXPECT_TRUE(picker.ResultCode.isEmpty());
    EXPECT_LE(picker.ResultID, 0);
}

TEST_F(FoodChoiceWindows, NewFoodDialogGuidesTheCodeAndRefusesBrokenOnes)
{
    ScriptedAnswerer user;
    FrmNaehrNew dialog;
    auto &ui = *dialog.ui;
    dialog.SetTemplate(
        QStringLiteral("Gemüse"), QStringLiteral("Speisezwiebel roh"), QStringLiteral("G480100"));
    ui.tbBezeichnung->setText(QStringLiteral("Gemüsezwiebel"));
    // Lower case with Enter: capitals first, then the rules.
    ui.tbBLS->setText(QStringLiteral("g480101"));
    user.answer(vbCancel);
    ui.cmdOK->click();
    EXPECT_EQ(ui.tbBLS->text(), "G480100"); // position 7 put back
    EXPECT_EQ(ui.tbBLS->selectedText(), "0");
    EXPECT_EQ(user.last().buttons(), int(vbOKCancel));
    EXPECT_FALSE(dialog.isVisible() && dialog.result() == QDialog::Accepted);
    // The code in use: OK does not keep it.
    user.answer(vbOK);
    ui.cmdOK->click();
    EXPECT_TRUE(user.last().text.contains(QStringLiteral("Speisezwiebel roh")));
    EXPECT_EQ(user.last().buttons(), int(vbOKOnly));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // Too long: refused the same way.
    ui.tbBLS->setText(QStringLiteral("G4801000"));
    user.answer(vbOK);
    ui.cmdOK->click();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // Position 6 differs: a question; OK keeps the code and accepts.
    ui.tbBLS->setText(QStringLiteral("G480120"));
    user.answer(vbOK);
    ui.cmdOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Code(), "G480120");
    EXPECT_EQ(dialog.Name(), "Gemüsezwiebel");
    shot(dialog, "new-food");
    // Cancel hands back an empty code.
    ui.cmdCancel->click();
    EXPECT_TRUE(dialog.Code().isEmpty());
}

TEST_F(FoodChoiceWindows, AssignmentSeriesStoresOnlyConfirmedRecipes)
{
    const qint32 first = recipe(QStringLiteral("Zwiebelkuchen"),
        {QStringLiteral("*Teig"), QStringLiteral("Zwiebeln"), QStringLiteral("Zauberpulver")});
    const qint32 complete
        = recipe(QStringLiteral("Butterbrot"), {QStringLiteral("Butter=Q611000")});
    const qint32 gone = recipe(QStringLiteral("Weg"), {QStringLiteral("Butter")});
    const qint32 third = recipe(QStringLiteral("Mehlschwitze"), {QStringLiteral("Butter")});
    exec(QStringLiteral("DELETE FROM T_REZ_KOPF WHERE ID=%1").arg(gone));
    const QStringList thirdBefore = links(third);
    const qint32 onion = foodId("G480100");
    const qint32 butter = foodId("Q611000");

    ScriptedAnswerer user;
    int shown = 0;
    nutrition::ui::modalRunner() = [&](QDialog &dialog) -> int {
        if (auto *picker = qobject_cast<FrmNaehrSuche *>(&dialog)) {
            // Preselected with the line's food; the user takes the butter instead.
            EXPECT_EQ(picker->ResultCode, "G480100");
            picker->ui->tbSuche->setText(QStringLiteral("Butter"));
            picker->ui->cmdStartsuche->click();
            QTreeWidgetItem *hit = nullptr;
            for (QTreeWidgetItemIterator it(picker->ui->lbList); *it && !hit; ++it)
                if ((*it)->text(0).startsWith(QStringLiteral("Butter") + LoadResText(4204)))
                    hit = *it;
            EXPECT_NE(hit, nullptr);
            picker->lbList_NodeClick(hit);
            picker->ui->cmdOK->click();
            return picker->result();
        }
        auto *w = qobject_cast<FrmBLSAbgleich *>(&dialog);
        EXPECT_NE(w, nullptr);
        if (!w)
            return QDialog::Rejected;
        auto &ui = *w->ui;
        EXPECT_TRUE(ui.FrameAll->isVisibleTo(w));
        // Recipe 1: the onion proposed, not yet stored.
        ++shown;
        EXPECT_EQ(ui.lblRezept->text(), QStringLiteral("#%1, Zwiebelkuchen").arg(first));
        EXPECT_EQ(ui.lbZut->topLevelItem(0)->text(0), "***");
        EXPECT_FALSE(ui.lbZut->topLevelItem(1)->text(1).isEmpty());
        EXPECT_EQ(links(first).value(1), "Zwiebeln=0");
        EXPECT_FALSE(ui.cmdBLS->isEnabled());
        shot(*w, "assignment");
        // Re-analysing asks first; No changes nothing.
        user.answer(vbNo);
        ui.cmdDoAllNeu->click();
        EXPECT_EQ(user.last().text, LoadResText(3012));
        // The heading cannot get a food; the onion line can.
        w->lbZut_ItemClick(ui.lbZut->topLevelItem(0));
        EXPECT_FALSE(ui.cmdBLS->isEnabled());
        w->lbZut_ItemClick(ui.lbZut->topLevelItem(1));
        EXPECT_TRUE(ui.cmdBLS->isEnabled());
        EXPECT_TRUE(ui.cmdClearOne->isEnabled());
        ui.cmdBLS->click();
        EXPECT_EQ(w->CurrentRecipe()->Ingredient(2)->BLSid(), QString::number(butter));
        user.answer(vbOK); // the deleted recipe is named
        ui.cmdOK->click();
        // The complete recipe is passed over, the deleted one named: recipe 3 of the list is
        // shown as the fourth, with no line chosen.
        EXPECT_EQ(ui.lblRezept->text(), QStringLiteral("#%1, Mehlschwitze").arg(third));
        EXPECT_EQ(w->RecipeNo, 4);
        EXPECT_FALSE(ui.cmdBLS->isEnabled());
        EXPECT_EQ(w->CurrentIndex, 0);
        ++shown;
        ui.cmdCancel->click();
        EXPECT_TRUE(w->Unloaded());
        return QDialog::Accepted;
    };
    ASSERT_TRUE(bool(recipeActionHooks().matchFoods));
    recipeActionHooks().matchFoods(
        QStringLiteral("%1,%2,%3,%4").arg(first).arg(complete).arg(gone).arg(third), true);
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(user.asked().value(1).text.contains(QString::number(gone)));
    const QStringList stored = links(first);
    EXPECT_EQ(stored.mid(1),
        (QStringList {
            QStringLiteral("Zwiebeln=%1").arg(butter), QStringLiteral("Zauberpulver=0")}));
    EXPECT_EQ(links(third), thirdBefore);
    // The window went, and with it the lookups it made.
    EXPECT_EQ(nutrition::BLSLookupStats().Entries, 0);
    Q_UNUSED(onion)
}

} // namespace

namespace {

// "Produkt wählen" opens the food picker on the line's food, or on the line's words when it has
// none: they stand in the search box, ready to be searched, instead of an empty box; without
// the state and preparation words, which no food name begins with ("getr. Cranberries").
TEST_F(FoodChoiceWindows, ProductChoiceStartsWithTheLinesFoodOrItsWords)
{
    const struct {
        const char *line;
        const char *box; // the search box as the picker opens
        bool searched; // the search has run
    } cases[] = {
        {"Butter=Q611000", "Butter mild gesäuert", true},
        {"Zauberpulver, fein", "Zauberpulver", false},
        {"getr. Zauberkirschen", "Zauberkirschen", false},
        {"getrocknete Zauberbeeren", "Zauberbeeren", false},
        {"Zauberzwiebeln, fein gehackt", "Zauberzwiebeln", false},
        {"frische Zauberhefe (1 Würfel)", "Zauberhefe", false},
        {"gem. Zauberzimt", "Zauberzimt", false},
        {"Zauberkäse, ger.", "Zauberkäse", false},
        {"Zauberfrischkäse", "Zauberfrischkäse", false},
        {"frisch, gehackt", "frisch, gehackt", false},
    };
    QStringList lines;
    for (const auto &c : cases)
        lines << QString::fromUtf8(c.line);
    const qint32 id = recipe(QStringLiteral("Zauberbrot"), lines);
    QStringList opened;
    nutrition::ui::modalRunner() = [&](QDialog &dialog) -> int {
        if (auto *picker = qobject_cast<FrmNaehrSuche *>(&dialog)) {
            opened << picker->ui->tbSuche->text()
                    + (picker->ui->lbList->topLevelItemCount() > 0 ? QStringLiteral("|searched")
                                                                   : QString());
            EXPECT_EQ(picker->ui->cmdStartsuche->isEnabled(),
                picker->ui->lbList->topLevelItemCount() == 0);
            clickAt(picker->ui->cmdCancel, picker->ui->cmdCancel->rect().center());
            return picker->result();
        }
        auto *w = qobject_cast<FrmBLSAbgleich *>(&dialog);
        EXPECT_NE(w, nullptr);
        if (!w)
            return QDialog::Rejected;
        w->show();
        QCoreApplication::processEvents();
        for (const auto &c : cases) {
            QTreeWidgetItem *item
                = findHit(w->ui->lbZut, QString::fromUtf8(c.line).section(u'=', 0, 0));
            EXPECT_NE(item, nullptr) << c.line;
            if (!item)
                continue;
            clickAt(w->ui->lbZut->viewport(), w->ui->lbZut->visualItemRect(item).center());
            clickAt(w->ui->cmdBLS, w->ui->cmdBLS->rect().center());
        }
        w->ui->cmdCancel->click();
        return QDialog::Accepted;
    };
    recipeActionHooks().matchFoods(QString::number(id), false);
    QStringList expected;
    for (const auto &c : cases)
        expected << QString::fromUtf8(c.box)
                + (c.searched ? QStringLiteral("|searched") : QString());
    EXPECT_EQ(opened.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}

TEST_F(FoodChoiceWindows, ASeriesOfCompleteRecipesSaysSoInsteadOfAnEmptyWindow)
{
    const qint32 a = recipe(QStringLiteral("Butterbrot"), {QStringLiteral("Butter=Q611000")});
    const qint32 b = recipe(QStringLiteral("Zwiebelbrot"), {QStringLiteral("Zwiebel=G480100")});
    ScriptedAnswerer user;
    bool shown = false;
    nutrition::ui::modalRunner() = [&](QDialog &) {
        shown = true;
        return int(QDialog::Rejected);
    };
    user.answer(vbOK);
    recipeActionHooks().matchFoods(QStringLiteral("%1,%2").arg(a).arg(b), true);
    EXPECT_FALSE(shown);
    ASSERT_EQ(user.asked().size(), 1);
    EXPECT_EQ(user.last().text, LoadResText(3011));
}

// Run by the test below in a process of its own under QT_SCALE_FACTOR=2 (the factor is fixed
// for a process): the food assignment of a recipe, "Abbruch" clicked where it shows.
TEST_F(FoodChoiceWindows, DISABLED_AssignmentOnAScaledScreen)
{
    const qint32 id = recipe(QStringLiteral("Zwiebelkuchen"), {QStringLiteral("Zwiebeln")});
    ScriptedAnswerer user;
    nutrition::ui::modalRunner() = [&](QDialog &dialog) -> int {
        auto *cancel = dialog.findChild<QPushButton *>(QStringLiteral("cmdCancel"));
        EXPECT_NE(cancel, nullptr);
        if (!cancel)
            return QDialog::Rejected;
        std::printf("%s\n", qPrintable(placeOnScreen(dialog, cancel)));
        clickAt(cancel, cancel->rect().center());
        std::printf("closed %s\n", dialog.isVisible() ? "no" : "yes");
        return dialog.result();
    };
    recipeActionHooks().matchFoods(QStringLiteral("%1").arg(id), true);
}

// At 200 % on a 1280 x 1024 screen the food assignment reached past the screen's right edge,
// with its buttons beside the lines. It keeps to the screen now.
TEST_F(FoodChoiceWindows, AssignmentFitsAScaledScreen)
{
    const QString out = testing_support::runScaled(
        QStringLiteral("FoodChoiceWindows.DISABLED_AssignmentOnAScaledScreen"), 2, {1280, 1024});
    for (const char *line : {"BLS-Zuordnung inside yes reachable yes", "closed yes"})
        EXPECT_TRUE(out.contains(QString::fromUtf8(line))) << line << "\n" << out.toStdString();
}

TEST_F(FoodChoiceWindows, ALineInTinsGetsTheTinnedFood)
{
    // "1 Ds Tomaten": the tin is the line's unit, not a word of its text.
    const qint32 tin = value(QStringLiteral("SELECT ID FROM T_UNIT WHERE UnitShortD='DS'")).toInt();
    ASSERT_GT(tin, 0);
    ClRecipe r;
    r.setTitle(QStringLiteral("Tomatensoße"));
    r.setYield(4);
    r.setZubereitung(QStringLiteral("Alles kochen."));
    for (const auto &[text, unit] : {std::pair {"Tomaten", tin}, std::pair {"Tomaten", 0},
             std::pair {"Tomaten (400 g), gehackt", tin}}) {
        ClIngredient line;
        line.setMenge(Currency(1));
        line.setEinheitID(unit);
        line.setIngredient(QString::fromUtf8(text));
        r.IngredAdd(line, 0);
    }
    ASSERT_TRUE(r.Save()) << r.LastErrorText().toStdString();
    const QString tinned = QString::number(foodId("G568900"));
    const QString fresh = QString::number(foodId("G561100"));

    QStringList shownFoods;
    nutrition::ui::modalRunner() = [&](QDialog &dialog) -> int {
        auto *w = qobject_cast<FrmBLSAbgleich *>(&dialog);
        EXPECT_NE(w, nullptr);
        if (!w)
            return QDialog::Rejected;
        for (int i = 0; i < w->ui->lbZut->topLevelItemCount(); ++i)
            shownFoods << w->ui->lbZut->topLevelItem(i)->text(1);
        w->ui->cmdOK->click();
        return QDialog::Accepted;
    };
    recipeActionHooks().matchFoods(QString::number(r.id()), true);
    EXPECT_EQ(shownFoods,
        (QStringList {QStringLiteral("Tomate geschält, Konserve"), QStringLiteral("Tomate roh"),
            QStringLiteral("Tomate geschält, Konserve")}));
    // The texts stay as typed; only the foods are stored.
    EXPECT_EQ(links(r.id()),
        (QStringList {QStringLiteral("Tomaten=") + tinned, QStringLiteral("Tomaten=") + fresh,
            QStringLiteral("Tomaten (400 g), gehackt=") + tinned}));
}

} // namespace
