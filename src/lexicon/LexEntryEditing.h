// Writing lexicon entries: the save of the entry or level shown in the lexicon window, new
// entries, the deletion of one entry or of a whole area. Each works on plain values (the
// window's fields gathered into a struct), runs in one transaction and reports a failure as
// a text for the user instead of leaving half-written rows behind.
#pragma once

#include "lexicon/GrapeShares.h"

#include <QList>
#include <QString>
#include <optional>

class ClFingerprint;
namespace dao {
class Database;
}

namespace lexicon {

// A number as typed: blanks first are skipped, a decimal comma counts like a point ("12,5"
// is 12.5); when both appear the last one is the decimal mark and the other groups digits
// ("1.234,5"). Reading stops at the first other character; no number gives 0.
double ParseLexNumber(const QString &text);
// The normalised texts the fields show when they are left.
QString NormalizeENumber(const QString &text); // "e330 " -> "E330", "E330A" -> "E330a"
QString FormatADI(double value); // three decimals, decimal comma ("7,000"); unknown (0) empty

// What the picture box holds compared with the stored picture.
enum class PictureChange { Unchanged, Removed, NewFile };

// The wine fields (area 6).
struct WineForm {
    QString label; // tbWeinName
    QString vintage; // tbWeinJahrgang
    QString price;
    QString currency;
    QString rating;
    QString maturityFrom;
    QString maturityIdeal;
    QString maturityUntil;
    QString alcohol; // per cent by volume, as typed
    QString description; // WeinMemo as RTF, empty when the box holds no text
    QString tasting; // WeinDegustation as RTF, empty when the box holds no text
    qint32 shopId = 0;
    qint32 producerId = 0;
    qint32 cellarMasterId = 0;
    qint32 viticulturistId = 0;
    QList<GrapeShare> grapes;

    // Any box holds something.
    bool HoldsAnything() const;
};

// The entry shown in the lexicon window with its edits.
struct LexEntryForm {
    QString nodeKey; // the selected node's key (a moved entry's key names its new level)
    QString nodeText; // the text the node shows
    qint32 currentArea = 0; // the area the entry had when it was shown
    qint32 entryId = 0; // CurrentEntryID
    qint32 textLanguage = 1; // 1..4
    QString textLanguageKey = QStringLiteral("D");
    QString name; // tbFachbegriff
    qint32 nameLanguage = -1; // item data of lbLanguage; -1 when none is selected
    QString explanation; // tbErklaerung as RTF, empty when the box holds no text
    QString explanationPlain; // the same as plain text
    // Additives.
    QString eNumber;
    QString colour;
    QString occurrence;
    QString adi;
    bool danger = false;
    // Utensils.
    PictureChange picture = PictureChange::Unchanged;
    QString pictureFile;
    // Wines: only when the wine fields were shown and filled.
    std::optional<WineForm> wine;
};

struct LexSaveResult {
    bool saved = false;
    QString error; // why nothing was saved
    qint32 entryId = 0; // the entry written (for a level: its explanation entry)
    QString nodeText; // the text the node shows after the save
    bool nodeMoved = false; // the entry changed its level or area: its node moves
    bool nameRowFound = false;
};

// Saves the entry; the fingerprint is stamped as changed now and written into every detail
// row. Nothing is written when any step fails.
LexSaveResult SaveLexEntry(dao::Database &db, const LexEntryForm &form, ClFingerprint &fingerprint);

struct NewEntryRequest {
    qint32 area = 0;
    QString levelCode; // empty: the area's top level
    QString name; // the first name (ignored for a level's explanation entry)
    QString eNumber; // additives
    qint32 nameLanguage = 1; // EditSprache
    qint32 textLanguage = 1; // the text language the detail row is made for
    bool forLevel = false; // the explanation entry of the level
};

struct NewEntryResult {
    bool created = false;
    QString error; // message for the user
    bool duplicateENumber = false; // the additive identification is taken (text 1734)
    qint32 id = 0;
    QString name; // the name as stored
    QString giftKey; // the identification written for an additive
};

// Creates an entry: its first name row and its detail row in one transaction. The id is the
// largest of the area plus one, and never one given out in that area before.
NewEntryResult CreateLexEntry(dao::Database &db, const NewEntryRequest &request);

// The identification of the next level explanation of the additives ("-0001", ...), counted by
// value, so "-10000" follows "-9999".
QString NextGiftLevelKey(dao::Database &db);

// No name, text or wine row of the area uses the id (an entry may move there).
bool LexIdFree(dao::Database &db, qint32 area, qint32 id);

// The id a new entry of the area gets (read only; CreateLexEntry reserves it).
qint32 NextLexEntryId(dao::Database &db, qint32 area);

// Rows elsewhere that name the entry.
struct LexReferences {
    qint32 recipes = 0; // recipes that list a utensil
    qint32 foods = 0; // foods linked to the entry
    qint32 menus = 0; // menus whose courses name a wine
    bool Any() const { return recipes + foods + menus > 0; }
    // " Es verweisen darauf: 2 Rezepte, 1 Nahrungsmittel." or "".
    QString Text() const;
};
LexReferences CountLexReferences(dao::Database &db, qint32 area, qint32 id);
LexReferences CountLexAreaReferences(dao::Database &db, qint32 area);

// Areas the lexicon deletes entries of, and whole areas of.
bool LexEntryDeletable(qint32 area);
bool LexAreaDeletable(qint32 area);
// The refusal text (1717, area name, 1718).
QString LexDeleteRefusal(qint32 area);

struct LexDeleteResult {
    bool deleted = false;
    QString error;
    qint64 names = 0; // name rows removed
};
// Deletes the entry with all its names, texts, details and food links, or nothing.
LexDeleteResult DeleteLexEntry(dao::Database &db, qint32 area, qint32 id);
// Deletes every entry of the area, or nothing.
LexDeleteResult DeleteLexArea(dao::Database &db, qint32 area);

// Whether the logged-in user may change the lexicon of db (the lexicon right, a writable
// database); the reason otherwise.
QString LexEditRefusal(dao::Database &db);

} // namespace lexicon
