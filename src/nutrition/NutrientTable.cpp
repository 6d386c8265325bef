#include "nutrition/NutrientTable.h"

#include "common/AppContext.h"
#include "common/ErrorHandler.h"
#include "common/PrintHelpers.h"
#include "common/ResText.h"
#include "common/TextHelpers.h"
#include "database/NutrientColumns.h"
#include "nutrition/NutrientGroups.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"
#include "platform/printing/PrintCanvas.h"
#include "recipes/GlobalData.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace nutrition {

namespace {

const QLocale &german()
{
    static const QLocale locale(QLocale::German, QLocale::Germany);
    return locale;
}

// A stored value as a number: numbers as they are, texts by their leading number.
double numberOf(const QVariant &value)
{
    if (value.isNull())
        return 0;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Float:
        return value.toDouble();
    default:
        return Val(value.toString());
    }
}

bool isMissing(const QVariant &value)
{
    return value.isNull()
        || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty());
}

// Places after the decimal comma: what a cook reads in energy and grams; the small units keep
// their thousandths, where a trace is still a number.
int decimalsOfUnit(const QString &unit)
{
    const QString u = unit.trimmed().toLower();
    if (u == QLatin1String("kj") || u == QLatin1String("kcal"))
        return 0;
    if (u == QLatin1String("g"))
        return 1;
    return 3;
}

QStringList columnsOfFoodValues(dao::Database &db)
{
    QStringList names;
    dao::TableDefs defs = db.TableDefs();
    if (dao::TableDef *def = defs.find(QStringLiteral("T_BLS_DAT")))
        for (const dao::Field &f : def->Fields())
            names << f.Name().toUpper();
    return names;
}

// Grams of the lines left out to a tenth, as the grid shows a pinch: 0,5 g, not 1 g.
QString leftOutGrams(Currency grams)
{
    QString text = german().toString(grams.toDouble(), 'f', 1);
    if (text.endsWith(QStringLiteral(",0")))
        text.chop(2);
    return text;
}

} // namespace

QList<NutrientColumn> GlobalNutrientColumns()
{
    QList<recipes::NutrientDescriptor> descriptors = recipes::NutrientDescriptors();
    std::stable_sort(descriptors.begin(), descriptors.end(),
        [](const auto &a, const auto &b) { return a.DIndex < b.DIndex; });
    QList<NutrientColumn> columns;
    columns.reserve(descriptors.size());
    for (const recipes::NutrientDescriptor &d : descriptors)
        columns.append({d.DDesc, d.DKey, d.DDim});
    return columns;
}

double GramsPerUnit(const QString &unit)
{
    const QString u = unit.trimmed().toUpper();
    if (u == QStringLiteral("G"))
        return 1;
    if (u == QStringLiteral("MG"))
        return 1e-3;
    if (u == QStringLiteral("MYG") || u == QStringLiteral("µG") || u == QStringLiteral("UG")
        || u == QStringLiteral("ΜG"))
        return 1e-6;
    return 0;
}

bool IsMainConstituent(const QString &key)
{
    static const QStringList keys {QStringLiteral("ZW"), QStringLiteral("ZE"), QStringLiteral("ZF"),
        QStringLiteral("ZK"), QStringLiteral("ZB"), QStringLiteral("ZM"), QStringLiteral("ZO"),
        QStringLiteral("ZA"), QStringLiteral("KPON")};
    return keys.contains(key);
}

NutrientTable::NutrientTable(dao::Database &db, const QList<NutrientColumn> &columns)
    : m_db(db)
{
    const QStringList present = columnsOfFoodValues(db);
    const bool english = appContext().LanguageLetter.toUpper() == QStringLiteral("E");
    struct Shown {
        const NutrientColumn *column;
        NutrientGroup group;
    };
    std::vector<Shown> shown;
    for (const NutrientColumn &c : columns) {
        // Keys come from data: only plain identifiers that are columns reach the query.
        if (!database::IsNutrientColumnName(c.Key) || !present.contains(c.Key.toUpper())) {
            m_skipped << c.Key;
            continue;
        }
        shown.push_back({&c, NutrientGroupOfKey(c.Key, english)});
    }
    std::stable_sort(shown.begin(), shown.end(),
        [](const Shown &a, const Shown &b) { return a.group.rank < b.group.rank; });
    QStringList select;
    for (const Shown &s : shown) {
        const NutrientColumn &c = *s.column;
        m_rows.append({c.Name, c.Unit, c.Key, Currency(), Currency(), s.group.name});
        select << QStringLiteral("T_BLS_DAT.") + c.Key;
    }
    if (!m_skipped.isEmpty())
        WriteErrorLog({0,
            QStringLiteral("Nährwerte ohne Spalte in T_BLS_DAT übergangen: ")
                + m_skipped.join(QStringLiteral(", ")),
            QStringLiteral("NutrientTable")});
    if (!select.isEmpty())
        m_select = QStringLiteral("SELECT ") + select.join(u',')
            + QStringLiteral(" FROM T_BLS_DAT INNER JOIN T_BLS_KEY ON T_BLS_DAT.SBLS = "
                             "T_BLS_KEY.SBLS WHERE ");
}

