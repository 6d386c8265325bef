// Reader of the official food table workbook of the German food key (.xlsx): its first sheet
// holds one row per food with the columns "BLS Code", "Lebensmittelbezeichnung" and
// "Food name", then per component a value column whose heading starts with the component
// code, followed by columns for the value's origin and reference (read past).
#pragma once

#include "nutrition/FoodTable.h"

#include <optional>

namespace nutrition {

// Nothing, with the reason in error, when the file cannot be read or lacks the three name
// columns. Numbers keep up to 15 significant digits; placeholder texts stay as they are.
std::optional<FoodTable> ReadFoodWorkbook(const QString &path, QString *error = nullptr);

} // namespace nutrition
