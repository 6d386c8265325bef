#include "database/OdbcSources.h"

#include <QDir>
#include <QFile>
#include <QTextStream>
#include <utility>
#include <vector>

namespace database {

namespace {

struct IniSection {
    QString name;
    std::vector<std::pair<QString, QString>> values;

    QString value(const QString &key) const
    {
        for (const auto &[k, v] : values)
            if (k.compare(key, Qt::CaseInsensitive) == 0)
                return v;
        return {};
    }
};

// The few lines of odbc.ini syntax: "[section]", "key = value", comments after ";" or "#".
std::vector<IniSection> readIni(const QString &path)
{
    std::vector<IniSection> sections;
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return sections;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            if (close > 1)
                sections.push_back({line.mid(1, close - 1).trimmed(), {}});
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0 || sections.empty())
            continue;
        sections.back().values.emplace_back(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return sections;
}

bool isSpecialSection(const QString &name)
{
    return name.compare(QStringLiteral("ODBC Data Sources"), Qt::CaseInsensitive) == 0
        || name.compare(QStringLiteral("ODBC"), Qt::CaseInsensitive) == 0;
}

QString driverName(const QString &driver, const std::vector<IniSection> &drivers)
{
    if (driver.isEmpty())
        return {};
    for (const IniSection &d : drivers)
        if (!isSpecialSection(d.name) && d.name.compare(driver, Qt::CaseInsensitive) == 0)
            return d.name;
    for (const IniSection &d : drivers)
        if (!isSpecialSection(d.name)
            && d.value(QStringLiteral("Driver")).compare(driver, Qt::CaseInsensitive) == 0)
            return d.name;
    return {};
}

} // namespace

OdbcFiles DefaultOdbcFiles()
{
    OdbcFiles files;
    QString sysDir = qEnvironmentVariable("ODBCSYSINI");
    if (sysDir.isEmpty())
        sysDir = QStringLiteral("/etc");
    files.systemIni = sysDir + QStringLiteral("/odbc.ini");
    const QString inst = qEnvironmentVariable("ODBCINSTINI");
    files.driverIni = inst.isEmpty() ? sysDir + QStringLiteral("/odbcinst.ini")
        : QDir::isAbsolutePath(inst) ? inst
                                     : sysDir + u'/' + inst;
    files.userIni = qEnvironmentVariable("ODBCINI");
    if (files.userIni.isEmpty())
        files.userIni = QDir::homePath() + QStringLiteral("/.odbc.ini");
    return files;
}

QList<OdbcDataSource> ListOdbcDataSources(const OdbcFiles &files)
{
    const std::vector<IniSection> drivers = readIni(files.driverIni);
    QList<OdbcDataSource> out;
    for (const bool user : {true, false}) {
        for (const IniSection &s : readIni(user ? files.userIni : files.systemIni)) {
            if (isSpecialSection(s.name))
                continue;
            out.append({s.name, driverName(s.value(QStringLiteral("Driver")), drivers), user});
        }
    }
    return out;
}

QList<QPair<QString, QString>> OdbcDataSourceSettings(const QString &name, const OdbcFiles &files)
{
    const std::vector<IniSection> drivers = readIni(files.driverIni);
    for (const bool user : {true, false}) {
        for (const IniSection &s : readIni(user ? files.userIni : files.systemIni)) {
            if (isSpecialSection(s.name) || s.name.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            QList<QPair<QString, QString>> out;
            const QString driver = s.value(QStringLiteral("Driver"));
            const QString installed = driverName(driver, drivers);
            QString library = driver;
            for (const IniSection &d : drivers) {
                if (d.name == installed)
                    library = d.value(QStringLiteral("Driver"));
            }
            for (const auto &[k, v] : s.values) {
                if (k.compare(QStringLiteral("Driver"), Qt::CaseInsensitive) != 0)
                    out.append({k, v});
            }
            out.append({QStringLiteral("Driver"), installed.isEmpty() ? driver : installed});
            out.append({QStringLiteral("DriverLibrary"), library});
            return out;
        }
    }
    return {};
}

QString OdbcListEntry(const OdbcDataSource &source)
{
    return (source.user ? QStringLiteral("US: ") : QStringLiteral("WS: ")) + source.name
        + QStringLiteral(" [") + source.driver + u']';
}

QString OdbcNameFromEntry(const QString &entry)
{
    QString name = entry.mid(4);
    const qsizetype bracket = name.indexOf(QStringLiteral(" ["));
    if (bracket >= 0)
        name.truncate(bracket);
    return name;
}

} // namespace database
