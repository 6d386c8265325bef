// Picture controls of the windows: a hidden holder label keeps the picture at its natural
// size, a visible image label shows it scaled. A control's dynamic property "tag" holds the
// full path of a file just loaded, the picture type ("jpg", "bmp", "gif", "png") of a picture
// from the database, "!" when that type is unknown, or nothing.
#pragma once

#include <QString>
#include <QVariant>

class QLabel;

// Raises the image reader's decoding limit so that photos of today's cameras (a 36-megapixel
// picture decodes to 144 MB, above Qt's default of 128 MB) load and show. Called at start-up
// and by the loading functions below.
void AllowCameraPictures();

// Lets the user choose a picture file and loads it into the control, or offers to remove the
// present picture when the choice is cancelled.
void LoadPictureFile(QLabel *control);

// Shows the picture held in a database field (its bytes, or a null value for no picture) and
// returns its type; the type, or "!" when unknown, becomes the control's tag.
QString LoadPictureFromField(QLabel *control, const QVariant &field);

// Sizes the image label to show the holder's picture fitted into maxWidth x maxHeight, with
// a tool tip naming both sizes.
void ShowPictureScaled(QLabel *image, QLabel *holder, qint32 maxWidth, qint32 maxHeight);
