// One ingredient line of a recipe (a row of T_REZ_ZUTAT): a heading, another recipe used as an
// ingredient, or an amount with unit, name, processing form, own preparation and food link.
// The line keeps its unit by T_UNIT.ID; positions in GlobalUnits are only looked up.
#pragma once

#include "common/Currency.h"
#include "recipes/ClUnit.h"
#include "recipes/RecipeRows.h"
#include "recipes/RecordValues.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <memory>

namespace dao {
class Database;
class Field;
class Query;
class Recordset;
} // namespace dao

class ClIngredient {
public:
    // Display flag bits (Convtype).
    enum ConvFlags : qint32 { kMetric = 2, kUS = 4, kUK = 8, kShortNames = 16 };

    ClIngredient();
    ~ClIngredient();
    ClIngredient(const ClIngredient &) = delete;
    ClIngredient &operator=(const ClIngredient &) = delete;

    qint32 LastError() const { return m_lastError.number; }
    QString LastErrorText() const { return m_lastError.formatted(); }
    void LastErrorClear() { m_lastError.clear(); }

    // The database must outlive the line; the work database is looked up at each use.
    void SetDB(dao::Database &db);
    void SetTempOnly() { m_readOnly = true; }
    qint32 CacheUpdate();

    // Reads the row rs stands on (position <= 0) or the row of that position.
    void Loadr(dao::Recordset &rs, qint32 position);
    bool LoadByID(qint32 recipeId, qint32 position);
    void Save();
    void SaveID();
    // Appends the line as a new row of rs (an updatable set over T_REZ_ZUTAT).
    // Writes the line into the writer's record set (its row of the same number goes first).
    void Saver(recipes::RecipeRowWriter &rows, qint32 recipeRef);

    qint32 FindRecipeIngredientCount(qint32 recipeId);
    qint32 FindMaxRecipeIngredient(qint32 recipeId);
    bool FindFirstRecipeIngredient(qint32 recipeId);
    bool FindNextRecipeIngredient();

