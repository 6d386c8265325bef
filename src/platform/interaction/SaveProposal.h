// Where a save dialog offers a file the user keeps: a sensible name in the user's own folders,
// never the program's working folder or its private temporary folder (removed when the
// program ends).
#pragma once

#include <QString>

namespace interaction {

// The user's documents folder; the home folder while there is none (a fresh home).
QString UserFilesFolder();

// A file name made of a title: characters no file name may hold become "_", blanks at both
// ends go; fallback when nothing is left.
QString FileNameFromTitle(const QString &title, const QString &fallback);

// A start path as a save dialog gets it: an absolute path stays; a bare name (or nothing) is
// put into folder, or into UserFilesFolder() when folder is empty or does not exist.
QString ProposedPath(const QString &startPath, const QString &folder = QString());

} // namespace interaction
