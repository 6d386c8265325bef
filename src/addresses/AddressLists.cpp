// The members of ClAddress that put addresses into lists and trees.
#include "addresses/ClAddress.h"

#include "common/ErrorHandler.h"
#include "common/FillSink.h"
#include "platform/dao/Dao.h"
#include "recipes/RecordValues.h"

#include <QHash>
#include <QSet>
#include <vector>

namespace {

// The walk runs on levels 0 to 15 when it starts at depth 0, so a deeper branch is cut off there.
constexpr qint32 kMaxTreeDepth = 16;

// Stored names have the form "Muster, Anna". The classic form shows them unchanged, the other one
// as "Anna Muster".
QString shownName(const QString &stored, bool classicNames)
{
    return classicNames ? stored : ClAddress::TurnedName(stored);
}

// The name followed by ", " and the postal code and city; an address without either shows
// its name alone rather than one with a dangling comma.
QString withPlace(const QString &name, const QString &plz, const QString &city)
{
    // With both parts empty this is a single blank, so the test below looks at the trimmed text.
    const QString place = plz + u' ' + city;
    if (place.trimmed().isEmpty())
        return name;
    return name + QStringLiteral(", ") + place;
}

// One row of the address table as the tree shows it.
struct TreeRow {
    qint32 id = 0;
    QString name;
    QString plz;
    QString city;
    qint32 parentId = 0;
    qint32 type = 0;
    // True when AliasID is not 0, that is, when the row stands for another address.
    bool alias = false;
};

// The whole table read once (in the order of the per-level query: kind, then name), with
// the rows of each parent in that order.
struct TreeRows {
    std::vector<TreeRow> rows;
    // Holds indexes into rows and not pointers, because rows moves its elements when it grows
    // during reading.
    QHash<qint32, std::vector<int>> byParent;
};

void logAndCarryOn(const dao::Error &e, const char *where)
{
    WriteErrorLog({e.number(), e.description(), QString::fromLatin1(where)});
}

// Logs a read error and returns false. Rows read before the error stay in out, so the caller must
// drop out in that case.
bool readTreeRows(dao::Database &db, TreeRows &out)
{
    try {
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT ID,Name,AdrPlz,AdrOrt,ParentID,Adrtype,StdAdresse,AliasID "
                           "FROM T_Adresse WHERE ID>0 ORDER BY AdrType,Name"),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        const dao::Fields &f = rs->Fields();
        for (; !rs->EOF(); rs->MoveNext()) {
            TreeRow r;
            r.id = recipes::IntOf(f(0).Value());
            r.name = recipes::TextOf(f(1).Value());
            r.plz = recipes::TextOf(f(2).Value());
            r.city = recipes::TextOf(f(3).Value());
            r.parentId = recipes::IntOf(f(4).Value());
            r.type = recipes::IntOf(f(5).Value());
            r.alias = recipes::IntOf(f(7).Value()) != 0;
            // The index is taken before the push_back below, while the size of rows is still the
            // position the new row will get.
            out.byParent[r.parentId].push_back(int(out.rows.size()));
            out.rows.push_back(std::move(r));
        }
    } catch (const dao::Error &e) {
        logAndCarryOn(e, "ClAddress.ReloadTree");
        return false;
    }
    return true;
}

} // namespace

// Splits at the first ", " only: "Muster, Anna, Dr." becomes "Anna, Dr. Muster". A name without
// that separator comes back unchanged.
QString ClAddress::TurnedName(const QString &stored)
{
    const qsizetype p = stored.indexOf(QStringLiteral(", "));
    if (p < 0)
        return stored;
    QString front = stored.left(p);
    while (!front.isEmpty() && front.back().isSpace())
        front.chop(1);
    return stored.mid(p + 2).trimmed() + u' ' + front;
}

