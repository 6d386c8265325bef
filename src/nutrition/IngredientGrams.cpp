#include "nutrition/IngredientGrams.h"

#include "nutrition/FoodWords.h"
#include "nutrition/IngredientWords.h"
#include "nutrition/ShippedWeights.h"
#include "platform/dao/Dao.h"
#include "recipes/ClIngredient.h"
#include "recipes/ClRecipe.h"
#include "recipes/ClUnit.h"
#include "recipes/UnitDisplay.h"

#include <cmath>

namespace nutrition {

namespace {

// An empty or zero amount counts as one unit (or one piece) before a multiplication.
Currency atLeastOne(Currency amount)
{
    return amount < Currency::fromRaw(5) ? Currency(1) : amount;
}

Currency times(Currency amount, double factor)
{
    return Currency::fromDouble(atLeastOne(amount).toDouble() * factor);
}

struct FoodRow {
    bool found = false;
    QVariant standardUnit, standardGrams, alternativeUnit, alternativeGrams, gramsPerPiece;
    QString name;
    QString code;
};

FoodRow readFoodRow(dao::Database &db, qint32 foodId)
{
    FoodRow row;
    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT T_BLS_KEY.ProduktStandardEinheit, T_BLS_KEY.ProduktStandardMenge, "
                       "T_BLS_KEY.ProduktAlternativEinheit, T_BLS_KEY.ProduktAlternativMenge, "
                       "T_BLS_DAT.GP, T_BLS_KEY.ST, T_BLS_KEY.SBLS FROM T_BLS_DAT INNER JOIN "
                       "T_BLS_KEY ON T_BLS_DAT.SBLS=T_BLS_KEY.SBLS WHERE T_BLS_KEY.ID=")
            + QString::number(foodId),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    if (!rs->EOF()) {
        row.found = true;
        row.standardUnit = rs->Fields(0).Value();
        row.standardGrams = rs->Fields(1).Value();
        row.alternativeUnit = rs->Fields(2).Value();
        row.alternativeGrams = rs->Fields(3).Value();
        row.gramsPerPiece = rs->Fields(4).Value();
        row.name = rs->Fields(5).Value().toString();
        row.code = rs->Fields(6).Value().toString().trimmed();
    }
    rs->Close();
    return row;
}

// A stored pair applies when its unit weighs as the line's unit and its size is set and not 0.
bool applyPair(
    GramLine &g, ClUnit &units, const QVariant &unit, const QVariant &grams, qint32 gramUnit)
{
    if (unit.isNull() || grams.isNull() || !SameMeasure(units, unit.toInt(), g.UnitID))
        return false;
    const double size = grams.toDouble();
    if (size == 0)
        return false;
    g.UnitID = gramUnit;
    g.Amount = times(g.Amount, size);
    return true;
}

const UnitRecord *unitRecord(ClUnit &units, qint32 unitId)
{
    const qint32 k = unitId > 0 ? units.GetIndexforID(unitId) : 0;
    return k == 0 ? nullptr : &units.Record(k);
}

// The German short name of the unit, upper case: what the shipped weights are given for.
QString measureOf(ClUnit &units, qint32 unitId)
{
    const UnitRecord *u = unitRecord(units, unitId);
    return u ? u->UnitShortD.trimmed().toUpper() : QString();
}

// Units one of which is one piece of the food, so its grams per piece weigh it: the piece, the
// sizes of a piece, the head, the stick, the slice and the bulb.
bool isPieceMeasure(const QString &measure)
{
    return IsOneOfWords(measure, {"ST", "KL", "MI", "GRO", "KO", "SG", "SCH", "KN"});
}

// Containers: a weight written in the text is that of each one ("2 Dosen Tomaten (400 g)").
bool isPackMeasure(const QString &measure)
{
    return IsOneOfWords(measure, {"DS", "GL", "BE", "PCK", "FL", "TF", "WF", "KU", "TUE"});
}

// A unit the unit table cannot weigh (pieces, packs, bunches), or none.
bool withoutScale(ClUnit &units, qint32 unitId)
{
    const UnitRecord *u = unitRecord(units, unitId);
    return !u || u->NaehrScaleIndex < 1 || u->NaehrScaleValue == Currency();
}

// Our kitchen conventions where the extras give no weight of the food's own: a small piece
// weighs about 0.7 and a large one 1.4 of a medium one (about the ratios USDA SR gives for
// small, medium and large onions, 70/110/150 g, and tomatoes, 91/123/182 g); a heaped spoon
// of a food without a heaped figure holds half as much again as a level one, which the spoon
// weights are.
constexpr double kSmallPiece = 0.7;
constexpr double kLargePiece = 1.4;
constexpr double kHeapedSpoon = 1.5;
// An extra-large piece (the egg class XL, 73 g and over in the shell) weighs about 15 % more
// than a large one (L, 63-73 g).
constexpr double kExtraLargeOverLarge = 1.15;

double sizeFactor(PieceSize size)
{
    switch (size) {
    case PieceSize::Small:
        return kSmallPiece;
    case PieceSize::Large:
        return kLargePiece;
    case PieceSize::ExtraLarge:
        return kLargePiece * kExtraLargeOverLarge;
    case PieceSize::Unsaid:
    case PieceSize::Medium:
        break;
    }
    return 1.0;
}

// A heaped spoon ("EL", "TL") of the food over a level one: its shipped heaped figure over its
// level one, so that a size the user taught for the level spoon scales the heaped one too.
double heapedOverLevel(const FoodRow &food, const QString &spoon)
{
    if (food.found) {
        const double heaped = ShippedMeasureGrams(food.code, spoon + QStringLiteral(" gehäuft"));
        const double level = ShippedMeasureGrams(food.code, spoon);
        if (heaped > 0 && level > 0)
            return heaped / level;
    }
    return kHeapedSpoon;
}

PieceSize sizeOfMeasure(const QString &measure)
{
    return measure == QLatin1String("KL") ? PieceSize::Small
        : measure == QLatin1String("MI")  ? PieceSize::Medium
        : measure == QLatin1String("GRO") ? PieceSize::Large
                                          : PieceSize::Unsaid;
}

// Grams per millilitre of the food: from a unit size it stores for a measure of volume, else
// from its shipped cup and spoon weights (the largest measure, which rounds least); 0 when
// none is known.
double densityOf(ClUnit &units, const FoodRow &food, const BaseUnits &base)
{
    const auto millilitres = [&](qint32 unitId) {
        if (unitId == base.Millilitres)
            return 1.0;
        const UnitRecord *u = unitRecord(units, unitId);
        return u && u->NaehrScaleIndex == base.Millilitres ? u->NaehrScaleValue.toDouble() : 0.0;
    };
    for (const auto &[unit, grams] : {std::pair(food.standardUnit, food.standardGrams),
             std::pair(food.alternativeUnit, food.alternativeGrams)}) {
        const double ml = unit.isNull() ? 0 : millilitres(unit.toInt());
        if (ml > 0 && grams.toDouble() > 0)
            return grams.toDouble() / ml;
    }
    double density = 0, largest = 0;
    for (const MeasureWeight &m : ShippedWeightsOf(food.code)) {
        for (qint32 k = 1; k <= units.Count(); ++k) {
            if (units.Record(k).UnitShortD.trimmed().compare(m.measure, Qt::CaseInsensitive) != 0)
                continue;
            if (const double ml = millilitres(units.id(k)); ml > largest) {
                largest = ml;
                density = m.grams / ml;
            }
            break;
        }
    }
    return density;
}

// Millilitres of the food as grams by its density. A density within 5 % of water's is below
// what a kitchen measure tells: such lines keep counting their millilitres as grams.
void weighVolume(GramLine &g, ClUnit &units, const FoodRow &food, const BaseUnits &base)
{
    if (g.UnitID != base.Millilitres || !food.found)
        return;
    const double density = densityOf(units, food, base);
    if (density > 0 && std::abs(density - 1) > 0.05) {
        g.Amount = Currency::fromDouble(g.Amount.toDouble() * density);
        g.UnitID = base.Grams;
    }
}

// Grams of one piece of the food: the food's grams per piece, else the shipped one; then the
// size, by the food's own small or large weight or by the size factor. 0 when none is known.
double gramsPerPiece(const FoodRow &food, PieceSize size)
{
    if (!food.found)
        return 0;
    if (size == PieceSize::ExtraLarge)
        return gramsPerPiece(food, PieceSize::Large) * kExtraLargeOverLarge;
    if (size == PieceSize::Small || size == PieceSize::Large)
        if (const double sized
            = ShippedMeasureGrams(food.code, size == PieceSize::Small ? u"KL" : u"GRO");
            sized > 0)
            return sized;
    double piece = food.gramsPerPiece.toDouble();
    if (!(piece > 0))
        piece = ShippedMeasureGrams(food.code, u"ST");
    return piece * sizeFactor(size);
}

// Spellings of unit names in ingredient texts that the unit table's names do not give by an
// added ending: (folded spelling, German short name).
const std::pair<const char *, const char *> kUnitSpellings[]
    = {{"glaeser", "GL"}, {"blaetter", "BL"}, {"koepfe", "KO"}, {"pck", "PCK"}, {"pkt", "PCK"},
        {"pkg", "PCK"}, {"packung", "PCK"}, {"packungen", "PCK"}, {"paket", "PCK"},
        {"pakete", "PCK"}, {"stk", "ST"}, {"stck", "ST"}, {"msp", "MSP"}};

} // namespace

