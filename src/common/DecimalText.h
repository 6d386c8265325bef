// Numbers as German windows and printouts show them.
#pragma once

#include <QString>

// Asks DecimalCommaText for the fewest decimals that read back as the same number.
constexpr int kShortestDecimals = -1;

// A number with a decimal comma, no thousands separator, no exponent and never "-0". With
// decimals >= 0 exactly that many ((12.9, 2) -> "12,90"); with kShortestDecimals the fewest
// that read back as the same number (0.00002 -> "0,00002", 1234567 -> "1234567"), for numbers
// read from a text rather than computed.
QString DecimalCommaText(double value, int decimals = kShortestDecimals);
