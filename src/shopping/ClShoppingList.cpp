#include "shopping/ClShoppingList.h"

#include "common/AppContext.h"
#include "common/ErrorHandler.h"
#include "common/FillSink.h"
#include "database/ClFingerprint.h"
#include "database/IdMarks.h"
#include "database/WorkDatabase.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Dao.h"
#include "platform/dao/Transaction.h"
#include "recipes/ClIngredient.h"
#include "recipes/ClRecipe.h"
#include "recipes/ClUnit.h"
#include "recipes/RecordValues.h"
#include "recipes/clsRecipeUnit.h"

#include <cmath>

namespace {

const QString kSeparatorUnit = QStringLiteral("-----");
// Column sizes of the tables; a longer text would refuse the whole save.
constexpr int kTitleSize = 128;
constexpr int kTextSize = 255;
constexpr int kKeySize = 16;
constexpr int kShortSize = 32;

// The yield units of the database, read-only.
std::unique_ptr<clsRecipeUnit> yieldUnits(dao::Database &db)
{
    auto units = std::make_unique<clsRecipeUnit>();
    units->Init(db, false);
    units->setReadOnly(true);
    return units;
}

// A line without an amount whose text starts with one ("2-3 Zwiebeln", "1 - 2 EL Öl", or a
// number the import could not read) still names what the cook must buy. A number joined to a
// word by a dash ("7-Kräuter-Salz") is part of a name.
bool textStartsWithAmount(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || !trimmed.front().isNumber())
        return false;
    qsizetype i = 1;
    while (i < trimmed.size()
        && (trimmed[i].isNumber() || trimmed[i] == u'.' || trimmed[i] == u','
            || trimmed[i] == u'/'))
        ++i;
    if (i == trimmed.size() || (trimmed[i] != u'-' && trimmed[i] != QChar(0x2013)))
        return true;
    const QString after = trimmed.mid(i + 1).trimmed();
    return !after.isEmpty() && after.front().isNumber();
}

std::unique_ptr<ClIngredient> copyOf(const ClIngredient &source)
{
    auto line = std::make_unique<ClIngredient>();
    line->Copy2Me(source, false);
    return line;
}

} // namespace

ClShoppingList::ClShoppingList()
{
    Void();
}

ClShoppingList::~ClShoppingList() = default;

void ClShoppingList::SetDB(dao::Database &db)
{
    m_db = &db;
}

dao::Database *ClShoppingList::UsedDatabase() const
{
    return m_db ? m_db : database::WorkDatabase();
}

dao::Database &ClShoppingList::db() const
{
    dao::Database *used = UsedDatabase();
    if (!used)
        throw dao::Error(3420, QStringLiteral("Es ist keine Datenbank geöffnet."));
    return *used;
}

void ClShoppingList::Void()
{
    m_id = kNeverStored;
    m_parts.clear();
    m_lines.clear();
    m_nextNum = 1;
    m_handOverNum = -1;
    m_date = Clock::Now();
    m_changed = false;
}

void ClShoppingList::setDescription(const QString &text)
{
    if (text == m_description)
        return;
    m_description = text;
    m_changed = true;
}

// ---- parts ----

ClRecipe *ClShoppingList::Recipe(qint32 index)
{
    return index >= 1 && index <= RecipeCount() ? m_parts[size_t(index - 1)].Recipe.get() : nullptr;
}

QString ClShoppingList::RecipeTitle(qint32 index) const
{
    return index >= 1 && index <= RecipeCount() ? m_parts[size_t(index - 1)].Title : QString();
}

Currency ClShoppingList::RecipeYield(qint32 index) const
{
    return index >= 1 && index <= RecipeCount() ? m_parts[size_t(index - 1)].UnitNum : Currency();
}

void ClShoppingList::setRecipeYield(qint32 index, Currency yield)
{
    if (index < 1 || index > RecipeCount())
        return;
    ShoppingListPart &part = m_parts[size_t(index - 1)];
    if (part.UnitNum == yield)
        return;
    part.UnitNum = yield;
    m_changed = true;
}

