// Reads a generated Meal-Master file of 100,000 recipes (German and English, one and two
// ingredient columns, Windows-1252) into import records without saving, and compares the time
// with reading the same bytes line by line. Prints "recipes-per-second <n>" and
// "ratio mm-parse <x>" (line reading time / parsing time).
#include "database/SchemaBuilder.h"
#include "import/ImportLookup.h"
#include "import/ImportSession.h"
#include "import/RecipeTextInput.h"
#include "platform/clock/Clock.h"
#include "platform/codepage/CodePage.h"
#include "platform/dao/Database.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

namespace {

// Also the number the exit code is checked against, so generator and check stay in step.
constexpr int kRecipes = 100000;

// CPU time of this thread: the machine is shared, so wall time would count other programs.
double cpuSeconds()
{
    timespec t {};
    // Counts the calling thread alone, so work done on other threads would not show. The value
    // means something only as a difference of two calls.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

QString ing(const QString &amount, const QString &unit, const QString &text)
{
    // Amount (7), blank, unit (2), blank: the text starts in column 12. "1 1/2" gets two blanks in
    // front. Longer amounts or units are not cut and would push the text out of its column.
    return amount.rightJustified(7) + u' ' + unit.leftJustified(2) + u' ' + text;
}

QByteArray makeFile()
{
    QString s;
    // Room for about 700 characters per recipe up front, so the growing string is not copied again
    // and again.
    s.reserve(kRecipes * 700);
    const QStringList cats
        = {QStringLiteral("Suppe"), QStringLiteral("Dessert"), QStringLiteral("Gemüse"),
            QStringLiteral("Italien"), QStringLiteral("Soups"), QStringLiteral("Breads")};
    // Language (i % 2), layout (i % 3) and categories (i % 6) together repeat every six recipes: 0
    // is German in two columns, 1 English in one, 3 English in two. Beyond that only the number in
    // the title differs.
    for (int i = 0; i < kRecipes; ++i) {
        const bool german = i % 2 == 0;
        const bool twoColumns = i % 3 == 0;
        s += german ? QStringLiteral("MMMMM----- Recipe via Meal-Master (tm) v8.06\r\n\r\n")
                    : QStringLiteral("---------- Recipe via Meal-Master (tm) v8.02\r\n\r\n");
        s += QStringLiteral("      Title: %1 %2\r\n")
                 .arg(german ? QStringLiteral("Gemüsesuppe nach Art des Hauses")
                             : QStringLiteral("Vegetable soup house style"))
                 .arg(i);
        // The second category wraps round: recipe 5 gets Breads and Suppe.
        s += QStringLiteral(" Categories: %1, %2\r\n").arg(cats[i % 6], cats[(i + 1) % 6]);
        s += german ? QStringLiteral("      Yield: 4 Portionen\r\n\r\n")
                    : QStringLiteral("   Servings: 4\r\n\r\n");
        // Both lists need exactly six entries, as the two-column branch reads lines[k + 3] up to
        // index 5. The last German entry is a continuation line, its dash in column 12 where
        // ingredient texts start.
        QStringList lines;
        if (german)
            lines = {ing("500", "g", "Kartoffeln; geschält"), ing("2", "", "Zwiebeln"),
                ing("1", "EL", "Öl"), ing("1 1/2", "l", "Gemüsebrühe"), ing("1", "PR", "Salz"),
                "           -frisch gemahlen"};
        else
            lines = {ing("1", "lb", "Potatoes; peeled"), ing("2", "", "Onions"),
                ing("1", "tb", "Oil"), ing("1 1/2", "c", "Stock"), ing("1", "pn", "Salt"),
                ing("1/2", "ts", "Pepper")};
        if (twoColumns) {
            // The left column holds entries 0 to 2 and the right one 3 to 5, so the order runs
            // down the left side first and the German continuation still stands directly below its
            // salt line. The right half starts in column 42.
            for (int k = 0; k < 3; ++k)
                s += lines[k].leftJustified(40) + u' ' + lines[k + 3] + QLatin1String("\r\n");
        } else {
            for (const QString &l : lines)
                s += l + QLatin1String("\r\n");
        }
        // Each recipe closes with the same characters its header began with, MMMMM or dashes.
        s += german ? QStringLiteral("\r\n  Kartoffeln würfeln, Zwiebeln in Öl andünsten.\r\n"
                                     "  Mit Brühe aufgießen und 20 Minuten köcheln.\r\n\r\n"
                                     "  Abschmecken und heiß servieren.\r\n\r\nMMMMM\r\n\r\n")
                    : QStringLiteral("\r\n  Dice the potatoes, fry the onions in oil.\r\n"
                                     "  Add the stock and simmer 20 minutes.\r\n\r\n"
                                     "  Season and serve hot.\r\n\r\n-----\r\n\r\n");
    }
    return codepage::toAnsi(s);
}

void exec(dao::Database &db, const char *sql)
{
    db.Execute(QString::fromUtf8(sql));
}

} // namespace

int main(int argc, char **argv)
{
    Clock::SettleTimeZone();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    auto db = dao::CreateDatabase(dir.filePath(QStringLiteral("bench.db")));
    database::CreateWorkSchema(*db);
    // Every unit the generator writes appears in one of the abbreviation columns of these rows: tb
    // in row 8, ts in row 9, lb in row 36, c in row 38. A unit added to makeFile needs its row
    // here.
    exec(*db,
        "INSERT INTO T_UNIT (ID,UnitShortD,UnitNameD,UnitShortUK,UnitShortUS) VALUES "
        "(1,'GR','Gramm','g','g')");
    exec(*db,
        "INSERT INTO T_UNIT (ID,UnitShortD,UnitNameD,UnitShortUK,UnitShortUS) VALUES "
        "(7,'L','Liter','l','l')");
    exec(*db,
        "INSERT INTO T_UNIT (ID,UnitShortD,UnitNameD,UnitShortUK,UnitShortUS) VALUES "
        "(8,'EL','Esslöffel','tbsp','tb')");
    exec(*db,
        "INSERT INTO T_UNIT (ID,UnitShortD,UnitNameD,UnitShortUK,UnitShortUS) VALUES "
        "(9,'TL','Teelöffel','tsp','ts')");
    exec(*db,
        "INSERT INTO T_UNIT (ID,UnitShortD,UnitNameD,UnitShortUK,UnitShortUS) VALUES "
        "(11,'PR','Prise','pn','pn')");
    exec(*db,
        "INSERT INTO T_UNIT (ID,UnitShortD,UnitNameD,UnitShortUK,UnitShortUS) VALUES "
        "(36,'GR','Gramm','lb','lb')");
    exec(*db,
        "INSERT INTO T_UNIT (ID,UnitShortD,UnitNameD,UnitShortUK,UnitShortUS) VALUES "
        "(38,'ML','Milliliter','c','c')");
    exec(*db, "INSERT INTO T_REZ_KOPFEINHEIT (ID,NameD,NameE) VALUES (1,'Portionen','servings')");

    // Generated before either clock starts, so both measurements work on the same finished bytes.
    const QByteArray bytes = makeFile();

    double start = cpuSeconds();
    qint64 lines = 0;
    qint64 chars = 0;
    RecipeTextInput input(bytes, QStringLiteral("bench.mmf"));
    while (!input.AtEnd()) {
        // The lengths are summed and printed, so the text of each line is really used.
        chars += input.NextLine(false).size();
        ++lines;
    }
    const double lineSeconds = cpuSeconds() - start;

    DatabaseImportLookup lookup(*db);
    ImportSession session(lookup);
    // The run is begun before the clock is read again, which keeps it out of the parsing time.
    session.BeginRun();
    qint64 recipes = 0;
    qint64 ingredients = 0;
    start = cpuSeconds();
    // The callback counts the records and stores nothing. One with an error is left out of the
    // recipes, but its ingredients are still added.
    session.ReadStream(
        bytes, QStringLiteral("bench.mmf"), [&](ImportedRecipe &rec, const QString &error) {
            if (error.isEmpty())
                ++recipes;
            ingredients += rec.Ingredients.size();
        });
    const double parseSeconds = cpuSeconds() - start;

    std::printf("bytes %lld lines %lld chars %lld\n", static_cast<long long>(bytes.size()),
        static_cast<long long>(lines), static_cast<long long>(chars));
    std::printf("recipes %lld ingredients %lld\n", static_cast<long long>(recipes),
        static_cast<long long>(ingredients));
    std::printf("line-read-cpu-seconds %.3f parse-cpu-seconds %.3f\n", lineSeconds, parseSeconds);
    std::printf("recipes-per-second %.0f\n", double(recipes) / parseSeconds);
    // Nearer to 1 means parsing costs little more than reading lines: 0.5 s of reading against 2 s
    // of parsing gives 0.25.
    std::printf("ratio mm-parse %.3f\n", lineSeconds / parseSeconds);
    // Fails when recipes were lost, rejected or split in two, since the rate would then not stand
    // for the whole file.
    return recipes == kRecipes ? 0 : 1;
}
