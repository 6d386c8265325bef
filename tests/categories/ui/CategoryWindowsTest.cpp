// The window tests build their databases like the data tests do.
#include "common/CategoryTestDb.h"

#include "categories/CategoryAdmin.h"
#include "categories/ClCategory.h"
#include "categories/clBook.h"
#include "categories/ui/CategoryWindows.h"
#include "categories/ui/FrmCatSelect.h"
#include "categories/ui/FrmKategorieHierarchie.h"
#include "categories/ui/FrmKategorieManagement.h"
#include "categories/ui/FrmKategorieManagementNeu.h"
#include "categories/ui/FrmKochbuchEigenschaften.h"
#include "categories/ui/FrmKochbuchManag.h"
#include "common/AppContext.h"
#include "common/MainStatus.h"
#include "common/ProgramGlobals.h"
#include "common/ScaledScreen.h"
#include "common/ScriptedAnswerer.h"
#include "common/TestFiles.h"
#include "common/ui/FillSinkWidgets.h"
#include "editor/ui/UserInput.h"
#include "menus/ClMenu.h"
#include "platform/dao/JetSql.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <functional>
#include <initializer_list>

#include "ui_FrmCatSelect.h"
#include "ui_FrmKategorieHierarchie.h"
#include "ui_FrmKategorieManagement.h"
#include "ui_FrmKategorieManagementNeu.h"
#include "ui_FrmKochbuchEigenschaften.h"
#include "ui_FrmKochbuchManag.h"

using namespace categories::ui;
using testing_support::CategoryDbTest;
using testing_support::ScriptedAnswerer;

namespace {

// Works the next modal dialog of type T as soon as it is shown (polled, since events may run
// before the dialog opens).
template<typename T> void onNextDialog(std::function<void(T &)> work, int triesLeft = 200)
{
    QTimer::singleShot(5, [work, triesLeft] {
        T *dialog = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<T *>(w); d && d->isVisible())
                dialog = d;
        if (dialog)
            work(*dialog);
        else if (triesLeft > 0)
            onNextDialog<T>(work, triesLeft - 1);
        else
            ADD_FAILURE() << "no dialog shown";
    });
}

void typeKey(QWidget *w, const QString &text, int key = 0)
{
    QKeyEvent press(
        QEvent::KeyPress, key ? key : text.at(0).toUpper().unicode(), Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
}

QString rowTexts(const QListWidget *list, bool selectedOnly = false)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (!selectedOnly || list->item(i)->isSelected())
            out << list->item(i)->text();
    return out.join(u',');
}

// A click on a button where it is shown; a disabled button fails the test.
void press(QAbstractButton *button)
{
    ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    testing_support::clickAt(button, button->rect().center());
}

// Notes whether the database had a transaction open whenever the user was asked something,
// then lets the scripted user answer.
class TransactionWatch final : public interaction::Answerer {
public:
    explicit TransactionWatch(dao::Database &db)
        : m_db(db)
        , m_next(interaction::setAnswerer(this))
    {
    }
    ~TransactionWatch() override { interaction::setAnswerer(m_next); }
    QList<int> levels;
    interaction::MsgBoxResult msgBox(const interaction::Question &q) override
    {
        levels << m_db.TransactionLevel();
        return m_next->msgBox(q);
    }
    std::optional<QString> inputBox(const interaction::Question &q) override
    {
        levels << m_db.TransactionLevel();
        return m_next->inputBox(q);
    }
    std::optional<QString> fileDialog(const interaction::Question &q) override
    {
        return m_next->fileDialog(q);
    }
    std::optional<QFont> fontDialog(const interaction::Question &q, const QFont &f) override
    {
        return m_next->fontDialog(q, f);
    }
    std::optional<QColor> colorDialog(const interaction::Question &q, const QColor &c) override
    {
        return m_next->colorDialog(q, c);
    }

private:
    dao::Database &m_db;
    interaction::Answerer *m_next;
};

class Windows : public CategoryDbTest {
protected:
    void SetUp() override
    {
        CategoryDbTest::SetUp();
        // These window tests work on the base categories as the user's own ("Eigene", level
        // 1) and the import levels 2 and 3; the base data files them under levels 8 to 10.
        for (const char *move : {"UPDATE T_CAT SET CatType=1 WHERE CatType=8",
                 "UPDATE T_CAT SET CatType=2 WHERE CatType=9",
                 "UPDATE T_CAT SET CatType=3 WHERE CatType=10"})
            db->Execute(QString::fromLatin1(move), dao::dbFailOnError);
        ActiveCookbook().SetDB(*db);
        ActiveCookbook().LoadByID(clBook::kBaseBook);
    }
    void TearDown() override
    {
        ActivateBaseCookbook();
        categories::adminHooks() = categories::AdminHooks {};
        programGlobals().User = {};
        mainWindowHooks() = MainWindowHooks {};
        CategoryDbTest::TearDown();
    }
    qint32 idOf(const QString &name)
    {
        return qint32(intOf(
            QStringLiteral("SELECT ID FROM T_CAT WHERE CatNameD=%1").arg(dao::SqlQuote(name))));
    }
    static QTreeWidgetItem *node(QTreeWidget *tree, qint32 id)
    {
        return fill::TreeWidgetSink::findKey(tree, QStringLiteral("N%1").arg(id));
    }
};

} // namespace

TEST_F(Windows, PickOneDialogPresetTypeAheadAndResults)
{
    {
        FrmCatSelect dialog;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Auswahl der Kategorie"));
        onNextDialog<FrmCatSelect>([](FrmCatSelect &d) {
            EXPECT_FALSE(d.ui->cmdOK->isEnabled()); // an empty list
            d.ui->cmdCancel->click();
        });
        dialog.exec();
        EXPECT_EQ(dialog.SelectedID, -1);
    }
    FrmCatSelect dialog;
    for (const auto &[text, id] :
        {std::pair {"Karotten", 5}, {"Kartoffel", 7}, {"Birne", 9}, {"Brot", 11}})
        dialog.AddEntry(QString::fromLatin1(text), id);
    dialog.PresetText = QStringLiteral("Kartoffeln");
    onNextDialog<FrmCatSelect>([](FrmCatSelect &d) {
        QListWidget *list = d.ui->lbKategorie;
        EXPECT_EQ(list->currentItem()->text(), QStringLiteral("Kartoffel"));
        typeKey(list, QStringLiteral("b"));
        EXPECT_EQ(list->currentItem()->text(), QStringLiteral("Birne"));
        typeKey(list, QStringLiteral("b"));
        EXPECT_EQ(list->currentItem()->text(), QStringLiteral("Brot"));
        typeKey(list, QStringLiteral("\b"), Qt::Key_Backspace); // a control key changes nothing
        EXPECT_EQ(list->currentItem()->text(), QStringLiteral("Brot"));
        EXPECT_TRUE(d.ui->cmdOK->isEnabled());
        d.ui->cmdOK->click();
    });
    dialog.exec();
    EXPECT_EQ(dialog.SelectedID, 11);
    const int before = dialog.width();
    dialog.AddEntry(QString(300, u'W'), 12);
    dialog.ScaleForm();
    EXPECT_GT(dialog.width(), before);
}

