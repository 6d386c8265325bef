// The picture export of the main window and the recipe window: a recipe's stored picture
// written to the file the user chose.
#pragma once

#include <QString>

namespace recipes {

// Loads the recipe as a read-only copy and writes its picture of that number to path,
// replacing the file only once the new one is complete. 1 when written; 0 when the recipe,
// its title or the picture is missing, the picture is too small or of an unknown kind, or the
// file could not be written.
qint32 WriteRecipePictureFile(qint32 recipeId, qint16 pictureNumber, const QString &path);

// Makes the common library's picture export write through WriteRecipePictureFile.
void InstallRecipePictureExport();

} // namespace recipes
