// Whether an imported recipe duplicates one of the database it is imported into, and what is
// to happen with it: found by the identity part of the fingerprint, else by the title in its
// umlaut and digraph spellings; decided by the run's duplicate option or by asking the user.
// Nothing is deleted here: a replacement is carried out by the save step, in the transaction
// that saves the new recipe.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace dao {
class Database;
class Query;
} // namespace dao
class ImportSession;
struct ImportedRecipe;
enum class DuplicateMode : qint16; // in ImportedRecipe.h

// Answers of the duplicate question.
enum DuplicateAnswer : qint32 {
    kDupeIgnore = 0,
    kDupeReplace = 1,
    kDupeIntoDuplicatesBook = 3,
    kDupeAbort = 4,
    kDupeImport = 5,
};

// The stored recipe the imported one duplicates (the first candidate).
struct DuplicateCandidate {
    qint32 ID = 0;
    QString Title;
    QDateTime ImportDate;
    qint32 ImportSource = 0;
    qint32 Fingerprint1 = 0;
    qint32 Fingerprint2 = 0;
    bool ByIdentity = false;
    // Every candidate: all recipes with the same identity, or all recipes with the title.
    QList<qint32> IDs;
};

// What the user is shown; the dialog answers with one of DuplicateAnswer. A dialog closed
// without a button answers kDupeIgnore (the recipe is skipped).
struct DuplicateQuestion {
    QString NewTitle;
    QString NewFingerprintText;
    QString KnownTitle;
    QString KnownFingerprintText; // with the cookbooks of the known recipe, one per line
    QString Tip; // "Empfehlung:" and the recommendation
    qint32 PreviousAnswer = kDupeIgnore; // the button that gets the focus
};
struct DuplicateReply {
    qint32 Answer = kDupeIgnore;
    bool NeverAgain = false; // decide the rest of the run by the duplicate option
};
using DuplicateAsker = std::function<DuplicateReply(const DuplicateQuestion &)>;

// The title as it is searched and stored: without |?*%[] and with apostrophes for double
// quotes.
QString CleanImportTitle(const QString &title);

// The first stored recipe that rec duplicates; recipes in the recycle bin do not count, nor
// title matches that all sit in the duplicates cookbook. Cleans rec.Title. Database errors
// reach the caller.
std::optional<DuplicateCandidate> FindDuplicate(dao::Database &db, ImportedRecipe &rec);

// The same look-up for a whole run: its statements are prepared once and kept.
class DuplicateLookup {
public:
    explicit DuplicateLookup(dao::Database &db);
    ~DuplicateLookup();
    DuplicateLookup(const DuplicateLookup &) = delete;
    DuplicateLookup &operator=(const DuplicateLookup &) = delete;
    std::optional<DuplicateCandidate> Find(ImportedRecipe &rec);

private:
    dao::Database &m_db;
    std::unique_ptr<dao::Query> m_byIdentity;
    std::unique_ptr<dao::Query> m_byTitle[3]; // by the number of distinct title forms
};

// "Empfehlung:" and what the fingerprints (or, without them, the duplicate option) suggest.
QString DuplicateRecommendation(
    const ImportedRecipe &rec, const DuplicateCandidate &known, DuplicateMode dupeMode);

// The question shown for a duplicate (titles, fingerprint texts, cookbooks, recommendation).
DuplicateQuestion BuildDuplicateQuestion(dao::Database &db, const ImportedRecipe &rec,
    const DuplicateCandidate &known, DuplicateMode dupeMode, qint32 previousAnswer);

// Checks session.Rec against the import database and leaves the outcome in Rec.Decision
// (0 save as new, 1 replace Rec.ReplaceIDs, 3 into the duplicates cookbook, 4 skip); may
// clear AskDupe and set AbortImport. ask is called only while AskDupe is set. A run passes its
// lookup (on db) so the statements are prepared once. Unattended without asking, a title match
// or an identity shared only with recipes of session.StoredByRun is a duplicate only with equal
// ingredient lines, and then of that recipe alone; a recipe kept beside one of the run with its
// identity is left in session.KeptBesideID.
void CheckTitle(ImportSession &session, dao::Database &db, const DuplicateAsker &ask,
    DuplicateLookup *lookup = nullptr);