TEST_F(Windows, NewCategoryDialogRefusesTakenLongAndQuotedNames)
{
    QTreeWidget tree;
    {
        fill::TreeWidgetSink sink(&tree);
        ClCategory::ListFilter filter;
        filter.type = 1;
        ClCategory cat;
        cat.SetDB(*db);
        cat.FillListbox(sink, filter);
    }
    const qint32 menue = idOf(QStringLiteral("Menüfolge"));
    const qint32 suppe = idOf(QStringLiteral("Frühstück"));
    ASSERT_TRUE(node(&tree, suppe));
    {
        FrmKategorieManagementNeu dialog(nullptr, db.get());
        dialog.LoadCatTree(&tree, menue, -1);
        EXPECT_FALSE(dialog.ui->lbParent->isEnabled());
        dialog.ui->chkParent->setChecked(true);
        dialog.ui->tbName->setText(QStringLiteral("Frü"));
        EXPECT_FALSE(dialog.ui->cmdOK->isEnabled());
        dialog.ui->tbName->setText(QStringLiteral("frühstück"));
        EXPECT_TRUE(dialog.ui->cmdOK->isEnabled());
        ScriptedAnswerer user;
        user.answer(interaction::vbOK).answer(interaction::vbOK).answer(interaction::vbOK);
        dialog.cmdOK_Click(); // taken, in any letter case
        EXPECT_TRUE(
            user.asked()[0].text.startsWith(QStringLiteral("Es gibt bereits eine Kategorie")));
        dialog.ui->tbName->setText(QStringLiteral("Früh*"));
        dialog.cmdOK_Click(); // the cleaned name is "Früh": wildcards do not widen the test
        EXPECT_EQ(user.asked().size(), 1);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        dialog.setResult(0);
        dialog.ui->tbName->setText(QStringLiteral("Sehr lange neue Kategorie"));
        dialog.cmdOK_Click();
        EXPECT_TRUE(user.last().text.contains(QStringLiteral("höchstens 20")));
        dialog.ui->tbName->setText(QStringLiteral("Omas \"Beste\""));
        EXPECT_EQ(dialog.Name(), QStringLiteral("Omas 'Beste'"));
        dialog.cmdOK_Click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(user.pending(), 1);
        user.answer(interaction::vbOK);
        interaction::MsgBox(QStringLiteral("leer"));
        interaction::MsgBox(QStringLiteral("leer"));
    }
    {
        // Editing "Menüfolge": neither it nor its sub-categories are offered as parent.
        ClCategory cat;
        cat.SetDB(*db);
        ASSERT_TRUE(cat.LoadByID(suppe));
        FrmKategorieManagementNeu dialog(nullptr, db.get());
        dialog.LoadCat(&tree, cat);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Kategorie bearbeiten"));
        EXPECT_TRUE(dialog.ui->chkParent->isChecked());
        EXPECT_EQ(dialog.ui->lbParent->currentData().toInt(), menue);
        EXPECT_FALSE(dialog.ui->chkAktviert->isEnabled());
        ClCategory top;
        top.SetDB(*db);
        ASSERT_TRUE(top.LoadByID(menue));
        FrmKategorieManagementNeu other(nullptr, db.get());
        other.LoadCat(&tree, top);
        EXPECT_EQ(other.ui->lbParent->findData(menue), -1);
        EXPECT_EQ(other.ui->lbParent->findData(suppe), -1);
        other.cmdOK_Click(); // its own name is accepted
        EXPECT_EQ(other.result(), QDialog::Accepted);
        top.CancelChange();
        dialog.ui->chkParent->setChecked(false);
        dialog.cmdOK_Click();
        EXPECT_EQ(cat.Parent(), 0);
        cat.CancelChange();
    }
}

TEST_F(Windows, CookbookPropertiesDialog)
{
    emptyTables();
    addCat(1, QStringLiteral("Suppe"));
    addCat(2, QStringLiteral("Italien"), 0, true);
    addRecipe(1, 2);
    link(1, 1, true, 1);
    addBook(3, QStringLiteral("Sommer"));
    bookLink(1, 3);
    {
        FrmKochbuchEigenschaften dialog(nullptr, db.get());
        dialog.setKochbuchNr(3);
        EXPECT_EQ(dialog.ui->tbBuchname->text(), QStringLiteral("Sommer"));
        EXPECT_EQ(rowTexts(dialog.ui->lbCat1), QStringLiteral("Italien,Suppe"));
        dialog.ui->tbBuchDesc->setPlainText(QStringLiteral("Leichte Küche"));
        dialog.cmdSave_Click();
        EXPECT_EQ(dialog.KochbuchNr(), 3);
        EXPECT_EQ(textOf(QStringLiteral("SELECT BuchBeschreib FROM T_BUCH WHERE ID=3")),
            QStringLiteral("Leichte Küche"));
    }
    FrmKochbuchEigenschaften dialog(nullptr, db.get());
    dialog.setKochbuchNr(clBook::kNoBook);
    EXPECT_EQ(dialog.ui->lbCat1->count(), 0);
    dialog.ui->tbBuchname->setText(QStringLiteral("   "));
    dialog.ui->tbBuchDesc->setPlainText(QStringLiteral("x"));
    ScriptedAnswerer user;
    user.answer(interaction::vbOK);
    dialog.cmdSave_Click();
    EXPECT_EQ(user.last().text,
        QStringLiteral("Ein Kochbuch muss einen Namen und eine kurze Beschreibung erhalten !"));
    dialog.ui->tbBuchname->setText(QStringLiteral("  Winter"));
    dialog.cmdSave_Click();
    EXPECT_EQ(dialog.KochbuchNr(), 4);
    EXPECT_EQ(textOf(QStringLiteral("SELECT BuchTitel FROM T_BUCH WHERE ID=4")),
        QStringLiteral("  Winter"));
}

