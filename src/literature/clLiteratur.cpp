/*
 * Keeps one literature source in memory with its title data, covers and categories, and moves it
 * between the object and T_LITERATUR, T_BLOB and T_LITERATUR_Cat_Ndx. Loadr fills m_d and the
 * snapshot CancelChange returns to; the setters change m_d and raise flags. Save goes through
 * save(), which lets writeAll write inside one transaction and puts the old state back when that
 * fails. CloneToNewDb and ImportUpdate first turn category and address ids into those of the
 * target with mapInto, then save there. The list and tree functions at the end read rows directly,
 * without loading a source.
 */
#include "literature/clLiteratur.h"

#include "categories/CategoryDb.h"
#include "categories/ClCategory.h"
#include "common/DataChanges.h"
#include "common/FillSink.h"
#include "common/ResText.h"
#include "common/TextOrder.h"
#include "database/IdMarks.h"
#include "database/WorkDatabase.h"
#include "database/clBlob.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"
#include "platform/dao/Transaction.h"
#include "recipes/RecordValues.h"

#include <QFile>
#include <QHash>
#include <algorithm>
#include <functional>

namespace {

constexpr qint32 kCoverKind = clBlob::LiteratureCover;

// Accepts ASCII digits alone, unlike QChar::isDigit, because the check sums subtract u'0' from
// each character. An empty text passes, so callers that need a length test it themselves.
bool allDigits(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A clBlob saves pending changes when it goes; these never keep any.
struct QuietBlob {
    explicit QuietBlob(dao::Database &db)
        : blob(&db)
    {
    }
    // The destructor body runs before the member blob is destroyed, also when an exception passes
    // through. Whoever wants the blob stored must therefore call Save() explicitly while the
    // QuietBlob is alive.
    ~QuietBlob() { blob.MarkAsUnchanged(); }
    clBlob blob;
};

} // namespace

clLiteratur::clLiteratur() = default;

clLiteratur::~clLiteratur() = default;

// A null m_db stands for the work database, which DB() looks up on each call. The cached author
// goes because it was read from the previous database, where the same id can be another person.
void clLiteratur::SetDB(dao::Database &db)
{
    // Compared by object, not by name: two schemas of one server share a name.
    m_db = &db == database::WorkDatabase() ? nullptr : &db;
    m_autor.reset();
}

dao::Database &clLiteratur::DB() const
{
    return categories::DatabaseOrWork(m_db);
}

// Empties the record but leaves the change flags and m_newId alone; Loadr sets those itself after
// calling this.
void clLiteratur::Void()
{
    m_d = Data();
    m_autor.reset();
}

// The comparison comes first so that a form writing back an unchanged value does not raise
// m_changed, which would make the next Save write the row and, in the work database, update its
// fingerprint.
void clLiteratur::setText(QString &field, const QString &value)
{
    if (field == value)
        return;
    field = value;
    m_changed = true;
}

void clLiteratur::setNumber(qint32 &field, qint32 value)
{
    if (field == value)
        return;
    field = value;
    m_changed = true;
}

void clLiteratur::setTitle(const QString &v)
{
    setText(m_d.Title, v);
}

void clLiteratur::setVerlagID(qint32 v)
{
    setNumber(m_d.VerlagID, v);
}

void clLiteratur::setJahrgang(qint32 v)
{
    setNumber(m_d.Jahrgang, v);
}

void clLiteratur::setAusgabe(const QString &v)
{
    setText(m_d.Ausgabe, v);
}

void clLiteratur::setBemerkungen(const QString &v)
{
    setText(m_d.Bemerkungen, v);
}

void clLiteratur::setStorage(const QString &v)
{
    setText(m_d.Storage, v);
}

void clLiteratur::setRating(qint16 v)
{
    if (m_d.Rating == v)
        return;
    m_d.Rating = v;
    m_changed = true;
}

void clLiteratur::setBorrowed(const QString &v)
{
    setText(m_d.Borrowed, v);
}

// ---- EAN and ISBN ------------------------------------------------------------------------

QString clLiteratur::HyphenatedEAN(const QString &ean)
{
    // Drops the three-digit prefix and works on the rest, with the last digit split off as the
    // check digit. "9783161484100" gives s = "316148410-0", and after the group and publisher
    // hyphens the result is "978-3-16-148410-0".
    QString x = ean.mid(3);
    x.remove(u'-');
    QString s = x.left(9) + u'-' + x.right(1);
    // An EAN of up to four characters leaves at most "d-d" here, too little to divide, and gives
    // an empty string.
    if (s.size() <= 3)
        return QString();
    const QChar first = s.at(0);
    int group = 0;
    // The length of the group number follows from its leading digits: one digit for 0 to 7, two
    // for 8, and for 9 two (90 to 94), three (95 to 98) or four (99). A first character that is no
    // digit keeps group at 0 and gets no further hyphens.
    if (first >= u'0' && first <= u'7') {
        group = 1;
    } else if (first == u'8') {
        group = 2;
    } else if (first == u'9') {
        const QString two = s.left(2);
        group = two >= QLatin1String("90") && two <= QLatin1String("94") ? 2
            : two >= QLatin1String("95") && two <= QLatin1String("98")   ? 3
                                                                         : 4;
    }
    if (group > 0) {
        s.insert(group, u'-');
        const qsizetype dash = s.indexOf(u'-');
        QString rest = s.mid(dash + 1);
        struct Row {
            int chars;
            const char *below;
            int length;
        };
        // The rows are tried from the top: when the first chars digits after the group are below
        // the bound, the publisher number has length digits. Each bound relies on the rows above
        // having failed, so their order matters. The row with chars 0 ends the table and catches
        // the rest.
        static const Row common[] = {{2, "20", 2}, {3, "700", 3}, {4, "8500", 4}, {5, "90000", 5},
            {6, "950000", 6}, {0, "", 7}};
        static const Row one[]
            = {{2, "20", 2}, {3, "550", 3}, {5, "86980", 5}, {6, "999000", 6}, {0, "", 7}};
        static const Row seven[] = {{2, "10", 2}, {3, "500", 3}, {5, "8000", 4}, {0, "", 5}};
        // Groups starting with 8 or 9 have no table; they keep the hyphens after the group and
        // before the check digit, without one after the publisher.
        const Row *table = nullptr;
        if (QStringLiteral("023456").contains(first))
            table = common;
        else if (first == u'1')
            table = one;
        else if (first == u'7')
            table = seven;
        if (table) {
            int length = 0;
            for (const Row *r = table;; ++r) {
                // The comparison is between texts of equal length, which orders digits like
                // numbers. For "16148410-0" in the common table "16" is below "20", so the length
                // is 2; "500..." fails there, but "500" is below "700" and gives 3.
                if (r->chars == 0 || rest.left(r->chars) < QLatin1String(r->below)) {
                    length = r->length;
                    break;
                }
            }
            // The position is capped at the end of a short rest, because QString::insert would
            // fill a gap beyond it with spaces.
            rest.insert(qMin<qsizetype>(length, rest.size()), u'-');
            s = s.left(dash + 1) + rest;
        }
    }
    return ean.left(3) + u'-' + s;
}

// Turns a 978 EAN back into a ten-character ISBN by computing the old check digit anew; another
// prefix has no such form and gives an empty string. The hyphens come from HyphenatedEAN, whose
// first four characters "978-" are cut off.
QString clLiteratur::IsbnOfEAN(const QString &ean)
{
    if (!ean.startsWith(QLatin1String("978")))
        return QString();
    const QString t = HyphenatedEAN(ean).mid(4);
    int sum = 0;
    int digits = 0;
    qsizetype end = t.size();
    for (qsizetype i = 0; i < t.size() && digits < 9; ++i) {
        if (t.at(i) == u'-')
            continue;
        ++digits;
        // Each digit is weighted with its place from 1 to 9. For 3-16-148410 the sum is
        // 3+2+18+4+20+48+28+8+0 = 131, and 131 % 11 = 10 is written as X.
        sum += (t.at(i).unicode() - u'0') * digits;
        // Remembers the place after the ninth digit, so that the EAN's own check digit and the
        // hyphen before it are left out of the result.
        if (digits == 9)
            end = i + 1;
    }
    const int check = sum % 11;
    return t.left(end) + u'-' + (check == 10 ? QStringLiteral("X") : QString::number(check));
}

QString clLiteratur::EAN() const
{
    return HyphenatedEAN(m_d.EAN);
}

QString clLiteratur::ISBN() const
{
    return IsbnOfEAN(m_d.EAN);
}

// Stores the bare digits; hyphens and spaces are dropped and put back for display by EAN(). A
// refused text leaves the old value in place and explains itself in m_lastError. An empty text is
// accepted and clears the EAN.
bool clLiteratur::setEAN(const QString &text)
{
    m_lastError.clear();
    QString digits = text;
    digits.remove(u'-').remove(u' ');
    if (!allDigits(digits) || digits.size() > 13) {
        m_lastError = QStringLiteral(
            "Die EAN besteht aus höchstens 13 Ziffern (Bindestriche sind erlaubt): \"%1\"")
                          .arg(text);
        return false;
    }
    setText(m_d.EAN, digits);
    return true;
}

// Stores an ISBN as the 13-digit EAN it corresponds to, so there is a single field for both
// numbers. A refused text changes nothing but m_lastError.
bool clLiteratur::setISBN(const QString &text)
{
    m_lastError.clear();
    QString isbn = text;
    isbn.remove(u'-').remove(u' ');
    // The check character may be missing. When present it must be a digit or X, but its value is
    // not used: the EAN needs a check digit of its own, computed below.
    const bool checkOk = isbn.size() == 9
        || (isbn.size() == 10
            && (isbn.at(9).isDigit() || isbn.at(9) == u'X' || isbn.at(9) == u'x'));
    if (!checkOk || !allDigits(isbn.left(9))) {
        m_lastError = QStringLiteral("Eine ISBN besteht aus neun Ziffern und einer Prüfziffer "
                                     "(Ziffer oder X): \"%1\"")
                          .arg(text);
        return false;
    }
    // The twelve digits are weighted 1, 3, 1, 3 and so on. "3-16-148410-X" gives 978316148410 with
    // the sum 100, hence check digit 0. The outer % 10 is what turns the 10 of such a sum into 0.
    const QString t = QStringLiteral("978") + isbn.left(9);
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (t.at(i).unicode() - u'0') * (i % 2 == 0 ? 1 : 3);
    setText(m_d.EAN, t + QString::number((10 - sum % 10) % 10));
    return true;
}

// ---- Addresses -----------------------------------------------------------------------------

void clLiteratur::setAutorID(qint32 id)
{
    // Negative ids are stored as 0, meaning no author, and Loadr does the same. This runs before
    // the comparison, so passing -1 to a source without an author changes nothing.
    if (id < 0)
        id = 0;
    if (id == m_d.AutorID)
        return;
    m_d.AutorID = id;
    m_changed = true;
    m_autor.reset();
}

// Reads the author on first use and keeps it. The reference stays valid only until the cache is
// dropped, which happens in SetDB, Void, CancelChange, mapInto and when setAutorID changes the id.
// Without an author the caller gets an empty address that is attached to the database.
ClAddress &clLiteratur::Autor()
{
    if (!m_autor) {
        m_autor = std::make_unique<ClAddress>();
        m_autor->SetDB(DB());
        if (m_d.AutorID > 0)
            m_autor->GetID(m_d.AutorID);
    }
    return *m_autor;
}

void clLiteratur::setAutor(const ClAddress *address)
{
    setAutorID(address ? address->id() : 0);
}

// Unlike Autor() this keeps nothing: each call builds an address the caller owns, and reads it
// again when VerlagID is positive.
std::unique_ptr<ClAddress> clLiteratur::Verlag() const
{
    auto a = std::make_unique<ClAddress>();
    a->SetDB(DB());
    if (m_d.VerlagID > 0)
        a->GetID(m_d.VerlagID);
    return a;
}

void clLiteratur::setVerlag(const ClAddress *address)
{
    setVerlagID(address ? address->id() : 0);
}

QString clLiteratur::publisherName(qint32 verlagId) const
{
    if (verlagId <= 0)
        return QString();
    ClAddress a;
    a.SetDB(DB());
    return a.GetID(verlagId) ? a.NameClassic() : QString();
}

// ---- Categories ----------------------------------------------------------------------------

qint32 clLiteratur::Cat(qint32 index) const
{
    return index >= 1 && index <= kMaxCategories ? m_d.cats[size_t(index - 1)] : 0;
}

// A positive id replaces the slot's category. Zero or less removes it and moves the later ones up,
// so 5, 7, 9 with slot 2 cleared becomes 5, 9. Clearing slot 1 therefore makes the next category
// the primary one, as writeAll takes slot 1 for that.
void clLiteratur::setCat(qint32 index, qint32 categoryId)
{
    if (index < 1 || index > kMaxCategories)
        return;
    auto &slot = m_d.cats[size_t(index - 1)];
    if (slot == categoryId)
        return;
    m_changed = true;
    if (categoryId > 0) {
        slot = categoryId;
        return;
    }
    for (size_t i = size_t(index - 1); i + 1 < m_d.cats.size(); ++i)
        m_d.cats[i] = m_d.cats[i + 1];
    m_d.cats.back() = 0;
}

// Returns a read-only category owned by the caller, or null when the slot is empty or its category
// cannot be loaded.
std::unique_ptr<ClCategory> clLiteratur::Category(qint32 index) const
{
    const qint32 id = Cat(index);
    if (id <= 0)
        return nullptr;
    auto c = std::make_unique<ClCategory>();
    c->SetDB(DB());
    c->setReadOnly(true);
    if (!c->LoadByID(id))
        return nullptr;
    return c;
}

// Makes a category the source already has the primary one by swapping it with slot 1; the former
// primary takes the freed place. An id that is not among the categories is ignored, not added.
void clLiteratur::CatPrimary(qint32 categoryId)
{
    if (categoryId <= 0 || m_d.cats[0] == categoryId)
        return;
    for (size_t i = 1; i < m_d.cats.size(); ++i) {
        if (m_d.cats[i] == categoryId) {
            std::swap(m_d.cats[0], m_d.cats[i]);
            m_changed = true;
            return;
        }
    }
}

// ---- Covers --------------------------------------------------------------------------------

QByteArray clLiteratur::DeckblattBild(qint32 index) const
{
    // Bytes held in memory win. A cover known by path alone is read from its file on every call
    // and not kept, so a loop over covers should hold on to the result.
    if (index < 1 || index > m_d.PictureCount)
        return QByteArray();
    const Cover &c = m_d.covers[size_t(index - 1)];
    if (!c.data.isEmpty() || c.path.isEmpty())
        return c.data;
    QFile file(c.path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool clLiteratur::setDeckblattBild(qint32 index, const QByteArray &data)
{
    if (index < 0 || index > kMaxPictures)
        return false;
    // Index 0 or one past the count appends instead of leaving a gap: with three covers, index 10
    // becomes 4. When the slots are full nothing changes and false comes back.
    if (index == 0 || index > m_d.PictureCount) {
        if (m_d.PictureCount >= kMaxPictures)
            return false;
        index = m_d.PictureCount + 1;
        m_d.PictureCount = index;
    }
    Cover &c = m_d.covers[size_t(index - 1)];
    c.data = data;
    // The path has to go, because writeAll prefers a path to the bytes and would store the old
    // file's name in place of the new picture.
    c.path.clear();
    c.changed = true;
    m_changed = true;
    m_picturesChanged = true;
    return true;
}

bool clLiteratur::RemoveDeckblattBild(qint32 index)
{
    if (index < 1 || index > m_d.PictureCount)
        return false;
    // The later covers move down one number. Each is marked as changed because the row in T_BLOB
    // under its new number still holds its predecessor's picture.
    for (qint32 n = index; n < m_d.PictureCount; ++n) {
        m_d.covers[size_t(n - 1)] = m_d.covers[size_t(n)];
        m_d.covers[size_t(n - 1)].changed = true;
    }
    m_d.covers[size_t(m_d.PictureCount - 1)] = Cover {};
    --m_d.PictureCount;
    m_changed = true;
    m_picturesChanged = true;
    // Tells writeAll to delete the rows above the new count; without it the last picture would
    // stay in T_BLOB and be counted again at the next load.
    m_coversRemoved = true;
    return true;
}

bool clLiteratur::LoadDeckblattPicture(const QString &path)
{
    m_lastError.clear();
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        m_lastError = QStringLiteral("Die Bilddatei \"%1\" kann nicht gelesen werden.").arg(path);
        return false;
    }
    const QByteArray data = file.readAll();
    // readAll returns whatever it got before a read error, so the error is asked for separately;
    // otherwise half a picture could become the cover.
    if (file.error() != QFileDevice::NoError) {
        m_lastError = QStringLiteral("Die Bilddatei \"%1\" kann nicht gelesen werden.").arg(path);
        return false;
    }
    // Replaces cover 1, but not by the same bytes: loading the picture that is there already does
    // not mark the source as changed.
    if (m_d.PictureCount == 0 || data != DeckblattBild(1))
        setDeckblattBild(1, data);
    return true;
}

// ---- Title line ----------------------------------------------------------------------------

QString clLiteratur::TitleLine(
    const QString &title, const QString &publisher, qint32 year, const QString &issue, qint32 page)
{
    // Parts without a value are left out together with their punctuation. Title "Brot", publisher
    // "Nord", year 2004, issue "3" and page 12 give "Brot (Nord), 2004/3, Seite 12"; without a
    // year the issue follows as ", 3". A publisher name of a single character counts as none.
    QString text = title;
    if (publisher.size() > 1)
        text += QStringLiteral(" (") + publisher + u')';
    if (year > 0)
        text += QStringLiteral(", ") + QString::number(year);
    if (!issue.isEmpty())
        text += (year > 0 ? QStringLiteral("/") : QStringLiteral(", ")) + issue;
    if (page > 0)
        text += QStringLiteral(", Seite ") + QString::number(page);
    return text;
}

QString clLiteratur::GetTitleText(const QString &title, const QString &verlag, qint32 jahrgang,
    const QString &ausgabe, qint32 seite) const
{
    // The publisher's id only ever comes from VerlagID: a name such as "1001 Rezepte" is a name.
    const QString publisher
        = verlag.isEmpty() && m_d.VerlagID != 0 ? publisherName(m_d.VerlagID) : verlag;
    // Empty or zero arguments are filled from the loaded source, so a form can preview its unsaved
    // values by passing them. The page has no stored counterpart and is used as given.
    return TitleLine(title.isEmpty() ? m_d.Title : title, publisher,
        jahrgang == 0 ? m_d.Jahrgang : jahrgang, ausgabe.isEmpty() ? m_d.Ausgabe : ausgabe, seite);
}

// ---- State ---------------------------------------------------------------------------------

void clLiteratur::CancelChange()
{
    // Goes back to the snapshot Loadr took when it finished. This is done in memory alone; the
    // database is not read.
    m_d = m_snapshot;
    for (Cover &c : m_d.covers)
        c.changed = false;
    m_changed = false;
    m_picturesChanged = false;
    m_coversRemoved = false;
    m_newId = m_d.id == 0;
    m_autor.reset();
}

void clLiteratur::Clone()
{
    // Detaches the object from its row: with id 0 and m_newId set, writeAll picks a new id and
    // inserts. A source that has no id yet is left as it is.
    if (m_d.id <= 0)
        return;
    m_d.id = 0;
    m_d.Ausgabe.clear();
    m_d.EAN.clear();
    // An untouched copy is not written by a plain Save; a setter or force has to come first.
    m_changed = false;
    m_newId = true;
}

// ---- Loading -------------------------------------------------------------------------------

bool clLiteratur::Loadr(qint32 id)
{
    // Starts from an empty record, so when the row is missing nothing of the previous source
    // remains: Loadr returns false with an empty object that counts as new. Each recordset sits in
    // a block of its own and is closed before the next access.
    m_lastError.clear();
    Void();
    m_changed = m_picturesChanged = m_coversRemoved = false;
    dao::Database &db = DB();
    QByteArray legacyCover;
    {
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT * FROM T_LITERATUR WHERE QuelleID=%1").arg(id),
            dao::dbOpenSnapshot, dao::dbReadOnly);
        if (rs->EOF()) {
            m_newId = true;
            return false;
        }
        const dao::Fields &f = rs->Fields();
        m_d.id = id;
        m_d.Title = recipes::TextOf(f(QStringLiteral("Title")).Value());
        m_d.Ausgabe = recipes::TextOf(f(QStringLiteral("AusgabeNr")).Value());
        m_d.EAN = recipes::TextOf(f(QStringLiteral("EAN")).Value());
        m_d.Bemerkungen = recipes::TextOf(f(QStringLiteral("Notiz")).Value());
        m_d.Storage = recipes::TextOf(f(QStringLiteral("Lagerort")).Value());
        m_d.Borrowed = recipes::TextOf(f(QStringLiteral("Borrowed")).Value());
        m_d.Jahrgang = recipes::IntOf(f(QStringLiteral("Jahrgang")).Value());
        m_d.VerlagID = recipes::IntOf(f(QStringLiteral("VerlagID")).Value());
        m_d.Rating = qint16(recipes::IntOf(f(QStringLiteral("Rating")).Value()));
        m_d.AutorID = qMax(0, recipes::IntOf(f(QStringLiteral("AutorID")).Value()));
        const qint32 fp1 = recipes::IntOf(f(QStringLiteral("Fingerprint1")).Value());
        const qint32 fp2 = recipes::IntOf(f(QStringLiteral("Fingerprint2")).Value());
        // A row without a fingerprint gets one in memory here. The load does not write it and does
        // not mark the source as changed.
        if (fp1 == 0 && fp2 == 0)
            m_d.fingerprint.Initialize(); // stored with the next save
        else
            m_d.fingerprint.SetFPBin(fp1, fp2);
        if (const dao::Field *old = f.find(QStringLiteral("DeckblattBild")); old && !old->IsNull())
            legacyCover = old->Value().toByteArray();
    }

    {
        QuietBlob counter(db);
        // The count is capped because covers has kMaxPictures slots and is indexed by it below.
        m_d.PictureCount = qMin(kMaxPictures, counter.blob.BlobCount(kCoverKind, id));
    }
    // A number that has no attachment leaves its slot empty but still counts, so the covers after
    // it keep their numbers.
    for (qint32 n = 1; n <= m_d.PictureCount; ++n) {
        QuietBlob slot(db);
        if (slot.blob.Loadr(kCoverKind, id, n)) {
            Cover &c = m_d.covers[size_t(n - 1)];
            c.data = slot.blob.BlobData();
            c.path = slot.blob.Path();
        }
    }

    if (!legacyCover.isEmpty()) {
        // A cover the upgrade could not move out of the old column: it becomes cover 1, or the
        // next cover when there are attachments already, so no picture is lost. A read-only
        // database shows it from memory and keeps the column as it is.
        qint32 slotNo = 0;
        // With no attachments the old picture takes slot 1. If cover 1 already has the same bytes,
        // nothing is added and the column is just emptied below. If the slots are full and cover 1
        // differs, slotNo stays 0 and the column keeps its picture.
        if (m_d.PictureCount == 0)
            slotNo = 1;
        else if (m_d.covers[0].data != legacyCover && m_d.PictureCount < kMaxPictures)
            slotNo = m_d.PictureCount + 1;
        if (slotNo > 0) {
            Cover &c = m_d.covers[size_t(slotNo - 1)];
            c.data = legacyCover;
            c.path.clear();
            m_d.PictureCount = qMax(m_d.PictureCount, slotNo);
        }
        if (db.Updatable() && (slotNo > 0 || m_d.covers[0].data == legacyCover)) {
            try {
                // Storing the attachment and emptying the column belong in one transaction: done
                // singly, a failure in between could lose the picture or leave it in both places.
                dao::Transaction transaction(db);
                if (slotNo > 0) {
                    QuietBlob slot(db);
                    slot.blob.setIDType(kCoverKind);
                    slot.blob.setIDReference(id);
                    slot.blob.setIDNum(slotNo);
                    slot.blob.setBlobData(legacyCover);
                    slot.blob.MarkAsChanged();
                    if (!slot.blob.Save())
                        throw dao::Error(dao::errInvalidArgument,
                            QStringLiteral("Das Deckblatt wurde nicht gespeichert."));
                }
                db.Execute(
                    QStringLiteral("UPDATE T_LITERATUR SET DeckblattBild=Null WHERE QuelleID=%1")
                        .arg(id),
                    dao::dbFailOnError);
                transaction.Commit();
            } catch (const dao::Error &e) {
                // A failed move does not fail the load. The picture is already in memory, the
                // column has not been given up, and the next load tries again; the reason is left
                // in m_lastError although Loadr returns true.
                m_lastError = e.description();
            }
        }
    }

    {
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT CatID, CatPrimary FROM T_LITERATUR_Cat_Ndx WHERE ID=%1").arg(id),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        std::vector<std::pair<bool, qint32>> rows;
        for (; !rs->EOF(); rs->MoveNext()) {
            rows.emplace_back(
                recipes::IntOf(rs->Fields(1).Value()) != 0, recipes::IntOf(rs->Fields(0).Value()));
        }
        // The primary category first, the others by id.
        std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) {
            // Among rows with different flags the one with true comes first: (false, 4), (true,
            // 9), (false, 2) gives 9, 2, 4. Slot 1 is thus the primary category, as Cat,
            // CatPrimary and writeAll expect.
            return a.first != b.first ? a.first : a.second < b.second;
        });
        // Rows beyond the number of slots are not taken over.
        for (size_t i = 0; i < rows.size() && i < m_d.cats.size(); ++i)
            m_d.cats[i] = rows[i].second;
    }

    // Taken last, so that CancelChange also brings back the covers, a cover from the old column
    // and the categories.
    m_snapshot = m_d;
    m_changed = m_picturesChanged = false;
    m_newId = false;
    return true;
}

