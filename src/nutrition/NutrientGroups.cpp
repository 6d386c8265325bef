#include "nutrition/NutrientGroups.h"

#include "common/CsvRecords.h"
#include "database/NutrientColumns.h"

#include <QFile>
#include <QHash>
#include <QStringList>
#include <algorithm>

namespace nutrition {

namespace {

struct GroupList {
    QHash<QString, int> rankOfKey;
    QHash<QString, QString> codeOfKey;
    QStringList german;
    QStringList english;
    int other = -1; // the list's group of other components
};

QString firstGroup(const QString &groups)
{
    return groups.section(QStringLiteral("; "), 0, 0).trimmed();
}

GroupList readGroups()
{
    GroupList list;
    QFile file(QStringLiteral(":/init/components.csv"));
    if (!file.open(QIODevice::ReadOnly))
        return list;
    const QString text = QString::fromUtf8(file.readAll());
    qsizetype pos = 0;
    const QStringList header = ReadCsvRecord(text, pos);
    const int code = int(header.indexOf(QStringLiteral("code")));
    const int de = int(header.indexOf(QStringLiteral("group_de")));
    const int en = int(header.indexOf(QStringLiteral("group_en")));
    if (code < 0 || de < 0 || en < 0)
        return list;
    while (pos < text.size()) {
        const QStringList f = ReadCsvRecord(text, pos);
        if (f.size() <= std::max({code, de, en}))
            continue;
        const QString group = firstGroup(f[de]);
        int rank = int(list.german.indexOf(group));
        if (rank < 0) {
            rank = int(list.german.size());
            list.german << group;
            list.english << firstGroup(f[en]);
        }
        const QString key = database::NutrientKeyOfComponent(f[code]).toUpper();
        list.rankOfKey.insert(key, rank);
        list.codeOfKey.insert(key, f[code].trimmed());
    }
    list.other = int(list.english.indexOf(QStringLiteral("Other components")));
    return list;
}

const GroupList &groups()
{
    static const GroupList list = readGroups();
    return list;
}

} // namespace

NutrientGroup NutrientGroupOfKey(const QString &key, bool english)
{
    const GroupList &list = groups();
    const int rank = list.rankOfKey.value(key.trimmed().toUpper(), list.other);
    if (rank < 0)
        return {int(list.german.size()), QString()};
    return {rank, english ? list.english[rank] : list.german[rank]};
}

QString ComponentCodeOfKey(const QString &key)
{
    return groups().codeOfKey.value(key.trimmed().toUpper(), key);
}

} // namespace nutrition
