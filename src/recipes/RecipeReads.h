// Typed reads of whole recipes for an export run: header, preparation text, categories and
// ingredient lines through statements prepared once per run and connection, read by column
// position (no record set, no QVariant per value).
#pragma once

#include <map>
#include <memory>

namespace dao {
class Database;
class Query;
} // namespace dao

namespace recipes {

// The prepared statements of one connection; each takes the recipe id as its one value.
struct RecipeQueries {
    // ID, RezTitle, RezMenuCard, RezYield, RezYieldEinh, RezZeitVorher, RezZeitKochen,
    // RezNotizen, RezHerkunft, RezSprache, RezQuelle, RezQuelleID, RezQuellePage, RezWeinTipp,
    // RezImportDate, RezImportSource, RezHaltbarLagern, RezHaltbarKuehl, RezHaltbarTiefkuehl,
    // Template, Generic, FlagDeleted, RezParent, WPExclude, Fingerprint1, Fingerprint2.
    std::unique_ptr<dao::Query> head;
    // AnwText in piece order.
    std::unique_ptr<dao::Query> text;
    // CatID, CatNameD (Null for a missing category), CatPrimary, No.
    std::unique_ptr<dao::Query> cats;
    // The line columns ClIngredient::ReadTypedLine takes, in position order.
    std::unique_ptr<dao::Query> lines;
    int titleSize = 0;
    int menuCardSize = 0;
};

// The typed queries of one run (an export), per connection, prepared on first use. While a
// Use of it lives on this thread, read-only full loads (ClRecipe::LoadByID mode 1 with
// tempOnly) and ingredient lists of a database file read through them. The export uses one
// for each recipe it writes: its recipes are never saved, so they need not keep the stored
// header row Save checks against. A recipe's header statement stays open until the Use ends,
// so its other statements read in the same read transaction instead of one each.
class TypedRecipeReads {
public:
    TypedRecipeReads();
    ~TypedRecipeReads();
    TypedRecipeReads(const TypedRecipeReads &) = delete;
    TypedRecipeReads &operator=(const TypedRecipeReads &) = delete;

    class Use {
    public:
        explicit Use(TypedRecipeReads &reads);
        ~Use();
        Use(const Use &) = delete;
        Use &operator=(const Use &) = delete;

    private:
        TypedRecipeReads *m_reads;
        TypedRecipeReads *m_before;
    };

    // The queries for db while a Use lives; null without one, on a server, or when db's tables
    // do not have the columns and types the queries read them as.
    static RecipeQueries *QueriesOf(dao::Database &db);

private:
    std::map<dao::Database *, std::unique_ptr<RecipeQueries>> m_queries;
};

} // namespace recipes
