// The shipped extras of the food key (resources/init/food-extras): German ingredient words as
// food synonyms, grams per piece and grams per kitchen unit. New databases get them from the
// template; an older database gets them through its upgrade, keeping what the user entered.
// The weights of packs, sizes and named pieces stay in the program (ShippedWeights.h): a food
// has room for two unit sizes only.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace dao {
class Database;
}

namespace database {

// The files as UTF-8 CSV text (header row, RFC 4180).
struct FoodExtras {
    QByteArray synonyms; // word,SBLS,note
    QByteArray asciiSynonyms; // the same words without umlauts and ß
    QByteArray pieceWeights; // SBLS,grams_per_piece,piece_word,source
    QByteArray unitWeights; // SBLS,unit,grams,source
    // Written for Tellaron: liquid broths, cocktail sausages, prawns and the like.
    QByteArray moreSynonyms; // word,SBLS,note
    QByteArray measureWeights; // SBLS,measure,grams,source (not loaded into a database)
    QByteArray pieceWords; // word,grams_per_piece,source (not loaded into a database)
    // Words cooks write that the lists above lack (dried cranberries, pretzels, air-dried ham).
    QByteArray kitchenSynonyms; // word,SBLS,note
    // The weight of a pack, slice, bunch, ... of every food of a class (the foods whose code
    // starts with class): a bottle of wine, a slice of ham (not loaded into a database).
    QByteArray classWeights; // class,measure,grams,source
    // Shipped figures of the lists above that the project corrects (a lemon of 58 g is a small
    // US one): the measure (German short name, "ST" the grams per piece), the figure shipped
    // before and the corrected one.
    QByteArray weightCorrections; // SBLS,measure,shipped_grams,grams,source
};

// The files compiled into the program.
FoodExtras ShippedFoodExtras();
// The data rows of one file whose header starts with the given columns (each row has at least
// as many fields); throws std::runtime_error for another header or a short row.
QList<QStringList> FoodExtrasRows(const QByteArray &content, const QStringList &columns);

struct FoodExtrasCount {
    int synonyms = 0; // T_INFO_KEY rows added
    int pieceWeights = 0; // T_BLS_DAT.GP values set
    int unitPairs = 0; // unit pairs of T_BLS_KEY set
};

// Loads the extras into db for the foods it holds (by code); codes it lacks are passed over.
// The synonyms of all four word files go into T_INFO_KEY. What is there stays: a word that
// some food already has as a synonym is not added, a grams
// per piece is set only where GP is empty or 0, a unit pair only into an empty slot (unit
// below 1). A food's slots are filled with the units that have no gram factor first (Becher,
// Päckchen, ...), then the spoons and cups; a slot left over takes (Stück, grams per piece).
// Units are found by their German short name (the lowest id). Runs in the caller's
// transaction; throws dao::Error, or std::runtime_error for a file it cannot read.
// Last, the corrections replace a grams per piece or a unit pair's size that still holds the
// figure shipped before (the user's own figures stay).
FoodExtrasCount LoadFoodExtras(dao::Database &db, const FoodExtras &extras);

} // namespace database
