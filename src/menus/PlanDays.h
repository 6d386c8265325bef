// The whole day number of a plan date on the scale of a recipe's latest plan use (WPExclude):
// days since 30.12.1899, the time of day dropped. The time lock and the latest use are both
// counted with it, so their comparisons agree.
#pragma once

#include <QDateTime>

qint32 WholeDayNumber(double dayValue);
qint32 WholeDayNumber(const QDateTime &value);
