/*
 * Reads the first picture of a source or recipe straight from the database and builds export file
 * names for covers. FirstCover and FirstRecipePicture share attachment(), which takes the stored
 * bytes or, when there are none, the file the attachment names. FirstCover closes its row before
 * asking for the attachment and then falls back to the old column.
 */
#include "literature/LiteratureCovers.h"

#include "common/Pictures.h"
#include "common/Umlauts.h"
#include "database/clBlob.h"
#include "platform/dao/Dao.h"
#include "recipes/RecordValues.h"

#include <QFile>

namespace literature {

namespace {

QByteArray attachment(dao::Database &db, clBlob::OwnerKind kind, qint32 owner)
{
    clBlob blob(&db);
    QByteArray data;
    if (blob.Loadr(kind, owner, 1)) {
        data = blob.BlobData();
        // Stored bytes win over the path. A file that cannot be opened leaves the result empty,
        // the same as no picture.
        if (data.isEmpty() && !blob.Path().isEmpty()) {
            QFile file(blob.Path());
            if (file.open(QIODevice::ReadOnly))
                data = file.readAll();
        }
    }
    // Reading never marks the attachment for saving.
    blob.MarkAsUnchanged();
    return data;
}

} // namespace

QString CoverFileName(const QString &titleLine, const QByteArray &picture)
{
    if (titleLine.isEmpty())
        return QString();
    const QString ext = DetectPictureType(picture.left(255), true);
    if (ext.isEmpty())
        return QString();
    QString name = UmlautsAsDigraphs(titleLine, false);
    for (QChar &c : name) {
        // Replaced one for one: "Was? 1/2" becomes "Was- 1-2" before the ending is added.
        if (QStringLiteral("<>/\\?*:").contains(c))
            c = u'-';
    }
    return name + u'.' + ext;
}

FirstCoverRead FirstCover(dao::Database &db, qint32 quelleId)
{
    FirstCoverRead out;
    QByteArray legacy;
    {
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT * FROM T_LITERATUR WHERE QuelleID=%1").arg(quelleId),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        // A missing row returns with exists false, so no attachment is looked up.
        if (rs->EOF())
            return out;
        out.exists = true;
        const dao::Fields &f = rs->Fields();
        out.rating = qint16(recipes::IntOf(f(QStringLiteral("Rating")).Value()));
        if (const dao::Field *old = f.find(QStringLiteral("DeckblattBild")); old && !old->IsNull())
            legacy = old->Value().toByteArray();
    }
    out.cover = attachment(db, clBlob::LiteratureCover, quelleId);
    // A cover still in the old column counts as cover 1 when there is no attachment.
    if (out.cover.isEmpty())
        out.cover = legacy;
    return out;
}

QByteArray FirstRecipePicture(dao::Database &db, qint32 recipeId)
{
    return attachment(db, clBlob::RecipePicture, recipeId);
}

} // namespace literature