// Looks for a title and, where given, issue and year; an empty issue or year 0 matches any value
// instead of demanding an empty one. Of several hits the lowest id is loaded. Without a hit the
// object keeps its present content, as Loadr is not reached.
bool clLiteratur::LoadbyName(const QString &title, const QString &ausgabe, qint32 jahrgang)
{
    QString sql
        = QStringLiteral("SELECT QuelleID FROM T_LITERATUR WHERE Title=") + dao::SqlQuote(title);
    if (!ausgabe.isEmpty())
        sql += QStringLiteral(" AND AusgabeNr=") + dao::SqlQuote(ausgabe);
    if (jahrgang != 0)
        sql += QStringLiteral(" AND Jahrgang=") + QString::number(jahrgang);
    sql += QStringLiteral(" ORDER BY QuelleID");
    qint32 found = 0;
    {
        auto rs = DB().OpenRecordset(sql, dao::dbOpenForwardOnly, dao::dbReadOnly);
        if (rs->EOF())
            return false;
        found = recipes::IntOf(rs->Fields(0).Value());
    }
    return Loadr(found);
}

bool clLiteratur::LoadByFingerprint(qint32 fingerprint1, qint32 fingerprint2)
{
    // The second half alone identifies a source, as in ImportUpdate, where the first half serves
    // to compare two states of it. Zero means no fingerprint and finds nothing.
    Q_UNUSED(fingerprint1)
    if (fingerprint2 == 0)
        return false;
    qint32 found = 0;
    {
        auto rs = DB().OpenRecordset(
            QStringLiteral("SELECT QuelleID FROM T_LITERATUR WHERE Fingerprint2=%1 ORDER BY "
                           "QuelleID")
                .arg(fingerprint2),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        if (rs->EOF())
            return false;
        found = recipes::IntOf(rs->Fields(0).Value());
    }
    return Loadr(found);
}

// ---- Saving --------------------------------------------------------------------------------

void clLiteratur::cutTexts(dao::Recordset &rs)
{
    // One rule for every text column: the object keeps what the column keeps.
    const auto cut = [&rs](QString &text, const char *column) {
        // The limit comes from the open recordset, so it follows the database in use; a size of 0
        // sets none. This must run before the values are put into the fields. If the save fails,
        // save() brings the uncut texts back.
        const int size = rs.Fields(QString::fromLatin1(column)).Size();
        if (size > 0 && text.size() > size)
            text.truncate(size);
    };
    cut(m_d.Title, "Title");
    cut(m_d.Ausgabe, "AusgabeNr");
    cut(m_d.EAN, "EAN");
    cut(m_d.Storage, "Lagerort");
    cut(m_d.Borrowed, "Borrowed");
}

// Writes the row, then covers, then categories, and reports failure by throwing dao::Error. It
// changes m_d and m_newId on the way, so it must run inside save(), which holds the transaction
// and the copy to go back to. force and allCovers both rewrite covers that are not marked as
// changed.
bool clLiteratur::writeAll(bool force, bool allCovers)
{
    dao::Database &db = DB();
    if (m_newId || m_d.id == 0) {
        m_d.id
            = database::NextUnusedID(db, QStringLiteral("T_LITERATUR"), QStringLiteral("QuelleID"));
        m_newId = false;
    }
    const qint32 id = m_d.id;
    const bool work = &db == database::WorkDatabase();
    bool existed = false;
    {
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT * FROM T_LITERATUR WHERE QuelleID=%1").arg(id),
            dao::dbOpenDynaset);
        if (rs->EOF()) {
            rs->AddNew();
            rs->Fields(QStringLiteral("QuelleID")).setValue(id);
            // A row new to the work database gets a fresh fingerprint, so a clone is not taken for
            // its original. A transfer sets m_keepFingerprint to carry the identity over. In
            // another database an existing fingerprint is kept, and one is made just when none is
            // set.
            if ((work && !m_keepFingerprint) || !m_d.fingerprint.isSet())
                m_d.fingerprint.Initialize();
        } else {
            existed = true;
            rs->Edit();
            // An ordinary save in the work database records the change in the fingerprint. A
            // forced one leaves it alone: ImportUpdate saves that way, and the row has to carry
            // the state of the source it came from.
            if (!force && work)
                m_d.fingerprint.UpdateFingerprint(QString(), QDateTime());
        }
        cutTexts(*rs);
        dao::Fields &f = rs->Fields();
        f(QStringLiteral("Title")).setValue(m_d.Title);
        f(QStringLiteral("VerlagID")).setValue(m_d.VerlagID);
        f(QStringLiteral("Jahrgang")).setValue(m_d.Jahrgang);
        f(QStringLiteral("AusgabeNr")).setValue(m_d.Ausgabe);
        // Empty notes are stored as Null, the other texts as they are.
        f(QStringLiteral("Notiz"))
            .setValue(m_d.Bemerkungen.isEmpty() ? QVariant() : QVariant(m_d.Bemerkungen));
        f(QStringLiteral("EAN")).setValue(m_d.EAN);
        f(QStringLiteral("AutorID")).setValue(m_d.AutorID);
        f(QStringLiteral("Lagerort")).setValue(m_d.Storage);
        f(QStringLiteral("Fingerprint1")).setValue(m_d.fingerprint.FP1());
        f(QStringLiteral("Fingerprint2")).setValue(m_d.fingerprint.FP2());
        f(QStringLiteral("Borrowed")).setValue(m_d.Borrowed);
        f(QStringLiteral("Rating")).setValue(m_d.Rating);
        rs->Update();
    }

    if (force || allCovers || m_picturesChanged) {
        // Removes the rows above the present count. After one of four covers was removed, rows 1
        // to 3 are kept or overwritten below and row 4 goes. A row that was just inserted skips
        // this.
        if (existed && (force || allCovers || m_coversRemoved))
            db.Execute(QStringLiteral("DELETE FROM T_BLOB WHERE IDType=%1 AND IDReference=%2 "
                                      "AND IDNum>%3")
                           .arg(kCoverKind)
                           .arg(id)
                           .arg(m_d.PictureCount),
                dao::dbFailOnError);
        for (qint32 n = 1; n <= m_d.PictureCount; ++n) {
            const Cover &c = m_d.covers[size_t(n - 1)];
            if (!c.used() || !(c.changed || force || allCovers))
                continue;
            QuietBlob slot(db);
            // The result is ignored on purpose: an existing attachment is loaded to be
            // overwritten, and for a new one the three keys set next say where it belongs.
            slot.blob.Loadr(kCoverKind, id, n);
            slot.blob.setIDType(kCoverKind);
            slot.blob.setIDReference(id);
            slot.blob.setIDNum(n);
            if (!c.path.isEmpty())
                slot.blob.setPath(c.path);
            else
                slot.blob.setBlobData(c.data);
            slot.blob.MarkAsChanged();
            // Failure must become an exception here, since the row has been written already and
            // only leaving without Commit takes it back. The QuietBlob keeps its destructor from
            // trying the save again.
            if (!slot.blob.Save())
                throw dao::Error(dao::errInvalidArgument,
                    QStringLiteral("Deckblatt %1 wurde nicht gespeichert.").arg(n));
        }
    }

    // The links are deleted and written anew instead of compared, which also covers a mere change
    // of order.
    db.Execute(
        QStringLiteral("DELETE FROM T_LITERATUR_Cat_Ndx WHERE ID=%1").arg(id), dao::dbFailOnError);
    QList<qint32> written;
    for (size_t i = 0; i < m_d.cats.size(); ++i) {
        const qint32 cat = m_d.cats[i];
        // Empty slots and repeats are skipped: 5, 7, 5 writes 5 as primary and 7. CatPrimary is
        // True for the first slot and for no other.
        if (cat <= 0 || written.contains(cat))
            continue;
        written.append(cat);
        db.Execute(QStringLiteral("INSERT INTO T_LITERATUR_Cat_Ndx (ID,CatID,CatPrimary) VALUES "
                                  "(%1,%2,%3)")
                       .arg(id)
                       .arg(cat)
                       .arg(i == 0 ? QStringLiteral("True") : QStringLiteral("False")),
            dao::dbFailOnError);
    }
    return true;
}

