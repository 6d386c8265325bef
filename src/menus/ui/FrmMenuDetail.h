// The menu editor: one menu's header, its courses and its guests. Every edit goes into the
// window's menu record at once; only the save writes it. Several editors can be open, each on
// its own menu; the one activated last takes the recipes other windows hand to "a menu".
#pragma once

#include "common/ui/RecipeWindows.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class ClMenu;
class QTableWidgetItem;
class QTreeWidgetItem;
namespace dao {
class Database;
}
namespace Ui {
class FrmMenuDetail;
}

namespace menus::ui {

// The windows of other subsystems the editor opens; the shell fills them at start-up. While a
// hook is empty its button is disabled.
struct MenuEditorHooks {
    // The address tree picker on the guest addresses; the chosen address id, -1 on Cancel.
    std::function<qint32(QWidget *parent, qint32 preselectAddressID)> pickGuest;
    // The menu-card printout of a stored menu.
    std::function<void(QWidget *parent, qint32 menuId)> printMenu;
    // The lexicon search dialog on the wine area: the chosen entry's key (a LexNodeKey), ""
    // when the user chose nothing.
    std::function<QString(QWidget *parent)> chooseWine;
    // The lexicon window on an entry key; false when it cannot show the entry.
    std::function<bool(const QString &key)> showLexiconEntry;
};
MenuEditorHooks &menuEditorHooks();

class FrmMenuDetail : public QWidget, public RecipeWindowOpener {
    Q_OBJECT
public:
    // db null: the work database.
    explicit FrmMenuDetail(QWidget *parent = nullptr, dao::Database *database = nullptr);
    ~FrmMenuDetail() override;

    // A number below 1 starts a new, empty menu.
    void SetMenu(qint32 menuId);
    // Files a new menu in a folder of the menu tree.
    void SetTree(qint32 folder);
    // Appends a course: the recipe, or for 0 a separator or comment line the user types.
    void AddRecipe(qint32 recipeId);
    // The first course of the recipe gets the new title.
    void SetTitle(const QString &title, const QString &recipeIdText);
    void MeTranslate();
    void Form_Activate();

    void cmdSpeichern_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdKopie_Click();
    void cmdPrint_Click();
    void cmdAdd_Click();
    void cmdRemove_Click();
    void cmdAuf_Click();
    void cmdAb_Click();
    void cmdEdit_Click();
    void cmdGastAdd_Click();
    void cmdEditGast_Click();
    void cmdDelGast_Click();
    void cmdGastBrowse_Click();
    // The course text panel and the menu-card texts.
    void chkWeinStruktur_Click();
    void tbDesc_Change(int index);
    void WineDescription(qint32 wineId);
    void cmdWeinselect_Click();
    void cmdWeinLex_Click();
    void cmdDescEdit_Click();
    void cmdEditFrontpage_Click();
    void cmdEditBackpage_Click();
    qint32 ShownWineID() const { return m_shownWine; }
    // The title lookup of the recipe entry.
    void LookUpRecipes();
    // Adds the recipes of a drop, in order.
    void DropRecipes(const QList<qint32> &ids);

    void recipeSaved(qint32 recipeID, const QString &title, bool wasNew) override;

    ClMenu &Menu() { return *m_menu; }
    bool IsChanged() const;
    // The number of the course whose row is selected (0 none, -1 right after an add).
    qint32 CurrentCourse() const { return m_currentCourse; }
    qint32 SelectedGuestID() const { return m_selectedGuest; }
    const QString &OccasionText() const { return m_occasion; }

    std::unique_ptr<::Ui::FrmMenuDetail> ui;

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    dao::Database &db() const;
    void connectControls();
    void fillOriginList();
    void fillGuestChoice(qint32 selectId);
    void showHeader();
    void showGuests();
    void showCourses(qint32 selectCourse);
    void rowChanged();
    void courseCellChanged(QTableWidgetItem *item);
    void refreshSaveState();
    void setSaveEnabled(bool on);
    void updateCaption();
    void takeTitle();
    void takeDate();
    void takeTime(bool cooking);
    void originTyped(const QString &text);
    bool checkOrigin();
    bool checkTextSizes();
    // True when the menu is stored and clean afterwards; false when a check or the database
    // refused (every edit kept, the save button still enabled).
    bool save();
    void notifyManager(bool wasNew);
    QTreeWidgetItem *guestItem(qint32 addressId) const;
    void reportError(const std::exception &e, const QString &where);
    void showCourseTexts(qint32 course);
    void takeCardText(bool front);
    bool databaseUpdatable() const;

    dao::Database *m_db;
    std::unique_ptr<ClMenu> m_menu;
    qint32 m_currentCourse = 0;
    qint32 m_selectedGuest = 0;
    QString m_occasion;
    QString m_loadedTitle;
    bool m_filling = false;
    bool m_fillingTexts = false; // the program fills the course text boxes
    qint32 m_shownWine = 0;
    QString m_placeKey = QStringLiteral("MenuDetail");
};

// The editor activated last that is still open, else the last one opened that is still open;
// null when none is. A closed editor is never returned.
FrmMenuDetail *ActiveMenuEditor();
// True while any editor is open.
bool MenuEditorOpen();
// A new editor on the menu (a number below 1: a new menu filed in folder), shown; an editor
// that has the stored menu open already is brought to the front instead. db null: the work
// database.
FrmMenuDetail *OpenMenuEditor(qint32 menuId, qint32 folder = 0, dao::Database *db = nullptr);
// The recipes handed to "a menu": added to the active editor; when none is open, asks whether
// a new menu shall be made.
void AddRecipesToMenu(const QList<qint32> &recipeIds, dao::Database *db = nullptr);

} // namespace menus::ui