// Units that weigh the same: the same German short name and the same nutrient scale ("EL" is
// 8, 49 and 50 in the unit table, and the import writes 50).
bool SameMeasure(ClUnit &units, qint32 a, qint32 b)
{
    if (a == b)
        return true;
    if (a < 1 || b < 1)
        return false;
    const qint32 ka = units.GetIndexforID(a), kb = units.GetIndexforID(b);
    if (ka == 0 || kb == 0)
        return false;
    const UnitRecord &x = units.Record(ka);
    const UnitRecord &y = units.Record(kb);
    return x.UnitShortD.compare(y.UnitShortD, Qt::CaseInsensitive) == 0
        && x.NaehrScaleIndex == y.NaehrScaleIndex && x.NaehrScaleValue == y.NaehrScaleValue;
}

BaseUnits BaseUnitsOf(ClUnit &units)
{
    BaseUnits base;
    bool grams = false, millilitres = false;
    for (qint32 k = 1; k <= units.Count(); ++k) {
        const UnitRecord &u = units.Record(k);
        if (u.NaehrScaleIndex != u.ID || u.NaehrScaleValue != Currency(1))
            continue;
        const QString name = u.UnitShortUK.trimmed().toLower();
        if (!grams && name == QStringLiteral("g")) {
            base.Grams = u.ID;
            grams = true;
        } else if (!millilitres && name == QStringLiteral("ml")) {
            base.Millilitres = u.ID;
            millilitres = true;
        }
    }
    return base;
}

