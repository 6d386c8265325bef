// A picture of the main window's image lists by key ("Folder", "Tool", "Notiz", ...), from
// the look-up the shell installs with setIconProvider; an empty icon before that.
#pragma once

#include <QIcon>
#include <QString>

QIcon ImageListIcon(const QString &key);
