// The nutrient calculation as a user runs it, in a database made from the template (the 7,140
// foods of the food key): the recipe window's calculation button, corrections in the grid,
// the nutrient table and its printout, and a unit size learned into the food table.
#include "editor/ui/RecipeWindowFixture.h"

#include "common/AppContext.h"
#include "common/GoldenFile.h"
#include "common/PdfText.h"
#include "common/ScaledScreen.h"
#include "common/ScriptedAnswerer.h"
#include "database/DatabaseTemplate.h"
#include "editor/ui/UserInput.h"
#include "nutrition/ui/FrmNaehrdata.h"
#include "nutrition/ui/FrmUnitAbgleich.h"
#include "nutrition/ui/FrmUnitLearn.h"
#include "nutrition/ui/NutritionDialogs.h"
#include "nutrition/ui/ShownNutrients.h"
#include "platform/dao/JetSql.h"
#include "platform/printing/ui/Printers.h"
#include "recipes/ClRecipe.h"
#include "shell/ui/NutritionWiring.h"
#include "shell/ui/RecipeActionMenu.h"
#include "ui_FrmNaehrdata.h"
#include "ui_FrmUnitAbgleich.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>

using namespace testing_support;
using nutrition::ui::FrmNaehrdata;
using nutrition::ui::FrmUnitAbgleich;
using nutrition::ui::FrmUnitLearn;

namespace {

// Unit ids of the template: Esslöffel, Teelöffel, Prise, Stück.
constexpr qint32 kSpoon = 8;
constexpr qint32 kTeaspoon = 9;
constexpr qint32 kPinch = 11;
constexpr qint32 kPiece = 15;
constexpr qint32 kImportedSpoon = 49; // Esslöffel, "T" in Meal-Master

class NutrientCalcWindow : public RecipeWindowFixture {
protected:
    void SetUp() override
    {
        RecipeWindowFixture::SetUp();
        QString kitchen = path(QStringLiteral("Kueche.db"));
        {
            ScriptedAnswerer quiet;
            ASSERT_TRUE(database::CreateDatabaseFromTemplate(kitchen, false, QString(), false,
                QStringLiteral("Test"), QStringLiteral(TELLARON_INIT_DIR)));
        }
        openWork(kitchen);
        ASSERT_NE(database::WorkDatabase(), nullptr);
        appContext().VersionText = QStringLiteral("v2.10.145");
        // A machine without printers: printouts go to the PDF file printer.
        printing::printerSource().systemPrinters = [] { return QList<printing::PrinterEntry> {}; };
        printing::printerSource().defaultName = [] { return QString(); };
        printing::ResetCurrentPrinter();
        shell::ui::InstallNutritionWiring();
        editor::ui::InstallRecipeWindow();
    }
    void TearDown() override
    {
        nutrition::ui::modalRunner() = nullptr;
        editor::ui::recipeWindowHooks() = editor::ui::RecipeWindowHooks {};
        shell::ui::recipeActionHooks() = shell::ui::RecipeActionHooks {};
        printing::printerSource() = printing::PrinterSource {};
        printing::ResetCurrentPrinter();
        appContext() = AppContext {};
        RecipeWindowFixture::TearDown();
    }
    qint32 foodId(const char *code)
    {
        return value(QStringLiteral("SELECT ID FROM T_BLS_KEY WHERE SBLS=")
            + dao::SqlQuote(QString::fromLatin1(code)))
            .toInt();
    }
    void line(int no, const char *amount, qint32 unit, const char *text, const char *code,
        bool heading = false)
    {
        exec(QStringLiteral("INSERT INTO T_REZ_ZUTAT (ID,[No],ZutTrenner,ZutAnz,ZutEinh,ZutText,"
                            "ZutRezept,ZutBLSID) VALUES (1,%1,%2,%3,%4,%5,0,%6)")
                 .arg(no)
                 .arg(heading ? -1 : 0)
                 .arg(QString::fromLatin1(amount))
                 .arg(unit)
                 .arg(dao::SqlQuote(QString::fromUtf8(text)))
                 .arg(code ? foodId(code) : 0));
    }
    void eierkuchen()
    {
        exec(QStringLiteral(
            "INSERT INTO T_REZ_KOPF (ID,RezTitle,RezYield) VALUES (1,'Eierkuchen',2)"));
        line(1, "0", 0, "Teig", nullptr, true);
        line(2, "2", kSpoon, "Zucker", "S111000");
        line(3, "3", 0, "Eier", "E111100");
        line(4, "250", 1, "Weizenmehl", "C214100");
        line(5, "1", kTeaspoon, "Salz", nullptr);
        line(6, "2", kPiece, "Kumquats", "F613100");
        line(7, "1", kPinch, "Muskat", nullptr);
    }
    static QTableWidget *grid(FrmUnitAbgleich &w)
    {
        return w.findChild<QTableWidget *>(QStringLiteral("GdZutat"));
    }
    // Calculates recipe 1, answering "Yes" to the question whether to learn the corrections;
    // returns how many questions were asked.
    static qsizetype calculateAnsweringYes()
    {
        ScriptedAnswerer user;
        user.answer(interaction::vbYes);
        shell::ui::recipeActionHooks().calculateNutrients(QStringLiteral("1"));
        return user.asked().size();
    }
    static void click(QWidget &w, const char *name)
    {
        auto *button = w.findChild<QAbstractButton *>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isEnabled()) << name;
        button->click();
    }
};

