// One recipe in memory: the header row of T_REZ_KOPF, its preparation text, and its lists of
// pictures, cookbooks, utensils, categories and ingredient lines, each read on first use and
// written back by Save in one transaction.
#pragma once

#include "common/Currency.h"
#include "database/ClFingerprint.h"
#include "recipes/ClIngredient.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace dao {
class Database;
}
namespace fill {
class ListSink;
}
class clBlob;
class clsRecipeUnit;

namespace recipes {
struct RecipeQueries;
// A column of a stored row, as read.
struct StoredColumn {
    QString name;
    QVariant value;
};
} // namespace recipes

// The header values of a recipe: the current ones and the snapshot the change test compares.
struct RecipeHeader {
    qint32 ID = 0;
    qint32 RezParent = 0;
    bool FullDataLoaded = false;
    qint32 OriginID = 0; // T_CAT.ID of the geographic origin
    QString Title;
    QString TitleMenuCard;
    qint32 LanguageID = 0;
    qint32 Yield = 0;
    qint32 YieldUnitIndex = 0; // the yield unit's ID; -99 while the stored ID is unknown
    QString YieldUnitText;
    QString Zubereitung;
    QString Notizen;
    QString WineDegustation;
    QString SourceText;
    qint32 SourcebookID = 0; // T_LITERATUR.QuelleID, 0 for none
    qint32 SourcePage = 0;
    bool IsTemplate = false;
    qint32 ImportMode = 0;
    QDateTime Importdate;
    qint32 ImportSource = 0;
    QDateTime PreparationTime;
    QDateTime CookingTime;
    std::array<qint32, 4> StorageTime {}; // 1..3 used, days
    bool IsGeneric = false;
    bool isDeleted = false;
    QString ParentTitle;
    qint32 WPExclude = 0;
    QDateTime TS;
};

class ClRecipe {
public:
    static constexpr int kMaxPictures = 32;
    static constexpr int kMaxBooks = 32;
    static constexpr int kMaxTools = 32;
    static constexpr int kMaxCategories = 16;
    static constexpr int kInstructionPiece = recipes::RecipeRowWriter::kPreparationPiece;

    // An empty new recipe bound to the work database.
    ClRecipe();
    // A recipe with unsaved changes saves itself (not a read-only copy); a failure goes to the
    // error handler, never out of the destructor.
    ~ClRecipe();
    ClRecipe(const ClRecipe &) = delete;
    ClRecipe &operator=(const ClRecipe &) = delete;

    // ---- record and loading ----
    qint32 LastError() const { return m_lastError.number; }
    QString LastErrorText() const { return m_lastError.formatted(); }
    void LastErrorClear() { m_lastError.clear(); }
    void IgnoreChange();
    void CancelChange();
    void setNocache(bool) { }
    // The database must outlive the recipe. Its yield units are read when a load first needs
    // them, unless units (that database's, read by the caller) are given: a run that loads
    // many recipes reads them once.
    void SetDB(dao::Database &db, std::shared_ptr<const clsRecipeUnit> units = nullptr);
    bool LoadbyName(const QString &title);
    bool LoadByFingerprint(const QString &fingerprint, qint16 mode = 1, bool tempOnly = false);
    // mode 0 header only, 2 details only, anything else both.
    bool LoadByID(qint32 id, qint16 mode = 1, bool tempOnly = false);
    void SetTempOnly();
    bool ReadOnly() const { return m_readOnly; }
    bool FullDataLoaded() const { return m_cur.FullDataLoaded; }

