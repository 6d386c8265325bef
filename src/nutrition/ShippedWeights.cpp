#include "nutrition/ShippedWeights.h"

#include "database/FoodExtras.h"
#include "nutrition/FoodWords.h"

#include <QHash>
#include <algorithm>

namespace nutrition {

namespace {

struct Weights {
    QHash<QString, QList<MeasureWeight>> byCode;
    QHash<QString, QList<MeasureWeight>> byClass; // code prefix -> measures of its foods
    qsizetype longestClass = 0;
    QHash<QString, double> byWord; // folded word -> grams per piece
};

double gramsOf(const QString &text)
{
    bool ok = false;
    const double grams = text.trimmed().toDouble(&ok);
    return ok && grams > 0 ? grams : 0;
}

Weights read()
{
    Weights w;
    const database::FoodExtras extras = database::ShippedFoodExtras();
    const QStringList columns {
        QStringLiteral("SBLS"), QStringLiteral("unit"), QStringLiteral("grams")};
    const QStringList measureColumns {
        QStringLiteral("SBLS"), QStringLiteral("measure"), QStringLiteral("grams")};
    for (const QStringList &row : database::FoodExtrasRows(extras.unitWeights, columns)
            + database::FoodExtrasRows(extras.measureWeights, measureColumns)) {
        if (const double grams = gramsOf(row[2]); grams > 0)
            w.byCode[row[0].trimmed()].append({row[1].trimmed().toUpper(), grams});
    }
    // The shipped figures the project corrects, as the databases hold them corrected.
    for (const QStringList &row : database::FoodExtrasRows(extras.weightCorrections,
             {QStringLiteral("SBLS"), QStringLiteral("measure"), QStringLiteral("shipped_grams"),
                 QStringLiteral("grams")})) {
        const auto it = w.byCode.find(row[0].trimmed());
        if (it == w.byCode.end())
            continue;
        for (MeasureWeight &m : *it)
            if (m.measure == row[1].trimmed().toUpper() && m.grams == gramsOf(row[2]))
                m.grams = gramsOf(row[3]);
    }
    for (const QStringList &row : database::FoodExtrasRows(extras.classWeights,
             {QStringLiteral("class"), QStringLiteral("measure"), QStringLiteral("grams")})) {
        const QString prefix = row[0].trimmed();
        if (const double grams = gramsOf(row[2]); grams > 0 && !prefix.isEmpty()) {
            w.byClass[prefix].append({row[1].trimmed().toUpper(), grams});
            w.longestClass = std::max(w.longestClass, prefix.size());
        }
    }
    for (const QStringList &row : database::FoodExtrasRows(
             extras.pieceWords, {QStringLiteral("word"), QStringLiteral("grams_per_piece")})) {
        const QString word = FoodWordKey(row[0]);
        if (const double grams = gramsOf(row[1]); grams > 0 && !word.isEmpty())
            w.byWord.insert(word, grams);
    }
    return w;
}

const Weights &weights()
{
    static const Weights w = read(); // the files are compiled in: reading them cannot fail
    return w;
}

} // namespace

const QList<MeasureWeight> &ShippedWeightsOf(QStringView code)
{
    static const QList<MeasureWeight> none;
    const Weights &w = weights();
    const auto it = w.byCode.constFind(code.trimmed().toString());
    return it == w.byCode.constEnd() ? none : *it;
}

double ShippedMeasureGrams(QStringView code, QStringView measure)
{
    const auto gramsIn = [measure = measure.trimmed()](const QList<MeasureWeight> &list) {
        for (const MeasureWeight &m : list)
            if (QStringView(m.measure).compare(measure, Qt::CaseInsensitive) == 0)
                return m.grams;
        return 0.0;
    };
    if (const double grams = gramsIn(ShippedWeightsOf(code)); grams > 0)
        return grams;
    // The food's class, the narrowest first: a slice of air-dried ham before one of any ham.
    const Weights &w = weights();
    code = code.trimmed();
    for (qsizetype length = std::min(code.size(), w.longestClass); length > 0; --length) {
        const auto it = w.byClass.constFind(code.left(length).toString());
        if (it == w.byClass.constEnd())
            continue;
        if (const double grams = gramsIn(*it); grams > 0)
            return grams;
    }
    return 0;
}

double PieceWordGrams(QStringView text)
{
    const Weights &w = weights();
    for (const QString &word : FoodWords(text)) {
        if (const auto it = w.byWord.constFind(word); it != w.byWord.constEnd())
            return *it;
        // Plurals: "Kirschtomaten", "Wachteleier", "Shrimps".
        for (const QLatin1String ending : {QLatin1String("n"), QLatin1String("en"),
                 QLatin1String("er"), QLatin1String("e"), QLatin1String("s")})
            if (word.endsWith(ending))
                if (const auto it = w.byWord.constFind(word.chopped(ending.size()));
                    it != w.byWord.constEnd())
                    return *it;
    }
    return 0;
}

} // namespace nutrition