TEST_F(NutrientCalcWindow, CorrectPrintAndLearnFromTheRecipeWindow)
{
    eierkuchen();
    // The kumquat was saved in the food window with its unit boxes empty.
    exec(QStringLiteral("UPDATE T_BLS_KEY SET ProduktStandardEinheit=-1, "
                        "ProduktAlternativEinheit=-1 WHERE SBLS='F613100'"));
    const QString pdf = path(QStringLiteral("naehrwerte.pdf"));

    QStringList seen, nutrients;
    QString weight, leftOut, caption;
    nutrition::ui::modalRunner() = [&](QDialog &dialog) -> int {
        if (auto *w = qobject_cast<FrmUnitAbgleich *>(&dialog)) {
            seen << QStringLiteral("calc");
            QTableWidget *g = grid(*w);
            EXPECT_EQ(w->findChild<QLabel *>(QStringLiteral("lblRezept"))->text(),
                QStringLiteral("#1, Eierkuchen, 2 Portionen"));
            EXPECT_EQ(g->rowCount(), 7);
            // The heading shows its text only and cannot be edited.
            EXPECT_EQ(g->item(0, FrmUnitAbgleich::ColProduct)->text(), QStringLiteral("Teig"));
            EXPECT_FALSE(g->item(0, FrmUnitAbgleich::ColGrams)->flags() & Qt::ItemIsEditable);
            // Sugar by the food's spoon, eggs by their weight per piece; beside each line the
            // food it is linked to.
            EXPECT_EQ(g->item(1, FrmUnitAbgleich::ColGrams)->text(), QStringLiteral("24"));
            EXPECT_EQ(g->item(2, FrmUnitAbgleich::ColGrams)->text(), QStringLiteral("150"));
            EXPECT_EQ(g->item(2, FrmUnitAbgleich::ColFood)->text(), QStringLiteral("Hühnerei roh"));
            // The salt has no food: its grams are marked and not summed.
            EXPECT_EQ(g->item(4, FrmUnitAbgleich::ColGrams)->text(), QStringLiteral("5"));
            EXPECT_EQ(
                nutrition::StateOf(w->GramLines()[4], w->Base()), nutrition::GramState::NoFood);
            EXPECT_EQ(g->item(4, FrmUnitAbgleich::ColFood)->text(),
                QStringLiteral("(kein Lebensmittel)"));
            for (int column : {FrmUnitAbgleich::ColGrams, FrmUnitAbgleich::ColFood})
                EXPECT_TRUE(
                    g->item(4, column)->toolTip().contains(QStringLiteral("kein Lebensmittel")));
            EXPECT_TRUE(g->item(2, FrmUnitAbgleich::ColFood)->toolTip().isEmpty());
            // The kumquats have no grams yet.
            EXPECT_EQ(
                nutrition::StateOf(w->GramLines()[5], w->Base()), nutrition::GramState::NoGrams);
            EXPECT_FALSE(g->item(5, FrmUnitAbgleich::ColGrams)->toolTip().isEmpty());
            EXPECT_EQ(g->item(5, FrmUnitAbgleich::ColGrams)->text(), QStringLiteral("2"));
            EXPECT_FALSE(w->findChild<QWidget *>(QStringLiteral("OptLearn"))->isEnabled());
            // Typing what is there already is no correction.
            g->item(3, FrmUnitAbgleich::ColGrams)->setText(QStringLiteral("250"));
            EXPECT_FALSE(w->findChild<QWidget *>(QStringLiteral("OptLearn"))->isEnabled());
            // Units by the start of their name; an empty unit excludes the nutmeg.
            g->item(1, FrmUnitAbgleich::ColGramUnit)->setText(QStringLiteral("Mi"));
            EXPECT_EQ(w->GramLines()[1].UnitID, w->Base().Millilitres);
            g->item(1, FrmUnitAbgleich::ColGramUnit)->setText(QStringLiteral("gr"));
            EXPECT_EQ(w->GramLines()[1].UnitID, w->Base().Grams);
            g->item(1, FrmUnitAbgleich::ColGrams)->setText(QStringLiteral("25"));
            g->item(6, FrmUnitAbgleich::ColGramUnit)->setText(QString());
            EXPECT_EQ(w->GramLines()[6].UnitID, nutrition::kUnitExcluded);
            // The food button shows the food's record.
            click(*g->cellWidget(1, FrmUnitAbgleich::ColProduct), "cmdProduct_1");
            EXPECT_TRUE(seen.contains(QStringLiteral("record")));
            EXPECT_EQ(g->cellWidget(4, FrmUnitAbgleich::ColProduct), nullptr);
            // The kumquats get their grams, read the German way.
            g->item(5, FrmUnitAbgleich::ColGrams)->setText(QStringLiteral("130,5"));
            EXPECT_EQ(w->GramLines()[5].Amount, Currency::fromRaw(1305000));
            EXPECT_EQ(w->GramLines()[5].UnitID, w->Base().Grams);
            EXPECT_TRUE(g->item(5, FrmUnitAbgleich::ColGrams)->toolTip().isEmpty());
            auto *learn = w->findChild<QCheckBox *>(QStringLiteral("OptLearn"));
            EXPECT_TRUE(learn->isEnabled());
            learn->setChecked(true);
            click(*w, "cmdOK");
            return 0;
        }
        if (auto *t = qobject_cast<FrmNaehrdata *>(&dialog)) {
            seen << QStringLiteral("table");
            weight = t->findChild<QLabel *>(QStringLiteral("lblGewicht"))->text();
            leftOut = t->findChild<QLabel *>(QStringLiteral("lblLeftOut"))->text();
            caption = t->windowTitle();
            nutrients = ShownNutrients(*t);
            click(*t, "cmdPrint");
            click(*t, "cmdOK");
            return t->result();
        }
        if (dialog.objectName() == u"FrmNaehrdataInfo") {
            seen << QStringLiteral("record");
            dialog.reject();
            return QDialog::Rejected;
        }
        if (auto *l = qobject_cast<FrmUnitLearn *>(&dialog)) {
            seen << l->findChild<QLabel *>(QStringLiteral("lblData"))->text();
            // The sugar's spoon is its standard pair already (chosen); it is ignored. The
            // kumquat's size becomes its standard pair; its empty unit boxes read as not
            // defined, so nothing is chosen.
            const bool sugar = seen.last().startsWith(QStringLiteral("Zucker"));
            EXPECT_EQ(l->findChild<QWidget *>(QStringLiteral("cmdOK"))->isEnabled(), sugar);
            EXPECT_EQ(
                l->findChild<QRadioButton *>(QStringLiteral("OptPosition_0"))->isChecked(), sugar);
            if (!sugar) {
                for (const char *info : {"lblInfo_0", "lblInfo_1"}) {
                    EXPECT_EQ(l->findChild<QLabel *>(QString::fromLatin1(info))->text(),
                        QStringLiteral("< nicht definiert >"))
                        << info;
                }
            }
            l->findChild<QRadioButton *>(
                 sugar ? QStringLiteral("OptPosition_2") : QStringLiteral("OptPosition_0"))
                ->setChecked(true);
            click(*l, "cmdOK");
            return l->result();
        }
        ADD_FAILURE() << "unexpected dialog " << dialog.objectName().toStdString();
        return 0;
    };

    editor::ui::FrmMenuData *recipe = open(1);
    ASSERT_NE(recipe, nullptr);
    auto *calc = ctl<QPushButton>(recipe, "cmdCalc");
    ASSERT_TRUE(calc->isEnabled());
    EXPECT_FALSE(calc->toolTip().contains(QStringLiteral("noch nicht")));
    {
        ScriptedAnswerer user;
        // The table to a PDF file (no printer here), then learn the changed sizes.
        user.answerText(pdf).answer(interaction::vbYes);
        calc->click();
        ASSERT_EQ(user.asked().size(), 2);
        EXPECT_TRUE(user.asked().first().defaultValue.endsWith(
            QStringLiteral("Nährwertangaben - Eierkuchen.pdf")));
        EXPECT_EQ(user.asked().last().title, QStringLiteral("BLS Standardeinheiten"));
    }
    // The lines corrected to grams are asked about (the nutmeg, excluded, is not).
    EXPECT_EQ(seen,
        QStringList({QStringLiteral("calc"), QStringLiteral("record"), QStringLiteral("table"),
            QStringLiteral("Zucker, 2 Esslöffel = 25 Gramm"),
            QStringLiteral("Kumquats, 2 Stück = 130,5 Gramm")}));
    EXPECT_EQ(caption, QStringLiteral("Nährwertangaben - Eierkuchen"));
    // 25 + 150 + 250 + 130.5 g for two servings; the salt without a food is left out of the
    // weight too, and said so.
    EXPECT_EQ(weight, QStringLiteral("Portionsgewicht ca. 278 Gramm"));
    EXPECT_EQ(leftOut, QStringLiteral("1 Zutat ohne Lebensmittel (5 g) nicht berechnet"));
    // Every component of the food table under its group: fibre, vitamins and minerals too.
    const struct {
        const char *name;
        const char *group;
    } components[] = {{"Ballaststoffe, gesamt", "Makronährstoffe"},
        {"Vitamin A, Retinol-Äquivalent (RE)", "Fettlösliche Vitamine"},
        {"Vitamin B1 (Thiamin)", "Wasserlösliche Vitamine"}, {"Calcium", "Elemente"},
        {"Eisen", "Elemente"}, {"Fettsäuren, gesättigt, gesamt", "Fettsäuren"}};
    for (const auto &c : components)
        EXPECT_EQ(ShownGroupOf(nutrients, QString::fromUtf8(c.name)), QString::fromUtf8(c.group))
            << c.name;
    // The printed table says so too, under its values.
    EXPECT_TRUE(matchesGolden(PdfText(pdf, true).toUtf8(), QStringLiteral("nutrition/window.txt")));
    EXPECT_TRUE(PdfText(pdf).contains(leftOut));

    // The kumquat's standard pair is now one piece = 65.25 g.
    EXPECT_EQ(value(QStringLiteral("SELECT ProduktStandardEinheit FROM T_BLS_KEY WHERE SBLS="
                                   "'F613100'"))
                  .toInt(),
        kPiece);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT ProduktStandardMenge FROM T_BLS_KEY WHERE "
                                          "SBLS='F613100'"))
                         .toDouble(),
        65.25);

    // From the result list's pop-up, a series: per serving by each recipe's own yield, as the
    // recipe window gives it; the kumquats now come as grams. "Abbruch" skips each recipe, an
    // id without recipe shows an empty one, and the window closes after the last.
    int shown = 0;
    nutrition::ui::modalRunner() = [&](QDialog &dialog) -> int {
        auto *w = qobject_cast<FrmUnitAbgleich *>(&dialog);
        EXPECT_NE(w, nullptr);
        if (!w)
            return 0;
        EXPECT_EQ(w->findChild<QLabel *>(QStringLiteral("lblRezept"))->text(),
            QStringLiteral("#1, Eierkuchen, 2 Portionen"));
        EXPECT_EQ(w->Servings(), 2);
        EXPECT_EQ(w->GramLines()[5].Amount, Currency::fromRaw(1305000));
        EXPECT_EQ(w->CurrentRecipeID(), 1);
        click(*w, "cmdClearOne");
        ++shown;
        EXPECT_EQ(w->CurrentRecipeID(), 999);
        EXPECT_TRUE(w->GramLines().isEmpty());
        EXPECT_EQ(w->Servings(), 0);
        click(*w, "cmdClearOne");
        EXPECT_TRUE(w->IDList.isEmpty());
        return 0;
    };
    ASSERT_TRUE(shell::ui::recipeActionHooks().calculateNutrients);
    shell::ui::recipeActionHooks().calculateNutrients(QStringLiteral("1,999"));
    EXPECT_EQ(shown, 1);
}

