// The unit management window: ingredient units one at a time in their boxes (saved after a
// question when another unit is chosen or the window closes), and the yield units of recipes
// on the second tab (new, rename, delete, merge, duplicates, recipes using one).
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class FrmUnitManagement;
}

class QComboBox;
class QLineEdit;

namespace recipes::ui {

// What the window needs from windows and searches above the recipe data model; filled at
// start-up.
struct UnitWindowHooks {
    // The pick-one dialog: caption and (text, id) entries; returns the chosen id, -1 for none.
    std::function<qint32(const QString &caption, const QList<std::pair<QString, qint32>> &entries)>
        pickOne;
    // Runs a recipe search definition: the number of hits, with the id list and the caption.
    std::function<qint32(const QString &definition, QString *idList, QString *caption)> findRecipes;
};
UnitWindowHooks &unitWindowHooks();

class FrmUnitManagement : public QWidget {
    Q_OBJECT
public:
    explicit FrmUnitManagement(QWidget *parent = nullptr);
    ~FrmUnitManagement() override;

    // Fills the lists and shows the first unit (everything of the load but the showing and the
    // compatibility warning).
    void Form_Load();
    // The warning shown every time the window opens.
    static void ShowCompatibilityWarning();
    void MeTranslate();

    // Ingredient units.
    void lbUnit_Click();
    void ChkMetrisch_Click();
    void ChkMasterUnit_Click();
    void cmdNeu_Click();
    qint32 CurrentUnitIndex() const { return m_currentUnitIndex; }
    bool UnitChanged() const { return m_unitChanged; }

    // Yield units.
    void FillYieldUnits();
    void lbRezEinheit_Click();
    void cmdRezNeu_Click();
    void cmdRezRename_Click();
    void cmdRezDel_Click();
    void cmdRezReo_Click();
    void cmdRezUnitDupe_Click();
    void cmdRezUnitSearch_Click();

    // Closing: pending unit edits after the question, pending yield-unit changes always.
    void Form_QueryUnload();

    std::unique_ptr<::Ui::FrmUnitManagement> ui;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The three ingredient-unit lists for the metric choice, the shown unit chosen.
    void fillUnitLists();
    void refillUnits();
    void SaveUnit(qint32 index);
    void markChanged();
    void fillUnitList(QComboBox *combo, bool metricOnly);
    void selectByData(QComboBox *combo, qint32 id);
    qint32 selectedYieldUnitId() const;
    qint32 yieldIndexOfId(qint32 id) const;
    void selectYieldRow(qint32 id);
    void storeYieldUnits();

    qint32 m_currentUnitIndex = 0;
    bool m_unitChanged = false;
    bool m_filling = false; // boxes are being filled from a unit: no edit
    bool m_closed = false;
};

// Shows the one window (bringing it to the front when it is open) inside the main window.
void ShowUnitManagement(const std::function<void(QWidget *)> &showChild);

} // namespace recipes::ui
