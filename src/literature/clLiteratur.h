// One literature source (a row of T_LITERATUR): a cookbook, or one issue of a magazine, that
// recipes cite. Up to four categories (slot 1 is the primary one), up to 32 cover pictures
// (attachments of owner kind 12), publisher and author as address ids, and the fingerprint
// pair. Loading, saving, the transfer into another database and the fill routines for lists
// and trees are members too.
#pragma once

#include "addresses/ClAddress.h"
#include "database/ClFingerprint.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <memory>

class ClCategory;
namespace dao {
class Database;
class Recordset;
} // namespace dao
namespace fill {
class ListSink;
class TreeSink;
} // namespace fill

class clLiteratur {
public:
    static constexpr qint32 kMaxCategories = 4;
    static constexpr qint32 kMaxPictures = 32;

    // A new, unsaved source on the work database.
    clLiteratur();
    ~clLiteratur();
    clLiteratur(const clLiteratur &) = delete;
    clLiteratur &operator=(const clLiteratur &) = delete;

    void SetDB(dao::Database &db);
    dao::Database &DB() const;
    // Empties the record; the flags stay.
    void Void();

    qint32 id() const { return m_d.id; }
    QString Title() const { return m_d.Title; }
    void setTitle(const QString &v);
    qint32 VerlagID() const { return m_d.VerlagID; }
    void setVerlagID(qint32 v);
    qint32 Jahrgang() const { return m_d.Jahrgang; }
    void setJahrgang(qint32 v);
    QString Ausgabe() const { return m_d.Ausgabe; }
    void setAusgabe(const QString &v);
    QString Bemerkungen() const { return m_d.Bemerkungen; }
    void setBemerkungen(const QString &v);
    QString Storage() const { return m_d.Storage; }
    void setStorage(const QString &v);
    qint16 Rating() const { return m_d.Rating; }
    void setRating(qint16 v);
    QString Borrowed() const { return m_d.Borrowed; }
    void setBorrowed(const QString &v);

    // The hyphenated form of the stored article number.
    QString EAN() const;
    // The stored article number, digits only.
    QString EANDigits() const { return m_d.EAN; }
    // Digits only ("-" and blanks dropped; empty clears it); anything else is refused (false,
    // LastError). A wrong check digit is kept: printed books carry such numbers.
    bool setEAN(const QString &text);
    // The ISBN-10 of an article number beginning with 978; empty otherwise.
    QString ISBN() const;
    // An ISBN-10: nine digits and a check character (digit or X); its own check character is
    // dropped and the article number computed. Anything else is refused (false, LastError).
    bool setISBN(const QString &text);
    // The hyphenated form of any 13-digit article number.
    static QString HyphenatedEAN(const QString &ean);
    static QString IsbnOfEAN(const QString &ean);

    qint32 AutorID() const { return m_d.AutorID; }
    void setAutorID(qint32 id);
    // The author's address, on this object's database; empty when there is none.
    ClAddress &Autor();
    // Null clears the author.
    void setAutor(const ClAddress *address);
    // The publisher's address loaded anew on every call; empty when there is none.
    std::unique_ptr<ClAddress> Verlag() const;
    void setVerlag(const ClAddress *address);

    qint32 Cat(qint32 index) const;
    // 0 removes the category; the later slots move up.
    void setCat(qint32 index, qint32 categoryId);
    // The category of a slot, read from this object's database; null for an empty slot, an
    // index outside 1..4 or a category that no longer exists.
    std::unique_ptr<ClCategory> Category(qint32 index) const;
    // Swaps the slot holding categoryId with slot 1.
    void CatPrimary(qint32 categoryId);

    qint32 PictureCount() const { return m_d.PictureCount; }
    // The picture file's bytes of cover 1..PictureCount; empty otherwise.
    QByteArray DeckblattBild(qint32 index) const;
    // Index 1..PictureCount replaces that cover; 0 or a higher index up to 32 adds one after
    // the last. An index outside 0..32, or a 33rd cover, is refused: false.
    bool setDeckblattBild(qint32 index, const QByteArray &data);
    // Removes cover index 1..PictureCount; the later covers move up. Stored with the next save.
    bool RemoveDeckblattBild(qint32 index);

    ClFingerprint &Fingerprint() { return m_d.fingerprint; }