// A spoon counts as millilitres until the cook weighs it: the grams typed over the millilitres
// are learned as the food's spoon size and give the next calculation its grams. A spoon the
// food's pair weighs already offers that pair, whichever of the spoon units the line has.
TEST_F(NutrientCalcWindow, LearnsSpoonSizesAsTheCalculationWeighsThem)
{
    exec(QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle,RezYield) VALUES (1,'Nudelsalat',2)"));
    line(1, "2", kSpoon, "Nudeln", "E401000");
    // The sugar's spoon pair is the template's Esslöffel; the import writes the "T" spoon.
    line(2, "2", kImportedSpoon, "Zucker", "S111000");
    QStringList asked;
    nutrition::ui::modalRunner() = [&](QDialog &dialog) -> int {
        if (auto *w = qobject_cast<FrmUnitAbgleich *>(&dialog)) {
            w->show();
            QCoreApplication::processEvents();
            QTableWidget *g = grid(*w);
            EXPECT_EQ(g->item(0, FrmUnitAbgleich::ColGrams)->text(), QStringLiteral("30"));
            EXPECT_EQ(w->GramLines()[0].UnitID, w->Base().Millilitres);
            // The cook types the weighed grams over the millilitres.
            const QRect cell = g->visualItemRect(g->item(0, FrmUnitAbgleich::ColGrams));
            doubleClickAt(w, g->viewport()->mapTo(w, cell.center()));
            QLineEdit *editor = nullptr;
            for (auto *e : g->viewport()->findChildren<QLineEdit *>())
                if (e->isVisible())
                    editor = e;
            EXPECT_NE(editor, nullptr);
            if (editor) {
                editor->selectAll();
                typeText(editor, QStringLiteral("24"));
                pressKey(editor, Qt::Key_Return);
                QCoreApplication::processEvents(); // the editor commits on a queued call
            }
            EXPECT_EQ(w->GramLines()[0].Amount, Currency(24));
            EXPECT_EQ(g->item(1, FrmUnitAbgleich::ColGrams)->text(), QStringLiteral("24"));
            g->item(1, FrmUnitAbgleich::ColGrams)->setText(QStringLiteral("26"));
            auto *learn = w->findChild<QCheckBox *>(QStringLiteral("OptLearn"));
            EXPECT_TRUE(learn->isEnabled());
            learn->setChecked(true);
            click(*w, "cmdOK");
            w->hide();
            return 0;
        }
        if (auto *t = qobject_cast<FrmNaehrdata *>(&dialog)) {
            click(*t, "cmdOK");
            return t->result();
        }
        if (auto *l = qobject_cast<FrmUnitLearn *>(&dialog)) {
            asked << l->findChild<QLabel *>(QStringLiteral("lblData"))->text();
            // The pair that weighs the line is chosen: for the sugar, its Esslöffel.
            const bool sugar = asked.last().startsWith(QStringLiteral("Zucker"));
            EXPECT_EQ(
                l->findChild<QRadioButton *>(QStringLiteral("OptPosition_0"))->isChecked(), sugar);
            if (!sugar)
                l->findChild<QRadioButton *>(QStringLiteral("OptPosition_0"))->setChecked(true);
            click(*l, "cmdOK");
            return l->result();
        }
        ADD_FAILURE() << "unexpected dialog " << dialog.objectName().toStdString();
        return 0;
    };
    EXPECT_EQ(calculateAnsweringYes(), 1);
    EXPECT_EQ(asked,
        QStringList({QStringLiteral("Nudeln, 2 Esslöffel = 24 Gramm"),
            QStringLiteral("Zucker, 2 Esslöffel = 26 Gramm")}));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT ProduktStandardMenge FROM T_BLS_KEY WHERE "
                                          "SBLS='S111000'"))
                         .toDouble(),
        13.0);
    EXPECT_EQ(value(QStringLiteral("SELECT ProduktStandardEinheit FROM T_BLS_KEY WHERE "
                                   "SBLS='E401000'"))
                  .toInt(),
        kSpoon);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT ProduktStandardMenge FROM T_BLS_KEY WHERE "
                                          "SBLS='E401000'"))
                         .toDouble(),
        12.0);

    // The next calculation weighs the spoons by the learned size.
    int shown = 0;
    nutrition::ui::modalRunner() = [&](QDialog &dialog) -> int {
        if (auto *w = qobject_cast<FrmUnitAbgleich *>(&dialog)) {
            ++shown;
            EXPECT_EQ(w->GramLines()[0].Amount, Currency(24));
            EXPECT_EQ(w->GramLines()[0].UnitID, w->Base().Grams);
            click(*w, "cmdClearOne");
        }
        return 0;
    };
    shell::ui::recipeActionHooks().calculateNutrients(QStringLiteral("1"));
    EXPECT_EQ(shown, 1);
}

