// Ingredient amounts as cooks write them: "1 1/2", "3/4" (fractions of denominator 2 to 8)
// or plain decimal numbers, as the user chose in the options (EditFlags value 4).
#pragma once

#include "common/Currency.h"

#include <QString>

// EditFlags bit that selects decimal display of amounts.
constexpr qint32 kEditFlagDecimalQuantities = 4;

// The amount as text in the user's locale; empty for 0. Reads AppContext::EditFlags.
QString FormatQuantity(Currency amount);

// An amount rounded as a cook measures it: whole from 100 on, one decimal from 10 on, two
// below. Scaling leaves amounts such as 133.3333 g or 0.6667 pieces that nobody weighs; an
// amount that would round to 0 stays as it is.
Currency KitchenRounded(Currency amount);
// FormatQuantity of the kitchen-rounded amount ("133", "0,67", or "2/3" with fractions): how
// the amounts of a shopping list are shown, printed and exported.
QString FormatKitchenQuantity(Currency amount);

// Reads an amount typed by the user. "," and "." are both decimal separators. A text without
// a number gives 0; so do a fraction with denominator 0 and an amount beyond 10^12, which
// also set *ok to false.
Currency ParseQuantity(const QString &text, bool *ok = nullptr);
