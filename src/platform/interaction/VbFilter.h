// File-dialog filters written the old way ("Alle Bilder|*.gif;*.jpg|JPEG|*.jpg") turned into
// the form the dialogs take ("Alle Bilder (*.gif *.jpg);;JPEG (*.jpg)").
#pragma once

#include <QString>

namespace interaction {
QString QtFilterFromVb(const QString &vbFilter);
}
