// The recipe-file import run, free of any window: works through a list of files (and the
// members of listed ZIP archives), reads each with an ImportSession, decides duplicates,
// saves each recipe in its own transaction and writes the import history. The wizard window
// drives it and shows what the hooks report; /IMPORT and the external-tool runner use the
// same run unattended.
#pragma once

#include "import/DuplicateCheck.h"
#include "import/ImportSession.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace dao {
class Database;
class Recordset;
class Transaction;
} // namespace dao

class ImportRecipeWriter;
class DatabaseImportLookup;

namespace import {

// Decisions on an imported recipe.
enum Decision : qint32 {
    DecisionImport = 0,
    DecisionReplace = 1,
    DecisionDuplicates = 3,
    DecisionSkip = 4,
};

struct ImportRunOptions {
    bool TotalInteraktiv = false; // through a temporary database and the transfer review
    bool Reformat = true; // join the lines of paragraphs in Meal-Master texts
    bool BLS = false; // match ingredient lines to the food database
    qint16 DupeMode = 0; // 0 ignore, 1 replace, 2 into the duplicates cookbook
    bool AskDupe = false; // ask for each duplicate
    bool DupeTrash = true; // a replaced recipe goes into the recycle bin
    qint32 TargetBook = 0; // 0 none, -1 create NewBookName, else a stored cookbook
    QString NewBookName;
    QString BookTitle; // title of the target cookbook (the cookbook of the temporary database)
    bool AutoImport = false; // unattended: no history rows, no questions
    ImportOptions Reading; // line conversions, binary mode, recipe language
    QString TemplateFolder; // where INIT.ZIP lies; empty: the program folder
};

struct ImportCounters {
    qint32 Imported = 0; // Anzahl
    qint32 Replaced = 0;
    qint32 Dupe = 0;
    qint32 Skipped = 0;
    qint32 FPKill = 0;
    qint32 Failed = 0; // recipes that could not be read or saved
    qint32 CatKnown = 0;
    qint32 CatNew = 0;
};

struct ImportRunHooks {
    // Asks about one duplicate (never in an unattended run).
    DuplicateAsker askDupe;
    std::function<void(const QString &)> showFile; // entry being read
    std::function<void(const QString &)> showTitle; // recipe or step
    std::function<void(qint32 position, qint32 count)> progress; // entries done
    std::function<void()> countersChanged;
    // Lets pending events run (the cancel button must stay usable).
    std::function<void()> doEvents;
    // Food key of an ingredient text; 0 when nothing matches.
    std::function<qint32(const QString &text, bool english)> matchIngredient;
    // Hands the temporary database over to the transfer review (duplicate mode as chosen);
    // the review copies recipes and history rows into the work database.
    std::function<void(dao::Database &source, dao::Database &target, qint16 dupeMode)> transfer;
};

// The transfer review, filled by the window that provides it.
std::function<void(dao::Database &, dao::Database &, qint16)> &importTransferHook();

// The history of imported files (T_REZ_IMPORT) of a database.
namespace history {
// When the file was imported last; nullopt when the history does not name it (or cannot be
// read). The name compares exactly, letter case included.
std::optional<QDateTime> LastImport(dao::Database &db, const QString &fileName);
// Adds the row, or moves the date of the file's row to date.
void Record(dao::Database &db, const QString &fileName, const QDateTime &date);
struct Entry {
    QString FName;
    QDateTime Datum;
};
// Every row, newest first.
QList<Entry> List(dao::Database &db);
// Deletes the rows of the file; the number deleted.
qint64 Remove(dao::Database &db, const QString &fileName);
} // namespace history

// The pattern of the file page completed so longer extensions match too.
QString CompletePattern(const QString &pattern);

class ImportRun final {
public:
    // workDb: the database the program works in (the run writes into it, or into a temporary
    // database it creates when TotalInteraktiv is set).
    ImportRun(dao::Database &workDb, ImportRunOptions options, ImportRunHooks hooks = {});
    ~ImportRun();
    ImportRun(const ImportRun &) = delete;
    ImportRun &operator=(const ImportRun &) = delete;

    // Imports the listed files. A failure that ends the run early is in Error() afterwards;
    // what was saved before it stays saved.
    void Run(const QStringList &files);

    void Abort() { AbortImport = true; }
    const QString &Error() const { return m_error; }
    // Recipes that could not be read or saved, each with its file and line.
    const QStringList &Messages() const { return m_messages; }
    const ImportCounters &Counters() const { return m_counters; }
    QDateTime ImportDate() const { return m_importDate; }
    qint32 TargetBook() const { return m_options.TargetBook; }
    bool TempDBMode() const { return m_tempDBMode; }
    const ImportRunOptions &Options() const { return m_options; }

    bool AbortImport = false;
    bool ImportDone = false;

    // The steps one recipe goes through, public for the tests: the decision on a duplicate,
    // then the save. Both work on the import database of a prepared run (Prepare).
    void Prepare(dao::Database &importDb);
    void Finish();
    void CheckTitle(ImportedRecipe &rec);
    // false when the recipe was not saved (skipped, excluded or failed).
    bool SaveRez(ImportedRecipe &rec, const QString &where = QString());
    ImportSession &Session() { return *m_session; }

private:
    void runFiles(const QStringList &files);
    void readInput(const QString &entry, const QString &path, const QString &statusText);
    void handleRecipe(ImportedRecipe &rec, const QString &error);
    void addHistory(const QString &entry);
    void deleteKnown(const QList<qint32> &ids, bool toTrash);
    void count(qint32 ImportCounters::*counter);
    void events();
    bool tempDatabase();
    void commitBatch();

    dao::Database &m_workDb;
    dao::Database *m_db = nullptr; // the import database
    std::unique_ptr<dao::Database> m_tempDb;
    QString m_tempDBFile;
    bool m_tempDBMode = false;
    ImportRunOptions m_options;
    ImportRunHooks m_hooks;
    std::unique_ptr<DatabaseImportLookup> m_lookup;
    std::unique_ptr<ImportSession> m_session;
    std::unique_ptr<ImportRecipeWriter> m_writer;
    ImportCounters m_counters;
    QDateTime m_importDate;
    QString m_error;
    QStringList m_messages;
    QString m_currentFile;
    // Saves are grouped under one outer transaction that is committed every few hundred
    // recipes, at the end of each input and before the user is asked anything; each recipe
    // still is its own savepoint inside it, so a failed one is undone alone.
    std::unique_ptr<dao::Transaction> m_batch;
    QList<qint32> m_batchDecisions;
    // The highest recipe ID the rows hanging off recipes carried when the run began: a new
    // ID above it cannot meet old rows, so they need not be deleted first.
    qint32 m_rowsIdCeiling = std::numeric_limits<qint32>::max(); // decisions of the recipes saved in the open batch
};

} // namespace import