// Grams typed over a heaped spoon teach the food's level spoon: the next calculation of the
// same line gives the typed grams again, and a level spoon of the food what it holds of them.
TEST_F(NutrientCalcWindow, AHeapedSpoonTeachesTheLevelSpoonItHolds)
{
    exec(QStringLiteral(
        "INSERT INTO T_REZ_KOPF (ID,RezTitle,RezYield) VALUES (1,'Mehlschwitze',2)"));
    line(1, "2", 0, "gehäufte EL Mehl", "C214100");
    line(2, "1", kSpoon, "Mehl", "C214100");
    QStringList grams;
    nutrition::ui::modalRunner() = [&](QDialog &dialog) -> int {
        if (auto *w = qobject_cast<FrmUnitAbgleich *>(&dialog)) {
            QTableWidget *g = grid(*w);
            grams << g->item(0, FrmUnitAbgleich::ColGrams)->text()
                  << g->item(1, FrmUnitAbgleich::ColGrams)->text();
            if (grams.size() == 2) {
                g->item(0, FrmUnitAbgleich::ColGrams)->setText(QStringLiteral("36"));
                w->findChild<QCheckBox *>(QStringLiteral("OptLearn"))->setChecked(true);
                click(*w, "cmdOK");
            } else {
                click(*w, "cmdClearOne");
            }
            return 0;
        }
        if (auto *t = qobject_cast<FrmNaehrdata *>(&dialog)) {
            click(*t, "cmdOK");
            return t->result();
        }
        if (auto *l = qobject_cast<FrmUnitLearn *>(&dialog)) {
            // The flour's spoon pair weighs the line: it is chosen.
            EXPECT_TRUE(l->findChild<QRadioButton *>(QStringLiteral("OptPosition_0"))->isChecked());
            click(*l, "cmdOK");
            return l->result();
        }
        ADD_FAILURE() << "unexpected dialog " << dialog.objectName().toStdString();
        return 0;
    };
    EXPECT_EQ(calculateAnsweringYes(), 1);
    shell::ui::recipeActionHooks().calculateNutrients(QStringLiteral("1"));
    // 15 g a heaped and 7.8 g a level spoon; 18 g a heaped one learned as 9.36 g a level one.
    EXPECT_EQ(grams.join(u' ').toStdString(), "30 7,8 36 9,36");
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT ProduktStandardMenge FROM T_BLS_KEY WHERE "
                                          "SBLS='C214100'"))
                         .toDouble(),
        9.36);
}

