/*
 * Holds one category of T_CAT in memory and keeps the tables that refer to it consistent: recipe
 * links in T_REZ_CAT_NDX, origins in T_REZ_KOPF, literature links and parent links. The loaders
 * pass a row through readCurrentRecord, setters mark the object as changed, and Save writes the
 * row; the destructor saves what is still pending. FindFirst and FindFirstRecipe leave an open
 * recordset in m_query, which FindNext steps through, reloading this same object. Merge, Delete,
 * SetCountry and MergeTypeID work in a transaction because they change several tables. Lists and
 * trees are built from one statement on T_CAT, with CategoryLinks supplying the levels below the
 * top one.
 */
#include "categories/ClCategory.h"

#include "categories/CategoryDb.h"
#include "common/DataChanges.h"
#include "common/ErrorHandler.h"
#include "common/FillSink.h"
#include "common/ResText.h"
#include "common/TextHelpers.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"
#include "platform/dao/Query.h"
#include "platform/interaction/Interaction.h"

#include <QHash>
#include <QList>
#include <vector>

using categories::LikeLiteral;
using categories::QueryIds;
using categories::QueryInt;

namespace {

QString num(qint64 value)
{
    return QString::number(value);
}

// Double quotes to apostrophes, the Jet pattern characters removed: the cleaning every name
// gets before it is stored or looked up.
QString cleanName(const QString &name)
{
    return SqlSafeText(SqlSafeText(name, 1), 2).trimmed();
}

// A column the table lacks gives an invalid QVariant, whose toInt() is 0, so callers read a
// missing CatParent or CatWPLevel as "none" without a test of their own.
QVariant fieldValue(dao::Recordset &rs, const char *name)
{
    const dao::Field *f = rs.Fields().find(QString::fromLatin1(name));
    return f ? f->Value() : QVariant();
}

// The parent links and names of all categories, read once for a walk.
struct CategoryLinks {
    QHash<qint32, qint32> parentOf;
    QHash<qint32, QList<qint32>> childrenOf; // in the table's order
    QHash<qint32, QString> nameOf;

