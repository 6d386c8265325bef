#include "exchange/TransferWriter.h"

#include "addresses/ClAddress.h"
#include "categories/ClCategory.h"
#include "categories/clBook.h"
#include "common/DataChanges.h"
#include "common/ErrorHandler.h"
#include "common/IdLists.h"
#include "common/RecordHelpers.h"
#include "database/IdMarks.h"
#include "exchange/ForeignRecipeImport.h"
#include "exchange/RecipeDecisions.h"
#include "exchange/TransferContext.h"
#include "lexicon/clTool.h"
#include "literature/clLiteratur.h"
#include "menus/ClMenu.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"
#include "platform/dao/Transaction.h"
#include "recipes/ClRecipe.h"
#include "recipes/ClUnit.h"
#include "recipes/GlobalData.h"
#include "recipes/RecipeReads.h"
#include "recipes/RecordValues.h"
#include "recipes/clsRecipeUnit.h"

#include <optional>

namespace exchange {

TransferWriter::TransferWriter(TransferContext &context, RecipeDecisions &decisions)
    : m_context(context)
    , m_decisions(decisions)
{
}

TransferWriter::~TransferWriter() = default;

void TransferWriter::WriteRecipes(const Progress &progress)
{
    // One write-ahead log between copies for the whole run; each recipe still commits alone.
    m_context.target.SetBulkWriting(true);
    struct BulkOff {
        dao::Database &db;
        ~BulkOff()
        {
            try {
                db.SetBulkWriting(false);
            } catch (const std::exception &e) {
                WriteErrorLog(
                    {0, QString::fromLocal8Bit(e.what()), QStringLiteral("FrmDBTransfer")});
            }
        }
    } bulkOff {m_context.target};
    if (m_context.p.Modus == 1)
        writeForeignRecipes(progress);
    else
        writeOwnRecipes(progress);
    refreshGlobalUnits();
}

void TransferWriter::writeOwnRecipes(const Progress &progress)
{
    // Each recipe is its own transaction, nested in a batch: a commit per recipe wrote the
    // pages every recipe shares (index leaves, the tables' last pages) into the log again and
    // again. A failing recipe rolls back only its own part; what was written before it stays
    // written.
    constexpr size_t batchSize = 200;
    m_reads = std::make_unique<recipes::TypedRecipeReads>();
    struct ReadsEnd {
        TransferWriter &writer;
        ~ReadsEnd()
        {
            writer.m_reads.reset();
            writer.m_sourceUnits.reset();
        }
    } readsEnd {*this};
    std::optional<dao::Transaction> batch;
    qsizetype committed = m_written.size();
    const auto commitBatch = [&] {
        if (!batch)
            return;
        try {
            batch->Commit();
        } catch (...) {
            m_written.resize(committed); // not in the target
            batch.reset();
            throw;
        }
        batch.reset();
        committed = m_written.size();
    };
    try {
        for (size_t i = 0; i < m_decisions.size(); ++i) {
            if (!progress(qint32(i + 1)))
                break;
            if (batch && i % batchSize == 0)
                commitBatch();
            RecipeDecision &entry = m_decisions[i];
            if (entry.Action != TransferAction::IgnoreOlder
                && entry.Action != TransferAction::IgnoreIdentical) {
                if (!batch)
                    batch.emplace(m_context.target);
                TransferRecipe(entry);
            }
        }
    } catch (...) {
        commitBatch();
        throw;
    }
    commitBatch();
}

void TransferWriter::refreshGlobalUnits()
{
    if (!TransferRun::IsWorkDatabase(m_context.target))
        return;
    // Units the run added are seen by the rest of the program; the table keeps its order, the
    // new units come last.
    if (m_unitsAdded && GlobalUnits()) {
        const bool writable = GlobalUnits()->Writable();
        SetGlobalUnits(nullptr);
        SetGlobalUnits(std::make_unique<ClUnit>());
        GlobalUnits()->Count();
        GlobalUnits()->SetRW(writable);
        NoteListedDataChanged(ListedData::Units);
    }
    // Yield units the run added are seen by the rest of the program.
    if (GlobalRecipeUnits()) {
        auto units = std::make_unique<clsRecipeUnit>();
        units->Init(m_context.target, false);
        SetGlobalRecipeUnits(std::move(units));
    }
}

void TransferWriter::ForgetUncommitted()
{
    m_pendingWrites.clear();
    m_writeDepth = 0;
}

QString TransferWriter::sourceTitle(qint32 sourceId)
{
    QString title;
    TransferContext::IgnoringErrors(QStringLiteral("TransferRecipe"), [&] {
        auto rs = m_context.source.OpenRecordset(
            QStringLiteral("SELECT RezTitle FROM T_REZ_KOPF WHERE ID=%1").arg(sourceId),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        if (!rs->EOF())
            title = recipes::TextOf(rs->Fields(0).Value());
    });
    return title;
}

std::unique_ptr<ClRecipe> TransferWriter::loadSourceRecipe(qint32 sourceId)
{
    if (!m_sourceUnits) {
        auto units = std::make_shared<clsRecipeUnit>();
        units->Init(m_context.source, false);
        units->setReadOnly(true);
        m_sourceUnits = std::move(units);
    }
    auto recipe = std::make_unique<ClRecipe>();
    recipe->SetDB(m_context.source, m_sourceUnits);
    recipe->SetAsStored(true);
    // Read-only: released once written, never saved back into the source.
    if (!recipe->LoadByID(sourceId, 1, true))
        return nullptr;
    return recipe;
}

qint32 TransferWriter::targetOfReference(qint32 sourceId)
{
    RecipeDecision *entry = m_decisions.Find(sourceId);
    if (!entry)
        return 0;
    if (entry->Transferred)
        return entry->TargetID;
    return TransferRecipe(*entry);
}

qint32 TransferWriter::TransferRecipe(RecipeDecision &item)
{
    if (item.Action == TransferAction::IgnoreOlder || item.Action == TransferAction::IgnoreIdentical
        || item.Transferred)
        return item.TargetID;
    // A parent or sub-recipe chain that leads back to a recipe being written: that link is cut.
    if (item.InProgress)
        return 0;
    // The mark goes however the write ends; the entry stays where it is while others are
    // written (the table does not grow during the writing).
    struct InProgressMark {
        RecipeDecision &entry;
        ~InProgressMark() { entry.InProgress = false; }
    } mark {item};
    item.InProgress = true;
    struct Depth {
        qint32 &depth;
        ~Depth() { --depth; }
    } depth {++m_writeDepth};
    qint32 writeId = 0;
    qint32 mode = qint32(item.Action);
    if (item.Action == TransferAction::IntoDuplicates) {
        item.TargetID = 0;
    } else if (m_context.targetEmpty && item.TargetID >= 1) {
        writeId = item.TargetID;
        item.Action = TransferAction::Replace;
        mode = -1;
    } else if (item.Action == TransferAction::Replace) {
        writeId = item.TargetID;
    } else {
        item.TargetID = 0;
    }
    // While the recipe is read (its lists are read when it is written), through the run's
    // prepared queries when there are any. It is released after its write, whatever the
    // outcome.
    std::optional<recipes::TypedRecipeReads::Use> typedReads;
    if (m_reads)
        typedReads.emplace(*m_reads);
    const std::unique_ptr<ClRecipe> loaded = loadSourceRecipe(item.SourceID);
    if (!loaded)
        throw dao::Error(0,
            QStringLiteral("Das Rezept %1 (\"%2\") konnte nicht aus der Quelle gelesen werden.")
                .arg(item.SourceID)
                .arg(sourceTitle(item.SourceID)));
    ClRecipe &recipe = *loaded;
    if (item.Action == TransferAction::StoreNewFingerprint) {
        recipe.Fingerprint().SerialNew();
        mode = 3;
    }

    // The units of the lines are found (or added) in the target first, outside the recipe's
    // transaction, so a recipe that fails leaves no unit the run's map still names.
    bool unitsDiffer = false;
    for (qint32 i = 1; i <= recipe.IngredCount(); ++i) {
        if (const ClIngredient *line = recipe.Ingredient(i); line && !line->IsTrenner())
            unitsDiffer = unitInTarget(line->EinheitID()) != line->EinheitID() || unitsDiffer;
    }

    // The recipe, its parent and sub-recipes written first, categories, cookbooks and its source
    // are one transaction: a failure leaves none of it in the target.
    dao::Transaction transaction(m_context.target);
    // An exported recipe without a source names the one the export gave.
    if (!m_context.p.QuellenFlag.isEmpty() && recipe.SourceText().trimmed().isEmpty())
        recipe.setSourceText(m_context.p.QuellenFlag);
    const qint32 parent = recipe.rezparent();
    if (parent > 0)
        recipe.setRezparent(targetOfReference(parent));
    for (qint32 i = 1; i <= recipe.IngredCount(); ++i) {
        ClIngredient *line = recipe.Ingredient(i);
        if (line && line->IsRecipeID() >= 1) {
            const qint32 sub = targetOfReference(line->IsRecipeID());
            line->setIsRecipeID(sub);
            if (sub < 1) // the source's id means nothing in the target
                line->setBLSid(QString());
        }
    }
    QList<qint32> categories;
    for (qint32 i = 1; i <= recipe.CatCount(); ++i) {
        const qint32 id = recipe.CatID(i);
        qint32 target = m_categoryMap.value(id, -1);
        if (target < 0) {
            ClCategory category;
            category.SetDB(m_context.source);
            target = category.LoadByID(id) ? TransferCategories(category) : 0;
        }
        // Two source categories may be one in the target (names cut to the column's size
        // there): the recipe is linked to it once.
        if (!categories.contains(target))
            categories << target;
    }
    QList<qint32> books;
    if (item.Action == TransferAction::IntoDuplicates) {
        books << -2;
    } else if (m_context.p.KochbuchID > 0) {
        books << m_context.p.KochbuchID;
    } else {
        for (qint32 i = 1; i <= recipe.BookCount(); ++i) {
            const qint32 id = SaveBook(recipe.BookID(i));
            if (id > 0 && !books.contains(id))
                books << id;
        }
    }
    QList<qint32> tools;
    for (qint32 i = 1; i <= recipe.ToolCount(); ++i) {
        const qint32 source = recipe.ToolID(i);
        const qint32 id = SaveTool(source);
        if (id > 0)
            tools << id;
        else if (source >= 1)
            ++m_skippedTools;
    }
    const qint32 sourcebook = recipe.SourcebookID();
    const qint32 literature = sourcebook >= 1 ? literatureInTarget(sourcebook) : 0;
    const qint32 yieldUnit = yieldUnitInTarget(recipe.YieldUnitIndex());
    // A new recipe's id is taken here, inside its transaction, and never one used before.
    const qint32 newId = writeId < 1
        ? database::NextUnusedID(m_context.target, QStringLiteral("T_REZ_KOPF"),
            QStringLiteral("ID"), m_context.hasIdMarks)
        : 0;
    const qint32 id
        = recipe.ImportUpdate(m_context.target, mode, JoinIds(categories), JoinIds(books),
            JoinIds(tools), literature, yieldUnit, writeId, !m_context.p.FlagNoPicture, newId);
    if (id == 0)
        throw dao::Error(recipe.LastError(),
            QStringLiteral("Das Rezept \"%1\" konnte nicht gespeichert werden: %2")
                .arg(recipe.Title(), recipe.LastErrorText()));
    // Lines are written with the source's unit ids; only a recipe whose units the target numbers
    // otherwise is read back and corrected.
    if (unitsDiffer)
        translateLineUnits(id);
    if (writeId == id && m_context.targetEmpty
        && m_context.hasIdMarks) // kept: later new ids go above it
        database::MarkIDUsed(
            m_context.target, QStringLiteral("T_REZ_KOPF"), QStringLiteral("ID"), id);
    transaction.Commit();
    item.TargetID = id;
    item.Transferred = true;
    m_pendingWrites.append(id);
    if (m_writeDepth == 1) {
        m_written += m_pendingWrites;
        m_pendingWrites.clear();
    }
    return id;
}

qint32 TransferWriter::TransferCategories(const ClCategory &category)
{
    const qint32 sourceId = category.id();
    if (m_categoryMap.contains(sourceId))
        return m_categoryMap.value(sourceId);
    // A parent chain that comes back maps the category at the top level.
    m_categoryMap.insert(sourceId, 0);
    qint32 parentTarget = 0;
    if (category.Parent() > 0 && category.Parent() != sourceId) {
        if (m_categoryMap.contains(category.Parent())) {
            parentTarget = m_categoryMap.value(category.Parent());
        } else if (auto parent = category.ParentObject()) {
            parentTarget = TransferCategories(*parent);
        }
    }
    // The whole name, letter case ignored, among countries or among the other categories, and
    // below the same parent: "Kuchen" of "Eigene Küche" is not the one of "Menüfolge".
    qint32 target = 0;
    {
        auto rs = m_context.target.OpenRecordset(
            QStringLiteral("SELECT ID,CatParent FROM T_CAT WHERE CatNameD=%1 AND LaenderCode%2 "
                           "ORDER BY ID")
                .arg(dao::SqlQuote(NormalizeCategoryName(category.Description())),
                    category.IsCountry() ? QStringLiteral("<>0") : QStringLiteral("=0")),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF() && target == 0; rs->MoveNext())
            if (recipes::IntOf(rs->Fields(1).Value()) == parentTarget)
                target = recipes::IntOf(rs->Fields(0).Value());
    }
    if (target == 0) {
        ClCategory copy;
        copy.SetDB(m_context.source);
        if (!copy.LoadByID(sourceId))
            throw dao::Error(0,
                QStringLiteral("Die Kategorie \"%1\" konnte nicht gelesen werden.")
                    .arg(category.Description()));
        target = copy.ImportAsNew(m_context.target, parentTarget);
        if (target < 1)
            throw dao::Error(0,
                QStringLiteral("Die Kategorie \"%1\" konnte nicht angelegt werden.")
                    .arg(category.Description()));
    }
    m_categoryMap.insert(sourceId, target);
    return target;
}

qint32 TransferWriter::SaveBook(qint32 sourceBookId)
{
    if (sourceBookId < 1)
        return 0;
    for (const auto &pair : m_bookMap)
        if (pair.first == sourceBookId)
            return pair.second;
    clBook book;
    book.SetDB(m_context.source);
    qint32 target = 0;
    if (book.LoadByID(sourceBookId))
        target = book.ImportUpdate(m_context.target);
    m_bookMap.append({sourceBookId, target});
    return target;
}

qint32 TransferWriter::SaveTool(qint32 sourceToolId)
{
    if (sourceToolId < 1)
        return 0;
    for (const auto &pair : m_toolMap)
        if (pair.first == sourceToolId)
            return pair.second;
    // The utensil is found in the target by one of its names, or copied there; a link to a
    // utensil the source does not have is left out and counted.
    clTool tool;
    tool.SetDB(m_context.source);
    const qint32 target = tool.LoadByID(sourceToolId) ? tool.ImportUpdate(m_context.target) : 0;
    m_toolMap.append({sourceToolId, target});
    return target;
}

qint32 TransferWriter::literatureInTarget(qint32 sourceId)
{
    if (m_literatureMap.contains(sourceId))
        return m_literatureMap.value(sourceId);
    clLiteratur source;
    source.SetDB(m_context.source);
    qint32 target = 0;
    if (source.Loadr(sourceId)) {
        target = source.ImportUpdate(m_context.source, m_context.target, m_addressMap);
        if (target == 0)
            throw dao::Error(0,
                QStringLiteral("Die Quelle \"%1\" konnte nicht übertragen werden: %2")
                    .arg(source.Title(), source.LastError()));
    }
    m_literatureMap.insert(sourceId, target);
    return target;
}

qint32 TransferWriter::yieldUnitInTarget(qint32 sourceId)
{
    if (sourceId < 1)
        return 0;
    if (m_yieldUnitMap.contains(sourceId))
        return m_yieldUnitMap.value(sourceId);
    clsRecipeUnit units;
    const qint32 target = units.ImportUpdate(m_context.source, m_context.target, sourceId);
    m_yieldUnitMap.insert(sourceId, target);
    return target;
}

namespace {

struct UnitNames {
    QString nameD, shortUK, nameUK;
    bool sameGerman(const UnitNames &other) const
    {
        return nameD.compare(other.nameD, Qt::CaseInsensitive) == 0;
    }
    bool sameEnglish(const UnitNames &other) const
    {
        return shortUK.compare(other.shortUK, Qt::CaseInsensitive) == 0
            && nameUK.compare(other.nameUK, Qt::CaseInsensitive) == 0;
    }
};

UnitNames unitNamesOf(dao::Recordset &rs)
{
    return {recipes::TextOf(rs.Fields(QStringLiteral("UnitNameD")).Value()).trimmed(),
        recipes::TextOf(rs.Fields(QStringLiteral("UnitShortUK")).Value()).trimmed(),
        recipes::TextOf(rs.Fields(QStringLiteral("UnitNameUK")).Value()).trimmed()};
}

} // namespace

// Ingredient lines name their unit by its T_UNIT id, and two databases need not number their
// units alike (a unit the cook added, or one the other database lacks): the unit under the same
// id when one of its names agrees, else the target's unit of the same names; a unit the target
// lacks is added there.
qint32 TransferWriter::unitInTarget(qint32 sourceId)
{
    if (sourceId < 1)
        return sourceId;
    if (m_unitMap.contains(sourceId))
        return m_unitMap.value(sourceId);
    qint32 target = sourceId; // a unit the source does not know either stays as it was
    auto from = m_context.source.OpenRecordset(
        QStringLiteral("SELECT * FROM T_UNIT WHERE ID=%1").arg(sourceId), dao::dbOpenSnapshot);
    if (!from->EOF()) {
        const UnitNames names = unitNamesOf(*from);
        qint32 found = 0;
        auto there = m_context.target.OpenRecordset(
            QStringLiteral("SELECT ID, UnitNameD, UnitShortUK, UnitNameUK FROM T_UNIT ORDER BY ID"),
            dao::dbOpenSnapshot, dao::dbReadOnly);
        for (; !there->EOF(); there->MoveNext()) {
            const qint32 id = there->Fields(0).Value().toInt();
            const UnitNames other = unitNamesOf(*there);
            // The unit under the same id stays itself when the cook renamed it in one language.
            if (id == sourceId && (other.sameGerman(names) || other.sameEnglish(names))) {
                found = id;
                break;
            }
            if (found == 0 && other.sameGerman(names) && other.sameEnglish(names))
                found = id;
        }
        there->Close();
        if (found == 0) {
            found = GetNextID(m_context.target, QStringLiteral("T_UNIT"), QStringLiteral("ID"));
            auto into = m_context.target.OpenRecordset(
                QStringLiteral("SELECT * FROM T_UNIT WHERE ID=0"), dao::dbOpenDynaset);
            const std::vector<CopyFailure> failures = CopyRecords(
                *from, *into, false, QStringLiteral("ID"), found, QString(), QVariant());
            into->Close();
            if (!failures.empty())
                throw dao::Error(failures.front().number,
                    QStringLiteral("Die Einheit \"%1\" konnte nicht übertragen werden: %2")
                        .arg(names.nameD, failures.front().description));
            m_unitsAdded = true;
        }
        target = found;
    }
    from->Close();
    m_unitMap.insert(sourceId, target);
    return target;
}

void TransferWriter::translateLineUnits(qint32 targetRecipeId)
{
    QList<QPair<qint32, qint32>> changes; // line number, target unit
    {
        auto rs = m_context.target.OpenRecordset(
            QStringLiteral("SELECT [No], ZutEinh FROM T_REZ_ZUTAT WHERE ID=%1 AND ZutEinh>0")
                .arg(targetRecipeId),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext()) {
            const qint32 unit = rs->Fields(1).Value().toInt();
            const qint32 target = m_unitMap.value(unit, unit);
            if (target != unit)
                changes.append({rs->Fields(0).Value().toInt(), target});
        }
    }
    for (const auto &[no, unit] : std::as_const(changes))
        m_context.target.Execute(
            QStringLiteral("UPDATE T_REZ_ZUTAT SET ZutEinh=%1 WHERE ID=%2 AND [No]=%3")
                .arg(unit)
                .arg(targetRecipeId)
                .arg(no));
}

void TransferWriter::TransferMenu(TransferItem &item)
{
    if (item.Action == TransferAction::IgnoreOlder || item.Action == TransferAction::IgnoreIdentical
        || !item.Menu)
        return;
    ClMenu &menu = *item.Menu;
    // Two source menus found equal to one target menu: the second one is kept as a new menu.
    if (item.Action == TransferAction::Replace && m_replacedMenus.contains(item.TargetID)) {
        m_context.notes << QStringLiteral(
            "Das Menü \"%1\" ersetzt kein zweites Mal dasselbe Menü im Ziel; "
            "es wurde als neues Menü gespeichert.")
                               .arg(item.SourceTitle);
        item.Action = TransferAction::StoreNew;
    }
    QList<qint32> guests;
    if (m_context.p.FlagGuestData) {
        for (qint32 g = menu.GuestCount(); g >= 1; --g) {
            const qint32 source = menu.GuestAddressID(g);
            qint32 target = m_addressMap.value(source, 0);
            if (target == 0) {
                ClAddress address;
                address.SetDB(m_context.source);
                if (source >= 1 && address.GetID(source))
                    target = address.ImportUpdate(m_context.source, m_context.target, m_addressMap);
            }
            if (target >= 1) {
                guests.prepend(target);
                continue;
            }
            m_context.notes << QStringLiteral(
                "Menü \"%1\": Der Gast mit der Adresse %2 konnte nicht "
                "übertragen werden und fehlt im Ziel.")
                                   .arg(item.SourceTitle)
                                   .arg(source);
            menu.setROMode(false);
            menu.GuestDelete(g);
            menu.setROMode(true);
        }
    }
    QStringList courses;
    for (qint32 k = 1; k <= menu.CoursesCount(); ++k) {
        const qint32 recipe = menu.CourseRezID(k);
        qint32 target = 0;
        if (recipe >= 1)
            if (const RecipeDecision *entry = m_decisions.Find(recipe))
                target = entry->Action == TransferAction::IntoDuplicates ? entry->FoundID
                                                                         : entry->TargetID;
        courses << QString::number(target);
    }
    const bool replace = item.Action == TransferAction::Replace;
    const qint32 id = menu.ImportUpdate(m_context.target, qint32(item.Action), courses.join(u','),
        JoinIds(guests), replace ? item.TargetID : 0, replace && !m_context.p.FlagGuestData);
    if (id == 0)
        throw dao::Error(menu.LastError(),
            QStringLiteral("Das Menü \"%1\" konnte nicht gespeichert werden: %2")
                .arg(item.SourceTitle, menu.LastErrorText()));
    item.TargetID = id;
    item.Transferred = true;
    if (replace)
        m_replacedMenus.append(id);
}

void TransferWriter::writeForeignRecipes(const Progress &progress)
{
    ForeignRecipeImport foreign(m_context.source, m_context.target);
    foreign.Begin();
    QStringList refused;
    // Each recipe is its own transaction, nested in a batch: one commit per recipe made the
    // journal writes cost more than the recipes. A refused recipe rolls back only its own part.
    constexpr size_t batchSize = 200;
    std::optional<dao::Transaction> batch;
    try {
        for (size_t i = 0; i < m_decisions.size(); ++i) {
            if (!progress(qint32(i + 1)))
                break;
            if (batch && i % batchSize == 0) {
                batch->Commit();
                batch.reset();
            }
            if (!batch)
                batch.emplace(m_context.target);
            RecipeDecision &entry = m_decisions[i];
            if (entry.Action == TransferAction::IgnoreOlder
                || entry.Action == TransferAction::IgnoreIdentical)
                continue;
            std::unique_ptr<ClRecipe> recipe = foreign.ImportForeignRecipe(entry.SourceID);
            if (!recipe)
                continue;
            TransferItem item;
            entry.Into(item);
            QString reason;
            const qint32 id = foreign.SaveTransferredRecipe(*recipe, item, m_context.p.KochbuchID,
                m_context.p.QuellenFlag, m_context.hasIdMarks, reason);
            if (id < 1) {
                const QString title = recipe->TitleMenuCard().isEmpty()
                    ? QStringLiteral("(Code %1)").arg(entry.SourceID)
                    : recipe->TitleMenuCard();
                refused << QStringLiteral("\"%1\": %2").arg(title, reason);
                WriteErrorLog({0, QStringLiteral("\"%1\": %2").arg(title, reason),
                    QStringLiteral("FrmDBTransfer.SaveTransferredRecipe")});
                continue;
            }
            entry.TargetID = id;
            entry.Transferred = true;
            m_written.append(id);
        }
    } catch (...) {
        // What was written before the failure stays written, as the result list says.
        if (batch)
            batch->Commit();
        throw;
    }
    if (batch)
        batch->Commit();
    if (!refused.isEmpty())
        m_context.notes
            << QStringLiteral("%1 Rezepte konnten nicht gespeichert werden:").arg(refused.size())
            << refused;
    m_context.notes << foreign.Notes();
}

} // namespace exchange
