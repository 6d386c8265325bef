/*
 * Builds the browse tree of one lexicon area and loads the entries under a clicked node.
 * LexFillAreaTree turns the rows of a level table, or the recipe categories, into nodes;
 * LexExpandNode later parses a clicked node's key back into area, level code, category and letter
 * and queries for what belongs there. The key is the link between the two steps, as nothing is
 * kept here between calls. Both report progress through ShowStatus and end it with -1, and both
 * let database exceptions pass to the caller.
 */
#include "lexicon/LexTrees.h"

#include "categories/ClCategory.h"
#include "common/AppContext.h"
#include "common/FillSink.h"
#include "common/ResText.h"
#include "common/Status.h"
#include "database/DatabaseHelpers.h"
#include "lexicon/LexNodeKey.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"
#include "platform/interaction/Interaction.h"

namespace lexicon {

namespace {

// A Null field reads as an empty string, so the comparisons and key builders below need no Null
// case of their own.
QString text(dao::Recordset &rs, const QString &field)
{
    const QVariant v = rs.Fields(field).Value();
    return v.isNull() ? QString() : v.toString();
}

// Level keys hang under their parent (the key without its last character); top levels under
// the area root or as roots.
void addLevel(
    fill::TreeSink &tree, const QString &key, const QString &text, bool underRoot, bool sorted)
{
    // A four-character key hangs under its first three characters. A three-character key is a top
    // level and gets an empty parent, unless underRoot makes it look for its two-character root.
    const bool child = key.size() > 3 || underRoot;
    // A refused node gets no image and no sorting, and its own sub-levels then find no parent
    // either.
    if (!tree.addNode(child ? key.chopped(1) : QString(), key, text))
        return;
    tree.setImage(key, QStringLiteral("Folder"), QStringLiteral("FolderOpen"));
    if (sorted)
        tree.setSorted(key);
}

// "TREE = code", where the empty code is the area's top level (stored empty or "-").
QString treeCondition(const QString &code)
{
    if (code.isEmpty())
        return QStringLiteral("(TREE Is Null OR TREE='' OR TREE='-')");
    // The code is compared whole, so a level does not match the rows of its sub-levels.
    return QStringLiteral("TREE=") + dao::SqlQuote(code);
}

// Adds one node per category with 27 children: the star node and the letters A to Z. The recipes
// themselves are loaded by LexExpandNode when such a child is clicked.
void fillCategories(dao::Database &db, fill::TreeSink &tree, bool underRoot)
{
    interaction::DoEvents();
    ClCategory cat;
    cat.SetDB(db);
    if (!cat.FindFirst(QString(), 0, -1, false, false, true, 0, false, 2) || cat.id() <= 0)
        return;
    const qint32 count = cat.FindCount();
    ShowStatus(count, 0, QString());
    qint32 i = 0;
    do {
        ShowStatus(count, ++i, QString());
        const QString key = LexNodeKey::Category(cat.id());
        // In a do-while loop, continue still evaluates the condition, so FindNext moves on to the
        // next category after a refused node.
        if (!tree.addNode(
                underRoot ? LexNodeKey::AreaRoot(areaRecipes) : QString(), key, cat.Description()))
            continue;
        tree.setSorted(key);
        // The star stands for recipes of whatever title; LexExpandNode leaves out its title
        // condition for it.
        tree.addNode(key, LexNodeKey::CategoryLetter(cat.id(), u'*'), LoadResText(1803));
        for (char16_t letter = u'A'; letter <= u'Z'; ++letter)
            tree.addNode(key, LexNodeKey::CategoryLetter(cat.id(), QChar(letter)),
                LoadResText(1804) + QChar(letter) + u'\'');
    } while (cat.FindNext());
}

} // namespace

void LexFillAreaTree(dao::Database &db, fill::TreeSink &tree, qint32 area, bool underRoot)
{
    interaction::DoEvents();
    ShowStatus(100, 0, QString());
    switch (area) {
    case areaFoods: {
        const bool english = appContext().LanguageLetter == QStringLiteral("E");
        // The order matters: a code sorts ahead of the longer codes that begin with it, "B" before
        // "B1", so the parent node exists when its child is added.
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT BLSKEY,BLSDesc,BLSDescE FROM T_BLS_TREE ORDER BY BLSKEY"),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext()) {
            const QString code = text(*rs, QStringLiteral("BLSKEY")).trimmed().toUpper();
            // Only codes from "A" to "Z" in binary order: "Z" stays, "ZA" and "1" do not.
            if (code < QStringLiteral("A") || code > QStringLiteral("Z"))
                continue;
            QString name
                = text(*rs, english ? QStringLiteral("BLSDescE") : QStringLiteral("BLSDesc"));
            // A food group without an English name shows the text of BLSDesc instead of a blank
            // node.
            if (name.isEmpty())
                name = text(*rs, QStringLiteral("BLSDesc"));
            addLevel(tree, LexNodeKey::FoodGroup(code), name.trimmed(), underRoot, true);
        }
        break;
    }
    case areaRecipes:
        fillCategories(db, tree, underRoot);
        break;
    default:
        // An area number without a name has no tree; it falls through to the closing status call.
        if (GetLexAreaName(area).isEmpty())
            break;
        // Wine levels keep the table's order; the others come in code order.
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT [KEY],KEYTYPE,KEYDESC FROM T_INFO_TREE WHERE KEYTYPE=%1%2")
                .arg(area)
                .arg(area == areaWines ? QString() : QStringLiteral(" ORDER BY [KEY]")),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext())
            addLevel(tree, LexNodeKey::Level(area, text(*rs, QStringLiteral("KEY"))),
                text(*rs, QStringLiteral("KEYDESC")), underRoot, area != areaWines);
        break;
    }
    ShowStatus(-1, -1, QString());
}