GramState StateOf(const GramLine &line, const BaseUnits &base)
{
    if (line.UnitID == kUnitExcluded)
        return GramState::Excluded;
    if (base.isBase(line.UnitID)) {
        if (line.FoodFound)
            return GramState::Grams;
        return line.Amount > Currency() ? GramState::NoFood : GramState::Empty;
    }
    if (line.Amount > Currency() || FoodIdOfKey(line.FoodKey) != 0)
        return GramState::NoGrams;
    return GramState::Empty;
}

bool CountsInSums(const GramLine &line, const BaseUnits &base)
{
    return StateOf(line, base) == GramState::Grams && line.Amount > Currency();
}

qint32 FoodIdOfKey(const QString &key)
{
    const QString text = key.trimmed();
    qsizetype end = 0;
    while (end < text.size() && end < 10 && text.at(end).isDigit())
        ++end;
    return end == 0 ? 0 : qint32(qMin(text.left(end).toLongLong(), qint64(INT32_MAX)));
}

namespace {

// The unit the first word of text names, when more words follow.
qint32 unitOfFirstWord(QStringView text, ClUnit &units)
{
    const QStringList words = FoodWords(text);
    if (words.size() < 2)
        return 0;
    const QString &first = words.front();
    const auto byShortName = [&units](const QString &shortName) {
        for (qint32 k = 1; k <= units.Count(); ++k)
            if (units.Record(k).UnitShortD.trimmed().compare(shortName, Qt::CaseInsensitive) == 0)
                return units.id(k);
        return 0;
    };
    for (const auto &[spelling, shortName] : kUnitSpellings)
        if (first == QLatin1String(spelling))
            return byShortName(QString::fromLatin1(shortName));
    for (qint32 k = 1; k <= units.Count(); ++k) {
        const UnitRecord &u = units.Record(k);
        for (const QString &name : {u.UnitNameD, u.UnitShortD}) {
            const QString folded = FoldFoodText(name.trimmed());
            if (folded.isEmpty() || !first.startsWith(folded))
                continue;
            const QStringView ending = QStringView(first).mid(folded.size());
            if (ending.isEmpty() || ending == u"n" || ending == u"en" || ending == u"e"
                || ending == u"s")
                return u.ID;
        }
    }
    return 0;
}

qint32 unitNamedBy(const QString &text, const IngredientWords &words, ClUnit &units)
{
    // "kleine Dose Mais", "gehäufter EL Mehl": the unit after the adjectives; "große Zwiebel":
    // the size itself.
    if (words.unitWordAt > 0)
        if (const qint32 unit = unitOfFirstWord(QStringView(text).mid(words.unitWordAt), units))
            return unit;
    return unitOfFirstWord(text, units);
}

} // namespace

