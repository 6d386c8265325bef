// Subsystems on their everyday road in the started program: each walk begins at the main
// window's menus and toolbar, works the windows as a user does (the message boxes and file
// choices scripted) and reads the database and the printed output back at the end.
#include "addresses/ui/FrmNaehrSpezialShop.h"
#include "addresses/ui/FrmShops.h"
#include "common/PdfText.h"
#include "common/ui/FillSinkWidgets.h"
#include "export/ui/FrmPrint.h"
#include "menus/ClMenu.h"
#include "menus/MenuTreeNodeKey.h"
#include "menus/ui/FrmMenuDetail.h"
#include "menus/ui/FrmMenuManagement.h"
#include "menus/ui/FrmMenuPrint.h"
#include "nutrition/FoodLookup.h"
#include "nutrition/ui/FrmBLSAbgleich.h"
#include "nutrition/ui/FrmNaehrSuche.h"
#include "nutrition/ui/FrmNaehrdata.h"
#include "nutrition/ui/FrmUnitAbgleich.h"
#include "nutrition/ui/NutritionDialogs.h"
#include "nutrition/ui/ShownNutrients.h"
#include "platform/clock/Clock.h"
#include "platform/dao/JetSql.h"
#include "platform/printing/ui/Printers.h"
#include "search/ui/FrmSearchandDisplay.h"
#include "search/ui/ResultModels.h"
#include "shell/ui/ShellFixture.h"
#include "shopping/ui/FrmEinkaufsliste.h"
#include "weeklyplan/ui/FrmWPApprove.h"
#include "weeklyplan/ui/FrmWPEdit.h"
#include "weeklyplan/ui/frmWPNewWizard.h"

#include "ui_FrmBLSAbgleich.h"
#include "ui_FrmMenuDetail.h"
#include "ui_FrmMenuManagement.h"
#include "ui_FrmMenuPrint.h"
#include "ui_FrmNaehrSpezialShop.h"
#include "ui_FrmNaehrSuche.h"
#include "ui_FrmPrint.h"
#include "ui_FrmSearchandDisplay.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <tuple>

using namespace interaction;
using search::ui::FrmSearchandDisplay;
using testing_support::ModalSteps;
using testing_support::PdfText;
using testing_support::PopupChoice;

namespace {

// Unit ids of the standard database.
constexpr qint32 kGrams = 1;
constexpr qint32 kPinch = 11;

// One ingredient line of a test recipe. The unit is one of the ids above, the amount is whole, and
// the text is a UTF-8 literal that recipe() decodes, so umlauts may stand in it directly.
struct Line {
    int amount;
    qint32 unit;
    const char *text;
};

// The walks share the main window, the database and the scripted user of the base fixture. The
// helpers here do the steps that several walks have in common: writing recipes, marking them in a
// result window, clicking by object name, and reading one column back as text. Several helpers
// hold ASSERT checks, which on failure leave the helper but let the calling test run on.
class SubsystemWalks : public testing_support::MainWindowFixture {
protected:
    // The base fixture is set up first. After that the printer source is replaced and the current
    // printer reset, in that order, so that a printer chosen under the real source does not carry
    // over into the walk.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // A machine without printers: printouts go to the PDF file printer.
        printing::printerSource().systemPrinters = [] { return QList<printing::PrinterEntry> {}; };
        // An empty name stands for a system with no default printer, to match the empty printer
        // list.
        printing::printerSource().defaultName = [] { return QString(); };
        printing::ResetCurrentPrinter();
    }
    // These hooks and caches are global and outlive the test object, so they are put back here
    // even when an ASSERT has ended the walk early.
    void TearDown() override
    {
        // The runners set by the walks capture local variables of the test body by reference. Left
        // in place, a dialog opened later would call into variables that are gone.
        nutrition::ui::modalRunner() = nullptr;
        nutrition::ResetBLSLookupCache();
        // A default-built source takes the place of the two lambdas from SetUp; the current
        // printer is then reset once more, for the same reason as there.
        printing::printerSource() = printing::PrinterSource {};
        printing::ResetCurrentPrinter();
        MainWindowFixture::TearDown();
    }

