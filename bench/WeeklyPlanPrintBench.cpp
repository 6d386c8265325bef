// The weekly plan printed to PDF: prints "wp-print-pdf-ms <n>", the plan loaded from the
// database and its page written to a PDF file - a full page of five days, six priced levels,
// one or two courses in every cell, a logo - the best of the rounds, every round printed too. Needs
// a display or the offscreen platform (fonts).
#include "database/SchemaBuilder.h"
#include "export/WeeklyPlanPrint.h"
#include "menus/ClMenu.h"
#include "menus/MenuExport.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"
#include "weeklyplan/clsWPLevel.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    auto db = dao::CreateDatabase(dir.filePath(QStringLiteral("bench.db")));
    database::CreateWorkSchema(*db);
    // The shared levels object keeps working on this local database, so the pointer is taken back
    // at the end of main.
    DefaultWPLevels().SetDB(db.get());
    DefaultWPLevels().setWPMode(false);
    DefaultWPLevels().InitDefaultWP(QString());
    for (int id = 1; id <= 120; ++id)
        db->Execute(QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle,RezYield,RezParent,"
                                   "WPExclude,Template,Generic,FlagDeleted) VALUES "
                                   "(%1,%2,4,0,0,0,0,0)")
                        .arg(id)
                        .arg(dao::SqlQuote(
                            QStringLiteral("Gericht %1 mit Beilage nach Art des Hauses").arg(id))),
            dao::dbFailOnError);

    ClMenu plan;
    plan.SetDB(*db);
    // 2 March 2026 is a Monday, so the five plan days run from Monday to Friday.
    plan.CreateNewWP(QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
    plan.setWPDayCount(5);
    for (qint32 level = 1; level <= 6; ++level) {
        plan.setWPLevelText(level, QStringLiteral("Ebene %1").arg(level));
        // The raw amounts rise from 55,000 to 105,000, so each level has a price of its own.
        plan.setWPLevelPrice(level, Currency::fromRaw(45000 + level * 10000));
    }
    qint32 next = 1;
    for (qint32 day = 1; day <= 5; ++day)
        for (qint32 level = 1; level <= 6; ++level)
            for (qint32 n = 0; n < 1 + (day + level) % 2; ++n) {
                const qint32 i = plan.CourseAdd(next, false, QString());
                // Keeps the id within the 120 recipes made above, as 120 is followed by 1. The
                // present 45 courses don't reach that point.
                next = next % 120 + 1;
                plan.setWPDay(i, day);
                plan.setWPLevel(i, level);
            }
    if (!plan.Save()) {
        std::fprintf(stderr, "plan not saved: %s\n", qPrintable(plan.LastErrorText()));
        return 1;
    }
    exporting::PlanCardLanguage card;
    card.title = QStringLiteral("Wochenmenükarte");
    const char *days[]
        = {"", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"};
    // Weekdays are counted from 1 for Monday; the empty entry at index 0 only keeps the array in
    // step with that.
    for (size_t d = 1; d <= 7; ++d)
        card.weekdays[d] = QString::fromUtf8(days[d]);
    QImage logo(600, 300, QImage::Format_RGB32);
    // A new QImage has undefined pixels until it is filled.
    logo.fill(Qt::darkRed);

    // Starts far above any real time, so the first round always replaces it.
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        // Loading is inside the timing on purpose of the measured figure, which covers the way
        // from database to finished file.
        const auto loaded = menus::LoadExportMenu(*db, plan.id());
        if (!loaded) {
            std::fprintf(stderr, "plan not loaded\n");
            return 1;
        }
        const QString pdf = dir.filePath(QStringLiteral("plan%1.pdf").arg(round));
        // Set by the callback through its reference. It stays false if the callback doesn't run or
        // the plan isn't fully printed, and then the bench ends with an error instead of a figure.
        bool kept = false;
        printing::PrintToPdf(pdf, [&](printing::PrintCanvas &canvas) {
            kept = exporting::PrintWeeklyPlan(canvas, *loaded, card, logo);
        });
        // Read after PrintToPdf has returned, so its work after the drawing callback counts too.
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (!kept) {
            std::fprintf(stderr, "the plan did not fit on its page\n");
            return 1;
        }
        std::printf("round %d: %.1f ms\n", round + 1, ms);
        best = std::min(best, ms);
    }
    std::printf("wp-print-pdf-ms %.0f\n", best);
    // The shared object would otherwise keep a pointer to db, which is destroyed when main
    // returns.
    DefaultWPLevels().SetDB(nullptr);
    return 0;
}
