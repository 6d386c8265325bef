// The two small text outputs of the export engine: the weekly-plan CSV (one row per day and
// level) and the recipe-structure text (parent TAB child).
#pragma once

#include "export/ExportHooks.h"

#include <QString>

namespace exporting {

// The first line of the weekly-plan CSV, with CR LF.
QString WeeklyPlanCsvHeader();
// A field in double quotes; quotes inside are doubled so the row stays one row.
QString CsvQuoted(const QString &text);
// The rows of one plan; index is the running row number over the whole file (it grows by one
// for every row written). A level without courses on a day gives no row.
QString WeeklyPlanCsvRows(const ExportMenu &plan, qint32 &index);

// Installs the writers of the two formats (called once by MakeExportWriter).
void RegisterPlanTextWriters();

} // namespace exporting
