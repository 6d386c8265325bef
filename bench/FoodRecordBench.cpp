// The food record window opened on a food with five links, notes and a picture, in a database
// made from the template (7,140 foods): from OpenFoodRecord to the shown window. Prints every
// round and the median: "food-open-ms <n>".
#include "BenchSupport.h"
#include "common/Settings.h"
#include "database/DatabaseTemplate.h"
#include "database/WorkDatabase.h"
#include "exchange/clsZIP.h"
#include "nutrition/ui/FrmNaehrdataInfo.h"
#include "nutrition/ui/NutritionDialogs.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"
#include "platform/interaction/Interaction.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRounds = 9;

void fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

qint32 idOf(dao::Database &db, const char *code)
{
    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT ID FROM T_BLS_KEY WHERE SBLS='%1'").arg(QLatin1String(code)),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    if (rs->EOF())
        fail("food missing in the template");
    return rs->Fields(0).Value().toInt();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Clock::SettleTimeZone();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    bench::UseBenchFolders(dir);
    exchange::registerZipArchive();
    bench::QuietAnswerer quiet;
    interaction::setAnswerer(&quiet);

    QString path = dir.filePath(QStringLiteral("work.db"));
    if (!database::CreateDatabaseFromTemplate(path, false, QString(), false,
            QStringLiteral("Bench"), QStringLiteral(TELLARON_INIT_DIR)))
        fail("template");
    SaveSetting(QString(), QStringLiteral("Database"), path, true);
    database::OpenWorkDatabase();
    dao::Database *db = database::WorkDatabase();
    if (!db)
        fail("work database not opened");

    // The onion: notes, a 640 x 480 JPEG, links to two foods and three terms.
    const qint32 onion = idOf(*db, "G480100");
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(QColor(190, 130, 60));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    {
        auto rs = db->OpenRecordset(
            QStringLiteral("SELECT * FROM T_BLS_KEY WHERE ID=%1").arg(onion), dao::dbOpenDynaset);
        rs->Edit();
        rs->Fields(QStringLiteral("ProduktInfo"))
            .setValue(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Die "
                                     "Speisezwiebel ist \\b mild\\b0  und lagerfähig.\\par}"));
        rs->Fields(QStringLiteral("ProduktBild")).setValue(jpeg);
        rs->Update();
    }
    for (int i = 1; i <= 3; ++i)
        db->Execute(QStringLiteral("INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],TREE,SprachCode) "
                                   "VALUES (%1,0,'Begriff %1','A',0)")
                        .arg(90000 + i),
            dao::dbFailOnError);
    const qint32 links[][2] = {
        {idOf(*db, "G480200"), 3}, {idOf(*db, "F110100"), 3}, {90001, 0}, {90002, 0}, {90003, 0}};
    for (const auto &l : links)
        db->Execute(QStringLiteral("INSERT INTO T_BLS_INFO (BLSID,KEYID,KEYTYPE,Prefered) "
                                   "VALUES (%1,%2,%3,0)")
                        .arg(onion)
                        .arg(l[0])
                        .arg(l[1]),
            dao::dbFailOnError);

    QElapsedTimer t;
    double elapsed = 0;
    int shownLinks = 0;
    nutrition::ui::modalRunner() = [&](QDialog &dialog) -> int {
        dialog.show();
        QCoreApplication::processEvents();
        elapsed = double(t.nsecsElapsed()) / 1e6;
        if (auto *w = qobject_cast<nutrition::ui::FrmNaehrdataInfo *>(&dialog))
            shownLinks = int(w->Links().size());
        dialog.reject();
        return QDialog::Rejected;
    };
    std::vector<double> rounds;
    for (int round = 1; round <= kRounds; ++round) {
        t.start();
        nutrition::ui::OpenFoodRecord(
            QStringLiteral("G480100"), nutrition::ui::FoodRecordMode::Edit, nullptr);
        std::printf("round %d: %.1f ms (%d links)\n", round, elapsed, shownLinks);
        rounds.push_back(elapsed);
    }
    if (shownLinks != 5)
        fail("the food did not show its five links");
    std::sort(rounds.begin(), rounds.end());
    std::printf("food-open-ms %.0f\n", rounds[rounds.size() / 2]);
    database::CloseWorkDatabase();
    return 0;
}
