// How the recipe window reads a yield typed or pasted into its yield box.
#pragma once

#include <QString>

namespace editor {

enum class YieldProblem { None, Negative, TooLarge, Fraction };

struct YieldReading {
    qint32 value = 0; // the whole number read; 0 when there is a problem
    YieldProblem problem = YieldProblem::None;
};

// Reads the number the text begins with the way the numeric text reader does: blanks anywhere
// are ignored, a point is the decimal separator (a comma ends the number), "&H" and "&O"
// introduce hexadecimal and octal numbers, and the value is rounded halves to even ("2.5"
// gives 2, "3.5" gives 4, "12,5" gives 12, "4 Personen" gives 4, "" gives 0). A negative
// number and one beyond the 32-bit range are reported as problems, and so is a fraction such as
// "1 1/2" or "½", which the reader would take as 11 or 0.
YieldReading ReadYield(const QString &text);

// The message for a refused yield.
QString YieldProblemText(YieldProblem problem, const QString &text);

} // namespace editor