    // With dbFailOnError a statement that fails raises an error, so a test row that could not be
    // written shows up here and not as a puzzling result further on.
    void exec(const QString &sql) { db->Execute(sql, dao::dbFailOnError); }
    // Reads the first column of all result rows into one comma-separated string, so that a whole
    // column can be compared in one check. No rows give an empty string, which toInt() turns into
    // 0; callers looking for an id therefore test for a value above 0. Values that hold a comma
    // themselves cannot be told apart afterwards.
    QString rows(const QString &sql)
    {
        QStringList out;
        // A snapshot is enough because the rows are only read. The EOF test comes before the first
        // read, so an empty result skips the loop.
        for (auto rs = db->OpenRecordset(sql, dao::dbOpenSnapshot); !rs->EOF(); rs->MoveNext())
            out << rs->Fields(0).Value().toString();
        return out.join(u',');
    }
    // Gives the database id for a food code, or 0 when the code is not in the table.
    qint32 foodId(const char *code)
    {
        return rows(QStringLiteral("SELECT ID FROM T_BLS_KEY WHERE SBLS=")
            + dao::SqlQuote(QString::fromLatin1(code)))
            .toInt();
    }
    // Writes a recipe straight into the tables: one head row and one row per ingredient line. The
    // id is given by the caller, so it must still be free in the database. Titles and texts must
    // not contain markers such as %3, since the arg() calls that follow would fill them.
    void recipe(qint32 id, const QString &title, int yield, const QList<Line> &lines)
    {
        exec(QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle,RezYield,Template,FlagDeleted) "
                            "VALUES (%1,%2,%3,0,0)")
                 .arg(id)
                 .arg(dao::SqlQuote(title))
                 .arg(yield));
        // Lines are numbered from 1 in the order given, so three lines get No 1, 2 and 3. ZutBLSID
        // is written as 0, which leaves each line without a food until a walk assigns one.
        int no = 0;
        for (const Line &line : lines)
            exec(QStringLiteral("INSERT INTO T_REZ_ZUTAT (ID,[No],ZutTrenner,ZutAnz,ZutEinh,"
                                "ZutText,ZutRezept,ZutBLSID) VALUES (%1,%2,0,%3,%4,%5,0,0)")
                     .arg(id)
                     .arg(++no)
                     .arg(line.amount)
                     .arg(line.unit)
                     .arg(dao::SqlQuote(QString::fromUtf8(line.text))));
    }

    // The toolbar's "Alle": every recipe in a result window inside the frame.
    FrmSearchandDisplay *allRecipes()
    {
        // The action is triggered by its key, the same way for each walk that needs the full list.
        main->DoToolbarAction(QStringLiteral("All3"));
        // A result window that was closed or hidden may still be a child of the main window, so
        // the search takes the first one that is both loaded and visible. With none, the result is
        // null and the callers stop on their ASSERT.
        for (auto *w : main->findChildren<FrmSearchandDisplay *>())
            if (!w->isUnloaded() && w->isVisible())
                return w;
        return nullptr;
    }
    // Clicks the first recipe and adds the others to the selection, as a user does.
    static void mark(FrmSearchandDisplay &w, const QList<qint32> &ids)
    {
        // Earlier marks are dropped first, so the selection afterwards holds just the recipes
        // passed in.
        QItemSelectionModel *selection = w.ui->lbrez->selectionModel();
        selection->clearSelection();
        for (qint32 id : ids) {
            // The list is sorted by its own rules, so a recipe's row is looked up by key: recipe
            // 9301 has the key "R9301". A negative row means that the recipe is not listed.
            const int row = w.resultModel().rowOfKey(QStringLiteral("R%1").arg(id));
            ASSERT_GE(row, 0) << id;
            const QModelIndex index = w.resultModel().index(row, 0);
            // The first recipe also becomes the current row and gets the window's click handler,
            // as a real click would do. NoUpdate keeps that step from touching the selection; the
            // select() below adds the row.
            if (id == ids.first()) {
                selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
                w.lbrez_ItemClick(row);
            }
            // Select without Clear adds to what is marked already, and Rows extends the mark over
            // all columns.
            selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    // "Management" of the result window, and the entry chosen in its pop-up.
    void manage(FrmSearchandDisplay &w, const char *entry)
    {
        // The choice has to be prepared before the click, because the pop-up opens during the
        // click and the test code gets no turn until it has closed.
        PopupChoice choose(main->menu(QStringLiteral("HideRecipeAction")),
            main->entry(QString::fromLatin1(entry)));
        ASSERT_TRUE(w.ui->cmdMarkedManagement->isEnabled());
        w.ui->cmdMarkedManagement->click();
        EXPECT_TRUE(choose.chosen()) << entry;
    }
    // Presses a button found by its object name. Qt ignores click() on a disabled button, so the
    // enabled state is checked first; otherwise a disabled button would show only as a missing
    // effect later in the walk.
    static void click(QWidget &w, const char *name)
    {
        auto *button = w.findChild<QAbstractButton *>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isEnabled()) << name;
        button->click();
    }
    // A window inside the main window's frame has an MDI subwindow as its direct parent; a free
    // top-level window has not.
    static bool insideFrame(const QWidget *w)
    {
        return qobject_cast<QMdiSubWindow *>(w->parentWidget()) != nullptr;
    }
};