QString ClShoppingList::RecipeUnitName(qint32 index) const
{
    return index >= 1 && index <= RecipeCount() ? m_parts[size_t(index - 1)].UnitName : QString();
}

qint32 ClShoppingList::RecipeUnitType(qint32 index) const
{
    return index >= 1 && index <= RecipeCount() ? m_parts[size_t(index - 1)].Unit : 0;
}

qint32 ClShoppingList::RecipeID(qint32 index) const
{
    return index >= 1 && index <= RecipeCount() ? m_parts[size_t(index - 1)].RecipeID : 0;
}

bool ClShoppingList::RecipeLoaded(qint32 index) const
{
    return index >= 1 && index <= RecipeCount() && m_parts[size_t(index - 1)].Loaded;
}

void ClShoppingList::SetRecipeUnitType(qint32 index, const QString &text)
{
    if (index < 1 || index > RecipeCount())
        return;
    ShoppingListPart &part = m_parts[size_t(index - 1)];
    auto units = yieldUnits(db());
    bool numeric = false;
    const double number = text.trimmed().toDouble(&numeric);
    if (numeric) {
        const qint32 found = units->IndexOfID(qint32(std::nearbyint(number)));
        if (found >= 1 && units->id(found) != part.Unit) {
            part.Unit = units->id(found);
            part.UnitName = units->UnitNameD(found);
            m_changed = true;
        }
        return;
    }
    if (text == part.UnitName)
        return;
    const qint32 found = units->SearchName(text);
    const qint32 unitId = found >= 1 ? units->id(found) : -1;
    if (unitId != part.Unit) {
        part.Unit = unitId;
        part.UnitName = text;
        m_changed = true;
    }
}

qint32 ClShoppingList::partIndexOfNum(qint32 num) const
{
    if (num <= 0)
        return 0;
    for (size_t i = 0; i < m_parts.size(); ++i)
        if (m_parts[i].Num == num)
            return qint32(i + 1);
    return 0;
}

qint32 ClShoppingList::RecipeAdd(qint32 recipeId, Currency wantedYield, const QString &suffix,
    bool linesOff, const QString &title)
{
    m_shortfall = Shortfall {};
    QList<qint32> chain;
    return addPart(recipeId, wantedYield, suffix, linesOff, title, chain);
}

qint32 ClShoppingList::addPart(qint32 recipeId, Currency wantedYield, const QString &suffix,
    bool linesOff, const QString &title, QList<qint32> &chain)
{
    if (RecipeCount() >= kMaxParts)
        return 0;
    ShoppingListPart part;
    part.Num = m_nextNum++;
    part.Recipe = std::make_unique<ClRecipe>();
    part.Recipe->SetDB(db());
    part.RecipeID = recipeId;
    if (!part.Recipe->LoadByID(recipeId, 1, true)) {
        part.Recipe = std::make_unique<ClRecipe>();
        part.Recipe->SetDB(db());
        part.Recipe->SetTempOnly();
        part.Title = title;
    } else {
        part.Recipe->SetTempOnly();
        part.Loaded = true;
        part.Title = part.Recipe->Title();
        part.UnitNum = Currency(part.Recipe->Yield());
        part.UnitName = part.Recipe->YieldUnitText();
        part.Unit = part.Recipe->YieldUnitIndex();
    }
    if (!suffix.isEmpty())
        part.Title += QStringLiteral(" (") + suffix + u')';
    const QString finishedTitle = part.Title;
    const qint32 num = part.Num;
    const bool loaded = part.Loaded;
    m_parts.push_back(std::move(part));
    const qint32 index = RecipeCount();
    m_changed = true;
    // The lines come as the recipe has them and are then scaled by the exact ratio of the
    // yields, as rescaling a part does (3 EL for 6 are 4 EL for 8), without the kitchen
    // rounding of the recipe's own scaling: the list adds up what the recipes need, and a part
    // scaled back gives its amounts again.
    const qint32 wanted
        = wantedYield > Currency() ? qint32(std::nearbyint(wantedYield.toDouble())) : 0;
    if (linesOff || !loaded) {
        if (loaded && wanted > 0)
            RescalePart(index, Currency(wanted));
        return index;
    }

    // A recipe inside its own sub-recipes would fill the list: it stands once.
    chain.append(recipeId);
    ClRecipe &recipe = *m_parts.back().Recipe;
    const qint32 count = recipe.IngredCount();
    for (qint32 k = 1; k <= count; ++k) {
        ClIngredient *line = recipe.Ingredient(k);
        if (!line || line->IsTrenner())
            continue;
        // Taken as it stands (no amount to scale or sum) when its text carries the amount.
        const bool amountInText
            = line->Menge() == Currency() && textStartsWithAmount(line->Ingredient());
        if (!amountInText && (line->Menge() == Currency() || line->MengeTxt().isEmpty()))
            continue;
        if (appendLine(*line, num) < 0)
            ++m_shortfall.lines;
        else
            m_lines.back().line->setRezID(recipeId);
        if (!line->IsRecipe())
            continue;
        const qint32 subId = line->IsRecipeID();
        if (subId <= 0 || chain.contains(subId))
            continue;
        if (RecipeCount() >= kMaxParts) {
            m_shortfall.parts << line->Ingredient();
            continue;
        }
        addPart(subId, Currency(), finishedTitle, false, QString(), chain);
    }
    chain.removeLast();
    if (wanted > 0)
        RescalePart(index, Currency(wanted));
    return index;
}

