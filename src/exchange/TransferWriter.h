// The writing step of a transfer: the recipes as their decisions say, each read from the source
// for its write and released after it, with every reference translated into the target's ids
// (parents and sub-recipes through the decisions, written first where needed; categories,
// cookbooks, utensils, literature sources, yield and ingredient units through maps of the run,
// created in the target where missing), and then the menus.
#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <functional>
#include <memory>

class ClCategory;
class ClRecipe;
class clsRecipeUnit;
namespace recipes {
class TypedRecipeReads;
}

namespace exchange {

class TransferContext;
class RecipeDecisions;
struct RecipeDecision;
struct TransferItem;

class TransferWriter {
public:
    // Shows the number of the recipe about to be written; false: the user cancelled.
    using Progress = std::function<bool(qint32 count)>;

    TransferWriter(TransferContext &context, RecipeDecisions &decisions);
    ~TransferWriter();
    TransferWriter(const TransferWriter &) = delete;
    TransferWriter &operator=(const TransferWriter &) = delete;

    // Every recipe of the decisions that is not to be ignored, under bulk writing, each its
    // own transaction inside batches; what was committed before an error or a cancel stays.
    // Afterwards units the run added to the work database are seen by the whole program.
    void WriteRecipes(const Progress &progress);
    // Writes the entry's recipe unless it is to be ignored or written already; its id in the
    // target.
    qint32 TransferRecipe(RecipeDecision &entry);
    // The category's id in the target, found by its whole name or created there.
    qint32 TransferCategories(const ClCategory &category);
    qint32 SaveBook(qint32 sourceBookId);
    qint32 SaveTool(qint32 sourceToolId);
    void TransferMenu(TransferItem &item);

    // The recipes written and committed, in the order written.
    const QList<qint32> &Written() const { return m_written; }
    // After an error: recipes of a transaction that was rolled back are not in the target.
    void ForgetUncommitted();
    qint32 SkippedTools() const { return m_skippedTools; }

private:
    void writeOwnRecipes(const Progress &progress);
    // Mode 1: each foreign recipe built and stored on its own; refusals go into the notes.
    void writeForeignRecipes(const Progress &progress);
    void refreshGlobalUnits();
    // A recipe of the source loaded for writing as stored, with the source's yield units read
    // once.
    std::unique_ptr<ClRecipe> loadSourceRecipe(qint32 sourceId);
    qint32 targetOfReference(qint32 sourceId);
    qint32 literatureInTarget(qint32 sourceId);
    qint32 yieldUnitInTarget(qint32 sourceId);
    qint32 unitInTarget(qint32 sourceId);
    void translateLineUnits(qint32 targetRecipeId);
    QString sourceTitle(qint32 sourceId);

    TransferContext &m_context;
    RecipeDecisions &m_decisions;
    std::shared_ptr<const clsRecipeUnit> m_sourceUnits;
    // The source recipes are read through prepared queries while the recipes are written.
    std::unique_ptr<recipes::TypedRecipeReads> m_reads;
    QHash<qint32, qint32> m_categoryMap;
    QList<QPair<qint32, qint32>> m_bookMap;
    QList<QPair<qint32, qint32>> m_toolMap;
    QHash<qint32, qint32> m_addressMap;
    QHash<qint32, qint32> m_literatureMap;
    QHash<qint32, qint32> m_yieldUnitMap;
    QHash<qint32, qint32> m_unitMap; // ingredient units: source id -> target id
    bool m_unitsAdded = false;
    QList<qint32> m_written; // committed
    QList<qint32> m_pendingWrites; // written inside a recipe's transaction not committed yet
    qint32 m_writeDepth = 0;
    QList<qint32> m_replacedMenus;
    qint32 m_skippedTools = 0;
};

} // namespace exchange
