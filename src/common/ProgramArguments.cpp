#include "common/ProgramArguments.h"

#include "common/AppContext.h"

namespace {

QStringList &arguments()
{
    static QStringList list;
    return list;
}

} // namespace

void SetProgramArguments(const QStringList &list)
{
    arguments() = list;
    appContext().CommandLine = list.join(u' ');
}

const QStringList &ProgramArguments()
{
    return arguments();
}

std::optional<QStringList> ArgumentsAfterSwitch(const QStringList &list, const QString &switchName)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].trimmed().compare(switchName, Qt::CaseInsensitive) == 0)
            return list.mid(i + 1);
    }
    return std::nullopt;
}