void ClShoppingList::RecipeDelete(qint32 index)
{
    if (index < 1 || index > RecipeCount())
        return;
    const qint32 num = m_parts[size_t(index - 1)].Num;
    std::erase_if(m_lines, [num](const Line &l) { return l.part == num; });
    m_parts.erase(m_parts.begin() + (index - 1));
    m_changed = true;
}

void ClShoppingList::FillRecipes(fill::ListSink &box, qint32 preselect, qint32 select) const
{
    if (preselect < 0) {
        const int current = box.selectedIndex();
        preselect = current >= 0 ? box.itemData(current) : 0;
    }
    box.clear();
    const int manual = box.addItem(QStringLiteral("Manuelle Erfassung"), 0);
    int chosen = preselect == 0 ? manual : -1;
    for (const ShoppingListPart &part : m_parts) {
        const int at = box.addItem(part.Title, part.RecipeID);
        if ((select > 0 && select == part.RecipeID) || (select < 0 && preselect == part.RecipeID))
            chosen = at;
    }
    if (chosen >= 0)
        box.setSelectedIndex(chosen);
}

// ---- lines ----

ClIngredient *ClShoppingList::Ingred(qint32 index)
{
    return index >= 1 && index <= IngredCount() ? m_lines[size_t(index - 1)].line.get() : nullptr;
}

qint32 ClShoppingList::appendLine(const ClIngredient &line, qint32 partNum)
{
    if (IngredCount() >= kMaxLines)
        return -1;
    auto copy = copyOf(line);
    if (m_db)
        copy->SetDB(*m_db);
    m_lines.push_back({std::move(copy), partNum});
    return IngredCount();
}

qint32 ClShoppingList::IngredAdd(const ClIngredient &line)
{
    // A line that names a recipe belongs to the first part of that recipe.
    qint32 num = 0;
    for (const ShoppingListPart &part : m_parts)
        if (line.RezID() != 0 && part.RecipeID == line.RezID()) {
            num = part.Num;
            break;
        }
    return appendLine(line, num);
}

qint32 ClShoppingList::IngredAddToPart(const ClIngredient &line, qint32 partIndex)
{
    const qint32 num
        = partIndex >= 1 && partIndex <= RecipeCount() ? m_parts[size_t(partIndex - 1)].Num : 0;
    const qint32 at = appendLine(line, num);
    if (at > 0)
        m_lines.back().line->setRezID(num ? m_parts[size_t(partIndex - 1)].RecipeID : 0);
    return at;
}

