#include "database/BaseDataText.h"

#include "common/TextHelpers.h"
#include "database/WorkSchema.h"
#include "platform/codepage/CodePage.h"

#include <QLocale>
#include <cmath>

namespace database::basedata {

namespace {

const QDate kDayZero(1899, 12, 30);

bool isNumberType(int type)
{
    switch (type) {
    case jetByte:
    case jetInteger:
    case jetLong:
    case jetCurrency:
    case jetSingle:
    case jetDouble:
        return true;
    default:
        return false;
    }
}

QString plainNumber(double value)
{
    // Fixed notation with the fewest digits that read back to the same value.
    QString s = QLocale::c().toString(value, 'f', QLocale::FloatingPointShortest);
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

// A field that starts like a number (blanks skipped).
bool hasLeadingNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    const QChar c = t[0];
    return (c.isDigit() && c.unicode() < 128) || c == u'-' || c == u'+' || c == u'.';
}

} // namespace

QString HeaderLine()
{
    return QStringLiteral("VERSION\tProgVer\tDATE");
}

QString VersionLine(const QString &programVersion, const QDate &date)
{
    // One fixed date form, whatever the system's language.
    return QStringLiteral("VERSION\t") + programVersion + u'\t'
        + date.toString(QStringLiteral("yyyy-MM-dd"));
}

QStringList ExportTables(int areaMask)
{
    QStringList tables;
    if (areaMask & 1)
        tables << QStringLiteral("T_CAT_TYPE") << QStringLiteral("T_CAT");
    if (areaMask & 2)
        tables << QStringLiteral("T_UNIT") << QStringLiteral("T_REZ_KOPFEINHEIT");
    if (areaMask & 4) {
        tables << QStringLiteral("T_BLS_DAT") << QStringLiteral("T_BLS_FDESC")
               << QStringLiteral("T_BLS_INFO") << QStringLiteral("T_BLS_KEY")
               << QStringLiteral("T_BLS_TREE");
    }
    if (areaMask & 504)
        tables << QStringLiteral("T_INFO_KEY") << QStringLiteral("T_LEXIKON");
    if (areaMask & 64)
        tables << QStringLiteral("T_GERAET");
    return tables;
}

bool IsBaseDataTable(const QString &table)
{
    return ExportTables(areaAll).contains(table.trimmed(), Qt::CaseInsensitive);
}

QString FormatExportValue(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 32 || u == u'"' || u == u'\\')
            out += u'\\' + QStringLiteral("%1").arg(int(u), 3, 10, QLatin1Char('0'));
        else
            out += c;
    }
    out += u'"';
    return out;
}

QString UnescapeImportValue(const QString &text)
{
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] != u'\\') {
            out += text[i++];
            continue;
        }
        // The three characters after the backslash, read by their leading digits.
        const QString code = text.mid(i + 1, 3);
        int value = 0;
        for (QChar c : code) {
            if (!c.isDigit() || c.unicode() >= 128)
                break;
            value = value * 10 + c.digitValue();
        }
        out += FromAnsi(QByteArray(1, char(value & 0xFF)));
        i += 1 + code.size();
    }
    return out;
}

