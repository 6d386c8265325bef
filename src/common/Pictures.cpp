#include "common/Pictures.h"
#include "platform/codepage/CodePage.h"
#include "platform/interaction/Interaction.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <cmath>

namespace {
// Whole numbers as the old integer conversion makes them: halves go to the even neighbour.
qint32 roundEven(double v)
{
    return qint32(std::nearbyint(v));
}
} // namespace

QImage DecodePicture(const QByteArray &data, qint32 longestSide)
{
    QByteArray bytes = data;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (longestSide > 0) {
        // The size is the stored one, before a quarter turn: the longer side is the same.
        const QSize size = reader.size();
        const qint32 longer = qMax(size.width(), size.height());
        if (longer > longestSide)
            reader.setScaledSize(size.scaled(longestSide, longestSide, Qt::KeepAspectRatio));
    }
    return reader.read();
}

void ScaleToFit(qint32 width, qint32 height, qint32 maxWidth, qint32 maxHeight, qint32 &newWidth,
    qint32 &newHeight)
{
    newWidth = maxWidth;
    newHeight = maxHeight;
    if (width <= 0 || height <= 0 || maxWidth <= 0 || maxHeight <= 0) {
        // Nothing to show (an empty picture would divide by zero).
        newWidth = 0;
        newHeight = 0;
        return;
    }
    const double ratio = double(width) / double(height);
    if (ratio < 1) {
        const qint32 w = roundEven(ratio * maxHeight);
        newWidth = w;
        if (w > maxWidth) {
            const double f = double(w) / maxWidth;
            newHeight = roundEven(maxHeight / f);
            newWidth = roundEven(w / f);
        }
    } else {
        const qint32 h = roundEven(maxWidth / ratio);
        newHeight = h;
        if (h > maxHeight) {
            const double f = double(h) / maxHeight;
            newWidth = roundEven(maxWidth / f);
            newHeight = roundEven(h / f);
        }
    }
}

QString PictureAnalysisCode(const QByteArray &head)
{
    const qsizetype n = std::min<qsizetype>(16, head.size());
    QString code;
    for (qsizetype i = 0; i < n; ++i)
        code += QStringLiteral("%1 ").arg(uchar(head[i]), 2, 16, QLatin1Char('0')).toUpper();
    for (qsizetype i = 0; i < n; ++i) {
        const uchar b = uchar(head[i]);
        code += b < 32 ? QChar(u'0') : codepage::ansiChar(b);
    }
    return code;
}

QString DetectPictureType(const QByteArray &head, bool quiet)
{
    const QByteArray marker = head.mid(6, 4);
    if (marker == "JFIF" || marker.toUpper() == "EXIF")
        return QStringLiteral("jpg");
    if (head.startsWith("BM"))
        return QStringLiteral("bmp");
    if (head.startsWith("GIF"))
        return QStringLiteral("gif");
    if (head.startsWith("\x89PNG\r\n\x1a\n"))
        return QStringLiteral("png");
    if (!quiet) {
        interaction::MsgBox(QStringLiteral("Derzeit nicht unterstützter Bild-Typ.\nBitte das "
                                           "Rezept als Tellaron-Kochbuchexport zur Analyse "
                                           "zusenden.\n\nAnalysecode:\n")
                + PictureAnalysisCode(head),
            interaction::vbOKOnly);
    }
    return QString();
}

PictureHooks &pictureHooks()
{
    static PictureHooks hooks;
    return hooks;
}

qint32 ExportRecipePicture(
    qint32 recipeId, const QString &folder, QString &suggestedName, qint16 &pictureNumber)
{
    // A bare name is offered in the folder given (the dialog puts it in the user's files folder
    // when there is none).
    const QString offered = QDir::isAbsolutePath(suggestedName) || folder.isEmpty()
        ? suggestedName
        : QDir(folder).filePath(suggestedName);
    const QString filter = suggestedName.right(3) + QStringLiteral("|*") + suggestedName.right(4);
    const auto path = interaction::AskSaveFile(QString(), offered, filter);
    if (!path || path->isEmpty())
        return 0;
    const auto &save = pictureHooks().SaveRecipePicture;
    if (!save || save(recipeId, pictureNumber, *path) != 1)
        return 0;
    // The caller learns where the picture really went.
    suggestedName = *path;
    interaction::MsgBox(QStringLiteral("Bild wurde in Datei \"%1\" exportiert.").arg(*path),
        interaction::vbInformation);
    return 1;
}
