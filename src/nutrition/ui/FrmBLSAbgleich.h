// "BLS-Zuordnung": links the ingredient lines of one recipe or a series of recipes to foods.
// The caller loads it, sets IDList (and SkipComplete, and ShowSeries for a series), calls
// NextID once and shows it modally unless it unloaded itself already (Unloaded). Automatic
// links are proposals: a recipe is stored only by "Rezept [OK]".
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

class ClIngredient;
class ClRecipe;
class QTreeWidgetItem;
namespace dao {
class Database;
}
namespace Ui {
class FrmBLSAbgleich;
}

namespace nutrition::ui {

// The synonym editor of one food (empty: "Synonym Mgnt" stays disabled).
std::function<void(qint32 foodId, QWidget *owner)> &synonymEditorHook();

class FrmBLSAbgleich : public QDialog {
    Q_OBJECT
public:
    // db null: the work database.
    explicit FrmBLSAbgleich(QWidget *parent = nullptr, dao::Database *db = nullptr);
    ~FrmBLSAbgleich() override;

    QString IDList;
    bool SkipComplete = true;
    qint32 RecipeNo = 0;
    qint32 RecipeID = 0;
    QString LanguageLetter;
    qint32 CurrentIndex = 0;

    void ShowSeries(bool series);
    // True once the window has nothing more to show (the list ran empty, or "Beenden").
    bool Unloaded() const { return m_unloaded; }
    ClRecipe *CurrentRecipe() const { return m_recipe.get(); }
    bool Changed() const { return m_changed; }
    // Recipes passed over because all their lines had a food, and recipes listed.
    qint32 SkippedComplete() const { return m_skipped; }
    qint32 Listed() const { return m_listed; }

    void NextID();
    void lbZut_ItemClick(QTreeWidgetItem *item);
    void cmdBLS_Click();
    void cmdSynonym_Click();
    void cmdClearOne_Click();
    void cmdClear_Click();
    void cmdDoAllNeu_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdAllCancel_Click();

    std::unique_ptr<::Ui::FrmBLSAbgleich> ui;

protected:
    void showEvent(QShowEvent *event) override;

private:
    dao::Database &db() const;
    void unload();
    void assignAndList();
    void listLines();
    void markChanged(bool changed);
    ClIngredient *currentLine() const;
    void resetLineButtons();

    dao::Database *m_db = nullptr;
    std::unique_ptr<ClRecipe> m_recipe;
    bool m_unloaded = false;
    bool m_changed = false;
    qint32 m_skipped = 0;
    qint32 m_listed = 0;
};

} // namespace nutrition::ui