void LexExpandNode(dao::Database &db, fill::TreeSink &tree, const QString &key)
{
    const LexNodeKeyParts parts = ParseLexNodeKey(key);
    // Of the recipe nodes, the letter nodes pass on to a query; a category node has its children
    // since the tree was filled.
    if (parts.kind != LexNodeKind::AreaRoot && parts.kind != LexNodeKind::Level
        && parts.kind != LexNodeKind::CategoryLetter)
        return;
    interaction::DoEvents();
    const qint32 area = parts.area;
    const QString code = parts.levelCode;
    const QString explanation = u'-' + code; // the level's own explanation row
    tree.setSorted(key);

    if (area == areaRecipes) {
        if (parts.kind != LexNodeKind::CategoryLetter)
            return;
        const QString parentText = tree.text(LexNodeKey::Category(parts.entryId));
        ShowStatus(100, 0, LoadResText(1818) + parts.letter + LoadResText(1819) + parentText);
        // The outer bracket opened here is closed just before ORDER BY, so the title condition in
        // between can be left out.
        QString sql = QStringLiteral(
            "SELECT DISTINCTROW T_REZ_KOPF.ID as ID,T_REZ_KOPF.RezTitle as [KEY] FROM "
            "T_REZ_CAT_NDX INNER JOIN T_REZ_KOPF ON T_REZ_CAT_NDX.ID = T_REZ_KOPF.ID WHERE "
            "((T_REZ_CAT_NDX.CatID=%1) ")
                          .arg(parts.entryId);
        // LikeEscape covers the letter alone; the star appended after it is the wildcard. Letter B
        // gives the pattern B*, while the star node lists the whole category.
        if (parts.letter != u'*')
            sql += QStringLiteral("AND (RezTitle Like ")
                + dao::SqlQuote(dao::LikeEscape(QString(parts.letter)) + u'*') + u')';
        sql += QStringLiteral(") ORDER BY T_REZ_KOPF.RezTitle");
        auto rs = db.OpenRecordset(sql, dao::dbOpenSnapshot, dao::dbReadOnly);
        // The count feeds the progress display; the loop itself ends at EOF.
        const qint32 count = qint32(rs->RecordCount());
        qint32 i = 0;
        ShowStatus(count, 0, LoadResText(1820));
        for (; !rs->EOF(); rs->MoveNext()) {
            ShowStatus(count, ++i, LoadResText(1820));
            const qint32 id = rs->Fields(QStringLiteral("ID")).Value().toInt();
            tree.addNode(key, LexNodeKey::Recipe(key, id), text(*rs, QStringLiteral("KEY")));
        }
    } else if (area == areaFoods) {
        // The area root has no code, and the pattern would shrink to a bare star that lists the
        // whole food table.
        if (code.isEmpty())
            return;
        // The aliases are easy to misread: KEY is the food's name and ID is its text code, not a
        // number. The prefix match puts foods of deeper groups under this node too, so group B
        // also lists codes beginning with B1.
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT ST as [KEY],SBLS as ID FROM T_BLS_KEY WHERE SBLS LIKE ")
                + dao::SqlQuote(dao::LikeEscape(code) + u'*'),
            dao::dbOpenSnapshot, dao::dbReadOnly);
        const qint32 count = qint32(rs->RecordCount());
        qint32 i = 0;
        ShowStatus(count, 0, LoadResText(1820));
        for (; !rs->EOF(); rs->MoveNext()) {
            ShowStatus(count, ++i, LoadResText(1820));
            const QString name = text(*rs, QStringLiteral("KEY"));
            // A row named with a dash and the level code holds the level's own text and must not
            // appear as an entry.
            if (name == explanation)
                continue;
            tree.addNode(key, LexNodeKey::Food(key, text(*rs, QStringLiteral("ID"))), name);
        }
    } else if (area == areaAdditives) {
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT DISTINCTROW T_INFO_KEY.TREE,T_GIFT.[KEY] as EStoff, "
                           "T_GIFT.ID, T_INFO_KEY.[Key] as [KEY] FROM T_INFO_KEY INNER JOIN "
                           "T_GIFT ON T_INFO_KEY.ID = T_GIFT.ID WHERE (T_INFO_KEY.KEYTYPE=1) "
                           "AND ")
                + treeCondition(code) + QStringLiteral(" ORDER BY T_GIFT.[KEY] DESC"),
            dao::dbOpenSnapshot, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext()) {
            const QString name = text(*rs, QStringLiteral("KEY"));
            if (name == explanation)
                continue;
            const qint32 id = rs->Fields(QStringLiteral("ID")).Value().toInt();
            // The caption carries the EStoff value in brackets, while the key gets the bare name,
            // which later look-ups compare with the table.
            tree.addNode(key, LexNodeKey::Entry(key, id, name),
                name + QStringLiteral(" [") + text(*rs, QStringLiteral("EStoff")) + u']');
        }
    } else if (!GetLexAreaName(area).isEmpty()) {
        // The whole level code: a prefix of it would list the parent level's entries too.
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT DISTINCTROW * FROM T_INFO_KEY WHERE KEYTYPE=%1 AND ").arg(area)
                + treeCondition(code) + QStringLiteral(" ORDER BY T_INFO_KEY.ID"),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        // One entry can have several name rows. Ordering by ID makes them neighbours, so
        // remembering the last id is enough: ids 4, 4, 7 give two nodes.
        qint32 previous = -1;
        for (; !rs->EOF(); rs->MoveNext()) {
            if (text(*rs, QStringLiteral("KEY")) == explanation)
                continue;
            const qint32 id = rs->Fields(QStringLiteral("ID")).Value().toInt();
            if (id == previous)
                continue;
            previous = id;
            // The name comes from GetLexiconKey rather than from the row at hand, since the row
            // met first may hold another of the entry's names.
            const QString name
                = database::GetLexiconKey(db, id, area, text(*rs, QStringLiteral("TREE")));
            tree.addNode(key, LexNodeKey::Entry(key, id, name), name);
        }
    }
    // Expanding comes last, when the children are in place.
    tree.setExpanded(key, true);
    ShowStatus(-1, -1, QString());
}

} // namespace lexicon