bool clLiteratur::Save(bool force)
{
    return save(force, false);
}

// The common way for Save and the transfers. allCovers is for a target that has none of the covers
// yet: they were loaded, not edited, so their changed marks are not set.
bool clLiteratur::save(bool force, bool allCovers)
{
    m_lastError.clear();
    // With nothing to write this is a success, even in a read-only database.
    if (!force && !allCovers && !m_changed && !m_picturesChanged)
        return true;
    // Copied before writeAll, which assigns an id, cuts texts and updates the fingerprint. After a
    // failure the object must look unsaved again, or the next attempt would treat a row that was
    // never kept as existing.
    const Data before = m_d;
    const bool wasNew = m_newId;
    try {
        dao::Database &db = DB();
        if (!db.Updatable()) {
            m_lastError = QStringLiteral("Die Datenbank ist schreibgeschützt.");
            return false;
        }
        dao::Transaction transaction(db);
        writeAll(force, allCovers);
        transaction.Commit();
    } catch (const dao::Error &e) {
        m_d = before;
        m_newId = wasNew;
        m_lastError = e.description();
        return false;
    }
    // The flags are lowered after the commit and not earlier, so a failed save leaves them set and
    // can be repeated.
    for (Cover &c : m_d.covers)
        c.changed = false;
    m_changed = m_picturesChanged = m_coversRemoved = false;
    NoteListedDataChanged(ListedData::Sources);
    return true;
}