QStringList SplitFields(const QString &line)
{
    QStringList fields;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (true) {
        QString field;
        if (i < n && line[i] == u'"') {
            field = QStringLiteral("");
            ++i;
            while (i < n) {
                if (line[i] == u'"') {
                    if (i + 1 < n && line[i + 1] == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
            // Anything between the closing quote and the next TAB is not part of the value.
            while (i < n && line[i] != u'\t')
                ++i;
        } else {
            const qsizetype tab = line.indexOf(u'\t', i);
            const qsizetype end = tab < 0 ? n : tab;
            // An empty unquoted field stays a null text: it stands for Null.
            if (end > i)
                field = line.mid(i, end - i);
            i = end;
        }
        fields << field;
        if (i >= n)
            break;
        ++i; // the TAB
    }
    return fields;
}

QStringList SplitLines(const QString &content)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = content.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (content[i] == u'\r' || content[i] == u'\n') {
            lines << content.mid(start, i - start);
            if (content[i] == u'\r' && i + 1 < n && content[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines << content.mid(start);
    return lines;
}

QString FormatValue(const QVariant &value, int jetType)
{
    const bool isNull = !value.isValid() || value.isNull();
    if (isNumberType(jetType)) {
        if (isNull)
            return QString();
        if (jetType == jetCurrency) {
            const double v = std::round(value.toDouble() * 10000.0) / 10000.0;
            return plainNumber(v);
        }
        if (jetType == jetSingle || jetType == jetDouble)
            return plainNumber(value.toDouble());
        return QString::number(value.toLongLong());
    }
    switch (jetType) {
    case jetBoolean:
        if (isNull)
            return QString();
        // One fixed form whatever the system's language.
        return value.toLongLong() != 0 || value.toBool() ? QStringLiteral("True")
                                                         : QStringLiteral("False");
    case jetText:
        // Null is an empty field, the empty text two double quotes.
        return isNull ? QString() : FormatExportValue(value.toString());
    case jetDate:
        if (isNull)
            return QString();
        return QString::number(DayNumber(value.toDateTime()));
    case jetLongBinary: {
        if (isNull)
            return QString();
        const QByteArray bytes = value.toByteArray();
        return u'"' + QString::fromLatin1(bytes.toBase64()) + u'"';
    }
    default: {
        if (isNull)
            return QString();
        const QByteArray bytes = ToAnsi(value.toString());
        return u'"' + QString::fromLatin1(bytes.toBase64()) + u'"';
    }
    }
}

std::optional<QVariant> ParseValue(
    const QString &field, int jetType, bool allowZeroLength, bool required)
{
    // An empty unquoted field is Null for the column types whose empty value is quoted.
    const bool quotedType = !isNumberType(jetType) && jetType != jetBoolean && jetType != jetDate;
    if (quotedType && field.isNull() && !required)
        return QVariant();
    // An empty number field is a Null: the column keeps its default (0 for most columns; Null
    // for the nutrient values, whose unknown values must not turn into 0).
    if (isNumberType(jetType) && field.trimmed().isEmpty() && !required)
        return std::nullopt;
    if (isNumberType(jetType)) {
        const double v = Val(field);
        switch (jetType) {
        case jetCurrency:
            return QVariant(std::round(v * 10000.0) / 10000.0);
        case jetSingle:
        case jetDouble:
            return QVariant(v);
        default:
            return QVariant(qint64(std::nearbyint(v)));
        }
    }
    switch (jetType) {
    case jetBoolean: {
        const QString upper = field.trimmed().toUpper();
        const bool truth
            = upper == QLatin1String("TRUE") || upper == QLatin1String("WAHR") || Val(field) != 0;
        return QVariant(truth);
    }
    case jetText: {
        const QString text = UnescapeImportValue(field);
        if (text.isEmpty() && !allowZeroLength)
            return QVariant(QStringLiteral(" "));
        return QVariant(text);
    }
    case jetDate:
        if (!hasLeadingNumber(field))
            return std::nullopt;
        return QVariant(FromDayNumber(qint64(std::nearbyint(Val(field)))));
    default: {
        const QByteArray bytes = QByteArray::fromBase64(field.trimmed().toLatin1());
        if (bytes.isEmpty()) {
            if (!allowZeroLength)
                return QVariant();
            return jetType == jetLongBinary ? QVariant(QByteArray("")) : QVariant(QString(""));
        }
        if (jetType == jetLongBinary)
            return QVariant(bytes);
        return QVariant(FromAnsi(bytes));
    }
    }
}

QByteArray ToAnsi(const QString &text, bool *lossless)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    bool all = true;
    for (QChar c : text) {
        int b = codepage::toAnsiByte(c);
        if (b < 0) {
            all = false;
            b = codepage::toAnsiByteBestFit(c);
        }
        bytes.append(char(b));
    }
    if (lossless)
        *lossless = all;
    return bytes;
}

QString FromAnsi(const QByteArray &bytes)
{
    return codepage::fromAnsi(bytes);
}

qint64 DayNumber(const QDateTime &dateTime)
{
    qint64 days = kDayZero.daysTo(dateTime.date());
    if (dateTime.time().isValid() && dateTime.time().msecsSinceStartOfDay() >= 12 * 3600 * 1000)
        ++days;
    return days;
}

QDateTime FromDayNumber(qint64 days)
{
    return QDateTime(kDayZero.addDays(days), QTime(0, 0));
}

} // namespace database::basedata
