#include "database/SchemaVersion.h"

#include <QStringList>

namespace database {

QString FormatVersionText(qint32 major, qint32 minor, qint32 build)
{
    return QStringLiteral("%1.%2.%3")
        .arg(major, 3, 10, QLatin1Char('0'))
        .arg(minor, 2, 10, QLatin1Char('0'))
        .arg(build, 3, 10, QLatin1Char('0'));
}

VersionParts SplitVersionText(const QString &version)
{
    VersionParts p;
    p.major = version.mid(0, 3).toInt();
    p.minor = version.mid(4, 2).toInt();
    p.build = version.right(3).toInt();
    return p;
}

namespace {
QString g_programVersion;
}

void SetProgramVersionText(const QString &version)
{
    g_programVersion = version;
}

QString ProgramVersionText()
{
    if (!g_programVersion.isEmpty())
        return g_programVersion;
    const QStringList parts = QStringLiteral(TELLARON_VERSION).split(QLatin1Char('.'));
    auto part = [&](int i) { return i < parts.size() ? parts[i].toInt() : 0; };
    return FormatVersionText(part(0), part(1), part(2));
}

QString ViewVersion(const QString &version)
{
    // The leading digits and the first point form a number shown with two decimals.
    qsizetype end = 0;
    bool point = false;
    while (end < version.size()) {
        const QChar c = version[end];
        if (c.isDigit()) {
            ++end;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
            ++end;
        } else {
            break;
        }
    }
    const double number = version.left(end).toDouble();
    return QString::number(number, 'f', 2) + QStringLiteral(" Build ")
        + QString::number(version.right(3).toInt());
}

} // namespace database