    // The title line: "title (publisher), year/issue, Seite page". Empty texts and zero numbers
    // take the object's own fields. verlag is a publisher name; a number in it is text too.
    QString GetTitleText(const QString &title = QString(), const QString &verlag = QString(),
        qint32 jahrgang = 0, const QString &ausgabe = QString(), qint32 seite = 0) const;
    // The same line built from title, publisher name, year, issue and page.
    static QString TitleLine(const QString &title, const QString &publisher, qint32 year,
        const QString &issue, qint32 page);

    bool IsChanged() const { return m_changed || m_picturesChanged; }
    // Back to the record as last loaded, covers included.
    void CancelChange();
    // A stored source becomes an unsaved copy without issue and article number.
    void Clone();
    const QString &LastError() const { return m_lastError; }

    bool Loadr(qint32 id);
    bool LoadbyName(const QString &title, const QString &ausgabe, qint32 jahrgang);
    bool LoadByFingerprint(qint32 fingerprint1, qint32 fingerprint2);
    // One transaction over the row, the covers and the category rows; false with LastError
    // when nothing was written.
    bool Save(bool force = false);
    // Refused (false, LastError = text 4523) while recipes cite the source.
    bool Delete();
    bool CheckForDupe();
    // Writes the source as a new one into db; publisher, author and categories are found or
    // created there, every cover is copied. autorId above 0 names the author in db instead. False
    // with LastError when it was not written.
    bool CloneToNewDb(dao::Database &db, qint32 autorId, bool reset, const QString &storage);
    // Copies the source into target during a transfer; its QuelleID there, 0 on failure
    // (LastError). Categories that vanished are left out and listed in Skipped().
    qint32 ImportUpdate(dao::Database &source, dao::Database &target);
    qint32 ImportUpdate(
        dao::Database &source, dao::Database &target, ClAddress::TransferMap &addresses);
    const QStringList &Skipped() const { return m_skipped; }
    // The file's bytes become cover 1; false (cover kept) when it cannot be read.
    bool LoadDeckblattPicture(const QString &path);

    // Lists and trees of the sources of this object's database; the controls are not emptied.
    void FillLiteraturlist(fill::ListSink &list, qint32 selectId, qint32 &verlagId);
    void FillLiteraturTree(fill::TreeSink &tree, qint32 &selectId, qint32 categoryId,
        bool primaryOnly, bool withIssues);
    void FillLiteraturInhalt(fill::TreeSink &tree, qint32 &verlagId, qint32 &quelleId);

private:
    struct Cover {
        QByteArray data;
        QString path; // a path attachment keeps its path
        bool changed = false;
        bool used() const { return !data.isEmpty() || !path.isEmpty(); }
    };
    struct Data {
        qint32 id = 0;
        QString Title, Ausgabe, EAN, Bemerkungen, Storage, Borrowed;
        qint32 VerlagID = 0;
        qint32 Jahrgang = 0;
        qint32 AutorID = 0;
        qint16 Rating = 0;
        std::array<qint32, kMaxCategories> cats {};
        std::array<Cover, kMaxPictures> covers;
        qint32 PictureCount = 0;
        ClFingerprint fingerprint;
    };

    void setText(QString &field, const QString &value);
    void setNumber(qint32 &field, qint32 value);
    bool save(bool force, bool allCovers);
    bool writeAll(bool force, bool allCovers);
    // Publisher, author and categories of the source database named by their ids in target.
    bool mapInto(dao::Database &source, dao::Database &target, ClAddress::TransferMap &addresses);
    void cutTexts(dao::Recordset &rs);
    QString publisherName(qint32 verlagId) const;

    dao::Database *m_db = nullptr; // null: the work database
    Data m_d;
    Data m_snapshot;
    bool m_changed = false;
    bool m_picturesChanged = false;
    bool m_coversRemoved = false; // stored covers above the count go with the next save
    bool m_newId = true;
    bool m_keepFingerprint = false; // a transferred source keeps its identity
    mutable std::unique_ptr<ClAddress> m_autor;
    QString m_lastError;
    QStringList m_skipped;
};

namespace literature {

// The title line of a stored source with the page; empty when the source does not exist or
// has no title.
QString SourceTitleText(dao::Database &db, qint32 quelleId, qint32 page);

} // namespace literature
