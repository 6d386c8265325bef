// One import run over a list of files, free of any window: every file, and every member of a
// listed ZIP archive, is read recipe by recipe; each recipe is checked for duplicates and
// handed to the save step; each input gets its row in the import history (T_REZ_IMPORT)
// unless the run is unattended. One bad recipe never stops a file, one bad file never the run.
#pragma once

#include "import/DuplicateCheck.h"
#include "import/ImportSession.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace dao {
class Database;
}

struct ImportRunHooks {
    // Saves a checked recipe (Rec.Decision is 0, 1 or 3); returns an error text, empty when
    // the recipe was saved.
    std::function<QString(ImportSession &, ImportedRecipe &)> SaveRecipe;
    // Asked while the session's AskDupe is set.
    DuplicateAsker AskDuplicate;
    // Fully interactive run: receives the temporary database the run wrote, for the user's
    // review and the copy into the work database (the transfer window fills it).
    std::function<void(ImportSession &, dao::Database &source)> TransferToWork;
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
    QStringList Messages; // one per failure and per file report line
};

class ImportRun {
public:
    // The session must be bound to a look-up of importDb; both must outlive the run.
    ImportRun(ImportSession &session, dao::Database &importDb, ImportRunHooks hooks);

    // Takes the run's time stamp, reads every file and ends with ImportDone.
    ImportRunResult Run(const QStringList &files);

private:
    void readInput(const QByteArray &bytes, const QString &name);
    void recipeRead(ImportedRecipe &rec, const QString &error);
    void addHistoryRow(const QString &listedName);

    ImportSession &m_session;
    dao::Database &m_db;
    ImportRunHooks m_hooks;
    ImportRunResult m_result;
};
