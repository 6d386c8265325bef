// What the base-data export dialog decides without a window: the masks of the chosen areas
// and the file name of the export.
#pragma once

#include <QString>
#include <array>

namespace exchange {

// The type boxes 0 to 2 belong to the base-data area, 3 to 8 to the lexicon area; only boxes
// of a checked area count.
qint32 BaseDataTypeMask(bool baseDataArea, bool lexiconArea, const std::array<bool, 9> &types);
// The food criteria; none checked means all eight.
qint32 BaseDataCriteriaMask(const std::array<bool, 8> &criteria);
// A chosen path with the extension ".csv": another extension (a dot among the name's last five
// characters, not its first) is replaced, a name without one gets it appended.
QString WithCsvExtension(const QString &path);
// A bare file name (no folder in it) put into the folder; anything else unchanged.
QString CompletedWithFolder(const QString &text, const QString &folder);

} // namespace exchange
