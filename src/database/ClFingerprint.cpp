#include "database/ClFingerprint.h"

#include "common/AppContext.h"
#include "common/IdLists.h"
#include "common/Settings.h"
#include "common/TextHelpers.h"
#include "platform/codepage/CodePage.h"

#include "platform/clock/Clock.h"
#include <QLocale>
#include <cmath>
#include <random>
#include <stdexcept>

namespace {

constexpr qint32 kSerialMask = 0xFFFFF;
constexpr qint32 kCreatorLowMask = 0x7FF;
constexpr qint64 k2p20 = 1 << 20;

qint32 &counter()
{
    return appContext().LastFPCounter;
}

constexpr char16_t kCounterKey[] = u"EditLastFPCounter";

void writeCounterSetting(qint32 value)
{
    SaveSetting(QString(), QString::fromUtf16(kCounterKey), QString::number(value), false);
}

// Serials of this block are already covered by the stored value: a crash restarts above it.
// Saving a block ahead keeps bulk runs from writing the settings once per row.
constexpr qint32 kReserveBlock = 1024;
qint32 reservedFloor = 0;
qint32 reservedCeiling = -1;

void reserve(qint32 value)
{
    reservedFloor = value;
    reservedCeiling = value;
}

void persistAdvance()
{
    const qint32 value = counter();
    if (value >= reservedFloor && value <= reservedCeiling)
        return;
    reservedFloor = value;
    reservedCeiling = std::min(value + kReserveBlock - 1, kSerialMask);
    writeCounterSetting(reservedCeiling);
}

// The serial counter advanced by one, a new random start instead of 0.
qint32 advanceCounter()
{
    if (counter() == 0)
        ClFingerprint::SerialInit();
    counter() = (counter() + 1) & kSerialMask;
    if (counter() == 0)
        ClFingerprint::SerialInit();
    persistAdvance();
    return counter();
}

bool isDayZero(const QDateTime &value)
{
    return !value.isValid() || value == QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

} // namespace

void LoadLastFPCounter()
{
    const double value = Val(GetSetting(QString(), QString::fromUtf16(kCounterKey), "0", false));
    const double rounded = std::nearbyint(value);
    counter() = rounded >= 0 && rounded <= kSerialMask ? qint32(rounded) : 0;
    reserve(counter());
}

void SaveLastFPCounter()
{
    writeCounterSetting(counter());
    reserve(counter());
}

// --- packing ------------------------------------------------------------------------------

qint32 ClFingerprint::PackFingerprint1(const QDate &date, const QTime &time)
{
    const qint64 year = date.isValid() ? date.year() : 1899;
    const qint64 month = date.isValid() ? date.month() : 12;
    const qint64 day = date.isValid() ? date.day() : 30;
    const qint64 hour = time.isValid() ? time.hour() : 0;
    const qint64 minute = time.isValid() ? time.minute() : 0;
    const qint64 value = (year - 1980) * k2p20 + month * 65536 + day * 2048 + hour * 64 + minute;
    if (value > std::numeric_limits<qint32>::max() || value < std::numeric_limits<qint32>::min())
        throw std::overflow_error("Fingerprint1: date out of range");
    return qint32(value);
}

QDateTime ClFingerprint::UnpackFingerprint1(qint32 fp1)
{
    const qint64 year = (fp1 >> 20) + 1980;
    const qint64 month = (fp1 & 0xF0000) >> 16;
    const qint64 day = (fp1 & 0xF800) >> 11;
    // A shift, not a division: dividing a negative value (before 1980) truncates toward zero
    // and would give the hour one too late whenever the minute field is not zero.
    const qint64 hour = (fp1 >> 6) & 31;
    const qint64 minute = fp1 & 63;
    // Month 0 is December of the year before, day 0 the last day of the month before; hours
    // and minutes beyond their range carry into the next day.
    const qint64 totalMinutes = hour * 60 + minute;
    const QDate date = DateSerial(int(year), int(month), int(day)).addDays(totalMinutes / 1440);
    const int rest = int(totalMinutes % 1440);
    return QDateTime(date, QTime(rest / 60, rest % 60));
}

qint32 ClFingerprint::PackFingerprint2(qint32 creatorId, qint32 serial)
{
    const qint32 magnitude = (creatorId & kCreatorLowMask) * qint32(k2p20) + (serial & kSerialMask);
    return creatorId > 2047 ? -magnitude : magnitude;
}

qint32 ClFingerprint::CreatorOf(qint32 fp2)
{
    const qint64 m = std::llabs(qint64(fp2));
    qint32 creator = qint32((m / k2p20) & kCreatorLowMask);
    if (fp2 < 0)
        creator += 2048;
    return creator;
}

qint32 ClFingerprint::SerialOf(qint32 fp2)
{
    return qint32(std::llabs(qint64(fp2)) & kSerialMask);
}

qint32 ClFingerprint::CreatorIdOfName(const QString &userName, bool noMask)
{
    qint64 sum = 0;
    for (qsizetype i = 0; i < userName.size(); ++i)
        sum += qint64(i + 1) * codepage::toAnsiByteBestFit(userName.at(i).toUpper());
    const qint32 id = qint32(quint32(sum));
    return noMask ? id : id & 0xFFF;
}

QString ClFingerprint::GeneralDateText(const QDateTime &value)
{
    const QString date = ShortDateText(value.date());
    if (value.time() == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + value.time().toString(QStringLiteral("HH:mm:ss"));
}

// --- conversion between packed and unpacked values -----------------------------------------

void ClFingerprint::Convert2Bin()
{
    unpackDate();
    m_fp1 = PackFingerprint1(m_date, m_time);
    m_fp2 = PackFingerprint2(m_creatorId, m_serial);
}

void ClFingerprint::Convert2Data()
{
    // The date waits until it is asked for: making a local date-time reads the time zone, and
    // most loaded records never show theirs.
    m_datePending = true;
    m_creatorId = CreatorOf(m_fp2);
    m_serial = SerialOf(m_fp2);
    if (m_fp1 == 0 && m_fp2 == 0)
        m_set = false;
}

void ClFingerprint::unpackDate()
{
    if (!m_datePending)
        return;
    m_datePending = false;
    const QDateTime datum = UnpackFingerprint1(m_fp1);
    m_date = datum.date();
    m_time = datum.time();
}

// --- properties ----------------------------------------------------------------------------

void ClFingerprint::ensure()
{
    if (!m_set)
        NewFingerprint();
}

qint32 ClFingerprint::FP1()
{
    ensure();
    return m_fp1;
}

qint32 ClFingerprint::FP2()
{
    ensure();
    return m_fp2;
}

qint32 ClFingerprint::CreatorID()
{
    ensure();
    return m_creatorId;
}

QDateTime ClFingerprint::Datum()
{
    ensure();
    unpackDate();
    return QDateTime(m_date, m_time);
}

qint32 ClFingerprint::Serial()
{
    ensure();
    return m_serial;
}

void ClFingerprint::setFP1(qint32 value)
{
    m_set = true;
    m_fp1 = value;
    Convert2Data();
}

void ClFingerprint::setFP2(qint32 value)
{
    m_set = true;
    m_fp2 = value;
    Convert2Data();
}

void ClFingerprint::SetFPBin(qint32 fp1, qint32 fp2)
{
    m_fp1 = fp1;
    m_fp2 = fp2;
    m_set = fp1 != 0 && fp2 != 0;
    const bool set = m_set;
    Convert2Data();
    m_set = set;
}

void ClFingerprint::setCreatorID(qint32 value)
{
    m_set = true;
    m_creatorId = value;
    Convert2Bin();
}

void ClFingerprint::setDatum(const QDateTime &value)
{
    // Pack first so that a date that cannot be packed leaves the object unchanged.
    PackFingerprint1(value.date(), value.time());
    m_set = true;
    m_date = value.date();
    m_time = value.time();
    m_datePending = false;
    Convert2Bin();
}

void ClFingerprint::setSerial(qint32 value)
{
    m_set = true;
    m_serial = value & kSerialMask;
    if (m_serial == 0) {
        SerialInit();
        persistAdvance();
        m_serial = counter();
    }
    Convert2Bin();
}

// --- serial counter ------------------------------------------------------------------------

void ClFingerprint::SerialInit()
{
    if (counter() != 0)
        return;
    // Seeded from the time of day as a fraction of a day rounded to the nearest whole day,
    // times 10000 (-5000 .. 5000).
    const QTime now = Clock::Now().time();
    double fraction = now.msecsSinceStartOfDay() / 86400000.0;
    if (fraction >= 0.5)
        fraction -= 1.0;
    std::mt19937 generator(quint32(qint32(std::lround(fraction * 10000))));
    const double random = std::uniform_real_distribution<double>(0.0, 1.0)(generator);
    counter() = qint32(std::lround(random * kSerialMask));
}

qint32 ClFingerprint::SerialInc()
{
    return advanceCounter();
}

void ClFingerprint::SerialNew()
{
    m_serial = SerialInc();
    Convert2Bin();
}

// --- creating and stamping -----------------------------------------------------------------

void ClFingerprint::NewFingerprint()
{
    if (m_set)
        return;
    m_set = true;
    const QDateTime now = Clock::Now();
    m_date = now.date();
    m_time = now.time();
    m_datePending = false;
    m_serial = advanceCounter();
    m_creatorId = GetFingerprintAktCreator(QString(), false) & kCreatorLowMask;
    Convert2Bin();
}

void ClFingerprint::Initialize()
{
    m_set = false;
    NewFingerprint();
}

void ClFingerprint::Update()
{
    if (!m_set || m_creatorId == 0 || m_serial == 0) {
        m_set = false;
        NewFingerprint();
    }
    m_set = true;
    const QDateTime now = Clock::Now();
    m_date = now.date();
    m_time = now.time();
    m_datePending = false;
    Convert2Bin();
}

void ClFingerprint::UpdateFingerprint(const QString &userName, const QDateTime &date)
{
    if (m_fp1 == 0 && m_fp2 == 0)
        m_set = false;
    NewFingerprint();
    const QDateTime stamp = isDayZero(date) ? Clock::Now() : date;
    PackFingerprint1(stamp.date(), stamp.time());
    m_date = stamp.date();
    m_time = stamp.time();
    m_datePending = false;
    if (!userName.isEmpty())
        m_creatorId = GetFingerprintAktCreator(userName, false);
    Convert2Bin();
}

// --- comparison ----------------------------------------------------------------------------

qint32 ClFingerprint::CompareFingerprint(qint32 otherFP1, qint32 otherFP2) const
{
    const qint32 a1 = m_fp1;
    const qint32 a2 = m_fp2;
    if (a1 == otherFP1 && a2 == otherFP2)
        return 0;
    const qint32 m = a2 == otherFP2 ? 1 : 2;
    qint32 result = a1 > otherFP1 ? m : (a1 < otherFP1 ? -m : 0);
    if (a1 == 0 && otherFP2 != 0)
        result = m;
    if (otherFP1 == 0 && a1 != 0)
        result = -m;
    return result;
}

// --- user and creator ----------------------------------------------------------------------

QString ClFingerprint::GetWinuserid()
{
    if (m_winUser.isEmpty()) {
        QString name = appContext().WindowsUserName.left(63);
        const qsizetype nul = name.indexOf(QChar(0));
        if (nul >= 0)
            name.truncate(nul);
        for (QChar &c : name)
            c = c.toUpper();
        m_winUser = name;
    }
    return m_winUser;
}

qint32 ClFingerprint::GetFingerprintAktCreator(const QString &userName, bool noMask)
{
    if (!userName.isEmpty())
        return CreatorIdOfName(userName, noMask);
    if (m_creatorCache != 0)
        return m_creatorCache;
    m_creatorCache = CreatorIdOfName(GetWinuserid(), noMask);
    return m_creatorCache;
}

// --- texts ---------------------------------------------------------------------------------

QString ClFingerprint::FingerprintInfo(bool multiLine)
{
    if (m_creatorId == 0 && m_serial == 0)
        return QStringLiteral("Diese Daten verfügen über keinen Fingerprint.");
    const QString separator = multiLine ? QStringLiteral("\r\n") : QStringLiteral(" ");
    QString text = multiLine ? QStringLiteral("Fingerprint-Information:") + separator
            + QStringLiteral("Letzte Bearbeitung am: ")
                             : QStringLiteral("Fingerprint: ");
    unpackDate();
    text += GeneralDateText(QDateTime(m_date, m_time));
    // "000,000": at least six digits, grouped by thousands.
    const QChar group = QLocale().groupSeparator().at(0);
    QString digits = QString::number(m_serial).rightJustified(6, QLatin1Char('0'));
    for (qsizetype pos = digits.size() - 3; pos > 0; pos -= 3)
        digits.insert(pos, group);
    text += QStringLiteral(" (Serial ") + digits + QStringLiteral(").");
    text += separator + QStringLiteral("Der Ersteller ist ");
    if (m_creatorId != GetFingerprintAktCreator(QString(), false))
        text += QStringLiteral("nicht ");
    text += QStringLiteral("der aktuelle Anwender.");
    return text;
}

QString ClFingerprint::FingerprintInfoText()
{
    return FingerprintInfo(false);
}

QString ClFingerprint::FingerprintInfoTextCRLF()
{
    return FingerprintInfo(true);
}

QString ClFingerprint::InfotextAndSource(qint32 source, const QDateTime &importDate)
{
    const QString first = m_fp2 != 0 ? FingerprintInfoText() : QString();
    QString sentence;
    if (source == 0) {
        sentence = QStringLiteral("Das Rezept gehört zum Lieferset");
    } else if (source == 1) {
        sentence = QStringLiteral("Das Rezept wurde mit Tellaron manuell erfasst");
    } else {
        static const char *const names[] = {"MealMaster-Text", "MealMaster-DB", "MasterCook",
            "Calcmenu", "CookML", "Generischer Rezeptimport", "Tellaron Kochbuchimport"};
        const QString name
            = source >= 2 && source <= 8 ? QString::fromUtf8(names[source - 2]) : QString();
        sentence = QStringLiteral("Das Rezept wurde am ") + GeneralDateText(importDate)
            + QStringLiteral(" via ") + name + QStringLiteral(" importiert");
    }
    return first + QStringLiteral("\r\n") + sentence;
}

QString ClFingerprint::GetRID() const
{
    return QString::number(m_fp1) + QLatin1Char(',') + QString::number(m_fp2);
}

void ClFingerprint::RIDZerlegen(const QString &recordId)
{
    QString list = recordId;
    const qsizetype point = list.indexOf(QLatin1Char('.'));
    if (point >= 0)
        list[point] = QLatin1Char(',');
    m_set = true;
    // A value that is no number, or one beyond 32 bits, counts as 0.
    const auto next = [&list] {
        const double value
            = std::nearbyint(Val(GetToken(list, QStringLiteral(","), true).toString()));
        return std::fabs(value) <= 2147483647.0 ? qint32(value) : 0;
    };
    m_fp1 = next();
    m_fp2 = next();
}