// The day a cookbook was changed reads as the program's other dates, whatever the system's
// language.
TEST_F(Windows, CookbookManagerShowsTheChangeDayInTheProgramsFormat)
{
    emptyTables();
    addBook(1, QStringLiteral("Alpha"));
    exec(QStringLiteral("UPDATE T_BUCH SET BuchModifiziert=#03/05/2024 10:00:00# WHERE ID=1"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); // as start-up sets it
    FrmKochbuchManag window(nullptr, db.get());
    QListWidget *books = window.ui->lbKochbuch;
    ASSERT_EQ(books->item(0)->text(), QStringLiteral("Alpha"));
    window.show();
    testing_support::clickAt(books->viewport(), books->visualItemRect(books->item(0)).center());
    EXPECT_EQ(window.ui->tbBuchdatum->text(), QStringLiteral("05.03.2024"));
}

TEST_F(Windows, CookbookManagerCommands)
{
    emptyTables();
    addBook(1, QStringLiteral("Alpha"));
    addBook(2, QStringLiteral("Beta"));
    for (int r = 1; r <= 4; ++r)
        addRecipe(r);
    bookLink(1, 1);
    bookLink(2, 1);
    bookLink(2, 2);
    bookLink(3, 2);

    FrmKochbuchManag window(nullptr, db.get());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Kochbuch-Management"));
    QListWidget *books = window.ui->lbKochbuch;
    EXPECT_EQ(rowTexts(books), QStringLiteral("Alpha,Basiskochbuch,Beta"));
    EXPECT_EQ(books->currentItem()->text(), QStringLiteral("Basiskochbuch"));
    EXPECT_EQ(
        window.ui->tbBuchDesc->toPlainText(), QStringLiteral("Hierin sind alle Rezepte enthalten"));
    EXPECT_EQ(window.ui->lbAnzahl->text(), QStringLiteral("4"));
    EXPECT_FALSE(window.ui->cmdEdit->isEnabled());
    EXPECT_FALSE(window.ui->FrameCopy->isEnabled());
    EXPECT_TRUE(window.ui->cmdNeu->isEnabled());

    // Selecting Alpha moves the target off it.
    books->setCurrentRow(0);
    EXPECT_EQ(window.ui->lblCookbookNum->text(), QStringLiteral("#1"));
    EXPECT_EQ(window.ui->lbZiel->currentData().toInt(), 2);
    EXPECT_TRUE(window.ui->cmdKopieren->isEnabled());

    ScriptedAnswerer user;
    user.answer(interaction::vbYes).answer(interaction::vbOK);
    window.cmdKopieren_Click();
    EXPECT_EQ(
        user.last().text, QStringLiteral("1 Rezepte wurden erfolgreich in das Kochbuch kopiert"));
    EXPECT_EQ(
        listOf(QStringLiteral("SELECT RezID FROM T_REZ_KOCHBUCH WHERE BuchID=2 ORDER BY RezID")),
        QStringLiteral("1,2,3"));

    // Merge Alpha into Beta, then delete Alpha.
    user.answer(interaction::vbYes).answer(interaction::vbYes);
    window.cmdMove_Click();
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_BUCH WHERE ID=1")), 0);
    EXPECT_EQ(rowTexts(books), QStringLiteral("Basiskochbuch,Beta"));
    EXPECT_EQ(window.ui->lbZiel->count(), 1);
    EXPECT_EQ(listOf(QStringLiteral("SELECT RezID FROM T_REZ_KOCHBUCH ORDER BY RezID")),
        QStringLiteral("1,2,3"));

    // Entfernen: Beta's own recipes go to the recycle bin.
    books->setCurrentRow(1);
    user.answer(interaction::vbNo);
    window.cmdErase_Click(); // No: nothing happens
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_BUCH")), 1);
    user.answer(interaction::vbYes).answer(interaction::vbOK);
    window.cmdErase_Click();
    EXPECT_EQ(user.last().text, QStringLiteral("3Rezepte wurden in den Papierkorb geworfen"));
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE FlagDeleted<>0")), 3);
    EXPECT_EQ(rowTexts(books), QStringLiteral("Basiskochbuch"));

    // Neu through the properties dialog.
    onNextDialog<FrmKochbuchEigenschaften>([](FrmKochbuchEigenschaften &d) {
        d.ui->tbBuchname->setText(QStringLiteral("Gamma"));
        d.ui->tbBuchDesc->setPlainText(QStringLiteral("neu"));
        d.cmdSave_Click();
    });
    window.cmdNeu_Click();
    EXPECT_EQ(books->currentItem()->text(), QStringLiteral("Gamma"));
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_BUCH WHERE BuchTitel=\"Gamma\"")), 1);

    // Aktivieren: the global active cookbook takes the entry and the window closes.
    int refreshed = 0;
    mainWindowHooks().refreshMainStatus = [&] { ++refreshed; };
    appContext().MainWindowLoaded = true;
    window.cmdAktiv_Click();
    EXPECT_EQ(ActiveCookbook().Title(), QStringLiteral("Gamma"));
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

TEST_F(Windows, CookbookManagerChecksRightsInTheCommands)
{
    emptyTables();
    addBook(1, QStringLiteral("Alpha"));
    addBook(2, QStringLiteral("Beta"));
    programGlobals().User = {QStringLiteral("Gast"), 2};
    FrmKochbuchManag window(nullptr, db.get());
    window.ui->lbKochbuch->setCurrentRow(0);
    EXPECT_FALSE(window.ui->cmdLoeschen->isEnabled());
    EXPECT_FALSE(window.ui->cmdNeu->isEnabled());
    EXPECT_FALSE(window.ui->FrameCopy->isEnabled());
    EXPECT_TRUE(window.ui->cmdAktiv->isEnabled());
    ScriptedAnswerer user;
    user.answer(interaction::vbOK);
    window.cmdLoeschen_Click(); // called directly, the command still refuses
    EXPECT_TRUE(user.last().text.contains(QStringLiteral("Recht")));
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_BUCH")), 2);

    programGlobals().User.TellaronUserFlag = 4;
    FrmKochbuchManag manager(nullptr, db.get());
    manager.ui->lbKochbuch->setCurrentRow(0);
    EXPECT_TRUE(manager.ui->cmdLoeschen->isEnabled());
}