// A cook types the everyday words into the recipe window, with the keyboard alone: each word
// gets the food it names (not the first food whose name begins with it), and the calculation
// weighs each line by that food.
TEST_F(NutrientCalcWindow, EverydayWordsTypedGetTheFoodTheyNameAndItsGrams)
{
    exec(QStringLiteral(
        "INSERT INTO T_REZ_KOPF (ID,RezTitle,RezYield) VALUES (1,'Kartoffelpuffer',4)"));
    editor::ui::FrmMenuData *recipe = open(1);
    ASSERT_NE(recipe, nullptr);
    recipe->show();
    QApplication::setActiveWindow(recipe);
    ctl<QTabWidget>(recipe, "TabRez")->setCurrentIndex(1);
    ctl<QCheckBox>(recipe, "chkBLSaktiv")->setChecked(true);
    ctl<QCheckBox>(recipe, "chkFeinSuche")->setChecked(false);
    const auto key = [](int k) { pressKey(QApplication::focusWidget(), k); };
    const auto type = [](const QString &text) { typeText(QApplication::focusWidget(), text); };

    struct Case {
        const char *amount, *unit, *word, *food, *grams;
    };
    const Case cases[] = {
        {"500", "g", "Kartoffeln", "Kartoffel geschält, roh", "500"},
        {"2", "Ess", "Öl", "Rapsöl/Rüböl", "28"},
        // The shipped pinch of salt (0.4 g), not the unit table's pinch of anything (0.5 g).
        {"1", "Prise", "Salz", "Speisesalz/Siedesalz/Tafelsalz", "0,4"},
        {"3", "St", "Eier", "Hühnerei roh", "150"},
        {"1/2", "Liter", "Milch", "Vollmilch frisch, 3,5 % Fett, pasteurisiert", "500"},
    };
    for (const Case &c : cases) {
        ctl<QLineEdit>(recipe, "tbEMenge")->setFocus();
        type(QString::fromUtf8(c.amount));
        key(Qt::Key_Return);
        type(QString::fromUtf8(c.unit));
        key(Qt::Key_Return);
        type(QString::fromUtf8(c.word));
        key(Qt::Key_Return); // search and pick
        key(Qt::Key_Return); // to the product text
        key(Qt::Key_Return); // to "Übernehmen"
        key(Qt::Key_Return); // stored
    }
    ASSERT_EQ(recipe->Recipe().IngredCount(), int(std::size(cases)));
    // The line keeps the word typed, not the name of another food.
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(recipe->Recipe().Ingredient(i + 1)->Ingredient().toStdString(), cases[i].word);

    QStringList foods, grams;
    nutrition::ui::modalRunner() = [&](QDialog &dialog) -> int {
        if (auto *w = qobject_cast<FrmUnitAbgleich *>(&dialog)) {
            QTableWidget *g = grid(*w);
            for (int row = 0; row < g->rowCount(); ++row) {
                foods << g->item(row, FrmUnitAbgleich::ColFood)->text();
                grams << g->item(row, FrmUnitAbgleich::ColGrams)->text();
            }
            click(*w, "cmdClearOne");
        }
        return 0;
    };
    ScriptedAnswerer user;
    user.answer(interaction::vbYes); // save before the calculation, if asked
    ctl<QPushButton>(recipe, "cmdCalc")->click();
    ASSERT_EQ(foods.size(), int(std::size(cases)));
    for (int i = 0; i < foods.size(); ++i) {
        EXPECT_EQ(foods[i].toStdString(), cases[i].food) << cases[i].word;
        EXPECT_EQ(grams[i].toStdString(), cases[i].grams) << cases[i].word;
    }
}

