#include "nutrition/FoodCode.h"

#include "common/TextHelpers.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"
#include "platform/interaction/Interaction.h"

#include <cmath>
#include <limits>

namespace nutrition {

namespace {

// clang-format off
const char *const kProcessing[10] = {
    "handelsüblich, unverarbeitet",
    "frisch, unverarbeitet",
    "tiefgefroren, tiefgefr.Filet, gehärtet(Fett), blanchiert, industriell gegart",
    "Konzentrat, Pulpen, Extrakt, entölt/entfettet, Filet(Fisch), industriell gekocht",
    "getrocknet, geraspelt, gesalzen(Fisch), Mehl, Flocken, geschrotet, industriell gedämpft",
    "Pulver, Instant, Mehl entfettet, industriell gedünstet",
    "Saft, geräuchert, geröstet, pasteurisiert, industriell gebacken",
    "Trunk, Nektar, gesalzen, gepöckelt-geräuchert, Konserve in Öl, ultrahocherhitzt, industriell gegrillt",
    "Erzeugnisse, Mus, Paste, gepöckelt-ungeräuchert, gesäuert, Präserve, Marmelade, sterilisiert, industriell gebraten in Fett",
    "Konserve",
};
const char *const kFat[10] = {
    nullptr,
    "<1% Fett (für mager, entrahmt = 0.3% Fett)",
    "1-3% Fett (für fettarm, entrahmt = 1.5-1.8% Fett)",
    "<5% Fett (für vollfett = 3.5% Fett)",
    "<10% Fett (ohne Angabe = 7.5% Fett)",
    "10% Fett (Sahne/Rahm ...)",
    "15% Fett",
    "20% Fett",
    "30% Fett",
    "40% Fett",
};
const char *const kFatDry[10] = {
    nullptr,
    "Magerstufe (<10%) F.i.Tr.",
    "Viertelfettstufe (10%) F.i.Tr.",
    "Halbfettstufe (20%) F.i.Tr.",
    "Dreiviertelfettstufe (30%) F.i.Tr.",
    "Fettstufe (40%) F.i.Tr.",
    "Vollfettstufe (45%) F.i.Tr.",
    "Rahmstufe (50%) F.i.Tr.",
    "Doppelrahmstufe (60%) F.i.Tr.",
    "65-85% Fett i.Tr. (>65%) F.i.Tr.",
};
const char *const kDrink[10] = {
    nullptr,
    "Getränk schwarz",
    "Getränk mit Milch",
    "Getränk mit Milch und Zucker",
    "Getränk mit Kondensmilch/Sahne/Rahm",
    "Getränk mit Kondensmilch/Sahne/Rahm und Zucker",
    "Getränk mit Zucker",
    "Getränk mit Zucker und Zitrone",
    "Getränk mit Alkohol",
    "trocken",
};
const char *const kComponent[10] = {
    nullptr,
    "Hauptkomponente, Haushalt",
    "Hauptkomponente, Grossküche",
    "Hauptkomponente, Gastronomie",
    "Neben-Komponente, Haushalt",
    "Neben-Komponente, Grossküche",
    "Neben-Komponente, Gastronomie",
    nullptr, nullptr, nullptr,
};
const char *const kPreparation[10] = {
    "handelsüblich, nicht zubereitet",
    "handelsüblich, nicht zubereitet",
    "gegart (allgemein), erwärmt, aufbereitet, blanchiert, mikrowellenerwärmt, mikrowellengegart",
    "gekocht, druckgekocht, gargezogen, pochiert",
    "gedämpft, druckgedämpft",
    "gedünstet, druckgedünstet, geschmort, druckgeschmort",
    "gebacken, gebraten (in Luft), Auflauf, gratiniert",
    "gegrillt, geröstet, getoastet",
    "gebraten in Fett, fritiert",
    nullptr,
};
const char *const kWeight[10] = {
    "Verzehrsgewicht ohne Küchenabfall",
    "Verzehrsgewicht ohne Küchenabfall",
    "Verzehrsgewicht ohne Küchenabfall",
    "Verzehrsgewicht ohne Küchenabfall",
    "Verzehrsgewicht mit Küchenabfall",
    "Verzehrsgewicht mit Küchenabfall",
    nullptr, nullptr, nullptr, nullptr,
};
// clang-format on

// The digit at position pos (from 1), or -1: a missing or non-digit character matches nothing.
int digitAt(const QString &code, int pos)
{
    if (code.size() < pos)
        return -1;
    const char16_t c = code[pos - 1].unicode();
    return c >= u'0' && c <= u'9' ? int(c - u'0') : -1;
}

// Group "L0".."L9" of one letter with the second character in [from, to], compared as
// characters, so a code is never read as a number.
bool inGroup(const QString &code, char16_t letter, char16_t from, char16_t to)
{
    if (code.size() < 2 || code[0].unicode() != letter)
        return false;
    const char16_t second = code[1].unicode();
    return second >= from && second <= to;
}

bool inAny(const QString &code, char16_t letter, std::initializer_list<char16_t> seconds)
{
    for (char16_t s : seconds)
        if (inGroup(code, letter, s, s))
            return true;
    return false;
}

const char *const *positionFiveTable(const QString &code)
{
    if (inAny(code, u'E', {u'1'}) || inGroup(code, u'F', u'0', u'7')
        || inGroup(code, u'G', u'0', u'7') || inGroup(code, u'H', u'0', u'7')
        || inAny(code, u'K', {u'1', u'4', u'7'}) || inGroup(code, u'T', u'0', u'7')
        || inAny(code, u'U', {u'0', u'1', u'3', u'5', u'7', u'9'})
        || inGroup(code, u'V', u'0', u'7'))
        return kProcessing;
    if (inGroup(code, u'M', u'1', u'2'))
        return kFat;
    if (inGroup(code, u'M', u'3', u'7') || code.startsWith(QLatin1String("M81"))
        || code.startsWith(QLatin1String("M82")) || code.startsWith(QLatin1String("M83")))
        return kFatDry;
    if (inGroup(code, u'N', u'4', u'7'))
        return kDrink;
    return nullptr;
}

QString line(const char *const *table, int digit)
{
    if (!table || digit < 0 || !table[digit])
        return {};
    return QString::fromUtf8(table[digit]);
}

} // namespace

QString DescribeBLSCode(const QString &code)
{
    QStringList lines;
    lines << line(positionFiveTable(code), digitAt(code, 5));
    const bool component = code.startsWith(u'X') || code.startsWith(u'Y');
    lines << line(component ? kComponent : kPreparation, digitAt(code, 6));
    lines << line(kWeight, digitAt(code, 7));
    lines.removeAll(QString());
    return lines.join(QStringLiteral("\r\n"));
}

QString FoodCodeOfReference(dao::Database &db, const QVariant &reference)
{
    const QString text = reference.isNull() ? QString() : reference.toString();
    const double value = Val(text);
    if (value == 0)
        return text;
    // Only a whole number can be an id; it reaches the query as a number, never as the text.
    if (value != std::floor(value) || value < 1 || value > std::numeric_limits<qint32>::max())
        return {};
    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT SBLS,ST FROM T_BLS_KEY WHERE ID=%1").arg(qint32(value)),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    if (rs->EOF() || rs->Fields(0).IsNull())
        return {};
    return rs->Fields(0).Value().toString();
}

FoodInfoHooks &foodInfoHooks()
{
    static FoodInfoHooks hooks;
    return hooks;
}

void ShowBLSInfo(dao::Database &db, const QVariant &reference)
{
    const QString code = FoodCodeOfReference(db, reference);
    if (code.size() >= 3 && foodInfoHooks().showFoodRecord) {
        foodInfoHooks().showFoodRecord(code);
        return;
    }
    interaction::MsgBox(QStringLiteral("Zu dieser Position gibt es keine weiteren Informationen !"),
        interaction::vbInformation, QStringLiteral("Nährwert-Informationen"));
}

} // namespace nutrition
