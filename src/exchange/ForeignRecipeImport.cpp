#include "exchange/ForeignRecipeImport.h"

#include "categories/ClCategory.h"
#include "common/ResText.h"
#include "database/IdMarks.h"
#include "database/WorkDatabase.h"
#include "editor/EditorHooks.h"
#include "exchange/TransferRun.h"
#include "platform/dao/Dao.h"
#include "platform/dao/Transaction.h"
#include "platform/richtext/Rtf.h"
#include "recipes/ClIngredient.h"
#include "recipes/ClRecipe.h"
#include "recipes/ClUnit.h"
#include "recipes/RecordValues.h"
#include "recipes/clsRecipeUnit.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <cmath>

namespace exchange {

namespace {

constexpr qint32 kRecipeType = 2300;
constexpr qint32 kHeadingType = 8300;

// Whole number, a half going to the even neighbour.
qint32 roundEven(Currency value)
{
    return qint32(std::nearbyint(value.toDouble()));
}

bool factorsOne(ClUnit &units, qint32 i)
{
    return units.US2DFactor(i) == Currency(1) && units.UK2DFactor(i) == Currency(1);
}

// A line break at or after from: its position and length, -1 when there is none.
qsizetype lineBreakAt(const QString &text, qsizetype from, qsizetype &length)
{
    const qsizetype n = text.indexOf(u'\n', from);
    if (n < 0)
        return -1;
    if (n > from && text.at(n - 1) == u'\r') {
        length = 2;
        return n - 1;
    }
    length = 1;
    return n;
}

// A list of hundreds would make the end message taller than the screen, its OK button out of
// reach: the first ones and how many more.
QString shortList(const QStringList &items, const QString &separator)
{
    constexpr qsizetype shown = 10;
    if (items.size() <= shown)
        return items.join(separator);
    return items.first(shown).join(separator)
        + QStringLiteral(" und %1 weitere").arg(items.size() - shown);
}

} // namespace

ForeignRecipeImport::ForeignRecipeImport(dao::Database &source, dao::Database &target)
    : m_source(source)
    , m_target(target)
{
}

ForeignRecipeImport::~ForeignRecipeImport() = default;

void ForeignRecipeImport::Begin()
{
    m_units.clear();
    m_categoryMap.clear();
    m_targetCategories.clear();
    m_targetCategoriesRead = false;
    m_unknownYieldUnits.clear();
    m_wastage.clear();
    m_noPortion.clear();
    m_negative.clear();
    m_lostUnits.clear();
    m_cuts.clear();
    m_lineTextSize = m_processingSize = m_titleSize = m_menuCardSize = 0;
    try {
        const auto shape = m_target.OpenRecordset(
            QStringLiteral("T_REZ_ZUTAT"), dao::dbOpenDynaset, dao::dbAppendOnly);
        m_lineTextSize = shape->Fields(QStringLiteral("ZutText")).Size();
        m_processingSize = shape->Fields(QStringLiteral("ZutVerarbeitung")).Size();
        const auto head = m_target.OpenRecordset(
            QStringLiteral("T_REZ_KOPF"), dao::dbOpenDynaset, dao::dbAppendOnly);
        m_titleSize = head->Fields(QStringLiteral("RezTitle")).Size();
        m_menuCardSize = head->Fields(QStringLiteral("RezMenuCard")).Size();
    } catch (const dao::Error &) {
        // Without the sizes no cut is named; the texts are stored as before.
    }
    auto rs = m_source.OpenRecordset(
        QStringLiteral("SELECT Code,UnitName,UnitShort,Type FROM UNIT ORDER BY Code"),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    for (; !rs->EOF(); rs->MoveNext()) {
        ForeignUnit unit;
        unit.Code = recipes::IntOf(rs->Fields(0).Value());
        unit.LongName = TransferRun::Segment(recipes::TextOf(rs->Fields(1).Value()), 2);
        unit.ShortName = TransferRun::Segment(recipes::TextOf(rs->Fields(2).Value()), 2);
        unit.Type = recipes::IntOf(rs->Fields(3).Value());
        m_units.append(unit);
    }
    m_yieldUnits = std::make_unique<clsRecipeUnit>();
    m_yieldUnits->Init(m_target, false);
    m_yieldUnits->setReadOnly(false);
}

QString ForeignRecipeImport::YieldUnitText(qint32 portionUnit)
{
    switch (portionUnit) {
    case 1:
        return QStringLiteral("Person(en)");
    case 3:
        return QStringLiteral("Kilogramm");
    case 4:
        return QStringLiteral("Liter");
    case 5:
        return QStringLiteral("Portion(en)");
    default:
        return QString();
    }
}

qint32 ForeignRecipeImport::CMGetUnit(qint32 code, bool yieldFlag) const
{
    if (code == 0)
        return 0;
    QString name;
    QString ownName; // a replaced line unit's own name
    if (yieldFlag) {
        switch (code) {
        case 1:
        case 5:
            name = QStringLiteral("STÜCK");
            break;
        case 3:
            name = QStringLiteral("KILOGRAMM");
            break;
        case 4:
            name = QStringLiteral("LITER");
            break;
        default:
            break;
        }
    } else {
        for (const ForeignUnit &unit : m_units)
            if (unit.Code == code) {
                name = unit.LongName.toUpper();
                break;
            }
        static const QHash<QString, QString> replacements {
            {QStringLiteral("PACKET"), QStringLiteral("PACKUNG")},
            {QStringLiteral("MAL"), QStringLiteral("STÜCK")},
            {QStringLiteral("FLASCHE"), QStringLiteral("PACKUNG")},
            {QStringLiteral("BOÎTE"), QStringLiteral("PACKUNG")},
            {QStringLiteral("PALETTE"), QStringLiteral("KARTON/BECHER")},
        };
        ownName = name;
        name = replacements.value(name, name);
    }
    ClUnit *units = GlobalUnits();
    if (!units)
        return 1;
    const qint32 count = units->Count();
    const auto find = [&](const QString &wanted) {
        for (qint32 i = 1; i <= count; ++i)
            if (units->UnitLongD(i).toUpper() == wanted && factorsOne(*units, i))
                return i;
        return count + 1;
    };
    qint32 index = find(name);
    // A database without the replacement ("Packung") may well have the unit itself ("Flasche").
    if (index > count && !ownName.isEmpty() && ownName != name)
        index = find(ownName);
    return index;
}

QString ForeignRecipeImport::TextToRtf(const QString &text)
{
    QTextDocument doc;
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    doc.setDefaultFont(font);
    QTextCursor cursor(&doc);
    QTextCharFormat chars;
    chars.setFontFamilies({QStringLiteral("Arial")});
    chars.setFontPointSize(10);
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList lines = plain.split(u'\n');
    QTextList *bullets = nullptr;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        const bool bullet = line.startsWith(u'-');
        if (bullet) {
            line.remove(0, 1);
            if (line.startsWith(u' '))
                line.remove(0, 1);
        }
        QTextBlockFormat block;
        if (i == 0)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block, chars);
        cursor.setBlockCharFormat(chars);
        if (bullet) {
            if (bullets) {
                bullets->add(cursor.block());
            } else {
                QTextListFormat list;
                list.setStyle(QTextListFormat::ListDisc);
                // 255 twips
                list.setIndent(1);
                bullets = cursor.createList(list);
            }
        } else {
            bullets = nullptr;
        }
        cursor.insertText(line, chars);
    }
    return richtext::WriteRtf(&doc);
}