bool clLiteratur::Delete()
{
    m_lastError.clear();
    // A source that was never stored has no rows to delete, which counts as success.
    if (m_newId)
        return true;
    try {
        dao::Database &db = DB();
        dao::Transaction transaction(db);
        {
            // A source that recipes still cite is not deleted. The count is taken inside the
            // transaction and includes recipes flagged as deleted, since their rows still hold the
            // id.
            auto rs = db.OpenRecordset(
                QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE RezQuelleID=%1").arg(m_d.id),
                dao::dbOpenForwardOnly, dao::dbReadOnly);
            if (recipes::IntOf(rs->Fields(0).Value()) > 0) {
                m_lastError = LoadResText(4523);
                return false;
            }
        }
        // The number of deleted rows tells whether the source was still there. Zero ends the call
        // with false before its covers and categories are touched.
        if (db.Execute(QStringLiteral("DELETE FROM T_LITERATUR WHERE QuelleID=%1").arg(m_d.id),
                dao::dbFailOnError)
            == 0) {
            m_lastError = LoadResText(4523);
            return false;
        }
        db.Execute(QStringLiteral("DELETE FROM T_BLOB WHERE IDType=%1 AND IDReference=%2")
                       .arg(kCoverKind)
                       .arg(m_d.id),
            dao::dbFailOnError);
        db.Execute(QStringLiteral("DELETE FROM T_LITERATUR_Cat_Ndx WHERE ID=%1").arg(m_d.id),
            dao::dbFailOnError);
        transaction.Commit();
    } catch (const dao::Error &e) {
        m_lastError = e.description();
        return false;
    }
    for (Cover &c : m_d.covers)
        c.changed = false;
    // The texts and covers stay in memory, but the object counts as new again, so a later save
    // inserts a row under a new id instead of looking for the deleted one.
    m_d.id = 0;
    m_newId = true;
    m_changed = false;
    m_picturesChanged = false;
    NoteListedDataChanged(ListedData::Sources);
    return true;
}