    // ---- header properties ----
    QDateTime PreparationTime() const { return m_cur.PreparationTime; }
    void setPreparationTime(const QDateTime &value);
    QDateTime CookingTime() const { return m_cur.CookingTime; }
    void setCookingTime(const QDateTime &value);
    qint32 StorageTime(qint32 index) const;
    void setStorageTime(qint32 index, qint32 days);
    bool isDeleted() const { return m_cur.isDeleted; }
    QDateTime TS() const { return m_cur.TS; }
    void setTS(const QDateTime &value) { m_cur.TS = value; }
    qint32 id() const { return m_cur.ID; }
    void setId(qint32 value);
    void Clone();
    QString Title() const { return m_cur.Title; }
    void setTitle(const QString &title);
    QString TitleMenuCard() const { return m_cur.TitleMenuCard; }
    void setTitleMenuCard(const QString &title);
    QString WineDegustation() const { return m_cur.WineDegustation; }
    void setWineDegustation(const QString &value);
    ClFingerprint &Fingerprint();
    void FingerprintUpdate();
    // Whether the recipe is incomplete; reads (details, categories) but never changes it.
    bool IsGeneric();
    bool IsStructuredIngred() const;
    QString WhyGeneric();
    qint32 Yield() const { return m_cur.Yield; }
    void setYield(qint32 value);
    bool IsTemplate() const { return m_cur.IsTemplate; }
    void setIsTemplate(bool value);
    QString SourceText() const { return m_cur.SourceText; }
    void setSourceText(const QString &value);
    qint32 SourcebookID();
    bool SourcebookSetID(qint32 id);
    void ClearSourcebook() { m_cur.SourcebookID = 0; }
    qint32 SourcePage() const { return m_cur.SourcePage; }
    void setSourcePage(qint32 value);
    qint32 OriginID();
    QString OriginName();
    bool SetOriginID(qint32 id);
    qint32 LanguageID() const { return m_cur.LanguageID; }
    void setLanguageID(qint32 value);
    QString LanguageText() const;
    QString YieldUnitText() const { return m_cur.YieldUnitText; }
    void setYieldUnitText(const QString &name);
    qint32 YieldUnitIndex() const { return m_cur.YieldUnitIndex; }
    void setYieldUnitIndex(qint32 id);
    QString Zubereitung();
    void setZubereitung(const QString &value);
    QString Notizen();
    void setNotizen(const QString &value);
    qint32 ImportMode() const { return m_cur.ImportMode; }
    void setImportMode(qint32 value);
    QDateTime Importdate() const { return m_cur.Importdate; }
    void setImportdate(const QDateTime &value);
    qint32 ImportSource() const { return m_cur.ImportSource; }
    void setImportSource(qint32 value);
    qint32 rezparent() const { return m_cur.RezParent; }
    void setRezparent(qint32 value);
    qint32 WPExclude() const { return m_cur.WPExclude; }
    void setWPExclude(qint32 value);

    // ---- lists ----
    QByteArray Picture(qint32 index);
    void setPicture(qint32 index, const QByteArray &data);
    qint32 PictureCount();
    qint32 BookCount();
    qint32 BookID(qint32 index);
    QString BookName(qint32 index);
    bool BookAdd(qint32 id);
    bool BookDel(qint32 index);
    qint32 ToolCount();
    qint32 ToolID(qint32 index);
    QString ToolName(qint32 index);
    bool ToolAdd(qint32 id);
    bool ToolDel(qint32 index);
    qint32 IngredCount();
    // The line itself (changes made through it change the recipe); null outside the range.
    ClIngredient *Ingredient(qint32 index);
    void setIngredient(qint32 index, std::unique_ptr<ClIngredient> line);
    bool IngredDel(qint32 index);
    // Inserts a copy of line at position (0 or beyond the end: at the end).
    bool IngredAdd(ClIngredient &line, qint32 position);
    bool IsIngredientAlreadyLoaded() const { return m_ingredState != ListState::NotLoaded; }
    qint32 CatCount();
    qint32 CatID(qint32 index);
    QString CatName(qint32 index);
    bool CatDel(qint32 index);
    bool CatAddID(qint32 id);
    bool CatAddName(const QString &name);
    bool CatSetPrimary(qint32 index);
    bool IsChanged();
    // Unit system of the lines (ClIngredient::ConvFlags), given to every line.
    void SetConvtype(qint32 flags);
    // Scales every amount from Yield to newYield with kitchen rounding; nothing happens for a
    // yield of 0, a new yield of 0 or less, the same yield, or a factor of 1.
    void ScaleRecipe(qint32 newYield);
    // The factor of a scaling (at least 1, three decimals cut): it tells whether anything
    // changes and whether the kitchen rounding applies. One amount scaled from one yield to the
    // other, by their exact ratio.
    static Currency ScaleFactor(qint32 oldYield, qint32 newYield);
    static Currency ScaleAmount(Currency amount, qint32 oldYield, qint32 newYield, bool noFraction);

