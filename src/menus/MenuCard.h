// The menu card: the drink text of a course with a lexicon wine, the margins of the four card
// areas, and the printing of a card's two sides on a landscape sheet folded once (outside: back
// page left, front page right; inside: drinks left, courses right).
#pragma once

#include <QHash>
#include <QList>
#include <QRectF>
#include <QString>
#include <array>

class QTextDocument;
namespace dao {
class Database;
}
namespace printing {
class PrintCanvas;
}

namespace menus {

// ---- wines of the lexicon --------------------------------------------------------------------

// What the lexicon holds about one wine (area 6), as read from T_INFO_KEY, T_INFO_TREE and
// T_WEIN.
struct WineSource {
    bool inLexicon = false; // a T_INFO_KEY row of the wine area exists
    QString levelCode;
    struct Name {
        QString name;
        qint32 language = 0;
    };
    QList<Name> names; // in the table's order
    QString levelName;
    struct Label {
        qint32 language = 0;
        QString label;
        qint32 year = 0;
        qint32 producerId = 0;
    };
    QList<Label> labels; // ordered by language
    // The producers' names (NameClassic) of the addresses that exist.
    QHash<qint32, QString> producers;
};

// The wine row and the drink text a wine gives.
struct WineView {
    bool inLexicon = false;
    QString name;
    QString year;
    QString description; // lines separated by CR LF
};

// Name: the label of the row in the current language (else language 0), else the lexicon name;
// then ", " and the year (empty for 0); the producer's name when there is a producer; the
// level's name when it is not empty.
WineView WineDescription(const WineSource &source, qint32 language);
// Reads a wine's rows; an id below 1 reads nothing.
WineSource ReadWineSource(dao::Database &db, qint32 wineId);
// The lexicon key of the wine's entry: "T6", the level code padded to 8, the id padded to 10;
// "" when the lexicon does not hold the wine.
QString WineLexiconKey(dao::Database &db, qint32 wineId);
// The entry id of a lexicon entry key (characters 11 to 20); 0 when there is none.
qint32 WineIdFromNodeKey(const QString &key);

// ---- margins -------------------------------------------------------------------------------

constexpr int kCardAreas = 4; // 0 front, 1 drinks, 2 courses, 3 back
enum MarginSide { marginLeft = 0, marginRight = 1, marginTop = 2, marginBottom = 3 };
constexpr qint32 kTwipsPerCm = 567;

// [area][side] in twips, from the edges of the half sheet that carries the area.
using MenuCardMargins = std::array<std::array<qint32, 4>, kCardAreas>;

MenuCardMargins DefaultMenuCardMargins();
// From the settings (section MENUPRINTLAYOUT, keys L0..U3); a missing value takes the default.
MenuCardMargins LoadMenuCardMargins();
void StoreMenuCardMargins(const MenuCardMargins &margins);
// Centimetres with one decimal.
double TwipToCM(qint32 twips);
// The leading number of a centimetre text in the user's number format, in twips (0 when the
// text does not begin with a number).
qint32 CmTextToTwips(const QString &text);

// ---- printing ------------------------------------------------------------------------------

// The area's drawing rectangle (twips from the printable area's corner) on the left or right
// half of the landscape sheet; paper is the whole sheet as PrintCanvas::PaperRect gives it.
QRectF CardAreaRect(const QRectF &paper, const MenuCardMargins &margins, int area, bool rightHalf);
// The text width of an area, in twips.
double CardAreaWidth(const QRectF &paper, const MenuCardMargins &margins, int area);

// The areas (0..3) whose text does not fit its rectangle. areas[i] may be null (empty).
QList<int> OverflowingCardAreas(printing::PrintCanvas &canvas,
    const std::array<const QTextDocument *, kCardAreas> &areas, const MenuCardMargins &margins);

// One side of a card on the current page: outside (back left, front right) or inside (drinks
// left, courses right). The canvas must be in landscape.
void PrintCardSide(printing::PrintCanvas &canvas,
    const std::array<const QTextDocument *, kCardAreas> &areas, const MenuCardMargins &margins,
    bool inside);

// The four areas in one RTF text: front, drinks, courses and back, each on a page of its own.
QString MenuCardRtf(const std::array<const QTextDocument *, kCardAreas> &areas);

} // namespace menus