    bool IsTrenner() const { return m_isTrenner; }
    void setIsTrenner(bool value);
    QString Trennzeile() const { return m_isTrenner ? m_ingredient : QString(); }
    void setTrennzeile(const QString &text);
    bool IsRecipe() const { return m_isRecipe; }
    qint32 IsRecipeID() const;
    void setIsRecipeID(qint32 recipeId);
    bool IsGegliedert() const { return m_isGegliedert; }
    void setIsGegliedert(bool value);
    Currency Menge() const { return m_menge; }
    void setMenge(Currency amount);
    // An amount in what the line shows (grams for an ounce line under the metric display); the
    // line keeps it in its own unit.
    void setShownMenge(Currency shown);
    QString MengeTxt() const;
    qint32 RezID() const { return m_rezId; }
    void setRezID(qint32 value) { m_rezId = value; }
    qint32 IngredNo() const { return m_ingredNo; }
    void setIngredNo(qint32 value) { m_ingredNo = value; }
    // Position of the line's unit in GlobalUnits (0: none).
    qint32 EinheitPtr() const;
    // Takes the unit at that position of GlobalUnits; outside the table the line has no unit.
    void setEinheitPtr(qint32 position);
    // T_UNIT.ID of the line's unit (0 or -1: none).
    qint32 EinheitID() const { return m_unitId; }
    // Takes the unit with that ID; an unknown ID leaves the line without unit.
    void setEinheitID(qint32 unitId);
    QString EinheitTxt() const { return m_einheitTxt; }
    const UnitRecord &Unit() const { return m_unit; }
    QString Ingredient() const { return m_ingredient; }
    void setIngredient(const QString &text);
    QString Zubereitung() const { return m_zubereitung; }
    void setZubereitung(const QString &text);
    QString Verarbeitung() const { return m_verarbeitung; }
    void setVerarbeitung(const QString &text);
    QString ZutatVerarbeitung() const;
    // The texts ZutatVerarbeitung joins with "; " (processing empty: the name alone), without
    // joining them (an export writes each line once, the pieces straight into its text).
    void ZutatVerarbeitungParts(QStringView &name, QStringView &processing) const;
    qint32 Convtype() const { return m_convtype; }
    void setConvtype(qint32 flags);
    QString BLSid() const { return m_blsId; }
    void setBLSid(const QString &value);
    QString BLSCode();
    QString BLSText();
    QDateTime TS() const { return m_ts; }
    void setTS(const QDateTime &value) { m_ts = value; }
    Currency OrgMeasurement() const { return m_orgMeasurement; }
    void setOrgMeasurement(Currency value);
    bool IsChanged() const { return m_changed; }
    // Makes this line a copy of source; the change flag becomes keepChanged.
    void Copy2Me(const ClIngredient &source, bool keepChanged);
    // Copy2Me(reader, false) for the line a reader has just read: its texts move over, as the
    // reader sets every one of them again for its next row.
    void TakeReadLine(ClIngredient &reader);
    // Reads the row a typed query of recipe recipeId stands on; its columns are [No],
    // ZutTrenner, ZutAnz, ZutEinh, ZutText, ZutRezept, ZutBLSID, ZutVerarbeitung,
    // ZutZubereitung (recipes::RecipeQueries::lines). The line becomes what a new line that
    // read the row would be (no database set), whatever it held before. asStored as for
    // SetReadAsStored.
    void ReadTypedLine(const dao::Query &row, qint32 recipeId, bool asStored = false);
    // Rows read from now on keep what is stored: texts with their blanks at the ends, a name
    // with its "; processing", a heading without text as a heading. A copy into another
    // database reads its lines so, to write what it read.
    void SetReadAsStored(bool asStored) { m_readAsStored = asStored; }

private:
    static constexpr int kLineColumns = 9;
    // The fields of a record set's line columns, found once per set (null: the set lacks it);
    // a set's fields stay where they are while it is open.
    struct LineColumns {
        dao::Field *id = nullptr;
        qint32 recipeId = 0; // not 0: every row belongs to this recipe, its ID is not read again
        std::array<dao::Field *, kLineColumns> named {};
    };
    static LineColumns findLineColumns(dao::Recordset &rs);
    void readRow(dao::Recordset &rs, const LineColumns &columns);
    // A heading row's text, as stored or trimmed.
    void readHeading(QString text, bool asStored);
    template<typename Source> void assignLine(Source &&source);
    void SetError(qint32 number, const QString &text) { m_lastError.set(number, text); }
    void UpdateUnitText(qint32 flags);
    // Splits "name; processing" in m_ingredient when no processing text is set.
    void splitIngredient();
    void clearUnit();
    void lookUpFood(bool keepChanged);
    dao::Database *database() const;
    Currency usFactor() const;

    bool m_isTrenner = false;
    bool m_isRecipe = false;
    bool m_isGegliedert = false;
    Currency m_menge;
    Currency m_orgMeasurement;
    qint32 m_unitId = 0;
    QString m_einheitTxt;
    UnitRecord m_unit;
    QString m_blsId;
    QString m_blsCode;
    QString m_blsText;
    QString m_ingredient;
    QString m_verarbeitung;
    QString m_zubereitung;
    // "name; processing", joined when first asked for (stale: still to be joined).
    mutable QString m_zutatVerarbeitung;
    mutable bool m_zutatVerarbeitungStale = false;
    qint32 m_ingredNo = 0;
    qint32 m_rezId = 0;
    QDateTime m_ts;
    bool m_changed = false;
    bool m_readOnly = false;
    bool m_foreign = false;
    bool m_readAsStored = false;
    dao::Database *m_db = nullptr; // null: the work database
    std::unique_ptr<dao::Recordset> m_reader;
    LineColumns m_readerColumns {};
    qint32 m_nextPosition = 0;
    qint32 m_highestPosition = 0;
    recipes::LastErrorRecord m_lastError;
    qint32 m_convtype = 1;
};