// Two sources are duplicates when title, year and issue agree; the publisher is not compared. A
// query that fails counts as no duplicate, so the caller is not held up by it.
bool clLiteratur::CheckForDupe()
{
    qint32 count = 0;
    try {
        QString sql = QStringLiteral("SELECT COUNT(*) FROM T_LITERATUR WHERE Title=")
            + dao::SqlQuote(m_d.Title) + QStringLiteral(" AND Jahrgang=")
            + QString::number(m_d.Jahrgang);
        // An empty issue may be stored as '' or as Null, and a plain comparison with '' would miss
        // the Null rows.
        if (m_d.Ausgabe.isEmpty())
            sql += QStringLiteral(" AND (AusgabeNr='' OR AusgabeNr IS NULL)");
        else
            sql += QStringLiteral(" AND AusgabeNr=") + dao::SqlQuote(m_d.Ausgabe);
        // Another row, whatever the stored values of this one are: an entry renamed to the
        // title of another is a duplicate too.
        if (m_d.id != 0)
            sql += QStringLiteral(" AND QuelleID<>") + QString::number(m_d.id);
        auto rs = DB().OpenRecordset(sql, dao::dbOpenForwardOnly, dao::dbReadOnly);
        count = rs->EOF() ? 0 : recipes::IntOf(rs->Fields(0).Value());
    } catch (const dao::Error &) {
        count = 0;
    }
    return count >= 1;
}

