#include "common/ui/PictureBox.h"
#include "common/AppContext.h"
#include "common/Pictures.h"
#include "common/Status.h"
#include "platform/interaction/Interaction.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>

namespace {
const char *const kTagProperty = "tag";

void clearPicture(QLabel *control)
{
    control->setPixmap(QPixmap());
    control->setProperty(kTagProperty, QString());
}
} // namespace

void AllowCameraPictures()
{
    // Files are refused above 20 MB before they are read, which bounds what is decoded too.
    constexpr int kDecodingLimitMB = 1024;
    if (QImageReader::allocationLimit() < kDecodingLimitMB)
        QImageReader::setAllocationLimit(kDecodingLimitMB);
}

void LoadPictureFile(QLabel *control)
{
    using namespace interaction;
    const auto chosen
        = AskOpenFile(QStringLiteral("Bild wird geladen"), QString(), appContext().PictureFilter);
    if (!chosen || chosen->isEmpty()) {
        if (!control->property(kTagProperty).toString().isEmpty()
            && MsgBox(QStringLiteral("Soll das vorhandene Bild gelöscht werden ?"),
                   vbYesNo | vbDefaultButton2)
                == vbYes)
            clearPicture(control);
        return;
    }
    const QString path = QFileInfo(*chosen).absoluteFilePath();
    const qint64 size = QFileInfo(path).size();
    if (size > kLargestPictureFile) {
        MsgBox(QStringLiteral("Die Bilddatei ist mit %1 MBytes zu gross: es können Bilder bis "
                              "%2 MBytes geladen werden.\n\nBild konnte nicht geladen werden !")
                   .arg(qRound(size / 1048576.0))
                   .arg(kLargestPictureFile / 1048576),
            vbExclamation);
        return;
    }
    if (size > 150000
        && MsgBox(QStringLiteral("Die Bilddatei ist mit %1 KBytes relativ gross. Wirklich "
                                 "fortfahren?")
                      .arg(qRound(size / 1024.0)),
               vbYesNo | vbExclamation)
            != vbYes)
        return;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    DoEvents();
    ShowStatus(0, 100, QStringLiteral("Lade Bilddatei: ") + path);
    DoEvents();
    AllowCameraPictures();
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QImage image;
    const bool loaded = reader.read(&image) && !image.isNull();
    ShowStatus(-1, -1, QString());
    QApplication::restoreOverrideCursor();
    DoEvents();

    if (loaded) {
        control->setPixmap(QPixmap::fromImage(image));
        control->setProperty(kTagProperty, path);
    } else {
        MsgBox(QStringLiteral("Bild konnte nicht geladen werden !\n\n") + reader.errorString(),
            vbInformation);
    }
}

QString LoadPictureFromField(QLabel *control, const QVariant &field)
{
    if (field.isNull() || !field.isValid()) {
        clearPicture(control);
        return QString();
    }
    // Decoded from memory: no temporary file that other loads could collide with.
    const QByteArray bytes = field.toByteArray();
    AllowCameraPictures();
    const QImage image = DecodePicture(bytes);
    // A picture that cannot be shown leaves no earlier picture behind.
    control->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
    QString type = DetectPictureType(bytes.left(255), true);
    if (type.isEmpty())
        type = QStringLiteral("!");
    control->setProperty(kTagProperty, type);
    return type;
}

void ShowPictureScaled(QLabel *image, QLabel *holder, qint32 maxWidth, qint32 maxHeight)
{
    image->hide();
    const QPixmap picture = holder->pixmap();
    const QSize natural = picture.isNull() ? holder->size() : picture.size();
    qint32 w = 0, h = 0;
    ScaleToFit(natural.width(), natural.height(), maxWidth, maxHeight, w, h);
    image->setScaledContents(true);
    image->setPixmap(picture);
    image->setFixedSize(w, h);
    image->show();

    const QString tag = holder->property(kTagProperty).toString();
    image->setToolTip((tag.size() == 3 ? tag + QStringLiteral(", ") : QString())
        + QStringLiteral("Anzeige: %1x%2 Pixel, %3x%4 im Original")
              .arg(w)
              .arg(h)
              .arg(natural.width())
              .arg(natural.height()));
}