qint32 UnitNamedByText(const QString &text, ClUnit &units)
{
    return unitNamedBy(text, ReadIngredientWords(text), units);
}

Currency AmountInOwnUnit(const ClIngredient &line)
{
    return recipes::ShowsConverted(line.Unit(), line.EinheitID(), line.Convtype())
        ? line.OrgMeasurement()
        : line.Menge();
}

GramLine ConvertIngredientLine(
    dao::Database &db, ClIngredient &line, ClUnit &units, const BaseUnits &base)
{
    GramLine g;
    if (line.IsTrenner())
        return g;
    g.FoodKey = line.IsRecipe() ? QString() : line.BLSid();
    const QString &text = line.Ingredient();
    IngredientWords words = ReadIngredientWords(text);
    // "4 Lammkoteletts; à 160 g": a weight in the line's note counts as one in its text.
    for (const QString &note : {line.Verarbeitung(), line.Zubereitung()})
        if (words.weight.amount == 0 && !note.isEmpty())
            words.weight = ReadIngredientWords(note).weight;
    g.UnitID = qMax(line.EinheitID(), 0);
    // "1 Becher Sahne": a unit named at the start of the text counts like the unit field; so
    // it does after a size in the unit field ("1 sm Bund Petersilie", a small bunch).
    const PieceSize sizeOfUnit = sizeOfMeasure(measureOf(units, g.UnitID));
    bool unitInText = g.UnitID == 0;
    if (unitInText) {
        g.UnitID = unitNamedBy(text, words, units);
    } else if (sizeOfUnit != PieceSize::Unsaid) {
        if (const qint32 named = unitNamedBy(text, words, units);
            named > 0 && sizeOfMeasure(measureOf(units, named)) == PieceSize::Unsaid) {
            g.UnitID = named;
            unitInText = true;
        }
    }
    g.LineUnit = g.UnitID;
    g.Amount = AmountInOwnUnit(line);
    const qint32 foodId = FoodIdOfKey(g.FoodKey);
    FoodRow food;
    if (foodId != 0) {
        food = readFoodRow(db, foodId);
        g.FoodFound = food.found;
        g.FoodName = food.name;
    }
    PieceSize size = words.size;
    // "2 gr. Zwiebeln" are large onions, "250 gr. Mehl" grams.
    if (unitInText && words.startsWithGr && g.UnitID > 0
        && measureOf(units, g.UnitID) == QLatin1String("GR") && g.Amount < Currency(20)
        && gramsPerPiece(food, PieceSize::Large) > 0) {
        g.UnitID = 0;
        g.LineUnit = 0;
    }
    const QString measure = g.UnitID > 0 ? measureOf(units, g.UnitID)
        : words.bag                      ? QStringLiteral("TUE")
                                         : QString();
    if (sizeOfMeasure(measure) != PieceSize::Unsaid)
        size = sizeOfMeasure(measure);
    else if (sizeOfUnit != PieceSize::Unsaid)
        size = sizeOfUnit;
    const Currency count = atLeastOne(g.Amount);

    // A weight or volume the line writes is what the cook weighed, where the line counts pieces
    // or packs; a line measured by weight or volume ("2 l Wasser (für 500 g Nudeln)") keeps
    // its own measure.
    if (words.weight.amount > 0 && withoutScale(units, g.UnitID)) {
        double amount = words.weight.amount;
        if (words.weight.perPiece || isPackMeasure(measure))
            amount *= count.toDouble();
        g.Amount = Currency::fromDouble(amount);
        g.UnitID = words.weight.volume ? base.Millilitres : base.Grams;
        weighVolume(g, units, food, base);
        return g;
    }

    // "10 Kirschtomaten": a word naming a smaller piece than the food's own, which the food's
    // unit sizes and grams per piece are for.
    if (g.UnitID < 1 || IsOneOfWords(measure, {"ST", "KL", "MI", "GRO"}))
        if (const double piece = food.found ? PieceWordGrams(text) : 0; piece > 0) {
            g.Amount = Currency::fromDouble(count.toDouble() * piece * sizeFactor(size));
            g.UnitID = base.Grams;
            return g;
        }

    const bool spoon = IsOneOfWords(measure, {"EL", "TL"});
    const auto done = [&] {
        if (spoon && words.fill == SpoonFill::Heaped) {
            g.LevelSpoons = heapedOverLevel(food, measure);
            g.Amount = Currency::fromDouble(g.Amount.toDouble() * g.LevelSpoons);
        }
        return g;
    };
    bool weighed = false;
    if (food.found) {
        weighed = applyPair(g, units, food.standardUnit, food.standardGrams, base.Grams);
        weighed = applyPair(g, units, food.alternativeUnit, food.alternativeGrams, base.Grams)
            || weighed;
    }
    // The shipped weight of the measure: a bunch of parsley, a head of broccoli, a bag of
    // almonds. A plain piece is the food's own grams per piece first (below).
    if (!weighed && food.found && !measure.isEmpty() && !base.isBase(g.UnitID)
        && measure != QLatin1String("ST") && sizeOfMeasure(measure) == PieceSize::Unsaid)
        if (const double grams = ShippedMeasureGrams(food.code, measure); grams > 0) {
            g.Amount = times(g.Amount, grams);
            g.UnitID = base.Grams;
            weighed = true;
        }
    if (weighed) {
        // "kleine Dose Mais": a size said of a pack or piece scales its weight.
        if (withoutScale(units, g.LineUnit) && sizeOfMeasure(measure) == PieceSize::Unsaid)
            g.Amount = Currency::fromDouble(g.Amount.toDouble() * sizeFactor(size));
        return done();
    }
    // Lines without a unit, and units one of which is a piece, weigh their pieces. A piece
    // without grams per piece stays a piece: counting 3 eggs as 3 g would be wrong.
    if (g.UnitID < 1 || isPieceMeasure(measure)) {
        if (const double piece = gramsPerPiece(food, size); piece > 0) {
            g.Amount = times(g.Amount, piece);
            g.UnitID = base.Grams;
        }
        return g;
    }
    if (base.isBase(g.UnitID)) {
        weighVolume(g, units, food, base);
        return done();
    }
    // A unit missing from the table or without a nutrient scale keeps the line as it is,
    // instead of turning into 0 without a word (a glass of gherkins is not one gherkin).
    const qint32 k = units.GetIndexforID(g.UnitID);
    const qint32 target = k == 0 ? 0 : units.NaehrScaleIndex(k);
    const Currency factor = k == 0 ? Currency() : units.NaehrScaleValue(k);
    if (target < 1 || factor == Currency())
        return g;
    g.UnitID = target;
    g.Amount = count * factor;
    weighVolume(g, units, food, base);
    return done();
}