// ---- Transfer ------------------------------------------------------------------------------

bool clLiteratur::mapInto(
    dao::Database &source, dao::Database &target, ClAddress::TransferMap &addresses)
{
    // Categories are found by name in the target, or made there; one that vanished from the
    // source is left out.
    std::array<qint32, kMaxCategories> cats {};
    // Advances just for categories that are taken over, so the result has no gaps. If the primary
    // category has vanished from the source, the next one moves into slot 1 and becomes primary.
    size_t next = 0;
    for (qint32 sourceCat : m_d.cats) {
        if (sourceCat <= 0)
            continue;
        ClCategory c;
        c.SetDB(source);
        if (!c.LoadByID(sourceCat)) {
            c.setReadOnly(true);
            m_skipped << QStringLiteral("Kategorie %1 von \"%2\" gibt es nicht mehr.")
                             .arg(sourceCat)
                             .arg(m_d.Title);
            continue;
        }
        const qint32 mapped = c.ImportUpdate(target);
        c.setReadOnly(true);
        if (mapped <= 0)
            throw dao::Error(dao::errInvalidArgument,
                QStringLiteral("Die Kategorie \"%1\" wurde nicht übertragen.")
                    .arg(c.Description()));
        // Two categories can map to the same one in the target; the first place counts. If 3, 8,
        // 12 map to 40, 41, 40, the result is 40, 41.
        if (std::find(cats.begin(), cats.end(), mapped) == cats.end())
            cats[next++] = mapped;
    }
    m_d.cats = cats;

    // Translates one address id. No address, or an id that names none, gives 0 and the transfer
    // goes on; an address that exists but cannot be transferred ends it with an exception. m_d is
    // partly translated by then, so both callers restore it.
    const auto address = [&](qint32 id) -> qint32 {
        if (id <= 0)
            return 0;
        ClAddress a;
        a.SetDB(source);
        if (!a.GetID(id))
            return 0; // names no address: the link is dropped
        const qint32 mapped = a.ImportUpdate(source, target, addresses);
        if (mapped == 0)
            throw dao::Error(dao::errInvalidArgument, a.LastError());
        return mapped;
    };
    m_d.AutorID = address(m_d.AutorID);
    m_d.VerlagID = address(m_d.VerlagID);
    // The cached author still belongs to the source database and the old id.
    m_autor.reset();
    return true;
}

bool clLiteratur::CloneToNewDb(
    dao::Database &db, qint32 autorId, bool reset, const QString &storage)
{
    m_lastError.clear();
    m_skipped.clear();
    // Taken before SetDB below, after which DB() answers with the target.
    dao::Database &source = DB();
    const Data before = m_d;
    const bool wasNew = m_newId;
    dao::Database *oldDb = m_db;
    try {
        dao::Transaction transaction(db);
        // Cleared before mapInto, so that categories the copy will not have are not created in the
        // target.
        if (reset)
            m_d.cats = {};
        ClAddress::TransferMap addresses;
        // Has to come before the caller's author and storage are set: mapInto reads AutorID as an
        // id of the source database and would translate autorId a second time.
        mapInto(source, db, addresses);
        // An author the caller names is an address of the target already.
        if (autorId > 0)
            m_d.AutorID = autorId;
        if (reset && !storage.isEmpty())
            m_d.Storage = storage;
        SetDB(db);
        // Id 0 makes writeAll choose an id that is free in the target; the source's own id may be
        // taken there.
        m_d.id = 0;
        m_newId = true;
        m_changed = true;
        m_keepFingerprint = true;
        // Not forced, as the row is new anyway, but with all covers. save() reports failure by its
        // result, which is turned into an exception so that the addresses and categories already
        // transferred are not committed either.
        const bool ok = save(false, true);
        m_keepFingerprint = false;
        if (!ok)
            throw dao::Error(dao::errInvalidArgument, m_lastError);
        transaction.Commit();
    } catch (const dao::Error &e) {
        m_keepFingerprint = false;
        m_d = before;
        m_newId = wasNew;
        // Set directly, since oldDb may be null for the work database and SetDB takes a reference.
        // On success the object stays attached to the target and its new row.
        m_db = oldDb;
        m_autor.reset();
        m_lastError = e.description();
        return false;
    }
    return true;
}

// For a single record. To transfer several, use the overload and pass the same map along, so that
// the address ids found for one record are there for the next.
qint32 clLiteratur::ImportUpdate(dao::Database &source, dao::Database &target)
{
    ClAddress::TransferMap addresses;
    return ImportUpdate(source, target, addresses);
}

