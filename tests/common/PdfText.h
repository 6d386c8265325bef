// Reads the text of a PDF back with poppler's pdftotext; pages are separated by form feeds.
#pragma once

#include <QString>

namespace testing_support {
QString PdfText(const QString &pdfPath, bool layout = false);
}
