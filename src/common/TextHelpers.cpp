#include "common/TextHelpers.h"

#include <QDir>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

QString ReplaceAll(const QString &text, const QString &find, const QString &replacement)
{
    if (find.isEmpty())
        return text;
    QString out = text;
    qsizetype at = out.indexOf(find, 0, Qt::CaseInsensitive);
    while (at >= 0) {
        out.replace(at, find.size(), replacement);
        at = out.indexOf(find, at + replacement.size(), Qt::CaseInsensitive);
    }
    return out;
}

QString CutLine(QString &text, qint16 maxLen)
{
    const QString crlf = QStringLiteral("\r\n");
    const qsizetype p = text.indexOf(crlf) + 1; // 1-based, 0 = none
    if (p == 0 && text.size() <= maxLen) {
        QString line = text;
        text.clear();
        return line;
    }
    if (p > 0 && (p <= maxLen || maxLen < 1)) {
        QString line = text.left(p - 1);
        text = text.mid(p + 1);
        return line;
    }
    static const QString breaks = QStringLiteral(" ,;/)!.-(");
    qsizetype i = maxLen < 0 ? text.size() : qMin<qsizetype>(maxLen, text.size());
    for (; i >= 1; --i) {
        if (breaks.contains(text.at(i - 1)))
            break;
    }
    if (i >= 1) {
        if (text.at(i - 1) == u'(' && i >= 2)
            --i;
        QString line = text.left(i);
        text = text.mid(i);
        return line;
    }
    if (maxLen < 2) {
        // Too narrow to hyphenate: hand out one character so callers always make progress.
        QString line = text.left(1);
        text = text.mid(1);
        return line;
    }
    QString line = text.left(maxLen - 1) + u'-';
    text = text.mid(maxLen - 1);
    return line;
}

QString ReformatParagraphMarks(const QVariant &value)
{
    QString text = value.isNull() ? QString() : value.toString();
    const bool crOnly = !text.contains(QStringLiteral("\r\n"));
    const QString brk = crOnly ? QStringLiteral("\r") : QStringLiteral("\r\n");
    qsizetype at = text.indexOf(brk);
    while (at >= 0) {
        if (QStringView(text).mid(at + brk.size()).startsWith(brk)) {
            if (crOnly) {
                text.insert(at + 1, u'\n');
                at += 3; // CR LF CR
            } else {
                at += 2 * brk.size();
            }
            // A third break right behind a paragraph mark stays as it is.
            if (QStringView(text).mid(at).startsWith(brk))
                at += brk.size();
        } else {
            text.replace(at, brk.size(), u' ');
            at += 1;
        }
        at = text.indexOf(brk, at);
    }
    return text;
}

bool IsEMailAddress(const QString &text)
{
    const qsizetype at = text.indexOf(u'@');
    if (at < 1)
        return false;
    const qsizetype dot = text.lastIndexOf(u'.');
    return dot >= at && text.size() - dot - 1 >= 2;
}

QDate DateSerial(int year, int month, int day)
{
    if (year >= 0 && year < 30)
        year += 2000;
    else if (year >= 30 && year < 100)
        year += 1900;
    // Carry whole years out of the month first, then let days run over the months.
    int y = year + (month - 1) / 12;
    int m = (month - 1) % 12;
    if (m < 0) {
        m += 12;
        --y;
    }
    const QDate first(y, m + 1, 1);
    if (!first.isValid())
        return QDate();
    return first.addDays(day - 1);
}

QString ShortDateText(const QDate &date)
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return QLocale().toString(date, format);
}

QString IsoDateToShort(const QString &text)
{
    if (text.size() != 10 || text.at(4) != u'-' || text.at(7) != u'-')
        return text;
    auto leading = [&](qsizetype from, qsizetype len) {
        int n = 0;
        for (qsizetype i = from; i < from + len && text.at(i).isDigit(); ++i)
            n = n * 10 + text.at(i).digitValue();
        return n;
    };
    const QDate date = DateSerial(leading(0, 4), leading(5, 2), leading(8, 2));
    if (!date.isValid() || date <= QDate(1899, 12, 30))
        return text;
    return ShortDateText(date);
}