    // ---- recycle bin, purge, dependencies (ids of the list, or this recipe for an empty one) ----
    // Into the recycle bin, or purged for good in one transaction (all tables or none). False
    // when nothing could be done or the database refused; failedIds (when given) receives the
    // ids that were not moved or purged. A list holding anything but whole numbers is refused.
    bool Delete(bool toRecycleBin, const QString &idList, QString *failedIds = nullptr);
    bool Undelete(const QString &idList);
    // Sorts the ids into those used by other recipes (usingRecipes names the users that stay,
    // a selected recipe kept back for a menu or a user of its own included), those in menu
    // courses (inMenus) and the free ones; returns the number of dependencies, -1 for a list
    // that is not whole numbers.
    qint32 CheckDependency(const QString &idList, qint16 checkIngredient, bool checkMenus,
        QString &usingRecipes, QString &inMenus, QString &freeList);

    // ---- relations ----
    // Counts (and lists) the ingredient rows and menu courses that use this recipe.
    qint32 GetAttachementCount();
    QString GetChainedRecipeList();
    QString GetChainedMenuList();
    QString RezParentTitle();
    // Whether recipe id (-1: this one) has child recipes.
    bool HasChilds(qint32 id);
    // Loads the first child (by title) of recipe id; header-only objects become read-only.
    bool FindFirstChild(qint32 id, bool headerOnly);
    struct Guest {
        qint32 AddressID = 0;
        QDateTime Date;
        QString Event;
        QString Remark;
        qint32 No = 0;
    };
    qint32 GetGuestCount();
    qint32 GetGuestadr(qint32 index); // the guest's address id; 0 outside the range
    QDateTime GetGuestDate(qint32 index);
    QString GetGuestEvent(qint32 index);
    QString GetGuestRemark(qint32 index);

    // ---- services ----
    // Mode 1: new recipe in the duplicates cookbook only; 3: new recipe with the given
    // cookbooks; else new when it has no id, or update of recipeId (an id the caller mapped into
    // target; 0 makes a new one). Returns the id in target, 0 when the save failed.
    // newId above 0 is the id a new recipe takes (the caller took it inside its transaction).
    // Without pictures, target keeps the pictures it holds.
    qint32 ImportUpdate(dao::Database &target, qint32 mode, const QString &categoryIDs,
        const QString &cookbookIDs, const QString &toolIDs, qint32 sourcebookID, qint32 yieldUnitID,
        qint32 targetId = 0, bool withPictures = true, qint32 newId = 0);
    // A copy for another database (set before the lines are read): the lines keep what is
    // stored (ClIngredient::SetReadAsStored) and a save keeps the generic flag as read, so
    // the copy writes what it read.
    void SetAsStored(bool asStored) { m_asStored = asStored; }
    void Copy2Me(ClRecipe &source);
    // Reads a picture file into slot index; true when it was loaded.
    bool LoadPicture(const QString &fileName, qint32 index);
    // Writes picture index into folder; an existing file is only replaced when overwrite says
    // so (asked through the interaction layer when not given). Returns 1 when written.
    qint32 SaveRezPicture(qint32 index, const QString &folder, QString &fileName);
    qint32 ChangeOrigin(const QString &idList, qint32 originID, bool overwrite);
    void GetRecipeCategories(qint16 flags, QString &primary, QString &list, QString &origin,
        qint32 maxCount, bool withTemplate);
    // The summary shown next to result lists; loads recipe id as a read-only copy when the
    // object holds none.
    QString RecipeCellTip(qint32 id);

