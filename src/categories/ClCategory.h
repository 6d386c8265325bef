// One category of the category tree (T_CAT), a cursor over category queries, the fillers of
// category lists and trees, and the maintenance of categories (country conversion, merging,
// deleting, copying into another database).
//
// Every walk over the parent links (inheritance, descendants, tree fill, the parent check)
// keeps a set of the categories it has seen, so a cycle stored by an old database cannot hang
// the program. Writes that belong together run in one transaction; a failure rolls them back
// and reaches the caller as dao::Error.
#pragma once

#include <QSet>
#include <QString>
#include <memory>

namespace dao {
class Database;
class Recordset;
} // namespace dao

namespace fill {
class ListSink;
class TreeSink;
} // namespace fill

// The stored size of a category name.
inline constexpr int kCategoryNameMax = 20;

// The form a name is stored and looked up in: double quotes become apostrophes, the characters
// | ? * % [ ] are removed, blanks around it are trimmed, an empty result becomes "<>", and the
// first 20 characters are kept. Storing and finding use the same rule, so a category created
// from a name is found again by that name.
QString NormalizeCategoryName(const QString &name);
// Whether NormalizeCategoryName cuts the name to its first 20 characters.
bool CategoryNameCut(const QString &name);

// Finds the category of that name (letter case ignored) or creates it as a top-level category
// of the type "Ungeordnet"; returns its ID. created tells which happened. The import's way in.
qint32 FindOrCreateCategory(
    dao::Database &db, const QString &name, bool isCountry, bool *created = nullptr);

// The category IDs that rows outside the category table point at (recipe links, recipe
// origins): reading them scans the recipes, so a caller that adds many categories to one
// database keeps them here. They are read again when another connection has committed since;
// what the keeper's own connection adds points at stored categories only.
struct CategoryIdsInUse {
    const dao::Database *db = nullptr;
    qint64 othersVersion = -1; // Database::OthersDataVersion when read
    QSet<qint32> ids;
};

class ClCategory {
public:
    // Bound to the work database until SetDB names another one.
    ClCategory();
    // A pending change is saved (unless read-only or cancelled); failures are logged.
    ~ClCategory();
    ClCategory(const ClCategory &) = delete;
    ClCategory &operator=(const ClCategory &) = delete;

    // Answer code read by SetCountry: 7 keeps existing origins, anything else replaces them.
    qint16 ChangeToCountryMode = 0;

    void SetDB(dao::Database &db);
    dao::Database &DB() const;

    QString Description() const { return m_description; }
    void setDescription(const QString &name);
    qint32 id() const { return m_id; }
    // Stores the ID and clears the changed flag.
    void setId(qint32 id);
    bool IsCountry() const { return m_isCountry; }
    // The flag only; SetCountry converts the recipes.
    void setIsCountry(bool value) { m_isCountry = value; }
    qint32 newID() const { return m_newID; }
    void setNewID(qint32 value) { m_newID = value; }
    bool IsEdit() const { return m_isEdit; }
    void setIsEdit(bool value);
    qint32 TypeID() const { return m_typeID; }
    // A stored category gets its new type written at once.
    void setTypeID(qint32 type);
    qint32 Parent() const { return m_parent; }
    // Refuses (with a message, returning false) a parent that is the category itself or one
    // of its descendants.
    bool setParent(qint32 parent);
    qint32 wplevel() const { return m_wpLevel; }
    void setWplevel(qint32 levels);
    qint16 WPRepeat() const { return m_wpRepeat; }
    // Only a top-level category has a repeat interval of its own.
    void setWPRepeat(qint16 weeks);
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool ReadOnly() const { return m_readOnly; }
    bool IsChanged() const { return m_changed; }
    void CancelChange() { m_changed = false; }
    // The next Save writes the row even though nothing changed.
    void MarkChanged() { m_changed = true; }

    bool LoadByID(qint32 id);
    bool LoadbyName(const QString &name);
    // True when the name exists (and is loaded); otherwise stores a new category and returns
    // false.
    bool LoadbyNameorCreate(const QString &name, bool isCountry);
    void Save();
    qint32 SetNewID();
    // SetNewID takes the IDs recipes point at from kept (read when stale) instead of reading
    // them each time; null reads them each time.
    void setIdsInUse(CategoryIdsInUse *kept) { m_idsInUse = kept; }
    void LoadInheritData();
    // The parent loaded into a new object; null for a top-level category or a missing parent.
    std::unique_ptr<ClCategory> ParentObject() const;
    // As ParentObject, but a missing parent row gives an empty category; null for a top-level
    // category, which is its own parent category.
    std::unique_ptr<ClCategory> GetParentCategory() const;

