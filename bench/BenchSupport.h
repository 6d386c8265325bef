// What several benchmarks share: a private settings and data folder, the few base rows a work
// database needs, and a bound insert on a raw sqlite3 connection.
#pragma once

#include "platform/interaction/Interaction.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <sqlite3.h>
#include <vector>

class QTemporaryDir;

namespace dao {
class Database;
}

namespace bench {

// Answers every question with OK and nothing else, so a failure never waits for a click; the
// question goes to stderr.
class QuietAnswerer final : public interaction::Answerer {
public:
    interaction::MsgBoxResult msgBox(const interaction::Question &q) override;
    std::optional<QString> inputBox(const interaction::Question &) override { return {}; }
    std::optional<QString> fileDialog(const interaction::Question &) override { return {}; }
    std::optional<QFont> fontDialog(const interaction::Question &, const QFont &) override
    {
        return {};
    }
    std::optional<QColor> colorDialog(const interaction::Question &, const QColor &) override
    {
        return {};
    }
};

// Points settings, the per-user store, the data folder and the temporary folder into dir, so a
// run never touches the user's files, and installs the global-data loader.
void UseBenchFolders(const QTemporaryDir &dir);

// Categories 1..20 named "Kategorie <n>".
void AddPlainCategories(dao::Database &db);
// A generated recipe's head "Rezept <id> mit Äpfeln und Zimt" (yield unit 1), its preparation
// and two of the plain categories (the first primary); the lines are the caller's.
void AddGeneratedRecipe(
    dao::Database &db, int id, int yield, qint64 fp1, qint64 fp2, const QString &preparation);
// Units 1..5, the yield unit "Portionen" and a little food data (a database without it is not
// accepted as work database).
void AddBaseRows(dao::Database &db);

// A new work database at path: schema, creation row, AddBaseRows and, with plainCategories,
// AddPlainCategories. Returned open for the bench's own rows.
std::unique_ptr<dao::Database> CreateWorkDatabase(const QString &path, bool plainCategories);

// This process's resident memory now, in MB (-1 when it cannot be read).
long ResidentMb();

// Ends the run with SQLite's message when rc is not the expected code.
void check(int rc, sqlite3 *db, int expected = SQLITE_OK);

// One prepared statement whose parameters are bound, run and reset row by row.
struct Insert {
    Insert(sqlite3 *database, const char *sql);
    ~Insert();
    Insert(const Insert &) = delete;
    Insert &operator=(const Insert &) = delete;
    Insert &text(int i, const QString &value);
    Insert &num(int i, qint64 value);
    void run();
    sqlite3 *db;
    sqlite3_stmt *stmt = nullptr;
};

// German recipe titles and ingredient lines with umlauts, categories, cookbooks and a few
// pictures, for recipes 1..recipes; fixed seed, so every run searches the same collection.
void FillRecipeCollection(sqlite3 *db, int recipes);

// A search through the program (definition) and the same query in plain SQL over the collection
// above, for the search window's list: id, title, parent, whether a picture exists.
struct SearchKind {
    const char *name;
    QString definition;
    QString rawSql; // ? parameters: the LIKE patterns, in order
    QStringList patterns;
};
// title ("kürbis", umlaut folding included), ingredient ("zimt"), category, combined.
std::vector<SearchKind> SearchKinds();

// The ids of the plain query's rows, each row read as a result list would.
QList<qint32> RunPlainQuery(sqlite3 *db, const SearchKind &kind);

} // namespace bench
