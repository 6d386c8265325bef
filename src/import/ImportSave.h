// Saving one imported recipe into the import database: counted by its duplicate decision,
// given a fingerprint when the file had none, checked for an exact fingerprint twin, linked to
// the run's cookbook, and written (header, ingredient lines, categories, instruction text,
// cookbook and device links) in one transaction together with the removal of the recipes it
// replaces. A failure rolls everything back and is reported; texts longer than their columns
// are cut with a warning.
#pragma once

#include "import/FoodMatchQueue.h"
#include "recipes/RecipeRows.h"

#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace dao {
class Database;
} // namespace dao
namespace recipes {
class RecipeRowInserter;
} // namespace recipes
class ImportSession;
struct ImportedRecipe;
struct IngredientRecord;

struct ImportSaveOptions {
    bool MatchFoods = false; // match ingredient texts to the food database
    bool Reformat = false; // line breaks of Meal-Master instruction texts normalised
    qint32 Language = 1; // for recipes whose file named none
    QString NewBookTitle; // the cookbook created when the session's TargetBook is -1
    // The food key of an ingredient text (0 none), English names when english is set.
    std::function<qint32(const QString &text, bool english)> MatchFood;
    // With it set, MatchFood may run on a thread of the saver's own while the saver writes (the
    // lines of a new recipe then wait for their foods, at the latest until the batch is
    // committed): it reads on this thread what matching texts of that language needs from the
    // database. When it throws, every recipe is matched while it is saved.
    std::function<void(bool english)> PrepareMatching;
};

// What the import uses of the food database; filled by the nutrition part at start-up.
struct ImportFoodHooks {
    // The food id of an ingredient text, looked up in the work database (0 none).
    std::function<qint32(dao::Database &work, const QString &text, bool english)> match;
    // Empties the food lookup cache (each import starts with an empty one).
    std::function<void()> resetCache;
    // Reads from the work database what matching needs (ImportSaveOptions::PrepareMatching).
    std::function<void(dao::Database &work, bool english)> prepare;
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
    // saved or deliberately left out (the counters tell which). A new recipe's ingredient
    // lines may wait for their foods (see ImportSaveOptions::PrepareMatching); the session's
    // WriteWaitingLines writes them, and the batch must not be committed before.
    QString SaveRez();
    const ImportSaveCounters &Counters() const { return m_counters; }

private:
    // The tables written get their typed inserts once for the run.
    recipes::RecipeRowInserter &table(int which);
    // The steps of SaveRez.
    bool leftOutAsTwin(ImportedRecipe &rec);
    void writeHead(ImportedRecipe &rec);
    void writeRows(ImportedRecipe &rec, bool clearRows, bool matchAhead);
    void writePictures(ImportedRecipe &rec);
    // Whether this save's foods can be matched on the queue's thread (started on first use).
    bool matchesAhead();
    // The food of an ingredient text, tried again with its digraphs as umlauts.
    qint32 matchText(const QString &text, bool english) const;
    // The text a line's food is matched by: a line in tins names the tin in front.
    QString matchedTextOf(const IngredientRecord &line);
    // Writes the waiting lines of the recipes up to upToId, waiting for their foods; with
    // wait false only those whose foods are there, from the first on. A failure rolls the
    // batch back (nothing of it may be stored without them) and is raised.
    void writeWaitingLines(qint32 upToId, bool wait);
    void advanceBatch(const ImportedRecipe &rec, bool fresh);
    void removeRowsOf(qint32 id);

    std::unique_ptr<recipes::RecipeRowInserter> m_rows[6];
    ImportSession &m_session;
    dao::Database &m_db;
    ImportSaveOptions m_options;
    ImportSaveCounters m_counters;
    // A saved recipe's ingredient lines while their foods are matched: the rows, the rows
    // that ask for a food, and the texts handed to the matching.
    struct WaitingLines {
        qint32 ID = 0;
        std::vector<recipes::LineRowValues> Rows;
        std::vector<size_t> Asking;
        FoodMatchQueue::Job Job;
        quint64 Number = 0;
        // Where the recipe stands, named only in a late warning.
        QString Input;
        qint32 Line = 0;
        QString Title;
        bool Dropped = false; // the recipe's save failed after its lines were taken
    };
    std::deque<WaitingLines> m_waiting; // in the order saved; each Job stays in place
    bool m_prepared[2] = {false, false}; // [english]: read for matching on the thread
    bool m_aheadRefused = false;
    std::optional<qint32> m_tinUnit; // the unit of "Ds" lines, looked up on first use
    std::unique_ptr<FoodMatchQueue> m_matcher; // last: it ends before the jobs it holds
};