// The active cookbook (the status bar's, the searches') follows what the manager does to it:
// a new title shows at once, and a cookbook that goes (alone, with its recipes, or merged into
// another) hands over to the base cookbook instead of staying active while gone.
TEST_F(Windows, TheActiveCookbookFollowsTheManagersChanges)
{
    using testing_support::clickAt;
    const struct {
        const char *what;
        QPushButton * ::Ui::FrmKochbuchManag::*button;
        QList<interaction::MsgBoxResult> answers;
        const char *title;
        qint32 id;
        qint32 recipes;
    } cases[] = {
        {"Bearbeiten", &::Ui::FrmKochbuchManag::cmdEdit, {}, "Plätzchen", 1, 2},
        {"Löschen", &::Ui::FrmKochbuchManag::cmdLoeschen, {interaction::vbYes}, "Basiskochbuch", 0,
            3},
        {"Entfernen", &::Ui::FrmKochbuchManag::cmdErase, {interaction::vbYes, interaction::vbOK},
            "Basiskochbuch", 0, 1},
        {"Zusammenführen", &::Ui::FrmKochbuchManag::cmdMove,
            {interaction::vbYes, interaction::vbYes}, "Basiskochbuch", 0, 3},
        {"Nein beim Löschen", &::Ui::FrmKochbuchManag::cmdLoeschen, {interaction::vbNo},
            "Weihnachtsbäckerei", 1, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        emptyTables();
        addBook(1, QStringLiteral("Weihnachtsbäckerei"));
        addBook(2, QStringLiteral("Alltag"));
        for (int r = 1; r <= 3; ++r)
            addRecipe(r);
        bookLink(1, 1);
        bookLink(2, 1);
        bookLink(3, 2);
        ActiveCookbook().LoadByID(1);
        ASSERT_EQ(ActiveCookbook().RezCount(), 2);

        FrmKochbuchManag window(nullptr, db.get());
        window.show();
        QListWidget *books = window.ui->lbKochbuch;
        ASSERT_EQ(books->currentItem()->text(), QStringLiteral("Weihnachtsbäckerei"));
        clickAt(books->viewport(), books->visualItemRect(books->currentItem()).center());
        ScriptedAnswerer user;
        for (const auto answer : c.answers)
            user.answer(answer);
        if (c.button == &::Ui::FrmKochbuchManag::cmdEdit)
            onNextDialog<FrmKochbuchEigenschaften>([&](FrmKochbuchEigenschaften &d) {
                d.ui->tbBuchname->setText(QStringLiteral("Plätzchen"));
                d.ui->tbBuchDesc->setPlainText(QStringLiteral("Für den Advent"));
                press(d.ui->cmdSave);
            });
        press((*window.ui).*c.button);
        QApplication::processEvents();

        EXPECT_EQ(ActiveCookbook().Title(), QString::fromUtf8(c.title));
        EXPECT_EQ(ActiveCookbook().id(), c.id);
        EXPECT_EQ(ActiveCookbook().RezCount(), c.recipes);
    }
}

// A new cookbook never takes the number of a deleted one: the setting naming the cookbook new
// recipes go into, or another user's active cookbook, would silently point at it.
TEST_F(Windows, ANewCookbookNeverTakesADeletedOnesNumber)
{
    emptyTables();
    addBook(1, QStringLiteral("Alltag"));
    FrmKochbuchManag window(nullptr, db.get());
    window.show();
    const auto makeBook = [&](const QString &title) {
        onNextDialog<FrmKochbuchEigenschaften>([title](FrmKochbuchEigenschaften &d) {
            d.ui->tbBuchname->setText(title);
            d.ui->tbBuchDesc->setPlainText(QStringLiteral("Für den Sommer"));
            press(d.ui->cmdSave);
        });
        press(window.ui->cmdNeu);
        return qint32(intOf(
            QStringLiteral("SELECT ID FROM T_BUCH WHERE BuchTitel=%1").arg(dao::SqlQuote(title))));
    };
    const qint32 grill = makeBook(QStringLiteral("Grillen"));
    ASSERT_GT(grill, 1);
    ASSERT_EQ(window.ui->lbKochbuch->currentItem()->text(), QStringLiteral("Grillen"));
    ScriptedAnswerer user;
    user.answer(interaction::vbYes);
    press(window.ui->cmdLoeschen);
    ASSERT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_BUCH WHERE ID=%1").arg(grill)), 0);

    const qint32 made = makeBook(QStringLiteral("Sommerfest"));
    EXPECT_GT(made, grill);
    EXPECT_EQ(window.ui->lblCookbookNum->text(), QStringLiteral("#%1").arg(made));
}

TEST_F(Windows, LevelEditorCategoryLevels)
{
    exec(QStringLiteral("DELETE FROM T_CAT_TYPE"));
    FrmKategorieHierarchie editor(nullptr, db.get());
    editor.SetMode(0);
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Kategorien - Hierarchie"));
    QTreeWidget *tree = editor.ui->TrClass;
    EXPECT_EQ(fill::TreeWidgetSink::keyOf(tree->currentItem()), QStringLiteral("T1"));
    EXPECT_TRUE(editor.ui->cmdNeu->isEnabled());
    EXPECT_FALSE(editor.ui->cmdRen->isEnabled());
    EXPECT_FALSE(editor.ui->cmdDel->isEnabled());

    ScriptedAnswerer user;
    user.answerText(QStringLiteral("  Saison "));
    editor.cmdNeu_Click();
    EXPECT_TRUE(user.last().text.contains(QStringLiteral("\"Eigene\"")));
    EXPECT_EQ(fill::TreeWidgetSink::keyOf(tree->currentItem()), QStringLiteral("T4"));
    EXPECT_NE(intOf(QStringLiteral("SELECT CatClassified FROM T_CAT_TYPE WHERE CatTypeID=4")), 0);
    EXPECT_TRUE(editor.IsChanged);
    tree->setCurrentItem(fill::TreeWidgetSink::findKey(tree, QStringLiteral("T2")));
    user.answerText(QStringLiteral("Altbestand"));
    editor.cmdNeu_Click();
    EXPECT_EQ(intOf(QStringLiteral("SELECT CatClassified FROM T_CAT_TYPE WHERE CatTypeID=5")), 0);
    EXPECT_EQ(intOf(QStringLiteral("SELECT CatParentID FROM T_CAT_TYPE WHERE CatTypeID=5")), 2);

    // Rename through the tree's label edit: quotes become apostrophes.
    editor.cmdRen_Click();
    tree->currentItem()->setText(0, QStringLiteral(" \"Alt\" "));
    EXPECT_EQ(textOf(QStringLiteral("SELECT CatTypeName FROM T_CAT_TYPE WHERE CatTypeID=5")),
        QStringLiteral("'Alt'"));
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("'Alt'"));

    // Delete a level three categories use: asked once, they go to the parent level.
    exec(QStringLiteral("UPDATE T_CAT SET CatType=0 WHERE CatType IN (2,5)"));
    exec(QStringLiteral("UPDATE T_CAT SET CatType=5 WHERE ID IN (1,2,3)"));
    user.answer(interaction::vbYes);
    editor.cmdDel_Click();
    EXPECT_TRUE(
        user.last().text.startsWith(QStringLiteral("Zu dieser Hierarchiestufe gehören noch 3")));
    EXPECT_EQ(
        intOf(QStringLiteral("SELECT COUNT(*) FROM T_CAT WHERE CatType=2 AND ID IN (1,2,3)")), 3);
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_CAT_TYPE WHERE CatTypeID=5")), 0);
    EXPECT_EQ(fill::TreeWidgetSink::keyOf(tree->currentItem()), QStringLiteral("T2"));

    // A root level of its own that categories use cannot be deleted.
    exec(QStringLiteral(
        "INSERT INTO T_CAT_TYPE (CatTypeID, CatTypeName, CatParentID) VALUES (8, \"Wurzel\", -1)"));
    exec(QStringLiteral("UPDATE T_CAT SET CatType=8 WHERE ID=4"));
    editor.SetMode(0);
    tree->setCurrentItem(fill::TreeWidgetSink::findKey(tree, QStringLiteral("T8")));
    ASSERT_TRUE(editor.ui->cmdDel->isEnabled());
    user.answer(interaction::vbOK);
    editor.cmdDel_Click();
    EXPECT_TRUE(user.last().text.contains(QStringLiteral("kann nicht entfernt werden")));
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_CAT_TYPE WHERE CatTypeID=8")), 1);
    EXPECT_FALSE(editor.IsChanged);
}