// A single food at 0 g: the table per 100 g, every component the food table gives under its
// group, weighed by its main constituents.
TEST_F(NutrientCalcWindow, OneFoodPerHundredGrams)
{
    FrmNaehrdata table(*database::WorkDatabase());
    table.AddItems(QStringLiteral("F601100"), Currency());
    ASSERT_TRUE(table.ShowItems());
    auto *grid = table.findChild<QTableWidget *>(QStringLiteral("GridValue"));
    EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), QStringLiteral("pro 100g/ml"));
    const QStringList shown = ShownNutrients(table);
    EXPECT_EQ(shown.value(0), QStringLiteral("Energie"));
    EXPECT_EQ(shown.value(1), QStringLiteral("  Energie (Kilojoule)|kJ|170"));
    const struct {
        const char *group;
        const char *row;
    } lemon[] = {
        {"Makronährstoffe", "Ballaststoffe, gesamt|g|1,3"},
        {"Wasserlösliche Vitamine", "Vitamin C|mg|50,675"},
        {"Elemente", "Kalium|mg|204,000"},
    };
    for (const auto &l : lemon)
        EXPECT_TRUE(ShowsUnder(shown, QString::fromUtf8(l.group), QString::fromUtf8(l.row)))
            << l.row;
    // Water, protein, fat, carbohydrates, fibre, ash, acids and alcohol, all stored in g:
    // 99.748 g of 100.
    EXPECT_EQ(table.findChild<QLabel *>(QStringLiteral("lblGewicht"))->text(),
        QStringLiteral("ca. 100 Gramm"));
}

