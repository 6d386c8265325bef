// The import's writer of recipe rows: RecipeRowWriter's column rules (RecipeRows.h), each row
// added through a typed insert prepared once per connection instead of a record set's buffer.
// The stored values are the same.
#pragma once

#include "recipes/RecipeRows.h"

#include <array>
#include <memory>

namespace dao {
class Database;
class Inserter;
} // namespace dao

namespace recipes {

class RecipeRowInserter {
public:
    // The table of that kind in db, which must outlive the inserter.
    RecipeRowInserter(dao::Database &db, RecipeRowWriter::Table table);
    ~RecipeRowInserter();
    RecipeRowInserter(const RecipeRowInserter &) = delete;
    RecipeRowInserter &operator=(const RecipeRowInserter &) = delete;

    // Each adds its row (a preparation text one per piece, none for "").
    void Header(const HeaderRowValues &row, const CutReport &cut = {});
    void Line(const LineRowValues &row, const CutReport &cut = {});
    void Category(qint32 recipe, qint32 no, qint32 category);
    void Link(qint32 recipe, qint32 other);
    void Preparation(qint32 recipe, const QString &text);
    // As Line and Category, but the row waits for Flush to go in with the rows queued with it
    // (dao::Inserter::Queue); Written tells how many of them went in.
    void QueueLine(const LineRowValues &row, const CutReport &cut = {});
    void QueueCategory(qint32 recipe, qint32 no, qint32 category);
    // Reports to cut what Line would cut of row, and writes nothing.
    void CheckLine(const LineRowValues &row, const CutReport &cut);
    void Flush();
    int Written() const;

private:
    std::unique_ptr<dao::Inserter> m_insert;
    std::array<int, 26> m_columns {};
};

} // namespace recipes
