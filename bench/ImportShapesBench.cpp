// Readers on inputs of odd shapes, each against a file of the same size and a usual shape, so a
// reader that is not linear in its input shows as a ratio far above 1:
// - a CookML document whose root start tag is 4 MB long (an attribute of 4 MB), against the
//   same recipes with the 4 MB in a remark of the first recipe;
// - a delimited reference file of 100 MB on one line, against 100 MB in lines of 100 bytes.
// Prints "cookml-long-root-cpu-seconds", "cookml-plain-cpu-seconds", "cookml-long-root-ratio",
// "delimited-one-line-cpu-seconds", "delimited-lines-cpu-seconds", "delimited-one-line-ratio".
// Usage: import_shapes_bench [megabytes of the delimited file] (100 by default).
#include "database/SchemaBuilder.h"
#include "import/GenericImport.h"
#include "import/ImportLookup.h"
#include "import/ImportSession.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Database.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

namespace {

// CPU time of this thread: the machine is shared, so wall time would count other programs.
double shapesCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

QByteArray cookml(bool longRoot)
{
    const QByteArray big(4 << 20, 'x');
    QByteArray s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<cookml version=\"1.1.3\" "
                   "prog=\"Bench\"";
    if (longRoot)
        s += " name=\"" + big + "\"";
    s += ">\r\n";
    for (int i = 0; i < 3000; ++i) {
        s += "  <recipe lang=\"de\">\r\n    <head title=\"Rezept " + QByteArray::number(i)
            + "\" servingqty=\"4\" rid=\"" + QByteArray::number(1000 + i) + ","
            + QByteArray::number(5000 + i) + "\"/>\r\n    <part>\r\n";
        for (int k = 0; k < 10; ++k)
            s += "      <ingredient qty=\"250\" unit=\"g\" item=\"Zutat " + QByteArray::number(k)
                + "\"/>\r\n";
        s += "    </part>\r\n    <preparation>\r\n      <step>Alles mischen und backen.</step>\r\n"
             "    </preparation>\r\n";
        if (!longRoot && i == 0)
            s += "    <remark><line>" + big + "</line></remark>\r\n";
        s += "  </recipe>\r\n";
    }
    return s + "</cookml>\r\n";
}

double readCookML(dao::Database &db, const QByteArray &bytes, qint32 &recipes)
{
    DatabaseImportLookup lookup(db);
    ImportSession session(lookup);
    session.AutoImport = true;
    session.BeginRun();
    recipes = 0;
    const double start = shapesCpuSeconds();
    session.ReadStream(bytes, QStringLiteral("bench.cml"),
        [&](ImportedRecipe &, const QString &error) { recipes += error.isEmpty() ? 1 : 0; });
    return shapesCpuSeconds() - start;
}

double readDelimited(const QByteArray &bytes)
{
    import::GenericImportFile file;
    const double start = shapesCpuSeconds();
    import::ReadGenericImport(import::DecodeGenericImportText(bytes), QString(), file);
    return shapesCpuSeconds() - start;
}

} // namespace

int main(int argc, char **argv)
{
    Clock::SettleTimeZone();
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 100;
    QTemporaryDir dir;
    auto db = dao::CreateDatabase(dir.filePath(QStringLiteral("bench.db")));
    database::CreateWorkSchema(*db);

    qint32 longRecipes = 0, plainRecipes = 0;
    const double longRoot = readCookML(*db, cookml(true), longRecipes);
    const double plain = readCookML(*db, cookml(false), plainRecipes);
    std::printf("cookml recipes %d / %d\n", longRecipes, plainRecipes);
    std::printf("cookml-long-root-cpu-seconds %.3f\n", longRoot);
    std::printf("cookml-plain-cpu-seconds %.3f\n", plain);
    std::printf("cookml-long-root-ratio %.2f\n", longRoot / plain);

    const qint64 size = megabytes << 20;
    // Seven fields and a reference to a cookbook, then the same line again without a break.
    const QByteArray field = "Titel;Karte;;Quelle;Suppe;;Buch;";
    QByteArray oneLine;
    oneLine.reserve(size + 64);
    while (oneLine.size() < size)
        oneLine += field;
    QByteArray lines;
    lines.reserve(size + 64);
    const QByteArray line = field.repeated(3) + "\r\n";
    while (lines.size() < size)
        lines += line;
    const double one = readDelimited(oneLine);
    const double many = readDelimited(lines);
    std::printf("delimited-one-line-cpu-seconds %.3f\n", one);
    std::printf("delimited-lines-cpu-seconds %.3f\n", many);
    std::printf("delimited-one-line-ratio %.2f\n", one / many);
    return longRecipes == 3000 && plainRecipes == 3000 ? 0 : 1;
}
