#include "platform/interaction/VbFilter.h"

#include <QStringList>

namespace interaction {

QString QtFilterFromVb(const QString &vbFilter)
{
    const QStringList parts = vbFilter.split(u'|');
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        if (patterns.trimmed() == QLatin1String("*.*"))
            patterns = QStringLiteral("*");
        entries << QStringLiteral("%1 (%2)").arg(parts[i], patterns.trimmed());
    }
    return entries.join(QStringLiteral(";;"));
}

namespace {
constexpr QLatin1StringView kExecutableOnly("executable-only:");
}

QString ExecutableFilesFilter(const QString &vbFilter)
{
    return kExecutableOnly + QtFilterFromVb(vbFilter);
}

QString ExecutableFilesQtFilter(const QString &filter)
{
    return filter.startsWith(kExecutableOnly) ? filter.mid(kExecutableOnly.size()) : QString();
}

} // namespace interaction