QList<GramLine> ConvertIngredientLines(dao::Database &db, ClRecipe &recipe, ClUnit &units)
{
    QList<GramLine> lines;
    const qint32 n = recipe.IngredCount();
    lines.reserve(n);
    const BaseUnits base = BaseUnitsOf(units);
    for (qint32 i = 1; i <= n; ++i) {
        ClIngredient *line = recipe.Ingredient(i);
        lines.append(line ? ConvertIngredientLine(db, *line, units, base) : GramLine {});
    }
    return lines;
}

FoodUnitPairs ReadFoodUnitPairs(dao::Database &db, qint32 foodId)
{
    FoodUnitPairs pairs;
    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT ProduktStandardEinheit, ProduktStandardMenge, "
                       "ProduktAlternativEinheit, ProduktAlternativMenge FROM T_BLS_KEY WHERE ID=")
            + QString::number(foodId),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    if (!rs->EOF()) {
        pairs.found = true;
        // The food window stores -1 for an empty unit box: no unit, as 0 is.
        pairs.StandardUnit = qMax(rs->Fields(0).Value().toInt(), 0);
        pairs.StandardGrams = rs->Fields(1).Value().toDouble();
        pairs.AlternativeUnit = qMax(rs->Fields(2).Value().toInt(), 0);
        pairs.AlternativeGrams = rs->Fields(3).Value().toDouble();
    }
    rs->Close();
    return pairs;
}

