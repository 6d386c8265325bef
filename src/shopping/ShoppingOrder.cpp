#include "shopping/ShoppingOrder.h"

#include <algorithm>

namespace shopping {

namespace {

constexpr qint32 kNotListed = 999;

QString withoutQuestionMark(const QString &code)
{
    return code.startsWith(u'?') ? code.mid(1) : code;
}

bool upperNameAfter(const LineKey &a, const LineKey &b)
{
    return a.name.toUpper() > b.name.toUpper();
}

} // namespace

qint32 ShopPosition(const QString &code, const QString &shopOrder)
{
    if (code.size() <= 2)
        return kNotListed;
    const qsizetype at = shopOrder.indexOf(code.at(0), 0, Qt::CaseSensitive);
    return at < 0 ? kNotListed : qint32(at + 1);
}

QString ShopPositionText(const QString &foodKey, const QString &code, const QString &shopOrder)
{
    if (foodKey.isEmpty())
        return QString();
    const qint32 position = ShopPosition(code, shopOrder);
    return position == kNotListed ? QString() : QString::number(position);
}

bool CompareShoppingLines(
    const LineKey &a, const LineKey &b, SortOrder order, const QString &shopOrder)
{
    switch (order) {
    case SortOrder::Alphabetical:
        return a.name > b.name; // code units as stored, no case folding
    case SortOrder::FoodGroup: {
        const QString ca = withoutQuestionMark(a.code);
        const QString cb = withoutQuestionMark(b.code);
        const QChar fa = ca.isEmpty() ? QChar() : ca.at(0);
        const QChar fb = cb.isEmpty() ? QChar() : cb.at(0);
        if (fa != fb)
            return fa > fb;
        return upperNameAfter(a, b);
    }
    case SortOrder::Shop: {
        const qint32 pa = ShopPosition(a.code, shopOrder);
        const qint32 pb = ShopPosition(b.code, shopOrder);
        if (pa != pb)
            return pa > pb;
        return upperNameAfter(a, b);
    }
    case SortOrder::Recipe:
        break;
    }
    return false;
}

QString FoodGroupText(const QString &code, const QStringList &foodTree, bool detail)
{
    const QString upper = code.toUpper();
    if (upper.size() < 2)
        return QString();
    bool number = false;
    upper.toDouble(&number);
    if (number)
        return QString();
    const QString main = upper.left(1) + u' ';
    const QString group = upper.left(2);
    QStringList found;
    for (const QString &entry : foodTree) {
        const QString head = entry.left(2);
        if (head != main && head != group)
            continue;
        found << entry.mid(10).trimmed();
        if (!detail)
            break;
    }
    return found.join(u',');
}

QList<qint32> BuildRowIndex(const std::vector<RowSource> &lines, bool perRecipe,
    qint32 selectedPart, SortOrder order, const QString &shopOrder)
{
    QList<qint32> rows;
    rows.reserve(qsizetype(lines.size()));
    const bool keepSeparators = order == SortOrder::Recipe;
    for (size_t i = 0; i < lines.size(); ++i) {
        const RowSource &line = lines[i];
        if (perRecipe && line.part != selectedPart)
            continue;
        if (line.separator && !keepSeparators)
            continue;
        rows << qint32(i + 1);
    }
    if (order != SortOrder::Recipe)
        std::stable_sort(rows.begin(), rows.end(), [&](qint32 x, qint32 y) {
            // x goes first when y is to stand after it.
            return CompareShoppingLines(
                lines[size_t(y - 1)].key, lines[size_t(x - 1)].key, order, shopOrder);
        });
    return rows;
}

} // namespace shopping
