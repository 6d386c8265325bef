// The kitchen lexicon's own content (resources/init/lexicon): technical terms, cooking
// techniques, utensils, the explanations of the additives, grape varieties, the texts of the
// wine levels, the vitamins and the minerals, read from their data files and written into a
// database. The same writer fills the template at build time and brings the content into databases
// made before; there it adds only what is missing and leaves every row a user entered or changed as
// it is.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace dao {
class Database;
}

namespace database::lexcontent {

// One entry of terms.txt (area 0), techniques.txt (area 5) or utensils.txt (area 2).
struct Entry {
    qint32 area = 0;
    QString name; // the headword
    QString tree; // level code
    QStringList also; // further names
    QStringList see; // headwords of related entries
    QStringList foods; // codes of the foods the entry is about
    QStringList paragraphs;
    QString where; // "terms.txt:12", for messages
};

// One additive of additives.txt; its row of T_GIFT is found by the E number.
struct Additive {
    QString eNumber; // "E100", "E101(i)"
    QString name; // the German name the lexicon has for it
    QStringList classes; // functional classes of the EU food additive regulation
    QStringList origins; // "natürlich", "naturidentisch", "synthetisch"
    QString colour;
    QStringList foods; // typical foods, as text
    std::optional<double> adi; // mg per kg body weight and day
    QString adiSource;
    QStringList paragraphs;
    QString where;
};

// One grape variety of grapes.txt: a food of the food table, so a wine can name it.
struct Grape {
    QString name; // "Riesling"
    QString code; // its food code
    bool red = false;
    QString origin;
    QStringList wines; // typical wines
    QStringList also; // further names of the variety
    QString english;
    QStringList paragraphs;
    QString where;
};

// The explanation of a level (winelevels.txt: the kinds of wine).
struct LevelText {
    qint32 area = 0;
    QString code;
    QString name; // the level's name, as the template has it
    QStringList paragraphs;
    QString where;
};

// The text of an entry that the base data names (vitamins.txt, area 10; minerals.txt, area 11).
struct EntryText {
    qint32 area = 0;
    QString name; // the entry's name as the base data has it
    QStringList see; // names of related entries
    QStringList paragraphs;
    QString where;
};

// A level of the shipped area trees (the T_INFO_TREE rows of template.tsv).
struct Level {
    qint32 area = 0;
    QString code;
    QString name;
};

struct Content {
    QList<Entry> entries;
    QList<Additive> additives;
    QList<Grape> grapes;
    QList<LevelText> levelTexts;
    QList<EntryText> entryTexts;
    QList<Level> levels;
    QStringList notes; // what the reading changed, with file and line
};

// The parsers of the single files. On a fault: nullopt and "<file>:<line>: <reason>" in error.
// Plain texts (utensils, additives) are stored in Windows-1252: a typographic character with a
// plain form there (minus sign, fractions, "about") takes that form and a note says so.
std::optional<QList<Entry>> ParseEntries(const QString &text, const QString &file, qint32 area,
    QString *error, QStringList *notes = nullptr);
std::optional<QList<Additive>> ParseAdditives(
    const QString &text, const QString &file, QString *error, QStringList *notes = nullptr);
std::optional<QList<Grape>> ParseGrapes(const QString &text, const QString &file, QString *error);
std::optional<QList<LevelText>> ParseLevelTexts(
    const QString &text, const QString &file, qint32 area, QString *error);
std::optional<QList<EntryText>> ParseEntryTexts(
    const QString &text, const QString &file, qint32 area, QString *error);
std::optional<QList<Level>> ParseLevels(const QString &text, const QString &file, QString *error);

// What the files say about each other: names unique within an area, every cross reference
// leads to an entry, grape codes unique. Nullopt-style: false with the reason in error.
bool CheckContent(const Content &content, QString *error);

// Reads the files of the lexicon folder and the levels of the template file, then checks them.
std::optional<Content> ReadContent(
    const QString &lexiconFolder, const QString &templateFile, QString *error);
// The content compiled into the program.
std::optional<Content> BuiltInContent(QString *error);

enum class Mode {
    // The template at build time: every level, food and additive the content names must be
    // there, or the writing fails naming the file and line.
    Template,
    // A database made before: what does not fit is left out.
    Merge,
};

struct WriteCounts {
    std::array<int, 12> entries {}; // new entries by area
    int additives = 0; // additives that got their explanation
    int aliases = 0; // E-number names that got the German name
    int grapes = 0;
    int links = 0; // food links
    int levels = 0; // levels added to the area trees
    int levelTexts = 0;
    int entryTexts = 0; // entries of the base data that got their text
};

// Writes what the database lacks in one transaction (nested in the caller's, when there is
// one). An entry whose name (or a further name) the area already has is left out: it is the
// user's own, or was written before. An additive gets its explanation only while its row holds
// none and was never saved by the user; a grape only while no food has its code or its name; an
// entry of the base data gets its text only while it has none that the user wrote or saved.
// Returns false with the reason in error; nothing is written then.
bool WriteContent(
    dao::Database &db, const Content &content, Mode mode, WriteCounts *counts, QString *error);

// The texts as they are stored.
QString EntryRichText(const QStringList &paragraphs, const QStringList &see); // T_LEXIKON
QString EntryPlainText(const QStringList &paragraphs, const QStringList &see); // T_GERAET
QString AdditiveInfo(const Additive &additive); // T_GIFT.Info, plain text
QString GrapeInfo(const Grape &grape); // T_BLS_KEY.ProduktInfo, rich text
QString GrapeFoodName(const QString &variety); // "Rebsorte Riesling"

} // namespace database::lexcontent
