// The plain-text writers of the export engine: Meal-Master (with the program's extension
// block), Meal-Master/Pro and REZKONV. Every line goes through clsRecipeExport::AddLine.
#pragma once

#include "common/Currency.h"
#include "export/ExportWriter.h"

#include <QHash>
#include <QStringList>
#include <string>

class ClIngredient;

namespace exporting {

// "MMMMM", dashes, the heading, dashes: 70 characters for headings up to 65 characters, no
// dashes for 66; a longer heading is written whole between five dashes on each side.
QString MealMasterHeadingLine(const QString &heading);
// The source text in pieces of the Meal-Master source block, each starting with "-". wraps,
// when given, gets for each piece how the text goes on after it: 0 at a line break of the
// text (or its end), 1 after a blank the cut dropped, 2 straight on (cut inside a word).
QStringList MealMasterSourcePieces(const QString &source, QList<int> *wraps = nullptr);
// Whether a preparation line would be taken for something else by a Meal-Master reader: a
// header, end or frame line, a header key, an extension or fingerprint line, or an ingredient
// line (an amount in columns 1-7 and a blank column 8). Such lines get a leading no-break
// space, which our reader removes again and other readers show as a blank.
// mayHoldXml false: the caller knows the line holds no "<" (it looked at the whole text once).
bool MealMasterNeedsTextMark(QStringView line, bool mayHoldXml = true);
// A row with neither amount, unit nor text: what a heading without text becomes when it is
// stored. The text formats write it as a heading without text, which reads back as such a row.
bool IsEmptyIngredientRow(const ClIngredient &line);
// The REZKONV heading line: 49 "=" with the heading (cut to 30) from column 19.
QString RezkonvHeadingLine(const QString &heading);

// An amount as the Meal-Master and REZKONV readers of other programs take it: exact halves,
// thirds, quarters and eighths as fractions ("1 1/2"), anything else with a decimal point
// ("0.793"); empty for 0. Never cut, never in the user's locale.
QString ExchangeAmountText(Currency amount);
// The two-letter (or one-letter) Meal-Master unit code of an American short unit name; empty
// when the format has none for it.
QString MealMasterUnitCode(const QString &unitName);

// Registers the writers above (called once by MakeExportWriter).
void RegisterBuiltInWriters();

class MealMasterWriter : public ExportWriter {
public:
    QString Prolog(clsRecipeExport &) override { return QString(); }
    bool TakesTitleIndex() const override { return true; }
    void WriteHead(clsRecipeExport &e, qint32 yield) override;
    void WriteIngredients(clsRecipeExport &e) override;
    void WritePreparation(clsRecipeExport &e) override;
    void WriteFooter(clsRecipeExport &e) override;
    void WriteMenuList(clsRecipeExport &e, const ExportMenu &menu) override;

private:
    struct UnitWords {
        // The format's unit code, or a short name of three letters, which stands in columns
        // 9-11; empty when the unit has neither.
        QString Code;
        // Written into the text without a code: the German name, which the reader knows
        // again from the unit table (the American one when there is none).
        QString Name;
    };
    // The unit table's American short names as written ("t" is not "T"), read once.
    const UnitWords &unitWords(clsRecipeExport &e, qint32 unitId);
    // Whether a text written without unit would read back as starting with a unit's name.
    bool startsWithUnitWord(clsRecipeExport &e, QStringView text);
    QHash<qint32, UnitWords> m_units;
    QStringList m_unitNames; // every German unit name
    bool m_unitsRead = false;
    QString m_versionNumber; // the program's version, taken at the first recipe
    // Plain character buffers, kept for the next line: every ingredient line is built here.
    std::u16string m_start; // an ingredient line being built
    std::u16string m_text; // an ingredient text joined with its unit
};

class MealMasterProWriter : public ExportWriter {
public:
    bool TakesTitleIndex() const override { return true; }
    void WriteHead(clsRecipeExport &e, qint32 yield) override;
    void WriteIngredients(clsRecipeExport &e) override;
    void WriteMenuList(clsRecipeExport &e, const ExportMenu &menu) override;
};

class RezkonvWriter : public ExportWriter {
public:
    bool TakesTitleIndex() const override { return true; }
    void WriteHead(clsRecipeExport &e, qint32 yield) override;
    void WriteIngredients(clsRecipeExport &e) override;
    void WritePreparation(clsRecipeExport &e) override;
    void WriteFooter(clsRecipeExport &e) override;
    void WriteMenuList(clsRecipeExport &e, const ExportMenu &menu) override;
};

class CookMLWriter : public ExportWriter {
public:
    QString Prolog(clsRecipeExport &e) override;
    void WriteHead(clsRecipeExport &e, qint32 yield) override;
    void WriteIngredients(clsRecipeExport &e) override;
    void WritePreparation(clsRecipeExport &e) override;
    void WriteFooter(clsRecipeExport &e) override;
    void WriteClosing(clsRecipeExport &e, const QString &menuIds) override;

private:
    // The unit's British short name as the unit table spells it ("fl", not "FL", which is
    // read back as the German "Flasche"); read once.
    QString unitName(clsRecipeExport &e, const ClIngredient &line);
    QHash<qint32, QString> m_units;
    bool m_unitsRead = false;
};

} // namespace exporting