// Fills a flat list with the addresses whose kind bits meet mask. A selectId of -1 means that the
// entry selected now is to stay selected, recognised by its id because its position may change.
void ClAddress::FillAdresslist(qint32 mask, fill::ListSink &box, qint32 selectId, bool classicNames,
    bool unused, bool emptyEntry, bool noParentEntry)
{
    // The old selection has to be read before clear() empties the box.
    Q_UNUSED(unused)
    if (box.selectedIndex() >= 0 && selectId == -1)
        selectId = box.itemData(box.selectedIndex());
    box.clear();
    box.setSelectedIndex(-1);
    if (emptyEntry)
        box.addItem(QString(), 0);
    // Selected for now. If an address with selectId turns up in the loop below, the selection
    // moves there.
    if (noParentEntry)
        box.setSelectedIndex(box.addItem(QStringLiteral("** keine Unterordnung **"), 0));
    // No mask means kind 1, which is also how a stored type of 0 is read below, so addresses
    // without a kind show up in that list.
    if (mask == 0)
        mask = 1;
    // Alias rows would list their address a second time, under the alias row's id.
    auto rs = DB().OpenRecordset(
        QStringLiteral("SELECT DISTINCT ID,Name,AdrPlz,AdrOrt,Adrtype FROM T_Adresse WHERE "
                       "AdrType>=0 AND (AliasID=0 OR AliasID IS NULL) ORDER BY Name,ID"),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    const dao::Fields &f = rs->Fields();
    for (; !rs->EOF(); rs->MoveNext()) {
        qint32 type = recipes::IntOf(f(4).Value());
        if (type == 0)
            type = 1;
        // One common bit is enough: type 5 passes mask 4 (5 & 4 = 4) but not mask 2 (5 & 2 = 0).
        if ((type & mask) <= 0)
            continue;
        const qint32 id = recipes::IntOf(f(0).Value());
        QString text = shownName(recipes::TextOf(f(1).Value()), classicNames);
        const QString place
            = (DisplayPlz(recipes::TextOf(f(2).Value())) + u' ' + recipes::TextOf(f(3).Value()))
                  .trimmed();
        if (!place.isEmpty())
            text += QStringLiteral(", ") + place;
        const int index = box.addItem(text, id);
        if (id == selectId && selectId != -1)
            box.setSelectedIndex(index);
    }
}

// Starts at parent 0, the value of addresses that have no parent. The tree is not cleared here or
// in ReloadTree.
void ClAddress::FillAdressTree(
    qint32 mask, fill::TreeSink &tree, bool classicNames, bool omitAliases)
{
    qint32 depth = 0;
    ReloadTree(0, mask, tree, classicNames, depth, omitAliases);
}

// Adds everything below parentId. depth is the level the walk starts on; it is read but not
// changed.
void ClAddress::ReloadTree(qint32 parentId, qint32 mask, fill::TreeSink &tree, bool classicNames,
    qint32 &depth, bool omitAliases)
{
    if (depth >= kMaxTreeDepth)
        return;
    // One read of the table instead of one query per address; the walk below visits the rows
    // in the order the per-level queries would give them.
    TreeRows table;
    // DB() is evaluated before readTreeRows is entered, so an error it raises is not caught by the
    // try in there.
    try {
        if (!readTreeRows(DB(), table))
            return;
    } catch (const dao::Error &e) {
        logAndCarryOn(e, "ClAddress.ReloadTree");
        return;
    }
    // Ids whose children were loaded already: a stored parent loop ends there.
    QSet<qint32> expanded;
    // A lambda cannot name itself, so it receives itself as self and passes that on when it goes a
    // level deeper.
    const auto walk = [&](auto &self, qint32 parent, qint32 level) -> void {
        if (level >= kMaxTreeDepth || expanded.contains(parent))
            return;
        expanded.insert(parent);
        const auto it = table.byParent.constFind(parent);
        if (it == table.byParent.constEnd())
            return;
        for (int i : *it) {
            const TreeRow &r = table.rows[size_t(i)];
            if (r.alias && omitAliases)
                continue;
            // The row comes before its children, because they look up its node key. The result is
            // not used: children of a row that mask filters out are still visited and may then
            // hang directly under their group.
            ReloadTreeEntry(r.id, r.name, r.plz, r.city, r.parentId, r.type, mask, tree,
                classicNames, r.alias, false);
            if (!r.alias)
                self(self, r.id, level + 1);
        }
    };
    walk(walk, parentId, depth);
}

// Adds one node for each kind bit shared with mask, so an address of two kinds appears in two
// groups. Returns whether at least one node was added.
bool ClAddress::ReloadTreeEntry(qint32 addressId, const QString &name, const QString &plz,
    const QString &city, qint32 parentId, qint32 type, qint32 mask, fill::TreeSink &tree,
    bool classicNames, bool isAlias, bool select)
{
    if (type == 0)
        type = 1;
    // Inactive addresses carry a negative type and are sorted by its absolute value: -5 with mask
    // 4 gives 4.
    const qint32 kinds = (type < 0 ? -type : type) & mask;
    if (kinds <= 0)
        return false;
    QString text = shownName(name, classicNames);
    if (isAlias)
        text += QStringLiteral(" [Alias]");
    text = withPlace(text, DisplayPlz(plz), city);
    const QString letter = isAlias ? QStringLiteral("A") : QStringLiteral("N");
    const QString idText = QString::number(addressId);
    bool added = false;
    // Bit 31 is the sign bit of a qint32, so the kinds end at bit 30.
    for (int bit = 0; bit <= 30; ++bit) {
        if (!(kinds & (qint32(1) << bit)))
            continue;
        const QString group = QStringLiteral("T%1").arg(bit, 2, 10, QLatin1Char('0'));
        // For bit 2 and address 17 the key is "T02N17", or "T02A17" for an alias. The group makes
        // it unique for each kind, the letter keeps aliases apart.
        const QString key = group + letter + idText;
        bool ok = false;
        // Without a parent the node goes under its group or, if addNode refuses that, to the top
        // of the tree. An alias without a parent is not shown.
        if (parentId == 0) {
            if (!isAlias)
                ok = tree.addNode(group, key, text) || tree.addNode(QString(), key, text);
        } else {
            // The parent is looked for in the same group. If it has no node there, an address
            // moves up to the group itself, while an alias is left out.
            ok = tree.addNode(group + u'N' + QString::number(parentId), key, text);
            if (!ok && !isAlias)
                ok = tree.addNode(group, key, text);
        }
        if (!ok)
            continue;
        added = true;
        if (select)
            tree.reveal(key, !isAlias);
        tree.setSorted(key);
    }
    return added;
}

QString ClAddress::ListenName(bool friendly) const
{
    return withPlace(friendly ? NameFriend() : NameClassic(), m_d.Plz, m_d.City);
}
