#include "platform/interaction/VbFilter.h"

#include <QStringList>

namespace interaction {

QString QtFilterFromVb(const QString &vbFilter)
{
    // A filter in the dialogs' own form has no "|": it passes unchanged.
    if (!vbFilter.contains(u'|'))
        return vbFilter;
    const QStringList parts = vbFilter.split(u'|');
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        patterns = patterns.simplified();
        if (patterns == QLatin1String("*.*"))
            patterns = QStringLiteral("*");
        // A name that shows its patterns already ("RTF (*.rtf)") shows them once.
        QString name = parts[i].trimmed();
        if (name.endsWith(u')') && name.contains(u'(') && name.contains(u'*'))
            name = name.left(name.lastIndexOf(u'(')).trimmed();
        entries << QStringLiteral("%1 (%2)").arg(name, patterns);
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
