// The reading step of a transfer: for each source recipe, whether the target holds it already
// and what the transfer does with it (own format: fingerprint, then id, then title; a foreign
// database: the title), and the same for the menus that travel with the recipes. Reads the
// source and the target, writes nothing.
#pragma once

#include <QString>

namespace dao {
class Recordset;
}

namespace exchange {

class TransferContext;
struct TransferItem;

class TransferAnalysis {
public:
    explicit TransferAnalysis(TransferContext &context);

    // The decision for the source recipe with that id; only its header row is read.
    void FindDuplicateRecipe(TransferItem &item, qint32 sourceId);
    // One target row (its ID, RezTitle and fingerprints) compared with the item.
    void CompareRecipeFingerprints(
        qint32 id, const QString &title, qint32 fp1, qint32 fp2, TransferItem &item);
    // The decision for the current LISTE row of a foreign recipe database.
    void FindRecipeByTitle(dao::Recordset &row, TransferItem &item);
    // The menu with its decision; the item holds no menu when it cannot be loaded.
    void AnalyseMenu(TransferItem &item, qint32 menuId);
    // The n-th "_"-separated part of text (a part beyond the last gives the last one).
    static QString Segment(const QString &text, qint32 n);
    // The largest value of a column of the target plus 1; 1 for an empty table or an error.
    qint32 GetMaxValue(const QString &table, const QString &field);

private:
    TransferContext &m_context;
};

} // namespace exchange