qint32 clLiteratur::ImportUpdate(
    dao::Database &source, dao::Database &target, ClAddress::TransferMap &addresses)
{
    m_lastError.clear();
    m_skipped.clear();
    const Data before = m_d;
    const bool wasNew = m_newId;
    dao::Database *oldDb = m_db;
    // Ids of a rolled-back run must not be handed to the caller's next record.
    const ClAddress::TransferMap addressesBefore = addresses;
    // Undoes what the run changed in the object and in the caller's map, and gives the 0 that
    // tells the caller of the failure.
    const auto restore = [&](const QString &error) {
        addresses = addressesBefore;
        m_keepFingerprint = false;
        m_d = before;
        m_newId = wasNew;
        m_db = oldDb;
        m_autor.reset();
        m_lastError = error;
        return 0;
    };
    try {
        // The object may be attached to another database when this is called; the ids in m_d are
        // read as ids of source.
        SetDB(source);
        dao::Transaction transaction(target);
        mapInto(source, target, addresses);
        SetDB(target);
        // Read before saving; the two halves identify the source and its state for the comparison
        // with the row found in the target.
        const qint32 fp1 = m_d.fingerprint.FP1();
        const qint32 fp2 = m_d.fingerprint.FP2();
        // The record is found by its identity, never by a bare id: a row with the same
        // QuelleID may hold another source.
        qint32 rowId = 0;
        qint32 rowFp1 = 0;
        {
            auto rs = target.OpenRecordset(
                QStringLiteral("SELECT QuelleID, Fingerprint1 FROM T_LITERATUR WHERE "
                               "Fingerprint2=%1 ORDER BY QuelleID")
                    .arg(fp2),
                dao::dbOpenForwardOnly, dao::dbReadOnly);
            if (!rs->EOF()) {
                rowId = recipes::IntOf(rs->Fields(0).Value());
                rowFp1 = recipes::IntOf(rs->Fields(1).Value());
            }
        }
        // Without this a new row in the work database would get a fresh fingerprint, and the next
        // import would not recognise it and would add the source again.
        m_keepFingerprint = true;
        bool ok = true;
        if (rowId > 0) {
            ClFingerprint row;
            row.SetFPBin(rowFp1, fp2);
            m_d.id = rowId;
            m_newId = false;
            // The row is overwritten when it has no first half or when the comparison comes out
            // negative. Otherwise it stays as it is and the call still succeeds with its id, so
            // recipes can be linked to it. The overwrite replaces the covers too and deletes
            // surplus ones.
            if (rowFp1 == 0 || row.CompareFingerprint(fp1, fp2) < 0)
                ok = save(true, true);
        } else {
            m_d.id = 0;
            m_newId = true;
            ok = save(true, true);
        }
        m_keepFingerprint = false;
        if (!ok)
            return restore(m_lastError);
        transaction.Commit();
    } catch (const dao::Error &e) {
        return restore(e.description());
    }
    m_changed = m_picturesChanged = false;
    return m_d.id;
}

// ---- Lists and trees -----------------------------------------------------------------------

namespace {

// One line of the lists and trees below, read by readRow. It carries the publisher's name from the
// join, so no address has to be loaded per source.
struct SourceRow {
    qint32 id = 0;
    QString title;
    qint32 verlagId = 0;
    qint32 year = 0;
    // Tells a missing year from a stored 0, which the label in FillLiteraturInhalt depends on.
    bool yearNull = false;
    QString issue;
    QString publisher;
};

// readRow takes the columns by position, so the two must be changed together. Callers append WHERE
// and ORDER BY to the text. The left join keeps sources that have no publisher.
const QString kRowColumns = QStringLiteral(
    "SELECT T_LITERATUR.QuelleID, T_LITERATUR.Title, T_LITERATUR.VerlagID, T_LITERATUR.Jahrgang, "
    "T_LITERATUR.AusgabeNr, T_ADRESSE.Name FROM T_LITERATUR LEFT JOIN T_ADRESSE ON "
    "T_LITERATUR.VerlagID = T_ADRESSE.ID");

SourceRow readRow(dao::Recordset &rs)
{
    SourceRow r;
    r.id = recipes::IntOf(rs.Fields(0).Value());
    r.title = recipes::TextOf(rs.Fields(1).Value());
    r.verlagId = recipes::IntOf(rs.Fields(2).Value());
    r.yearNull = rs.Fields(3).IsNull();
    r.year = recipes::IntOf(rs.Fields(3).Value());
    r.issue = recipes::TextOf(rs.Fields(4).Value());
    if (r.verlagId > 0)
        r.publisher = recipes::TextOf(rs.Fields(5).Value()).trimmed();
    return r;
}

// The database orders issue numbers as text ("1", "10", "2"): within each run of rows that
// agree on what is ordered before the issue, the issues are put in counting order.
void orderIssuesByNumber(std::vector<SourceRow> &rows,
    const std::function<bool(const SourceRow &, const SourceRow &)> &sameRun)
{
    // Finds each run by comparing with its first row, so rows of a run must stand next to each
    // other; sameRun has to test the very columns the query orders by before the issue. The stable
    // sort keeps the database's order among equal issues.
    for (auto begin = rows.begin(); begin != rows.end();) {
        auto end = std::next(begin);
        while (end != rows.end() && sameRun(*begin, *end))
            ++end;
        std::stable_sort(begin, end, [](const SourceRow &a, const SourceRow &b) {
            return CompareCounting(a.issue, b.issue) < 0;
        });
        begin = end;
    }
}

} // namespace

// A positive verlagId limits the list to that publisher, 0 lists all sources by title, and a
// negative value lists all of them by publisher. A selectId of -1 selects nothing.
void clLiteratur::FillLiteraturlist(fill::ListSink &list, qint32 selectId, qint32 &verlagId)
{
    QString sql = kRowColumns;
    if (verlagId > 0)
        sql += QStringLiteral(" WHERE T_LITERATUR.VerlagID=") + QString::number(verlagId);
    sql += verlagId != 0 ? QStringLiteral(" ORDER BY T_LITERATUR.VerlagID")
                         : QStringLiteral(" ORDER BY T_LITERATUR.Title");
    sql += QStringLiteral(", T_LITERATUR.Jahrgang, T_LITERATUR.AusgabeNr, T_LITERATUR.QuelleID");
    std::vector<SourceRow> rows;
    {
        auto rs = DB().OpenRecordset(sql, dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext())
            rows.push_back(readRow(*rs));
    }
    const bool byPublisher = verlagId != 0;
    // A run is year plus publisher or year plus title, matching the two ORDER BY clauses above.
    // Titles that differ in case alone belong to one run.
    orderIssuesByNumber(rows, [byPublisher](const SourceRow &a, const SourceRow &b) {
        return a.year == b.year
            && (byPublisher ? a.verlagId == b.verlagId
                            : a.title.compare(b.title, Qt::CaseInsensitive) == 0);
    });
    for (const SourceRow &r : rows) {
        const int index = list.addItem(TitleLine(r.title, r.publisher, r.year, r.issue, 0), r.id);
        if (selectId != -1 && r.id == selectId)
            list.setSelectedIndex(index);
    }
}

