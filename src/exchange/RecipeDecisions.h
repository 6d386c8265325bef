// The recipe decisions of one transfer between its analysis and its writing: one small record a
// recipe, found again by the recipe's source id (parents, sub-recipes and menu courses ask for
// them), with the titles the review shows kept beside them only for a run that is reviewed.
#pragma once

#include "exchange/TransferRun.h"

#include <QString>
#include <utility>
#include <vector>

namespace exchange {

// One recipe's decision: the ids and flags of its TransferItem without texts, recipe or
// fingerprint objects (a few dozen bytes, where a whole item took some hundreds).
struct RecipeDecision {
    qint32 SourceID = 0;
    qint32 TargetID = 0;
    qint32 FoundID = 0;
    qint32 MatchID = -1;
    qint32 ParentID = 0;
    qint32 SourceFP1 = 0; // both 0: the source recipe has no fingerprint
    qint32 SourceFP2 = 0;
    qint32 TargetFP1 = 0;
    qint32 TargetFP2 = 0;
    TransferAction Action = TransferAction::IgnoreOlder;
    qint8 Status = 0;
    bool HasTargetFingerprint = false;
    bool Transferred = false;
    bool InProgress = false; // being written: a parent chain that comes back here stops

    static RecipeDecision Of(const TransferItem &item);
    // The item's decision fields (its titles and objects stay).
    void Into(TransferItem &item) const;
};

class RecipeDecisions {
public:
    // With keepTitles the titles of the items taken are kept for the review.
    void Clear(bool keepTitles);
    void Reserve(size_t count);
    // An analysed recipe, in the order of the source rows.
    void Append(const TransferItem &item);
    void ReleaseSpare();

    size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    RecipeDecision &operator[](size_t i) { return m_entries[i]; }
    // The first entry of that source recipe, null when the run has none.
    RecipeDecision *Find(qint32 sourceId);

    // The whole items the review shows (titles included), its actions taken back; false: the
    // review was left with "Abbruch".
    bool Review(TransferView &view);
    // Replace becomes "into the duplicates cookbook" everywhere; the number changed.
    qint32 KeepReplacedRecipes();

private:
    std::vector<RecipeDecision> m_entries;
    bool m_keepTitles = false;
    std::vector<std::pair<QString, QString>> m_titles; // source and target title per entry
    // Rows usually come in ascending id order: then the entries are searched themselves,
    // otherwise through (id, entry) pairs sorted by id, built on the first search.
    bool m_ascending = true;
    std::vector<std::pair<qint32, qint32>> m_index;
    size_t m_indexed = 0;
};

} // namespace exchange
