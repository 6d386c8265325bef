// File-dialog filters written the old way ("Alle Bilder|*.gif;*.jpg|JPEG|*.jpg") turned into
// the form the dialogs take ("Alle Bilder (*.gif *.jpg);;JPEG (*.jpg)").
#pragma once

#include <QString>

namespace interaction {
QString QtFilterFromVb(const QString &vbFilter);

// A filter that makes the open dialog list only the files the user may run (and folders): an
// executable has no telling extension here.
QString ExecutableFilesFilter(const QString &vbFilter);
// The Qt filter of such a filter; empty for any other filter.
QString ExecutableFilesQtFilter(const QString &filter);
} // namespace interaction
