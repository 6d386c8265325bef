/*
 * Keeps one attachment row in memory and writes it back when it was changed. The setters record
 * changes through MarkAsChanged; Save, called directly or by the destructor, chooses the ID and
 * number if they are still 0 and then edits or adds the row. The content is either a path or
 * embedded bytes, and setting one drops the other. A read-only object accepts new values but does
 * not mark them as changed, so they stay in memory.
 */
#include "database/clBlob.h"

#include "common/clsFile.h"
#include "database/WorkDatabase.h"
#include "platform/dao/Dao.h"
#include "platform/dao/Transaction.h"

#include <QDebug>

namespace {

QString num(qint32 n)
{
    return QString::number(n);
}

} // namespace

clBlob::clBlob(dao::Database *db)
    : m_db(db)
{
}

dao::Database *clBlob::database() const
{
    // Unbound: whatever database is the work database at this call, so an object never
    // writes into one closed since.
    return m_db ? m_db : ::database::WorkDatabase();
}

// An exception leaving a destructor ends the program, so it is caught here. Save also returns
// false when there is nothing to store, for example with an owner set but no content; Void or
// MarkAsUnchanged beforehand drops such a change without the warning.
clBlob::~clBlob()
{
    if (!m_changed)
        return;
    try {
        if (!Save())
            qWarning("clBlob: pending attachment change could not be saved");
    } catch (const std::exception &e) {
        qWarning("clBlob: saving a pending attachment failed: %s", e.what());
    }
}

// Drops pending changes without saving and lifts read-only mode, but keeps the bound database.
void clBlob::Void()
{
    m_file.reset();
    m_fileOpen = false;
    m_id = m_idReference = m_idType = m_idNum = m_property = 0;
    m_description.clear();
    m_path.clear();
    m_data.clear();
    m_isPath = m_isBlob = m_changed = m_readOnly = false;
}

// Works out read-only mode anew from the database, so an earlier setROMode(true) is lost and has
// to be repeated.
void clBlob::SetDB(dao::Database *db)
{
    if (db)
        m_db = db;
    dao::Database *bound = database();
    m_readOnly = !(bound && bound->IsOpen() && bound->Updatable());
}

void clBlob::setROMode(bool readOnly)
{
    m_readOnly = readOnly || !(database() && database()->Updatable());
}

void clBlob::MarkAsChanged()
{
    if (!m_readOnly)
        m_changed = true;
}