TEST_F(Windows, LevelEditorMenuFolders)
{
    exec(QStringLiteral("DELETE FROM T_MENU_TREE"));
    exec(QStringLiteral("DELETE FROM T_MENU_KOPF"));
    categories::adminHooks().fillMenuLevel = FillMenuTree;
    FrmKategorieHierarchie editor(nullptr, db.get());
    editor.SetMode(1);
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Menüstufen-Hierarchie"));
    QTreeWidget *tree = editor.ui->TrClass;
    ScriptedAnswerer user;
    TransactionWatch watch(*db);
    tree->setCurrentItem(fill::TreeWidgetSink::findKey(tree, QStringLiteral("T-1")));
    EXPECT_FALSE(editor.ui->cmdRen->isEnabled());
    user.answerText(QStringLiteral("Datenblätter"));
    editor.cmdNeu_Click();
    editor.SetMode(1); // filled again, the folder stays under "Produktinformationen"
    QTreeWidgetItem *folder = fill::TreeWidgetSink::findKey(tree, QStringLiteral("T1"));
    ASSERT_TRUE(folder);
    EXPECT_EQ(fill::TreeWidgetSink::keyOf(folder->parent()), QStringLiteral("T-1"));

    tree->setCurrentItem(fill::TreeWidgetSink::findKey(tree, QStringLiteral("T0")));
    user.answerText(QStringLiteral("Feste"));
    editor.cmdNeu_Click();
    exec(QStringLiteral(
        "INSERT INTO T_MENU_KOPF (MenuID, MenuTitle, MenuTree) VALUES (1, \"A\", 2)"));
    user.answer(interaction::vbNo);
    editor.cmdDel_Click();
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_MENU_TREE WHERE ID=2")), 1);
    user.answer(interaction::vbYes);
    editor.cmdDel_Click();
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_MENU_TREE WHERE ID=2")), 0);
    EXPECT_EQ(intOf(QStringLiteral("SELECT MenuTree FROM T_MENU_KOPF WHERE MenuID=1")), 0);
    EXPECT_FALSE(fill::TreeWidgetSink::findKey(tree, QStringLiteral("T2")));
    // No question waited inside an open transaction.
    EXPECT_EQ(watch.levels, (QList<int> {0, 0, 0, 0}));
}

TEST_F(Windows, CategoryManagerFiltersAndPanes)
{
    exec(QStringLiteral("DELETE FROM T_WPLevel"));
    for (const auto &[id, name] : {std::pair {1, "Mittag"}, {3, "Abend"}})
        exec(QStringLiteral("INSERT INTO T_WPLevel (ID, WPOrder, WPName, WPCost, WPPrint, "
                            "WPRepeat) VALUES (%1, %1, \"%2\", 0, True, False)")
                 .arg(id)
                 .arg(QString::fromLatin1(name)));
    const qint32 suppe = idOf(QStringLiteral("Frühstück"));
    const qint32 italien = idOf(QStringLiteral("Italien"));
    const qint32 salat = idOf(QStringLiteral("Salat"));
    addRecipe(1, italien);
    link(1, suppe, true, 1);
    addRecipe(2);
    link(2, salat, false, 1); // used, but by no recipe as its main category

    FrmKategorieManagement window(nullptr, db.get());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Kategorie - Management"));
    QTreeWidget *tree = window.ui->lbCat;
    // Used only (ticked at design): "Frühstück" with the path above it.
    EXPECT_EQ(window.ui->lblCatCnt->text(), QStringLiteral("2"));
    ASSERT_TRUE(node(tree, suppe));
    EXPECT_FALSE(node(tree, salat)); // main categories only (ticked at design)
    EXPECT_FALSE(window.ui->chkLaender->isEnabled());
    window.ui->chkPrimary->setChecked(false);
    EXPECT_TRUE(window.ui->chkLaender->isEnabled());
    EXPECT_TRUE(node(tree, salat));
    window.ui->chkBenutzt->setChecked(false);
    EXPECT_GT(window.CategoryNodeCount(), 10);
    window.ui->chkPrimary->setChecked(true); // ticks "used" again and blocks "countries"
    EXPECT_TRUE(window.ui->chkBenutzt->isChecked());
    EXPECT_FALSE(window.ui->chkLaender->isEnabled());
    window.ui->chkPrimary->setChecked(false);

    // A cookbook: "used" is ticked and locked, the tree keeps that cookbook's categories.
    addBook(5, QStringLiteral("Leer"));
    window.ui->lbKochbuch->addItem(QStringLiteral("Leer"), 5);
    window.ui->chkPrimary->setChecked(false);
    window.ui->chkBenutzt->setChecked(false);
    window.ui->lbKochbuch->setCurrentIndex(window.ui->lbKochbuch->findData(5));
    EXPECT_TRUE(window.ui->chkBenutzt->isChecked());
    EXPECT_FALSE(window.ui->chkBenutzt->isEnabled());
    EXPECT_EQ(window.CategoryNodeCount(), 0);
    EXPECT_FALSE(window.ui->FrameEdit->isEnabled());
    EXPECT_EQ(window.CurrentCategory(), nullptr);
    bookLink(1, 5);
    window.lbImportSource_NodeClick(
        fill::TreeWidgetSink::findKey(window.ui->lbImportSource, QStringLiteral("T1")));
    EXPECT_EQ(window.CategoryNodeCount(), 2); // "Frühstück" below "Menüfolge"
    window.ui->lbKochbuch->setCurrentIndex(0);
    EXPECT_TRUE(window.ui->chkBenutzt->isEnabled());

    // Countries: the tree holds the origin tree.
    window.ui->chkBenutzt->setChecked(false);
    tree->setCurrentItem(nullptr);
    window.lbImportSource_NodeClick(
        fill::TreeWidgetSink::findKey(window.ui->lbImportSource, QStringLiteral("T7")));
    window.ui->chkLaender->setChecked(true);
    EXPECT_EQ(window.CategoryNodeCount(), 0); // "Land" roots: countries hang below "Herkunft"
    window.lbImportSource_NodeClick(
        fill::TreeWidgetSink::findKey(window.ui->lbImportSource, QStringLiteral("T6")));
    ASSERT_TRUE(node(tree, italien));
    EXPECT_FALSE(window.ui->cmdNeu->isEnabled());
    window.lbCat_NodeClick(node(tree, italien));
    EXPECT_TRUE(window.ui->chkHerkunft->isChecked());
    EXPECT_EQ(window.ui->lblAnzahl->text(), QStringLiteral("1 x benutzt"));
    EXPECT_FALSE(window.ui->cmdZusammen->isEnabled()); // a sub-category
    EXPECT_FALSE(window.ui->FrameWochenplan->isEnabled());
    window.ui->chkLaender->setChecked(false);

    // Weekly-plan levels follow the level numbers: Abend is level 3, bit 4.
    window.lbImportSource_NodeClick(
        fill::TreeWidgetSink::findKey(window.ui->lbImportSource, QStringLiteral("T1")));
    const qint32 menue = idOf(QStringLiteral("Menüfolge"));
    window.lbCat_NodeClick(node(tree, menue));
    ASSERT_TRUE(window.ui->FrameWochenplan->isEnabled());
    window.ui->chkTagesteller->click();
    EXPECT_TRUE(window.ui->lbWochenplanEbene->isEnabled());
    window.ui->lbWochenplanEbene->item(1)->setSelected(true);
    EXPECT_EQ(intOf(QStringLiteral("SELECT CatWPLevel FROM T_CAT WHERE ID=%1").arg(menue)), 4);
    window.ui->chkWochenplanRepeat->click();
    ScriptedAnswerer user;
    user.answer(interaction::vbOK);
    window.ui->tbWochenplanRepeat->setText(QStringLiteral("99999"));
    window.tbWochenplanRepeat_LostFocus();
    EXPECT_TRUE(user.last().text.contains(QStringLiteral("32767")));
    window.ui->tbWochenplanRepeat->setText(QStringLiteral("3.5"));
    window.tbWochenplanRepeat_LostFocus();
    EXPECT_EQ(intOf(QStringLiteral("SELECT CatWPRepeat FROM T_CAT WHERE ID=%1").arg(menue)), 4);
    // Children take the parent's levels.
    ClCategory child;
    child.SetDB(*db);
    ASSERT_TRUE(child.LoadByID(suppe));
    EXPECT_EQ(child.wplevel(), 4);
}

