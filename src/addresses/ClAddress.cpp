/*
 * Keeps one address with its alias parents and supplier products in memory, and loads, saves,
 * deletes and transfers it between databases. GetID fills m_d and m_snapshot; the setters work on
 * m_d and raise m_changed, without which an unforced Save writes nothing. An alias is a further
 * row in T_ADRESSE whose AliasID names the real address, and products are rows in T_LIEFERUNG;
 * writeRows replaces both sets on each save, inside the transaction Save opens. importUpdate
 * copies an address together with its parents and aliases and keeps a map from source ids to
 * target ids. The parent object and the unit list are read when first needed and kept.
 */
#include "addresses/ClAddress.h"

#include "categories/CategoryDb.h"
#include "common/DataChanges.h"
#include "common/IdLists.h"
#include "common/Pictures.h"
#include "database/IdMarks.h"
#include "database/WorkDatabase.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"
#include "platform/dao/Transaction.h"
#include "recipes/RecordValues.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QSet>

namespace {

// Strips the end only; blanks at the start stay.
QString trimEnd(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}

QString trimStart(const QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && s.at(i).isSpace())
        ++i;
    return s.mid(i);
}

const QString kLoopMessage = QStringLiteral(
    "Die Adresse kann nicht unter sich selbst oder unter einer ihrer Unteradressen "
    "eingeordnet werden.");

} // namespace

ClAddress::ClAddress() = default;

ClAddress::~ClAddress() = default;

// A null m_db stands for the work database. The unit list was read from the former database, so it
// is dropped; the loaded address data stays.
void ClAddress::SetDB(dao::Database &db)
{
    // Compared by object, not by name: two schemas of one server share a name.
    m_db = &db == database::WorkDatabase() ? nullptr : &db;
    m_units.reset();
}

// Resolved on each call, so an object with a null m_db follows the work database if that is
// exchanged.
dao::Database &ClAddress::DB() const
{
    return categories::DatabaseOrWork(m_db);
}

// Goes back to the state of the last successful GetID. The parent object may belong to a ParentID
// that has just been undone, so it is dropped too.
void ClAddress::CancelChange()
{
    m_d = m_snapshot;
    m_changed = false;
    m_new = m_d.id == 0;
    m_parent.reset();
}

// Turns this object into a new, unsaved address below the one it held. The names and the
// fingerprint are emptied so that the copy gets an identity of its own; the remaining data is
// taken over. An address that has no id yet is left as it is.
void ClAddress::Clone()
{
    if (m_d.id <= 0)
        return;
    auto parent = std::make_unique<ClAddress>();
    if (m_db)
        parent->SetDB(*m_db);
    // The parent is read from the database while m_d.id still holds its id, so it shows the stored
    // state and not edits made here.
    parent->GetID(m_d.id);
    m_parent = std::move(parent);
    m_d.ParentID = m_d.id;
    m_d.id = 0;
    m_d.NameFamily.clear();
    m_d.NameGiven.clear();
    m_d.fingerprint.Initialize();
    // The clone's products are rows of their own.
    for (SpezRecord &p : m_d.products)
        p.ID = 0;
    m_new = true;
    // A clone nobody edits counts as unchanged, so Save(false) does not write it.
    m_changed = false;
}

// Setting the same text again must not count as a change, otherwise Save would write without need.
void ClAddress::setText(QString &field, const QString &value)
{
    if (field == value)
        return;
    field = value;
    m_changed = true;
}

QString ClAddress::NameFriend() const
{
    return (m_d.NameGiven + u' ' + m_d.NameFamily).trimmed();
}

// Family "Muster" and given name "Anna" give "Muster, Anna". This is also the form writeRows
// stores in the Name column.
QString ClAddress::NameClassic() const
{
    if (m_d.NameGiven.isEmpty())
        return m_d.NameFamily.trimmed();
    return (m_d.NameFamily + QStringLiteral(", ") + m_d.NameGiven).trimmed();
}

// The first ", " divides the text: "Muster, Anna, Dr." gives family "Muster" and given name "Anna,
// Dr.". Without one the whole text is the family name and the given name is emptied.
void ClAddress::setNameClassic(const QString &text)
{
    if (text == NameClassic())
        return;
    const qsizetype p = text.indexOf(QStringLiteral(", "));
    if (p >= 0) {
        m_d.NameFamily = trimEnd(text.left(p));
        m_d.NameGiven = text.mid(p + 2).trimmed();
    } else {
        m_d.NameFamily = text;
        m_d.NameGiven.clear();
    }
    m_changed = true;
}

void ClAddress::setNameFamily(const QString &v)
{
    setText(m_d.NameFamily, v);
}
void ClAddress::setNameGiven(const QString &v)
{
    setText(m_d.NameGiven, v);
}
void ClAddress::setAddress(const QString &v)
{
    setText(m_d.Address, v);
}

// A leading dash is a mark in the stored value that is not shown: "- 1234" becomes "1234". Just
// one dash is taken off.
QString ClAddress::DisplayPlz(const QString &stored)
{
    return stored.startsWith(u'-') ? trimStart(stored.mid(1)) : stored;
}

