// The tooltip of a command whose window comes with a later version of the program.
#pragma once

#include <QString>

inline QString NotAvailableText()
{
    return QStringLiteral("In dieser Version noch nicht verfügbar");
}
