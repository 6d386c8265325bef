// Record sets (DAO Recordset): forward-only read streams and scrollable, updatable sets.
#pragma once

#include "platform/dao/Field.h"

#include <memory>

// <cstdio> defines EOF as a macro; the record set member of that name must win here.
#ifdef EOF
#undef EOF
#endif

namespace dao {

namespace detail {
class RecordsetImpl;
class DatabaseImpl;
} // namespace detail

// OpenRecordset types.
enum RecordsetType : int {
    dbOpenTable = 1,
    dbOpenDynaset = 2,
    dbOpenSnapshot = 4,
    dbOpenForwardOnly = 8,
};

// OpenRecordset and Execute options.
enum RecordsetOption : int {
    dbDenyWrite = 1,
    dbReadOnly = 4,
    dbAppendOnly = 8,
    dbInconsistent = 16,
    dbConsistent = 32,
    dbFailOnError = 128,
    dbForwardOnly = 256,
    dbSeeChanges = 512,
};

enum EditMode : int { dbEditNone = 0, dbEditInProgress = 1, dbEditAdd = 2 };

class Recordset {
public:
    ~Recordset();
    Recordset(const Recordset &) = delete;
    Recordset &operator=(const Recordset &) = delete;

    bool EOF() const;
    bool BOF() const;
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    // Counts all rows (forward-only: the rows read so far).
    qint64 RecordCount();
    // 0-based position of the current row, -1 when there is none.
    qint64 AbsolutePosition() const;
    void setAbsolutePosition(qint64 position);
    QVariant Bookmark() const;
    void setBookmark(const QVariant &bookmark);
    bool Bookmarkable() const;
    // Bookmark of the row added or changed last.
    QVariant LastModified() const;

    // Jet criteria text ("No=5", "NameD LIKE \"u*\" or NameE LIKE \"u*\"").
    void FindFirst(const QString &criteria);
    void FindLast(const QString &criteria);
    void FindNext(const QString &criteria);
    void FindPrevious(const QString &criteria);
    bool NoMatch() const;

    void AddNew();
    // Edit starts from the row as stored now. Update writes only when nobody changed the row
    // since Edit read it: otherwise 3197 (call Edit again and repeat the change), 3167 when it
    // was deleted.
    void Edit();
    void Update();
    void CancelUpdate();
    void Delete();
    int EditMode() const;
    bool Updatable() const;

    dao::Fields &Fields();
    Field &Fields(const QString &name);
    Field &Fields(int index);
    int Type() const;
    // The table or query text the set was opened on.
    const QString &Name() const;
    void Close();

private:
    friend class detail::DatabaseImpl;
    explicit Recordset(std::unique_ptr<detail::RecordsetImpl> impl);
    std::unique_ptr<detail::RecordsetImpl> d;
};

} // namespace dao