void ClShoppingList::IngredDel(qint32 index)
{
    if (index < 1 || index > IngredCount())
        return;
    m_lines.erase(m_lines.begin() + (index - 1));
    m_changed = true;
}

qint32 ClShoppingList::LinePart(qint32 lineIndex) const
{
    return lineIndex >= 1 && lineIndex <= IngredCount()
        ? partIndexOfNum(m_lines[size_t(lineIndex - 1)].part)
        : 0;
}

// ---- editing hand-over ----

std::unique_ptr<ClRecipe> ClShoppingList::TransferRecipe2Edit(qint32 partIndex)
{
    const qint32 num
        = partIndex >= 1 && partIndex <= RecipeCount() ? m_parts[size_t(partIndex - 1)].Num : 0;
    m_handOverNum = num;
    auto recipe = std::make_unique<ClRecipe>();
    if (m_db)
        recipe->SetDB(*m_db);
    recipe->SetTempOnly();
    for (const Line &l : m_lines)
        if (l.part == num)
            recipe->IngredAdd(*l.line, 0);
    return recipe;
}

bool ClShoppingList::TransferEdit2List(ClRecipe &edited)
{
    m_shortfall = Shortfall {};
    if (m_handOverNum < 0)
        return false;
    const qint32 num = m_handOverNum;
    const qint32 partIndex = partIndexOfNum(num);
    if (num != 0 && partIndex == 0)
        return false; // the part was removed meanwhile
    const qint32 recipeId = partIndex ? RecipeID(partIndex) : 0;
    const qint32 count = edited.IngredCount();
    qint32 next = 1;
    for (size_t i = 0; i < m_lines.size();) {
        if (m_lines[i].part != num) {
            ++i;
            continue;
        }
        if (next <= count) {
            m_lines[i].line->Copy2Me(*edited.Ingredient(next++), false);
            m_lines[i].line->setRezID(recipeId);
            ++i;
        } else {
            m_lines.erase(m_lines.begin() + qsizetype(i));
        }
    }
    for (; next <= count; ++next) {
        if (appendLine(*edited.Ingredient(next), num) < 0)
            ++m_shortfall.lines;
        else
            m_lines.back().line->setRezID(recipeId);
    }
    // The hand-over stays open: the recipe window may write the lines back again.
    m_changed = true;
    return true;
}

void ClShoppingList::RescalePart(qint32 index, Currency newYield)
{
    if (index < 1 || index > RecipeCount() || newYield <= Currency())
        return;
    ShoppingListPart &part = m_parts[size_t(index - 1)];
    const Currency oldYield = part.UnitNum;
    if (oldYield == newYield || oldYield == Currency())
        return;
    // The exact ratio of the two yields: scaling to 2,5 and back gives the amounts again.
    const double ratio = newYield.toDouble() / oldYield.toDouble();
    ClUnit *units = GlobalUnits();
    for (Line &l : m_lines) {
        if (l.part != part.Num || l.line->IsTrenner())
            continue;
        const qint32 p = l.line->EinheitPtr();
        if (units && p > 0 && p <= units->Count() && units->Unscaled(p))
            continue;
        l.line->setOrgMeasurement(
            Currency::fromDouble(l.line->OrgMeasurement().toDouble() * ratio));
        l.line->setMenge(Currency::fromDouble(l.line->Menge().toDouble() * ratio));
    }
    part.UnitNum = newYield;
    m_changed = true;
}

// ---- storage ----

bool ClShoppingList::LoadByID(qint32 id)
{
    dao::Database &database = db();
    auto rs = database.OpenRecordset(
        QStringLiteral("SELECT Owner,Bezeichnung,Datum FROM T_SHOPPING_KOPF WHERE ID=%1").arg(id),
        dao::dbOpenSnapshot);
    if (rs->EOF()) {
        m_changed = false;
        return false;
    }
    const QVariant date = rs->Fields(QStringLiteral("Datum")).Value();
    const QString description = recipes::TextOf(rs->Fields(QStringLiteral("Bezeichnung")).Value());
    rs->Close();
    Void();
    m_id = id;
    if (!date.isNull() && date.toDateTime().isValid())
        m_date = date.toDateTime();
    m_description = description;
    // Parts and lines are read at once, so a read error shows when the list is opened.
    readParts(database);
    readLines(database);
    m_changed = false;
    return true;
}