void NutrientTable::AddMissingFood(Currency grams)
{
    ++m_noFood;
    m_noFoodGrams += grams;
}

bool NutrientTable::AddItems(const QString &key, Currency grams)
{
    if (m_select.isEmpty())
        return false;
    // The key is a food id (bound as a whole number) or a food code (quoted).
    const double leading = Val(key);
    const QString where = leading > 0
        ? QStringLiteral("T_BLS_KEY.ID=") + QString::number(qint64(std::floor(leading)))
        : QStringLiteral("T_BLS_KEY.SBLS=") + dao::SqlQuote(key);
    auto rs = m_db.OpenRecordset(m_select + where, dao::dbOpenForwardOnly, dao::dbReadOnly);
    if (rs->EOF()) {
        // A line without a food weighs nothing in the portion: a stew whose beef is not
        // linked must not read as light.
        rs->Close();
        AddMissingFood(grams);
        return false;
    }
    m_totalWeight += grams;
    ++m_foods;
    for (int i = 0; i < m_rows.size(); ++i) {
        NutrientRow &row = m_rows[i];
        const QVariant stored = rs->Fields(i).Value();
        // The food key leaves many values undetermined: such a sum must not read as complete.
        if (isMissing(stored)) {
            ++row.Missing;
            continue;
        }
        Currency v = Currency::fromDouble(numberOf(stored));
        row.Per100Sum += v;
        if (grams > Currency())
            v = Currency::fromDouble(v.toDouble() / 100 * grams.toDouble());
        row.TotalSum += v;
        if (IsMainConstituent(row.Key)) {
            const double factor = GramsPerUnit(row.Unit);
            if (factor != 0)
                m_constituentWeight += Currency::fromDouble(v.toDouble() * factor);
        }
    }
    rs->Close();
    if (std::abs(grams.toDouble()) > 0.001)
        m_weighed = true;
    return true;
}

bool NutrientTable::ShowItems()
{
    if (m_servings < 1)
        m_servings = 1;
    if (m_totalWeight < Currency(1))
        m_totalWeight = Currency();
    m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(),
                     [](const NutrientRow &r) { return r.Per100Sum + r.TotalSum == Currency(); }),
        m_rows.end());
    return !m_rows.isEmpty();
}

double NutrientTable::Value(const NutrientRow &row) const
{
    const Currency sum = PerServing() ? row.TotalSum : row.Per100Sum;
    return sum.toDouble() / qMax(m_servings, 1);
}

QString NutrientTable::ValueText(const NutrientRow &row) const
{
    const int decimals = decimalsOfUnit(row.Unit);
    // Rounded once here, so that "-0" never shows for a tiny negative value.
    double v = Value(row);
    const double scale = std::pow(10.0, decimals);
    v = std::round(v * scale) / scale;
    return german().toString(v == 0 ? 0.0 : v, 'f', decimals);
}

QString NutrientTable::MissingMark(const NutrientRow &row)
{
    return row.Missing > 0 ? QStringLiteral("*%1").arg(row.Missing) : QString();
}

QString NutrientTable::MissingText(qint32 missing) const
{
    return QStringLiteral("Für %1 von %2 %3 fehlt dieser Wert")
        .arg(missing)
        .arg(m_foods)
        .arg(m_foods == 1 ? QStringLiteral("Zutat") : QStringLiteral("Zutaten"));
}

QStringList NutrientTable::MissingNotes() const
{
    std::vector<qint32> counts;
    for (const NutrientRow &row : m_rows)
        if (row.Missing > 0)
            counts.push_back(row.Missing);
    std::sort(counts.begin(), counts.end());
    counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
    QStringList notes;
    for (const qint32 n : counts)
        notes << QStringLiteral("*%1 %2: die Summe ist unvollständig.").arg(n).arg(MissingText(n));
    return notes;
}

QString NutrientTable::ValueCaption() const
{
    return m_weighed ? LoadResText(2063) : LoadResText(2066);
}

QString NutrientTable::WeightText() const
{
    auto grams = [](Currency c) { return german().toString(std::round(c.toDouble()), 'f', 0); };
    if (!PerServing())
        return LoadResText(2056) + grams(m_constituentWeight) + LoadResText(2057);
    const Currency perServing = m_totalWeight / Currency(qMax(m_servings, 1));
    return LoadResText(m_servings > 1 ? 2058 : 2059) + LoadResText(2060) + grams(perServing)
        + LoadResText(2061);
}

