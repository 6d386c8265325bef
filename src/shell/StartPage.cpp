#include "shell/StartPage.h"

#include "categories/clBook.h"
#include "common/IdLists.h"
#include "common/TextHelpers.h"
#include "database/ClFingerprint.h"
#include "database/DatabaseOwnerInfo.h"
#include "platform/dao/Database.h"
#include "platform/dao/Recordset.h"
#include "search/RecipeSearch.h"

#include <QHash>
#include <QRegularExpression>

namespace shell {

QString ShortenDatabasePath(const QString &path)
{
    // Backslashes of stored Windows paths and the native separator both count.
    static const QRegularExpression separator(QStringLiteral("[\\\\/]"));
    const qsizetype first = path.indexOf(separator);
    if (path.size() <= 30 || first < 0)
        return path;
    const qsizetype last = path.lastIndexOf(separator);
    return path.left(first + 1) + QStringLiteral("...") + path.mid(last + 1);
}

QString DatabaseDescription(const database::DatabaseOwnerInfo &info)
{
    QStringList owner;
    for (const QString &part : {info.creator, info.created})
        if (!part.trimmed().isEmpty())
            owner << part;
    return info.typeText + QStringLiteral(", ") + ShortenDatabasePath(info.path)
        + QStringLiteral("\r\n") + owner.join(QStringLiteral(", "));
}

QList<RecentEntry> RecentRecipeEntries(dao::Database &db)
{
    // The search keeps the ring order and drops recipes that no longer exist.
    search::RecipeSearch recent(db);
    bool noCriteria = false;
    QList<qint32> ids;
    if (recent.FindFirst(QStringLiteral("6,1"), 0, 0, noCriteria) > 0) {
        search::ResultRow row;
        while (recent.FindNext(row) != search::RecipeSearch::Step::End)
            ids.append(row.id);
    }
    QHash<qint32, QString> titles;
    if (!ids.isEmpty()) {
        // Recipes in the recycle bin are no way into the data either.
        const auto rs = db.OpenRecordset(
            QStringLiteral("SELECT ID, RezTitle FROM T_REZ_KOPF WHERE FlagDeleted=0 AND ID IN (")
                + JoinIds(ids) + u')',
            dao::dbOpenForwardOnly);
        for (; !rs->EOF(); rs->MoveNext())
            titles.insert(rs->Fields(0).Value().toInt(), rs->Fields(1).Value().toString());
    }
    QList<RecentEntry> entries;
    for (const qint32 id : std::as_const(ids))
        if (titles.contains(id))
            entries.append({QStringLiteral("R%1").arg(id), titles.value(id)});
    if (entries.isEmpty())
        entries.append({QStringLiteral("R0"), NoEntriesText()});
    return entries;
}

QList<RecentEntry> RecentMenuEntries(dao::Database &db, const QList<qint32> &menuRing)
{
    QList<qint32> ids;
    for (const qint32 id : menuRing)
        if (id > 0)
            ids.append(id);
    if (ids.isEmpty())
        return {{QStringLiteral("M0"), NoEntriesText()}};
    // Day number 1.0: a date on or before it counts as no date.
    const QDateTime dayOne(QDate(1899, 12, 31), QTime(0, 0));
    QList<RecentEntry> entries;
    for (const qint32 id : std::as_const(ids)) {
        const auto rs = db.OpenRecordset(
            QStringLiteral("SELECT MenuID, MenuTitle, MenuDatum FROM T_MENU_KOPF WHERE MenuID=%1")
                .arg(id),
            dao::dbOpenForwardOnly);
        if (rs->EOF())
            continue;
        QString text = rs->Fields(1).Value().toString();
        const QDateTime date = rs->Fields(2).Value().toDateTime();
        if (date.isValid() && date > dayOne)
            text = ShortDateText(date.date()) + u' ' + text;
        entries.append({QStringLiteral("M%1").arg(id), text});
    }
    return entries;
}

QString CookbookInfoText(clBook &book)
{
    QString text = QString::number(book.RezCount()) + QStringLiteral(" Rezepte");
    // A cookbook of an older database may carry no creation day (stored as the zero day).
    if (book.id() != clBook::kBaseBook && book.DateCreated() > clBook::ZeroDate())
        text += QStringLiteral(", erstellt am ")
            + ClFingerprint::GeneralDateText(book.DateCreated());
    if (!book.Description().isEmpty())
        text += QStringLiteral("\r\n") + book.Description();
    return text;
}

} // namespace shell
