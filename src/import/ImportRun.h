// One import run over a list of files, free of any window: every file, and every member of a
// listed ZIP archive, is read recipe by recipe; each recipe is checked for duplicates and
// handed to the save step; each input gets its row in the import history (T_REZ_IMPORT)
// unless the run is unattended. One bad recipe never stops a file, one bad file never the run.
#pragma once

#include "import/DuplicateCheck.h"
#include "import/ImportSession.h"

#include <QElapsedTimer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QIODevice;

namespace dao {
class Database;
class Transaction;
} // namespace dao

struct ImportRunHooks {
    // Saves a checked recipe (Rec.Decision is Import, Replace or IntoDuplicatesBook); returns an
    // error text, empty when the recipe was saved.
    std::function<QString(ImportSession &, ImportedRecipe &)> SaveRecipe;
    // Asked while the session's AskDupe is set.
    DuplicateAsker AskDuplicate;
    // Fully interactive run: receives the temporary database the run wrote, for the user's
    // review and the copy into the work database (the transfer window fills it).
    std::function<void(ImportSession &, dao::Database &source)> TransferToWork;
    // The window's view of the run: the listed entry being read (position from 1), and each
    // recipe read, before its duplicate check (pending events may run there; a recipe read
    // while the session's AbortImport is set is not saved).
    std::function<void(qint32 position, qint32 count, const QString &entry)> Progress;
    std::function<void(const ImportedRecipe &rec)> RecipeRead;
};

class ImportSaver;
// Hooks that save every checked recipe with the saver (which must outlive them).
ImportRunHooks SavingHooks(ImportSaver &saver);

struct ImportRunResult {
    qint32 Imported = 0; // saved as new recipes (into the duplicates cookbook included)
    qint32 Replaced = 0;
    qint32 Skipped = 0; // duplicates that were not imported
    qint32 Failed = 0; // recipes that could not be read, checked or saved
    qint32 Inputs = 0; // files and archive members read
    qint32 NoRecipeInputs = 0; // inputs in which no reader found a recipe
    qint32 BrokenInputs = 0; // inputs read only up to a fault (a damaged CookML document)
    qint32 SkippedInputs = 0; // files and archive members that could not be read at all
    QStringList Messages; // one per failure and per file report line
    QString Error; // the error that ended the run early; empty when every file was read
};

class ImportRun {
public:
    // The session must be bound to a look-up of importDb; both must outlive the run.
    ImportRun(ImportSession &session, dao::Database &importDb, ImportRunHooks hooks);
    ~ImportRun();
    ImportRun(const ImportRun &) = delete;
    ImportRun &operator=(const ImportRun &) = delete;

    // Takes the run's time stamp, reads every file and ends with ImportDone.
    ImportRunResult Run(const QStringList &files);

private:
    // Reads one input and writes the history row of its listed file; false when an error
    // ended the run.
    bool readInputOf(const QString &listedFile, QIODevice &input, const QString &name);
    void readInput(QIODevice &input, const QString &name);
    void recipeRead(ImportedRecipe &rec, const QString &error);
    // Links the saved lines that use a recipe found only after them in the input (or names
    // each line whose recipe is nowhere), inside the input's last batch.
    void linkPendingRecipes(const QString &input);
    // A recipe's place and title as read, made into its name in messages ("file, Zeile n:
    // "Titel"") only when a message needs it.
    struct RecipeName {
        QString input;
        qint32 line = 0;
        QString title;
    };
    QString nameOf(const RecipeName &recipe) const;
    // The steps of one recipe. Each step that fails counts the recipe as failed, names it and
    // returns false.
    bool beginBatch(const RecipeName &recipe);
    bool checkDuplicate(const RecipeName &recipe);
    void reportSkipped(const ImportedRecipe &rec, const RecipeName &recipe);
    void tellSkipped(const QString &text);
    void saveRecipe(ImportedRecipe &rec, const RecipeName &recipe);
    void addHistoryRow(const QString &listedName);
    void commitBatch();
    // After a failed step on a server: the batch ends (a broken connection took its
    // transaction along), and when the server does not come back the run stops; true then.
    bool afterFailure(const RecipeName &recipe);
    // Whether the server of the import database is gone: its connection broke and does not
    // come back within a few seconds. Sets the run to stop.
    bool serverAway();
    // The one message of a run the server's loss stopped: what is stored, where to go on.
    QString stopMessage() const;

    ImportSession &m_session;
    dao::Database &m_db;
    ImportRunHooks m_hooks;
    ImportRunResult m_result;
    // Saves are grouped under one outer transaction, committed every two thousand recipes or
    // every second, at the end of each input and before the user is asked; each save stays its
    // own savepoint inside it, so a failed recipe is undone alone.
    std::unique_ptr<dao::Transaction> m_batch;
    std::unique_ptr<DuplicateLookup> m_duplicates; // the run's prepared duplicate look-ups
    qint32 m_batchSaves = 0;
    // The batch's saves as counted in the result, taken back when the batch is not stored.
    qint32 m_batchImported = 0;
    qint32 m_batchReplaced = 0;
    QList<RecipeName> m_batchNames; // the batch's saved recipes
    // The ids the batch's saves gave, and the recipes skipped as duplicates of one of them:
    // their skip holds only once the batch is stored.
    QSet<qint32> m_batchIds;
    struct SkippedInBatch {
        RecipeName recipe;
        QString message;
        QString duplicateTitle;
    };
    QList<SkippedInBatch> m_batchSkipped;
    // The ids the batch's saves stored that no earlier batch of the run did (replacements in
    // place of recipes stored before the run too): the run's no longer when the batch is lost.
    QList<qint32> m_batchStored;
    QElapsedTimer m_batchTimer;
    // The server went away for good: the run stops, from this recipe on nothing is stored
    // (nor known to be, for the m_doubtful recipes of a batch whose commit lost its answer).
    bool m_serverGone = false;
    std::optional<RecipeName> m_restartAt;
    qint32 m_doubtful = 0;
};
