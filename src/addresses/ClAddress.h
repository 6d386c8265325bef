// One entry of the address book (a row of T_ADRESSE): a shop or supplier, wine producer, guest,
// author, cellar master, viticulturist, publisher or contact person, told apart by the type
// mask; with a parent address, alias rows that show it under further parents, supplier products
// (rows of T_LIEFERUNG), a picture and a fingerprint pair. Loading, saving, the transfer into
// another database and the fill routines for lists and trees are members too.
#pragma once

#include "common/Currency.h"
#include "database/ClFingerprint.h"
#include "recipes/ClUnit.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

class QImage;

namespace dao {
class Database;
}
namespace fill {
class ListSink;
class TreeSink;
} // namespace fill

// One supplier product (a row of T_LIEFERUNG).
struct SpezRecord {
    qint32 ID = 0; // 0: never saved; -1 from GetSpez: no such entry
    QString Name;
    QString BLSCode; // SBLS of the linked food, read when loading; never stored
    qint32 FoodID = 0; // T_BLS_KEY.ID when Type is 3, else a lexicon key of that area
    UnitRecord Unit; // a copy of the pack unit; its ID is what is stored
    Currency Menge;
    Currency Preis;
    QString Waehrung;
    qint32 Supplier = 0; // the address id
    QString Bemerkung;
    qint32 Type = 0;
    // Carried through SetSpez and GetSpez only, never loaded or stored.
    Currency ReservedCurrency;
    double ReservedDouble = 0;
};

class ClAddress {
public:
    // Bits of the address type mask (T_ADRESSE.AdrType).
    enum Kind : qint32 {
        Shops = 1,
        WineProducers = 2,
        Guests = 4, // also the borrowers of books
        Authors = 8,
        CellarMasters = 16,
        Viticulturists = 32,
        Publishers = 64,
        ContactPersons = 1 << 30,
    };
    static constexpr qint32 kAllKinds = -1; // as a filter mask
    // Parent and alias walks stop after this many steps even without a loop.
    static constexpr int kMaxWalk = 100000;

    // A new address on the work database.
    ClAddress();
    // Never saves: a caller that wants the changes kept calls Save.
    ~ClAddress();
    ClAddress(const ClAddress &) = delete;
    ClAddress &operator=(const ClAddress &) = delete;

    void SetDB(dao::Database &db);
    dao::Database &DB() const;

    bool IsChanged() const { return m_changed; }
    bool IsNew() const { return m_new; }
    void CancelChange();
    // Turns a saved address into a new, unnamed child of itself.
    void Clone();

    QString NameFriend() const;
    QString NameClassic() const;
    void setNameClassic(const QString &text);
    QString NameFamily() const { return m_d.NameFamily; }
    void setNameFamily(const QString &v);
    QString NameGiven() const { return m_d.NameGiven; }
    void setNameGiven(const QString &v);
    QString Address() const { return m_d.Address; }
    void setAddress(const QString &v);
    // Without a country code the stored text begins with "-": that and the blanks after it are
    // left out.
    QString Plz() const;
    // The postal-code text as stored (country code, "-", code).
    QString StoredPlz() const { return m_d.Plz; }
    void setPlz(const QString &v);
    QString City() const { return m_d.City; }
    void setCity(const QString &v);
    QString StoreLocations() const { return m_d.StoreLocations; }
    void setStoreLocations(const QString &v);
    QString Waehrung() const { return m_d.Waehrung; }
    void setWaehrung(const QString &v);
    QString email() const { return m_d.email; }
    void setEmail(const QString &v);
    QString WebSite() const { return m_d.WebSite; }
    void setWebSite(const QString &v);
    Currency MinBestellwert() const { return m_d.MinBestellwert; }
    void setMinBestellwert(Currency v);
    QString Kundennummer() const { return m_d.Kundennummer; }
    void setKundennummer(const QString &v);
    // A stored 0 reads as 1 (a shop).
    qint32 Status() const;
    // The parent's kinds are added.
    void setStatus(qint32 mask);
    QString Telefon() const { return m_d.Telefon; }
    void setTelefon(const QString &v);
    QString Telefax() const { return m_d.Telefax; }
    void setTelefax(const QString &v);
    QString Ansprechpartner1() const { return m_d.Ansprechpartner1; }
    QString Ansprechpartner2() const { return m_d.Ansprechpartner2; }
    void setAnsprechpartner1(const QString &v);
    void setAnsprechpartner2(const QString &v);
    QString Notices() const { return m_d.Notices; }
    void setNotices(const QString &v);
    bool IsInactive() const { return m_d.IsInactive; }
    void setIsInactive(bool v);

    // The picture: the whole content of a picture file, empty when there is none.
    const QByteArray &Picture() const { return m_d.Picture; }
    // Decodes the picture into image; tag becomes its type ("jpg", "bmp", "gif", "png") or "!"
    // when unknown. False without a picture (image and tag then emptied).
    bool GetImage2Control(QImage &image, QString &tag) const;
    // The file's whole content becomes the picture; true when it was read and is not empty.
    bool SetImagefromfile(const QString &path);
    // Stores the image as a BMP file's content, as a picture saved by the platform is.
    bool SetImagefromObject(const QImage &image);
    void RemovePicture();

