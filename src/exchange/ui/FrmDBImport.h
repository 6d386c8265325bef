// The database import dialog: asks for another recipe database (or an archive holding one),
// shows where it comes from and what it holds, and lets the user choose the target cookbook,
// the handling of duplicates, the menus and the review before the transfer window copies the
// recipes into the work database. The chosen file is never changed: a private copy is opened.
#pragma once

#include "exchange/DatabaseImportSource.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class FrmDBImport;
}

class FrmDBImport : public QDialog {
    Q_OBJECT
public:
    explicit FrmDBImport(QWidget *parent = nullptr);
    ~FrmDBImport() override;

    // Set by the opener before Start.
    qint32 Modus = 0; // 0 a database of the program's own format, 1 a CalcMenu database
    qint32 NewMenuID = 0; // a menu of the work database that receives the written recipes
    // The written recipes become a new menu (the menu manager's import of a source without
    // menus); it is made only when recipes came.
    bool RecipesIntoNewMenu = false;

    // The file choice (starting in startFolder) and the analysis. False when the dialog is
    // done already (cancelled, or the source could not be used: the user has been told).
    bool Start(const QString &startFolder = QString());
    // The folder of the chosen file (the archive for an archive), after Start.
    QString ChosenFolder() const { return m_chosenFolder; }

    void cmdStart_Click();
    void cmdCancel_Click();
    void chkKochbuch_Click();
    void chkNeuesKochbuch_Click();
    void tbKochbuchname_Change();
    void chkMenuImport_Click();

    Ui::FrmDBImport &controls() { return *ui; }
    qint16 DupeMode() const { return m_dupeMode; }
    bool WeeklyPlanMode() const { return m_weeklyPlan; }
    bool PlanExists() const { return m_planExists; }
    exchange::ImportSource &Source() { return m_source; }
    // Called with the transfer's outcome once it has run (tests read it).
    std::function<void(const QList<qint32> &writtenRecipes)> afterTransfer;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void failed(const QString &reason);
    void fillBooks();
    void analyse();

    std::unique_ptr<Ui::FrmDBImport> ui;
    exchange::ImportSource m_source;
    QString m_chosenFile;
    QString m_chosenFolder;
    qint16 m_dupeMode = 1;
    bool m_weeklyPlan = false;
    bool m_planExists = false;
    bool m_running = false;
};

namespace exchange::ui {
// Opens the import for a database of the program's own format (kind 0) or a CalcMenu database
// (kind 1), modeless, owned by parent; returns the folder of the chosen file, nullopt when the
// dialog ended at once.
std::optional<QString> ShowDatabaseImport(QWidget *parent, const QString &startFolder,
    bool recipesIntoNewMenuWhenNoMenus = false, qint32 kind = 0);
} // namespace exchange::ui
