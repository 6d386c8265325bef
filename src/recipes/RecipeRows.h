// The one writer of a recipe's rows: the recipe class and the import fill the same row values
// and write them through these functions, so every column is written by one rule (texts cut to
// their column and an empty text stored as ""; "no time" stored as day zero; storage days as
// the column's type wants; the template flag 1/0 and the generic flag -1/0; a heading line with
// no amount, food or processing). Where the two differ it is in what they fill in, never in
// how a column is written.
#pragma once

#include <QDateTime>
#include <QString>
#include <array>
#include <functional>

namespace dao {
class Field;
class Recordset;
} // namespace dao

namespace recipes {

// A text that did not fit its column: the column's name and size, and the whole text.
using CutReport = std::function<void(const QString &column, int size, const QString &text)>;

// T_REZ_KOPF. FlagDeleted is never written: a new row is not in the recycle bin.
struct HeaderRowValues {
    qint32 ID = 0;
    qint32 Fingerprint1 = 0;
    qint32 Fingerprint2 = 0;
    bool IsTemplate = false;
    QString Title;
    QString MenuCard;
    QString Notes;
    QString Source;
    qint32 SourcebookID = 0;
    QString SourcePage;
    QString WineTip;
    qint32 Yield = 0;
    qint32 YieldUnit = 0;
    QDateTime ImportDate;
    qint32 ImportSource = 0;
    QDateTime PrepTime; // invalid = no time
    QDateTime CookTime;
    std::array<qint32, 3> KeepDays {0, 0, 0}; // stored / cooled / frozen
    qint32 Origin = 0;
    qint32 Language = 0;
    bool IsGeneric = false;
    qint32 Parent = 0;
    qint32 WPExclude = 0;
};

// T_REZ_ZUTAT.
struct LineRowValues {
    qint32 ID = 0;
    qint32 No = 0;
    bool IsHeading = false; // only Text and Unit are kept
    double Amount = 0;
    qint32 Unit = 0;
    qint64 Food = 0; // food key, or the recipe's ID when IsRecipe
    QString Text;
    bool IsRecipe = false;
    QString Processing;
    QString Preparation;
};

// The columns of one record set of a recipe table, found by name once; each write then sets
// them by position. The record set must stay open while the writer is used.
class RecipeRowWriter {
public:
    enum class Table { Header, Lines, Categories, Preparation, Cookbooks, Utensils };
    // Pieces of the preparation text, one row each.
    static constexpr int kPreparationPiece = 16384;

    RecipeRowWriter(dao::Recordset &rs, Table table);

    // Each sets the current AddNew or Edit buffer; the caller calls Update.
    void Header(const HeaderRowValues &row, const CutReport &cut = {});
    void Line(const LineRowValues &row, const CutReport &cut = {});
    void Category(qint32 recipe, qint32 no, qint32 category);
    // Cookbook or utensil link.
    void Link(qint32 recipe, qint32 other);
    // Adds and updates the rows of a preparation text: pieces numbered from 0, none for "".
    void Preparation(qint32 recipe, const QString &text);

    dao::Recordset &recordset() { return m_rs; }

private:
    void setText(int column, const QString &text, const CutReport &cut);
    void setTime(int column, const QDateTime &time);

    dao::Recordset &m_rs;
    // A record set's fields stay where they are while it is open.
    std::array<dao::Field *, 26> m_fields {};
};

} // namespace recipes
