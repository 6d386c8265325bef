// The cooking view: up to ten recipes, one per tab, with the ingredient list and the
// preparation text in large type; up to three recipes side by side. Each recipe is a read-only
// copy, scaled to the wanted yield when it is pushed; the view writes nothing to the database.
#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class ClRecipe;
class FrmSkalierungAnzahl;
class QCheckBox;
class QTabBar;
class QTextEdit;
class QTreeWidget;
namespace Ui {
class FrmCookingView;
}

namespace search::ui {

class FrmCookingView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSlots = 10;

    explicit FrmCookingView(QWidget *parent = nullptr);
    ~FrmCookingView() override;

    // Puts a read-only copy of the recipe into the first free slot, offering to scale it.
    // False when it was not taken: all slots are in use, or the recipe does not load.
    bool PushRecipe2View(qint32 recipeID);
    // Ends a series of pushes: the tabs of free slots are removed.
    void PushEnd();
    bool PushComplete = false;

    void TabStrip_Click();
    void chkMultiSelect_Click(qint16 index);
    // Releases every slot and brings back the ten design tabs.
    void Form_Unload();

    // Slots count from 1.
    ClRecipe &recipe(int slot) const;
    bool slotFree(int slot) const;
    int sideBySideCount() const { return m_count; }
    QTabBar *tabStrip() const;
    QWidget *panel(int slot) const { return m_panels[slot - 1]; }
    QTreeWidget *ingredientList(int slot) const { return m_lists[slot - 1]; }
    QTextEdit *preparationText(int slot) const { return m_texts[slot - 1]; }
    QCheckBox *sideBySideBox(int slot) const { return m_boxes[slot - 1]; }

    // Runs the scaling dialog of a push (modal); tests answer it instead.
    static std::function<void(FrmSkalierungAnzahl &dialog)> &scaleDialogRunner();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void ShowRecipePanel(int slot);
    void releaseSlot(int slot);
    void resetTabs();
    bool minimized() const;
    QString slotTitle(int slot) const;

    std::unique_ptr<::Ui::FrmCookingView> ui;
    std::array<std::unique_ptr<ClRecipe>, kSlots> m_recipes;
    std::array<QWidget *, kSlots> m_panels {};
    std::array<QTreeWidget *, kSlots> m_lists {};
    std::array<QTextEdit *, kSlots> m_texts {};
    std::array<QCheckBox *, kSlots> m_boxes {};
    int m_count = 0;
    bool m_inTabClick = false;
};

// The cooking view while it is open (its one instance), else null.
FrmCookingView *CookingView();

// What the search window's "Kochansicht >>" hands over: the marked recipes as a comma id list
// ("12,417,3"). Opens the view (or adds to the open one), pushes every recipe in list order,
// ends the series and shows the view. Recipes that could not be taken are reported in one
// message. Returns the view.
FrmCookingView *ShowCookingView(const QString &markedRecipeIds);

} // namespace search::ui
