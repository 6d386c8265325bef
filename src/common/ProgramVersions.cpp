#include "common/ProgramVersions.h"

#include <QList>
#include <QRegularExpression>
#include <algorithm>
#include <limits>

namespace {

QList<qulonglong> versionNumbers(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("\\d+"));
    QList<qulonglong> parts;
    auto it = number.globalMatch(text);
    while (it.hasNext()) {
        // Leading zeros carry no value; a field too long for 64 bits counts as the largest.
        const QString digits = it.next().captured();
        bool ok = false;
        const qulonglong value = digits.toULongLong(&ok);
        parts << (ok ? value : std::numeric_limits<qulonglong>::max());
    }
    return parts;
}

} // namespace

int CompareProgramVersions(const QString &a, const QString &b)
{
    const QList<qulonglong> x = versionNumbers(a);
    const QList<qulonglong> y = versionNumbers(b);
    if (x.isEmpty() || y.isEmpty())
        return QString::compare(a, b);
    for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i) {
        const qulonglong p = i < x.size() ? x[i] : 0;
        const qulonglong q = i < y.size() ? y[i] : 0;
        if (p != q)
            return p < q ? -1 : 1;
    }
    return 0;
}
