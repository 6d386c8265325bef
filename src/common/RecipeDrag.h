// Recipes dragged between windows travel as a list of recipe ids under a MIME type of our
// own, so a drop never has to read a row number or a window's member as an id.
#pragma once

#include <QList>
#include <QString>

class QMimeData;

inline const QString kRecipeIdsMimeType = QStringLiteral("application/x-tellaron-recipe-ids");

// New drag data for the ids (the caller hands it to a QDrag).
QMimeData *RecipeIdsMimeData(const QList<qint32> &ids);
// The ids of drag data in our type: whole numbers above 0 only, anything else is left out.
QList<qint32> RecipeIdsFromMimeData(const QMimeData *data);
