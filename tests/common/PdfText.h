// Reads the text of a PDF back with poppler's pdftotext; pages are separated by form feeds.
#pragma once

#include <QString>

namespace testing_support {
QString PdfText(const QString &pdfPath, bool layout = false);
// The left edge, in points, of the first word of the PDF that is exactly word; -1 when none is.
double PdfWordLeft(const QString &pdfPath, const QString &word);
// The top edge, in points from the top of its page, of the first place of the word; -1 when
// it is not there.
double PdfWordTop(const QString &pdfPath, const QString &word);
} // namespace testing_support
