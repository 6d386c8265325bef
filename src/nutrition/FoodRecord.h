// One food of the food table as the food record window edits it: its T_BLS_KEY row, the
// portion weight and price of its T_BLS_DAT row and its lexicon links (T_BLS_INFO), read by
// code and written back in one transaction, with the back-links of other foods the edit added
// or removed.
#pragma once

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

class ClUnit;
namespace dao {
class Database;
}

namespace nutrition {

// One link of a food to a lexicon entry or to another food (Keytype 3).
struct LexLink {
    qint32 KeyID = 0;
    qint32 Keytype = 0;
    bool Prefered = false;
    // The linked entry's name as the grid shows it.
    QString Text;
    // The entry's level code; for a food, its code.
    QString Tree;
};

// A back-link of another food to the edited one, added or removed by the edit; written with
// the food's save, in the order they were made.
struct BackLinkChange {
    qint32 OtherFoodID = 0;
    bool Add = true;
};

struct FoodRecord {
    qint32 ID = 0;
    QString SBLS;
    qint32 Userflag = 0;
    QString ST;
    QString STE;
    QString STF;
    QString ProduktInfo;
    bool ProduktHauptFlag = false;
    qint32 Fingerprint1 = 0;
    qint32 Fingerprint2 = 0;
    qint32 ProduktSaison = 0;
    qint32 ProduktStandardEinheit = 0;
    qint32 ProduktAlternativEinheit = 0;
    double ProduktStandardMenge = 0;
    double ProduktAlternativMenge = 0;
    QByteArray ProduktBild;
    // T_BLS_DAT: a food without that row has no portion weight and price.
    bool HasValues = false;
    std::optional<double> GP;
    std::optional<double> GD;
    QList<LexLink> Links;
};

// The description of the food group a code belongs to (the entry's text from character 11 on,
// trimmed): the first entry of the food tree list whose first two characters are the code's,
// else the first whose first character is the code's; none for an empty code or no match.
std::optional<QString> FoodGroupOfCode(const QStringList &treeList, const QString &code);

// The first food, in code order, whose code begins with the text (taken literally: wildcards
// and quotes match themselves); none when no code does.
std::optional<FoodRecord> LoadFoodRecord(dao::Database &db, const QString &codeStart);

// The food's links, one per linked entry (an entry known under several names, or two foods of
// the same name, are still one link each), in area order.
QList<LexLink> LoadLexLinks(dao::Database &db, qint32 foodID);

// The code of the food with that id; empty when there is none.
QString FoodCodeOfId(dao::Database &db, qint32 foodID);
// The id of the food with that code; 0 when there is none.
qint32 FoodIdOfCode(dao::Database &db, const QString &code);

// The season months as stored: bit m - 1 for month m.
qint32 SeasonMask(const std::array<bool, 12> &months);
std::array<bool, 12> SeasonBoxes(qint32 mask);

// Inserts a link at the end of its area's links (the list stays sorted by area); the first
// link of an empty list is the preferred one.
void AddLexLink(QList<LexLink> &links, LexLink link);

// A number of a box as the user's number settings write it ("1.234,5" in German); empty text
// is 0, text that is no number gives none.
std::optional<double> ReadBoxNumber(const QString &text, const QLocale &locale = QLocale());
// The named format "Standard": grouping and two decimals.
QString StandardNumberText(double value, const QLocale &locale = QLocale());

// One entry of the unit lists of the food record window.
struct UnitChoice {
    QString Text;
    qint32 UnitID = 0;
};
// What the unit lists need of one unit of the unit table.
struct UnitNames {
    qint32 UnitID = 0;
    QString LongD;
    QString ShortE;
    QString ShortUS;
    double UKFactor = 0;
    double USFactor = 0;
};
// The units offered by the unit display mode (EditMasse: 1 British, 2 American, else metric:
// only units whose British or American factor is 1), first unit of equal text wins.
QList<UnitChoice> FoodUnitChoices(const QList<UnitNames> &units, qint32 editMasse);
QList<UnitNames> UnitNamesOf(ClUnit &units);

// What the window writes back.
struct FoodEdit {
    QString ST;
    QString STE;
    QString STF;
    QString ProduktInfo;
    bool ProduktHauptFlag = false;
    qint32 ProduktSaison = 0;
    qint32 ProduktStandardEinheit = -1;
    qint32 ProduktAlternativEinheit = -1;
    double ProduktStandardMenge = 0;
    double ProduktAlternativMenge = 0;
    double GP = 0;
    double GD = 0;
    enum class Picture { Keep, Remove, File };
    Picture PictureChange = Picture::Keep;
    QString PictureFile;
    QList<LexLink> Links;
    QList<BackLinkChange> BackLinks;
};

struct FoodSaveResult {
    // Back-link rows of other foods that the save removed.
    qint64 BackLinksRemoved = 0;
};

// Writes the edit into the food with that id and code in one transaction: T_BLS_DAT (GP, GD)
// when the row exists, the T_BLS_KEY row with a fingerprint marked changed now, the picture,
// the links and the back-links. Throws (dao::Error or std::runtime_error with a German
// message) and leaves every table as it was when a step fails. Empties the food look-up
// cache.
FoodSaveResult SaveFoodRecord(
    dao::Database &db, qint32 foodID, const QString &code, const FoodEdit &edit);

// Removes a food created just before (its T_BLS_KEY and T_BLS_DAT rows, its links and the
// links other foods hold to it) in one transaction; empties the food look-up cache.
void DeleteNewFood(dao::Database &db, qint32 foodID, const QString &code);

} // namespace nutrition