// Gives the form for display. m_d.Plz keeps the stored one, and that is what writeRows writes.
QString ClAddress::Plz() const
{
    return DisplayPlz(m_d.Plz);
}
void ClAddress::setPlz(const QString &v)
{
    setText(m_d.Plz, v);
}
void ClAddress::setCity(const QString &v)
{
    setText(m_d.City, v);
}

void ClAddress::setStoreLocations(const QString &v)
{
    if (m_d.StoreLocations == v)
        return;
    // Also a shop's first product order is a change, so that it is saved.
    m_d.StoreLocations = v;
    m_changed = true;
}

void ClAddress::setWaehrung(const QString &v)
{
    setText(m_d.Waehrung, v);
}
void ClAddress::setEmail(const QString &v)
{
    setText(m_d.email, v);
}
void ClAddress::setWebSite(const QString &v)
{
    setText(m_d.WebSite, v);
}
void ClAddress::setMinBestellwert(Currency v)
{
    if (m_d.MinBestellwert == v)
        return;
    m_d.MinBestellwert = v;
    m_changed = true;
}
void ClAddress::setKundennummer(const QString &v)
{
    setText(m_d.Kundennummer, v);
}

// An address without a kind counts as kind 1, so callers get at least one bit.
qint32 ClAddress::Status() const
{
    return m_d.mask == 0 ? 1 : m_d.mask;
}

// The parent's kinds are always added, so an address cannot lose a kind its parent has: with a
// parent of kind 4, setting 1 gives 5.
void ClAddress::setStatus(qint32 mask)
{
    if (m_d.ParentID != 0)
        if (ClAddress *p = Parent(); p && p->id() != 0)
            mask |= p->Status();
    // A stored 0 reads as 1, so setting 1 on it is no change.
    if (mask == Status()) {
        m_d.mask = mask;
        return;
    }
    m_d.mask = mask;
    m_changed = true;
}

void ClAddress::setTelefon(const QString &v)
{
    setText(m_d.Telefon, v);
}
void ClAddress::setTelefax(const QString &v)
{
    setText(m_d.Telefax, v);
}
void ClAddress::setAnsprechpartner1(const QString &v)
{
    setText(m_d.Ansprechpartner1, v);
}
void ClAddress::setAnsprechpartner2(const QString &v)
{
    setText(m_d.Ansprechpartner2, v);
}
void ClAddress::setNotices(const QString &v)
{
    setText(m_d.Notices, v);
}
void ClAddress::setIsInactive(bool v)
{
    if (m_d.IsInactive == v)
        return;
    m_d.IsInactive = v;
    m_changed = true;
}

// The result says whether there are picture bytes, not whether they could be decoded. The tag is
// "!" when the type is not recognised and empty when there is no picture.
bool ClAddress::GetImage2Control(QImage &image, QString &tag) const
{
    if (m_d.Picture.isEmpty()) {
        image = QImage();
        tag.clear();
        return false;
    }
    const QString type = DetectPictureType(m_d.Picture.left(64), true);
    tag = type.isEmpty() ? QStringLiteral("!") : type;
    image = DecodePicture(m_d.Picture);
    return true;
}

bool ClAddress::SetImagefromfile(const QString &path)
{
    // A file that cannot be read, or an empty one, leaves the picture there is.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // readAll returns no error of its own, so the file's error state has to be asked for
    // afterwards; a file read halfway must not replace the picture.
    if (file.error() != QFileDevice::NoError || bytes.isEmpty())
        return false;
    m_d.Picture = bytes;
    m_changed = true;
    return true;
}

// Encodes into a local buffer first, so an image that is null or cannot be saved leaves the
// present picture alone.
bool ClAddress::SetImagefromObject(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "BMP"))
        return false;
    m_d.Picture = bytes;
    m_changed = true;
    return true;
}

void ClAddress::RemovePicture()
{
    if (m_d.Picture.isEmpty())
        return;
    m_d.Picture.clear();
    m_changed = true;
}

// An id of 0 moves the address to the top level; negative ids and the present parent are ignored.
// The new parent's kinds are added to the address's own, and kinds taken from an earlier parent
// stay.
void ClAddress::setParentID(qint32 id)
{
    if (id == m_d.ParentID || id < 0)
        return;
    std::unique_ptr<ClAddress> parent;
    if (id >= 1) {
        parent = std::make_unique<ClAddress>();
        if (m_db)
            parent->SetDB(*m_db);
        // If the row cannot be loaded, the id is still taken over below, just without any kinds.
        if (parent->GetID(id))
            m_d.mask |= parent->Status();
    }
    m_parent = std::move(parent);
    m_d.ParentID = id;
    m_changed = true;
}

// Differs from setParentID at both ends: 0 is ignored, while a negative id is accepted. For a
// negative id Parent() loads nothing, so no kinds are added.
void ClAddress::ParentIDUnconditional(qint32 id)
{
    if (id == 0 || id == m_d.ParentID)
        return;
    m_d.ParentID = id;
    // Must come before Parent(), which would otherwise hand back the object of the former parent.
    m_parent.reset();
    if (ClAddress *p = Parent(); p && p->id() != 0)
        m_d.mask |= p->Status();
    m_changed = true;
}

