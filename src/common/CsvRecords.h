// Comma-separated text as RFC 4180 writes it (quoted fields, doubled quotes, CR LF or LF line
// ends), as the shipped data files of the food key use it.
#pragma once

#include <QString>
#include <QStringList>

// The record that starts at pos; pos ends behind its line end.
QStringList ReadCsvRecord(const QString &text, qsizetype &pos);

// A field as it must be written: quoted when it holds a comma, a quote or a line end.
QString CsvField(const QString &text);