bool LearnUnitPair(dao::Database &db, qint32 foodId, UnitPair pair, qint32 unitId, double grams)
{
    if (foodId <= 0 || unitId < 0 || !(grams > 0))
        return false;
    const bool standard = pair == UnitPair::Standard;
    const QString sql = QStringLiteral("UPDATE T_BLS_KEY SET %1=%2, %3=%4 WHERE ID=%5")
                            .arg(standard ? QStringLiteral("ProduktStandardEinheit")
                                          : QStringLiteral("ProduktAlternativEinheit"))
                            .arg(unitId)
                            .arg(standard ? QStringLiteral("ProduktStandardMenge")
                                          : QStringLiteral("ProduktAlternativMenge"))
                            .arg(QString::number(grams, 'g', 15))
                            .arg(foodId);
    return db.Execute(sql, dao::dbFailOnError) > 0;
}

bool CanLearnFrom(const GramLine &corrected, const ClIngredient &line, const BaseUnits &base)
{
    // Millilitres count as grams in the sums, so a spoon corrected over its millilitres
    // teaches its size as well.
    return FoodIdOfKey(corrected.FoodKey) != 0 && base.isBase(corrected.UnitID)
        && corrected.Amount > Currency() && AmountInOwnUnit(line) > Currency();
}

} // namespace nutrition
