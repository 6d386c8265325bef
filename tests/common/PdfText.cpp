#include "common/PdfText.h"

#include <QProcess>
#include <QRegularExpression>

namespace testing_support {

QString PdfText(const QString &pdfPath, bool layout)
{
    QProcess process;
    QStringList args;
    if (layout)
        args << QStringLiteral("-layout");
    args << pdfPath << QStringLiteral("-");
    process.start(QStringLiteral("pdftotext"), args);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("<pdftotext failed: %1>")
            .arg(QString::fromLocal8Bit(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

namespace {

// One edge of the word's first box in the PDF's text with boxes: "xMin" or "yMin".
double PdfWordEdge(const QString &pdfPath, const QString &word, const char *edge)
{
    QProcess process;
    process.start(
        QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdfPath, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return -1;
    const QRegularExpression box(QStringLiteral("<word [^>]*%1=\"([0-9.]+)\"[^>]*>%2</word>")
                                     .arg(QLatin1String(edge), QRegularExpression::escape(word)));
    const QRegularExpressionMatch m = box.match(QString::fromUtf8(process.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

} // namespace

QList<PdfWord> PdfWords(const QString &pdfPath)
{
    QProcess process;
    process.start(
        QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdfPath, QStringLiteral("-")});
    process.waitForFinished(30000);
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    static const QRegularExpression page(QStringLiteral("<page "));
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="[^"]+" yMin="([^"]+)" xMax="[^"]+" yMax="([^"]+)">([^<]*)</word>)re"));
    QList<PdfWord> words;
    int pageNo = -1;
    for (const QString &chunk : html.split(page)) {
        for (auto it = word.globalMatch(chunk); it.hasNext();) {
            const auto m = it.next();
            words.push_back(
                {pageNo, m.captured(3), m.captured(1).toDouble(), m.captured(2).toDouble()});
        }
        ++pageNo;
    }
    return words;
}

QList<PdfWord> PdfPhrase(const QList<PdfWord> &words, const QStringList &phrase)
{
    QList<PdfWord> places;
    for (qsizetype i = 0; i + phrase.size() <= words.size(); ++i) {
        bool same = true;
        for (qsizetype k = 0; k < phrase.size() && same; ++k)
            same = words[i + k].text == phrase[k];
        if (same)
            places << words[i + phrase.size() - 1];
    }
    return places;
}

QString StepEndsOnceInOrder(const QList<PdfWord> &words, int steps, double bottom)
{
    QStringList faults;
    int page = 0;
    double y = 0;
    for (int i = 1; i <= steps; ++i) {
        // The number closing the step ("N.") stands for its end: "Ende Schritt" may stay on the
        // page before, with the page's foot and the next one's head read between.
        const QList<PdfWord> found = PdfPhrase(words, {QStringLiteral("%1.").arg(i)});
        if (found.size() != 1) {
            faults << QStringLiteral("Ende Schritt %1 %2 times").arg(i).arg(found.size());
            continue;
        }
        const PdfWord &at = found.first();
        if (at.page < page || (at.page == page && at.yMin <= y))
            faults << QStringLiteral("Ende Schritt %1 before the step above").arg(i);
        if (at.yMax > bottom + 0.5)
            faults << QStringLiteral("Ende Schritt %1 below the text at %2").arg(i).arg(at.yMax);
        page = at.page;
        y = at.yMin;
    }
    return faults.join(QStringLiteral("; "));
}

double PdfWordLeft(const QString &pdfPath, const QString &word)
{
    return PdfWordEdge(pdfPath, word, "xMin");
}

double PdfWordTop(const QString &pdfPath, const QString &word)
{
    return PdfWordEdge(pdfPath, word, "yMin");
}

} // namespace testing_support
