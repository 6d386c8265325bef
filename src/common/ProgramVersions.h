// Program versions compared by their numbers, field by field and of any length.
#pragma once

#include <QString>

// Compares two program titles or version texts by their version numbers ("v2.9.100" is older
// than "v2.10.134", "2.10.134.1" newer than "2.10.134"); texts without numbers compare as text.
// Negative, 0 or positive.
int CompareProgramVersions(const QString &a, const QString &b);
