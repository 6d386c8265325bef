// Where an export file goes when its name has no folder of its own: never the program's
// working folder, which a desktop program does not choose.
#pragma once

#include <QString>

// The desktop folder when it exists, else empty.
QString DesktopFolder();

// The folder of the last export (setting LASTEXPORTPATH) while it exists; else desktop when it
// is not empty; else the user's files folder (documents, or home while there is none).
QString ExportFolder(const QString &desktop);
