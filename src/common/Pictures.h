// Pictures of recipes, foods, lexicon entries, addresses and books: fitting a size into a
// box, recognising the kind from the first bytes and exporting a recipe's picture. The
// routines that fill picture controls live in ui/PictureBox.h.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>

// Pictures are stored in the database with the recipe: a larger file is refused.
inline constexpr qint64 kLargestPictureFile = 20 * 1024 * 1024;

// Fits width x height into the box maxWidth x maxHeight keeping the proportions.
void ScaleToFit(qint32 width, qint32 height, qint32 maxWidth, qint32 maxHeight, qint32 &newWidth,
    qint32 &newHeight);

// The picture as it is meant to be seen: the orientation a camera or phone notes in the file is
// applied (the stored bytes stay as they are). With a limit, a larger picture is decoded with
// its longer side cut down to that many pixels, so a photo for a thumbnail does not take
// 48 MB of memory. A null image when the data is no readable picture.
QImage DecodePicture(const QByteArray &data, qint32 longestSide = 0);

// "jpg", "bmp", "gif" or "png" from the picture's first bytes; the empty text when the kind
// is not recognised, which is also reported to the user unless quiet.
QString DetectPictureType(const QByteArray &head, bool quiet);

// The code shown with an unknown picture kind: the first 16 bytes in hexadecimal, then as
// characters (control characters as "0").
QString PictureAnalysisCode(const QByteArray &head);

// What the picture routines need of the recipe data model, filled in at start-up.
struct PictureHooks {
    // Writes picture number n of the recipe to the file; 1 when it was written, else 0
    // (also when the recipe does not exist).
    std::function<qint32(qint32 recipeId, qint16 pictureNumber, const QString &path)>
        SaveRecipePicture;
};
PictureHooks &pictureHooks();

// Asks for a target file and writes the recipe's picture there; 1 when written (suggestedName
// then holds the file written), else 0. A suggested name without a folder is offered in folder.
qint32 ExportRecipePicture(
    qint32 recipeId, const QString &folder, QString &suggestedName, qint16 &pictureNumber);
