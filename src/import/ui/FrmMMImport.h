// The import wizard for Meal-Master and CookML files: options and target cookbook, choice of
// files, the list of files to import, and the run with its result, as four pages in one
// place. Opened from the menu (without blocking), and modally and unattended for /IMPORT, an
// external tool's result file and the clipboard.
#pragma once

#include "import/ImportRun.h"
#include "import/ImportSave.h"

#include <QDateTime>
#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class FrmMMImport;
}
namespace dao {
class Database;
}
class QFileSystemModel;
class DatabaseImportLookup;

namespace import::ui {

class FrmMMImportDupe;

// What the result page shows.
struct ImportCounts {
    qint32 Imported = 0; // saved as new recipes or replacements
    qint32 Replaced = 0;
    qint32 Dupe = 0; // into the duplicates cookbook
    qint32 Skipped = 0;
    qint32 FPKill = 0;
    qint32 Failed = 0;
};

class FrmMMImport : public QDialog {
    Q_OBJECT
public:
    // db: the database imported into (the work database when null).
    explicit FrmMMImport(QWidget *parent = nullptr, dao::Database *db = nullptr);
    ~FrmMMImport() override;

    // Unattended: the wizard passes its pages by itself, writes no history and asks nothing.
    bool AutoImport = false;
    // With AutoImport, for a user who started the run (the clipboard import): the result page
    // stays until the user goes on, and what went wrong is told.
    bool ShowResultPage = false;
    // The target cookbook (the Kochbuch property).
    void setKochbuch(qint32 bookId);
    QDateTime GetImportDate() const;
    // Adds a file to the import list (callers, before showing the window).
    void AddFile(const QString &path);
    QStringList Files() const;
    void Setframe(int page);
    int CurPage() const { return m_curPage; }
    bool ImportDone() const { return m_done; }
    ImportCounts Counters() const;
    // Why the run ended early, empty when it did not.
    const QString &RunError() const { return m_error; }
    const QStringList &Messages() const { return m_result.Messages; }
    // Inputs of the run in which no recipe was found.
    qint32 NoRecipeInputs() const { return m_result.NoRecipeInputs; }
    qint32 BrokenInputs() const { return m_result.BrokenInputs; }
    qint32 SkippedInputs() const { return m_result.SkippedInputs; }
    FrmMMImportDupe *DupeDialog() const { return m_dupe; }
    // The folder the file page lists.
    void setFolder(const QString &folder);
    QString Folder() const { return m_folder; }

    void cmdWeiter_Click();
    void cmdStart_Click();
    void cmdZurueck_Click();
    void cmdAbbruch_Click();

    void Dir1_Change();
    void Drive1_Change();
    void File1_Click();
    void cmdFileAdd_Click();
    void cmdDupeCheck_Click();
    void cmdZIP_Click();
    void cmdImportFilesList_Click();
    void cmdFileDel_Click();

    // Opens an archive for browsing (the archive window fills it); false when not available.
    static std::function<bool(QWidget *parent, const QString &path)> &archiveWindowHook();
    // The transfer review of a fully interactive run: copies what the user accepts from the
    // temporary database into the work database (the transfer window fills it); false when
    // the user cancelled the review.
    static std::function<bool(dao::Database &source, dao::Database &target, qint16 dupeMode)> &
    transferHook();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    void Form_Load();
    void fillBooks();
    void chkImpDupe_Click();
    void chkUmlaute_Click();
    void ChkNoUmlaute_Click();
    void chkTotalInteraktiv_Click();
    void chkBin_Click(bool checked);
    void chkBLS_Click(bool checked);
    void chkNeuesKochbuch_Click();
    void tbKochbuchname_Change();
    void startRun();
    // The steps of startRun.
    ImportOptions readingOptions() const;
    dao::Database *openImportDatabase(ImportSession &s);
    void showRunReport();
    void showResult();
    void refreshCounters();
    void updateFileCount();
    bool bookNameUsable() const;
    bool listed(const QString &path) const;
    void forSelectedFiles(const std::function<void(int row, const QString &path)> &action);
    qint16 dupeMode() const;
    void unload();

    std::unique_ptr<::Ui::FrmMMImport> ui;
    dao::Database *m_db = nullptr;
    QFileSystemModel *m_dirModel = nullptr;
    QString m_folder;
    int m_curPage = 0;
    qint32 m_targetBook = 0;
    std::unique_ptr<DatabaseImportLookup> m_lookup, m_tempLookup;
    std::unique_ptr<ImportSession> m_session;
    std::unique_ptr<dao::Database> m_tempDb;
    std::unique_ptr<ImportSaver> m_saver;
    ImportRunResult m_result;
    QString m_error;
    bool m_done = false;
    bool m_tempMode = false;
    FrmMMImportDupe *m_dupe = nullptr;
    bool m_running = false;
    bool m_unloading = false;
};

// Imports one file unattended into the target cookbook (the /IMPORT switch and external
// tools); false when nothing could be imported. With resultForUser the result page with its
// counts stays until the user goes on (a tool started from a menu has its user waiting).
bool ImportFileUnattended(
    QWidget *parent, const QString &file, qint32 bookId, bool resultForUser = false);
// The menu entry: a fresh wizard, shown without blocking.
void ShowImportWindow(QWidget *parent);
// The clipboard import: the text goes into a temporary file, which edit lets the user correct
// (false: cancelled), then it is imported like a file from the command line.
void ImportFromClipboard(
    QWidget *parent, qint32 bookId, const std::function<bool(const QString &file)> &edit);

} // namespace import::ui