// Food: a recipe's lines matched to foods from the result window's "Management", the
// nutrients calculated and the nutrient table printed to the PDF file printer.
TEST_F(SubsystemWalks, FoodLinesMatchedNutrientsCalculatedAndTheTablePrinted)
{
    // The shipped synonyms name the foods: onion, sweet cream butter.
    const qint32 onion = foodId("G480100");
    // Both ids are looked up and not written down as numbers, so the walk depends on the food
    // codes alone.
    const qint32 butter = foodId("Q630000");
    ASSERT_GT(onion, 0);
    ASSERT_GT(butter, 0);
    recipe(9301, QStringLiteral("Zwiebelkuchen"), 2,
        {{500, kGrams, "Zwiebeln"}, {100, kGrams, "Butter"}, {1, kPinch, "Salz"}});
    // Drops lookups kept from before, so that the matching below reads the database of this walk.
    nutrition::ResetBLSLookupCache();
    FrmSearchandDisplay *list = allRecipes();
    ASSERT_TRUE(list);
    EXPECT_TRUE(insideFrame(list));
    mark(*list, {9301});

    // The assignment window proposes the foods; OK stores them.
    bool matched = false;
    // The runner is called in place of showing the dialog and its return value is the dialog's
    // result. Because it returns an int, the fatal ASSERT macros cannot be used inside; it records
    // with EXPECT and rejects a wrong dialog by hand.
    nutrition::ui::modalRunner() = [&](QDialog &dialog) -> int {
        auto *w = qobject_cast<nutrition::ui::FrmBLSAbgleich *>(&dialog);
        EXPECT_NE(w, nullptr) << dialog.objectName().toStdString();
        if (!w)
            return QDialog::Rejected;
        // Noted outside the runner, since none of the checks in here would fail if the dialog did
        // not open at all.
        matched = true;
        EXPECT_EQ(w->ui->lblRezept->text(), QStringLiteral("#9301, Zwiebelkuchen"));
        // All three lines are listed, the salt too, although no food is expected for it below.
        EXPECT_EQ(w->ui->lbZut->topLevelItemCount(), 3);
        w->ui->cmdOK->click();
        return QDialog::Accepted;
    };
    manage(*list, "HideRecipeActionBLS");
    EXPECT_TRUE(matched);
    EXPECT_EQ(rows(QStringLiteral("SELECT ZutBLSID FROM T_REZ_ZUTAT WHERE ID=9301 AND [No]<3 "
                                  "ORDER BY [No]")),
        QStringLiteral("%1,%2").arg(onion).arg(butter));

    // The calculation takes the grams as they are; the table is printed and closed.
    const QString pdf = path(QStringLiteral("naehrwerte.pdf"));
    QString weight;
    QString energy;
    // Replaces the runner above. The calculation may bring up the unit dialog before the nutrient
    // table, so both kinds are handled here and the order is left open.
    nutrition::ui::modalRunner() = [&](QDialog &dialog) -> int {
        if (qobject_cast<nutrition::ui::FrmUnitAbgleich *>(&dialog)) {
            click(dialog, "cmdOK");
            return QDialog::Accepted;
        }
        if (qobject_cast<nutrition::ui::FrmNaehrdata *>(&dialog)) {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Nährwertangaben - Zwiebelkuchen"));
            // Weight and energy are read while the dialog is open and compared after it has
            // closed.
            weight = dialog.findChild<QLabel *>(QStringLiteral("lblGewicht"))->text();
            // The energy's value, under the first group's heading.
            energy = testing_support::ShownNutrients(dialog).value(1).section(u'|', 2);
            // The file name is scripted before the click, since the print button asks for it while
            // the click is still running.
            user.answerText(pdf);
            click(dialog, "cmdPrint");
            click(dialog, "cmdOK");
            return dialog.result();
        }
        // Any other dialog is a failure, but it is still rejected so that the program goes on and
        // the test ends in the normal way.
        ADD_FAILURE() << "unexpected dialog " << dialog.objectName().toStdString();
        return QDialog::Rejected;
    };
    manage(*list, "HideRecipeActionNaehrwert");
    // 500 g + 100 g for each of the recipe's two servings, as the recipe window counts them;
    // the pinch of salt has no food and weighs nothing.
    EXPECT_EQ(weight, QStringLiteral("Portionsgewicht ca. 300 Gramm"));
    // This check carries the later one: value(1) gives an empty string when the list is too short,
    // and contains() is true for an empty string, so without it the energy check on the printout
    // could pass with nothing found.
    ASSERT_FALSE(energy.isEmpty());
    ASSERT_TRUE(QFile::exists(pdf));
    const QString printed = PdfText(pdf, true);
    EXPECT_TRUE(printed.contains(QStringLiteral("Zwiebelkuchen"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(energy)) << printed.toStdString();
    // All scripted answers were used. One left over would mean that a message box or file choice
    // the walk counts on did not appear.
    EXPECT_EQ(user.pending(), 0);
}

// Menu: three marked recipes handed to a new menu, saved, its card printed from the editor,
// and the menu put on the shopping list from the menu manager, which saves it.
TEST_F(SubsystemWalks, MenuOfThreeRecipesItsCardAndItsShoppingList)
{
    // Each recipe has one ingredient with its own amount, so that the shopping list rows at the
    // end can be traced back to their recipe.
    recipe(9401, QStringLiteral("Kürbissuppe"), 4, {{1000, kGrams, "Kürbis"}});
    recipe(9402, QStringLiteral("Rehrücken"), 4, {{800, kGrams, "Rehrücken"}});
    recipe(9403, QStringLiteral("Apfelstrudel"), 4, {{500, kGrams, "Äpfel"}});
    FrmSearchandDisplay *list = allRecipes();
    ASSERT_TRUE(list);
    mark(*list, {9401, 9402, 9403});

    // The list shows them by title; "Menü >>" with no menu open: a new menu, after asking.
    ASSERT_TRUE(list->ui->cmdPushMenu->isEnabled());
    // The answer is queued first because the question comes up during the click on the next line.
    user.answer(vbYes);
    list->ui->cmdPushMenu->click();
    // The editor is deleted later in this walk. A QPointer turns null at that moment where a plain
    // pointer would keep the old address.
    QPointer<menus::ui::FrmMenuDetail> editor = menus::ui::ActiveMenuEditor();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(insideFrame(editor));
    editor->ui->tbMenuTitel->setText(QStringLiteral("Herbstessen"));
    // Setting the text from code does not send editingFinished, so the signal is sent by hand to
    // stand for the user leaving the field.
    emit editor->ui->tbMenuTitel->editingFinished();
    ASSERT_TRUE(editor->ui->cmdSpeichern->isEnabled());
    editor->ui->cmdSpeichern->click();
    // The id is read after saving; a value above 0 shows that the menu has its row in the
    // database.
    const qint32 id = editor->Menu().id();
    ASSERT_GT(id, 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT MenuTitle FROM T_MENU_KOPF WHERE MenuID=%1").arg(id)),
        QStringLiteral("Herbstessen"));
    // The courses follow the list's title order and not the order of marking: Apfelstrudel 9403,
    // Kürbissuppe 9401, Rehrücken 9402.
    EXPECT_EQ(rows(QStringLiteral("SELECT RezID FROM T_MENU_GANG WHERE MenuID=%1 ORDER BY GangNr")
                       .arg(id)),
        QStringLiteral("9403,9401,9402"));

    // The card: one copy to a PDF file, inside pages too, with no paper to put in or turn.
    const QString pdf = path(QStringLiteral("menuekarte.pdf"));
    bool card = false;
    // A step is offered a modal window and returns false for one that is not its own, true once it
    // has dealt with it. It must be in place before the click that opens the window, because that
    // click returns only after the window has closed.
    ModalSteps steps({[&](QWidget *w) {
        auto *window = qobject_cast<menus::ui::FrmMenuPrint *>(w);
        if (!window)
            return false;
        card = true;
        // Two answers in the order they are asked for: the number of copies, then the file.
        user.answerText(QStringLiteral("1")).answerText(pdf);
        window->ui->cmdOK_0->click();
        // If the window stays open after printing it is cancelled here, since the click on the
        // print button could not return otherwise.
        if (window->isVisible())
            window->ui->cmdCancel->click();
        return true;
    }});
    editor->ui->cmdPrint->click();
    EXPECT_TRUE(card);
    EXPECT_TRUE(steps.done());
    const QString printed = PdfText(pdf, true);
    for (const char *title : {"Kürbissuppe", "Rehrücken", "Apfelstrudel"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(title))) << printed.toStdString();
    editor->ui->cmdOK->click();
    // No event loop runs between the steps of a test, so windows marked for later deletion would
    // stay alive. This deletes them now, before the menu manager is opened.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // "Menüs", the menu chosen in its folder, "Einkaufsliste".
    main->entry(QStringLiteral("Mnu02Menue"))->trigger();
    QPointer<menus::ui::FrmMenuManagement> manager = menus::ui::OpenMenuManagement();
    ASSERT_TRUE(manager);
    // The walk did not choose a folder for the menu, so the one it was saved in is read from the
    // database.
    const qint32 folder
        = rows(QStringLiteral("SELECT MenuTree FROM T_MENU_KOPF WHERE MenuID=%1").arg(id)).toInt();
    // The folder is clicked before the menu's node is looked up, as a user opens a folder before
    // choosing in it.
    manager->lbMenu_NodeClick(menus::FolderNodeKey(folder));
    QTreeWidgetItem *node
        = fill::TreeWidgetSink::findKey(manager->ui->lbMenu, menus::MenuNodeKey(id));
    ASSERT_NE(node, nullptr);
    manager->ui->lbMenu->setCurrentItem(node);
    // Making the item current has to reach the manager's own record of the chosen node, because
    // the shopping button below is not told which menu is meant.
    ASSERT_EQ(manager->AktNode(), menus::MenuNodeKey(id));
    click(*manager, "cmdShopping_0");
    auto *shopping = main->findChild<shopping::ui::FrmEinkaufsliste *>();
    ASSERT_TRUE(shopping);
    EXPECT_TRUE(insideFrame(shopping));
    user.answerText(QStringLiteral("Herbstessen"));
    click(*shopping, "cmdApply");
    // The query has no condition, so it also proves that exactly one shopping list was written.
    EXPECT_EQ(rows(QStringLiteral("SELECT Bezeichnung FROM T_SHOPPING_KOPF")),
        QStringLiteral("Herbstessen"));
    EXPECT_EQ(rows(QStringLiteral("SELECT RezName FROM T_SHOPPING_PART ORDER BY Num")),
        QStringLiteral("Apfelstrudel,Kürbissuppe,Rehrücken"));
    // One row per recipe, since each has a single ingredient, again in title order.
    EXPECT_EQ(rows(QStringLiteral("SELECT ZutRecipe FROM T_SHOPPING_DETAIL ORDER BY No")),
        QStringLiteral("9403,9401,9402"));
    // The amounts come over unchanged and in the same order: 500 for the strudel, 1000 for the
    // soup, 800 for the venison.
    EXPECT_EQ(rows(QStringLiteral("SELECT ZutAnz FROM T_SHOPPING_DETAIL ORDER BY No")),
        QStringLiteral("500,1000,800"));
    EXPECT_EQ(user.pending(), 0);
}

// "Bilder importieren" from the "Management" of all listed recipes: the open list marks the
// recipes that got a picture in its "Bild" column at once, the recipe shown below it shows its
// picture, and the marked recipes stay marked.
TEST_F(SubsystemWalks, ImportedPicturesShowInTheOpenResultList)
{
    recipe(9601, QStringLiteral("Linsensuppe"), 4, {{200, kGrams, "Linsen"}});
    recipe(9602, QStringLiteral("Erbsensuppe"), 4, {{200, kGrams, "Erbsen"}});
    const QString folder = path(QStringLiteral("Fotos"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QImage photo(40, 30, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    // The number in brackets ties the photo to recipe 9601. No file is made for 9602, which serves
    // as the counter-example.
    ASSERT_TRUE(photo.save(folder + QStringLiteral("/Linsensuppe [9601].png")));

    FrmSearchandDisplay *list = allRecipes();
    ASSERT_TRUE(list);
    mark(*list, {9601, 9602});
    // A reference to the model of the list that is already open, so the checks after the import
    // see what this window shows without a reload. The name hides the fixture's rows() for the
    // rest of this test.
    const search::ui::ResultListModel &rows = list->resultModel();
    // Looks the row up anew at each call, so the result stays right if the import reorders the
    // list. Column 2 is the picture column.
    const auto pictureMark = [&rows](qint32 id) {
        return rows.index(rows.rowOfKey(QStringLiteral("R%1").arg(id)), 2).data().toString();
    };
    // Both checks fix the state before the import: no mark in the list and an empty tag on the
    // picture field. Without them, a mark that was there from the start would look like a success.
    ASSERT_EQ(pictureMark(9601), QString());
    EXPECT_TRUE(list->ui->Pict2->property("tag").toString().isEmpty());

    // First the file to import, then OK for the closing message.
    user.answerText(folder + QStringLiteral("/Linsensuppe [9601].png")).answer(vbOK);
    PopupChoice choose(main->menu(QStringLiteral("HideRecipeAction")),
        main->entry(QStringLiteral("HideRecipeActionImpPicture")));
    // This goes through the button for the whole list and not the one for marked recipes, which is
    // why manage() is not used.
    click(*list, "cmdAction");
    EXPECT_TRUE(choose.chosen());
    // The count of 1 shows that just the one file was taken.
    EXPECT_TRUE(user.last().text.startsWith(QStringLiteral("1 Bilder importiert.")))
        << user.last().text.toStdString();
    EXPECT_EQ(pictureMark(9601), QStringLiteral("*"));
    EXPECT_EQ(pictureMark(9602), QString());
    EXPECT_FALSE(list->ui->Pict2->property("tag").toString().isEmpty());
    // The order in which the window returns the ids does not matter here, so they are sorted
    // before comparing.
    QStringList marked = list->GetMarkedRecipeIDs().split(u',');
    marked.sort();
    EXPECT_EQ(marked, (QStringList {QStringLiteral("9601"), QStringLiteral("9602")}));
}

// Addresses: a new shop with its product order and a product, written to vCard files and read
// in again as a second address with the same fields.
TEST_F(SubsystemWalks, ShopWithProductOrderGoesToAVCardAndComesBack)
{
    main->entry(QStringLiteral("Mnu02EinkaufenShops"))->trigger();
    QPointer<addresses::ui::FrmShops> window = addresses::ui::AddressWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(insideFrame(window));
    // Finds an input field by object name. A wrong name gives null, and the callers use the result
    // without a check.
    const auto box = [&](const char *name) {
        return window->findChild<QLineEdit *>(QString::fromLatin1(name));
    };
    auto *tree = window->findChild<QTreeWidget *>(QStringLiteral("lbShops"));
    tree->setCurrentItem(fill::TreeWidgetSink::findKey(tree, QStringLiteral("T00")));
    QApplication::processEvents(); // the tree handles a choice once it is complete
    click(*window, "cmdNeu");
    box("tb1Name")->setText(QStringLiteral("Feinkost Berger"));
    window->findChild<QPlainTextEdit *>(QStringLiteral("tb1Adresse"))
        ->setPlainText(QStringLiteral("Marktgasse 3"));
    box("tb1Land")->setText(QStringLiteral("D"));
    box("tb1PLZ")->setText(QStringLiteral("53111"));
    box("tb1Ort")->setText(QStringLiteral("Bonn"));
    box("tb1TelFax_0")->setText(QStringLiteral("0228 123"));
    box("tb1EMail")->setText(QStringLiteral("laden@berger.example"));
    ASSERT_TRUE(window->findChild<QCheckBox *>(QStringLiteral("chkFilterAdr_0"))->isChecked());
    click(*window, "cmdSave");
    // The id is taken now, while the name is still unique; after the import two addresses carry
    // it.
    const qint32 shop
        = rows(QStringLiteral("SELECT ID FROM T_ADRESSE WHERE Name='Feinkost Berger'")).toInt();
    ASSERT_GT(shop, 0);

    // The product order: the full list, the second line moved to the top.
    user.answer(vbYes);
    // Filling the order asks for confirmation first, which the queued Yes answers.
    click(*window, "cmd2Init");
    auto *order = window->findChild<QListWidget *>(QStringLiteral("lb2Order"));
    // Two entries are needed for the swap of the first two letters and for moving the second line
    // up.
    ASSERT_GE(order->count(), 2);
    QString letters;
    // The expected order is worked out from the list as it stands before the move: the first
    // letter of each entry, then the first two swapped. A list starting A, B, C gives "ABC" and,
    // after the swap, "BAC".
    for (int i = 0; i < order->count(); ++i)
        letters += order->item(i)->text().left(1);
    std::swap(letters[0], letters[1]);
    // Row 1 is the second line, counted from 0; one step up makes it the first.
    order->setCurrentRow(1);
    click(*window, "cmd2Auf");
    // A product of the shop: the food search comes first, then the product's dialog.
    QString food;
    // Plays the food search: it searches for butter, takes a hit and confirms. The hit's name is
    // kept outside so that the test can tell afterwards whether this dialog really ran to its end.
    nutrition::ui::modalRunner() = [&](QDialog &dialog) -> int {
        auto *search = qobject_cast<nutrition::ui::FrmNaehrSuche *>(&dialog);
        EXPECT_NE(search, nullptr) << dialog.objectName().toStdString();
        if (!search)
            return QDialog::Rejected;
        search->ui->tbSuche->setText(QStringLiteral("Butter"));
        search->ui->cmdStartsuche->click();
        QTreeWidgetItem *hit = nullptr;
        // Group headings have children, so an entry without any is taken as a food. The loop ends
        // at the first one whose name starts with the search word.
        for (QTreeWidgetItemIterator it(search->ui->lbList); *it && !hit; ++it)
            if ((*it)->childCount() == 0 && (*it)->text(0).startsWith(QStringLiteral("Butter")))
                hit = *it;
        EXPECT_NE(hit, nullptr);
        if (!hit)
            return QDialog::Rejected;
        food = hit->text(0);
        search->lbList_NodeClick(hit);
        search->ui->cmdOK->click();
        // The dialog's own result is passed on, so an OK that the dialog refused would count as
        // refused here too.
        return search->result();
    };
    // The product's dialog is met as an open modal window and not through the runner. Both are
    // prepared before the one click on the add button, as that click leads through the two dialogs
    // in turn.
    ModalSteps product({[&](QWidget *w) {
        auto *d = qobject_cast<addresses::ui::FrmNaehrSpezialShop *>(w);
        if (!d)
            return false;
        d->ui->tbName->setText(QStringLiteral("Süßrahmbutter"));
        d->ui->tbPackungsgroesse->setText(QStringLiteral("250"));
        // The price is typed with a decimal comma and must come back from the database as the
        // number 2.49.
        d->ui->tbPreis->setText(QStringLiteral("2,49"));
        d->ui->lbUnit->setCurrentIndex(0);
        d->ui->cmdOK->click();
        return true;
    }});
    click(*window, "cmdProductAdd");
    EXPECT_TRUE(product.done());
    EXPECT_FALSE(food.isEmpty());
    // The second save of the same address; the order and the product are read back after it.
    click(*window, "cmdSave");
    EXPECT_EQ(rows(QStringLiteral("SELECT StoreLocations FROM T_ADRESSE WHERE ID=%1").arg(shop)),
        letters);
    EXPECT_EQ(rows(QStringLiteral("SELECT Name FROM T_LIEFERUNG WHERE Lieferant=%1").arg(shop)),
        QStringLiteral("Süßrahmbutter"));
    EXPECT_DOUBLE_EQ(
        rows(QStringLiteral("SELECT Preis FROM T_LIEFERUNG WHERE Lieferant=%1").arg(shop))
            .toDouble(),
        2.49);

    // vCard out: one file per listed address; the shop's file read in again.
    const QString folder = path(QStringLiteral("karten"));
    QDir().mkpath(folder);
    // The answer gives a folder and a base name, while the export writes several files, so the
    // names of the files are not assumed below.
    user.answerText(folder + QStringLiteral("/Adressen"));
    click(*window, "cmdExport");
    QString card;
    // The shop's card is recognised by its content. Files without the name are passed over, and
    // with no match the ASSERT after the loop ends the walk.
    for (const QString &f : QDir(folder).entryList({QStringLiteral("*.vcf")}, QDir::Files)) {
        QFile file(QDir(folder).filePath(f));
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains("Berger"))
            card = file.fileName();
    }
    ASSERT_FALSE(card.isEmpty());
    // It comes in as a contact person, a kind the list does not show now: the user is told.
    user.answerText(card).answer(vbOK);
    click(*window, "cmdImport");
    EXPECT_TRUE(user.last().text.contains(QStringLiteral("Ansprechpersonen")));
    // Each field is read for both addresses, the original first because it has the lower id.
    // Splitting keeps empty parts, so two rows give two entries even when the field is blank; a
    // single entry would mean that the import did not add an address.
    for (const char *field : {"Adresse", "AdrPlz", "AdrOrt", "Telefon1", "EMail"}) {
        const QStringList both
            = rows(QStringLiteral("SELECT %1 FROM T_ADRESSE WHERE Name='Feinkost Berger' ORDER "
                                  "BY ID")
                       .arg(QString::fromLatin1(field)))
                  .split(u',');
        ASSERT_EQ(both.size(), 2) << field;
        EXPECT_EQ(both[1], both[0])
            << field << ": " << both[0].toStdString() << " | " << both[1].toStdString();
    }
    // Equal fields alone would also be found if both were blank, so one value of the original is
    // checked by itself.
    EXPECT_EQ(rows(QStringLiteral("SELECT AdrOrt FROM T_ADRESSE WHERE ID=%1").arg(shop)),
        QStringLiteral("Bonn"));
    EXPECT_EQ(user.pending(), 0);
}

// Weekly plan: a new plan from the menu manager's wizard, a week filled in the plan editor,
// approved, printed from the manager in weekly-plan mode to the PDF file printer, and opened
// again from the manager.
TEST_F(SubsystemWalks, WeeklyPlanNewFilledApprovedAndPrinted)
{
    using weeklyplan::ui::FrmWPEdit;
    // The clock stands still while this object lives. Both the wizard's proposed date and the time
    // of the approval depend on it.
    FixedClock clock(QDateTime(QDate(2026, 3, 4), QTime(9, 15))); // a Wednesday
    // Soups feed "Tagessuppe" (level 2), main courses "Tagesteller 1" (level 3).
    exec(QStringLiteral("INSERT INTO T_CAT (ID,CatNameD,ErfassungsFlag,LaenderCode,CatType,"
                        "CatParent,CatWPLevel,CatWPRepeat) VALUES (9500,'Wochensuppen',1,0,0,0,2,"
                        "0),(9501,'Wochenteller',1,0,0,0,4,0)"));
    // CatWPLevel is not the level number itself: category 9500 carries 2 and is offered at level
    // 2, while 9501 carries 4 and is offered at level 3.
    const struct {
        qint32 id;
        const char *title;
        qint32 category;
    } dishes[]
        = {{9501, "Kürbissuppe", 9500}, {9502, "Linsensuppe", 9500}, {9503, "Rinderroulade", 9501}};
    for (const auto &d : dishes) {
        recipe(d.id, QString::fromUtf8(d.title), 4, {{200, kGrams, "Zutat"}});
        // The helper does not set these three columns, so they are put to 0 here. WPExclude in
        // particular must start at 0, because the approval writes to it and the end of the walk
        // reads it.
        exec(QStringLiteral("UPDATE T_REZ_KOPF SET RezParent=0,WPExclude=0,Generic=0 WHERE ID=%1")
                 .arg(d.id));
        exec(QStringLiteral("INSERT INTO T_REZ_CAT_NDX (ID,CatID,CatPrimary) VALUES (%1,%2,1)")
                 .arg(d.id)
                 .arg(d.category));
    }

    // "Menüs", the weekly plans, "Neu": the wizard proposes next Monday, five days.
    main->entry(QStringLiteral("Mnu02Menue"))->trigger();
    QPointer<menus::ui::FrmMenuManagement> manager = menus::ui::OpenMenuManagement();
    ASSERT_TRUE(manager);
    manager->lbMenu_NodeClick(menus::kPlanRootKey);
    QString proposed;
    // The proposed date is read before OK is pressed, while the wizard is still there.
    ModalSteps wizard({[&](QWidget *w) {
        auto *window = qobject_cast<weeklyplan::ui::frmWPNewWizard *>(w);
        if (!window)
            return false;
        proposed = window->findChild<QLineEdit *>(QStringLiteral("tbStartDate"))->text();
        user.answer(vbYes);
        click(*window, "cmdOK");
        return true;
    }});
    click(*manager, "cmdNeuMenu_1");
    EXPECT_TRUE(wizard.done());
    // From Wednesday 4 March the next Monday is five days on, 9 March.
    EXPECT_EQ(proposed, QStringLiteral("09.03.2026"));
    auto *editor = main->findChild<FrmWPEdit *>();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(insideFrame(editor));

    // A level, its category, a day and a recipe, ">>".
    const auto place = [&](int level, const char *category, int day, const char *title) {
        auto *levels = editor->findChild<QListWidget *>(QStringLiteral("lbLevel"));
        // Levels count from 1 and list rows from 0, so level 2 is row 1. Setting the row from code
        // does not send itemClicked, so the signal is sent by hand.
        levels->setCurrentRow(level - 1);
        emit levels->itemClicked(levels->item(level - 1));
        auto *categories = editor->findChild<QTreeWidget *>(QStringLiteral("lbCat"));
        // The category may sit below another one, hence the recursive search; the match must be
        // unique, or the walk could click the wrong one.
        const auto found = categories->findItems(
            QString::fromUtf8(category), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1) << category;
        categories->setCurrentItem(found.first());
        emit categories->itemClicked(found.first(), 0);
        editor->DayButton(day)->click();
        auto *candidates = editor->findChild<QTreeWidget *>(QStringLiteral("lbrez"));
        const auto hit = candidates->findItems(QString::fromUtf8(title), Qt::MatchStartsWith, 0);
        ASSERT_EQ(hit.size(), 1) << title;
        emit candidates->itemClicked(hit.first(), 0);
        click(*editor, "cmdAddRecipe");
        // The cell is addressed by day and then level, the reverse of this helper's own
        // parameters.
        EXPECT_EQ(editor->CellText(day, level), QString::fromUtf8(title));
    };
    // Day 1 is Monday 9 March. Two courses on that day and one on the next are enough to tell days
    // and levels apart in the checks below.
    place(2, "Wochensuppen", 1, "Kürbissuppe");
    place(3, "Wochenteller", 1, "Rinderroulade");
    place(2, "Wochensuppen", 2, "Linsensuppe");
    click(*editor, "cmdSave");
    // The plan object is asked for its id after saving; the manager's node, the reopening and the
    // queries all use it.
    const qint32 id = editor->AktWP()->id();
    ASSERT_GT(id, 0);

    // "Genehmigung", "Genehmigen", confirmed.
    bool approved = false;
    ModalSteps approval({[&](QWidget *w) {
        auto *window = qobject_cast<weeklyplan::ui::FrmWPApprove *>(w);
        if (!window)
            return false;
        approved = true;
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Wochenplangenehmigung - [09.03.2026]"));
        user.answer(vbYes);
        click(*window, "cmdOK");
        return true;
    }});
    click(*editor, "cmdApprove");
    EXPECT_TRUE(approved);
    EXPECT_TRUE(approval.done());
    // An approved plan can no longer be saved from the editor.
    EXPECT_FALSE(editor->findChild<QPushButton *>(QStringLiteral("cmdSave"))->isEnabled());

    // The plan chosen in the manager, "Drucken": the dialog in weekly-plan mode, to a PDF file.
    for (const QString &key : {menus::kPlanRootKey, menus::YearNodeKey(2026),
             menus::MonthNodeKey(2026, 3), menus::PlanNodeKey(id)})
        manager->lbMenu_NodeClick(key);
    // The print button below is not given a plan, so the chosen node must be this one before it is
    // clicked.
    ASSERT_EQ(manager->AktNode(), menus::PlanNodeKey(id));
    const QString pdf = path(QStringLiteral("wochenplan.pdf"));
    QString mode;
    ModalSteps print({[&](QWidget *w) {
        auto *window = qobject_cast<exporting::ui::FrmPrint *>(w);
        if (!window)
            return false;
        // The mode is read before the start button is pressed; the dialog has to come up in the
        // right mode without the walk choosing it.
        mode = window->controls().lbPrintMode->currentItem()->text();
        user.answerText(pdf);
        window->controls().cmdStart->click();
        return true;
    }});
    click(*manager, "cmdPrint_1");
    EXPECT_TRUE(print.done());
    EXPECT_EQ(mode, QStringLiteral("Wochenplan"));
    ASSERT_TRUE(QFile::exists(pdf));
    const QString printed = PdfText(pdf, true);
    for (const auto &d : dishes)
        EXPECT_TRUE(printed.contains(QString::fromUtf8(d.title))) << printed.toStdString();

    // Closed and opened again from the manager ("Bearbeiten"): the week as placed, read-only.
    QPointer<FrmWPEdit> closing = editor;
    click(*editor, "cmdok");
    // Runs the pending deletions, as no event loop does it here. The check that follows accepts
    // both outcomes, a deleted editor or one that is merely hidden.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(closing && closing->isVisible());
    click(*manager, "cmdEdit_1");
    // The old pointer may refer to a deleted window by now, so the editor is looked up again by
    // the plan's id.
    editor = FrmWPEdit::FindOpen(id);
    ASSERT_TRUE(editor);
    EXPECT_TRUE(insideFrame(editor));
    EXPECT_EQ(editor->CellText(1, 2), QStringLiteral("Kürbissuppe"));
    EXPECT_EQ(editor->CellText(1, 3), QStringLiteral("Rinderroulade"));
    EXPECT_EQ(editor->CellText(2, 2), QStringLiteral("Linsensuppe"));
    EXPECT_FALSE(editor->findChild<QPushButton *>(QStringLiteral("cmdSave"))->isEnabled());

    // Read back: the plan, its approval at the clock's time, and its courses.
    auto head = db->OpenRecordset(
        QStringLiteral("SELECT MenuTitle,MenuDatum,MenuYield,MenuHerkunft,MenuZeitVorher FROM "
                       "T_MENU_KOPF WHERE MenuID=%1")
            .arg(id),
        dao::dbOpenSnapshot);
    // The fields below may be read only when there is a row.
    ASSERT_FALSE(head->EOF());
    EXPECT_EQ(head->Fields(0).Value().toString(), QStringLiteral("WP"));
    EXPECT_EQ(head->Fields(1).Value().toDateTime().date(), QDate(2026, 3, 9));
    EXPECT_EQ(head->Fields(2).Value().toInt(), 5);
    EXPECT_NE(head->Fields(3).Value().toInt(), 0);
    EXPECT_EQ(head->Fields(4).Value().toDateTime(), QDateTime(QDate(2026, 3, 4), QTime(9, 15)));
    // Day, level and recipe of each course joined into one text: the soup on day 1 at level 2
    // reads "1/2/9501".
    EXPECT_EQ(rows(QStringLiteral("SELECT WPDay & '/' & WPLevel & '/' & RezID FROM T_MENU_GANG "
                                  "WHERE MenuID=%1 ORDER BY WPDay, WPLevel")
                       .arg(id)),
        QStringLiteral("1/2/9501,1/3/9503,2/2/9502"));
    // The approval sets each served recipe's time lock to the day it is served.
    const auto day
        = [](int d) { return QString::number(QDate(1899, 12, 30).daysTo(QDate(2026, 3, d))); };
    // The lock is a day number counted from 30 December 1899, so 9 March 2026 is 46090. Recipes
    // 9501 and 9503 are served on Monday the 9th and 9502 on Tuesday the 10th, which gives
    // "46090,46091,46090".
    EXPECT_EQ(rows(QStringLiteral("SELECT WPExclude FROM T_REZ_KOPF WHERE ID IN (9501,9502,9503) "
                                  "ORDER BY ID")),
        QStringList({day(9), day(10), day(9)}).join(u','));
    EXPECT_EQ(user.pending(), 0);
}

// A plan that serves the same soup on two days: the shopping list from the manager buys the
// soup for both days, not for one.
TEST_F(SubsystemWalks, PlanServingASoupTwiceShopsForBothDays)
{
    recipe(9511, QStringLiteral("Kürbissuppe"), 4, {{1000, kGrams, "Kürbis"}});
    recipe(9512, QStringLiteral("Rinderroulade"), 4, {{800, kGrams, "Rindfleisch"}});
    qint32 id = 0;
    {
        // This plan is built through the menu class and not through the wizard, since the walk is
        // about the shopping list. The block ends the plan object's life before the manager opens,
        // so the manager works from what was saved.
        ClMenu plan;
        plan.SetDB(*db);
        plan.CreateNewWP(QDateTime(QDate(2026, 3, 9), QTime(0, 0)));
        plan.setWPDayCount(5);
        // Recipe, day and level. The soup 9511 stands on day 1 and again on day 3, the roulade
        // once.
        for (const auto &[recipeId, day, level] :
            {std::tuple {9511, 1, 2}, {9512, 1, 3}, {9511, 3, 2}}) {
            // The number returned by CourseAdd addresses the course, so day and level are set with
            // it and not with the recipe id, which occurs twice.
            const qint32 n = plan.CourseAdd(recipeId, false, QString());
            plan.setWPDay(n, day);
            plan.setWPLevel(n, level);
        }
        ASSERT_TRUE(plan.Save()) << plan.LastErrorText().toStdString();
        id = plan.id();
    }

    main->entry(QStringLiteral("Mnu02Menue"))->trigger();
    QPointer<menus::ui::FrmMenuManagement> manager = menus::ui::OpenMenuManagement();
    ASSERT_TRUE(manager);
    for (const QString &key : {menus::kPlanRootKey, menus::YearNodeKey(2026),
             menus::MonthNodeKey(2026, 3), menus::PlanNodeKey(id)})
        manager->lbMenu_NodeClick(key);
    ASSERT_EQ(manager->AktNode(), menus::PlanNodeKey(id));
    click(*manager, "cmdShopping_1");
    auto *shopping = main->findChild<shopping::ui::FrmEinkaufsliste *>();
    ASSERT_TRUE(shopping);
    user.answerText(QStringLiteral("Woche 11"));
    click(*shopping, "cmdApply");
    // The soup is named once although it is served twice; the repeat shows in the amount.
    EXPECT_EQ(rows(QStringLiteral("SELECT RezName FROM T_SHOPPING_PART ORDER BY Num")),
        QStringLiteral("Kürbissuppe,Rinderroulade"));
    // 1000 g of pumpkin on two days make 2000; the roulade's 800 stay as they are.
    EXPECT_EQ(rows(QStringLiteral("SELECT ZutAnz FROM T_SHOPPING_DETAIL ORDER BY No")),
        QStringLiteral("2000,800"));
    EXPECT_EQ(user.pending(), 0);
}

// Weekly plans out of the box: in a new standard database the shipped course categories feed
// the shipped levels, so recipes given those categories fill a plan from the wizard on; the
// editor's buttons work, the plan is approved and printed. Lists are clicked where their
// items are.
TEST_F(SubsystemWalks, WeeklyPlanFromTheShippedCategories)
{
    using weeklyplan::ui::FrmWPEdit;
    FixedClock clock(QDateTime(QDate(2026, 3, 4), QTime(9, 15))); // a Wednesday
    // Gives a category's id by its German name, or 0 when there is none. The name goes into the
    // statement between plain quotes, so it must not contain an apostrophe.
    const auto category = [&](const char *name) {
        return rows(
            QStringLiteral("SELECT ID FROM T_CAT WHERE CatNameD='%1'").arg(QString::fromUtf8(name)))
            .toInt();
    };
    const struct {
        qint32 id;
        const char *title;
        const char *category;
    } dishes[] = {{9601, "Kürbissuppe", "Suppe"}, {9602, "Rinderroulade", "Hauptgericht"},
        {9603, "Rote Grütze", "Dessert"}};
    for (const auto &d : dishes) {
        recipe(d.id, QString::fromUtf8(d.title), 4, {{200, kGrams, "Zutat"}});
        exec(QStringLiteral("UPDATE T_REZ_KOPF SET RezParent=0,WPExclude=0,Generic=0 WHERE ID=%1")
                 .arg(d.id));
        // Stops at a missing category at once; the recipe would otherwise be linked to category 0
        // and fail to appear much later.
        ASSERT_GT(category(d.category), 0) << d.category;
        exec(QStringLiteral("INSERT INTO T_REZ_CAT_NDX (ID,CatID,CatPrimary) VALUES (%1,%2,1)")
                 .arg(d.id)
                 .arg(category(d.category)));
    }
    // Sends a real press and release to the middle of an item, so the view has to find the item
    // and send its own signals. The item is scrolled into view first because its rectangle is
    // given relative to the visible part.
    const auto clickAt = [](QAbstractItemView *view, const QModelIndex &index) {
        ASSERT_TRUE(index.isValid());
        view->scrollTo(index);
        const QPoint at = view->visualRect(index).center();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // The list of held buttons differs between the two events: the left button is down
            // during the press and no longer at the release.
            QMouseEvent e(type, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &e);
        }
    };

    main->entry(QStringLiteral("Mnu02Menue"))->trigger();
    QPointer<menus::ui::FrmMenuManagement> manager = menus::ui::OpenMenuManagement();
    ASSERT_TRUE(manager);
    manager->lbMenu_NodeClick(menus::kPlanRootKey);
    ModalSteps wizard({[&](QWidget *w) {
        auto *window = qobject_cast<weeklyplan::ui::frmWPNewWizard *>(w);
        if (!window)
            return false;
        user.answer(vbYes);
        click(*window, "cmdOK");
        return true;
    }});
    click(*manager, "cmdNeuMenu_1");
    EXPECT_TRUE(wizard.done());
    auto *editor = main->findChild<FrmWPEdit *>();
    ASSERT_TRUE(editor);
    auto *levels = editor->findChild<QListWidget *>(QStringLiteral("lbLevel"));
    auto *categories = editor->findChild<QTreeWidget *>(QStringLiteral("lbCat"));
    auto *candidates = editor->findChild<QTreeWidget *>(QStringLiteral("lbrez"));
    const auto button = [&](const char *name) {
        return editor->findChild<QPushButton *>(QString::fromLatin1(name));
    };
    // Lists the top-level entries in the order shown, so comparing it checks both the choice and
    // the order.
    const auto shown = [](QTreeWidget *tree) {
        QStringList out;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            out << tree->topLevelItem(i)->text(0);
        return out;
    };
    // Item 1 is the second level, the one the soup is placed at below.
    EXPECT_EQ(levels->item(1)->text(), QStringLiteral("Tagessuppe"));

    // Each level offers the course categories that feed it; a recipe placed with ">>".
    const auto place
        = [&](int level, const QStringList &offered, const char *cat, int day, const char *title) {
              clickAt(levels, levels->model()->index(level - 1, 0));
              // The offered categories are compared in full: a category that feeds another level
              // must not appear here.
              EXPECT_EQ(shown(categories), offered);
              const auto found = categories->findItems(QString::fromUtf8(cat), Qt::MatchExactly);
              ASSERT_EQ(found.size(), 1) << cat;
              clickAt(categories, categories->indexFromItem(found.first()));
              editor->DayButton(day)->click();
              const auto hit = candidates->findItems(QString::fromUtf8(title), Qt::MatchExactly, 0);
              ASSERT_EQ(hit.size(), 1) << title;
              // Adding an empty course is possible before a candidate is chosen. The buttons
              // checked after the click work with the chosen recipe.
              EXPECT_TRUE(button("cmdAddRecipeEmpty")->isEnabled());
              clickAt(candidates, candidates->indexFromItem(hit.first()));
              EXPECT_TRUE(button("cmdAddRecipe")->isEnabled());
              EXPECT_TRUE(button("cmdVariation")->isEnabled());
              EXPECT_TRUE(button("cmdAddRecipe")->text().startsWith(QStringLiteral(">> ")));
              click(*editor, "cmdAddRecipe");
              EXPECT_EQ(editor->CellText(day, level), QString::fromUtf8(title));
          };
    // Level 2 offers two categories and the soup is taken from the first. The levels are not
    // visited in order, so each call has to replace the categories left by the one before.
    place(2, {"Suppe", "Vorspeise"}, "Suppe", 1, "Kürbissuppe");
    place(3, {"Beilage", "Hauptgericht"}, "Hauptgericht", 1, "Rinderroulade");
    place(1, {"Dessert"}, "Dessert", 1, "Rote Grütze");
    // The quick search finds a candidate of the listed category.
    clickAt(levels, levels->model()->index(1, 0));
    // The last placement left the editor at level 1 with the desserts, so the soups are listed
    // again before the search.
    clickAt(categories,
        categories->indexFromItem(categories->findItems("Suppe", Qt::MatchExactly).first()));
    auto *search = editor->findChild<QLineEdit *>(QStringLiteral("tbRezSearch"));
    ASSERT_TRUE(search->isEnabled());
    search->setFocus();
    // The text is typed one key at a time, since setText() would bypass the field's key handling.
    // The key code is 0; the character travels in the event's text.
    for (const QChar c : QStringLiteral("Kür")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(search, &press);
    }
    EXPECT_EQ(search->text(), QStringLiteral("Kür"));
    EXPECT_TRUE(button("cmdrezsearch")->isEnabled()) << "Rezept suchen";
    click(*editor, "cmdSave");
    const qint32 id = editor->AktWP()->id();
    ASSERT_GT(id, 0);

    // As in the other plan walk, the step stands ready before the approval window opens; the
    // confirmation is queued inside it, just ahead of the click that asks for it.
    ModalSteps approval({[&](QWidget *w) {
        auto *window = qobject_cast<weeklyplan::ui::FrmWPApprove *>(w);
        if (!window)
            return false;
        user.answer(vbYes);
        click(*window, "cmdOK");
        return true;
    }});
    click(*editor, "cmdApprove");
    EXPECT_TRUE(approval.done());
    EXPECT_FALSE(button("cmdSave")->isEnabled());

    // The nodes are clicked from the root down to the plan: year, month, then the plan itself,
    // which stays chosen for printing.
    for (const QString &key : {menus::kPlanRootKey, menus::YearNodeKey(2026),
             menus::MonthNodeKey(2026, 3), menus::PlanNodeKey(id)})
        manager->lbMenu_NodeClick(key);
    const QString pdf = path(QStringLiteral("wochenplan-basis.pdf"));
    ModalSteps print({[&](QWidget *w) {
        auto *window = qobject_cast<exporting::ui::FrmPrint *>(w);
        if (!window)
            return false;
        user.answerText(pdf);
        window->controls().cmdStart->click();
        return true;
    }});
    click(*manager, "cmdPrint_1");
    EXPECT_TRUE(print.done());
    ASSERT_TRUE(QFile::exists(pdf));
    const QString printed = PdfText(pdf, true);
    // All three titles must be on the printout, one for each level of Monday.
    for (const auto &d : dishes)
        EXPECT_TRUE(printed.contains(QString::fromUtf8(d.title))) << printed.toStdString();
    EXPECT_EQ(user.pending(), 0);
}

} // namespace
