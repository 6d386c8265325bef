// Food codes of the German food key (T_BLS_KEY.SBLS, seven characters, always texts): the
// readable description of what positions 5 to 7 say, and the read-only food information.
#pragma once

#include <QString>
#include <QVariant>
#include <functional>

namespace dao {
class Database;
}

namespace nutrition {

// Up to three German lines joined by CR LF (processing or fat or drink kind by the code's
// group, then preparation or component kind, then weight reference); "" when nothing applies.
QString DescribeBLSCode(const QString &code);

// The food code a food reference stands for: a reference whose text starts with a number
// other than 0 is a food id (the code of that food, "" when there is none); any other is the
// code itself.
QString FoodCodeOfReference(dao::Database &db, const QVariant &reference);

// What the food information needs of the food record window; empty until that window exists.
struct FoodInfoHooks {
    // Shows the food with that code read-only and modally.
    std::function<void(const QString &code)> showFoodRecord;
};
FoodInfoHooks &foodInfoHooks();

// Opens the food record window read-only on the referenced food (ids and codes as
// FoodCodeOfReference reads them); a code shorter than 3 characters, an unknown id or no
// window yet say "Zu dieser Position gibt es keine weiteren Informationen !".
void ShowBLSInfo(dao::Database &db, const QVariant &reference);

} // namespace nutrition
