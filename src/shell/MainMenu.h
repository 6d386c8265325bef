// The small jobs of main-menu commands that need no window: the information file and where its
// text opens, the start folder of the database imports and the arrangement of child windows.
#pragma once

#include <QList>
#include <QRect>
#include <QString>

namespace shell {

// The first "README.*" in the folder (by name), empty when there is none.
QString InfoFilePath(const QString &programFolder);
// The revision of this build: the third number of the version text ("v2.10.134" -> "134").
QString ProgramRevision();
// Where the information file opens: the 0-based position of the revision in the text, looked
// for from the 200th character on; -1 (the top) when it is not found there.
qsizetype InfoFileStartPosition(const QString &plainText, const QString &revision);

// The start folder of a file dialog: the remembered folder when it still exists, else the
// dialog's previous one (a removed drive falls back once, it is never retried) when that
// exists, else the home folder.
QString UsableStartFolder(const QString &remembered, const QString &previous);

// Places for count child windows in an area: side by side (columns) or one above the other
// (rows), each as large as its share.
QList<QRect> TileRects(const QRect &area, int count, bool sideBySide);

} // namespace shell
