// The export dialog: the user picks a format (or an external tool), the target and the
// format's options; "Export >>" drives one export engine over the chosen recipes and menus
// with a progress display, stores the choices for the next time and closes the window.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QStringList>
#include <functional>
#include <memory>

class QTimer;

namespace Ui {
class FrmExport;
}

namespace exporting::ui {

// One exchange database export as the dialog hands it over.
struct ExchangeExportJob {
    QString FileName; // the archive
    bool Append = false;
    QString Description;
    QString RecipeIds;
    QStringList ResultList; // keys "R" and the recipe id, when a result list was given
    QString MenuIds;
    bool WeeklyPlans = false;
    bool Guests = false;
    QString Source;
};

// What the dialog needs from the shell, filled at start-up.
struct ExportDialogHooks {
    // Runs external tool number toolIndex (1 = the first) with the marked recipes.
    std::function<void(qint32 toolIndex)> runExternalTool;
    // The user's desktop folder; empty when there is none. Default: the XDG desktop folder
    // when it exists.
    std::function<QString()> desktopFolder;
    // The exchange database run ("Tellaron Datenbank"); returns what went wrong for the
    // user, empty when nothing did (the transfer shows its own messages). Empty hook: the
    // format stays disabled.
    std::function<QString(QWidget *parent, const ExchangeExportJob &job)> exportExchangeDatabase;
};
ExportDialogHooks &exportDialogHooks();

// The modal export window for the recipes of a comma id list (recipe window, search window).
void ShowExportDialog(QWidget *parent, const QString &recipeIds, const QString &scaleText = {});

} // namespace exporting::ui

class FrmExport : public QDialog {
    Q_OBJECT
public:
    explicit FrmExport(QWidget *parent = nullptr);
    ~FrmExport() override;

    // ---- what the opening windows call ----
    void AddRecipeID(const QString &recipeIds);
    // The keys of a whole result list ("R" and the recipe id), replacing the recipe list.
    void AddSearchlist(const QStringList &itemKeys);
    void AddMenuID(const QString &menuId);
    void SetScaleIng(const QString &scaleText);
    void ExportWithMethod(qint32 mode, const QString &fileName);
    void ClearRecipes();
    // Every export path shows this dialog or starts its run: both need the export right.
    int exec() override;

    // ---- state the tests and callers read ----
    Ui::FrmExport &controls() { return *ui; }
    qint32 ExportModeValue() const { return m_mode; }
    QString RecipeIDList() const { return m_recipeIds; }
    qint32 RecipeCount() const { return m_recipeCount; }
    QString MenuIDList() const { return m_menuIds; }
    qint32 SelectionKind() const { return m_selectionKind; }
    bool Running() const { return m_running; }
    // The failures of the last run, one line each (also named in its end message).
    QStringList Failures() const { return m_failures; }
    // Called between two recipes of a run (tests press Cancel here).
    std::function<void(qint32 exported)> afterRecipe;

public slots:
    void lbExportMode_GotFocus();
    void lbExportMode_Click();
    void OptTarget_Click();
    void UpdateTargetOptions();
    void tbFilename_LostFocus();
    void cmdBrowse_Click();
    void CheckOutputFile(const QString &path);
    void chkDependencies_Click();
    void chkDBGuest_Click();
    void cmdStart_Click();
    void cmdCancel_Click();
    void TimerProzent_Timer();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void RefuseMixedExport();
    bool formatAvailable() const;
    void runExchangeDatabase(const QString &fileName);
    void runRecipes(class clsRecipeExport &engine, const QString &menuIds, qint32 fullMode);
    void finishRun(class clsRecipeExport &engine, const QString &menuIds, qint32 fullMode);
    qint32 scaledYield(qint32 recipeId, qint32 yield) const;
    void showCounts();

    std::unique_ptr<Ui::FrmExport> ui;
    QTimer *m_timer = nullptr;
    qint32 m_mode = -1;
    QString m_modeName;
    QString m_defaultExtension;
    QString m_fileFilter;
    QString m_fileName;
    QString m_folder;
    QString m_checkedName; // the file name as the last check left it
    qint32 m_selectionKind = 0; // 0 recipes only, 1 menus, 2 weekly plans
    QString m_picturePath;
    bool m_htmlUtf8 = true;
    bool m_htmlDownload = true;
    bool m_pictureRelative = true;
    qint32 m_htmlType = 0;
    bool m_fromSearchList = false;
    QString m_recipeIds;
    qint32 m_recipeCount = 0;
    QString m_scaleText;
    QString m_menuIds;
    qint32 m_menuCount = 0;
    bool m_mixed = false; // menus and weekly plans handed in together: refused
    qint32 m_progress = 0;
    QString m_status;
    bool m_cancel = false;
    bool m_running = false;
    QElapsedTimer m_clock;
    QStringList m_failures;
};
