// The rights of the logged-in user: the bits of T_USER.Flags and the one test every window
// makes before it offers a function.
#pragma once

#include <QString>

struct CurrentUser;

// Bit value 2 to the power of the right's number.
namespace rights {
inline constexpr qint32 Supervisor = 1;
inline constexpr qint32 Categories = 2;
inline constexpr qint32 Cookbooks = 4;
inline constexpr qint32 Units = 8;
inline constexpr qint32 Lexicon = 16;
inline constexpr qint32 NewRecipes = 32;
inline constexpr qint32 ChangeRecipes = 64;
inline constexpr qint32 PrintRecipes = 128;
inline constexpr qint32 ExportRecipes = 256;
inline constexpr qint32 ChangePassword = 512;
inline constexpr qint32 EditWeeklyPlans = 1024;
inline constexpr qint32 ApproveWeeklyPlans = 2048;
} // namespace rights

// True while nobody is logged in, for a supervisor, and when the user holds any of the bits.
bool hasRight(bool loggedIn, qint32 userFlags, qint32 bits);
bool hasRight(const CurrentUser &user, qint32 bits);
// The user logged in now (programGlobals().User).
bool hasRight(qint32 bits);

// The one message of a refused function.
QString MissingRightText();
void TellMissingRight();
// hasRight for the user logged in now; when it fails, the user is told so.
bool CheckRight(qint32 bits);
