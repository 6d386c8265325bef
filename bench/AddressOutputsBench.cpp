// The address window's outputs: a vCard file of 2,000 cards imported into a fresh database
// (prints "vcard-import-per-second <n>", the best round), and the address printout of 500 shops
// with 5 supplier products each into a PDF file (prints "address-print-pdf-ms <n>", the best
// round). Every round is printed too.
#include "addresses/AddressPrint.h"
#include "addresses/ClAddress.h"
#include "addresses/VCard.h"
#include "database/SchemaBuilder.h"
#include "platform/dao/Dao.h"
#include "platform/printing/PrintCanvas.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kCards = 2000;
constexpr int kShops = 500;
constexpr int kProducts = 5;
constexpr int kRounds = 3;

QByteArray cardFile()
{
    QByteArray all;
    addresses::VCardWriter writer;
    for (int i = 0; i < kCards; ++i) {
        addresses::VCardContact c;
        c.family = QStringLiteral("Müller%1").arg(i);
        c.given = QStringLiteral("Jürgen");
        c.formattedName = c.given + u' ' + c.family;
        c.street = QStringLiteral("Hauptstraße %1").arg(i);
        c.city = QStringLiteral("Köln");
        c.postalCode = QStringLiteral("D-%1").arg(50000 + i);
        c.telefon = QStringLiteral("0221 %1").arg(i);
        c.email = QStringLiteral("m%1@example.org").arg(i);
        all += writer.Write(c);
    }
    return all;
}

std::unique_ptr<dao::Database> freshDatabase(const QString &path)
{
    auto db = dao::CreateDatabase(path);
    database::CreateWorkSchema(*db);
    db->Execute(
        QStringLiteral("INSERT INTO T_UNIT (ID,UnitShortD,UnitNameD) VALUES (5,'L','Liter')"),
        dao::dbFailOnError);
    return db;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;

    const QByteArray file = cardFile();
    double bestRate = 0;
    for (int round = 1; round <= kRounds; ++round) {
        auto db = freshDatabase(dir.filePath(QStringLiteral("import%1.db").arg(round)));
        QElapsedTimer timer;
        timer.start();
        const addresses::VCardImportResult result
            = addresses::ImportVCards(file, addresses::VCardReader(), db.get());
        const double seconds = std::max<qint64>(timer.elapsed(), 1) / 1000.0;
        if (result.ids.size() != kCards) {
            std::printf(
                "import failed: %lld of %d\n", static_cast<long long>(result.ids.size()), kCards);
            return 1;
        }
        const double rate = kCards / seconds;
        std::printf("round %d vcard-import-per-second %.0f\n", round, rate);
        bestRate = std::max(bestRate, rate);
    }
    std::printf("vcard-import-per-second %.0f\n", bestRate);

    auto db = freshDatabase(dir.filePath(QStringLiteral("print.db")));
    std::vector<std::unique_ptr<ClAddress>> shops;
    for (int i = 0; i < kShops; ++i) {
        auto a = std::make_unique<ClAddress>();
        a->SetDB(*db);
        a->setNameClassic(QStringLiteral("Laden %1, Inhaberin").arg(i));
        a->setStatus(ClAddress::Shops);
        a->setAddress(QStringLiteral("Marktplatz %1\r\nHinterhaus").arg(i));
        a->setPlz(QStringLiteral("D-%1").arg(10000 + i));
        a->setCity(QStringLiteral("Berlin"));
        a->setTelefon(QStringLiteral("030 %1").arg(i));
        a->setEmail(QStringLiteral("laden%1@example.org").arg(i));
        a->setStoreLocations(QStringLiteral("BFGM"));
        for (int p = 1; p <= kProducts; ++p) {
            SpezRecord r;
            r.Name = QStringLiteral("Produkt %1").arg(p);
            r.Unit.ID = 5;
            r.Menge = Currency(p);
            r.Preis = Currency::fromRaw(25000 * p);
            r.Waehrung = QStringLiteral("EUR");
            r.Bemerkung = QStringLiteral("Bemerkung zum Produkt %1").arg(p);
            a->SetSpez(p, r);
        }
        if (!a->Save()) {
            std::printf("save failed: %s\n", a->LastError().toUtf8().constData());
            return 1;
        }
        shops.push_back(std::move(a));
    }
    addresses::AddressPrintSetup setup;
    setup.caption = QStringLiteral("Adressen");
    setup.typeNames[0] = QStringLiteral("Geschäfte");
    setup.typeShown[0] = true;
    setup.foodTree = {QStringLiteral("B         Brot"), QStringLiteral("F         Obst"),
        QStringLiteral("G         Gemüse"), QStringLiteral("M         Milch")};
    qint64 best = -1;
    for (int round = 1; round <= kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        const bool ok = printing::PrintToPdf(
            dir.filePath(QStringLiteral("adressen.pdf")), [&](printing::PrintCanvas &printer) {
                addresses::AddressPrint print(printer, setup);
                for (const auto &shop : shops) {
                    // The window loads each address afresh, as it does here.
                    ClAddress a;
                    a.SetDB(*db);
                    a.GetID(shop->id());
                    print.PrintAddress(a, 0);
                }
                print.Finish();
            });
        const qint64 ms = timer.elapsed();
        if (!ok) {
            std::printf("printing failed\n");
            return 1;
        }
        std::printf("round %d address-print-pdf-ms %lld\n", round, static_cast<long long>(ms));
        best = best < 0 ? ms : std::min(best, ms);
    }
    std::printf("address-print-pdf-ms %lld\n", static_cast<long long>(best));
    return 0;
}
