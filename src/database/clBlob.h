// One attachment of a record (a recipe picture, a literature cover): a row of T_BLOB holding
// either embedded data or a file path. All attachments of one owner (IDType, IDReference)
// share one ID and are told apart by their running number IDNum (1, 2, ...).
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

namespace dao {
class Database;
}
class clsFile;

class clBlob {
public:
    enum OwnerKind : qint32 { RecipePicture = 5, LiteratureCover = 12 };

    // Bound to db, not owned; without one, the object uses whatever database is the work
    // database at each call. Owners of another database call SetDB.
    explicit clBlob(dao::Database *db = nullptr);
    // Saves pending changes; a failure is logged, never thrown.
    ~clBlob();
    clBlob(const clBlob &) = delete;
    clBlob &operator=(const clBlob &) = delete;

    void Void();
    // Binds another database (null keeps the current one); read-only unless it is updatable.
    void SetDB(dao::Database *db);
    dao::Database *DB() const { return database(); }
    // Writes the attachment; true when the row was written.
    bool Save();
    void setROMode(bool readOnly);
    bool ROMode() const { return m_readOnly; }
    qint32 SetNewID();
    qint32 SetNewNum();

    qint32 id() const { return m_id; }
    qint32 IDReference() const { return m_idReference; }
    void setIDReference(qint32 value);
    qint32 IDType() const { return m_idType; }
    void setIDType(qint32 value);
    qint32 IDNum() const { return m_idNum; }
    void setIDNum(qint32 value);
    QString Path() const { return m_isPath ? m_path : QString(); }
    void setPath(const QString &path);
    QString Description() const { return m_description; }
    void setDescription(const QString &text);
    QByteArray BlobData() const { return m_isBlob ? m_data : QByteArray(); }
    void setBlobData(const QByteArray &data);
    bool isPath() const { return m_isPath; }
    bool isBlob() const { return m_isBlob; }
    // A path attachment's file, opened for block access; nullptr for embedded data. When the
    // file cannot be opened the object is still returned and the next call tries again.
    clsFile *FileObject();

    // Highest IDNum stored for the owner (0 when none); negative arguments mean the object's own.
    qint32 BlobCount(qint32 xType = -1, qint32 xRef = -1);
    // Deletes the owner's attachments (only number xNum when it is 1 or more).
    bool Clear(qint32 xNum = -1, qint32 xType = -1, qint32 xRef = -1);
    void MarkAsChanged();
    void MarkAsUnchanged() { m_changed = false; }
    bool Loadr(qint32 xType, qint32 xRef, qint32 xNum);
    // Writes the attachment into dest under the owner newRefID; returns its ID there (0 when
    // it was not written). Unless stay is set the object stays bound to its own database.
    qint32 TransferToDB(dao::Database *dest, qint32 newRefID, bool stay);
    bool IsUsed() const { return m_isPath || m_isBlob; }
    bool IsChanged() const { return m_changed; }
    bool Delete();
    bool PrepareForTransfer();

private:
    std::unique_ptr<clsFile> m_file;
    bool m_fileOpen = false;
    qint32 m_id = 0;
    qint32 m_idReference = 0;
    qint32 m_idType = 0;
    qint32 m_idNum = 0;
    qint32 m_property = 0;
    QString m_description;
    QString m_path;
    QByteArray m_data;
    bool m_isPath = false;
    bool m_isBlob = false;
    bool m_changed = false;
    bool m_readOnly = false;
    dao::Database *m_db = nullptr;
    dao::Database *database() const;
};