    qint32 id() const { return m_d.id; }
    qint32 ParentID() const { return m_d.ParentID; }
    void setParentID(qint32 id);
    void ParentIDUnconditional(qint32 id);
    // The parent, read on first use; null at the top level.
    ClAddress *Parent();

    // Entry index 1..count; outside, an empty entry with ID -1. Supplier is the address id.
    SpezRecord GetSpez(qint32 index) const;
    // Index 1 or more (beyond the count extends the list); the unit is taken from the unit
    // table by values.Unit.ID (an unknown id keeps the entry's unit). Below 1 does nothing.
    void SetSpez(qint32 index, const SpezRecord &values);
    qint32 GetSpezCount() const { return qint32(m_d.products.size()); }
    // Removes entry index and returns the new count; 0 (nothing done) outside the list.
    qint32 DelSpez(qint32 index);

    // Loading and storing (an alias row's id loads its real address).
    bool GetID(qint32 id);
    // True when making parentId this address's parent would close a loop, or when the chain
    // above parentId loops already.
    bool ConsistencyCheck(qint32 parentId);
    // One transaction over the address row, its alias rows and its supplier products. False,
    // with LastError, when nothing could be written (a loop, a database error).
    bool Save(bool forced = false);
    const QString &LastError() const { return m_lastError; }
    // Removes the row with its alias rows and supplier products; refused (false) while other
    // rows name the address as their parent.
    bool Delete();
    QString GetChildrenID();
    // Loads the first address whose name begins with the text (wildcards taken literally,
    // letter case ignored).
    bool LoadbyName(const QString &name);
    bool LoadByFingerprint(qint32 fingerprint1, qint32 fingerprint2);

    QString AliasList() const;
    void setAliasList(const QString &ids);
    const QList<qint32> &Aliases() const { return m_d.aliases; }
    void AddAlias(qint32 parentId);
    void RemoveAlias(qint32 parentId);

    // Writes the address into db as a new row; false with LastError when that failed.
    bool CloneToNewDb(dao::Database &db);
    // Source id -> target id of one transfer run.
    using TransferMap = QHash<qint32, qint32>;
    // Finds or creates the address (loaded from source) in target, its parent chain and alias
    // parents first; returns its id there, 0 when it could not be written (LastError).
    qint32 ImportUpdate(dao::Database &source, dao::Database &target);
    qint32 ImportUpdate(dao::Database &source, dao::Database &target, TransferMap &map);

    ClFingerprint &Fingerprint() { return m_d.fingerprint; }

    // Lists and trees of the address table of this object's database.
    void FillAdresslist(qint32 mask, fill::ListSink &box, qint32 selectId, bool classicNames,
        bool unused = true, bool emptyEntry = false, bool noParentEntry = false);
    void FillAdressTree(qint32 mask, fill::TreeSink &tree, bool classicNames, bool omitAliases);
    void ReloadTree(qint32 parentId, qint32 mask, fill::TreeSink &tree, bool classicNames,
        qint32 &depth, bool omitAliases);
    bool ReloadTreeEntry(qint32 addressId, const QString &name, const QString &plz,
        const QString &city, qint32 parentId, qint32 type, qint32 mask, fill::TreeSink &tree,
        bool classicNames, bool isAlias, bool select);
    QString ListenName(bool friendly) const;

    // The turned form of a stored name ("Müller, Hans" -> "Hans Müller").
    static QString TurnedName(const QString &stored);
    // A postal code for display: a leading "-" and the blanks after it dropped.
    static QString DisplayPlz(const QString &stored);

private:
    struct Data {
        QString NameFamily, NameGiven, Address, Plz, City, Telefon, Telefax, email, WebSite,
            Notices, Ansprechpartner1, Ansprechpartner2, Kundennummer, Waehrung, StoreLocations;
        qint32 id = 0;
        qint32 ParentID = 0;
        qint32 mask = 0;
        bool IsInactive = false;
        Currency MinBestellwert;
        QByteArray Picture;
        std::vector<SpezRecord> products;
        QList<qint32> aliases;
        ClFingerprint fingerprint;
    };

    void setText(QString &field, const QString &value);
    qint32 NewID();
    void loadRow(qint32 id);
    void writeRows(bool forced, bool fresh);
    bool unitFor(qint32 unitId, UnitRecord &out);
    qint32 importUpdate(
        dao::Database &source, dao::Database &target, TransferMap &map, QList<qint32> &inProgress);
    // The chain of the stored parents from parentId upwards; true on a loop.
    bool chainLoops(qint32 parentId, qint32 ownId);

    dao::Database *m_db = nullptr; // null: the work database
    Data m_d;
    Data m_snapshot;
    bool m_changed = false;
    bool m_new = true;
    std::unique_ptr<ClAddress> m_parent;
    std::unique_ptr<ClUnit> m_units;
    QString m_lastError;
};
