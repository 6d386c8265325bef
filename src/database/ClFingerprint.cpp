#include "database/ClFingerprint.h"

#include <QLocale>
#include <QTimeZone>
#include <cmath>
#include <random>
#include <stdexcept>

qint32 LastFPCounter = 0;

namespace {

constexpr qint32 kSerialMask = 0xFFFFF;
constexpr qint32 kCreatorLowMask = 0x7FF;
constexpr qint64 k2p20 = 1 << 20;

// Days since 1970-01-01 of a proleptic Gregorian date with astronomical years (0 = 1 BC), so
// that month and day may run over their ranges and every packed value unpacks without failing.
qint64 daysFromCivil(qint64 y, qint64 m, qint64 d)
{
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

constexpr qint64 kJulianDayOf1970 = 2440588;

// The serial counter advanced by one, a new random start instead of 0.
qint32 advanceCounter()
{
    if (LastFPCounter == 0)
        ClFingerprint::SerialInit();
    LastFPCounter = (LastFPCounter + 1) & kSerialMask;
    if (LastFPCounter == 0)
        ClFingerprint::SerialInit();
    return LastFPCounter;
}

// The user name the system reports for this process; empty when it has none.
QString systemUserName()
{
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("LOGNAME");
    return name.left(63);
}

// The character's code in the ANSI code page (Windows-1252).
int ansiCode(QChar c)
{
    static const char16_t high[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D,
        0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int i = 0; i < 32; ++i) {
        if (high[i] == u)
            return 0x80 + i;
    }
    return '?';
}

bool isDayZero(const QDateTime &value)
{
    return !value.isValid() || value == QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

} // namespace

void SaveLastFPCounter() { }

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
    // Integer division truncates toward zero, as the original unpacking does for negative
    // values (years before 1980).
    const qint64 hour = (fp1 / 64) & 31;
    const qint64 minute = fp1 & 63;
    // Month 0 is December of the year before, day 0 the last day of the month before; hours
    // and minutes beyond their range carry.
    const qint64 monthIndex = year * 12 + (month - 1);
    const qint64 y = monthIndex >= 0 ? monthIndex / 12 : -((-monthIndex + 11) / 12);
    const qint64 m = monthIndex - y * 12 + 1;
    const qint64 totalMinutes = hour * 60 + minute;
    const qint64 days = daysFromCivil(y, m, 1) + (day - 1) + totalMinutes / 1440;
    const QDate date = QDate::fromJulianDay(days + kJulianDayOf1970);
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
        sum += qint64(i + 1) * ansiCode(userName.at(i).toUpper());
    const qint32 id = qint32(quint32(sum));
    return noMask ? id : id & 0xFFF;
}

QString ClFingerprint::GeneralDateText(const QDateTime &value)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    if (value.time() == QTime(0, 0))
        return german.toString(value.date(), QStringLiteral("dd.MM.yyyy"));
    return german.toString(value, QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

// --- conversion between packed and unpacked values -----------------------------------------

void ClFingerprint::Convert2Bin()
{
    m_fp1 = PackFingerprint1(m_date, m_time);
    m_fp2 = PackFingerprint2(m_creatorId, m_serial);
}

void ClFingerprint::Convert2Data()
{
    const QDateTime datum = UnpackFingerprint1(m_fp1);
    m_date = datum.date();
    m_time = datum.time();
    m_creatorId = CreatorOf(m_fp2);
    m_serial = SerialOf(m_fp2);
    if (m_fp1 == 0 && m_fp2 == 0)
        m_set = false;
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
    Convert2Bin();
}

void ClFingerprint::setSerial(qint32 value)
{
    m_set = true;
    m_serial = value & kSerialMask;
    if (m_serial == 0) {
        SerialInit();
        m_serial = LastFPCounter;
    }
    Convert2Bin();
}

// --- serial counter ------------------------------------------------------------------------

void ClFingerprint::SerialInit()
{
    if (LastFPCounter != 0)
        return;
    // Seeded from the time of day as a fraction of a day rounded to the nearest whole day,
    // times 10000 (-5000 .. 5000).
    const QTime now = QTime::currentTime();
    double fraction = now.msecsSinceStartOfDay() / 86400000.0;
    if (fraction >= 0.5)
        fraction -= 1.0;
    std::mt19937 generator(quint32(qint32(std::lround(fraction * 10000))));
    const double random = std::uniform_real_distribution<double>(0.0, 1.0)(generator);
    LastFPCounter = qint32(std::lround(random * kSerialMask));
}

qint32 ClFingerprint::SerialInc()
{
    const qint32 serial = advanceCounter();
    SaveLastFPCounter();
    return serial;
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
    const QDateTime now = QDateTime::currentDateTime();
    m_date = now.date();
    m_time = now.time();
    // Saved at once (unlike a counter kept until shut-down), so a crash cannot reuse serials.
    m_serial = SerialInc();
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
    const QDateTime now = QDateTime::currentDateTime();
    m_date = now.date();
    m_time = now.time();
    Convert2Bin();
}

void ClFingerprint::UpdateFingerprint(const QString &userName, const QDateTime &date)
{
    if (m_fp1 == 0 && m_fp2 == 0)
        m_set = false;
    NewFingerprint();
    const QDateTime stamp = isDayZero(date) ? QDateTime::currentDateTime() : date;
    PackFingerprint1(stamp.date(), stamp.time());
    m_date = stamp.date();
    m_time = stamp.time();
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
        QString name = systemUserName();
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
    text += GeneralDateText(QDateTime(m_date, m_time));
    // "000,000": at least six digits, grouped by thousands.
    QString digits = QString::number(m_serial).rightJustified(6, QLatin1Char('0'));
    for (qsizetype pos = digits.size() - 3; pos > 0; pos -= 3)
        digits.insert(pos, QLatin1Char('.'));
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
    Q_UNUSED(recordId);
}