// Reads the parent on the first call and keeps it. This object owns the result, and the pointer
// ends with the next reset of m_parent, for example by GetID or setParentID. A parent that could
// not be loaded still gives an object, which is why callers also test its id() against 0.
ClAddress *ClAddress::Parent()
{
    if (m_d.ParentID == 0)
        return nullptr;
    if (!m_parent) {
        m_parent = std::make_unique<ClAddress>();
        if (m_db)
            m_parent->SetDB(*m_db);
        // Parents are read one level at a time, so a stored loop cannot recurse here.
        if (m_d.ParentID > 0)
            m_parent->GetID(m_d.ParentID);
    }
    return m_parent.get();
}

// Counts from 1. An index outside the list gives a record with ID -1 instead of failing. The
// result is a copy, so changes to it need SetSpez.
SpezRecord ClAddress::GetSpez(qint32 index) const
{
    if (index < 1 || index > GetSpezCount()) {
        SpezRecord empty;
        empty.ID = -1;
        return empty;
    }
    SpezRecord r = m_d.products[size_t(index - 1)];
    r.Supplier = m_d.id;
    return r;
}

// Leaves out untouched when the unit is unknown; the callers rely on that to choose their own
// substitute.
bool ClAddress::unitFor(qint32 unitId, UnitRecord &out)
{
    if (!m_units) {
        m_units = std::make_unique<ClUnit>();
        m_units->SetDB(DB());
    }
    const qint32 index = m_units->GetIndexforID(unitId);
    if (index < 1)
        return false;
    out = m_units->Record(index);
    return true;
}

void ClAddress::SetSpez(qint32 index, const SpezRecord &values)
{
    if (index < 1)
        return;
    // An index beyond the end extends the list and fills the gap with default records: with 2
    // products, index 5 also creates entries 3 and 4.
    if (index > GetSpezCount())
        m_d.products.resize(size_t(index));
    SpezRecord &e = m_d.products[size_t(index - 1)];
    // Kept because the assignment below overwrites it. If the new unit id is unknown, the entry
    // goes back to the unit it had.
    const UnitRecord previous = e.Unit;
    e = values;
    if (!unitFor(values.Unit.ID, e.Unit))
        e.Unit = previous;
    e.Supplier = m_d.id;
    m_changed = true;
}

// Returns how many products remain. 0 can therefore mean that the last one was removed or that the
// index was out of range.
qint32 ClAddress::DelSpez(qint32 index)
{
    if (index < 1 || index > GetSpezCount())
        return 0;
    m_d.products.erase(m_d.products.begin() + (index - 1));
    m_changed = true;
    return GetSpezCount();
}

QString ClAddress::AliasList() const
{
    return JoinIds(m_d.aliases);
}

// Replaces the whole list: "3, x,3,-1,7" leaves 3 and 7. It counts as a change even if the result
// equals the former list.
void ClAddress::setAliasList(const QString &ids)
{
    // Only whole numbers above 0 name a parent; anything else is left out.
    m_d.aliases.clear();
    for (const QString &token : ids.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint32 id = token.trimmed().toInt(&ok);
        if (ok && id > 0 && !m_d.aliases.contains(id))
            m_d.aliases.append(id);
    }
    m_changed = true;
}

void ClAddress::AddAlias(qint32 parentId)
{
    if (m_d.aliases.contains(parentId))
        return;
    m_d.aliases.append(parentId);
    m_changed = true;
}

void ClAddress::RemoveAlias(qint32 parentId)
{
    if (m_d.aliases.removeAll(parentId) > 0)
        m_changed = true;
}

// ---- Storage ---------------------------------------------------------------------------------

