// The menu editor driven as a user drives it: the header, courses typed, dropped, moved and
// edited, separator lines, guests with notes, saving with its checks, the copy, and the menus
// other windows hand recipes to. What the window stored is read back from T_MENU_*.
#include "menus/MenuTestDb.h"

#include "common/ErrorHandler.h"
#include "common/ProgramGlobals.h"
#include "common/RecipeDrag.h"
#include "common/ScriptedAnswerer.h"
#include "common/SettingsSandbox.h"
#include "common/ui/WindowHelpers.h"
#include "editor/ui/UserInput.h"
#include "menus/ClMenu.h"
#include "menus/ui/FrmMenuDetail.h"
#include "platform/clock/Clock.h"
#include "shell/ui/ShellIcons.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QLocale>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

#include "ui_FrmMenuDetail.h"

using namespace testing_support;
using interaction::vbNo;
using interaction::vbOK;
using interaction::vbYes;
using menus::ui::FrmMenuDetail;

namespace {

class MenuEditorWindow : public MenuDb {
protected:
    void SetUp() override
    {
        MenuDb::SetUp();
        if (IsSkipped())
            return;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        setErrorLogFolder(dir.path());
        menus::ui::menuEditorHooks() = menus::ui::MenuEditorHooks {};
        addRecipe(7, QStringLiteral("Kürbissuppe"));
        addRecipe(9, QStringLiteral("Rehrücken"), 0, 6);
        addRecipe(11, QStringLiteral("Kürbiskuchen"));
        address(517, QStringLiteral("Müller, Hans"));
        address(518, QStringLiteral("Schmidt, Eva"));
        exec(QStringLiteral("INSERT INTO T_MENU_TREE (ID,Parent,Beschreibung) VALUES "
                            "(1,0,'Feste')"));
    }
    void TearDown() override
    {
        menus::ui::menuEditorHooks() = menus::ui::MenuEditorHooks {};
        setErrorLogFolder(QString());
        MenuDb::TearDown();
    }
    void address(qint32 id, const QString &name)
    {
        exec(QStringLiteral("INSERT INTO T_ADRESSE (ID,Name,AdrType,ParentID,AliasID) VALUES "
                            "(%1,%2,4,0,0)")
                 .arg(id)
                 .arg(dao::SqlQuote(name)));
    }
    qint32 storedMenu(const QString &title, const QDateTime &date, const QList<qint32> &courses)
    {
        ClMenu m;
        m.SetDB(*db);
        m.setTitle(title);
        m.setTree(1);
        m.setMenuDate(date);
        for (const qint32 r : courses)
            m.CourseAdd(r, r == 0, QStringLiteral("***"));
        EXPECT_TRUE(m.Save()) << m.LastErrorText().toStdString();
        return m.id();
    }
    std::unique_ptr<FrmMenuDetail> open(qint32 menuId)
    {
        auto w = std::make_unique<FrmMenuDetail>(nullptr, db.get());
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->SetMenu(menuId);
        w->resize(700, 560);
        w->show();
        return w;
    }
    static void type(QLineEdit *box, const QString &text)
    {
        box->setText(text);
        emit box->editingFinished();
    }
    static QStringList grid(FrmMenuDetail &w)
    {
        QStringList rows;
        QTableWidget *g = w.ui->lbrez;
        for (int r = 0; r < g->rowCount(); ++r)
            rows << g->item(r, 0)->text() + u'|' + g->item(r, 1)->text() + u'|'
                    + g->item(r, 2)->text();
        return rows;
    }
    static QStringList guests(FrmMenuDetail &w)
    {
        QStringList rows;
        for (int i = 0; i < w.ui->lbGast->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = w.ui->lbGast->topLevelItem(i);
            rows << item->data(0, Qt::UserRole).toString() + u':' + item->text(0) + u':'
                    + item->text(1);
        }
        return rows;
    }
    static void choose(QComboBox *box, qint32 data) { box->setCurrentIndex(box->findData(data)); }
    static void drop(QWidget *target, const QList<qint32> &ids)
    {
        std::unique_ptr<QMimeData> data(RecipeIdsMimeData(ids));
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(target, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(target, &dropped);
    }

    SettingsSandbox settings;
};

TEST_P(MenuEditorWindow, NewMenuWithCoursesAndGuestsIsSavedAndShownAgain)
{
    ScriptedAnswerer user;
    programGlobals().MenuRing = QList<qint32>(5, 0);
    auto w = open(0);
    w->SetTree(1);
    EXPECT_FALSE(w->ui->cmdSpeichern->isEnabled());
    EXPECT_FALSE(w->ui->cmdKopie->isEnabled());
    EXPECT_EQ(w->ui->cmdKopie->toolTip(),
        QStringLiteral("Das Menü wird zusätzlich als neues Menü gespeichert"));
    EXPECT_FALSE(w->ui->cmdPrint->isEnabled());
    EXPECT_FALSE(w->ui->cmdGastBrowse->isEnabled());

    type(w->ui->tbMenuTitel, QStringLiteral("Sommerfest \"groß\""));
    EXPECT_EQ(w->ui->tbMenuTitel->text(), QStringLiteral("Sommerfest 'groß'"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Menü-Details - Sommerfest 'groß'"));
    type(w->ui->tbDatum, QStringLiteral("21.6.2018"));
    EXPECT_EQ(w->ui->tbDatum->text(), QStringLiteral("21.06.2018"));
    w->ui->tbMenge->setText(QStringLiteral("6 Personen"));
    type(w->ui->tbVorbereitung, QStringLiteral("1:30"));
    EXPECT_EQ(w->ui->tbVorbereitung->text(), QStringLiteral("01:30"));
    type(w->ui->tbZubereitungsZeit, QStringLiteral("2"));
    EXPECT_EQ(w->ui->tbZubereitungsZeit->text(), QStringLiteral("2")); // no time: left alone
    EXPECT_TRUE(w->ui->cmdSpeichern->isEnabled());

    // A course by its title: the lookup fills the list, Add takes the first recipe found.
    w->ui->tbRezAdd->setEditText(QStringLiteral("Kürbiss"));
    w->LookUpRecipes();
    ASSERT_TRUE(w->ui->cmdAdd->isEnabled());
    w->ui->cmdAdd->click();
    // A recipe dragged from the search window, onto the grid and onto the tab strip.
    drop(w->ui->lbrez->viewport(), {9});
    drop(w->ui->tbsOptions, {11});
    // A separator line.
    w->ui->chkSuchMode_1->setChecked(true);
    EXPECT_TRUE(w->ui->cmdAdd->isEnabled());
    user.answerText(QStringLiteral("  Pause  "));
    w->ui->cmdAdd->click();
    EXPECT_EQ(user.last().defaultValue, QStringLiteral("***"));
    EXPECT_EQ(
        grid(*w), (QStringList {"4||Kürbissuppe", "6||Rehrücken", "4||Kürbiskuchen", "||Pause"}));

    // Menge with the German decimal comma; the unit column cannot be edited.
    w->ui->lbrez->item(1, 0)->setText(QStringLiteral("12,6"));
    EXPECT_EQ(w->ui->lbrez->item(1, 0)->text(), QStringLiteral("13"));
    EXPECT_FALSE(w->ui->lbrez->item(1, 1)->flags() & Qt::ItemIsEditable);
    // The separator moves up between the soup and the venison.
    w->ui->lbrez->setCurrentCell(3, 2);
    EXPECT_FALSE(w->ui->cmdAb->isEnabled());
    w->ui->cmdAuf->click();
    w->ui->cmdAuf->click();
    EXPECT_EQ(w->CurrentCourse(), 2);
    EXPECT_EQ(w->ui->lbrez->item(1, 0)->background().color(), QColor(192, 192, 192));
    // The cake goes again, without a question.
    w->ui->lbrez->setCurrentCell(3, 2);
    EXPECT_EQ(w->ui->lblDebugInfo->text(), QStringLiteral("#4/11"));
    w->ui->cmdRemove->click();
    EXPECT_EQ(w->ui->lbrez->currentRow(), 0);

    // Two guests; the note of the first is proposed for the second.
    w->ui->tbsOptions->setCurrentIndex(3);
    choose(w->ui->lbGastAuswahl, 517);
    ASSERT_TRUE(w->ui->cmdGastAdd->isEnabled());
    user.answerText(QStringLiteral("Geburtstag"));
    w->ui->cmdGastAdd->click();
    EXPECT_EQ(user.last().defaultValue, QStringLiteral("Sommerfest 'groß' vom 21.06.2018"));
    EXPECT_EQ(user.last().title, QStringLiteral("Gäste"));
    EXPECT_FALSE(w->ui->cmdGastAdd->isEnabled());
    choose(w->ui->lbGastAuswahl, 518);
    user.answerText(QStringLiteral("Geburtstag, vegetarisch"));
    w->ui->cmdGastAdd->click();
    EXPECT_EQ(user.last().defaultValue, QStringLiteral("Geburtstag"));

    w->ui->cmdSpeichern->click();
    EXPECT_FALSE(w->ui->cmdSpeichern->isEnabled());
    const qint32 id = w->Menu().id();
    ASSERT_GT(id, 0);
    EXPECT_EQ(w->ui->lblID->text(), QStringLiteral("#%1").arg(id));
    EXPECT_EQ(listOf(QStringLiteral("SELECT MenuTitle FROM T_MENU_KOPF")),
        QStringLiteral("Sommerfest 'groß'"));
    EXPECT_EQ(intOf(QStringLiteral("SELECT MenuYield FROM T_MENU_KOPF")), 6);
    EXPECT_EQ(intOf(QStringLiteral("SELECT MenuTree FROM T_MENU_KOPF")), 1);
    EXPECT_EQ(listOf(QStringLiteral("SELECT RezID FROM T_MENU_GANG WHERE MenuID=%1 ORDER BY "
                                    "GangNr")
                         .arg(id)),
        QStringLiteral("7,0,9"));
    EXPECT_EQ(intOf(QStringLiteral("SELECT Yield FROM T_MENU_GANG WHERE RezID=9")), 13);
    EXPECT_EQ(listOf(QStringLiteral("SELECT AdressID FROM T_MENU_GAST ORDER BY No")),
        QStringLiteral("517,518"));
    EXPECT_EQ(listOf(QStringLiteral("SELECT Notiz FROM T_MENU_GAST ORDER BY No")),
        QStringLiteral("Geburtstag,Geburtstag, vegetarisch"));
    const QStringList shownCourses = grid(*w);
    w->ui->cmdOK->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(programGlobals().MenuRing.value(0), id);

    auto again = open(id);
    EXPECT_EQ(grid(*again), shownCourses);
    EXPECT_EQ(guests(*again),
        (QStringList {
            "I517:Müller, Hans:Geburtstag", "I518:Schmidt, Eva:Geburtstag, vegetarisch"}));
    EXPECT_EQ(again->ui->tbDatum->text(), QStringLiteral("21.06.2018"));
    EXPECT_EQ(again->ui->tbMenge->text(), QStringLiteral("6"));
    EXPECT_EQ(again->ui->tbVorbereitung->text(), QStringLiteral("01:30"));
    EXPECT_FALSE(again->ui->cmdSpeichern->isEnabled());
}

TEST_P(MenuEditorWindow, CourseCommandsThatChangeNothingLeaveTheMenuClean)
{
    ScriptedAnswerer user;
    const qint32 id
        = storedMenu(QStringLiteral("Herbst"), QDateTime(QDate(2024, 10, 12), {}), {7, 9, 7});
    auto w = open(id);
    // A cancelled or empty separator prompt adds nothing and does not enable Save.
    user.cancel().answerText(QStringLiteral("   "));
    w->AddRecipe(0);
    w->AddRecipe(0);
    EXPECT_EQ(w->ui->lbrez->rowCount(), 3);
    EXPECT_FALSE(w->ui->cmdSpeichern->isEnabled());
    // A recipe already in the menu is added only when the user says so.
    user.answer(vbNo);
    w->AddRecipe(9);
    EXPECT_EQ(user.last().text.left(26), QStringLiteral("Dieses Rezept ist in diese"));
    EXPECT_EQ(w->ui->lbrez->rowCount(), 3);
    EXPECT_FALSE(w->ui->cmdSpeichern->isEnabled());
    // A drop that carries no recipe ids adds nothing.
    QMimeData text;
    text.setText(QStringLiteral("2"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(w->ui->lbrez->viewport(), &enter);
    QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(w->ui->lbrez->viewport(), &dropped);
    EXPECT_EQ(w->ui->lbrez->rowCount(), 3);

    // The recipe window reports a new title: the first course of that recipe takes it, and
    // the menu counts as changed.
    w->recipeSaved(7, QStringLiteral("Kürbiscremesuppe"), false);
    EXPECT_EQ(grid(*w).value(0), QStringLiteral("4||Kürbiscremesuppe"));
    EXPECT_EQ(grid(*w).value(2), QStringLiteral("4||Kürbissuppe"));
    EXPECT_TRUE(w->ui->cmdSpeichern->isEnabled());
    // A recipe without a menu-card title reports none: the course takes the recipe's title.
    exec(QStringLiteral("UPDATE T_REZ_KOPF SET RezTitle='Rehrücken mit Preiselbeeren' WHERE "
                        "ID=9"));
    w->recipeSaved(9, QString(), false);
    EXPECT_EQ(grid(*w).value(1), QStringLiteral("6||Rehrücken mit Preiselbeeren"));
    w->ui->cmdSpeichern->click();
    EXPECT_EQ(listOf(QStringLiteral("SELECT TitelAlternativ FROM T_MENU_GANG WHERE MenuID=%1 "
                                    "ORDER BY GangNr")
                         .arg(id)),
        QStringLiteral("Kürbiscremesuppe,Rehrücken mit Preiselbeeren,Kürbissuppe"));
}

TEST_P(MenuEditorWindow, FailedSavesKeepTheWindowOpenWithEveryEdit)
{
    ScriptedAnswerer user;
    // Another menu of today: a new menu whose date was never touched collides with it (the
    // clock held at noon, so a run across midnight cannot part the two days).
    const FixedClock noon(QDateTime(QDate(2026, 6, 12), QTime(12, 0)));
    storedMenu(QStringLiteral("Grillabend"), Clock::Now().addSecs(-60), {7});
    auto w = open(0);
    w->ui->cmdOK->click(); // nothing to save: the window closes without a question
    EXPECT_FALSE(w->isVisible());

    w = open(0);
    w->AddRecipe(9);
    user.answer(vbOK);
    w->ui->cmdOK->click();
    EXPECT_EQ(user.last().text, QStringLiteral("Der Menütitel muss eine Bezeichnung enthalten !"));
    EXPECT_TRUE(w->isVisible());

    type(w->ui->tbMenuTitel, QStringLiteral("Grillabend"));
    user.answer(vbOK);
    w->ui->cmdOK->click();
    EXPECT_EQ(
        user.last().text.left(40), QStringLiteral("Diese Kombination aus Menütitel und Datu"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->ui->cmdSpeichern->isEnabled());

    // An origin that is not in the list.
    type(w->ui->tbMenuTitel, QStringLiteral("Grillabend im Garten"));
    w->ui->tbHerkunft->setEditText(QStringLiteral("Atlantis"));
    user.answer(vbOK);
    w->ui->cmdSpeichern->click();
    EXPECT_EQ(user.last().text.left(30), QStringLiteral("Es muss eine gültige, bekannte"));
    EXPECT_EQ(w->ui->tbsOptions->currentIndex(), 2);
    w->ui->tbHerkunft->setEditText(QString());

    // The database refuses the course rows: the error is reported, nothing is written, the
    // window stays open with its edits and Save stays enabled.
    refuseInserts("T_MENU_GANG", "RezID", 9);
    user.answer(vbOK);
    w->ui->cmdOK->click();
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->ui->cmdSpeichern->isEnabled());
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_MENU_KOPF")), 1);
    EXPECT_EQ(w->ui->tbMenuTitel->text(), QStringLiteral("Grillabend im Garten"));
    EXPECT_EQ(w->ui->lbrez->rowCount(), 1);

    // Closing asks; No saves (and fails again), so the window stays.
    user.answer(vbNo).answer(vbOK);
    EXPECT_FALSE(w->close());
    EXPECT_EQ(user.asked().value(user.asked().size() - 2).text,
        QStringLiteral("Menübearbeitung abbrechen ohne zu Speichern ?"));
    user.answer(vbYes);
    EXPECT_TRUE(w->close());
}

TEST_P(MenuEditorWindow, CopyIsRefusedWithAReasonUntilTitleOrDateDiffer)
{
    ScriptedAnswerer user;
    const qint32 id
        = storedMenu(QStringLiteral("Ostern"), QDateTime(QDate(2019, 4, 21), {}), {7, 0, 9});
    exec(QStringLiteral("INSERT INTO T_MENU_GAST (MenuID,No,AdressID,Notiz) VALUES (%1,1,517,"
                        "'ohne Nüsse')")
             .arg(id));
    auto w = open(id);
    w->Form_Activate();
    type(w->ui->tbMenuTitel, QStringLiteral("Ostern"));
    w->ui->tbMenuTitel->setText(QStringLiteral("Ostern "));
    w->ui->tbMenuTitel->setText(QStringLiteral("Ostern"));
    ASSERT_TRUE(w->ui->cmdKopie->isEnabled());
    user.answer(vbOK);
    w->ui->cmdKopie->click();
    EXPECT_TRUE(user.last().text.startsWith(QStringLiteral("Menütitel und Datum sind bereits")));
    EXPECT_EQ(w->Menu().id(), id); // still the stored menu, not an unsaved copy
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_MENU_KOPF")), 1);

    type(w->ui->tbDatum, QStringLiteral("20.4.2020"));
    w->ui->cmdKopie->click();
    EXPECT_NE(w->Menu().id(), id);
    EXPECT_FALSE(w->ui->cmdSpeichern->isEnabled());
    EXPECT_EQ(
        intOf(
            QStringLiteral("SELECT COUNT(*) FROM T_MENU_GANG WHERE MenuID=%1").arg(w->Menu().id())),
        3);
    // The copy keeps the guests the window shows, also when opened again.
    EXPECT_EQ(guests(*w), QStringList {"I517:Müller, Hans:ohne Nüsse"});
    auto copy = open(w->Menu().id());
    EXPECT_EQ(guests(*copy), QStringList {"I517:Müller, Hans:ohne Nüsse"});
    // The menu it was copied from stays as it was.
    ClMenu original;
    original.SetDB(*db);
    ASSERT_TRUE(original.Loadr(id));
    EXPECT_EQ(original.MenuDate().date(), QDate(2019, 4, 21));
    EXPECT_EQ(original.GuestCount(), 1);
}

TEST_P(MenuEditorWindow, GuestPromptsAndMissingAddresses)
{
    ScriptedAnswerer user;
    const qint32 id = storedMenu(QStringLiteral("Fest"), QDateTime(QDate(2019, 4, 21), {}), {7});
    // Two guests whose addresses were deleted meanwhile.
    const char *const rows[] = {"1,900,'a'", "2,901,'b'", "3,517,'c'"};
    for (const char *row : rows)
        exec(QStringLiteral("INSERT INTO T_MENU_GAST (MenuID,No,AdressID,Notiz) VALUES (%1,%2)")
                 .arg(id)
                 .arg(QLatin1String(row)));
    auto w = open(id);
    EXPECT_EQ(guests(*w),
        (QStringList {"I900:(Adresse 900 nicht mehr vorhanden):a",
            "I901:(Adresse 901 nicht mehr vorhanden):b", "I517:Müller, Hans:c"}));

    // A guest listed already: the message, and no prompt before it.
    choose(w->ui->lbGastAuswahl, 517);
    user.answer(vbOK);
    w->cmdGastAdd_Click();
    EXPECT_EQ(user.asked().size(), 1);
    EXPECT_EQ(user.last().kind, interaction::QuestionKind::MsgBox);
    // A cancelled prompt adds nothing.
    choose(w->ui->lbGastAuswahl, 518);
    user.cancel();
    w->cmdGastAdd_Click();
    EXPECT_EQ(w->ui->lbGast->topLevelItemCount(), 3);
    EXPECT_FALSE(w->ui->cmdSpeichern->isEnabled());
    // A cancelled note keeps the note; an unchanged one changes nothing.
    w->ui->lbGast->setCurrentItem(w->ui->lbGast->topLevelItem(1));
    EXPECT_EQ(w->SelectedGuestID(), 901);
    user.cancel().answerText(QStringLiteral("b"));
    w->ui->cmdEditGast->click();
    w->ui->cmdEditGast->click();
    EXPECT_EQ(w->ui->lbGast->topLevelItem(1)->text(1), QStringLiteral("b"));
    EXPECT_FALSE(w->ui->cmdSpeichern->isEnabled());
    // Delete removes the missing address's guest only.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(w->ui->lbGast, &del);
    EXPECT_EQ(guests(*w).size(), 2);
    w->ui->cmdSpeichern->click();
    EXPECT_EQ(listOf(QStringLiteral("SELECT AdressID FROM T_MENU_GAST ORDER BY No")),
        QStringLiteral("900,517"));

    // The tree picker, once its hook is filled.
    menus::ui::menuEditorHooks().pickGuest
        = [](QWidget *, qint32 preselect) { return preselect == -1 ? 518 : -1; };
    auto picker = open(id);
    ASSERT_TRUE(picker->ui->cmdGastBrowse->isEnabled());
    picker->ui->cmdGastBrowse->click();
    EXPECT_EQ(picker->ui->lbGastAuswahl->currentData().toInt(), 518);
    EXPECT_TRUE(picker->ui->cmdGastAdd->isEnabled());
    picker->ui->cmdGastBrowse->click(); // cancelled: the choice stays
    EXPECT_EQ(picker->ui->lbGastAuswahl->currentData().toInt(), 518);
}

TEST_P(MenuEditorWindow, MenusOnTheLastDaysOfAMonthAreSaved)
{
    ScriptedAnswerer user;
    // New Year's Eve, and the 30th: both are checked against the other menus of their day.
    storedMenu(QStringLiteral("Silvester"), QDateTime(QDate(2025, 12, 31), {}), {7});
    for (const QString &day : {QStringLiteral("31.12.2026"), QStringLiteral("30.4.2027")}) {
        auto w = open(0);
        w->SetTree(1);
        type(w->ui->tbMenuTitel, QStringLiteral("Silvester"));
        type(w->ui->tbDatum, day);
        w->AddRecipe(9);
        w->ui->cmdSpeichern->click();
        EXPECT_TRUE(user.asked().isEmpty()) << user.last().text.toStdString();
        EXPECT_FALSE(w->ui->cmdSpeichern->isEnabled()) << day.toStdString();
        EXPECT_GT(w->Menu().id(), 0);
    }
    EXPECT_EQ(listOf(QStringLiteral("SELECT MenuDatum FROM T_MENU_KOPF ORDER BY MenuDatum")),
        QStringLiteral("2025-12-31T00:00:00.000,2026-12-31T00:00:00.000,2027-04-30T00:00:00.000"));
    // A second menu of that title on that day is still refused.
    auto again = open(0);
    type(again->ui->tbMenuTitel, QStringLiteral("Silvester"));
    type(again->ui->tbDatum, QStringLiteral("31.12.2026"));
    user.answer(vbOK);
    again->ui->cmdSpeichern->click();
    EXPECT_TRUE(user.last().text.startsWith(QStringLiteral("Diese Kombination aus Menütitel")));
}

TEST_P(MenuEditorWindow, TextsTooLongForTheirColumnsAreRefusedWithTheirPlace)
{
    ScriptedAnswerer user;
    const qint32 id
        = storedMenu(QStringLiteral("Silvester"), QDateTime(QDate(2026, 12, 28), {}), {7, 0, 9});
    auto w = open(id);
    w->ui->tbsOptions->setCurrentIndex(1);
    QTableWidget *courses = w->ui->lbrez;
    const auto clickCourse = [&](int row) {
        clickAt(courses->viewport(), courses->visualItemRect(courses->item(row, 2)).center());
    };
    // A drink list for the venison, one character beyond what the column holds.
    const QString drinks = QStringLiteral("Spätburgunder vom Kaiserstuhl, Traubensaft für die "
                                          "Kinder; zum Dessert eine Trockenbeerenauslese. ")
                               .repeated(4)
                               .left(255);
    clickCourse(2);
    ASSERT_EQ(w->CurrentCourse(), 3);
    w->ui->TabTexte->setCurrentIndex(1);
    w->ui->tbDesc_1->setFocus();
    w->ui->tbDesc_1->insertPlainText(drinks + u'ß');
    clickCourse(0);
    user.answer(vbOK);
    w->ui->cmdSpeichern->click();
    ASSERT_EQ(user.asked().size(), 1);
    EXPECT_EQ(user.last().text,
        QStringLiteral("Das Getränk zum Gang 3 (Rehrücken) ist mit 256 Zeichen zu lang: "
                       "gespeichert werden höchstens 255 Zeichen. Bitte kürzen Sie den Text."));
    // The window shows the course and its drink, nothing is written, Save stays enabled.
    EXPECT_EQ(w->CurrentCourse(), 3);
    EXPECT_EQ(w->ui->tbsOptions->currentIndex(), 1);
    EXPECT_EQ(w->ui->TabTexte->currentIndex(), 1);
    EXPECT_EQ(w->ui->tbDesc_1->toPlainText(), drinks + u'ß');
    EXPECT_TRUE(w->ui->cmdSpeichern->isEnabled());
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_MENU_GANG WHERE DrinkDesc<>''")), 0);

    // A comment line typed longer than its column: refused, not cut.
    clickCourse(2);
    w->ui->tbDesc_1->selectAll();
    w->ui->tbDesc_1->insertPlainText(drinks);
    const QString comment
        = QStringLiteral("Rede von Opa Jürgen über sechzig Jahre Silvester ").repeated(3).left(129);
    courses->item(1, 2)->setText(comment);
    user.answer(vbOK);
    w->ui->cmdOK->click();
    EXPECT_EQ(user.last().text,
        QStringLiteral("Der Menükartentext des Gangs 2 ist mit 129 Zeichen zu lang: gespeichert "
                       "werden höchstens 128 Zeichen. Bitte kürzen Sie ihn."));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->CurrentCourse(), 2);
    EXPECT_EQ(listOf(QStringLiteral("SELECT TitelAlternativ FROM T_MENU_GANG WHERE RezID=0")),
        QStringLiteral("***"));

    // The menu title as well.
    courses->item(1, 2)->setText(comment.left(128));
    w->ui->tbsOptions->setCurrentIndex(0);
    type(w->ui->tbMenuTitel, QStringLiteral("Silvester bei Müller-Lüdenscheid ").repeated(4));
    user.answer(vbOK);
    w->ui->cmdSpeichern->click();
    EXPECT_EQ(user.last().text,
        QStringLiteral("Der Menütitel ist mit 132 Zeichen zu lang: gespeichert werden höchstens "
                       "128 Zeichen. Bitte kürzen Sie ihn."));
    EXPECT_EQ(w->ui->tbsOptions->currentIndex(), 0);

    // At the limits everything is stored as typed.
    type(w->ui->tbMenuTitel, QStringLiteral("Silvester bei Müller-Lüdenscheid"));
    w->ui->cmdSpeichern->click();
    EXPECT_FALSE(w->ui->cmdSpeichern->isEnabled());
    EXPECT_EQ(listOf(QStringLiteral("SELECT DrinkDesc FROM T_MENU_GANG WHERE RezID=9")), drinks);
    EXPECT_EQ(listOf(QStringLiteral("SELECT TitelAlternativ FROM T_MENU_GANG WHERE RezID=0")),
        comment.left(128));
    EXPECT_EQ(listOf(QStringLiteral("SELECT MenuTitle FROM T_MENU_KOPF")),
        QStringLiteral("Silvester bei Müller-Lüdenscheid"));
}

TEST_P(MenuEditorWindow, RecipesHandedToAMenuGoToTheActiveOpenEditor)
{
    ScriptedAnswerer user;
    // No editor: the question, and No explains what to do.
    user.answer(vbNo).answer(vbOK);
    menus::ui::AddRecipesToMenu({7}, db.get());
    EXPECT_FALSE(menus::ui::MenuEditorOpen());
    EXPECT_TRUE(user.last().text.startsWith(QStringLiteral("Um das Rezept trotzdem")));
    // Yes opens a new menu with the recipes.
    user.answer(vbYes);
    menus::ui::AddRecipesToMenu({7, 9}, db.get());
    QPointer<FrmMenuDetail> first = menus::ui::ActiveMenuEditor();
    ASSERT_TRUE(first);
    EXPECT_EQ(grid(*first), (QStringList {"4||Kürbissuppe", "6||Rehrücken"}));
    EXPECT_TRUE(first->ui->cmdSpeichern->isEnabled());

    const qint32 id = storedMenu(QStringLiteral("Ostern"), QDateTime(QDate(2019, 4, 21), {}), {});
    QPointer<FrmMenuDetail> second = menus::ui::OpenMenuEditor(id, 0, db.get());
    EXPECT_EQ(menus::ui::ActiveMenuEditor(), second.data());
    EXPECT_EQ(menus::ui::OpenMenuEditor(id, 0, db.get()), second.data()); // not twice
    menus::ui::AddRecipesToMenu({11}, db.get());
    EXPECT_EQ(grid(*second), QStringList {"4||Kürbiskuchen"});

    // The active editor closes: the other one still counts as open and takes the next recipe.
    second->cmdCancel_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(second);
    EXPECT_TRUE(menus::ui::MenuEditorOpen());
    EXPECT_EQ(menus::ui::ActiveMenuEditor(), first.data());
    menus::ui::AddRecipesToMenu({11}, db.get());
    EXPECT_EQ(first->ui->lbrez->rowCount(), 3);
    first->cmdCancel_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(menus::ui::MenuEditorOpen());
    EXPECT_EQ(menus::ui::ActiveMenuEditor(), nullptr);
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_MENU_GANG WHERE MenuID=%1").arg(id)), 0);
}

TEST_P(MenuEditorWindow, Screenshots)
{
    const QString folder = qEnvironmentVariable("TELLARON_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "TELLARON_SCREENSHOT_DIR not set";
    shell::ui::InstallShellIcons();
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
    const qint32 id = storedMenu(
        QStringLiteral("Sommerfest"), QDateTime(QDate(2018, 6, 21), {}), {7, 0, 9, 11});
    exec(QStringLiteral("INSERT INTO T_MENU_GAST (MenuID,No,AdressID,Notiz) VALUES "
                        "(%1,1,517,'Sommerfest vom 21.06.2018')")
             .arg(id));
    exec(QStringLiteral("INSERT INTO T_MENU_GAST (MenuID,No,AdressID,Notiz) VALUES "
                        "(%1,2,518,'vegetarisch')")
             .arg(id));
    auto w = open(id);
    const char *const names[] = {"general", "courses", "info", "guests"};
    for (int tab = 0; tab < 4; ++tab) {
        w->ui->tbsOptions->setCurrentIndex(tab);
        if (tab == 1)
            w->ui->lbrez->setCurrentCell(2, 2);
        QCoreApplication::processEvents();
        w->grab().save(QDir(folder).filePath(
            QStringLiteral("69-menu-editor-%1-x%2.png").arg(QLatin1String(names[tab]), scale)));
    }
}

} // namespace

INSTANTIATE_TEST_SUITE_P(File, MenuEditorWindow, ::testing::Values("File"), backendName);
