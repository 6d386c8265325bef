// Saving one imported recipe into the import database: counted by its duplicate decision,
// given a fingerprint when the file had none, checked for an exact fingerprint twin, linked to
// the run's cookbook, and written (header, ingredient lines, categories, instruction text,
// cookbook and device links) in one transaction together with the removal of the recipes it
// replaces. A failure rolls everything back and is reported; texts longer than their columns
// are cut with a warning.
#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace dao {
class Database;
} // namespace dao
namespace recipes {
class RecipeRowInserter;
} // namespace recipes
class ImportSession;
struct ImportedRecipe;

struct ImportSaveOptions {
    bool MatchFoods = false; // match ingredient texts to the food database
    bool Reformat = false; // line breaks of Meal-Master instruction texts normalised
    qint32 Language = 1; // for recipes whose file named none
    QString NewBookTitle; // the cookbook created when the session's TargetBook is -1
    // The food key of an ingredient text (0 none), English names when english is set.
    std::function<qint32(const QString &text, bool english)> MatchFood;
};

// What the import uses of the food database; filled by the nutrition part at start-up.
struct ImportFoodHooks {
    // The food id of an ingredient text, looked up in the work database (0 none).
    std::function<qint32(dao::Database &work, const QString &text, bool english)> match;
    // Empties the food lookup cache (each import starts with an empty one).
    std::function<void()> resetCache;
    struct Counters {
        qint32 entries = 0;
        qint32 hits = 0;
        qint32 calls = 0;
    };
    std::function<Counters()> counters;
};
ImportFoodHooks &importFoodHooks();

struct ImportSaveCounters {
    qint32 Imported = 0;
    qint32 Replaced = 0;
    qint32 Dupe = 0; // into the duplicates cookbook
    qint32 Skipped = 0;
    qint32 FPKill = 0; // left out: the same fingerprint is stored already
};

class ImportSaver {
public:
    // Both must outlive the saver.
    ImportSaver(ImportSession &session, dao::Database &db, ImportSaveOptions options);
    ~ImportSaver();
    ImportSaver(const ImportSaver &) = delete;
    ImportSaver &operator=(const ImportSaver &) = delete;

    // Saves session.Rec as Rec.Decision says. Returns an error text; empty when the recipe was
    // saved or deliberately left out (the counters tell which).
    QString SaveRez();
    const ImportSaveCounters &Counters() const { return m_counters; }

private:
    // The tables written get their typed inserts once for the run.
    recipes::RecipeRowInserter &table(int which);
    // The steps of SaveRez.
    bool leftOutAsTwin(ImportedRecipe &rec);
    void writeHead(ImportedRecipe &rec);
    void writeRows(ImportedRecipe &rec, bool clearRows);
    void advanceBatch(const ImportedRecipe &rec, bool fresh);
    void removeRowsOf(qint32 id);

    std::unique_ptr<recipes::RecipeRowInserter> m_rows[6];
    ImportSession &m_session;
    dao::Database &m_db;
    ImportSaveOptions m_options;
    ImportSaveCounters m_counters;
};
