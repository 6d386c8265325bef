#include "recipes/RecipeReads.h"

#include "platform/dao/Dao.h"
#include "platform/dao/Query.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace recipes {

namespace {

thread_local TypedRecipeReads *activeReads = nullptr;

// How the record sets present a column's value: the typed reads mirror it per kind.
enum class Kind { Number, Text, Date, YesNo, Money };

bool isKind(int type, Kind kind)
{
    switch (kind) {
    case Kind::Number:
        return type == dao::dbByte || type == dao::dbInteger || type == dao::dbLong;
    case Kind::Text:
        return type == dao::dbText || type == dao::dbMemo;
    case Kind::Date:
        return type == dao::dbDate;
    case Kind::YesNo:
        return type == dao::dbBoolean;
    case Kind::Money:
        return type == dao::dbCurrency;
    }
    return false;
}

// Whether the statement's columns have the kinds the typed reads assume (a database made by
// another program may declare them otherwise); sizes[i] gets column i's size.
bool columnsAre(dao::Database &db, const QString &sql, std::initializer_list<Kind> kinds,
    std::vector<int> *sizes = nullptr)
{
    auto rs = db.OpenRecordset(sql, dao::dbOpenForwardOnly, dao::dbReadOnly);
    const dao::Fields &fields = rs->Fields();
    if (fields.Count() != int(kinds.size()))
        return false;
    int i = 0;
    for (Kind k : kinds) {
        if (!isKind(fields(i).Type(), k))
            return false;
        if (sizes)
            sizes->push_back(fields(i).Size());
        ++i;
    }
    return true;
}

std::unique_ptr<RecipeQueries> prepare(dao::Database &db)
{
    using K = Kind;
    const QString head = QStringLiteral(
        "SELECT ID, RezTitle, RezMenuCard, RezYield, RezYieldEinh, RezZeitVorher, RezZeitKochen, "
        "RezNotizen, RezHerkunft, RezSprache, RezQuelle, RezQuelleID, RezQuellePage, "
        "RezWeinTipp, RezImportDate, RezImportSource, RezHaltbarLagern, RezHaltbarKuehl, "
        "RezHaltbarTiefkuehl, Template, Generic, FlagDeleted, RezParent, WPExclude, "
        "Fingerprint1, Fingerprint2 FROM T_REZ_KOPF WHERE ID=0");
    const QString text
        = QStringLiteral("SELECT AnwText FROM T_REZ_ANWEIS WHERE ID=0 ORDER BY [No]");
    const QString cats = QStringLiteral(
        "SELECT n.CatID, c.CatNameD, n.CatPrimary, n.[No] FROM T_REZ_CAT_NDX AS n LEFT JOIN "
        "T_CAT AS c ON n.CatID = c.ID WHERE n.ID=0");
    const QString lines = QStringLiteral(
        "SELECT [No], ZutTrenner, ZutAnz, ZutEinh, ZutText, ZutRezept, ZutBLSID, "
        "ZutVerarbeitung, ZutZubereitung FROM T_REZ_ZUTAT WHERE ID=0 ORDER BY [No]");
    std::vector<int> headSizes;
    try {
        if (!columnsAre(db, head,
                {K::Number, K::Text, K::Text, K::Number, K::Number, K::Date, K::Date, K::Text,
                    K::Number, K::Number, K::Text, K::Number, K::Text, K::Text, K::Date, K::Number,
                    K::Number, K::Number, K::Number, K::Number, K::Number, K::Number, K::Number,
                    K::Number, K::Number, K::Number},
                &headSizes)
            || !columnsAre(db, text, {K::Text})
            || !columnsAre(db, cats, {K::Number, K::Text, K::YesNo, K::Number})
            || !columnsAre(db, lines,
                {K::Number, K::YesNo, K::Money, K::Number, K::Text, K::YesNo, K::Number, K::Text,
                    K::Text}))
            return nullptr;
    } catch (const dao::Error &) {
        return nullptr; // a table or column is missing: the record sets report it as before
    }
    auto q = std::make_unique<RecipeQueries>();
    q->head = dao::Prepare(db, head);
    q->text = dao::Prepare(db, text);
    q->cats = dao::Prepare(db, cats);
    q->lines = dao::Prepare(db, lines);
    q->titleSize = headSizes[1];
    q->menuCardSize = headSizes[2];
    return q;
}

} // namespace

TypedRecipeReads::TypedRecipeReads() = default;
TypedRecipeReads::~TypedRecipeReads() = default;

TypedRecipeReads::Use::Use(TypedRecipeReads &reads)
    : m_reads(&reads)
    , m_before(std::exchange(activeReads, &reads))
{
}

TypedRecipeReads::Use::~Use()
{
    activeReads = m_before;
    // Ends the read transaction the open header statement held (a reset never throws, and a
    // query of a closed connection has no statement left).
    for (auto &kept : m_reads->m_queries)
        if (kept.second && kept.second->head)
            kept.second->head->Reset();
}

RecipeQueries *TypedRecipeReads::QueriesOf(dao::Database &db)
{
    if (!activeReads || db.IsServer() || !db.IsOpen())
        return nullptr;
    auto &kept = activeReads->m_queries;
    const auto hit = kept.find(&db);
    if (hit != kept.end())
        return hit->second.get();
    return kept.emplace(&db, prepare(db)).first->second.get();
}

} // namespace recipes
