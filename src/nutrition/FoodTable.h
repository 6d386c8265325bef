// The food table of the German food key as a text file: one row per food with its code, its
// German and English name and one value per component (foods.csv in resources/init). The
// converter of the official workbook (FoodWorkbook.h) writes it; the template database is
// filled from it.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace dao {
class Database;
}

namespace nutrition {

struct FoodRow {
    QString code; // SBLS: a text, never a number ("M5B1600")
    QString name; // ST
    QString nameEnglish; // STE
    QStringList values; // as written: a number with a decimal point or a placeholder text
};

struct FoodTable {
    QStringList components; // component codes of the value columns ("ENERCJ", "F18:2CN6")
    QList<FoodRow> rows;
};

// UTF-8, comma-separated, RFC 4180 quoting, a header "SBLS,ST,STE," and the component codes.
// Nothing, with the reason in error, when the text is no such table.
std::optional<FoodTable> ReadFoodTableCsv(const QByteArray &content, QString *error = nullptr);
QByteArray WriteFoodTableCsv(const FoodTable &table);

// 1 for a main food: a code outside the composite groups X and Y whose last two characters
// are "00" (bought as it is, not prepared), else 0.
qint16 MainFoodFlag(const QString &code);

// Writes the foods into T_BLS_KEY (ids 1, 2, ... in table order) and T_BLS_DAT (a column per
// nutrient of T_BLS_FDESC, named by database::NutrientKeyOfComponent; values the table lacks,
// and unknown ones, are Null: database::FoodValue). Throws dao::Error; a cell that is no value
// names its food and component.
void LoadFoodTable(dao::Database &db, const FoodTable &table);

} // namespace nutrition