TEST_F(Windows, CategoryManagerCommandsChangeTheDatabase)
{
    const qint32 menue = idOf(QStringLiteral("Menüfolge"));
    const qint32 suppe = idOf(QStringLiteral("Frühstück"));
    const qint32 salat = idOf(QStringLiteral("Salat"));
    for (int r = 1; r <= 3; ++r)
        addRecipe(r, r == 3 ? idOf(QStringLiteral("Italien")) : 0);
    link(1, suppe, true, 1);
    link(2, salat, true, 1);
    link(3, salat, true, 1);

    FrmKategorieManagement window(nullptr, db.get());
    QTreeWidget *tree = window.ui->lbCat;
    window.ui->chkPrimary->setChecked(false);
    window.ui->chkBenutzt->setChecked(false);
    window.lbCat_NodeClick(node(tree, menue));
    ScriptedAnswerer user;

    // New sub-category of "Menüfolge".
    onNextDialog<FrmKategorieManagementNeu>([](FrmKategorieManagementNeu &d) {
        EXPECT_TRUE(d.ui->chkAktviert->isChecked());
        d.ui->chkParent->setChecked(true);
        d.ui->tbName->setText(QStringLiteral("Eintopf"));
        d.cmdOK_Click();
    });
    window.cmdNeu_Click();
    const qint32 eintopf = idOf(QStringLiteral("Eintopf"));
    ASSERT_GT(eintopf, 0);
    EXPECT_EQ(intOf(QStringLiteral("SELECT CatParent FROM T_CAT WHERE ID=%1").arg(eintopf)), menue);
    ASSERT_TRUE(node(tree, eintopf));
    EXPECT_EQ(node(tree, eintopf)->parent(), node(tree, menue));

    // Edit: rename and move to the top level.
    onNextDialog<FrmKategorieManagementNeu>([](FrmKategorieManagementNeu &d) {
        d.ui->tbName->setText(QStringLiteral("Eintöpfe"));
        d.ui->chkParent->setChecked(false);
        d.cmdOK_Click();
    });
    window.cmdEdit_Click();
    EXPECT_EQ(textOf(QStringLiteral("SELECT CatNameD FROM T_CAT WHERE ID=%1").arg(eintopf)),
        QStringLiteral("Eintöpfe"));
    EXPECT_EQ(intOf(QStringLiteral("SELECT CatParent FROM T_CAT WHERE ID=%1").arg(eintopf)), 0);
    EXPECT_EQ(node(tree, eintopf)->parent(), nullptr);

    // Merge "Frühstück" into "Salat" through the pick-one dialog.
    window.lbCat_NodeClick(node(tree, suppe));
    onNextDialog<FrmCatSelect>([&](FrmCatSelect &d) {
        QListWidget *list = d.ui->lbKategorie;
        EXPECT_EQ(list->findItems(QStringLiteral("Frühstück"), Qt::MatchExactly).size(), 0);
        list->setCurrentItem(list->findItems(QStringLiteral("Salat"), Qt::MatchExactly).value(0));
        d.cmdOK_Click();
    });
    user.answer(interaction::vbYes);
    window.cmdZusammen_Click();
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_CAT WHERE ID=%1").arg(suppe)), 0);
    EXPECT_EQ(
        intOf(QStringLiteral("SELECT COUNT(*) FROM T_REZ_CAT_NDX WHERE CatID=%1").arg(salat)), 3);
    EXPECT_FALSE(node(tree, suppe));

    // Convert the top-level "Eintöpfe" into a country, keeping the origin recipe 3 has; every
    // link goes, that of recipe 3 too.
    link(1, eintopf, false, 2);
    link(3, eintopf, false, 2);
    window.lbCat_NodeClick(node(tree, eintopf));
    ASSERT_TRUE(window.ui->chkHerkunft->isEnabled());
    user.answer(interaction::vbYes).answer(interaction::vbNo);
    window.ui->chkHerkunft->click();
    EXPECT_TRUE(user.last().text.startsWith(QStringLiteral("Es gibt 1 Rezepte")));
    EXPECT_EQ(intOf(QStringLiteral("SELECT LaenderCode FROM T_CAT WHERE ID=%1").arg(eintopf)), -1);
    EXPECT_EQ(listOf(QStringLiteral("SELECT ID FROM T_REZ_KOPF WHERE RezHerkunft=%1").arg(eintopf)),
        QStringLiteral("1"));
    EXPECT_EQ(listOf(QStringLiteral("SELECT ID FROM T_REZ_CAT_NDX WHERE CatID=%1").arg(eintopf)),
        QString());
    EXPECT_FALSE(window.ui->chkEditEnabled->isChecked());
    EXPECT_EQ(
        intOf(QStringLiteral("SELECT ErfassungsFlag FROM T_CAT WHERE ID=%1").arg(eintopf)), 0);
    // No to the way back leaves the country and its activation as they are.
    exec(QStringLiteral("UPDATE T_CAT SET ErfassungsFlag=-1 WHERE ID=%1").arg(eintopf));
    window.lbCat_NodeClick(node(tree, eintopf));
    user.answer(interaction::vbNo);
    window.ui->chkHerkunft->click();
    EXPECT_TRUE(window.ui->chkHerkunft->isChecked());
    EXPECT_EQ(intOf(QStringLiteral("SELECT LaenderCode FROM T_CAT WHERE ID=%1").arg(eintopf)), -1);
    EXPECT_EQ(
        intOf(QStringLiteral("SELECT ErfassungsFlag FROM T_CAT WHERE ID=%1").arg(eintopf)), -1);

    // Activating a category of another level: Cancel changes nothing, OK moves it to "Eigene".
    const qint32 vorspeise = idOf(QStringLiteral("Vorspeise"));
    exec(QStringLiteral("UPDATE T_CAT SET CatType=4, ErfassungsFlag=0 WHERE ID=%1").arg(vorspeise));
    window.lbCat_NodeClick(node(tree, vorspeise));
    user.answer(interaction::vbCancel);
    window.ui->chkEditEnabled->click();
    EXPECT_FALSE(window.ui->chkEditEnabled->isChecked());
    EXPECT_EQ(
        listOf(QStringLiteral("SELECT CatType & \":\" & ErfassungsFlag FROM T_CAT WHERE ID=%1")
                   .arg(vorspeise)),
        QStringLiteral("4:0"));
    user.answer(interaction::vbOK);
    window.ui->chkEditEnabled->click();
    EXPECT_EQ(
        listOf(QStringLiteral("SELECT CatType & \":\" & ErfassungsFlag FROM T_CAT WHERE ID=%1")
                   .arg(vorspeise)),
        QStringLiteral("1:-1"));
    EXPECT_FALSE(node(tree, vorspeise));

    // Delete "Eintöpfe".
    window.lbCat_NodeClick(node(tree, eintopf));
    user.answer(interaction::vbYes);
    window.cmdDel_Click();
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_CAT WHERE ID=%1").arg(eintopf)), 0);
    EXPECT_FALSE(node(tree, eintopf));

    // "Alle deaktivieren" on the top-level category.
    window.lbCat_NodeClick(node(tree, menue));
    window.ui->cmdSelAll_0->click();
    EXPECT_EQ(
        intOf(QStringLiteral("SELECT COUNT(*) FROM T_CAT WHERE CatParent=%1 AND ErfassungsFlag<>0")
                  .arg(menue)),
        0);
    window.ui->cmdSelAll_1->click();
    EXPECT_EQ(
        intOf(QStringLiteral("SELECT COUNT(*) FROM T_CAT WHERE CatParent=%1 AND ErfassungsFlag=0")
                  .arg(menue)),
        0);

    // Without the category right a command refuses, however it is called.
    programGlobals().User = {QStringLiteral("Gast"), 4};
    user.answer(interaction::vbOK);
    window.cmdDel_Click();
    EXPECT_TRUE(user.last().text.contains(QStringLiteral("Recht")));
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_CAT WHERE ID=%1").arg(menue)), 1);
}