// Attachments already stored for the owner lend their ID; otherwise the highest ID plus one is
// taken, so 41 gives 42. On an empty table MAX yields null, which reads as 0 and gives 1. Type and
// reference must be set first.
qint32 clBlob::SetNewID()
{
    if (!database())
        return 0;
    auto rs = database()->OpenRecordset(QStringLiteral("SELECT ID FROM T_BLOB WHERE IDReference=")
            + num(m_idReference) + QStringLiteral(" AND IDType=") + num(m_idType),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    if (!rs->EOF()) {
        m_id = rs->Fields(0).Value().toInt();
    } else {
        auto mx = database()->OpenRecordset(
            QStringLiteral("SELECT MAX(ID) FROM T_BLOB"), dao::dbOpenForwardOnly, dao::dbReadOnly);
        const qint32 largest = mx->EOF() ? 0 : mx->Fields(0).Value().toInt();
        m_id = qMax(largest + 1, 1);
    }
    MarkAsChanged();
    return m_id;
}

// Stored numbers 1 and 3 give 4: gaps left by deleted rows are not filled.
qint32 clBlob::SetNewNum()
{
    m_idNum = BlobCount(m_idType, m_idReference) + 1;
    MarkAsChanged();
    return m_idNum;
}

void clBlob::setIDReference(qint32 value)
{
    if (value == m_idReference)
        return;
    // The ID belongs to the old owner, so Save must choose one for the new owner. IDNum is kept
    // and addresses the same number there; set it to 0 to append instead.
    m_id = 0;
    m_idReference = value;
    MarkAsChanged();
}

void clBlob::setIDType(qint32 value)
{
    if (value == m_idType)
        return;
    m_idType = value;
    MarkAsChanged();
}

void clBlob::setIDNum(qint32 value)
{
    if (value == m_idNum)
        return;
    m_idNum = value;
    MarkAsChanged();
}

// Emptying the path of a path attachment leaves m_isPath set, which is how Save knows to remove
// the row.
void clBlob::setPath(const QString &path)
{
    if (path == m_path && m_isPath)
        return;
    if (path == m_path && !m_isPath && path.isEmpty())
        return; // an embedded attachment has no path: nothing changes
    m_path = path;
    m_isPath = true;
    m_isBlob = false;
    m_data.clear();
    MarkAsChanged();
}

void clBlob::setDescription(const QString &text)
{
    if (text == m_description)
        return;
    m_description = text;
    MarkAsChanged();
}

// Empty data leaves the object unused, and Save skips unused objects, so a stored picture is
// removed with Delete. Empty data on a path attachment changes nothing.
void clBlob::setBlobData(const QByteArray &data)
{
    if (data == m_data && (m_isBlob || data.isEmpty()))
        return;
    m_data = data;
    m_isPath = false;
    m_isBlob = !data.isEmpty();
    m_path.clear();
    MarkAsChanged();
}

qint32 clBlob::BlobCount(qint32 xType, qint32 xRef)
{
    if (xType < 0)
        xType = m_idType;
    if (xRef < 0)
        xRef = m_idReference;
    if (xRef <= 0 || !database())
        return 0;
    auto rs
        = database()->OpenRecordset(QStringLiteral("SELECT MAX(IDNum) FROM T_BLOB WHERE IDType=")
                + num(xType) + QStringLiteral(" AND IDReference=") + num(xRef),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
    // MAX over no rows still returns one row, which holds null.
    if (rs->EOF() || rs->Fields(0).IsNull())
        return 0;
    return rs->Fields(0).Value().toInt();
}

// A number of 0, given or taken from the object, drops the IDNum condition and deletes all
// attachments of the owner.
bool clBlob::Clear(qint32 xNum, qint32 xType, qint32 xRef)
{
    if (xNum < 0)
        xNum = m_idNum;
    if (xType < 0)
        xType = m_idType;
    if (xRef < 0)
        xRef = m_idReference;
    if (xRef >= 1 && !m_readOnly && database()) {
        QString sql = QStringLiteral("DELETE FROM T_BLOB WHERE IDType=") + num(xType)
            + QStringLiteral(" AND IDReference=") + num(xRef);
        if (xNum >= 1)
            sql += QStringLiteral(" AND IDNum=") + num(xNum);
        database()->Execute(sql, dao::dbFailOnError);
    }
    // The object's own row was meant: reference 0 makes Save refuse, and the cleared flag keeps
    // the destructor from writing the row back.
    if (xNum == m_idNum && xType == m_idType && xRef == m_idReference) {
        m_idReference = 0;
        m_changed = false;
    }
    return true;
}

bool clBlob::Save()
{
    if (!database() || !database()->IsOpen() || database()->Name().isEmpty())
        return false;
    if (!IsUsed() || !m_changed || m_readOnly || m_idType < 0 || m_idReference < 1)
        return false;
    // The row and a removal of an emptied path attachment belong together.
    try {
        dao::Transaction transaction(*database());
        if (m_id == 0)
            SetNewID();
        if (m_idNum == 0)
            SetNewNum();
        auto rs = database()->OpenRecordset(QStringLiteral("SELECT * FROM T_BLOB WHERE ID=")
            + num(m_id) + QStringLiteral(" AND IDReference=") + num(m_idReference)
            + QStringLiteral(" AND IDNum=") + num(m_idNum));
        qint32 stored = 0;
        if (!rs->EOF()) {
            stored = rs->Fields(QStringLiteral("Property")).Value().toInt();
            rs->Edit();
        } else {
            rs->AddNew();
        }
        // The lowest bit marks a path, and the other bits of the stored row survive: 6 becomes 7
        // for a path, 7 becomes 6 for embedded data.
        m_property = (stored & ~1) | (m_isPath ? 1 : 0);
        rs->Fields(QStringLiteral("ID")).setValue(m_id);
        rs->Fields(QStringLiteral("IDReference")).setValue(m_idReference);
        rs->Fields(QStringLiteral("IDType")).setValue(m_idType);
        rs->Fields(QStringLiteral("IDNum")).setValue(m_idNum);
        rs->Fields(QStringLiteral("Property")).setValue(m_property);
        // Both content columns are written on each save, so a switch between path and embedded
        // data leaves no remains of the other.
        rs->Fields(QStringLiteral("BlobPath")).setValue(m_isPath ? m_path : QStringLiteral(""));
        rs->Fields(QStringLiteral("Blob"))
            .setValue(m_isBlob ? QVariant(m_data) : QVariant(QByteArray("")));
        // Databases upgraded only up to the picture move have no description column yet.
        if (dao::Field *desc = rs->Fields().find(QStringLiteral("Description")))
            desc->setValue(m_description);
        rs->Update();
        rs->Close();
        if (m_isPath && m_path.isEmpty()) {
            database()->Execute(QStringLiteral("DELETE FROM T_BLOB WHERE IDType=") + num(m_idType)
                    + QStringLiteral(" AND IDReference=") + num(m_idReference)
                    + QStringLiteral(" AND IDNum=") + num(m_idNum),
                dao::dbFailOnError);
            m_idReference = 0;
        }
        transaction.Commit();
    } catch (const std::exception &e) {
        qWarning("clBlob: attachment not saved: %s", e.what());
        return false;
    }
    // Reached only after the commit; a failed save stays pending, and the destructor tries it
    // again.
    m_changed = false;
    return true;
}

bool clBlob::Loadr(qint32 xType, qint32 xRef, qint32 xNum)
{
    if (!database())
        return false;
    auto rs = database()->OpenRecordset(QStringLiteral("SELECT * FROM T_BLOB WHERE IDType=")
            + num(xType) + QStringLiteral(" AND IDReference=") + num(xRef)
            + QStringLiteral(" AND IDNum=") + num(xNum),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    bool found = false;
    if (rs->EOF()) {
        // Void would lift read-only mode. It also clears the owner, so after a miss the type,
        // reference and number have to be set again before a new attachment is stored.
        const bool readOnly = m_readOnly;
        Void();
        m_readOnly = readOnly;
    } else {
        m_idType = xType;
        m_idReference = xRef;
        m_idNum = xNum;
        m_path = rs->Fields(QStringLiteral("BlobPath")).Value().toString();
        const QVariant blob = rs->Fields(QStringLiteral("Blob")).Value();
        m_data = blob.isNull() ? QByteArray() : blob.toByteArray();
        m_property = rs->Fields(QStringLiteral("Property")).Value().toInt();
        m_isPath = (m_property & 1) != 0;
        m_isBlob = !m_data.isEmpty() && !m_isPath;
        if (m_isPath)
            m_data.clear();
        m_id = rs->Fields(QStringLiteral("ID")).Value().toInt();
        // Read the description too, so a later save does not overwrite it with an
        // empty one.
        const dao::Field *desc = rs->Fields().find(QStringLiteral("Description"));
        m_description = desc ? desc->Value().toString() : QString();
        found = true;
    }
    m_changed = false;
    return found;
}

// SetDB comes first because SetNewID and Save query the bound database; a null dest therefore
// writes into the current one. IDNum is carried over, so an attachment already stored under
// newRefID with that number is overwritten.
qint32 clBlob::TransferToDB(dao::Database *dest, qint32 newRefID, bool stay)
{
    dao::Database *oldDb = m_db;
    const qint32 oldId = m_id;
    const qint32 oldRef = m_idReference;
    const bool oldReadOnly = m_readOnly;
    SetDB(dest);
    m_id = 0;
    m_idReference = newRefID;
    qint32 result = 0;
    if (!m_readOnly) {
        SetNewID();
        MarkAsChanged();
        if (Save())
            result = m_id;
    }
    if (!stay) {
        m_db = oldDb;
        m_readOnly = oldReadOnly;
        m_id = oldId;
        m_idReference = oldRef;
        // The restored object counts as unchanged, so a change meant for the old row has to be
        // saved before the transfer.
        m_changed = false;
    }
    return result;
}

bool clBlob::Delete()
{
    if (m_readOnly)
        return false;
    Clear(m_idNum, m_idType, m_idReference);
    return true;
}

// With reference 0 Save refuses to write until setIDReference names a new owner. Content and IDNum
// stay.
bool clBlob::PrepareForTransfer()
{
    m_id = 0;
    m_idReference = 0;
    return !m_readOnly;
}

// The attachment owns the file object. After a failed opening the next call replaces it, so do not
// keep the pointer across calls.
clsFile *clBlob::FileObject()
{
    if (!m_isPath)
        return nullptr;
    if (m_fileOpen && m_file)
        return m_file.get();
    m_file = std::make_unique<clsFile>();
    m_fileOpen = m_file->OpenForBinary(m_path);
    return m_file.get();
}
