// The literature manager on 5,000 generated sources (300 publishers, 2,000 further addresses
// in the author and borrower lists, 2,000 sources with two covers each):
// "literature-window-open-ms <n>" is the window made, its lists and tree filled and shown;
// "gallery-refill-ms <n>" is one step of the gallery with seven thumbnails onto sources not
// shown before (every picture read and decoded). Best of the rounds; every round printed.
#include "BenchSupport.h"
#include "common/Settings.h"
#include "database/WorkDatabase.h"
#include "literature/ui/FrmLiteratur.h"
#include "literature/ui/FrmLiteraturGallery.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetFunctions.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

namespace {

constexpr int kSources = 5000;
constexpr int kPublishers = 300;
constexpr int kAddresses = 2000;
// With two covers each this makes 4,000 pictures in the database; they go to the first 2,000
// books, which lie between ids 1 and 2999.
constexpr int kCovered = 2000;
constexpr int kCategories = 40;
constexpr int kRounds = 5;
constexpr int kSteps = 20;

// Draws a picture that depends on n alone: hue, line ends and caption change with it, so the
// covers are not copies of one image. Drawing text needs the application object, so main makes it
// before calling generate.
QByteArray coverPicture(int n)
{
    QImage image(300, 420, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(n * 37 % 360, 120, 220));
    QPainter painter(&image);
    for (int i = 0; i < 40; ++i)
        painter.drawLine(0, i * 11, 300, (i * 17 + n) % 420);
    painter.drawText(20, 200, QStringLiteral("Buch %1").arg(n));
    // The painter has to let go of the image before it is saved.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 80);
    return bytes;
}

// Makes the work database, closes it, then fills it through a raw SQLite connection in one
// transaction. The Insert objects live in inner blocks, because sqlite3_close refuses while a
// prepared statement is open.
void generate(const QString &path)
{
    {
        auto db = bench::CreateWorkDatabase(path, false);
        db->Close();
    }
    sqlite3 *db = nullptr;
    bench::check(sqlite3_open(path.toUtf8().constData(), &db), db);
    dao::RegisterJetFunctions(db);
    bench::check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    {
        bench::Insert row(
            db, "INSERT INTO T_ADRESSE (ID,AliasID,AdrType,Name,ParentID) VALUES (?,0,?,?,0)");
        for (int id = 1; id <= kPublishers + kAddresses; ++id) {
            // Ids up to 300 are publishers with type 64; above that odd ids get 8 and even ids 4,
            // which makes 1,000 of each.
            const int type = id <= kPublishers ? 64 : (id % 2 ? 8 : 4);
            row.num(1, id).num(2, type).text(3, QStringLiteral("Name %1").arg(id * 7919 % 10007));
            row.run();
        }
    }
    {
        bench::Insert row(db, "INSERT INTO T_CAT (ID,CatNameD,CatType,CatParent) VALUES (?,?,1,0)");
        for (int id = 1; id <= kCategories; ++id)
            row.num(1, id).text(2, QStringLiteral("Kategorie %1").arg(id)).run();
    }
    {
        bench::Insert row(db,
            "INSERT INTO T_LITERATUR (QuelleID,Title,Jahrgang,AutorID,VerlagID,AusgabeNr,Rating,"
            "Fingerprint1,Fingerprint2) VALUES (?,?,?,0,?,?,?,0,0)");
        bench::Insert cat(
            db, "INSERT INTO T_LITERATUR_Cat_Ndx (ID,CatID,CatPrimary) VALUES (?,?,?)");
        for (int id = 1; id <= kSources; ++id) {
            const bool magazine = id % 3 == 0;
            const int titleNo = magazine ? id / 36 : id;
            row.num(1, id)
                .text(2,
                    (magazine ? QStringLiteral("Zeitschrift %1") : QStringLiteral("Buch %1"))
                        .arg(titleNo * 104729 % 100003))
                .num(3, 1980 + id % 40)
                .num(4, 1 + id % kPublishers)
                .text(5, magazine ? QString::number(1 + id % 12) : QString())
                .num(6, id % 11)
                .run();
            for (int k = 0; k < 4; ++k)
                cat.num(1, id).num(2, 1 + (id + k * 7) % kCategories).num(3, k == 0 ? -1 : 0).run();
        }
    }
    {
        // Books (not magazine issues, which are grouped under title nodes) get the covers.
        bench::Insert blob(db,
            "INSERT INTO T_BLOB (ID,IDReference,IDType,IDNum,Property,BlobPath,"
            "Blob) VALUES (?,?,12,?,0,'',?)");
        int rowId = 0;
        int covered = 0;
        for (int id = 1; id <= kSources && covered < kCovered; ++id) {
            if (id % 3 == 0)
                continue;
            ++covered;
            for (int n = 1; n <= 2; ++n) {
                // The argument is different for each cover: source 1 gives 3 and 4, source 2 gives
                // 5 and 6.
                const QByteArray data = coverPicture(id * 2 + n);
                // Row ids run on over all the covers, while n numbers those of one source from 1.
                blob.num(1, ++rowId).num(2, id).num(3, n);
                // Binds the fourth placeholder directly. SQLITE_TRANSIENT makes SQLite copy the
                // bytes, so data may go out of scope afterwards.
                sqlite3_bind_blob(
                    blob.stmt, 4, data.constData(), int(data.size()), SQLITE_TRANSIENT);
                blob.run();
            }
        }
    }
    bench::check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

// Handling events may post new ones, so one pass might leave work behind; the fixed three passes
// keep the wait bounded.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

} // namespace

int main(int argc, char *argv[])
{
    Clock::SettleTimeZone();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    bench::UseBenchFolders(dir);
    const QString path = dir.filePath(QStringLiteral("Tellaron.db"));
    generate(path);
    // The path has to be stored as the Database setting before OpenWorkDatabase, which takes no
    // path of its own.
    SaveSetting(QString(), QStringLiteral("Database"), path, true);
    database::OpenWorkDatabase();
    if (!database::WorkDatabase()) {
        std::fprintf(stderr, "work database not opened\n");
        return 1;
    }

    qint64 bestOpen = -1;
    qint64 bestRefill = -1;
    for (int round = 1; round <= kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        auto *window = new literature::ui::FrmLiteratur;
        window->resize(1200, 700);
        window->show();
        settle();
        const qint64 openMs = timer.elapsed();

        // The widgets are looked up by object name here and below, so a rename in the windows has
        // to be followed here.
        auto *tree = window->findChild<QTreeWidget *>(QStringLiteral("lbLiteratur"));
        literature::ui::FrmLiteraturGallery gallery;
        gallery.resize(1200, 400);
        gallery.SetLiteratur(tree);
        gallery.show();
        // Seven thumbnails: the slider acts on the shown window.
        gallery.findChild<QSlider *>(QStringLiteral("Slider"))->setValue(3);
        settle();
        auto *scroll = gallery.findChild<QScrollBar *>(QStringLiteral("HScroll"));
        qint64 total = 0;
        // Each step lands on sources no earlier step showed; rounds start further on.
        int position = 1 + round * kSteps * 20;
        // Round 1 visits 421 to 801 in steps of 20, round 2 starts at 821 and round 5 ends at
        // 2401. A scroll bar cuts values at its maximum, so its range must reach that far or the
        // last steps would not move.
        for (int i = 0; i < kSteps; ++i) {
            position += 20;
            QElapsedTimer one;
            one.start();
            scroll->setValue(position);
            settle();
            total += one.elapsed();
        }
        // A mean in whole milliseconds: both elapsed and the division cut off fractions, so 19 ms
        // over 20 steps would print as 0.
        const qint64 refillMs = total / kSteps;
        int shown = 0;
        for (const auto &slot : gallery.Slots())
            shown += slot.empty() ? 0 : 1;
        std::printf("round %d literature-window-open-ms %lld gallery-refill-ms %lld (%d shown, "
                    "%d decoded)\n",
            round, static_cast<long long>(openMs), static_cast<long long>(refillMs), shown,
            gallery.Cache().Decodes());
        // The two best values are kept apart and may come from different rounds.
        bestOpen = bestOpen < 0 ? openMs : std::min(bestOpen, openMs);
        bestRefill = bestRefill < 0 ? refillMs : std::min(bestRefill, refillMs);
        gallery.close();
        window->close();
        delete window;
    }
    std::printf("literature-window-open-ms %lld\n", static_cast<long long>(bestOpen));
    std::printf("gallery-refill-ms %lld\n", static_cast<long long>(bestRefill));
    // Comes after the loop, when the windows of each round are gone, and before dir removes the
    // folder with the file.
    database::CloseWorkDatabase();
    return 0;
}