bool ClAddress::GetID(qint32 id)
{
    // Everything is read into a local Data and taken over at the end, so a missing row or a
    // database error leaves the address held so far in place.
    dao::Database &db = DB();
    // An alias row stands for the address its AliasID names; rows pointing at each other in a
    // circle end the walk.
    QSet<qint32> seen;
    qint32 current = id;
    std::unique_ptr<dao::Recordset> rs;
    for (;;) {
        rs = db.OpenRecordset(QStringLiteral("SELECT * FROM T_ADRESSE WHERE ID=%1").arg(current),
            dao::dbOpenSnapshot);
        if (rs->EOF())
            return false;
        const qint32 alias = recipes::IntOf(rs->Fields(QStringLiteral("AliasID")).Value());
        // A row whose AliasID is its own id counts as a real address, not as an alias.
        if (alias >= 1 && alias != current) {
            seen.insert(current);
            // With row 5 naming 8 and row 8 naming 5, seen holds both when 5 comes up again, and
            // the load fails instead of going round. The size test ends chains that are merely too
            // long.
            if (seen.contains(alias) || seen.size() > kMaxWalk)
                return false;
            current = alias;
            continue;
        }
        break;
    }

    Data d;
    const dao::Fields &f = rs->Fields();
    const qint32 type = recipes::IntOf(f(QStringLiteral("AdrType")).Value());
    // The sign carries the inactive mark and the amount the kinds: -5 is an inactive address with
    // mask 5.
    d.IsInactive = type < 0;
    d.mask = type < 0 ? -type : type;
    const QString name = recipes::TextOf(f(QStringLiteral("Name")).Value());
    const qsizetype p = name.indexOf(QStringLiteral(", "));
    if (p >= 0) {
        d.NameFamily = trimEnd(name.left(p));
        d.NameGiven = trimStart(name.mid(p + 2));
    } else {
        d.NameFamily = name;
    }
    d.ParentID = recipes::IntOf(f(QStringLiteral("ParentID")).Value());
    d.MinBestellwert = recipes::CurrencyOf(f(QStringLiteral("MinBestell")).Value());
    d.Address = recipes::TextOf(f(QStringLiteral("Adresse")).Value());
    d.Plz = recipes::TextOf(f(QStringLiteral("AdrPlz")).Value());
    d.City = recipes::TextOf(f(QStringLiteral("AdrOrt")).Value());
    d.Notices = recipes::TextOf(f(QStringLiteral("Bemerkung")).Value());
    d.Telefon = recipes::TextOf(f(QStringLiteral("Telefon1")).Value());
    d.Telefax = recipes::TextOf(f(QStringLiteral("Fax1")).Value());
    d.email = recipes::TextOf(f(QStringLiteral("EMail")).Value());
    d.StoreLocations = recipes::TextOf(f(QStringLiteral("StoreLocations")).Value());
    d.Ansprechpartner1 = recipes::TextOf(f(QStringLiteral("AnsprechPartner")).Value());
    d.Ansprechpartner2 = recipes::TextOf(f(QStringLiteral("AnsprechPartner2")).Value());
    d.Kundennummer = recipes::TextOf(f(QStringLiteral("KundNummer")).Value());
    d.Waehrung = recipes::TextOf(f(QStringLiteral("Currency")).Value());
    d.WebSite = recipes::TextOf(f(QStringLiteral("Homepage")).Value());
    d.Picture = f(QStringLiteral("Picture")).Value().toByteArray();
    d.fingerprint.SetFPBin(recipes::IntOf(f(QStringLiteral("Fingerprint1")).Value()),
        recipes::IntOf(f(QStringLiteral("Fingerprint2")).Value()));
    // The id of the address found, not the one asked for: loading alias row 12 of address 5 gives
    // an object with id 5, so saving writes the real row.
    d.id = current;
    // f refers to this record set, so no field of the address may be read after this line.
    rs.reset();

    {
        auto a = db.OpenRecordset(
            QStringLiteral("SELECT ID,ParentID FROM T_ADRESSE WHERE AliasID=%1 ORDER BY ID")
                .arg(current),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        // The list keeps the parents under which the alias rows hang, not the ids of those rows;
        // writeRows gives them new ids anyway.
        for (; !a->EOF(); a->MoveNext())
            d.aliases.append(recipes::IntOf(a->Fields(1).Value()));
    }
    {
        // The LEFT JOIN also keeps products whose food has no row in T_BLS_KEY. Sorting by id
        // restores the list order, which writeRows stores as rising ids.
        auto s = db.OpenRecordset(
            QStringLiteral("SELECT T_LIEFERUNG.*, T_BLS_KEY.SBLS FROM T_LIEFERUNG LEFT JOIN "
                           "T_BLS_KEY ON T_LIEFERUNG.Nahrungsmittel = T_BLS_KEY.ID WHERE "
                           "T_LIEFERUNG.Lieferant=%1 ORDER BY T_LIEFERUNG.ID")
                .arg(current),
            dao::dbOpenSnapshot, dao::dbReadOnly);
        for (; !s->EOF(); s->MoveNext()) {
            const dao::Fields &g = s->Fields();
            SpezRecord e;
            e.ID = recipes::IntOf(g(QStringLiteral("ID")).Value());
            e.Name = recipes::TextOf(g(QStringLiteral("Name")).Value());
            e.BLSCode = recipes::TextOf(g(QStringLiteral("SBLS")).Value());
            e.FoodID = recipes::IntOf(g(QStringLiteral("Nahrungsmittel")).Value());
            e.Menge = recipes::CurrencyOf(g(QStringLiteral("Menge")).Value());
            e.Preis = recipes::CurrencyOf(g(QStringLiteral("Preis")).Value());
            e.Waehrung = recipes::TextOf(g(QStringLiteral("Waehrung")).Value());
            e.Bemerkung = recipes::TextOf(g(QStringLiteral("Bemerkung")).Value());
            e.Type = recipes::IntOf(g(QStringLiteral("Type")).Value());
            e.Supplier = current;
            if (!unitFor(recipes::IntOf(g(QStringLiteral("Einheit")).Value()), e.Unit))
                e.Unit = UnitRecord();
            d.products.push_back(e);
        }
    }

    // Both copies start out equal, so CancelChange can return to this point.
    m_d = d;
    m_snapshot = d;
    m_parent.reset();
    m_changed = false;
    m_new = false;
    return true;
}

// Follows the parents upwards and reports whether an id comes up twice. For address 3 with parent
// 7, whose own parent is 3, seen starts with 3, takes in 7, then meets 3 again: true. The walk
// ends with false at id 0, at a missing row or after kMaxWalk steps.
bool ClAddress::chainLoops(qint32 parentId, qint32 ownId)
{
    dao::Database &db = DB();
    QSet<qint32> seen;
    // An address without an id cannot be in the stored chain yet, so there is nothing to enter for
    // it.
    if (ownId > 0)
        seen.insert(ownId);
    qint32 current = parentId;
    for (int steps = 0; current > 0 && steps < kMaxWalk; ++steps) {
        if (seen.contains(current))
            return true;
        seen.insert(current);
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT ParentID FROM T_ADRESSE WHERE ID=%1").arg(current),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        if (rs->EOF())
            return false;
        current = recipes::IntOf(rs->Fields(0).Value());
    }
    return false;
}

// Checks a parent that need not be set yet, so it can be asked before setParentID.
bool ClAddress::ConsistencyCheck(qint32 parentId)
{
    return chainLoops(parentId, m_d.id);
}

// Asks the database that is set at that moment; importUpdate has to switch to the target before
// calling it.
qint32 ClAddress::NewID()
{
    return database::NextUnusedID(DB(), QStringLiteral("T_ADRESSE"), QStringLiteral("ID"));
}

// Writes the address row, then its alias rows, then its products. It expects an open transaction,
// since the old alias and product rows are deleted before the new ones exist. It changes ids in
// m_d as it goes, which Save puts back after an error.
void ClAddress::writeRows(bool forced, bool fresh)
{
    dao::Database &db = DB();
    if (fresh) {
        // The id is needed first, because the alias and product rows refer to it.
        m_d.id = NewID();
        m_new = false;
    }
    const qint32 id = m_d.id;
    {
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT * FROM T_ADRESSE WHERE ID=%1").arg(id), dao::dbOpenDynaset);
        // Reached not only for fresh addresses: importUpdate reserves an id without a row, and the
        // row is then created here under that id.
        if (rs->EOF()) {
            rs->AddNew();
            rs->Fields(QStringLiteral("ID")).setValue(id);
            rs->Fields(QStringLiteral("AliasID")).setValue(0);
            if (id == 1)
                rs->Fields(QStringLiteral("StdAdresse")).setValue(1);
        } else {
            rs->Edit();
            // A forced save keeps the fingerprint. importUpdate depends on this, so that the copy
            // stays recognisable as the same address in a later transfer.
            if (!forced)
                m_d.fingerprint.UpdateFingerprint(QString(), QDateTime());
        }
        dao::Fields &f = rs->Fields();
        f(QStringLiteral("ParentID")).setValue(m_d.ParentID);
        // Status() turns an empty mask into 1, so the minus sign of an inactive address is not
        // lost on a 0.
        f(QStringLiteral("AdrType")).setValue(m_d.IsInactive ? -Status() : Status());
        f(QStringLiteral("Name")).setValue(NameClassic());
        f(QStringLiteral("Adresse"))
            .setValue(m_d.Address.isEmpty() ? QStringLiteral(" ") : m_d.Address);
        f(QStringLiteral("AdrPlz")).setValue(m_d.Plz);
        f(QStringLiteral("AdrOrt")).setValue(m_d.City);
        f(QStringLiteral("EMail")).setValue(m_d.email);
        f(QStringLiteral("Telefon1")).setValue(m_d.Telefon);
        f(QStringLiteral("Fax1")).setValue(m_d.Telefax);
        f(QStringLiteral("Homepage")).setValue(m_d.WebSite);
        f(QStringLiteral("StoreLocations")).setValue(m_d.StoreLocations);
        f(QStringLiteral("Bemerkung")).setValue(m_d.Notices);
        f(QStringLiteral("AnsprechPartner")).setValue(m_d.Ansprechpartner1);
        f(QStringLiteral("AnsprechPartner2")).setValue(m_d.Ansprechpartner2);
        f(QStringLiteral("KundNummer")).setValue(m_d.Kundennummer);
        f(QStringLiteral("Currency")).setValue(m_d.Waehrung);
        f(QStringLiteral("MinBestell")).setValue(m_d.MinBestellwert.toDouble());
        // No picture is stored as Null and not as an empty byte array.
        f(QStringLiteral("Picture"))
            .setValue(m_d.Picture.isEmpty() ? QVariant() : QVariant(m_d.Picture));
        f(QStringLiteral("Fingerprint1")).setValue(m_d.fingerprint.FP1());
        f(QStringLiteral("Fingerprint2")).setValue(m_d.fingerprint.FP2());
        rs->Update();
    }

    // The alias rows are not compared with the list but removed and written again, so their ids
    // change with each save.
    db.Execute(
        QStringLiteral("DELETE FROM T_ADRESSE WHERE AliasID=%1").arg(id), dao::dbFailOnError);
    if (!m_d.aliases.isEmpty()) {
        auto rs
            = db.OpenRecordset(QStringLiteral("T_ADRESSE"), dao::dbOpenDynaset, dao::dbAppendOnly);
        for (qint32 parent : std::as_const(m_d.aliases)) {
            // Asked for inside the loop, after the row before has been written, so that its id
            // already counts as used.
            const qint32 aliasId = NewID();
            rs->AddNew();
            dao::Fields &f = rs->Fields();
            f(QStringLiteral("ID")).setValue(aliasId);
            f(QStringLiteral("ParentID")).setValue(parent);
            f(QStringLiteral("AliasID")).setValue(id);
            f(QStringLiteral("AdrType")).setValue(Status());
            f(QStringLiteral("Name")).setValue(NameClassic());
            f(QStringLiteral("Adresse")).setValue(m_d.Address);
            f(QStringLiteral("AdrPlz")).setValue(m_d.Plz);
            f(QStringLiteral("AdrOrt")).setValue(m_d.City);
            rs->Update();
        }
    }

    // Deleting first frees the ids of this supplier's own rows, so the count below finds only rows
    // of other suppliers.
    db.Execute(
        QStringLiteral("DELETE FROM T_LIEFERUNG WHERE Lieferant=%1").arg(id), dao::dbFailOnError);
    if (!m_d.products.empty()) {
        auto rs = db.OpenRecordset(
            QStringLiteral("T_LIEFERUNG"), dao::dbOpenDynaset, dao::dbAppendOnly);
        qint32 previous = 0;
        for (SpezRecord &e : m_d.products) {
            // Rows come back in id order, so ids must rise in list order; an id another
            // supplier's row holds (a copied address) is replaced too.
            bool newId = e.ID <= previous;
            // With the ids 4, 9, 7 the first two can stay, but 7 is not above 9 and gets a new
            // one. A new product with id 0 is never above previous, so it gets one too.
            if (!newId) {
                auto taken = db.OpenRecordset(
                    QStringLiteral("SELECT COUNT(*) FROM T_LIEFERUNG WHERE ID=%1").arg(e.ID),
                    dao::dbOpenForwardOnly, dao::dbReadOnly);
                newId = recipes::IntOf(taken->Fields(0).Value()) > 0;
            }
            if (newId)
                e.ID = database::NextUnusedID(
                    db, QStringLiteral("T_LIEFERUNG"), QStringLiteral("ID"));
            previous = e.ID;
            e.Supplier = id;
            rs->AddNew();
            dao::Fields &f = rs->Fields();
            f(QStringLiteral("ID")).setValue(e.ID);
            f(QStringLiteral("Lieferant")).setValue(id);
            f(QStringLiteral("Nahrungsmittel")).setValue(e.FoodID);
            f(QStringLiteral("Name")).setValue(e.Name);
            f(QStringLiteral("Menge")).setValue(e.Menge.toDouble());
            f(QStringLiteral("Einheit")).setValue(e.Unit.ID);
            f(QStringLiteral("Preis")).setValue(e.Preis.toDouble());
            // "Euro" is stored as "EUR". The record in memory keeps the longer text until the next
            // load.
            f(QStringLiteral("Waehrung")).setValue(e.Waehrung.left(3).toUpper());
            f(QStringLiteral("Bemerkung")).setValue(e.Bemerkung);
            f(QStringLiteral("Type")).setValue(e.Type);
            rs->Update();
        }
    }
}

// Returns true when there was nothing to save as well. After false, m_lastError holds the reason
// and the object is as it was before the call.
bool ClAddress::Save(bool forced)
{
    m_lastError.clear();
    if (!m_changed && !forced)
        return true;
    // writeRows hands out ids in m_d before the commit. After an error these rows do not exist, so
    // the data and the new mark have to go back together.
    const Data before = m_d;
    const bool wasNew = m_new;
    try {
        // Checked before the first write and inside the try, because the check itself reads from
        // the database.
        if (ConsistencyCheck(m_d.ParentID)) {
            m_lastError = kLoopMessage;
            return false;
        }
        dao::Database &db = DB();
        dao::Transaction transaction(db);
        // An id of 0 is treated as new whatever m_new says, since no row may be written under 0.
        writeRows(forced, m_new || m_d.id == 0);
        transaction.Commit();
    } catch (const dao::Error &e) {
        m_d = before;
        m_new = wasNew;
        m_lastError = e.description();
        return false;
    }
    // Cleared only after the commit, so a failed save can simply be tried again.
    m_changed = false;
    NoteListedDataChanged(ListedData::Addresses);
    return true;
}

// An address that was never stored has no rows, so deleting it succeeds without touching the
// database.
bool ClAddress::Delete()
{
    m_lastError.clear();
    if (m_new)
        return true;
    try {
        dao::Database &db = DB();
        dao::Transaction transaction(db);
        {
            auto rs = db.OpenRecordset(
                QStringLiteral("SELECT COUNT(*) FROM T_ADRESSE WHERE ParentID=%1").arg(m_d.id),
                dao::dbOpenForwardOnly, dao::dbReadOnly);
            // The count takes in alias rows hung below this address as well, so these too prevent
            // the deletion.
            if (recipes::IntOf(rs->Fields(0).Value()) > 0) {
                m_lastError = QStringLiteral(
                    "Die Adresse kann nicht gelöscht werden, solange ihr andere Adressen "
                    "untergeordnet sind.");
                return false;
            }
        }
        // Takes the alias rows along, which would otherwise point to an address that is gone. The
        // one arg() fills both places marked %1.
        db.Execute(QStringLiteral("DELETE FROM T_ADRESSE WHERE ID=%1 OR AliasID=%1").arg(m_d.id),
            dao::dbFailOnError);
        db.Execute(QStringLiteral("DELETE FROM T_LIEFERUNG WHERE Lieferant=%1").arg(m_d.id),
            dao::dbFailOnError);
        transaction.Commit();
    } catch (const dao::Error &e) {
        m_lastError = e.description();
        return false;
    }
    // The other data stays in memory as an unsaved address; a later change or a forced save would
    // store it under a new id.
    m_d.id = 0;
    m_changed = false;
    m_new = true;
    NoteListedDataChanged(ListedData::Addresses);
    return true;
}

// Gives the direct children only, not those further down, in the order of their ids.
QString ClAddress::GetChildrenID()
{
    QList<qint32> ids;
    auto rs = DB().OpenRecordset(
        QStringLiteral("SELECT ID FROM T_ADRESSE WHERE ParentID=%1 ORDER BY ID").arg(m_d.id),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    for (; !rs->EOF(); rs->MoveNext())
        ids.append(recipes::IntOf(rs->Fields(0).Value()));
    return JoinIds(ids);
}

// "Mus" finds "Muster, Anna"; among several matches the lowest id wins. An alias row may match as
// well, and GetID then loads the address it stands for.
bool ClAddress::LoadbyName(const QString &name)
{
    // A prefix match: the name's own wildcard characters and quotes count literally.
    const QString pattern = dao::SqlQuote(dao::LikeEscape(name) + u'*');
    qint32 found = 0;
    {
        auto rs = DB().OpenRecordset(
            QStringLiteral("SELECT ID FROM T_ADRESSE WHERE Name LIKE %1 ORDER BY ID").arg(pattern),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        if (rs->EOF())
            return false;
        found = recipes::IntOf(rs->Fields(0).Value());
    }
    GetID(found);
    return true;
}

// Only the second number takes part in the search; the first is accepted but not used. The lowest
// id wins here too.
bool ClAddress::LoadByFingerprint(qint32 fingerprint1, qint32 fingerprint2)
{
    Q_UNUSED(fingerprint1)
    // Rows without a fingerprint (alias rows among them) hold 0: no identity to find.
    if (fingerprint2 == 0)
        return false;
    qint32 found = 0;
    {
        auto rs = DB().OpenRecordset(
            QStringLiteral(
                "SELECT ID FROM T_ADRESSE WHERE Fingerprint2=%1 AND AliasID=0 ORDER BY ID")
                .arg(fingerprint2),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        if (rs->EOF())
            return false;
        found = recipes::IntOf(rs->Fields(0).Value());
    }
    GetID(found);
    return true;
}

// ---- Transfer --------------------------------------------------------------------------------

bool ClAddress::CloneToNewDb(dao::Database &db)
{
    SetDB(db);
    // Without this mark Save(false) below would return true and write nothing.
    m_changed = true;
    m_d.id = 0;
    m_new = true;
    m_parent.reset();
    // The target hands out its own product ids.
    for (SpezRecord &e : m_d.products)
        e.ID = 0;
    return Save(false);
}

// Uses a map for this one call. To transfer several addresses, pass the same map to the other
// overload, so that a parent they share is transferred once.
qint32 ClAddress::ImportUpdate(dao::Database &source, dao::Database &target)
{
    TransferMap map;
    return ImportUpdate(source, target, map);
}

qint32 ClAddress::ImportUpdate(dao::Database &source, dao::Database &target, TransferMap &map)
{
    QList<qint32> inProgress;
    return importUpdate(source, target, map, inProgress);
}

// Returns the address's id in the target, or 0. With 0, LastError tells the cases apart: a text
// means failure, an empty one means that the address is already being transferred further up the
// call chain. A successful call leaves the object attached to the target.
qint32 ClAddress::importUpdate(
    dao::Database &source, dao::Database &target, TransferMap &map, QList<qint32> &inProgress)
{
    m_lastError.clear();
    const qint32 sourceId = m_d.id;
    // Transferred earlier in this run: the object just takes over the known id, and nothing is
    // written.
    if (auto it = map.constFind(sourceId); sourceId > 0 && it != map.constEnd()) {
        SetDB(target);
        m_d.id = *it;
        m_new = false;
        return *it;
    }
    // A parent or alias chain that leads back here: the link that closes it is dropped.
    if (inProgress.contains(sourceId) || inProgress.size() > kMaxWalk)
        return 0;
    inProgress.append(sourceId);
    // Must run on each way out up to the entry in the map; an id left in inProgress would make a
    // later link to this address look like a loop.
    const auto done = [&] { inProgress.removeAll(sourceId); };

    try {
        SetDB(source);
        // Looks an address of the source up in the target (transferring it when needed).
        const auto translate = [&](qint32 id, qint32 *result) -> bool {
            *result = 0;
            if (id <= 0)
                return true;
            if (auto it = map.constFind(id); it != map.constEnd()) {
                *result = *it;
                return true;
            }
            ClAddress other;
            other.SetDB(source);
            if (!other.GetID(id))
                return true; // names no address: the link is dropped
            *result = other.importUpdate(source, target, map, inProgress);
            // A 0 without an error comes from a link that closes a loop, and that link is left
            // out. Only a real error stops the transfer.
            if (*result == 0 && !other.LastError().isEmpty()) {
                m_lastError = other.LastError();
                return false;
            }
            return true;
        };

        // The parent goes first, because its id in the target has to be known before this row is
        // written: if source address 12 became 40 there, ParentID changes from 12 to 40.
        qint32 parent = 0;
        if (!translate(m_d.ParentID, &parent)) {
            done();
            return 0;
        }
        m_d.ParentID = parent;
        m_parent.reset();
        SetDB(target);

        const qint32 fp1 = m_d.fingerprint.FP1();
        const qint32 fp2 = m_d.fingerprint.FP2();
        qint32 rowId = 0;
        qint32 rowFp1 = 0;
        qint32 rowFp2 = 0;
        const auto readRow = [&](const QString &condition) {
            auto rs = target.OpenRecordset(
                QStringLiteral("SELECT ID,Fingerprint1,Fingerprint2 FROM T_ADRESSE WHERE ")
                    + condition + QStringLiteral(" AND AliasID=0 ORDER BY ID"),
                dao::dbOpenForwardOnly, dao::dbReadOnly);
            if (rs->EOF())
                return false;
            rowId = recipes::IntOf(rs->Fields(0).Value());
            rowFp1 = recipes::IntOf(rs->Fields(1).Value());
            rowFp2 = recipes::IntOf(rs->Fields(2).Value());
            return true;
        };
        // Results from -1 to 1 count as the same fingerprint. Uses the values that the last
        // readRow left behind.
        const auto sameRecord = [&] {
            ClFingerprint row;
            row.SetFPBin(rowFp1, rowFp2);
            const qint32 c = row.CompareFingerprint(fp1, fp2);
            return c >= -1 && c <= 1;
        };
        // The same id is the same address only when the fingerprints say so.
        bool found = fp2 != 0 && sourceId > 0 && readRow(QStringLiteral("ID=%1").arg(sourceId))
            && rowFp2 == fp2 && sameRecord();
        // The address may have another id in the target, so the second number alone is searched
        // for next. A value of 0 identifies nothing and is not looked up.
        if (!found && fp2 != 0)
            found = readRow(QStringLiteral("Fingerprint2=%1").arg(fp2));
        bool write = true;
        if (found) {
            ClFingerprint row;
            row.SetFPBin(rowFp1, rowFp2);
            // The target row is overwritten if it lacks one of the two numbers or compares lower
            // than the source. Otherwise it stays as it is and only its id is used.
            write = rowFp1 == 0 || rowFp2 == 0 || row.CompareFingerprint(fp1, fp2) < 0;
            m_d.id = rowId;
        } else {
            dao::Transaction reserve(target);
            // The id is fixed before any row exists, so that the aliases transferred below can
            // already refer to it.
            m_d.id = NewID();
            reserve.Commit();
        }
        m_new = false;
        // Entered before the aliases are handled: if one of them leads back here, it finds the id
        // in the map instead of starting a second transfer.
        map.insert(sourceId, m_d.id);
        done();

        if (write) {
            QList<qint32> aliases;
            for (qint32 a : std::as_const(m_d.aliases)) {
                qint32 t = 0;
                if (!translate(a, &t)) {
                    // The map must not name a row that was not written, otherwise later addresses
                    // would link to it.
                    map.remove(sourceId);
                    return 0;
                }
                // Dropped links give 0, and two source ids may end in the same target address;
                // neither may create a further alias row.
                if (t > 0 && !aliases.contains(t))
                    aliases.append(t);
            }
            m_d.aliases = aliases;
            // Source ids mean nothing in the target. With 0, writeRows gives each product a new
            // id.
            for (SpezRecord &e : m_d.products)
                e.ID = 0;
            SetDB(target);
            m_changed = true;
            // Forced, so that the source's fingerprint is stored unchanged.
            if (!Save(true)) {
                map.remove(sourceId);
                return 0;
            }
        }
        return m_d.id;
    } catch (const dao::Error &e) {
        done();
        m_lastError = e.description();
        return 0;
    }
}