void clLiteratur::FillLiteraturTree(
    fill::TreeSink &tree, qint32 &selectId, qint32 categoryId, bool primaryOnly, bool withIssues)
{
    // Shows sources as title nodes, with the issues of a title below it when there are several.
    // categoryId 0 means any category; with primaryOnly the category must be the source's primary
    // one, or, without a category, the source must have a primary one at all.
    if (categoryId < 0)
        return; // names no category
    QStringList conditions;
    if (categoryId > 0 || primaryOnly) {
        // The condition is a subquery and not a join, so a source with several categories still
        // appears once.
        QString sub = QStringLiteral("SELECT ID FROM T_LITERATUR_Cat_Ndx WHERE ");
        if (categoryId > 0)
            sub += QStringLiteral("CatID=") + QString::number(categoryId);
        if (primaryOnly)
            sub += (categoryId > 0 ? QStringLiteral(" AND ") : QString())
                + QStringLiteral("CatPrimary=True");
        conditions << QStringLiteral("T_LITERATUR.QuelleID IN (") + sub + u')';
    }
    if (!withIssues)
        conditions << QStringLiteral("(T_LITERATUR.AusgabeNr='' OR T_LITERATUR.AusgabeNr IS NULL)");
    QString sql = kRowColumns;
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY T_LITERATUR.Title, T_LITERATUR.Jahrgang, "
                          "T_LITERATUR.AusgabeNr, T_LITERATUR.VerlagID, T_LITERATUR.QuelleID");

    struct Entry {
        qint32 id;
        QString label;
        bool hasIssue;
    };
    QString groupText;
    std::vector<Entry> group;
    // Writes the collected rows. A single one becomes a node "P12" with the text "Brot (Nord),
    // 2004/1", or just the title without an issue. With ids 12 and 15 the title node is "P12" and
    // its children are "P12 - 2004/1" and "P15 - 2004/2".
    const auto flush = [&] {
        if (group.empty())
            return;
        const Entry &head = group.front();
        const QString headKey = QStringLiteral("P") + QString::number(head.id);
        QString selectKey;
        if (group.size() == 1) {
            tree.addNode(QString(), headKey,
                head.hasIssue ? groupText + QStringLiteral(", ") + head.label : groupText);
            if (selectId != -1 && head.id == selectId)
                selectKey = headKey;
        } else {
            tree.addNode(QString(), headKey, groupText);
            tree.setSortedByNumber(headKey);
            for (size_t i = 0; i < group.size(); ++i) {
                const Entry &e = group[i];
                // The label after the id keeps the first child's key apart from the title node's;
                // the number behind the "P" is the source id in both.
                const QString key = i == 0
                    ? headKey + QStringLiteral(" - ") + e.label
                    : QStringLiteral("P") + QString::number(e.id) + QStringLiteral(" - ") + e.label;
                tree.addNode(headKey, key, e.label);
                // The head row has its own node in the group: the title node above it shows
                // no source, and a save would give it the row's full title.
                if (selectId != -1 && e.id == selectId)
                    selectKey = key;
            }
        }
        // Done once the group is complete, when the node to show and its parent are both in the
        // tree.
        if (!selectKey.isEmpty())
            tree.reveal(selectKey, true);
        group.clear();
    };

    auto rs = DB().OpenRecordset(sql, dao::dbOpenForwardOnly, dao::dbReadOnly);
    for (; !rs->EOF(); rs->MoveNext()) {
        const SourceRow r = readRow(*rs);
        const QString text = TitleLine(r.title, r.publisher, 0, QString(), 0);
        const bool hasIssue = !r.issue.isEmpty();
        const QString label
            = hasIssue ? QString::number(r.year) + u'/' + r.issue : QString::number(r.year);
        // A group is a run of neighbouring rows with the same title and publisher text; the
        // query's order by title brings them together. The old group must be written before
        // groupText changes, because flush uses it.
        if (group.empty() || text != groupText) {
            flush();
            groupText = text;
        }
        group.push_back({r.id, label, hasIssue});
    }
    // The last group has no following row to trigger its output.
    flush();
}

// Builds three levels: publishers "V" + id, their sources "T" + id + "," + publisher id, and below
// each the recipes "R" + id that cite it. A positive verlagId and a quelleId other than 0 narrow
// the sources; any verlagId but 0 orders them by publisher.
void clLiteratur::FillLiteraturInhalt(fill::TreeSink &tree, qint32 &verlagId, qint32 &quelleId)
{
    QStringList conditions;
    if (verlagId > 0)
        conditions << QStringLiteral("T_LITERATUR.VerlagID=") + QString::number(verlagId);
    if (quelleId != 0)
        conditions << QStringLiteral("T_LITERATUR.QuelleID=") + QString::number(quelleId);
    QString sql = kRowColumns;
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    sql += verlagId != 0
        ? QStringLiteral(" ORDER BY T_LITERATUR.VerlagID, T_LITERATUR.Title, "
                         "T_LITERATUR.Jahrgang, T_LITERATUR.AusgabeNr, T_LITERATUR.QuelleID")
        : QStringLiteral(" ORDER BY T_LITERATUR.Title, T_LITERATUR.QuelleID");
    dao::Database &db = DB();
    std::vector<SourceRow> rows;
    {
        auto rs = db.OpenRecordset(sql, dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext())
            rows.push_back(readRow(*rs));
    }
    // The citing recipes of every source in one read (the column has no index: a query per
    // source read the whole recipe table again each time).
    struct CitingRecipe {
        qint32 id = 0;
        QString title, page;
    };
    QHash<qint32, QList<CitingRecipe>> citing;
    {
        QString recipeSql = QStringLiteral("SELECT ID, RezTitle, RezQuellePage, RezQuelleID FROM "
                                           "T_REZ_KOPF WHERE FlagDeleted=0 AND RezQuelleID");
        // The same restriction as for the sources, so a single source does not read the other
        // recipes. Recipes flagged as deleted are left out.
        recipeSql += quelleId != 0 ? QStringLiteral("=") + QString::number(quelleId)
                                   : QStringLiteral("<>0");
        recipeSql += QStringLiteral(" ORDER BY ID");
        auto rs = db.OpenRecordset(recipeSql, dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext())
            citing[recipes::IntOf(rs->Fields(3).Value())].append(
                {recipes::IntOf(rs->Fields(0).Value()), recipes::TextOf(rs->Fields(1).Value()),
                    recipes::TextOf(rs->Fields(2).Value()).trimmed()});
    }
    for (const SourceRow &r : rows) {
        const QString publisherKey = QStringLiteral("V") + QString::number(r.verlagId);
        // In title order a publisher comes back after another one: its node is used again.
        if (!tree.hasNode(publisherKey)) {
            // A source without a publisher is told apart from one whose publisher has no name or
            // no address row any more.
            const QString text = r.verlagId == 0 ? QStringLiteral("(undefinierter Verlag)")
                : r.publisher.isEmpty()          ? QStringLiteral("<unspezifiziert>")
                                                 : r.publisher;
            tree.addNode(QString(), publisherKey, text);
            tree.setExpanded(publisherKey, true);
            tree.setSortedByNumber(publisherKey);
        }
        // Year and issue give "2004/3". Without an issue the label is empty, so the year is not
        // shown; with a missing year the issue stands alone.
        const QString label = !r.issue.isEmpty() && !r.yearNull
            ? QString::number(r.year) + u'/' + r.issue
            : r.issue;
        const QString sourceKey
            = QStringLiteral("T") + QString::number(r.id) + u',' + QString::number(r.verlagId);
        // When the tree does not take the source node, its recipes are skipped, as they would have
        // no parent.
        if (!tree.addNode(publisherKey, sourceKey,
                label.isEmpty() ? r.title : r.title + QStringLiteral(", ") + label))
            continue;
        tree.setSorted(sourceKey);
        tree.setExpanded(sourceKey, false);
        for (const CitingRecipe &recipe : citing.value(r.id)) {
            // Padding the page to five characters makes text order follow the page number: "   12"
            // sorts before "  104". Recipes without a page show their title alone.
            const QString text = recipe.page.isEmpty()
                ? recipe.title
                : (QStringLiteral("     ") + recipe.page).right(5) + QStringLiteral(" - ")
                    + recipe.title;
            tree.addNode(sourceKey, QStringLiteral("R") + QString::number(recipe.id), text);
        }
    }
}

// ---- Services for other subsystems ---------------------------------------------------------

namespace literature {

// Gives the citation line for a recipe, with the page added when it is above 0. An id of 0 or
// less, a missing row and an empty title all give an empty string.
QString SourceTitleText(dao::Database &db, qint32 quelleId, qint32 page)
{
    if (quelleId <= 0)
        return QString();
    // The row's own line, as the lists show it; covers are not read for a citation.
    auto rs = db.OpenRecordset(
        kRowColumns + QStringLiteral(" WHERE T_LITERATUR.QuelleID=") + QString::number(quelleId),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    if (rs->EOF())
        return QString();
    const SourceRow r = readRow(*rs);
    // A source without a title names nothing: callers fall back to the recipe's own text.
    if (r.title.isEmpty())
        return QString();
    return clLiteratur::TitleLine(r.title, r.publisher, r.year, r.issue, page);
}

} // namespace literature
