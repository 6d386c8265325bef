// The grape shares of a wine (T_WEIN.Trauben): items of the 7-character food code of the grape
// variety and its share in tenths of a percent as three digits ("125" is 12.5 %), one after
// the other without separator. A full share of 100 % is written "1000": the reader takes that
// fourth digit (codes start with a letter, so a digit after the three can only belong to the
// share), and the three-digit items of other shares as they always were.
#pragma once

#include "common/Currency.h"

#include <QList>
#include <QString>
#include <functional>

namespace dao {
class Database;
}

namespace lexicon {

struct GrapeShare {
    QString GrapeID; // the grape variety's food code
    Currency Share; // percent
};

// The text of the shares; false with a message (and text untouched) when a code is not
// exactly 7 characters after trimming or a share lies outside 0 to 100 %.
bool WriteGrapeShares(const QList<GrapeShare> &shares, QString *text, QString *error = nullptr);

// The shares of a text; an item whose code knownCode refuses contributes nothing. A broken
// tail (too short, or no digits where the share belongs) ends the reading.
QList<GrapeShare> ReadGrapeShares(
    const QString &text, const std::function<bool(const QString &code)> &knownCode);
// Same, with the food codes of the food table.
QList<GrapeShare> ReadGrapeShares(dao::Database &db, const QString &text);

} // namespace lexicon