    // ---- saving ----
    qint32 SetNewID(qint32 offset = 0);
    bool SaveAs();
    bool SaveAsChild();
    bool Save(bool noFingerprintUpdate = false);
    // Writes that belong to the next save and go first in its transaction (the recipe
    // window's new origin), so its commit stores both or neither; the save takes it.
    void SetSaveStep(std::function<void()> step) { m_saveStep = std::move(step); }
    // ---- saved searches (T_SUCHE_KOPF; id 0 is the default search) ----
    // Fills the list with the saved searches, the default one marked " [defaultMark]"; with
    // ownOnly only those of the current Windows user and those without an owner.
    void FillSearchTemplateList(fill::ListSink &list, bool ownOnly, const QString &defaultMark);
    // The definition of row id, or "".
    QString GetSearchTemplateData(qint32 id);
    // The id (and in name the name) of the first row with this definition, case ignored; -1.
    qint32 CompareSearchTemplateData(const QString &definition, QString &name);
    // Writes the row (a new one under name when id < 0) and returns its id; 0 when nothing
    // was written. name receives the name as stored.
    qint32 SaveSearchTemplateData(const QString &definition, QString &name, qint32 id);
    bool DelSearchTemplatedata(qint32 id);
    // Makes row id the default (the former default takes its id), or with -1 none.
    void SetSearchTemplateDefault(qint32 id);

    // The texts the recipe search stores in the object.
    QString FindResultList() const { return m_findResultList; }
    QString FindResultDecoded() const { return m_findResultDecoded; }
    QString FindResultCaption() const { return m_findResultCaption; }
    void setFindResult(const QString &list, const QString &decoded, const QString &caption);

private:
    enum class ListState { NotLoaded, Loaded, Incomplete };
    struct Category {
        qint32 id = 0;
        QString name;
    };
    struct Tool {
        qint32 id = 0;
        QString name;
    };

    void SetError(qint32 number, const QString &text) { m_lastError.set(number, text); }
    // The ids of idList, or this recipe's own id for an empty list; false for anything else.
    bool idsOf(const QString &idList, QList<qint32> &ids);
    void Clear();
    // What a header statement carries after the header columns: nothing; the preparation text
    // (AnwText); or the text, its piece number and the category rows (CatID, CatNameD,
    // CatPrimary, No).
    enum class Joined { None, Text, TextAndCategories };
    static int joinedColumns(Joined joined);
    void ReadRecord(dao::Recordset &rs, qint16 mode, Joined joined = Joined::None);
    // Reads the preparation text from rows, or on its own when that is null.
    void loadDetails(dao::Recordset *rows = nullptr, Joined joined = Joined::None);
    void readTextAndCategories(dao::Recordset &rows);
    // LoadByID's read-only full load through an export run's typed queries.
    bool readTyped(recipes::RecipeQueries &queries, qint32 id);
    dao::Database &db() const;
    const clsRecipeUnit *yieldUnits() const;
    clBlob &slot(qint32 number);
    bool tooMany(const QString &what, qint32 limit, qint64 found);
    // Loads a link list on its first use: fill() fills it and returns how many links are stored;
    // more than limit leaves the list incomplete, so Save does not rewrite it.
    void loadOnce(
        ListState &state, const QString &what, qint32 limit, const std::function<qint64()> &fill);
    bool genericVerdict();
    void takeLoadedCopies();
    QList<qint32> categoryIds() const;
    std::vector<recipes::StoredColumn> writeHeader(dao::Database &db, bool freshId);
    void writePictures();
    void writeLists(dao::Database &db);

