// File-dialog filters written the old way ("Alle Bilder|*.gif;*.jpg|JPEG|*.jpg") turned into
// the form the dialogs take ("Alle Bilder (*.gif *.jpg);;JPEG (*.jpg)"). The file dialogs of
// Interaction.h convert every filter they are given, so callers pass either form.
#pragma once

#include <QString>

namespace interaction {
// A filter without "|" is in the dialogs' form already and comes back unchanged.
QString QtFilterFromVb(const QString &vbFilter);

// A filter that makes the open dialog list only the files the user may run (and folders): an
// executable has no telling extension here.
QString ExecutableFilesFilter(const QString &vbFilter);
// The Qt filter of such a filter; empty for any other filter.
QString ExecutableFilesQtFilter(const QString &filter);
} // namespace interaction
