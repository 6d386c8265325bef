// Build-time generator of INIT.ZIP: the template database INIT.db with the whole schema and the
// template rows, and the base-data text INIT.CSV, both made from the sources in resources/init.
// Usage: make_init <resources/init folder> <output folder>
#include "database/BaseDataText.h"
#include "database/BaseDataTransfer.h"
#include "database/DatabaseOrigin.h"
#include "database/DatabaseTemplate.h"
#include "database/FoodExtras.h"
#include "database/LexiconContent.h"
#include "database/SchemaBuilder.h"
#include "exchange/clsZIP.h"
#include "nutrition/FoodTable.h"
#include "platform/dao/Dao.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>

namespace {

[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "make_init: %s\n", qPrintable(message));
    std::exit(1);
}

// The sources are kept in UTF-8; the shipped file is in the code page of the format.
void writeAnsiCopy(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1").arg(source));
    bool lossless = true;
    const QByteArray bytes = database::basedata::ToAnsi(QString::fromUtf8(in.readAll()), &lossless);
    if (!lossless)
        fail(QStringLiteral("%1 holds characters outside Windows-1252").arg(source));
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        fail(QStringLiteral("cannot write %1").arg(target));
}

void import(dao::Database &db, const QString &file, const QStringList &tables)
{
    database::basedata::ImportOptions options;
    options.askDescription = false;
    options.tables = tables;
    QString error;
    if (!database::basedata::ImportInitData(db, file, nullptr, options, &error))
        fail(QStringLiteral("%1: %2").arg(file, error));
}

// The foods of the food key with their values (T_BLS_KEY, T_BLS_DAT).
void loadFoods(dao::Database &db, const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1").arg(file));
    QString error;
    const auto table = nutrition::ReadFoodTableCsv(in.readAll(), &error);
    if (!table)
        fail(QStringLiteral("%1: %2").arg(file, error));
    nutrition::LoadFoodTable(db, *table);
}

// The ingredient words, grams per piece and grams per kitchen unit of the foods.
void loadFoodExtras(dao::Database &db)
{
    try {
        dao::Transaction t(db);
        database::LoadFoodExtras(db, database::ShippedFoodExtras());
        t.Commit();
    } catch (const std::runtime_error &e) {
        fail(QString::fromStdString(e.what()));
    }
}

void pack(const QString &archive, const QStringList &files)
{
    clsZIP zip;
    if (!zip.NewZIPFile(archive))
        fail(QStringLiteral("cannot create %1").arg(archive));
    for (const QString &f : files) {
        if (!zip.AddFile(f))
            fail(QStringLiteral("cannot add %1 to %2").arg(f, archive));
    }
    const qint32 rc = zip.Add(false);
    if (rc != 0)
        fail(QStringLiteral("cannot write %1: %2 (%3)").arg(archive, zip.LastResult()).arg(rc));
}

// The lexicon's own content (resources/init/lexicon) in the template: a file that does not fit
// stops the build with its file and line.
void loadLexiconContent(dao::Database &db, const QDir &sources)
{
    namespace lc = database::lexcontent;
    QString error;
    const auto content = lc::ReadContent(sources.filePath(QStringLiteral("lexicon")),
        sources.filePath(QStringLiteral("template.tsv")), &error);
    if (!content)
        fail(error);
    for (const QString &note : content->notes)
        std::fprintf(stderr, "make_init: note: %s\n", qPrintable(note));
    lc::WriteCounts counts;
    if (!lc::WriteContent(db, *content, lc::Mode::Template, &counts, &error))
        fail(error);
    std::printf(
        "make_init: lexicon: %d terms, %d techniques, %d utensils, %d additive texts, "
        "%d grape varieties, %d wine level texts, %d vitamin and mineral texts, %d food links\n",
        counts.entries[0], counts.entries[5], counts.entries[2], counts.additives, counts.grapes,
        counts.levelTexts, counts.entryTexts, counts.links);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        fail(QStringLiteral("usage: make_init <resources/init folder> <output folder>"));
    const QDir sources(args[1]);
    const QDir output(args[2]);
    QTemporaryDir work;
    if (!work.isValid())
        fail(QStringLiteral("no temporary folder"));

    const QString baseRows = work.filePath(QStringLiteral("basedata.csv"));
    const QString templateRows = work.filePath(QStringLiteral("template.csv"));
    writeAnsiCopy(sources.filePath(QStringLiteral("basedata.tsv")), baseRows);
    writeAnsiCopy(sources.filePath(QStringLiteral("template.tsv")), templateRows);

    const QString dbPath = work.filePath(QStringLiteral("INIT.db"));
    const QString csv = work.filePath(QStringLiteral("INIT.CSV"));
    try {
        auto db = dao::CreateDatabase(dbPath);
        database::CreateWorkSchema(*db);
        import(*db, templateRows, {QStringLiteral("T_INFO_TREE"), QStringLiteral("T_GIFT")});
        import(*db, baseRows, {});
        loadFoods(*db, sources.filePath(QStringLiteral("foods.csv")));
        loadFoodExtras(*db);
        loadLexiconContent(*db, sources);
        database::SetOwnerName(QStringLiteral("Tellaron"));
        database::WriteDatabaseOrigin(*db, false, QStringLiteral("Vorlage"));
        database::WriteCreationRow(*db);
        // INIT.CSV is the program's own export of what the template now holds.
        QString error;
        if (!database::basedata::ExportInitData(
                *db, csv, nullptr, database::basedata::areaAll, 0, QDate(), QDate(), &error))
            fail(QStringLiteral("INIT.CSV: %1").arg(error));
        db->Close();
    } catch (const dao::Error &e) {
        fail(QStringLiteral("INIT.db: %1").arg(e.description()));
    }

    // The archive replaces the old one only when it is complete.
    if (!output.exists() && !QDir().mkpath(output.path()))
        fail(QStringLiteral("cannot create %1").arg(output.path()));
    const QString archive = output.filePath(QStringLiteral("INIT.ZIP"));
    const QString partial = archive + QStringLiteral(".part");
    QFile::remove(partial);
    pack(partial, {dbPath, csv});
    std::error_code ec;
    std::filesystem::rename(partial.toStdString(), archive.toStdString(), ec);
    if (ec)
        fail(QStringLiteral("cannot write %1: %2")
                 .arg(archive, QString::fromStdString(ec.message())));
    return 0;
}
