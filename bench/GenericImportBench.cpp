// Imports a reference index of 5,000 rows (10 of 40 existing cookbooks named in the file, 300
// printed sources, 200 publishers, 60 categories) into a fresh work database through the real
// reader and run, each row in its own transaction.
// Prints "reference-import-rows-per-second <n>" (reading and run together) and
// "reference-import-1mb-header-seconds <x>" (the reading of a file whose header line is a
// megabyte of fields, answered with the wrong format).
#include "BenchSupport.h"
#include "database/SchemaBuilder.h"
#include "import/GenericImport.h"
#include "platform/dao/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5000;
    QTemporaryDir dir;
    bench::UseBenchFolders(dir);
    auto db = dao::CreateDatabase(dir.filePath(QStringLiteral("Bench.db")));
    database::CreateWorkSchema(*db);
    for (int b = 1; b <= 40; ++b)
        db->Execute(
            QStringLiteral("INSERT INTO T_BUCH (ID,BuchTitel) VALUES (%1,'Buch %1')").arg(b));

    QString text = QStringLiteral("Titel;Menü;Eltern;Quelle;Haupt;Unter;Bücher;Literatur;Seite;"
                                  "Kat;Ausgabe;Verlag;ISBN-10;ISBN-13;Autor;Ablage\n");
    for (int i = 0; i < rows; ++i) {
        const int source = i % 300;
        text
            += QStringLiteral("Rezept %1;;%2;;Haupt %3;Unter %4;\"Buch %5;Buch %6\";Quelle %7;%8;;;"
                              "Verlag %9;;;Autor %10;Regal\n")
                   .arg(i)
                   .arg(i % 50 == 1 ? QStringLiteral("Rezept %1").arg(i - 1) : QString())
                   .arg(i % 20)
                   .arg(i % 40)
                   .arg(1 + i % 5)
                   .arg(6 + i % 5)
                   .arg(source)
                   .arg(1 + i % 400)
                   .arg(source % 200)
                   .arg(source % 150);
    }
    QElapsedTimer timer;
    timer.start();
    import::GenericImportFile file;
    if (import::ReadGenericImport(text, QString(), file) != import::GenericReadResult::Ok) {
        std::fprintf(stderr, "the file was not read\n");
        return 1;
    }
    import::ResolveGenericBooks(*db, file);
    QList<qint32> selected;
    for (qint32 r = 1; r <= file.RowCount(); ++r)
        selected << r;
    const import::GenericImportReport report = import::RunGenericImport(*db, file, selected);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (report.Imported != rows) {
        std::fprintf(stderr, "%s\n", qPrintable(report.Summary()));
        return 1;
    }
    std::printf("reference-import-rows-per-second %.0f\n", rows / seconds);

    // A header of a megabyte: half a million fields, which no accepted header has.
    QElapsedTimer header;
    header.start();
    import::GenericImportFile wide;
    const import::GenericReadResult answer = import::ReadGenericImport(
        QStringLiteral("a,").repeated(512 * 1024) + QStringLiteral("\nTitel\n"), QString(), wide);
    std::printf("reference-import-1mb-header-seconds %.3f\n", double(header.nsecsElapsed()) / 1e9);
    return answer == import::GenericReadResult::WrongFormat ? 0 : 1;
}