void ClShoppingList::readParts(dao::Database &database)
{
    auto rs = database.OpenRecordset(
        QStringLiteral("SELECT * FROM T_SHOPPING_PART WHERE ID=%1 ORDER BY Num").arg(m_id),
        dao::dbOpenSnapshot);
    std::unique_ptr<clsRecipeUnit> units;
    for (; !rs->EOF() && RecipeCount() < kMaxParts; rs->MoveNext()) {
        const qint32 recipeId = recipes::IntOf(rs->Fields(QStringLiteral("BaseRecipeID")).Value());
        if (recipeId == 0)
            continue;
        ShoppingListPart part;
        part.RecipeID = recipeId;
        part.Unit = recipes::IntOf(rs->Fields(QStringLiteral("Unit")).Value());
        part.UnitNum = recipes::CurrencyOf(rs->Fields(QStringLiteral("UnitNum")).Value());
        part.Num = recipes::IntOf(rs->Fields(QStringLiteral("Num")).Value());
        const QString stored = recipes::TextOf(rs->Fields(QStringLiteral("RezName")).Value());
        part.Recipe = std::make_unique<ClRecipe>();
        part.Recipe->SetDB(database);
        if (part.Recipe->LoadByID(recipeId, 1, true)) {
            part.Recipe->SetTempOnly();
            part.Loaded = true;
            // The current title, but a sub-recipe keeps the suffix naming its parent.
            const QString current = part.Recipe->Title();
            part.Title = stored.startsWith(current + QStringLiteral(" (")) && stored.endsWith(u')')
                ? stored
                : current;
            part.UnitName = part.Recipe->YieldUnitText();
            part.Unit = part.Recipe->YieldUnitIndex();
        } else {
            part.Recipe = std::make_unique<ClRecipe>();
            part.Recipe->SetDB(database);
            part.Recipe->SetTempOnly();
            part.Title = stored;
            if (!units)
                units = yieldUnits(database);
            const qint32 found = units->IndexOfID(part.Unit);
            part.UnitName = found >= 1 ? units->UnitNameD(found) : QString();
        }
        m_nextNum = qMax(m_nextNum, part.Num + 1);
        m_parts.push_back(std::move(part));
    }
}

void ClShoppingList::readLines(dao::Database &database)
{
    auto rs = database.OpenRecordset(
        QStringLiteral("SELECT * FROM T_SHOPPING_DETAIL WHERE ID=%1 ORDER BY No").arg(m_id),
        dao::dbOpenSnapshot);
    dao::Field *partField = rs->Fields().find(QStringLiteral("ZutPart"));
    dao::Field *recipeFlag = rs->Fields().find(QStringLiteral("ZutRezept"));
    for (; !rs->EOF() && IngredCount() < kMaxLines; rs->MoveNext()) {
        auto line = std::make_unique<ClIngredient>();
        line->SetDB(database);
        // A recipe line keeps its recipe id in ZutBLSID; without the flag it is a food key.
        const QString key = recipes::TextOf(rs->Fields(QStringLiteral("ZutBLSID")).Value());
        bool isNumber = false;
        const qint32 subId = key.trimmed().toInt(&isNumber);
        if (recipeFlag && recipeFlag->Value().toBool() && isNumber && subId > 0)
            line->setIsRecipeID(subId);
        else
            line->setBLSid(key);
        line->setIngredient(recipes::TextOf(rs->Fields(QStringLiteral("ZutText")).Value()));
        // ZutAnz holds the amount as it was shown. The unit comes first, so a unit shown in
        // another one (cups as millilitres) shows that amount again instead of converting the
        // millilitres a second time.
        const qint32 unit = recipes::IntOf(rs->Fields(QStringLiteral("ZutEinh")).Value());
        line->setEinheitPtr(unit);
        line->setShownMenge(recipes::CurrencyOf(rs->Fields(QStringLiteral("ZutAnz")).Value()));
        const qint32 recipeId = recipes::IntOf(rs->Fields(QStringLiteral("ZutRecipe")).Value());
        // The part the line was saved with; else the first part of its recipe.
        qint32 partIndex = 0;
        if (recipeId != 0) {
            const qint32 savedPart = partField ? recipes::IntOf(partField->Value()) : 0;
            const qint32 byNum = partIndexOfNum(savedPart);
            if (byNum && RecipeID(byNum) == recipeId)
                partIndex = byNum;
            for (qint32 p = 1; p <= RecipeCount() && !partIndex; ++p)
                if (RecipeID(p) == recipeId)
                    partIndex = p;
        }
        line->setRezID(partIndex ? recipeId : 0);
        if (unit == -1
            && recipes::TextOf(rs->Fields(QStringLiteral("ZutEinhText")).Value()) == kSeparatorUnit)
            line->setTrennzeile(line->Ingredient());
        m_lines.push_back({std::move(line), partIndex ? m_parts[size_t(partIndex - 1)].Num : 0});
    }
}