void ForeignRecipeImport::SplitNote(const QString &note, QString &preparation, QString &notes)
{
    preparation = note;
    notes.clear();
    static const QString keyword = QStringLiteral("BEMERKUNG");
    // Searched in the text itself: upper-casing changes lengths ("ß" becomes "SS").
    const qsizetype p = note.indexOf(keyword, 0, Qt::CaseInsensitive);
    if (p < 0)
        return;
    qsizetype length = 0;
    const qsizetype brk = lineBreakAt(note, p, length);
    // What follows the word on its own line ("Bemerkungen: scharf") is a note as well.
    qsizetype from = p + keyword.size();
    while (from < note.size() && note.at(from).isLetter())
        ++from;
    QString onLine = brk >= 0 ? note.mid(from, brk - from) : note.mid(from);
    while (!onLine.isEmpty() && (onLine.front().isSpace() || onLine.front() == u':'))
        onLine.remove(0, 1);
    onLine = onLine.trimmed();
    if (brk < 0)
        notes = onLine;
    else if (onLine.isEmpty())
        notes = note.mid(brk + length);
    else
        notes = onLine + note.mid(brk, length) + note.mid(brk + length);
    // Everything before the keyword, less the line break in front of it.
    preparation = note.left(p);
    if (preparation.endsWith(u'\n'))
        preparation.chop(1);
    if (preparation.endsWith(u'\r'))
        preparation.chop(1);
}

