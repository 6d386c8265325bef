// Reads the text of a PDF back with poppler's pdftotext; pages are separated by form feeds.
#pragma once

#include <QList>
#include <QString>

namespace testing_support {
QString PdfText(const QString &pdfPath, bool layout = false);
// The left edge, in points, of the first word of the PDF that is exactly word; -1 when none is.
double PdfWordLeft(const QString &pdfPath, const QString &word);
// The top edge, in points from the top of its page, of the first place of the word; -1 when
// it is not there.
double PdfWordTop(const QString &pdfPath, const QString &word);

// A word of a PDF with its page (from 0) and its box in points from the page's top left.
struct PdfWord {
    int page;
    QString text;
    double yMin;
    double yMax;
};
// Every word of the PDF in the order pdftotext reads them (pdftotext -bbox).
QList<PdfWord> PdfWords(const QString &pdfPath);
// The places where the words follow each other in the PDF (one entry per place, in reading
// order), such as "Ende", "Schritt", "8.": a line printed twice is found twice.
QList<PdfWord> PdfPhrase(const QList<PdfWord> &words, const QStringList &phrase);
// What is wrong with the ends "Ende Schritt 1." to "Ende Schritt <steps>." of the steps in the
// PDF (their closing words "1." to "<steps>.", which nothing else in the printouts is): each is to
// be there once, after the one before, its bottom no lower than bottom (points from the page's
// top). Empty when all hold.
QString StepEndsOnceInOrder(const QList<PdfWord> &words, int steps, double bottom);
} // namespace testing_support