    RecipeHeader m_cur;
    RecipeHeader m_snap;
    // The stored header row as this object last read or wrote it; Save refuses (3197) when the
    // row now differs, so another program's change is never overwritten. Empty: not known.
    std::vector<recipes::StoredColumn> m_storedHeader;
    qint32 m_storedHeaderId = 0; // the recipe that row belongs to
    ClFingerprint m_fingerprint;

    std::array<std::unique_ptr<clBlob>, kMaxPictures + 1> m_pictures;
    qint32 m_pictureCount = 0;
    bool m_picturesRead = true;

    QList<qint32> m_books;
    QList<qint32> m_loadedBooks;
    ListState m_bookState = ListState::Loaded;

    QList<Tool> m_tools;
    QList<Tool> m_loadedTools;
    ListState m_toolState = ListState::NotLoaded;

    QList<Category> m_cats;
    QList<qint32> m_loadedCats;
    // The category rows a full load read with the header, for the first CatCount.
    std::optional<QList<Category>> m_catRows;
    qint32 m_catRowsId = 0;
    ListState m_catState = ListState::Loaded;

    std::vector<std::unique_ptr<ClIngredient>> m_lines;
    // The lines of the recipe read before through the typed reads, read into again for the
    // next one (their texts keep their storage).
    std::vector<std::unique_ptr<ClIngredient>> m_spareLines;
    // What the change test compares of each line as loaded or saved.
    struct LineSnapshot {
        explicit LineSnapshot(const ClIngredient &line);
        bool differs(const ClIngredient &line) const;
        QString ingredient;
        QString zubereitung;
        QString verarbeitung;
        QString blsId;
        Currency menge;
        Currency orgMeasurement;
        qint32 einheitId = 0;
        bool isTrenner = false;
        bool isRecipe = false;
    };
    std::vector<LineSnapshot> m_loadedLines;
    std::vector<LineSnapshot> lineSnapshots() const;
    ListState m_ingredState = ListState::Loaded;

    // A save whose COMMIT lost its answer while the server could not be asked: what it wrote,
    // so that the next save takes it as stored when the server says it is, and the recipe is
    // never stored twice.
    struct SaveInDoubt {
        quint64 commit = 0; // the database's number for that COMMIT; 0: none
        const dao::Database *database = nullptr;
        qint32 idBefore = 0; // the id the save started from (0: a new recipe)
        qint32 id = 0;
        ClFingerprint fingerprint;
        std::vector<recipes::StoredColumn> storedHeader;
        RecipeHeader header;
        QList<qint32> books;
        QList<Tool> tools;
        QList<qint32> cats;
        std::vector<LineSnapshot> lines;
        quint32 pictureEdits = 0;
    };
    SaveInDoubt m_saveInDoubt;
    quint32 m_pictureEdits = 0; // counts picture changes, to tell one made after such a save
    bool settleSaveInDoubt(dao::Database &database, bool &unchangedSince);

    bool m_changed = false;
    bool m_pictureChanged = false;
    bool m_catChanged = false;
    bool m_bookChanged = false;
    bool m_toolChanged = false;
    bool m_ingredChanged = false;
    qint32 m_convtype = 1;
    qint32 m_titleSize = 0;
    qint32 m_menuCardSize = 0;
    bool m_readOnly = false;
    bool m_writeAll = true;
    bool m_skipPictures = false; // ImportUpdate without pictures
    bool m_asStored = false;
    std::function<void()> m_saveStep;
    dao::Database *m_db = nullptr; // null: the work database
    // The yield units of a database other than the work database; read on first use.
    mutable std::shared_ptr<const clsRecipeUnit> m_ownUnits;
    bool m_ownUnitsWanted = false;
    QString m_usingRecipes;
    QString m_usingMenus;
    QList<Guest> m_guests;
    qint32 m_guestCount = 0; // -1: not read yet
    QString m_parentTitle;
    bool m_parentTitleKnown = false;
    QString m_findResultList;
    QString m_findResultDecoded;
    QString m_findResultCaption;
    recipes::LastErrorRecord m_lastError;
};