// What the manager's own commands put into the tree stays there until the next refresh: a new
// category no recipe uses yet keeps its node under "Nur benutzte Kategorien" (and "Bearbeiten"
// reaches it), and a renamed sub-category leaves its open branch open.
TEST_F(Windows, CategoryManagerKeepsTheNodesItsCommandsShow)
{
    using testing_support::clickAt;
    emptyTables();
    addCat(10, QStringLiteral("Backen"));
    addCat(11, QStringLiteral("Plätzchen"), 10);
    addCat(12, QStringLiteral("Torten"), 10);
    addCat(20, QStringLiteral("Getränke"));
    addCat(21, QStringLiteral("Punsch"), 20);
    for (int r = 1; r <= 4; ++r)
        addRecipe(r);
    link(1, 10, true, 1);
    link(2, 11, true, 1);
    link(3, 20, true, 1);
    link(4, 21, true, 1);

    FrmKategorieManagement window(nullptr, db.get());
    window.show();
    QTreeWidget *tree = window.ui->lbCat;
    ASSERT_TRUE(window.ui->chkBenutzt->isChecked());
    ASSERT_TRUE(node(tree, 11));
    tree->expandItem(node(tree, 10));
    tree->expandItem(node(tree, 20));
    const auto clickNode = [&](qint32 id) {
        QTreeWidgetItem *item = node(tree, id);
        ASSERT_TRUE(item) << id;
        tree->scrollToItem(item);
        clickAt(tree->viewport(), tree->visualItemRect(item).center());
        ASSERT_EQ(window.ui->lblCatNum->text(), QStringLiteral("#%1").arg(id));
    };

    clickNode(11);
    onNextDialog<FrmKategorieManagementNeu>([&](FrmKategorieManagementNeu &d) {
        d.ui->tbName->selectAll();
        testing_support::typeText(d.ui->tbName, QStringLiteral("Weihnachtsplätzchen"));
        press(d.ui->cmdOK);
    });
    press(window.ui->cmdEdit);
    QApplication::processEvents();
    ASSERT_TRUE(node(tree, 11));
    EXPECT_EQ(node(tree, 11)->text(0), QStringLiteral("Weihnachtsplätzchen"));
    EXPECT_TRUE(node(tree, 10)->isExpanded());
    EXPECT_TRUE(node(tree, 20)->isExpanded());
    EXPECT_EQ(tree->currentItem(), node(tree, 11));

    onNextDialog<FrmKategorieManagementNeu>([&](FrmKategorieManagementNeu &d) {
        testing_support::typeText(d.ui->tbName, QStringLiteral("Aufläufe"));
        press(d.ui->cmdOK);
    });
    press(window.ui->cmdNeu);
    QApplication::processEvents();
    const qint32 made = idOf(QStringLiteral("Aufläufe"));
    ASSERT_GT(made, 0);
    ASSERT_TRUE(node(tree, made));
    EXPECT_EQ(tree->currentItem(), node(tree, made));
    EXPECT_EQ(window.ui->lblCatNum->text(), QStringLiteral("#%1").arg(made));
    EXPECT_EQ(window.ui->lblCatCnt->text(), QStringLiteral("5"));
    QString edited;
    onNextDialog<FrmKategorieManagementNeu>([&](FrmKategorieManagementNeu &d) {
        edited = d.ui->tbName->text();
        press(d.ui->cmdCancel);
    });
    press(window.ui->cmdEdit);
    EXPECT_EQ(edited, QStringLiteral("Aufläufe"));

    // The next refresh applies the filters again.
    press(window.ui->chkEnabled);
    press(window.ui->chkEnabled);
    EXPECT_FALSE(node(tree, made));
}