QString NutrientTable::LeftOutText() const
{
    const auto lines = [](qint32 n) {
        return n == 1 ? QStringLiteral("1 Zutat") : QStringLiteral("%1 Zutaten").arg(n);
    };
    QStringList parts;
    if (m_noFood > 0)
        parts << lines(m_noFood)
                + QStringLiteral(" ohne Lebensmittel (%1 g)").arg(leftOutGrams(m_noFoodGrams));
    if (m_leftOut > 0)
        parts << lines(m_leftOut) + QStringLiteral(" ohne Grammangabe");
    if (parts.isEmpty())
        return QString();
    return parts.join(QStringLiteral(" und ")) + QStringLiteral(" nicht berechnet");
}

void NutrientTable::Print(printing::PrintCanvas &printer, const QString &title) const
{
    printer.SetOrientation(printing::vbPRORPortrait);
    const QString heading = ValueCaption();
    const auto keyText
        = [](const NutrientRow &row) { return u'[' + ComponentCodeOfKey(row.Key) + u']'; };
    const auto unitText = [](const NutrientRow &row) {
        const QString mark = MissingMark(row);
        return QStringLiteral(" ") + row.Unit + (mark.isEmpty() ? QString() : u' ' + mark);
    };
    // The values end at 6000 and the keys stand at 8000, unless a long name (the food key's run
    // to 64 characters) would reach into the value: then both move right as far as it needs.
    printer.SetFontName(QStringLiteral("Arial"));
    printer.SetFontSize(10);
    const double blank = printer.TextWidth(QStringLiteral(" "));
    double nameAndValue = 0, unit = 0, key = 0;
    for (const NutrientRow &row : m_rows) {
        nameAndValue = std::max(
            nameAndValue, printer.TextWidth(row.Name) + printer.TextWidth(ValueText(row)));
        unit = std::max(unit, printer.TextWidth(unitText(row)));
        key = std::max(key, printer.TextWidth(keyText(row)));
    }
    const double valueEnd = std::max(6000.0, 500 + nameAndValue + 2 * blank);
    const double keyAt = std::max(8000.0, valueEnd + unit + 2 * blank);
    const double ruleEnd = std::max(8800.0, keyAt + key);
    // The weight the values are for stands under the title, as in the window.
    const QString weight = WeightText();
    auto head = [&] {
        printer.SetCurrentY(1000);
        printer.SetFontName(QStringLiteral("Arial"));
        printer.SetFontSize(14);
        printer.SetCurrentX(500);
        printer.Print(title);
        printer.SetFontSize(10);
        printer.SetCurrentX(500);
        printer.Print(weight);
        printer.Print(QString());
        printer.SetCurrentX(500);
        printer.Print(LoadResText(2053), false);
        printer.SetCurrentX(valueEnd - printer.TextWidth(heading));
        printer.Print(heading);
        printer.Line(500, printer.CurrentY(), ruleEnd, printer.CurrentY());
        printer.Print(QString());
    };
    head();
    const auto newPageBelow = [&](int lines) {
        if (printer.CurrentY() > printer.ScaleHeight() - lines * printer.TextHeight(heading)) {
            PrintPageFrame(printer, kPrintKindProductInfo, true);
            head();
        }
    };
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const NutrientRow &row = m_rows[i];
        if (i == 0 || row.Group != m_rows[i - 1].Group) {
            // Half a line between groups; a group's name stays with its first row.
            if (i > 0)
                printer.SetCurrentY(printer.CurrentY()
                    + double(qint64(std::round(printer.TextHeight(row.Group))) / 2));
            newPageBelow(6);
            printer.SetCurrentX(500);
            printer.SetFontBold(true);
            printer.Print(row.Group);
            printer.SetFontBold(false);
        }
        newPageBelow(5);
        printer.SetCurrentX(500);
        printer.Print(row.Name, false);
        const QString value = ValueText(row);
        printer.SetCurrentX(valueEnd - printer.TextWidth(value));
        printer.Print(value, false);
        printer.Print(unitText(row), false);
        printer.SetCurrentX(keyAt);
        printer.Print(keyText(row));
    }
    // What the sums leave out, as the table says: on paper the values would read as the whole
    // recipe's.
    QStringList notes = MissingNotes();
    if (const QString leftOut = LeftOutText(); !leftOut.isEmpty())
        notes << leftOut;
    for (qsizetype i = 0; i < notes.size(); ++i) {
        newPageBelow(i == 0 ? 6 : 5);
        if (i == 0)
            printer.Print(QString());
        printer.SetCurrentX(500);
        printer.Print(notes[i]);
    }
    PrintPageFrame(printer, kPrintKindProductInfo, false);
}

bool NutrientTable::PrintJob(
    printing::PrintCanvas &printer, const QString &title, QString *error) const
{
    try {
        Print(printer, title);
    } catch (const std::exception &e) {
        printer.KillDoc();
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
    if (printer.EndDoc() && printer.ok())
        return true;
    if (error)
        *error = printer.ErrorText();
    return false;
}

} // namespace nutrition
