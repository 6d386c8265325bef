#include "exchange/BaseDataExportChoice.h"

#include <QDir>
#include <algorithm>

namespace exchange {

qint32 BaseDataTypeMask(bool baseDataArea, bool lexiconArea, const std::array<bool, 9> &types)
{
    qint32 mask = 0;
    for (int i = 0; i < 9; ++i)
        if (types[i] && (i < 3 ? baseDataArea : lexiconArea))
            mask |= qint32(1) << i;
    return mask;
}

qint32 BaseDataCriteriaMask(const std::array<bool, 8> &criteria)
{
    qint32 mask = 0;
    for (int i = 0; i < 8; ++i)
        if (criteria[i])
            mask |= qint32(1) << i;
    return mask == 0 ? 255 : mask;
}

QString WithCsvExtension(const QString &path)
{
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    const QString folder = path.left(slash + 1);
    QString name = path.mid(slash + 1);
    qsizetype dot = -1;
    for (qsizetype i = name.size() - 1; i >= 1 && i >= name.size() - 5; --i) {
        if (name.at(i) == u'.') {
            dot = i;
            break;
        }
    }
    if (dot < 0)
        name += QStringLiteral(".csv");
    else if (name.mid(dot).toLower() != u".csv")
        name = name.left(dot) + QStringLiteral(".csv");
    return folder + name;
}

QString CompletedWithFolder(const QString &text, const QString &folder)
{
    if (text.isEmpty() || text.contains(u'/') || text.contains(u'\\') || folder.isEmpty())
        return text;
    return QDir::toNativeSeparators(QDir(folder).filePath(text));
}

} // namespace exchange