// Run by the test below in a process of its own under QT_SCALE_FACTOR=2 (the factor is fixed
// for a process).
TEST_F(Windows, DISABLED_CategoryManagerOnAScaledScreen)
{
    FrmKategorieManagement window(nullptr, db.get());
    for (QWidget *control : std::initializer_list<QWidget *> {
             window.ui->cmdOK, window.ui->cmdShowRecipes, window.ui->cmdNeu, window.ui->lbCat})
        std::printf("%s %s\n", qPrintable(control->objectName()),
            qPrintable(testing_support::placeOnScreen(window, control)));
}

// At 200 % on a small screen the category manager reached past the screen's right edge: "OK",
// "Neue Kategorie" and the commands on the category were out of reach. Its content scrolls now.
TEST_F(Windows, CategoryManagerFitsAScaledScreen)
{
    const QString out
        = testing_support::runScaled(QStringLiteral("Windows.DISABLED_CategoryManager*"), 2);
    for (const char *control : {"cmdOK", "cmdShowRecipes", "cmdNeu", "lbCat"}) {
        const QString line = QString::fromLatin1(control)
            + QStringLiteral(" Kategorie - Management inside yes reachable yes");
        EXPECT_TRUE(out.contains(line)) << control << "\n" << out.toStdString();
    }
}

TEST_F(Windows, ACategoryOnlyBooksUseSaysSoBeforeItGoes)
{
    const qint32 salat = idOf(QStringLiteral("Salat"));
    exec(QStringLiteral("DELETE FROM T_LITERATUR_Cat_Ndx"));
    for (int book = 1; book <= 2; ++book)
        exec(QStringLiteral("INSERT INTO T_LITERATUR_Cat_Ndx (ID,CatID,CatPrimary) VALUES "
                            "(%1,%2,True)")
                 .arg(book)
                 .arg(salat));
    FrmKategorieManagement window(nullptr, db.get());
    window.show();
    window.ui->chkPrimary->click();
    window.ui->chkBenutzt->click();
    QTreeWidget *tree = window.ui->lbCat;
    QTreeWidgetItem *item = node(tree, salat);
    ASSERT_TRUE(item);
    tree->scrollToItem(item);
    testing_support::clickAt(tree->viewport(), tree->visualItemRect(item).center());
    EXPECT_EQ(window.ui->lblAnzahl->text(), QStringLiteral("0 x benutzt, 2 x in Literatur"));

    // The question names the books; No keeps everything, Yes takes their links along.
    const QString links
        = QStringLiteral("SELECT COUNT(*) FROM T_LITERATUR_Cat_Ndx WHERE CatID=%1").arg(salat);
    ScriptedAnswerer user;
    user.answer(interaction::vbNo);
    window.ui->cmdDel->click();
    EXPECT_TRUE(user.last().text.contains(QStringLiteral("2 Literatureinträgen")))
        << user.last().text.toStdString();
    EXPECT_EQ(intOf(links), 2);
    user.answer(interaction::vbYes);
    window.ui->cmdDel->click();
    EXPECT_EQ(intOf(links), 0);
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_CAT WHERE ID=%1").arg(salat)), 0);
}

TEST_F(Windows, CategoryManagerRefusedDeleteKeepsTheNode)
{
    const qint32 salat = idOf(QStringLiteral("Salat"));
    FrmKategorieManagement window(nullptr, db.get());
    window.ui->chkPrimary->setChecked(false);
    window.ui->chkBenutzt->setChecked(false);
    window.lbCat_NodeClick(node(window.ui->lbCat, salat));
    db->TableDefs().Delete(QStringLiteral("T_REZ_KOPF")); // the delete fails half-way
    ScriptedAnswerer user;
    user.answer(interaction::vbYes).answer(interaction::vbOK);
    window.cmdDel_Click();
    // Told in German; the missing table's name stays in the error log.
    EXPECT_TRUE(user.last().text.contains(QStringLiteral("Fehlerprotokoll")))
        << user.last().text.toStdString();
    EXPECT_FALSE(user.last().text.contains(QStringLiteral("T_REZ_KOPF")))
        << user.last().text.toStdString();
    EXPECT_TRUE(node(window.ui->lbCat, salat));
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_CAT WHERE ID=%1").arg(salat)), 1);
}

TEST_F(Windows, RefusedRenameAndCookbookDeleteKeepTheLists)
{
    const qint32 salat = idOf(QStringLiteral("Salat"));
    addBook(5, QStringLiteral("Sommer"));
    testing_support::execSqlite(db->Name(),
        "CREATE TRIGGER refuse_rename BEFORE UPDATE OF CatNameD ON T_CAT "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END; "
        "CREATE TRIGGER refuse_book BEFORE DELETE ON T_BUCH "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    ScriptedAnswerer user;
    {
        FrmKategorieManagement window(nullptr, db.get());
        window.ui->chkPrimary->setChecked(false);
        window.ui->chkBenutzt->setChecked(false);
        window.lbCat_NodeClick(node(window.ui->lbCat, salat));
        onNextDialog<FrmKategorieManagementNeu>([](FrmKategorieManagementNeu &d) {
            d.ui->tbName->setText(QStringLiteral("Salate"));
            d.cmdOK_Click();
        });
        user.answer(interaction::vbOK);
        window.cmdEdit_Click();
        EXPECT_EQ(user.asked().size(), 1);
        ASSERT_TRUE(node(window.ui->lbCat, salat));
        EXPECT_EQ(node(window.ui->lbCat, salat)->text(0), QStringLiteral("Salat"));
        EXPECT_EQ(textOf(QStringLiteral("SELECT CatNameD FROM T_CAT WHERE ID=%1").arg(salat)),
            QStringLiteral("Salat"));
    }
    FrmKochbuchManag manager(nullptr, db.get());
    QListWidget *books = manager.ui->lbKochbuch;
    const QString before = rowTexts(books);
    books->setCurrentItem(books->findItems(QStringLiteral("Sommer"), Qt::MatchExactly).value(0));
    user.answer(interaction::vbYes).answer(interaction::vbOK);
    manager.cmdLoeschen_Click();
    EXPECT_EQ(user.asked().size(), 3);
    EXPECT_EQ(rowTexts(books), before);
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_BUCH WHERE ID=5")), 1);
    testing_support::execSqlite(db->Name(), "DROP TRIGGER refuse_rename; DROP TRIGGER refuse_book");
}
