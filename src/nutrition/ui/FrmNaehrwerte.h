// "Nahrungsmittel": the food browser. Foods by the classification tree of their codes or by
// name, one food shown (code, description, notes, picture, season), and the food handed to the
// food record window, the nutrient table, the synonym editor and overview and the lexicon; or
// used as the template of a new food. One modeless instance (Instance).
#pragma once

#include "nutrition/FoodBrowser.h"

#include <QWidget>
#include <array>
#include <memory>
#include <vector>

class QCheckBox;
class QListWidgetItem;
class QTreeWidgetItem;
namespace dao {
class Database;
}
namespace Ui {
class FrmNaehrwerte;
}

namespace nutrition::ui {

class FrmNaehrwerte : public QWidget {
    Q_OBJECT
public:
    // db null: the work database.
    explicit FrmNaehrwerte(QWidget *parent = nullptr, dao::Database *db = nullptr);
    ~FrmNaehrwerte() override;

    // The one instance; created (not shown) when asked and none is open.
    static FrmNaehrwerte *Instance(bool create = true);
    // Shows the one instance and gives it the focus.
    static FrmNaehrwerte *Open();

    // Shows the browser again (the lexicon window closed).
    void UnloadMel();

    void TrClass_NodeClick(QTreeWidgetItem *node);
    void lbMittel_Click();
    void cmdStartSuche_Click();
    void tbSuche_Change();
    void cmdEdit_Click();
    void cmdInhalt_Click();
    void cmdSynonym_Click();
    void cmdSynonymList_Click();
    void cmdPrint_Click();
    void cmdNeu_Click();
    void cmdOK_Click();
    void TabInfo_Click();

    // The window state: lines of the food list by their number (from 1), the node clicked
    // last ("" for none).
    std::vector<FoodListLine> Lines;
    QString CurrentNode;
    // The line of the selected list entry; null when none is selected.
    const FoodListLine *SelectedLine() const;
    QTreeWidgetItem *nodeOfKey(const QString &key) const;

    std::unique_ptr<::Ui::FrmNaehrwerte> ui;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    dao::Database &db() const;
    void buildTree();
    void fillList(std::vector<FoodListLine> lines);
    void setFoodButtons(bool enabled);
    QString pathOf(QTreeWidgetItem *node) const;
    // Lists the node clicked last, or runs the last search again.
    void refreshList();
    void runSearch(bool detail);

    dao::Database *m_db = nullptr;
    std::array<QCheckBox *, 12> m_season {};
    bool m_revealing = false;
    bool m_lastWasSearch = false;
    QString m_placeKey = QStringLiteral("Nahrungsmittel");
};

} // namespace nutrition::ui
