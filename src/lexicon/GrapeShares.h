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
    QString GrapeName {}; // the food's name in the wine name's language; display only
    qint32 FoodID = 0; // T_BLS_KEY id; 0 when not looked up
};

// The food-name column a grape is named from: German codes (and any unknown one) read ST,
// English STE, French STF.
QString GrapeNameColumn(qint32 nameLanguage);

// The text of the shares; false with a message (and text untouched) when a code is not
// exactly 7 characters after trimming or a share lies outside 0 to 100 %.
bool WriteGrapeShares(const QList<GrapeShare> &shares, QString *text, QString *error = nullptr);

// The shares of a text; an item whose code knownCode refuses contributes nothing. A broken
// tail (too short, or no digits where the share belongs) ends the reading.
QList<GrapeShare> ReadGrapeShares(
    const QString &text, const std::function<bool(const QString &code)> &knownCode);
// Same, with the food codes of the food table.
QList<GrapeShare> ReadGrapeShares(dao::Database &db, const QString &text);
// Same, with each grape's food id and its name in the column of the name language.
QList<GrapeShare> ReadGrapeShares(dao::Database &db, const QString &text, qint32 nameLanguage);

} // namespace lexicon