qint32 ForeignRecipeImport::yieldFor(
    const QString &title, Currency value, const QVariant &portionUnit, qint32 &yieldUnitId)
{
    yieldUnitId = 0;
    qint32 yield = roundEven(value);
    const qint32 unitCode = recipes::IntOf(portionUnit);
    QString text = YieldUnitText(unitCode);
    if (text.isEmpty())
        m_unknownYieldUnits[portionUnit.isNull() ? QString() : QString::number(unitCode)].append(
            title);
    if (Currency(yield) != value && !text.isEmpty()) {
        if (ClUnit *units = GlobalUnits()) {
            const qint32 count = units->Count();
            for (qint32 i = 1; i <= count; ++i) {
                if (units->UnitLongD(i).toUpper() != text.toUpper() || !factorsOne(*units, i)
                    || units->NaehrScaleIndex(i) == 0)
                    continue;
                const qint32 scale = units->NaehrScaleIndex(i);
                if (scale < 1 || scale > count)
                    break;
                text = units->UnitLongD(scale);
                yield = roundEven(value * units->NaehrScaleValue(i));
                break;
            }
        }
    }
    if (text.isEmpty())
        return yield;
    qint32 index = m_yieldUnits->SearchName(text);
    if (index < 1) {
        index = m_yieldUnits->NewEntry(text, QString(), QString());
        m_yieldUnits->RefreshDB();
        // The list started as a copy of the program-wide one, and a recipe of the work database
        // takes its yield unit from that: it must learn the new unit, or the recipe gets none.
        clsRecipeUnit *global = GlobalRecipeUnits();
        const dao::Database *work = database::WorkDatabase();
        if (index >= 1 && global && work && work->Name() == m_target.Name())
            global->LoadDefault(*m_yieldUnits, false);
    }
    if (index >= 1)
        yieldUnitId = m_yieldUnits->id(index);
    return yield;
}