qint32 ClShoppingList::Save()
{
    if (!m_changed)
        return 0;
    dao::Database &database = db();
    const QDateTime now = Clock::Now();
    qint32 listId = m_id;
    {
        dao::Transaction transaction(database);
        if (listId < 1)
            listId = database::NextUnusedID(
                database, QStringLiteral("T_SHOPPING_KOPF"), QStringLiteral("ID"));
        writeRows(database, listId, now);
        transaction.Commit();
    }
    if (m_id < 1)
        m_date = now;
    m_id = listId;
    m_changed = false;
    return m_id;
}

void ClShoppingList::writeRows(dao::Database &database, qint32 listId, const QDateTime &now)
{
    for (const char *table : {"T_SHOPPING_PART", "T_SHOPPING_DETAIL"})
        database.Execute(QStringLiteral("DELETE FROM %1 WHERE ID=%2")
                             .arg(QString::fromLatin1(table))
                             .arg(listId),
            dao::dbFailOnError);
    {
        auto rs = database.OpenRecordset(
            QStringLiteral("SELECT * FROM T_SHOPPING_KOPF WHERE ID=%1").arg(listId),
            dao::dbOpenDynaset);
        if (rs->EOF()) {
            // Also a stored list whose header another program removed meanwhile.
            rs->AddNew();
            rs->Fields(QStringLiteral("ID")).setValue(listId);
        } else {
            rs->Edit();
        }
        rs->Fields(QStringLiteral("Owner")).setValue(appContext().WindowsUserName.left(64));
        rs->Fields(QStringLiteral("Datum")).setValue(now);
        rs->Fields(QStringLiteral("Bezeichnung")).setValue(m_description.left(kTitleSize));
        rs->Update();
    }

    std::unique_ptr<clsRecipeUnit> units;
    std::vector<qint32> storedNum(m_parts.size(), 0);
    {
        auto rs = database.OpenRecordset(
            QStringLiteral("SELECT * FROM T_SHOPPING_PART WHERE ID=%1").arg(listId),
            dao::dbOpenDynaset);
        for (size_t k = 0; k < m_parts.size(); ++k) {
            const ShoppingListPart &part = m_parts[k];
            // A recipe of another database (negative id) is kept with its title and yield.
            if (part.RecipeID == 0)
                continue;
            storedNum[k] = qint32(k + 1);
            rs->AddNew();
            dao::Fields &f = rs->Fields();
            f(QStringLiteral("ID")).setValue(listId);
            f(QStringLiteral("Num")).setValue(qint32(k + 1));
            f(QStringLiteral("RezName")).setValue(part.Title.left(kTitleSize));
            f(QStringLiteral("BaseRecipeID")).setValue(part.RecipeID);
            f(QStringLiteral("UnitNum")).setValue(part.UnitNum.toDouble());
            if (part.Loaded) {
                f(QStringLiteral("Unit")).setValue(part.Unit);
            } else {
                if (!units)
                    units = yieldUnits(database);
                const qint32 found = units->SearchName(part.UnitName);
                if (found >= 1)
                    f(QStringLiteral("Unit")).setValue(units->id(found));
            }
            rs->Update();
        }
    }

    auto rs = database.OpenRecordset(
        QStringLiteral("SELECT * FROM T_SHOPPING_DETAIL WHERE ID=%1").arg(listId),
        dao::dbOpenDynaset);
    const bool partColumn = rs->Fields().find(QStringLiteral("ZutPart")) != nullptr;
    const bool recipeColumn = rs->Fields().find(QStringLiteral("ZutRezept")) != nullptr;
    for (size_t k = 0; k < m_lines.size(); ++k) {
        ClIngredient &line = *m_lines[k].line;
        const qint32 partIndex = partIndexOfNum(m_lines[k].part);
        rs->AddNew();
        dao::Fields &f = rs->Fields();
        f(QStringLiteral("ID")).setValue(listId);
        f(QStringLiteral("No")).setValue(qint32(k + 1));
        f(QStringLiteral("ZutBLSID")).setValue(line.BLSid().left(kKeySize));
        f(QStringLiteral("ZutText")).setValue(line.Ingredient().left(kTextSize));
        f(QStringLiteral("ZutAnz")).setValue(line.Menge().toDouble());
        f(QStringLiteral("ZutEinh")).setValue(line.IsTrenner() ? -1 : line.EinheitPtr());
        f(QStringLiteral("ZutEinhText"))
            .setValue(line.IsTrenner() ? kSeparatorUnit : line.EinheitTxt().left(kShortSize));
        f(QStringLiteral("ZutAnzText")).setValue(line.MengeTxt().left(kShortSize));
        f(QStringLiteral("ZutRecipe")).setValue(partIndex ? line.RezID() : 0);
        if (partColumn)
            f(QStringLiteral("ZutPart")).setValue(partIndex ? storedNum[size_t(partIndex - 1)] : 0);
        if (recipeColumn)
            f(QStringLiteral("ZutRezept")).setValue(line.IsRecipeID() > 0);
        rs->Update();
    }
}

