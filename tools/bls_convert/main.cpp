// Converts the official food table workbook of the German food key (.xlsx) into the food
// table text that the template database is built from (resources/init/foods.csv).
// Usage: bls_convert <workbook.xlsx> <foods.csv>
#include "nutrition/FoodWorkbook.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: bls_convert <workbook.xlsx> <foods.csv>\n");
        return 2;
    }
    QString error;
    const auto table = nutrition::ReadFoodWorkbook(args[1], &error);
    if (!table) {
        std::fprintf(stderr, "bls_convert: %s\n", qPrintable(error));
        return 1;
    }
    QSaveFile out(args[2]);
    const QByteArray bytes = nutrition::WriteFoodTableCsv(*table);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        std::fprintf(stderr, "bls_convert: cannot write %s\n", qPrintable(args[2]));
        return 1;
    }
    std::printf("%lld foods, %lld components\n", static_cast<long long>(table->rows.size()),
        static_cast<long long>(table->components.size()));
    return 0;
}
