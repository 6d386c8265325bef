// The nutrient table of one food or of a set of foods: the per-100 g values of T_BLS_DAT
// summed over the foods, scaled by each food's grams, shown per serving (or per 100 g when no
// weight was given) under the groups of the food key's components, and its printout.
#pragma once

#include "common/Currency.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace dao {
class Database;
}
namespace printing {
class PrintCanvas;
}

namespace nutrition {

// One nutrient descriptor: description, key (column of T_BLS_DAT) and unit as shown.
struct NutrientColumn {
    QString Name;
    QString Key;
    QString Unit;
};

// The descriptors of the work database in DINDEX order.
QList<NutrientColumn> GlobalNutrientColumns();

class NutrientTable {
public:
    struct NutrientRow {
        QString Name;
        QString Unit;
        QString Key;
        Currency Per100Sum;
        Currency TotalSum;
        QString Group; // the component group the row is shown under (NutrientGroups.h)
        // Foods added without a value for this component: their share is missing from the sums.
        qint32 Missing = 0;
    };

    // One row per descriptor, the rows of a group together (groups in the order of the
    // component list, rows of a group in descriptor order). A descriptor whose key is no
    // column of T_BLS_DAT is left out (see SkippedKeys).
    NutrientTable(dao::Database &db, const QList<NutrientColumn> &columns);

    void SetServings(qint32 servings) { m_servings = servings; }
    qint32 Servings() const { return m_servings; }
    // Adds one food by id (a key starting with a number above 0) or food code, with its weight
    // (0 for a table per 100 g). A key that finds no food adds nothing to the sums or the
    // weight: the line counts as one without a food (false).
    bool AddItems(const QString &key, Currency grams);
    // Lines of a recipe the caller could not give grams for; the table says how many.
    void AddLeftOutLines(qint32 count) { m_leftOut += count; }
    qint32 LeftOutLines() const { return m_leftOut; }
    // A line of a recipe with grams but no food: left out of the sums and of the weight.
    void AddMissingFood(Currency grams);
    qint32 MissingFoodLines() const { return m_noFood; }
    Currency MissingFoodGrams() const { return m_noFoodGrams; }

    // Removes the empty rows and fixes the mode; false when no row is left.
    bool ShowItems();

    const QList<NutrientRow> &Rows() const { return m_rows; }
    // Per serving once the foods weigh at least 1 g together, else per 100 g.
    bool PerServing() const { return m_totalWeight >= Currency(1); }
    // The value shown for a row (per serving or per 100 g) and its text: energy in whole kJ and
    // kcal, grams to a tenth, smaller units to a thousandth ("1.373 kJ", "329,5 g", "0,210 mg").
    double Value(const NutrientRow &row) const;
    QString ValueText(const NutrientRow &row) const;
    // The mark of a sum some foods have no value for: "*" and how many ("*1"); "" for a full sum.
    static QString MissingMark(const NutrientRow &row);
    // What each mark of the shown rows means, one line per mark in the order of their counts:
    // "*1 Für 1 von 3 Zutaten fehlt dieser Wert: die Summe ist unvollständig."; empty when every
    // shown sum is complete.
    QStringList MissingNotes() const;
    // "Für n von m Zutaten fehlt dieser Wert": what the mark of n missing values stands for.
    QString MissingText(qint32 missing) const;
    // The foods added (lines with a food).
    qint32 FoodLines() const { return m_foods; }
    // "pro Portion" once a food with a weight was added, else "pro 100g/ml".
    QString ValueCaption() const;
    // The weight line: "ca. 98 Gramm" per 100 g, "Portionsgewicht ca. 350 Gramm" per serving.
    QString WeightText() const;
    // What the sums leave out: "2 Zutaten ohne Lebensmittel (1.250 g) und 1 Zutat ohne
    // Grammangabe nicht berechnet"; "" when nothing.
    QString LeftOutText() const;
    Currency TotalWeight() const { return m_totalWeight; }
    Currency ConstituentWeight() const { return m_constituentWeight; }
    // Keys of descriptors without a column in T_BLS_DAT.
    const QStringList &SkippedKeys() const { return m_skipped; }

    // Prints the shown rows under the title on the canvas, each group under its name, with the
    // product-information footer on every page.
    void Print(printing::PrintCanvas &printer, const QString &title) const;
    // The whole print job: Print, then the document is ended, or discarded when drawing
    // failed. False with the reason in error when the job did not complete.
    bool PrintJob(printing::PrintCanvas &printer, const QString &title, QString *error) const;

private:
    dao::Database &m_db;
    QList<NutrientRow> m_rows;
    QStringList m_skipped;
    QString m_select;
    qint32 m_servings = 0;
    Currency m_totalWeight;
    Currency m_constituentWeight;
    bool m_weighed = false;
    qint32 m_leftOut = 0;
    qint32 m_foods = 0;
    qint32 m_noFood = 0;
    Currency m_noFoodGrams;
};

// The factor from a nutrient unit to grams (g 1, mg 1/1000, µg 1/1000000); 0 for other units.
double GramsPerUnit(const QString &unit);
// True for the keys of the main constituents, whose grams make up the weight per 100 g.
bool IsMainConstituent(const QString &key);

} // namespace nutrition
