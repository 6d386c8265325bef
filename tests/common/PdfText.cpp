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

double PdfWordLeft(const QString &pdfPath, const QString &word)
{
    return PdfWordEdge(pdfPath, word, "xMin");
}

double PdfWordTop(const QString &pdfPath, const QString &word)
{
    return PdfWordEdge(pdfPath, word, "yMin");
}

} // namespace testing_support
