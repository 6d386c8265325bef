/*
 * Packs recipe ids into drag data as comma-separated decimal text and reads them back, keeping
 * order and the first of repeated ids: "7,x,7,-2,3" gives 7 and 3.
 */
#include "common/RecipeDrag.h"

#include <QMimeData>

QMimeData *RecipeIdsMimeData(const QList<qint32> &ids)
{
    QStringList parts;
    for (const qint32 id : ids)
        parts << QString::number(id);
    auto *data = new QMimeData;
    data->setData(kRecipeIdsMimeType, parts.join(u',').toLatin1());
    return data;
}

QList<qint32> RecipeIdsFromMimeData(const QMimeData *data)
{
    QList<qint32> ids;
    // Null or foreign drag data gives an empty list.
    if (!data || !data->hasFormat(kRecipeIdsMimeType))
        return ids;
    const QList<QByteArray> parts = data->data(kRecipeIdsMimeType).split(',');
    for (const QByteArray &part : parts) {
        bool ok = false;
        const qint32 id = part.trimmed().toInt(&ok);
        if (ok && id > 0 && !ids.contains(id))
            ids << id;
    }
    return ids;
}
