// Content files an update can replace (the manual, the help pages, the template archive and the
// lexicon data). The program folder is usually not writable, so an update writes its copy into
// the user's data folder, and that copy is used before the program folder's own.
#pragma once

#include <QString>

// "$XDG_DATA_HOME/Tellaron/updates", without a closing separator.
QString UpdatedContentFolder();
// The updated copy of relativeName when there is one, else relativeName in programFolder.
QString ContentFilePath(const QString &programFolder, const QString &relativeName);