    explicit CategoryLinks(dao::Database &db)
    {
        // All columns are selected because a statement that names CatParent would fail in a
        // database without that column.
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT * FROM T_CAT"), dao::dbOpenForwardOnly, dao::dbReadOnly);
        const bool hasParent = rs->Fields().find(QStringLiteral("CatParent")) != nullptr;
        while (!rs->EOF()) {
            const qint32 id = rs->Fields(QStringLiteral("ID")).Value().toInt();
            const qint32 parent
                = hasParent ? rs->Fields(QStringLiteral("CatParent")).Value().toInt() : 0;
            parentOf.insert(id, parent);
            nameOf.insert(id, rs->Fields(QStringLiteral("CatNameD")).Value().toString());
            // Top categories get no entry under 0, so childrenOf answers only for real parent IDs.
            if (parent != 0)
                childrenOf[parent].append(id);
            rs->MoveNext();
        }
    }
};

// Gives a recipe that has category links but no primary one a primary link: the link at the
// lowest position.
void ensurePrimary(dao::Database &db, qint32 recipeID)
{
    // Call this after the links have been deleted: a primary link that is still there ends the
    // loop and nothing is changed.
    auto rs = db.OpenRecordset(
        QStringLiteral(
            "SELECT CatID, CatPrimary FROM T_REZ_CAT_NDX WHERE ID=%1 ORDER BY [No], CatID")
            .arg(recipeID),
        dao::dbOpenSnapshot, dao::dbReadOnly);
    qint32 first = 0;
    while (!rs->EOF()) {
        if (rs->Fields(1).Value().toBool())
            return;
        if (first == 0)
            first = rs->Fields(0).Value().toInt();
        rs->MoveNext();
    }
    // first stays 0 when the recipe has no links left; there is then nothing to mark.
    if (first != 0)
        db.Execute(
            QStringLiteral("UPDATE T_REZ_CAT_NDX SET CatPrimary=True WHERE ID=%1 AND CatID=%2")
                .arg(recipeID)
                .arg(first),
            dao::dbFailOnError);
}

// Literature sources name categories as well: the links of a category that goes away move to
// the category it is merged into (a source holding both keeps one link, primary when either
// was), or go with it; a source that lost its primary category takes its lowest remaining one,
// the one it shows first.
void moveLiteratureLinks(dao::Database &db, qint32 from, qint32 to)
{
    const QString table = QStringLiteral("T_LITERATUR_Cat_Ndx");
    if (!dao::HasTable(db, table))
        return;
    // Read before the statements below, because after them the rows that show which sources had
    // this category as primary are gone or renumbered.
    const QList<qint32> lostPrimary = QueryIds(db,
        QStringLiteral("SELECT ID FROM %1 WHERE CatID=%2 AND CatPrimary<>0").arg(table).arg(from));
    if (to > 0) {
        // The order of the three statements matters. Say 4 is merged into 9 and a source holds
        // both, with 4 as primary: link 9 becomes primary, link 4 is deleted, and the last
        // statement finds nothing to move. A source holding only 4 passes the first two untouched
        // and has its link changed to 9, flag included.
        db.Execute(QStringLiteral("UPDATE %1 SET CatPrimary=True WHERE CatID=%3 AND ID IN "
                                  "(SELECT ID FROM %1 WHERE CatID=%2 AND CatPrimary<>0)")
                       .arg(table)
                       .arg(from)
                       .arg(to),
            dao::dbFailOnError);
        db.Execute(QStringLiteral(
                       "DELETE FROM %1 WHERE CatID=%2 AND ID IN (SELECT ID FROM %1 WHERE CatID=%3)")
                       .arg(table)
                       .arg(from)
                       .arg(to),
            dao::dbFailOnError);
        db.Execute(
            QStringLiteral("UPDATE %1 SET CatID=%3 WHERE CatID=%2").arg(table).arg(from).arg(to),
            dao::dbFailOnError);
    } else {
        db.Execute(QStringLiteral("DELETE FROM %1 WHERE CatID=%2").arg(table).arg(from),
            dao::dbFailOnError);
    }
    // After a merge the target link already carries the flag and, since True is stored as -1,
    // sorts first, so it is merely set again. After a removal no flag is left and CatID decides:
    // of the links 12 and 8, 8 becomes primary.
    for (qint32 source : lostPrimary) {
        const QList<qint32> left = QueryIds(db,
            QStringLiteral("SELECT CatID FROM %1 WHERE ID=%2 ORDER BY CatPrimary, CatID")
                .arg(table)
                .arg(source));
        if (!left.isEmpty())
            db.Execute(QStringLiteral("UPDATE %1 SET CatPrimary=True WHERE ID=%2 AND CatID=%3")
                           .arg(table)
                           .arg(source)
                           .arg(left.first()),
                dao::dbFailOnError);
    }
}

// The stored parent of a category (0 when the row or the column is missing).
qint32 storedParent(dao::Database &db, qint32 id)
{
    auto rs = db.OpenRecordset(QStringLiteral("SELECT * FROM T_CAT WHERE ID=%1").arg(id),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    return rs->EOF() ? 0 : fieldValue(*rs, "CatParent").toInt();
}

// The field list is available even when the result has no rows, so it does not matter whether a
// row with ID 0 exists.
bool hasParentColumn(dao::Database &db)
{
    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT * FROM T_CAT WHERE ID=0"), dao::dbOpenForwardOnly, dao::dbReadOnly);
    return rs->Fields().find(QStringLiteral("CatParent")) != nullptr;
}

// Moves the sub-categories of a category that goes away to its own parent, so none is left
// pointing at a removed row.
void relinkChildren(dao::Database &db, qint32 id)
{
    if (!hasParentColumn(db))
        return;
    qint32 parent = storedParent(db, id);
    // A category stored as its own parent would hand its children the very ID that is about to
    // vanish, so they become top categories instead.
    if (parent == id)
        parent = 0;
    db.Execute(
        QStringLiteral("UPDATE T_CAT SET CatParent=%1 WHERE CatParent=%2").arg(parent).arg(id),
        dao::dbFailOnError);
}

// Recipes whose primary link to the category is about to go.
QList<qint32> recipesWithPrimaryLink(dao::Database &db, qint32 catID, const QString &extra)
{
    // Call this before deleting the links and pass the result to ensurePrimary afterwards. extra
    // is appended to the WHERE clause as it stands, so it has to be empty or start with AND.
    return QueryIds(db,
        QStringLiteral("SELECT ID FROM T_REZ_CAT_NDX WHERE CatID=%1 AND CatPrimary<>0").arg(catID)
            + extra);
}

// Walks depth first with its own stack, so a parent's node is added before those of its children,
// which need its key. seen starts with parentID and ends the walk on cyclic parent links. A null
// visible admits all categories; otherwise a category outside the set also cuts off what lies
// below it.
void addDescendantNodes(
    fill::TreeSink &tree, const CategoryLinks &links, qint32 parentID, const QSet<qint32> *visible)
{
    QSet<qint32> seen {parentID};
    std::vector<qint32> stack;
    const auto pushChildren = [&](qint32 id) {
        const QList<qint32> kids = links.childrenOf.value(id);
        // Pushed in reverse because the stack returns the last one first: children 5, 8, 9 go on
        // as 9, 8, 5, and 5 comes off first, followed by its own descendants before 8.
        for (auto it = kids.crbegin(); it != kids.crend(); ++it)
            if (!seen.contains(*it) && (!visible || visible->contains(*it))) {
                seen.insert(*it);
                stack.push_back(*it);
            }
    };
    pushChildren(parentID);
    while (!stack.empty()) {
        const qint32 id = stack.back();
        stack.pop_back();
        const QString name = links.nameOf.value(id);
        // A category without a name is left out together with its branch, since its children are
        // pushed only further down.
        if (name.isEmpty())
            continue;
        // The key is the letter N and the ID, the same form fillRows gives the top nodes; both
        // have to agree or the children find no parent.
        const QString key = u'N' + num(id);
        // A node whose parent is missing is left out; its descendants are still visited.
        if (tree.addNode(u'N' + num(links.parentOf.value(id)), key, name))
            tree.setSorted(key);
        pushChildren(id);
    }
}

} // namespace

// Cleaning comes before cutting, so removed characters do not use up the permitted length. A name
// of which nothing remains, such as one of blanks, becomes "<>", which keeps stored names from
// being empty; the lists skip empty names.
QString NormalizeCategoryName(const QString &name)
{
    QString text = cleanName(name);
    if (text.isEmpty())
        text = QStringLiteral("<>");
    return text.left(kCategoryNameMax);
}

// Measures the cleaned name, not the raw one: a name that is too long only because of characters
// the cleaning removes does not count as cut, nor does one of exactly kCategoryNameMax characters.
bool CategoryNameCut(const QString &name)
{
    return cleanName(name).size() > kCategoryNameMax;
}

// isCountry matters only for a category created here; one that is found keeps its stored kind. The
// optional created reports whether a new row was written.
qint32 FindOrCreateCategory(dao::Database &db, const QString &name, bool isCountry, bool *created)
{
    ClCategory cat;
    cat.SetDB(db);
    const bool found = cat.LoadbyNameorCreate(name, isCountry);
    if (created)
        *created = !found;
    return cat.id();
}

ClCategory::ClCategory() = default;

// Saves a pending change, so an object may simply go out of scope after its setters were called.
// No exception may leave a destructor, hence the log message instead of an error to the caller.
ClCategory::~ClCategory()
{
    if (!m_changed || m_readOnly)
        return;
    try {
        // DB() stays inside the try because it raises an error when no work database is open.
        if (DB().IsOpen())
            Save();
    } catch (const std::exception &e) {
        qWarning("ClCategory: saving a pending change failed: %s", e.what());
    }
}

// Only the address is kept, so the database must outlive this object, including the save in its
// destructor.
void ClCategory::SetDB(dao::Database &db)
{
    m_db = &db;
    m_readOnly = !db.Updatable();
}

dao::Database &ClCategory::DB() const
{
    return categories::DatabaseOrWork(m_db);
}

void ClCategory::requireWritable() const
{
    // m_readOnly is a copy taken earlier, in SetDB; asking the database as well covers objects
    // that work on the work database without a call of SetDB.
    if (m_readOnly || !DB().Updatable())
        categories::RaiseReadOnly();
}

// Compares the normalized text, so a name that differs only in characters the cleaning removes
// does not mark the object as changed.
void ClCategory::setDescription(const QString &name)
{
    const QString text = NormalizeCategoryName(name);
    if (text != m_description) {
        m_description = text;
        m_changed = true;
    }
}

// Sets the number without loading anything and drops the mark for a pending save; the other
// members keep their values until one of the loaders runs.
void ClCategory::setId(qint32 id)
{
    m_id = id;
    m_changed = false;
}

void ClCategory::setIsEdit(bool value)
{
    if (value != m_isEdit) {
        m_isEdit = value;
        m_changed = true;
    }
}

void ClCategory::setTypeID(qint32 type)
{
    if (type == m_typeID)
        return;
    // A stored category gets its new type in the table at once, while a new one waits for Save.
    // The member is assigned last, so after a failed UPDATE the object still shows the old type.
    if (m_id != 0) {
        requireWritable();
        DB().Execute(QStringLiteral("UPDATE T_CAT SET CatType=%1 WHERE ID=%2").arg(type).arg(m_id),
            dao::dbFailOnError);
    }
    m_changed = true;
    m_typeID = type;
}

// Returns false only when the new parent would close a cycle; the object is then unchanged and the
// user has seen the message.
bool ClCategory::setParent(qint32 parent)
{
    if (parent == m_parent)
        return true;
    // Removing the parent cannot form a cycle, and neither can a category without an ID, since no
    // row can name it as parent yet.
    if (parent != 0 && m_id != 0) {
        // Walk up from the new parent: meeting this category means a cycle.
        const CategoryLinks links(DB());
        QSet<qint32> seen;
        // Example: category 5 has the child 8 and is to be placed under 8. The walk visits 8, then
        // 8's parent 5, which is m_id, and refuses. seen ends the walk when the stored links
        // already contain a cycle that does not include this category.
        for (qint32 cur = parent; cur != 0 && !seen.contains(cur);
             cur = links.parentOf.value(cur, 0)) {
            if (cur == m_id) {
                interaction::MsgBox(QStringLiteral("Die Kategorie \"%1\" kann nicht sich selbst "
                                                   "oder einer ihrer Unterkategorien "
                                                   "untergeordnet werden.")
                                        .arg(m_description),
                    interaction::vbExclamation);
                return false;
            }
            seen.insert(cur);
        }
    }
    m_changed = true;
    m_parent = parent;
    // A sub-category shows its top ancestor's country flag and weekly plan values at once, not
    // only after Save. With parent 0 the values inherited so far stay as its own.
    if (parent != 0)
        LoadInheritData();
    return true;
}

// The level is accepted for a sub-category too, but Save runs LoadInheritData first, and the value
// of an existing ancestor then replaces it.
void ClCategory::setWplevel(qint32 levels)
{
    if (levels != m_wpLevel) {
        m_wpLevel = levels;
        m_changed = true;
    }
}

void ClCategory::setWPRepeat(qint16 weeks)
{
    // A sub-category takes its repeat value from the top ancestor, so a value set on it is ignored
    // without a message.
    if (weeks != m_wpRepeat && m_parent == 0) {
        m_wpRepeat = weeks;
        m_changed = true;
    }
}

void ClCategory::readCurrentRecord(dao::Recordset &rs)
{
    m_id = rs.Fields(QStringLiteral("ID")).Value().toInt();
    m_description = rs.Fields(QStringLiteral("CatNameD")).Value().toString();
    m_isEdit = rs.Fields(QStringLiteral("ErfassungsFlag")).Value().toInt() != 0;
    m_isCountry = rs.Fields(QStringLiteral("LaenderCode")).Value().toInt() != 0;
    m_typeID = rs.Fields(QStringLiteral("CatType")).Value().toInt();
    // Older databases lack these columns; the members then stay as they were.
    if (const dao::Field *f = rs.Fields().find(QStringLiteral("CatParent")))
        m_parent = f->Value().toInt();
    if (const dao::Field *f = rs.Fields().find(QStringLiteral("CatWPLevel")))
        m_wpLevel = f->Value().toInt();
    if (const dao::Field *f = rs.Fields().find(QStringLiteral("CatWPRepeat")))
        m_wpRepeat = qint16(f->Value().toInt());
    // -1 means "not counted yet"; the next UsageCount runs its queries.
    m_usageCount = -1;
    // The values just read from the row give way to those of the top ancestor, so a change there
    // shows in its sub-categories without rewriting their rows.
    if (m_parent != 0)
        LoadInheritData();
}

// State of a category that is not stored. The usage count is 0 rather than -1, which spares
// UsageCount a query for an ID that does not exist.
void ClCategory::resetToNew()
{
    m_id = 0;
    m_usageCount = 0;
    m_description.clear();
    m_typeID = -1;
    m_isEdit = false;
    m_isCountry = false;
    m_parent = 0;
    m_wpLevel = 0;
    m_wpRepeat = 0;
}

// Overwrites the country flag and both weekly plan values, but only when at least one ancestor row
// exists. Example: 12 lies under 7 and 7 under 3; the loop reads 7, then 3, and the values of 3
// remain. If row 3 is missing, those of 7 are used.
void ClCategory::LoadInheritData()
{
    if (m_parent == 0)
        return;
    // The topmost ancestor that exists hands its values down; a stored cycle ends the walk.
    QSet<qint32> seen;
    // Its own ID counts as visited, so a cycle that leads back here stops before this category
    // inherits from itself.
    if (m_id != 0)
        seen.insert(m_id);
    bool found = false;
    bool country = false;
    qint32 levels = 0;
    qint16 repeat = 0;
    for (qint32 cur = m_parent; cur != 0 && !seen.contains(cur);) {
        seen.insert(cur);
        auto rs = DB().OpenRecordset(QStringLiteral("SELECT * FROM T_CAT WHERE ID=%1").arg(cur),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        if (rs->EOF())
            break;
        found = true;
        country = rs->Fields(QStringLiteral("LaenderCode")).Value().toInt() != 0;
        levels = fieldValue(*rs, "CatWPLevel").toInt();
        repeat = qint16(fieldValue(*rs, "CatWPRepeat").toInt());
        cur = fieldValue(*rs, "CatParent").toInt();
    }
    if (found) {
        m_isCountry = country;
        m_wpLevel = levels;
        m_wpRepeat = repeat;
    }
}

// ID 0 stands for a new, empty category and succeeds without a query. For an ID without a row the
// result is false and the members keep what they held.
bool ClCategory::LoadByID(qint32 id)
{
    if (id == 0) {
        resetToNew();
        return true;
    }
    auto rs = DB().OpenRecordset(QStringLiteral("SELECT * FROM T_CAT WHERE ID=%1").arg(id),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    if (rs->EOF())
        return false;
    readCurrentRecord(*rs);
    return true;
}

// The name is normalized just as it was before storing, so a name that is too long or contains
// removed characters still finds its row. When several rows match, the first one read is taken.
bool ClCategory::LoadbyName(const QString &name)
{
    auto rs = DB().OpenRecordset(QStringLiteral("SELECT * FROM T_CAT WHERE CatNameD LIKE ")
            + LikeLiteral(NormalizeCategoryName(name)),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    if (rs->EOF())
        return false;
    readCurrentRecord(*rs);
    return true;
}

// True means found, false means newly created; false is no failure, because a failing Save raises
// an error instead.
bool ClCategory::LoadbyNameorCreate(const QString &name, bool isCountry)
{
    if (LoadbyName(name))
        return true;
    m_description = NormalizeCategoryName(name);
    m_usageCount = -1;
    m_isCountry = isCountry;
    m_newID = 0;
    m_isEdit = false;
    m_id = 0;
    m_typeID = 0;
    m_parent = 0;
    m_wpLevel = 0;
    m_wpRepeat = 0;
    // The members above are assigned without their setters, so the mark has to be set here;
    // otherwise Save would return without writing. m_id 0 makes Save pick an ID.
    m_changed = true;
    Save();
    return false;
}

qint32 ClCategory::SetNewID()
{
    // The lowest positive ID that no category row, recipe link, origin, parent link or
    // literature link uses, so a new category never inherits what pointed at a removed one.
    dao::Database &db = DB();
    QSet<qint32> used;
    // Optional queries name tables or columns that a database may lack, and their errors are
    // dropped. The query on T_CAT is not optional: without its result an ID already in use could
    // be given out.
    const auto collect = [&](const QString &sql, bool optional) {
        try {
            for (qint32 v : QueryIds(db, sql))
                used.insert(v);
        } catch (const dao::Error &) {
            if (!optional)
                throw;
        }
    };
    // The IDs recipes point at first: a caller may keep them (they need a scan of the recipes).
    CategoryIdsInUse *kept = m_idsInUse;
    const qint64 version = kept ? db.OthersDataVersion() : -1;
    // The kept set counts only for the same database and the same OthersDataVersion. A negative
    // version switches keeping off, and the recipes are read again.
    if (kept && version >= 0 && kept->db == &db && kept->othersVersion == version) {
        used = kept->ids;
    } else {
        collect(QStringLiteral("SELECT DISTINCT CatID FROM T_REZ_CAT_NDX"), true);
        collect(QStringLiteral("SELECT DISTINCT RezHerkunft FROM T_REZ_KOPF WHERE RezHerkunft>0"),
            true);
        // Stored before the category IDs are added below. Those grow with each new category and
        // are read afresh on every call.
        if (kept && version >= 0) {
            kept->ids = used;
            kept->db = &db;
            kept->othersVersion = version;
        }
    }
    collect(QStringLiteral("SELECT ID FROM T_CAT"), false);
    collect(QStringLiteral("SELECT DISTINCT CatParent FROM T_CAT WHERE CatParent>0"), true);
    collect(QStringLiteral("SELECT DISTINCT CatID FROM T_LITERATUR_Cat_Ndx"), true);
    // With 1, 2 and 4 in use the result is 3. Starting at 1 keeps 0 free, the value that means "no
    // category" throughout.
    qint32 candidate = 1;
    while (used.contains(candidate))
        ++candidate;
    // No row is written here, so the ID is taken in the table only once Save has run; save this
    // category before another one asks for an ID.
    m_id = candidate;
    m_changed = true;
    return candidate;
}

void ClCategory::Save()
{
    if (!m_changed)
        return;
    // Checked before an ID is chosen, so a refused save leaves a new category with ID 0.
    requireWritable();
    dao::Database &db = DB();
    if (m_id == 0)
        SetNewID();
    // The inherited values are written into the row itself, so statements that filter T_CAT by
    // LaenderCode or CatWPLevel also find sub-categories without following their parents.
    LoadInheritData();
    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT * FROM T_CAT WHERE ID=%1").arg(m_id), dao::dbOpenDynaset);
    // Whether the row exists decides, not whether the ID is new: ImportAsNew sets the ID before
    // saving and still arrives at AddNew.
    if (rs->EOF()) {
        rs->AddNew();
        rs->Fields(QStringLiteral("ID")).setValue(m_id);
    } else {
        rs->Edit();
    }
    m_description = m_description.left(kCategoryNameMax);
    rs->Fields(QStringLiteral("CatNameD")).setValue(m_description);
    // Jet stores Yes as -1; queries test for <>0 and so do not depend on that number.
    rs->Fields(QStringLiteral("ErfassungsFlag")).setValue(m_isEdit ? -1 : 0);
    rs->Fields(QStringLiteral("LaenderCode")).setValue(m_isCountry ? -1 : 0);
    rs->Fields(QStringLiteral("CatType")).setValue(m_typeID);
    // The last three columns may be missing in older databases; their values are then not written.
    if (dao::Field *f = rs->Fields().find(QStringLiteral("CatParent")))
        f->setValue(m_parent);
    if (dao::Field *f = rs->Fields().find(QStringLiteral("CatWPLevel")))
        f->setValue(m_wpLevel);
    if (dao::Field *f = rs->Fields().find(QStringLiteral("CatWPRepeat")))
        f->setValue(m_wpRepeat);
    rs->Update();
    rs->Close();
    // Cleared only after the update has succeeded, so a failed save stays pending and can be
    // repeated.
    m_changed = false;
    NoteListedDataChanged(ListedData::Categories);
}

// GetParentCategory answers a parent ID without a row with an empty category; here that becomes
// null as well, so the caller receives a stored category or nothing.
std::unique_ptr<ClCategory> ClCategory::ParentObject() const
{
    auto parent = GetParentCategory();
    return parent && parent->id() != 0 ? std::move(parent) : nullptr;
}

// Null means there is no parent, a category with ID 0 means the parent's row is missing. The
// caller owns the object.
std::unique_ptr<ClCategory> ClCategory::GetParentCategory() const
{
    if (m_parent == 0)
        return nullptr;
    auto parent = std::make_unique<ClCategory>();
    // Copied directly instead of through SetDB, because m_db may be null, which stands for the
    // work database.
    parent->m_db = m_db;
    parent->m_readOnly = m_readOnly;
    if (!parent->LoadByID(m_parent))
        parent->LoadByID(0);
    return parent;
}

// ---- Queries ----

bool ClCategory::FindFirst(const QString &namePrefix, qint16 country, qint32 type,
    bool activatedOnly, bool classifiedOnly, bool primaryOnly, qint32 cookbookID, bool usedOnly,
    qint16 parentFilter)
{
    // The previous query goes first, so a search that fails leaves nothing for FindNext to
    // continue with.
    m_query.reset();
    m_findCount = 0;
    // Only cleaned, not normalized: NormalizeCategoryName would turn an empty prefix into "<>" and
    // the search would no longer match all names.
    const QString prefix = cleanName(namePrefix);
    QString parentCond;
    // -1 asks for sub-categories, 0 for top categories, any other value for both. Since CatParent
    // is named only in the first two cases, the others also work in a database without that
    // column.
    if (parentFilter == -1)
        parentCond = QStringLiteral(" AND T_CAT.CatParent<>0");
    else if (parentFilter == 0)
        parentCond = QStringLiteral(" AND (T_CAT.CatParent=0 OR T_CAT.CatParent is Null)");

    try {
        dao::Database &db = DB();
        // Type 1 is in the list from the start, so the IN list is never empty; with the classified
        // types 5 and 8 it reads 1,5,8.
        QString typeList = QStringLiteral("1");
        if (classifiedOnly)
            for (qint32 t : QueryIds(
                     db, QStringLiteral("SELECT CatTypeID FROM T_CAT_TYPE WHERE CatClassified<>0")))
                typeList += u',' + num(t);

        // Countries reach recipes through the origin column, ordinary categories through
        // links; each category comes once.
        const bool viaOrigin = country == -1;
        // The WHERE stays open here: the optional usage part ends in AND, and the name condition
        // that completes it always follows. Later conditions therefore start with AND.
        QString sql = QStringLiteral("SELECT T_CAT.* FROM T_CAT WHERE");
        if (cookbookID != 0 || primaryOnly || usedOnly) {
            const QString recipes = cookbookID != 0
                ? QStringLiteral(" ID IN (SELECT RezID FROM T_REZ_KOCHBUCH WHERE BuchID=%1)")
                      .arg(cookbookID)
                : QString();
            // An origin has no primary flag, so for countries primaryOnly asks for nothing more
            // than use as an origin.
            if (viaOrigin)
                sql += QStringLiteral(" T_CAT.ID IN (SELECT RezHerkunft FROM T_REZ_KOPF")
                    + (recipes.isEmpty() ? QString() : QStringLiteral(" WHERE") + recipes)
                    + QStringLiteral(") AND");
            else
                sql += QStringLiteral(" T_CAT.ID IN (SELECT CatID FROM T_REZ_CAT_NDX WHERE 1=1")
                    + (recipes.isEmpty() ? QString() : QStringLiteral(" AND") + recipes)
                    + (primaryOnly ? QStringLiteral(" AND CatPrimary<>0") : QString())
                    + QStringLiteral(") AND");
        }
        // The prefix is escaped, leaving the appended * as the only pattern; an empty prefix gives
        // '*' and matches names of any text.
        sql += QStringLiteral(" T_CAT.CatNameD LIKE ")
            + dao::SqlQuote(dao::LikeEscape(prefix) + u'*');
        if (country == -1)
            sql += QStringLiteral(" AND T_CAT.LaenderCode<>0");
        else if (country == 0)
            sql += QStringLiteral(" AND T_CAT.LaenderCode=0");
        if (type != -1)
            sql += QStringLiteral(" AND T_CAT.CatType=") + num(type);
        if (activatedOnly)
            sql += QStringLiteral(" AND T_CAT.ErfassungsFlag<>0");
        if (classifiedOnly)
            sql += QStringLiteral("  AND (T_CAT.CatTYPE IN (") + typeList + QStringLiteral("))");
        sql += parentCond;

        auto rs = db.OpenRecordset(sql, dao::dbOpenSnapshot, dao::dbReadOnly);
        if (!rs->EOF()) {
            // DAO counts the rows visited so far, so the query has to reach its end before
            // RecordCount gives the full number.
            rs->MoveLast();
            m_findCount = qint32(rs->RecordCount());
            rs->MoveFirst();
        }
        m_linkQuery = false;
        m_query = std::move(rs);
        if (m_query->EOF()) {
            m_id = 0;
            return false;
        }
        readCurrentRecord(*m_query);
        // m_query is left on the row after the one loaded. FindNext relies on this: it tests for
        // the end, loads, then moves on.
        m_query->MoveNext();
        return true;
    } catch (const dao::Error &) {
        m_query.reset();
        return false;
    }
}

bool ClCategory::FindNext()
{
    if (!m_query)
        return false;
    try {
        if (m_query->EOF())
            return false;
        // The query of FindFirstRecipe holds link rows with just the category's ID, so the
        // category is loaded separately; the rows of FindFirst are complete T_CAT rows.
        if (m_linkQuery)
            LoadByID(m_query->Fields(0).Value().toInt());
        else
            readCurrentRecord(*m_query);
        m_query->MoveNext();
        return true;
    } catch (const dao::Error &) {
        return false;
    }
}

bool ClCategory::FindFirstRecipe(qint32 recipeID)
{
    m_query.reset();
    m_findCount = 0;
    try {
        // Yes is stored as -1, so ascending order puts the primary link first.
        auto rs = DB().OpenRecordset(
            QStringLiteral(
                "SELECT CatID,[No] FROM T_REZ_CAT_NDX WHERE T_REZ_CAT_NDX.ID=%1 ORDER BY "
                "T_REZ_CAT_NDX.CatPrimary, T_REZ_CAT_NDX.[No]")
                .arg(recipeID),
            dao::dbOpenSnapshot, dao::dbReadOnly);
        m_findCount = qint32(rs->RecordCount());
        m_linkQuery = true;
        m_query = std::move(rs);
        if (m_query->EOF())
            return false;
        LoadByID(m_query->Fields(0).Value().toInt());
        m_query->MoveNext();
        return true;
    } catch (const dao::Error &) {
        m_query.reset();
        return false;
    }
}

// Returns the next free position, not the highest one: with links at 1 to 4 the result is 5, and
// for a recipe without links MAX is Null, read as 0, which gives 1.
qint32 ClCategory::FindMaxRezCatNo(qint32 recipeID) const
{
    return qint32(QueryInt(DB(),
               QStringLiteral("SELECT MAX([No]) FROM T_REZ_CAT_NDX WHERE ID=%1").arg(recipeID)))
        + 1;
}

// False means that the recipe does not exist. A recipe without an origin, or with one whose row is
// missing, gives true and the empty category, so check id() as well.
bool ClCategory::LoadRezOrigin(qint32 recipeID)
{
    auto rs = DB().OpenRecordset(
        QStringLiteral("SELECT DISTINCTROW RezHerkunft FROM T_REZ_KOPF WHERE Id = %1")
            .arg(recipeID),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    if (rs->EOF())
        return false;
    const qint32 origin = rs->Fields(0).Value().toInt();
    rs->Close();
    if (!LoadByID(origin))
        LoadByID(0);
    return true;
}

// Example: 3 has the children 5 and 9, and 5 has the child 7. The result is "7,5,9", or "3,7,5,9"
// with includeSelf. Deeper categories come before their parents; for an unsaved category the text
// is empty or "0".
QString ClCategory::GetChilds(bool includeSelf) const
{
    QStringList out;
    if (m_id != 0) {
        const CategoryLinks links(DB());
        // Post-order: each child follows its own descendants.
        struct Frame {
            qint32 id;
            int next;
        };
        QSet<qint32> seen {m_id};
        std::vector<Frame> stack {{m_id, 0}};
        while (!stack.empty()) {
            Frame &top = stack.back();
            const QList<qint32> kids = links.childrenOf.value(top.id);
            if (top.next < kids.size()) {
                // next is advanced before the push, because push_back may move the frames and make
                // the reference top invalid; it is not used again before the next round.
                const qint32 child = kids[top.next++];
                if (!seen.contains(child)) {
                    seen.insert(child);
                    stack.push_back({child, 0});
                }
                continue;
            }
            const qint32 done = top.id;
            stack.pop_back();
            if (done != m_id)
                out << num(done);
        }
    }
    if (includeSelf)
        out.prepend(num(m_id));
    return out.join(u',');
}

// Counts once and keeps the result until a load or a change resets it to -1. For a country both
// links and origins count, so a recipe that has both is counted twice. A query that fails adds
// nothing.
qint32 ClCategory::UsageCount()
{
    if (m_usageCount < 0) {
        m_usageCount = 0;
        try {
            m_usageCount += qint32(QueryInt(DB(),
                QStringLiteral("SELECT Count(*) AS X FROM T_REZ_CAT_NDX WHERE CatID=%1")
                    .arg(m_id)));
        } catch (const dao::Error &) {
        }
        if (m_isCountry) {
            try {
                m_usageCount += qint32(QueryInt(DB(),
                    QStringLiteral("SELECT Count(*) AS X FROM T_REZ_KOPF WHERE RezHerkunft=%1")
                        .arg(m_id)));
            } catch (const dao::Error &) {
            }
        }
    }
    return m_usageCount;
}

qint32 ClCategory::SourceUsageCount() const
{
    const QString table = QStringLiteral("T_LITERATUR_Cat_Ndx");
    // The table is tested first because a database may lack it; unlike UsageCount this number is
    // counted anew on each call.
    if (m_id <= 0 || !dao::HasTable(DB(), table))
        return 0;
    return qint32(QueryInt(
        DB(), QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CatID=%2").arg(table).arg(m_id)));
}

QString ClCategory::GetCookbookIDList() const
{
    // A recipe reaches the list through a category link only: with the category as origin
    // it counts when it has links at all.
    const QList<qint32> ids = QueryIds(DB(),
        QStringLiteral("SELECT DISTINCT BuchID FROM T_REZ_KOCHBUCH WHERE RezID IN (SELECT "
                       "T_REZ_CAT_NDX.ID FROM T_REZ_CAT_NDX INNER JOIN T_REZ_KOPF ON "
                       "T_REZ_CAT_NDX.ID = T_REZ_KOPF.ID WHERE T_REZ_CAT_NDX.CatID=%1 OR "
                       "T_REZ_KOPF.RezHerkunft=%1) ORDER BY BuchID")
            .arg(m_id));
    QStringList out;
    for (qint32 id : ids)
        out << num(id);
    return out.join(u',');
}

// ---- Lists and trees ----

void ClCategory::FillListbox(fill::ListSink &list, const ListFilter &filter)
{
    fillRows(&list, nullptr, filter);
}

void ClCategory::FillListbox(fill::TreeSink &tree, const ListFilter &filter)
{
    fillRows(nullptr, &tree, filter);
}

// The two callers pass exactly one of list and tree. A list takes the rows of the statement as
// they come; for a tree the statement yields only top categories, and addDescendantNodes adds the
// rest from the links.
void ClCategory::fillRows(fill::ListSink *list, fill::TreeSink *tree, const ListFilter &filter)
{
    // 1 means "the same kind as this category" and is resolved to -1 for countries or 0 for
    // ordinary ones. Other values let both kinds through.
    qint32 country = filter.country;
    if (country == 1)
        country = m_isCountry ? -1 : 0;
    // -1 leaves out this category itself; an unsaved one has ID 0, and then nothing is excluded.
    qint32 excluded = filter.excludedID == -1 ? m_id : filter.excludedID;

    // The next part always supplies the comparison. Save writes 0 or -1, so <>99 passes both kinds
    // and still leaves a complete condition for the AND parts to follow.
    QString sql = QStringLiteral("SELECT * FROM T_CAT WHERE LaenderCode");
    if (country == -1 || country == 0)
        sql += country == -1 ? QStringLiteral("<>0") : QStringLiteral("=0");
    else
        sql += QStringLiteral("<>99");
    if (excluded != 0)
        sql += QStringLiteral(" AND ID<>") + num(excluded);
    if (filter.activatedOnly)
        sql += QStringLiteral(" AND Erfassungsflag<>0");
    // With sub-levels the type condition needs a query of its own, so it is added later, inside
    // the try block.
    if (filter.type >= 0 && !filter.subLevels)
        sql += QStringLiteral(" AND CatTYPE=") + num(filter.type);
    if (filter.weeklyPlanOnly)
        sql += QStringLiteral(" AND CatWPLevel<>0");
    // The conditions of this statement therefore test top categories; further down a tree only
    // visible decides.
    if (tree)
        sql += QStringLiteral(" AND (CatParent=0 OR CatParent is Null)");

    // Emptied before anything is read, so after an error the control shows no outdated entries.
    if (tree)
        tree->clear();
    if (list)
        list->clear();

    std::unique_ptr<dao::Recordset> rs;
    std::unique_ptr<CategoryLinks> links;
    // Filled and tested only when byUse is set; without it an empty set does not mean that nothing
    // is shown.
    QSet<qint32> visible;
    const bool byUse = filter.usedOnly || filter.primaryOnly || filter.cookbookID != 0;
    try {
        dao::Database &db = DB();
        if (byUse) {
            // The categories recipes use (as links, or as origins), narrowed to one cookbook.
            QString recipes;
            // -3 is no cookbook: it selects the recipes marked as deleted. Other values except 0
            // are looked up as a BuchID.
            if (filter.cookbookID == -3)
                recipes = QStringLiteral("SELECT ID FROM T_REZ_KOPF WHERE FlagDeleted<>0");
            else if (filter.cookbookID != 0)
                recipes = QStringLiteral("SELECT RezID FROM T_REZ_KOCHBUCH WHERE BuchID=")
                    + num(filter.cookbookID);
            QString linkSql = QStringLiteral("SELECT DISTINCT CatID FROM T_REZ_CAT_NDX WHERE 1=1");
            if (filter.primaryOnly)
                linkSql += QStringLiteral(" AND CatPrimary<>0");
            if (!recipes.isEmpty())
                linkSql += QStringLiteral(" AND ID IN (") + recipes + u')';
            for (qint32 id : QueryIds(db, linkSql))
                visible.insert(id);
            // Origins carry no primary flag, so they are left out when only primary categories are
            // wanted.
            if (!filter.primaryOnly) {
                QString originSql = QStringLiteral(
                    "SELECT DISTINCT RezHerkunft FROM T_REZ_KOPF WHERE RezHerkunft<>0");
                if (!recipes.isEmpty())
                    originSql += QStringLiteral(" AND ID IN (") + recipes + u')';
                for (qint32 id : QueryIds(db, originSql))
                    visible.insert(id);
            }
        }
        if (tree || byUse)
            links = std::make_unique<CategoryLinks>(db);
        if (filter.type >= 0 && filter.subLevels) {
            QStringList levels;
            for (qint32 level : LevelWithSubLevels(db, filter.type))
                levels << num(level);
            // The list contains filter.type itself at least, so the IN list is never empty.
            sql += QStringLiteral(" AND CatTYPE IN (") + levels.join(u',') + u')';
        }
        if (tree && byUse) {
            // A tree keeps the path down to every category that qualifies.
            const QList<qint32> used = visible.values();
            // Runs over a copy because the loop inserts into visible. Example: only 7 is used,
            // below 5, which lies below 3. Then 5 and 3 are added, so that 3 passes as a top row
            // and addDescendantNodes does not stop at 5.
            for (qint32 id : used) {
                QSet<qint32> seen;
                for (qint32 cur = links->parentOf.value(id, 0); cur != 0 && !seen.contains(cur);
                     cur = links->parentOf.value(cur, 0)) {
                    seen.insert(cur);
                    visible.insert(cur);
                }
            }
        }
        rs = db.OpenRecordset(sql, dao::dbOpenForwardOnly, dao::dbReadOnly);
    } catch (const dao::Error &e) {
        // The statement goes to the error log, not to the user.
        ErrorInfo logged = ErrorInfoOf(e);
        logged.description += QStringLiteral(" (") + sql + u')';
        WriteErrorLog(logged);
        interaction::MsgBox(
            QStringLiteral("Die Kategorien können nicht gelesen werden.\r\n") + UserErrorText(e),
            interaction::vbOKOnly);
        return;
    }

    while (!rs->EOF()) {
        const qint32 id = rs->Fields(QStringLiteral("ID")).Value().toInt();
        const qint32 levels = fieldValue(*rs, "CatWPLevel").toInt();
        // The mask is tested bit by bit: with level 6 a mask of 4 matches (6 & 4 = 4) and a mask
        // of 1 does not. A mask of 0 or less accepts any level other than 0.
        const bool skip
            = (filter.weeklyPlanOnly
                  && (levels == 0 || (filter.levelMask > 0 && !(levels & filter.levelMask))))
            || (byUse && !visible.contains(id));
        QString text = rs->Fields(QStringLiteral("CatNameD")).Value().toString();
        if (!skip && !text.isEmpty()) {
            // Filter values above 1 mix both kinds in one control, so countries get a mark there.
            if (country > 1 && rs->Fields(QStringLiteral("LaenderCode")).Value().toInt() != 0)
                text += QStringLiteral(" [Herkunft]");
            if (tree) {
                const QString key = u'N' + num(id);
                if (tree->addNode(QString(), key, text)) {
                    tree->setSorted(key);
                    // The links read once for the whole tree: read again for every top
                    // category, 2,000 of them took seconds.
                    addDescendantNodes(*tree, *links, id, byUse ? &visible : nullptr);
                }
            } else {
                list->addItem(text, id);
            }
        }
        rs->MoveNext();
    }
    rs->Close();
}

QList<qint32> ClCategory::LevelWithSubLevels(dao::Database &db, qint32 level)
{
    QHash<qint32, QList<qint32>> below;
    auto rs = db.OpenRecordset(QStringLiteral("SELECT CatTypeID, CatParentID FROM T_CAT_TYPE"),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    for (; !rs->EOF(); rs->MoveNext()) {
        const qint32 id = rs->Fields(0).Value().toInt();
        // Rows numbered like a fixed level are never shown as levels of their own.
        if (id > 3)
            below[rs->Fields(1).Value().toInt()].append(id);
    }
    // Each level is taken once, so a cycle in the parents ends.
    QList<qint32> levels {level};
    // The list grows while it is read, level by level: with 5 below 2 and 6 below 5, the start 2
    // gives 2, 5, 6. It runs by index because append may move the elements. The starting level is
    // part of the result even without a row of its own.
    for (qsizetype i = 0; i < levels.size(); ++i)
        for (qint32 id : below.value(levels[i]))
            if (!levels.contains(id))
                levels.append(id);
    return levels;
}

// Expects the node of parentID to be in the tree already, under the key N and its ID, because its
// children are added beneath that key.
void ClCategory::SubFillListbox_sub(fill::TreeSink &tree, qint32 parentID)
{
    addDescendants(tree, parentID, nullptr);
}

// Reads all links on each call. To fill many branches, read CategoryLinks once and call
// addDescendantNodes directly, as fillRows does.
void ClCategory::addDescendants(fill::TreeSink &tree, qint32 parentID, const QSet<qint32> *visible)
{
    addDescendantNodes(tree, CategoryLinks(DB()), parentID, visible);
}

// The keys are T and the type ID. The four fixed levels 0 to 3 come first, from the text
// resources, so that the rows of T_CAT_TYPE find them as parents; 2 and 3 lie below 0.
void ClCategory::FillCatLevel(fill::TreeSink &tree, bool plain) const
{
    const auto frame = [plain](const QString &t) { return plain ? t : u'<' + t + u'>'; };
    tree.clear();
    const QString t0 = QStringLiteral("T0"), t1 = QStringLiteral("T1");
    tree.addNode(QString(), t0, frame(LoadResText(626)));
    tree.setSorted(t0);
    tree.setExpanded(t0, true);
    tree.addNode(QString(), t1, frame(LoadResText(627)));
    tree.setSorted(t1);
    tree.setExpanded(t1, true);
    tree.addNode(t0, QStringLiteral("T2"), frame(LoadResText(628)));
    tree.setSorted(QStringLiteral("T2"));
    tree.addNode(t0, QStringLiteral("T3"), frame(LoadResText(629)));
    tree.setSorted(QStringLiteral("T3"));

    auto rs = DB().OpenRecordset(QStringLiteral("SELECT * FROM T_CAT_TYPE ORDER BY CatTypeID"),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    while (!rs->EOF()) {
        const qint32 id = rs->Fields(QStringLiteral("CatTypeID")).Value().toInt();
        const qint32 parent = rs->Fields(QStringLiteral("CatParentID")).Value().toInt();
        const QString key = u'T' + num(id);
        const QString text = frame(rs->Fields(QStringLiteral("CatTypeName")).Value().toString());
        // A negative parent puts the level at the top of the tree; 0 is a real parent here, the
        // fixed level T0.
        QString parentKey = parent < 0 ? QString() : u'T' + num(parent);
        bool added = tree.addNode(parentKey, key, text);
        // Rows come in order of their ID, so a parent with a higher number is not in the tree yet:
        // type 5 below type 9 finds no T9 and is placed under T0 instead.
        if (!added) {
            parentKey = t0;
            added = tree.addNode(parentKey, key, text);
        }
        if (added) {
            tree.setSorted(key);
            if (plain && !parentKey.isEmpty())
                tree.setExpanded(parentKey, true);
        }
        rs->MoveNext();
    }
}

QString ClCategory::TypeIDText() const
{
    // The fixed levels have consecutive text resources: type 2 gives 626 + 2 = 628, the text
    // FillCatLevel uses for T2. Other types are read from the table.
    if (m_typeID >= 0 && m_typeID <= 3)
        return LoadResText(626 + m_typeID);
    auto rs = DB().OpenRecordset(
        QStringLiteral("SELECT CatTypeName FROM T_CAT_TYPE WHERE CatTypeID=%1").arg(m_typeID),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    return rs->EOF() ? QStringLiteral("<undefiniert>") : rs->Fields(0).Value().toString();
}

// ---- Maintenance ----

qint32 ClCategory::ChangeToCountryFailCount() const
{
    // Counts the recipes linked to this category that already have an origin, the ones for which
    // SetCountry(true) has to either replace that origin or keep it.
    return qint32(QueryInt(DB(),
        QStringLiteral(
            "SELECT COUNT(*) FROM T_REZ_CAT_NDX INNER JOIN T_REZ_KOPF ON T_REZ_CAT_NDX.ID "
            "= T_REZ_KOPF.ID  WHERE (T_REZ_CAT_NDX.CatID=%1) AND "
            "(T_REZ_KOPF.RezHerkunft<>0)")
            .arg(m_id)));
}

// Turns links into origins or back again. For a stored category the recipes change at once, in one
// transaction; an unsaved one has no recipes and only switches its flag.
void ClCategory::SetCountry(bool flag)
{
    if (flag == m_isCountry)
        return;
    if (m_id > 0) {
        requireWritable();
        dao::Database &db = DB();
        dao::Transaction trans(db);
        qint32 usage = -1;
        const QString id = num(m_id);
        if (flag) {
            // The origins are set before the links are deleted, because the links are what tells
            // which recipes belong to the category.
            QString update
                = QStringLiteral("UPDATE T_REZ_KOPF SET RezHerkunft=%1 WHERE ID IN (SELECT "
                                 "ID FROM T_REZ_CAT_NDX WHERE CatID=%1)")
                      .arg(id);
            // With this mode recipes that have an origin keep it; in other modes it is
            // overwritten.
            if (ChangeToCountryMode == 7)
                update += QStringLiteral(" AND (RezHerkunft=0)");
            usage = qint32(db.Execute(update, dao::dbFailOnError));
            // Every link goes, also on recipes that kept another origin (as the question
            // told the user): a country carries no links. A recipe that lost its primary link
            // gets another one.
            const QList<qint32> lostPrimary = recipesWithPrimaryLink(db, m_id, QString());
            db.Execute(
                QStringLiteral("DELETE FROM T_REZ_CAT_NDX WHERE CatID=") + id, dao::dbFailOnError);
            for (qint32 r : lostPrimary)
                ensurePrimary(db, r);
        } else {
            const QList<qint32> recipes = QueryIds(db,
                QStringLiteral("SELECT DISTINCTROW ID FROM T_REZ_KOPF WHERE RezHerkunft=") + id);
            for (qint32 r : recipes) {
                // A recipe may hold the category as a link and as its origin; it must not receive
                // a second link, but its origin is still cleared below.
                const bool linked
                    = QueryInt(db,
                          QStringLiteral(
                              "SELECT COUNT(*) FROM T_REZ_CAT_NDX WHERE ID=%1 AND CatID=%2")
                              .arg(r)
                              .arg(m_id))
                    > 0;
                if (!linked) {
                    // The new link becomes primary only when the recipe has no primary one, so an
                    // existing choice is kept.
                    const bool hasPrimary
                        = QueryInt(db,
                              QStringLiteral("SELECT COUNT(*) FROM T_REZ_CAT_NDX WHERE "
                                             "ID=%1 AND CatPrimary<>0")
                                  .arg(r))
                        > 0;
                    auto rs = db.OpenRecordset(
                        QStringLiteral("T_REZ_CAT_NDX"), dao::dbOpenDynaset, dao::dbAppendOnly);
                    rs->AddNew();
                    rs->Fields(QStringLiteral("ID")).setValue(r);
                    rs->Fields(QStringLiteral("No")).setValue(FindMaxRezCatNo(r));
                    rs->Fields(QStringLiteral("CatID")).setValue(m_id);
                    rs->Fields(QStringLiteral("CatPrimary")).setValue(!hasPrimary);
                    rs->Update();
                    rs->Close();
                }
                db.Execute(QStringLiteral("UPDATE T_REZ_KOPF SET RezHerkunft=0 WHERE ID=%1").arg(r),
                    dao::dbFailOnError);
            }
        }
        trans.Commit();
        // For a country this is the number of recipes just given the origin; for an ordinary
        // category it is -1, and UsageCount counts again.
        m_usageCount = usage;
    }
    // The flag itself is not part of the transaction: it reaches T_CAT with the next Save.
    m_isCountry = flag;
    m_changed = true;
}

// Folds the source category into this one and removes the source's row. References are moved first
// and the row is deleted last, all in one transaction. An ID of 0 or less, or the category itself,
// does nothing.
void ClCategory::Merge(qint32 sourceID)
{
    if (sourceID <= 0 || m_id <= 0 || sourceID == m_id)
        return;
    requireWritable();
    dao::Database &db = DB();
    dao::Transaction trans(db);
    const QString target = num(m_id), source = num(sourceID);
    if (m_isCountry) {
        db.Execute(QStringLiteral("UPDATE T_REZ_KOPF SET RezHerkunft=%1 WHERE RezHerkunft=%2")
                       .arg(target, source),
            dao::dbFailOnError);
        // Links left on the source (from older conversions) must not point at a deleted id:
        // a recipe without an origin takes the country as origin, then every such link goes.
        db.Execute(QStringLiteral("UPDATE T_REZ_KOPF SET RezHerkunft=%1 WHERE RezHerkunft=0 AND "
                                  "ID IN (SELECT ID FROM T_REZ_CAT_NDX WHERE CatID=%2)")
                       .arg(target, source),
            dao::dbFailOnError);
        const QList<qint32> lostPrimary = recipesWithPrimaryLink(db, sourceID, QString());
        db.Execute(
            QStringLiteral("DELETE FROM T_REZ_CAT_NDX WHERE CatID=") + source, dao::dbFailOnError);
        for (qint32 r : lostPrimary)
            ensurePrimary(db, r);
    } else {
        // A recipe may hold both categories: its source link folds into the target link
        // (taking the primary flag along), the others are moved.
        const QString both
            = QStringLiteral(" AND ID IN (SELECT ID FROM T_REZ_CAT_NDX WHERE CatID=%1)");
        // Example: source 4, target 9. A recipe with both, 4 being primary, gets 9 as primary and
        // loses link 4. A recipe with only 4 is untouched by the first two statements, and the
        // third changes its link to 9 with flag and position kept.
        db.Execute(QStringLiteral("UPDATE T_REZ_CAT_NDX SET CatPrimary=True WHERE CatID=") + target
                + both.arg(source)
                + QStringLiteral(" AND ID IN (SELECT ID FROM T_REZ_CAT_NDX WHERE CatID=") + source
                + QStringLiteral(" AND CatPrimary<>0)"),
            dao::dbFailOnError);
        // Has to come before the move, or a recipe with both categories would end up with two
        // links to the target.
        db.Execute(
            QStringLiteral("DELETE FROM T_REZ_CAT_NDX WHERE CatID=") + source + both.arg(target),
            dao::dbFailOnError);
        db.Execute(
            QStringLiteral("UPDATE T_REZ_CAT_NDX SET CatID=%1 WHERE CatID=%2").arg(target, source),
            dao::dbFailOnError);
    }
    moveLiteratureLinks(db, sourceID, m_id);
    // Runs while the source row still exists, since the new parent of its children is read from
    // that row.
    relinkChildren(db, sourceID);
    db.Execute(QStringLiteral("DELETE FROM T_CAT WHERE ID=") + source, dao::dbFailOnError);
    trans.Commit();
    NoteListedDataChanged(ListedData::Categories);
    m_usageCount = -1;
    // If this category lay below the source, relinkChildren has changed its stored parent; without
    // reading it back, the next Save would write the removed ID again.
    if (m_parent == sourceID)
        m_parent = storedParent(db, m_id);
}

// Returns how many categories had oldType before the call, whether or not they were moved.
qint32 ClCategory::MergeTypeID(qint32 newType, qint32 oldType)
{
    dao::Database &db = DB();
    qint32 count = 0;
    try {
        count = qint32(QueryInt(
            db, QStringLiteral("SELECT COUNT(*) FROM T_CAT WHERE CatType=%1").arg(oldType)));
    } catch (const dao::Error &) {
        count = 0;
    }
    // Moving a level onto itself would only delete a level still in use.
    if (newType == oldType)
        return count;
    // A level in use is not moved to 0: with three categories and newType 0 nothing changes and 3
    // is returned. With newType 5 the three are moved and the old level is deleted; an unused
    // level is deleted for either value.
    if (count < 1 || newType != 0) {
        requireWritable();
        dao::Transaction trans(db);
        db.Execute(QStringLiteral("UPDATE T_CAT SET CatType=%1 WHERE CatType=%2")
                       .arg(newType)
                       .arg(oldType),
            dao::dbFailOnError);
        db.Execute(QStringLiteral("DELETE FROM T_CAT_TYPE WHERE CatTypeID=%1").arg(oldType),
            dao::dbFailOnError);
        trans.Commit();
        NoteListedDataChanged(ListedData::Categories);
    }
    return count;
}

// Returns true in either case, also for an unsaved category, where there is nothing to remove;
// failures are raised as errors.
bool ClCategory::Delete()
{
    if (m_id == 0)
        return true;
    requireWritable();
    dao::Database &db = DB();
    dao::Transaction trans(db);
    const QString id = num(m_id);
    // Collected before the links are deleted, because ensurePrimary needs the affected recipes
    // afterwards.
    const QList<qint32> lostPrimary = recipesWithPrimaryLink(db, m_id, QString());
    db.Execute(QStringLiteral("DELETE FROM T_REZ_CAT_NDX WHERE CatID=") + id, dao::dbFailOnError);
    for (qint32 r : lostPrimary)
        ensurePrimary(db, r);
    moveLiteratureLinks(db, m_id, 0);
    // Must precede the deletion of the row, from which it reads the parent that takes over the
    // children.
    relinkChildren(db, m_id);
    db.Execute(QStringLiteral("DELETE FROM T_CAT WHERE ID=") + id, dao::dbFailOnError);
    // Clears the origin of recipes that named this category, so that none refers to the removed
    // ID.
    db.Execute(QStringLiteral("UPDATE T_REZ_KOPF SET RezHERKUNFT=0 WHERE RezHERKUNFT=") + id,
        dao::dbFailOnError);
    trans.Commit();
    NoteListedDataChanged(ListedData::Categories);
    return true;
}

// Compares the name as it would be stored, so two long names that are equal after cutting count as
// the same. The category's own row is left out, which permits a change of letter case alone.
bool ClCategory::IsNewNameOK(const QString &name) const
{
    QString sql = QStringLiteral("SELECT * FROM T_CAT WHERE CatNameD LIKE ")
        + LikeLiteral(NormalizeCategoryName(name));
    if (m_id > 0)
        sql += QStringLiteral(" AND ID<>") + num(m_id);
    auto rs = DB().OpenRecordset(sql, dao::dbOpenForwardOnly, dao::dbReadOnly);
    return rs->EOF();
}

// Expects the values loaded from the source database. When the target has the name, its row
// replaces them and is not written; otherwise the failed lookup leaves them unchanged for
// ImportAsNew.
qint32 ClCategory::ImportUpdate(dao::Database &target, qint32 targetParent)
{
    SetDB(target);
    const QString name = m_description;
    if (LoadbyName(name)) {
        // Found by name: the same category, never a second row of that name.
        m_changed = false;
        return m_id;
    }
    return ImportAsNew(target, targetParent);
}

// Writes the loaded values as a new row of the target and returns the new ID. It does not look for
// an existing name; ImportUpdate does that. Import parents first, since targetParent is the ID of
// the parent's copy; 0 or less makes a top category.
qint32 ClCategory::ImportAsNew(dao::Database &target, qint32 targetParent)
{
    SetDB(target);
    // The parent's ID belongs to the other database; the caller names the parent's copy.
    m_parent = targetParent > 0 ? targetParent : 0;
    m_id = 0;
    // Comes after SetDB, so the free ID is looked for in the target; Save keeps it, finds no row
    // with it and adds one.
    SetNewID();
    m_changed = true;
    Save();
    return m_id;
}
