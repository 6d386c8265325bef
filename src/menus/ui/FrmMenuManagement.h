// The menu manager: the menu tree on the left (folders with their menus, the unclassified
// menus, the weekly plans by year and month) and, on the right, the menu pane or the plan pane
// with the commands for the selected record and for the folder or period opened last. The
// window keeps node keys, never tree items, so a rebuilt tree finds its place again.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class ClMenu;
class QPushButton;
class QTreeWidgetItem;
namespace dao {
class Database;
}
namespace fill {
class TreeWidgetSink;
}
namespace Ui {
class FrmMenuManagement;
}

namespace menus::ui {

// One course recipe handed to the shopping list.
struct ShoppingCourse {
    qint32 recipeId = 0;
    QString title;
    qint32 yield = 0;
};

// The windows of other subsystems the commands open. The shell fills them at start-up; a
// command whose hook is empty stays disabled.
struct MenuManagerHooks {
    std::function<void(QWidget *parent, qint32 menuId)> printMenu;
    std::function<void(QWidget *parent, const QList<qint32> &menuIds)> exportMenus;
    std::function<void(const QList<ShoppingCourse> &courses)> addToShoppingList;
    std::function<void(const QList<qint32> &recipeIds)> cookingView;
    // The folder editor; true when it changed folders.
    std::function<bool(QWidget *parent)> editFolders;
    // The level picker in menu mode, the given node preselected; "" when cancelled.
    std::function<QString(QWidget *parent, const QString &key)> pickFolder;
    std::function<void(QWidget *parent, qint32 folder)> newMenu;
    std::function<void(QWidget *parent)> newPlan;
    std::function<void(QWidget *parent, qint32 menuId)> editMenu;
    std::function<void(QWidget *parent, qint32 planId)> editPlan;
    std::function<void(QWidget *parent)> importDatabase;
};
MenuManagerHooks &menuManagerHooks();

class FrmMenuManagement : public QWidget {
    Q_OBJECT
public:
    // db null: the work database.
    explicit FrmMenuManagement(QWidget *parent = nullptr, dao::Database *database = nullptr);
    ~FrmMenuManagement() override;

    // The opening steps: the tree, then the node of "LastMenuNode" (or "T-2", "T0").
    void Form_Load();
    void Form_Activate();
    void MeTranslate();
    void RefreshTree(bool expand = false);
    // The node click; a key that names no node does nothing.
    void lbMenu_NodeClick(const QString &key);
    void ShowMenu(const QString &key);
    void ShowWPPreview(const QString &key);

    void cmdNeuMenu_Click(int index);
    void cmdEdit_Click(int index);
    void cmdDel_Click(int index);
    void cmdLevel_Click(int index);
    void cmdTree_Click(int index);
    void cmdPrint_Click(int index);
    void cmdExport_Click(int index);
    void cmdImport_Click(int index);
    void cmdShopping_Click(int index);
    void cmdPushView_Click(int index);
    void lbrez_dblClick();

    // The current node and the folder or period opened last, as keys ("" for none).
    const QString &AktNode() const { return m_aktNode; }
    const QString &FolderNode() const { return m_folderNode; }
    bool PlanView() const { return m_planView; }
    int helpId() const { return m_helpId; }

    std::unique_ptr<::Ui::FrmMenuManagement> ui;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The width at which the menu's details show their lists usably.
    int usableDetailsWidth() const;
    // The least width of the window's rows, and the width they have in the main window's area.
    int rowsWidth() const;
    int roomWidth() const;
    dao::Database &db() const;
    QWidget *dialogParent();
    void layoutPanes();
    void fitPreviewColumns();
    void clearMenuPane();
    // Enables the commands as pane state, hooks, rights and writability allow.
    void applyCommandStates();
    bool collect(const QString &key, QList<qint32> &menuIds, QList<qint32> *recipeIds = nullptr);
    void reportError(const std::exception &e, const QString &where);

    dao::Database *m_db;
    std::unique_ptr<fill::TreeWidgetSink> m_tree;
    std::unique_ptr<ClMenu> m_shown;
    QString m_aktNode;
    QString m_folderNode;
    QString m_pressedKey; // the current node when the mouse went down in the tree
    bool m_planView = false;
    bool m_busy = false;
    bool m_loaded = false;
    bool m_detailsWidened = false;
    int m_helpId = 601;
    int m_previewLevels = 0;
    QString m_placeKey = QStringLiteral("MenuManager");
    std::array<QPushButton *, 2> cmdNeuMenu {};
    std::array<QPushButton *, 2> cmdEdit {};
    std::array<QPushButton *, 2> cmdDel {};
    std::array<QPushButton *, 2> cmdLevel {};
    std::array<QPushButton *, 2> cmdTree {};
    std::array<QPushButton *, 2> cmdPrint {};
    std::array<QPushButton *, 4> cmdExport {};
    std::array<QPushButton *, 2> cmdShopping {};
    std::array<QPushButton *, 2> cmdPrintList {};
    QPushButton *cmdImport = nullptr;
    QPushButton *cmdPushView = nullptr;
};

// The one menu manager of the program: made and shown on first use, raised afterwards.
FrmMenuManagement *ShowMenuManagement();
// The open menu manager, else null (the database transfer rebuilds its tree after copying
// menus into the work database).
FrmMenuManagement *OpenMenuManagement();

} // namespace menus::ui