qint32 WeekOfYear(const QDate &date)
{
    const QDate jan1(date.year(), 1, 1);
    const int w = jan1.dayOfWeek(); // Monday 1 .. Sunday 7
    qint32 count = w <= 4 ? 1 : 0;
    const QDate firstMonday = jan1.addDays(8 - w);
    if (date >= firstMonday)
        count += static_cast<qint32>(firstMonday.daysTo(date) / 7 + 1);
    if (count == 0)
        return WeekOfYear(QDate(date.year() - 1, 12, 31));
    return count;
}

QString AddBackslash(const QString &path)
{
    const QString p = VbTrim(path);
    if (p.isEmpty() || p.endsWith(QDir::separator()) || p.endsWith(u'\\') || p.endsWith(u'/'))
        return p;
    return p + QDir::separator();
}

void SplitPath(const QString &path, QString &fileName, QString &folder)
{
    const qsizetype at = qMax(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    if (at < 0) {
        folder.clear();
        fileName = path;
        return;
    }
    folder = path.left(at);
    fileName = path.mid(at + 1);
    if (folder.endsWith(u'\\'))
        folder.chop(1);
}

QString SqlSafeText(const QString &text, qint16 mode)
{
    QString out = text;
    switch (mode) {
    case 0:
        out.replace(u'\'', u'"');
        break;
    case 1:
        out.replace(u'"', u'\'');
        break;
    case 2: {
        // Most texts hold none of the signs: one pass tells, and the text is not copied.
        const auto isSign = [](QChar c) {
            return c == u'|' || c == u'?' || c == u'*' || c == u'%' || c == u'[' || c == u']';
        };
        if (std::any_of(text.cbegin(), text.cend(), isSign))
            out.removeIf(isSign);
        break;
    }
    default:
        break;
    }
    return out;
}

QString StripAccents(const QString &text)
{
    static const QString from = QStringLiteral("éàèûùÙÛÉÀÈêÊ");
    static const QString to = QStringLiteral("eaeuuUUEAEeE");
    QString out = text;
    for (qsizetype i = 0; i < from.size(); ++i)
        out.replace(from.at(i), to.at(i));
    return out;
}

double Val(const QString &text)
{
    QString digits;
    bool point = false;
    bool exponent = false;
    qsizetype i = 0;
    while (i < text.size() && (text.at(i) == u' ' || text.at(i) == u'\t'))
        ++i;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+'))
        digits += text.at(i++);
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u' ' || c == u'\t')
            continue; // Val skips blanks inside the number too
        if (c.isDigit() && c.unicode() < 128)
            digits += c;
        else if (c == u'.' && !point && !exponent) {
            point = true;
            digits += c;
        } else if ((c == u'e' || c == u'E') && !exponent
            && digits.contains(QRegularExpression(QStringLiteral("\\d")))) {
            exponent = true;
            QString rest = digits + u'e';
            if (i + 1 < text.size() && (text.at(i + 1) == u'-' || text.at(i + 1) == u'+'))
                rest += text.at(++i);
            if (i + 1 < text.size() && text.at(i + 1).isDigit())
                digits = rest;
            else
                break;
        } else
            break;
    }
    bool ok = false;
    const double value = digits.toDouble(&ok);
    if (ok)
        return value;
    // "12." or "-": take what is a number.
    while (!digits.isEmpty() && !ok) {
        digits.chop(1);
        const double v = digits.toDouble(&ok);
        if (ok)
            return v;
    }
    return 0.0;
}

bool IsNumeric(const QString &text)
{
    static const QRegularExpression number(
        QStringLiteral("^[ \\t]*[+-]?[ ]*(\\d[\\d.,]*|[.,]\\d[\\d]*)([eE][+-]?\\d+)?[ \\t]*$"));
    return number.match(text).hasMatch();
}

QString NumberText(double value)
{
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', 15);
}

QString VbTrim(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start) == u' ')
        ++start;
    while (end > start && text.at(end - 1) == u' ')
        --end;
    return text.mid(start, end - start);
}
