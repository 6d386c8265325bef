// The category manager: filters, the category tree, the properties and weekly-plan panes of
// the selected category, and the commands on it (new, edit, delete, merge, type level, level
// editor, recipe search, activation of a whole branch).
#pragma once

#include <QWidget>
#include <memory>

class ClCategory;
class WriteOutcome;
enum class ListedData : quint8;
class QTreeWidgetItem;
class QKeyEvent;
class QShowEvent;
namespace dao {
class Database;
}
namespace fill {
class TreeWidgetSink;
}
namespace Ui {
class FrmKategorieManagement;
}

namespace categories::ui {

class FrmKategorieManagement : public QWidget {
    Q_OBJECT
public:
    // db null: the work database.
    explicit FrmKategorieManagement(QWidget *parent = nullptr, dao::Database *db = nullptr);
    ~FrmKategorieManagement() override;

    void RefreshCategoryList();
    qint32 CategoryNodeCount() const;
    void RemoveCategoryNode(qint32 id);
    void lbCat_NodeClick(QTreeWidgetItem *node);
    // The category shown in the panes (null when none).
    ClCategory *CurrentCategory() const { return m_cat.get(); }

    // Filters.
    void chkPrimary_Click();
    void chkLaender_Click();
    void lbImportSource_NodeClick(QTreeWidgetItem *node);
    void chkBuchliste_Click();
    // Properties (clicks of the user).
    void chkTagesteller_Click();
    void chkWochenplanRepeat_Click();
    void lbWochenplanEbene_Click();
    void tbWochenplanRepeat_LostFocus();
    void chkEditEnabled_Click();
    void chkHerkunft_Click();
    // Commands.
    void cmdNeu_Click();
    void cmdEdit_Click();
    void cmdDel_Click();
    void cmdZusammen_Click();
    void cmdHierarchie_Click();
    void cmdCatLevel_Click();
    void cmdShowRecipes_Click();
    void cmdSelAll_Click(int index);

    std::unique_ptr<::Ui::FrmKategorieManagement> ui;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    dao::Database &db() const;
    bool writable() const;
    std::unique_ptr<ClCategory> newCategory() const;
    void applyWeeklyPlanRule();
    void addCategoryNode(qint32 id, qint32 parent, const QString &text);
    // Adds a category's node below its parent's node, or at the top when that is not listed.
    static QTreeWidgetItem *placeNode(
        fill::TreeWidgetSink &sink, qint32 id, qint32 parent, const QString &text);
    // Shows a refused command's reason; false when the user may not change categories.
    bool mayChange();
    void reportError(const std::exception &e);
    // A failed delete or merge of the category id, told as the server holds it; its node goes
    // when the failure learnt that the category is gone (an earlier try of it is stored).
    void reportRemovalFailure(const std::exception &e, const WriteOutcome &outcome,
        const QString &notDone, const QString &notKnown, qint32 id);
    // The cookbook list and the cookbook filter, keeping the chosen filter.
    void fillBooks();
    // Selects in the cookbook list the cookbooks holding recipes of the shown category.
    void markCookbooks();
    void showUsage();
    // The tree read again after changes elsewhere, without touching the shown category.
    void refillTree();
    void listsChanged(ListedData what);

    dao::Database *m_db;
    std::unique_ptr<ClCategory> m_cat;
    QTreeWidgetItem *m_node = nullptr;
    QTreeWidgetItem *m_typeNode = nullptr;
    bool m_refreshing = false;
    bool m_showingNode = false; // lbCat_NodeClick is running
    bool m_levelGuard = false;
    bool m_programmatic = false; // boxes set by the window itself run no rule
};

} // namespace categories::ui