// Nothing to sum: the message says which lines were left out, so the cook knows what to give
// a food or grams, instead of only that there is nothing to show.
TEST_F(NutrientCalcWindow, NothingToShowSaysWhichLinesWereLeftOut)
{
    exec(QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle,RezYield) VALUES (1,'Deko',1)"));
    constexpr qint32 kHandful = 30; // no weight known, unlike a bunch of parsley
    line(1, "1", kHandful, "Petersilie", "G250100");
    line(2, "1", kTeaspoon, "Salz", nullptr);
    line(3, "1", kPinch, "Muskat", nullptr); // half a gram, not rounded to a whole one
    bool table = false;
    nutrition::ui::modalRunner() = [&](QDialog &dialog) -> int {
        if (qobject_cast<FrmNaehrdata *>(&dialog)) {
            table = true;
            return QDialog::Accepted;
        }
        auto *next = dialog.findChild<QPushButton *>(QStringLiteral("cmdOK"));
        EXPECT_NE(next, nullptr);
        if (next)
            clickAt(next, next->rect().center());
        return dialog.result();
    };
    ScriptedAnswerer user;
    user.answer(interaction::vbOK);
    nutrition::ui::CalculateNutrients({1}, 1);
    EXPECT_FALSE(table);
    ASSERT_EQ(user.asked().size(), 1);
    EXPECT_EQ(user.last().text,
        QStringLiteral("Es gibt keine Nährwertinformationen zum Anzeigen.\n\n2 Zutaten ohne "
                       "Lebensmittel (5,5 g) und 1 Zutat ohne Grammangabe nicht berechnet."));
}

// Potatoes have no sulphur value in the food key: the recipe's sulphur is the milk's and the
// butter's alone. Such a sum is marked, with a note saying how many lines lack the value, in the
// window and on paper; the printout names the food key's codes, the portion weight, and values
// as a cook reads them (whole kJ, grams to a tenth).
TEST_F(NutrientCalcWindow, SumsMissingValuesAreMarkedInTheWindowAndThePrintout)
{
    exec(QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle,RezYield) VALUES (1,'Püree',4)"));
    line(1, "800", 1, "Kartoffeln", "K110100");
    line(2, "200", 1, "Milch", "M111100");
    line(3, "30", 1, "Butter", "Q611000");
    const QString pdf = path(QStringLiteral("pueree.pdf"));
    QStringList shown;
    QString notes, sulphurTip, weight;
    QSize size, screen;
    bool allRowsShown = false;
    nutrition::ui::modalRunner() = [&](QDialog &dialog) -> int {
        if (auto *t = qobject_cast<FrmNaehrdata *>(&dialog)) {
            t->show();
            QCoreApplication::processEvents();
            shown = ShownNutrients(*t);
            auto *grid = t->findChild<QTableWidget *>(QStringLiteral("GridValue"));
            for (int r = 0; r < grid->rowCount(); ++r)
                if (grid->item(r, 0)->text() == u"Schwefel")
                    sulphurTip = grid->item(r, 2)->toolTip();
            allRowsShown = grid->verticalScrollBar()->maximum() == 0;
            size = t->frameGeometry().size();
            screen = t->screen()->availableGeometry().size();
            if (auto *missing = t->findChild<QLabel *>(QStringLiteral("lblMissing")))
                notes = missing->text();
            weight = t->findChild<QLabel *>(QStringLiteral("lblGewicht"))->text();
            auto *print = t->findChild<QPushButton *>(QStringLiteral("cmdPrint"));
            clickAt(print, print->rect().center());
            return QDialog::Accepted;
        }
        click(dialog, "cmdOK");
        return dialog.result();
    };
    {
        ScriptedAnswerer user;
        user.answerText(pdf);
        nutrition::ui::CalculateNutrients({1}, 4);
    }
    // Milk 18 mg and butter 9 mg per 100 g: (36 + 2.7) mg for four servings.
    EXPECT_TRUE(
        ShowsUnder(shown, QStringLiteral("Elemente"), QStringLiteral("Schwefel|mg|9,675 *1")))
        << shown.join(u'\n').toStdString();
    EXPECT_EQ(sulphurTip, QStringLiteral("Für 1 von 3 Zutaten fehlt dieser Wert."));
    // A value of 0 is a value (milk and butter have no fibre): no mark.
    EXPECT_TRUE(ShowsUnder(
        shown, QStringLiteral("Makronährstoffe"), QStringLiteral("Ballaststoffe, gesamt|g|2,8")));
    // Iodine every food has: no mark.
    EXPECT_TRUE(ShowsUnder(shown, QStringLiteral("Elemente"), QStringLiteral("Iodid|µg|14,375")));
    EXPECT_TRUE(notes.split(u'\n').contains(
        QStringLiteral("*1 Für 1 von 3 Zutaten fehlt dieser Wert: die Summe ist unvollständig.")))
        << notes.toStdString();
    EXPECT_EQ(weight, QStringLiteral("Portionsgewicht ca. 258 Gramm"));
    // About 125 rows: the window opens showing them all, or as tall as the screen allows.
    EXPECT_TRUE(allRowsShown || size.height() >= screen.height() * 85 / 100)
        << size.height() << " of " << screen.height();

    const QString text = PdfText(pdf, true);
    const QString page
        = QString(text).replace(QRegularExpression(QStringLiteral(" +")), QStringLiteral(" "));
    const struct {
        const char *line; // as printed, blanks folded
    } printed[] = {
        {"Portionsgewicht ca. 258 Gramm"},
        {"Schwefel 9,675 mg *1 [S]"},
        {"Iodid 14,375 µg [ID]"},
        {"*1 Für 1 von 3 Zutaten fehlt dieser Wert: die Summe ist unvollständig."},
    };
    for (const auto &p : printed)
        EXPECT_TRUE(page.contains(QString::fromUtf8(p.line))) << p.line << "\n"
                                                              << text.toStdString();
    // The food key's codes, not the database's column names.
    for (const char *code : {"[FIBT]", "[WATER]", "[PROT625]", "[F18:2CN6]", "[ENERCJ]"})
        EXPECT_TRUE(page.contains(QString::fromLatin1(code))) << code;
    for (const char *column : {"[ZB]", "[ZW]", "[ZE]", "[N_ID]", "[F18_2CN6]"})
        EXPECT_FALSE(page.contains(QString::fromLatin1(column))) << column;
    // Energy in whole kJ and kcal, grams to a tenth, as in the window.
    const QRegularExpression energy(
        QStringLiteral("Energie \\(Kilojoule\\) (\\S+) kJ \\[ENERCJ\\]"));
    const QRegularExpression water(QStringLiteral("Wasser (\\S+) g \\[WATER\\]"));
    const QRegularExpressionMatch e = energy.match(page), w = water.match(page);
    ASSERT_TRUE(e.hasMatch() && w.hasMatch()) << text.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9.]+$")).match(e.captured(1)).hasMatch())
        << e.captured(1).toStdString();
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[0-9.]+,[0-9]$")).match(w.captured(1)).hasMatch())
        << w.captured(1).toStdString();
    for (const QString &row : shown) {
        if (row.startsWith(QStringLiteral("  Energie (Kilojoule)|"))) {
            EXPECT_EQ(row.section(u'|', 2), e.captured(1));
        }
        if (row.startsWith(QStringLiteral("  Wasser|"))) {
            EXPECT_EQ(row.section(u'|', 2), w.captured(1));
        }
    }
}