bool ClShoppingList::Delete()
{
    if (m_id <= 0)
        return false;
    dao::Database &database = db();
    {
        dao::Transaction transaction(database);
        for (const char *table : {"T_SHOPPING_KOPF", "T_SHOPPING_PART", "T_SHOPPING_DETAIL"})
            database.Execute(QStringLiteral("DELETE FROM %1 WHERE ID=%2")
                                 .arg(QString::fromLatin1(table))
                                 .arg(m_id),
                dao::dbFailOnError);
        transaction.Commit();
    }
    Void();
    return true;
}

void ClShoppingList::FillList(fill::ListSink &box, qint32 selectId) const
{
    box.clear();
    const int fresh = box.addItem(QStringLiteral("Neue ungespeicherte Einkaufsliste"), 0);
    if (selectId == 0)
        box.setSelectedIndex(fresh);
    std::unique_ptr<dao::Recordset> rs;
    try {
        rs = db().OpenRecordset(QStringLiteral("SELECT ID,Bezeichnung,Datum FROM T_SHOPPING_KOPF"),
            dao::dbOpenSnapshot);
    } catch (const dao::Error &e) {
        // No table to read: only the new list is offered, and the log keeps why.
        WriteErrorLog(ErrorInfo {e.number(), e.description(), QStringLiteral("FillList")});
        return;
    }
    for (; !rs->EOF(); rs->MoveNext()) {
        const qint32 id = recipes::IntOf(rs->Fields(0).Value());
        const QVariant date = rs->Fields(2).Value();
        const int at = box.addItem(recipes::TextOf(rs->Fields(1).Value()) + QStringLiteral(" [")
                + (date.isNull() ? QString() : ClFingerprint::GeneralDateText(date.toDateTime()))
                + u']',
            id);
        if (id == selectId)
            box.setSelectedIndex(at);
    }
}
