#include "recipes/RecipePictureExport.h"

#include "common/FileErrors.h"
#include "common/Pictures.h"
#include "recipes/ClRecipe.h"

#include <QSaveFile>

namespace recipes {

qint32 WriteRecipePictureFile(qint32 recipeId, qint16 pictureNumber, const QString &path)
{
    if (recipeId < 1 || path.isEmpty())
        return 0;
    ClRecipe recipe;
    if (!recipe.LoadByID(recipeId, 1, true))
        return 0;
    if (pictureNumber < 1 || pictureNumber > recipe.PictureCount())
        return 0;
    const QByteArray data = recipe.Picture(pictureNumber);
    // The same rules as a picture file named after the recipe.
    if (recipe.Title().isEmpty() || data.size() <= 20 || DetectPictureType(data, false).isEmpty())
        return 0;
    QSaveFile out(path);
    QString cause;
    if (!SaveWhole(out, data, cause))
        return 0;
    return 1;
}

void InstallRecipePictureExport()
{
    pictureHooks().SaveRecipePicture = WriteRecipePictureFile;
}

} // namespace recipes