// Run by the test below in a process of its own under QT_SCALE_FACTOR=2 (the factor is fixed
// for a process): the calculation and its table as the cook goes through them, each button
// clicked where it shows.
TEST_F(NutrientCalcWindow, DISABLED_OnAScaledScreen)
{
    eierkuchen();
    nutrition::ui::modalRunner() = [&](QDialog &dialog) -> int {
        auto *next = dialog.findChild<QPushButton *>(QStringLiteral("cmdOK"));
        EXPECT_NE(next, nullptr);
        if (!next)
            return QDialog::Rejected;
        std::printf("%s\n", qPrintable(placeOnScreen(dialog, next)));
        clickAt(next, next->rect().center());
        return dialog.result();
    };
    ScriptedAnswerer user;
    nutrition::ui::CalculateNutrients({1}, 2);
}

// At 200 % on a 1280 x 1024 screen the calculation window reached past the screen's right
// edge: "Fortfahren >>" and "Lernen" could not be seen. It keeps to the screen now.
TEST_F(NutrientCalcWindow, FitsAScaledScreen)
{
    const QString out
        = runScaled(QStringLiteral("NutrientCalcWindow.DISABLED_OnAScaledScreen"), 2, {1280, 1024});
    for (const char *line : {"Einheiten-Abgleich inside yes reachable yes",
             "Nährwertangaben - Eierkuchen inside yes reachable yes"})
        EXPECT_TRUE(out.contains(QString::fromUtf8(line))) << line << "\n" << out.toStdString();
}

TEST_F(NutrientCalcWindow, Screenshot)
{
    const QString folder = qEnvironmentVariable("TELLARON_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "TELLARON_SCREENSHOT_DIR not set";
    eierkuchen();
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
    auto shot = [&](QWidget &w, const char *name) {
        w.show();
        QCoreApplication::processEvents();
        w.grab().save(QDir(folder).filePath(
            QStringLiteral("60-%1-x%2.png").arg(QString::fromLatin1(name), scale)));
    };
    nutrition::ui::modalRunner() = [&](QDialog &dialog) -> int {
        if (auto *w = qobject_cast<FrmUnitAbgleich *>(&dialog)) {
            shot(*w, "calculation");
            grid(*w)->item(5, FrmUnitAbgleich::ColGrams)->setText(QStringLiteral("130,5"));
            grid(*w)->setCurrentCell(5, FrmUnitAbgleich::ColGrams);
            shot(*w, "calculation-corrected");
            w->findChild<QCheckBox *>(QStringLiteral("OptLearn"))->setChecked(true);
            click(*w, "cmdOK");
        } else if (auto *t = qobject_cast<FrmNaehrdata *>(&dialog)) {
            shot(*t, "table");
        } else if (auto *l = qobject_cast<FrmUnitLearn *>(&dialog)) {
            l->findChild<QRadioButton *>(QStringLiteral("OptPosition_0"))->setChecked(true);
            shot(*l, "learn");
            return QDialog::Rejected;
        }
        dialog.hide();
        return QDialog::Accepted;
    };
    ScriptedAnswerer user;
    user.answer(interaction::vbYes);
    nutrition::ui::CalculateNutrients({1}, 2);
}

} // namespace
