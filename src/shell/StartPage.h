// What the start page shows besides its windows: the short description of the open database,
// the recently used recipes and menus and the information line of a cookbook.
#pragma once

#include <QList>
#include <QString>

class clBook;
namespace dao {
class Database;
}
namespace database {
struct DatabaseOwnerInfo;
}

namespace shell {

// One entry of a recent list: key "R" or "M" plus the id ("R0"/"M0" for the placeholder).
struct RecentEntry {
    QString key;
    QString text;
};

// The placeholder text of an empty recent list.
inline QString NoEntriesText()
{
    return QStringLiteral("keine Einträge");
}

// A path longer than 30 characters with a separator (backslash or slash) keeps everything up
// to the first one, "..." and what follows the last one.
QString ShortenDatabasePath(const QString &path);

// Kind, shortened path, CR LF, owner text (with the creation text after ", ").
QString DatabaseDescription(const database::DatabaseOwnerInfo &info);

// The recently used recipes in ring order, most recent first. Recipes that no longer exist or
// lie in the recycle bin are left out; an empty result is the one placeholder "R0".
QList<RecentEntry> RecentRecipeEntries(dao::Database &db);

// The recently used menus of the ring (ids above 0), most recent first. A menu that does not
// load is skipped; only an empty ring gives the placeholder "M0", so a ring of another
// database's ids leaves the list empty.
QList<RecentEntry> RecentMenuEntries(dao::Database &db, const QList<qint32> &menuRing);

// "12 Rezepte, erstellt am ..." plus CR LF and the description when there is one; the base
// cookbook (id 0) has no creation date.
QString CookbookInfoText(clBook &book);

} // namespace shell
