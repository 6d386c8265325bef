// Text order in which a run of digits counts by its value: issue 2 before issue 10.
#pragma once

#include <QString>

// Below 0, 0 or above 0 as a comes before, with or after b. Runs of digits are compared by
// their value, the text between them as QString::localeAwareCompare does; texts that differ
// only in leading zeros fall back to that comparison of the whole texts.
int CompareCounting(const QString &a, const QString &b);