    // Queries. country: -1 countries, 0 ordinary categories, other values both; type -1 any;
    // parentFilter: -1 sub-categories, 0 top-level, other values both.
    bool FindFirst(const QString &namePrefix, qint16 country, qint32 type, bool activatedOnly,
        bool classifiedOnly, bool primaryOnly, qint32 cookbookID, bool usedOnly,
        qint16 parentFilter);
    bool FindNext();
    bool FindFirstRecipe(qint32 recipeID);
    qint32 FindCount() const { return m_findCount; }
    qint32 FindMaxRezCatNo(qint32 recipeID) const;
    bool LoadRezOrigin(qint32 recipeID);
    QString GetChilds(bool includeSelf) const;
    qint32 UsageCount();
    // How many literature sources name the category (UsageCount counts recipes only).
    qint32 SourceUsageCount() const;
    QString GetCookbookIDList() const;

    // Lists and trees. country: 1 the kind of this object, -1 countries, 0 ordinary
    // categories, above 1 both (countries marked " [Herkunft]"); excludedID: -1 this object,
    // 0 none; type below 0 any; subLevels lets the type's sub-levels count too (the level
    // "Eigene" with the levels filed below it); levelMask narrows weekly-plan categories to
    // those levels.
    // primaryOnly, usedOnly and cookbookID keep categories that are some recipe's primary
    // category, that recipes use, or that recipes of that cookbook use (0: any cookbook); a
    // tree then shows them with the categories above them.
    struct ListFilter {
        qint32 country = 0;
        qint32 excludedID = 0;
        qint32 type = -1;
        bool subLevels = false;
        bool activatedOnly = false;
        bool primaryOnly = false;
        bool weeklyPlanOnly = false;
        qint32 levelMask = 0;
        bool usedOnly = false;
        qint32 cookbookID = 0;
    };
    void FillListbox(fill::ListSink &list, const ListFilter &filter);
    void FillListbox(fill::TreeSink &tree, const ListFilter &filter);
    // The type level and every stored level below it, the level first.
    static QList<qint32> LevelWithSubLevels(dao::Database &db, qint32 level);
    // Adds every descendant of parentID below its node "N" + parentID.
    void SubFillListbox_sub(fill::TreeSink &tree, qint32 parentID);
    // The type levels: "T0" Ungeordnet (with "T2", "T3"), "T1" Eigene and the stored levels.
    void FillCatLevel(fill::TreeSink &tree, bool plain) const;
    QString TypeIDText() const;

    // Maintenance.
    qint32 ChangeToCountryFailCount() const;
    void SetCountry(bool flag);
    void Merge(qint32 sourceID);
    qint32 MergeTypeID(qint32 newType, qint32 oldType);
    bool Delete();
    bool IsNewNameOK(const QString &name) const;
    // A category created in target hangs below targetParent (an id of target; 0 the top level).
    qint32 ImportUpdate(dao::Database &target, qint32 targetParent = 0);
    // Creates the category in target below targetParent, without looking for one of its name
    // there (the caller matched by name and parent already); returns its id there.
    qint32 ImportAsNew(dao::Database &target, qint32 targetParent);

private:
    void readCurrentRecord(dao::Recordset &rs);
    void resetToNew();
    void requireWritable() const;
    void fillRows(fill::ListSink *list, fill::TreeSink *tree, const ListFilter &filter);
    void addDescendants(fill::TreeSink &tree, qint32 parentID, const QSet<qint32> *visible);

    dao::Database *m_db = nullptr; // null: the work database
    QString m_description;
    qint32 m_id = 0;
    bool m_isCountry = false;
    qint32 m_newID = 0;
    qint32 m_usageCount = 0;
    bool m_isEdit = false;
    qint32 m_typeID = 0;
    qint32 m_parent = 0;
    qint32 m_wpLevel = 0;
    qint16 m_wpRepeat = 0;
    bool m_changed = false;
    bool m_linkQuery = false;
    bool m_readOnly = false;
    CategoryIdsInUse *m_idsInUse = nullptr;
    std::unique_ptr<dao::Recordset> m_query;
    qint32 m_findCount = 0;
};