qint32 ForeignRecipeImport::categoryFor(qint32 foreignCode)
{
    auto rs = m_source.OpenRecordset(
        QStringLiteral("SELECT Code,Name FROM CATEGORY WHERE Code=%1").arg(foreignCode),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    if (rs->EOF())
        return 0;
    const qint32 code = recipes::IntOf(rs->Fields(0).Value());
    const QString name = recipes::TextOf(rs->Fields(1).Value()).trimmed();
    const QString key = NormalizeCategoryName(name).toUpper();
    // Names alike in their first characters end up in one category: the user is told, once
    // per foreign category.
    const bool cut = CategoryNameCut(name);
    for (const CategoryEntry &entry : std::as_const(m_categoryMap)) {
        if (entry.Code == code)
            return entry.TargetID;
        if (!key.isEmpty() && entry.Name == key) {
            const qint32 id = entry.TargetID;
            if (cut) {
                noteCut(QStringLiteral("Kategorie"), kCategoryNameMax, name);
                m_categoryMap.append({key, code, id});
            }
            return id;
        }
    }
    if (key.isEmpty())
        return 0;
    if (cut)
        noteCut(QStringLiteral("Kategorie"), kCategoryNameMax, name);
    if (!m_targetCategoriesRead) {
        // The work database's ordinary categories, by whole name in any letter case.
        auto all = m_target.OpenRecordset(
            QStringLiteral("SELECT ID,CatNameD FROM T_CAT WHERE LaenderCode=0 ORDER BY ID"),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !all->EOF(); all->MoveNext()) {
            const QString n = recipes::TextOf(all->Fields(1).Value()).toUpper();
            if (!m_targetCategories.contains(n))
                m_targetCategories.insert(n, recipes::IntOf(all->Fields(0).Value()));
        }
        m_targetCategoriesRead = true;
    }
    qint32 id = m_targetCategories.value(key, 0);
    if (id == 0) {
        ClCategory category;
        category.SetDB(m_target);
        category.setDescription(name);
        category.setIsCountry(false);
        category.setTypeID(3);
        category.Save();
        id = category.id();
        if (id > 0)
            m_targetCategories.insert(key, id);
    }
    m_categoryMap.append({key, code, id});
    return id;
}

void ForeignRecipeImport::addLines(ClRecipe &recipe, qint32 code, Currency portion)
{
    ClUnit *units = GlobalUnits();
    auto rs = m_source.OpenRecordset(
        QStringLiteral("SELECT Position,SecondCode,Name,Details.Type,Details.Quantity,UnitAff,"
                       "Liste.PortionUnit,Details.Wastage,Details.IsRecipe "
                       "FROM DETAILS LEFT JOIN LISTE ON Details.SecondCode = Liste.Code "
                       "WHERE Details.Firstcode=%1 ORDER BY Position")
            .arg(code),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    const auto &match = editor::editorHooks().matchIngredientToBLS;
    const auto unitId = [&](qint32 index) {
        return units && index >= 1 && index <= units->Count() ? units->id(index) : 0;
    };
    for (; !rs->EOF(); rs->MoveNext()) {
        ClIngredient line;
        const qint32 type = recipes::IntOf(rs->Fields(3).Value());
        const QString name = TransferRun::Segment(recipes::TextOf(rs->Fields(2).Value()), 1);
        if (type == kHeadingType) {
            // A heading carries no amount, unit or food.
            line.setIsTrenner(true);
            line.setIngredient(
                name.startsWith(QLatin1String("Absatz"), Qt::CaseInsensitive) ? QString() : name);
            recipe.IngredAdd(line, 0);
            continue;
        }
        line.setBLSid(QStringLiteral("0"));
        const Currency quantity = recipes::CurrencyOf(rs->Fields(4).Value());
        // No recipe holds a negative amount: the line comes without one, and says so.
        if (quantity < Currency())
            m_negative
                << QStringLiteral("%1: %2 (%3)").arg(recipe.Title(), name, quantity.toString());
        Currency amount = quantity < Currency() ? Currency() : quantity * portion;
        const Currency wastage = recipes::CurrencyOf(rs->Fields(7).Value());
        const bool isRecipe = recipes::IntOf(rs->Fields(8).Value()) != 0;
        if (isRecipe && wastage != Currency()) {
            if (wastage >= Currency(100))
                m_wastage << QStringLiteral("%1: %2 (%3 %)")
                                 .arg(recipe.Title(), name, wastage.toString());
            else
                amount = amount / (Currency(1) - wastage / Currency(100));
        }
        line.setMenge(amount);
        line.setIsTrenner(false);
        line.setIngredient(name);
        // A sub-recipe stays an ordinary line in its yield unit.
        const bool yieldFlag = type == kRecipeType;
        const qint32 unitCode = recipes::IntOf(rs->Fields(yieldFlag ? 6 : 5).Value());
        const qint32 unitIndex = CMGetUnit(unitCode, yieldFlag);
        line.setEinheitID(unitId(unitIndex));
        const bool unitLost = unitCode != 0 && unitId(unitIndex) == 0;
        if (name.startsWith(QLatin1String("Absatz"), Qt::CaseInsensitive)) {
            line.setIngredient(QString());
        } else if (name.startsWith(QLatin1String("Abschmecken"), Qt::CaseInsensitive)) {
            line.setEinheitPtr(-1);
            line.setMenge(Currency());
        } else if (unitLost) {
            noteLostUnit(recipe.Title(), unitCode, yieldFlag);
        }
        if (match && !line.IsTrenner() && !line.Ingredient().isEmpty()
            && !line.Ingredient().startsWith(u'-') && !line.Ingredient().startsWith(u';')) {
            const qint32 food = match(line.Ingredient());
            line.setBLSid(QString::number(food > 0 ? food : 0));
        }
        if (m_lineTextSize > 0 && line.Ingredient().size() > m_lineTextSize)
            noteCut(QStringLiteral("Zutat"), m_lineTextSize, line.Ingredient());
        if (m_processingSize > 0 && line.Verarbeitung().size() > m_processingSize)
            noteCut(QStringLiteral("Verarbeitung"), m_processingSize, line.Verarbeitung());
        recipe.IngredAdd(line, 0);
    }
}

void ForeignRecipeImport::noteCut(const QString &what, qsizetype kept, const QString &given)
{
    m_cuts << QStringLiteral("%1 auf %2 Zeichen gekürzt: \"%3\"").arg(what).arg(kept).arg(given);
}

void ForeignRecipeImport::noteLostUnit(const QString &title, qint32 code, bool yieldFlag)
{
    QString name;
    if (yieldFlag) {
        name = YieldUnitText(code);
    } else {
        for (const ForeignUnit &unit : std::as_const(m_units))
            if (unit.Code == code) {
                name = unit.LongName.trimmed();
                break;
            }
    }
    if (name.isEmpty())
        name = QStringLiteral("Code %1").arg(code);
    LostUnit &lost = m_lostUnits[name];
    ++lost.Lines;
    constexpr qsizetype shownTitles = 5;
    if (lost.Titles.size() < shownTitles && !lost.Titles.contains(title))
        lost.Titles << title;
}

std::unique_ptr<ClRecipe> ForeignRecipeImport::ImportForeignRecipe(qint32 code)
{
    auto rs = m_source.OpenRecordset(
        QStringLiteral("SELECT * FROM LISTE WHERE Type=%1 AND Code=%2").arg(kRecipeType).arg(code),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    if (rs->EOF())
        return nullptr;
    const QString name = recipes::TextOf(rs->Fields(QStringLiteral("Name")).Value()).trimmed();
    const QString title = TransferRun::Segment(name, 1).trimmed();
    const QVariant portionValue = rs->Fields(QStringLiteral("PortionValeur")).Value();
    Currency portion = recipes::CurrencyOf(portionValue);
    // The lines hold amounts for one unit of the yield. Without a yield above 0 they would all
    // become 0 (or negative): they stay as given, for a yield of 1, and the recipe is named.
    if (portion <= Currency()) {
        m_noPortion << (portionValue.isNull() || portionValue.toString().trimmed().isEmpty()
                ? title
                : QStringLiteral("%1 (%2)").arg(title, portion.toString()));
        portion = Currency(1);
    }
    // The yield unit first: a unit added here must be known to the recipe's own list.
    qint32 yieldUnitId = 0;
    const qint32 yield = yieldFor(title.isEmpty() ? name : title, portion,
        rs->Fields(QStringLiteral("PortionUnit")).Value(), yieldUnitId);
    auto recipe = std::make_unique<ClRecipe>();
    recipe->SetDB(m_target);
    // The menu-card title keeps the whole name; the title is its first part.
    recipe->setTitle(name);
    recipe->setTitle(title);
    if (m_titleSize > 0 && title.size() > m_titleSize)
        noteCut(QStringLiteral("Titel"), m_titleSize, title);
    if (m_menuCardSize > 0 && name != title && name.size() > m_menuCardSize)
        noteCut(QStringLiteral("Menükarte"), m_menuCardSize, name);
    recipe->setYield(yield);
    if (yieldUnitId > 0)
        recipe->setYieldUnitIndex(yieldUnitId);
    const QVariant category = rs->Fields(QStringLiteral("CATEGORY")).Value();
    if (!category.isNull())
        if (const qint32 id = categoryFor(recipes::IntOf(category)); id > 0)
            recipe->CatAddID(id);
    QString preparation;
    QString notes;
    SplitNote(TransferRun::Segment(recipes::TextOf(rs->Fields(QStringLiteral("Note")).Value()), 1),
        preparation, notes);
    recipe->setZubereitung(TextToRtf(preparation));
    recipe->setNotizen(TextToRtf(notes));
    addLines(*recipe, recipes::IntOf(rs->Fields(QStringLiteral("Code")).Value()), portion);
    return recipe;
}

qint32 ForeignRecipeImport::SaveTransferredRecipe(ClRecipe &recipe, const TransferItem &item,
    qint32 cookbook, const QString &defaultSource, bool hasIdMarks, QString &reason)
{
    reason.clear();
    // A recipe that is not stored is released unwritten.
    struct Release {
        ClRecipe &recipe;
        bool stored = false;
        ~Release()
        {
            if (!stored)
                recipe.SetTempOnly();
        }
    } release {recipe};
    if (recipe.Title().isEmpty()) {
        reason = QStringLiteral("kein Titel");
        return 0;
    }
    try {
        dao::Transaction transaction(m_target);
        qint32 id = 0;
        if (item.Action == TransferAction::Replace && item.MatchID > 0) {
            // The matched recipe goes whole; the built one takes its id.
            id = item.MatchID;
            const QString where = QStringLiteral("=%1").arg(id);
            for (const char *statement :
                {"DELETE FROM T_REZ_ZUTAT WHERE ID", "DELETE FROM T_REZ_CAT_NDX WHERE ID",
                    "DELETE FROM T_REZ_ANWEIS WHERE ID", "DELETE FROM T_REZ_KOCHBUCH WHERE RezID",
                    "DELETE FROM T_REZ_GERAET WHERE RezID",
                    "DELETE FROM T_REZ_KOPFGEFRIER WHERE KopfID",
                    "DELETE FROM T_BLOB WHERE IDType=5 AND IDReference",
                    "DELETE FROM T_REZ_KOPF WHERE ID"})
                m_target.Execute(QString::fromLatin1(statement) + where, dao::dbFailOnError);
        } else {
            id = database::NextUnusedID(
                m_target, QStringLiteral("T_REZ_KOPF"), QStringLiteral("ID"), hasIdMarks);
        }
        if (item.Action == TransferAction::IntoDuplicates)
            recipe.BookAdd(-2);
        if (cookbook > 0)
            recipe.BookAdd(cookbook);
        if (!defaultSource.isEmpty() && recipe.SourceText().trimmed().isEmpty())
            recipe.setSourceText(defaultSource);
        recipe.setId(id);
        recipe.Fingerprint().Initialize();
        if (!recipe.Save(true)) {
            reason = recipe.LastErrorText();
            transaction.Rollback();
            return 0;
        }
        transaction.Commit();
        release.stored = true;
        return id;
    } catch (const std::exception &e) {
        const auto *daoError = dynamic_cast<const dao::Error *>(&e);
        reason = daoError ? daoError->description() : QString::fromLocal8Bit(e.what());
        return 0;
    }
}

QStringList ForeignRecipeImport::Notes() const
{
    QStringList lines;
    for (auto it = m_unknownYieldUnits.cbegin(); it != m_unknownYieldUnits.cend(); ++it)
        lines << LoadResText(3842) + it.key()
                + QStringLiteral(" (ohne Ausbeute-Einheit übernommen): ")
                + shortList(it.value(), QStringLiteral(", "));
    if (!m_wastage.isEmpty())
        lines << QStringLiteral("Verlust von 100 % oder mehr, die Menge blieb unkorrigiert: ")
                + shortList(m_wastage, QStringLiteral("; "));
    if (!m_noPortion.isEmpty())
        lines << QStringLiteral("Ohne Portionsangabe über 0, die Mengen gelten für eine "
                                "Ausbeute von 1: ")
                + shortList(m_noPortion, QStringLiteral(", "));
    if (!m_negative.isEmpty())
        lines << QStringLiteral("Negative Menge, die Zeile wurde ohne Menge übernommen: ")
                + shortList(m_negative, QStringLiteral("; "));
    if (!m_cuts.isEmpty())
        lines << QStringLiteral("Länger als das Feld, das sie aufnimmt: ")
                + shortList(m_cuts, QStringLiteral("; "));
    if (!m_lostUnits.isEmpty()) {
        lines << QStringLiteral("Einheiten, die es in dieser Datenbank nicht gibt (die Zeilen "
                                "wurden ohne Einheit übernommen):");
        for (auto it = m_lostUnits.cbegin(); it != m_lostUnits.cend(); ++it)
            lines << QStringLiteral("%1: %2 Zeilen, z. B. in %3")
                         .arg(it.key())
                         .arg(it.value().Lines)
                         .arg(it.value().Titles.join(QStringLiteral(", ")));
    }
    return lines;
}

} // namespace exchange
