/*
 * Turns analysed TransferItems into small records and back. Append packs an item, Find looks a
 * record up by source id while the caller works through the run, and Review unpacks all records
 * into whole items for the view and takes only the actions back. Clear comes first in a run, since
 * it decides whether Append keeps titles and resets the state that Find relies on.
 */
#include "exchange/RecipeDecisions.h"

#include <algorithm>

namespace exchange {

RecipeDecision RecipeDecision::Of(const TransferItem &item)
{
    RecipeDecision d;
    d.SourceID = item.SourceID;
    d.TargetID = item.TargetID;
    d.FoundID = item.FoundID;
    d.MatchID = item.MatchID;
    d.ParentID = item.ParentID;
    // The getters of an empty print would make one up.
    if (item.SourceFingerprint.isSet()) {
        // Read through a copy, so the getters cannot alter the item's own print.
        ClFingerprint source = item.SourceFingerprint;
        d.SourceFP1 = source.FP1();
        d.SourceFP2 = source.FP2();
    }
    if (item.TargetFingerprint.isSet()) {
        ClFingerprint target = item.TargetFingerprint;
        d.TargetFP1 = target.FP1();
        d.TargetFP2 = target.FP2();
        d.HasTargetFingerprint = true;
    }
    d.Action = item.Action;
    d.Status = qint8(item.Status);
    d.Transferred = item.Transferred;
    return d;
}

// Both prints are emptied first, so an item used before keeps no old one. InProgress is carried in
// neither direction; it belongs to the record alone.
void RecipeDecision::Into(TransferItem &item) const
{
    item.SourceID = SourceID;
    item.TargetID = TargetID;
    item.FoundID = FoundID;
    item.MatchID = MatchID;
    item.ParentID = ParentID;
    item.SourceFingerprint = ClFingerprint();
    if (SourceFP1 != 0 || SourceFP2 != 0)
        item.SourceFingerprint.SetFPBin(SourceFP1, SourceFP2);
    item.TargetFingerprint = ClFingerprint();
    // The flag decides here, not the numbers, so a target print made of zeros is still told from a
    // missing one.
    if (HasTargetFingerprint)
        item.TargetFingerprint.SetFPBin(TargetFP1, TargetFP2);
    item.Action = Action;
    item.Status = Status;
    item.Transferred = Transferred;
}

void RecipeDecisions::Clear(bool keepTitles)
{
    m_entries.clear();
    m_titles.clear();
    m_keepTitles = keepTitles;
    m_ascending = true;
    m_index.clear();
    m_indexed = 0;
}

void RecipeDecisions::Reserve(size_t count)
{
    m_entries.reserve(count);
    if (m_keepTitles)
        m_titles.reserve(count);
}

void RecipeDecisions::Append(const TransferItem &item)
{
    // Equal neighbours keep the order ascending; ids 3, 7, 7 leave the flag true and a following 5
    // clears it until the next Clear.
    if (!m_entries.empty() && item.SourceID < m_entries.back().SourceID)
        m_ascending = false;
    m_entries.push_back(RecipeDecision::Of(item));
    if (m_keepTitles)
        m_titles.emplace_back(item.SourceTitle, item.TargetTitle);
}

void RecipeDecisions::ReleaseSpare()
{
    m_entries.shrink_to_fit();
    m_titles.shrink_to_fit();
}

// The pointer leads into m_entries, so an Append that reallocates, ReleaseSpare or Clear makes it
// invalid. SourceID must not be changed through it, as both searches rely on the ids seen by
// Append.
RecipeDecision *RecipeDecisions::Find(qint32 sourceId)
{
    if (m_ascending) {
        const auto at = std::lower_bound(m_entries.begin(), m_entries.end(), sourceId,
            [](const RecipeDecision &d, qint32 id) { return d.SourceID < id; });
        // With ids 3, 7, 7, 9 a search for 7 gives the first 7; one for 8 stops at 9 and gives
        // null.
        return at != m_entries.end() && at->SourceID == sourceId ? &*at : nullptr;
    }
    // A differing count means entries were appended since the index was built, so it is rebuilt
    // whole.
    if (m_indexed != m_entries.size()) {
        m_index.clear();
        m_index.reserve(m_entries.size());
        for (size_t i = 0; i < m_entries.size(); ++i)
            m_index.emplace_back(m_entries[i].SourceID, qint32(i));
        // Stable: of several entries of one recipe the first comes first.
        std::stable_sort(m_index.begin(), m_index.end(),
            [](const auto &a, const auto &b) { return a.first < b.first; });
        m_indexed = m_entries.size();
    }
    const auto at = std::lower_bound(m_index.begin(), m_index.end(), sourceId,
        [](const std::pair<qint32, qint32> &entry, qint32 id) { return entry.first < id; });
    return at != m_index.end() && at->first == sourceId ? &m_entries[size_t(at->second)] : nullptr;
}

bool RecipeDecisions::Review(TransferView &view)
{
    std::vector<TransferItem> items(m_entries.size());
    for (size_t i = 0; i < m_entries.size(); ++i) {
        m_entries[i].Into(items[i]);
        // Without kept titles m_titles is empty and the items go out untitled.
        if (i < m_titles.size()) {
            items[i].SourceTitle = std::move(m_titles[i].first);
            items[i].TargetTitle = std::move(m_titles[i].second);
        }
    }
    // The titles are the review's alone.
    m_titles = {};
    // Actions return by position, so the view must keep the number and order of the items. They
    // are taken back even when the answer is false.
    const bool go = view.Review(items);
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_entries[i].Action = items[i].Action;
    return go;
}

qint32 RecipeDecisions::KeepReplacedRecipes()
{
    qint32 kept = 0;
    for (RecipeDecision &d : m_entries)
        if (d.Action == TransferAction::Replace) {
            d.Action = TransferAction::IntoDuplicates;
            ++kept;
        }
    return kept;
}

} // namespace exchange
