#include "editor/IngredientLines.h"

#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"
#include "recipes/ClRecipe.h"
#include "recipes/ClUnit.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace editor {

namespace {

// The fraction characters of ANSI and Unicode texts, written out.
QString withFractionsWritten(const QString &text)
{
    static const QList<QPair<QChar, QString>> fractions {{QChar(0x00BD), QStringLiteral("1/2")},
        {QChar(0x00BC), QStringLiteral("1/4")}, {QChar(0x00BE), QStringLiteral("3/4")},
        {QChar(0x2153), QStringLiteral("1/3")}, {QChar(0x2154), QStringLiteral("2/3")},
        {QChar(0x215B), QStringLiteral("1/8")}, {QChar(0x215C), QStringLiteral("3/8")},
        {QChar(0x215D), QStringLiteral("5/8")}, {QChar(0x215E), QStringLiteral("7/8")},
        {QChar(0x2155), QStringLiteral("1/5")}, {QChar(0x2159), QStringLiteral("1/6")}};
    QString out;
    for (const QChar c : text) {
        QString written;
        for (const auto &[symbol, fraction] : fractions)
            if (c == symbol)
                written = fraction;
        if (written.isEmpty()) {
            out += c == QChar(0x2044) ? QChar(u'/') : c; // the fraction slash
            continue;
        }
        // "1½" is one and a half.
        if (!out.isEmpty() && out.back().isDigit())
            out += u' ';
        out += written;
    }
    return out;
}

bool readDecimal(const QString &text, Currency *out)
{
    QString t = text;
    t.replace(u',', u'.');
    return Currency::parse(t, out);
}

QString nameColumn(bool english)
{
    return english ? QStringLiteral("STE") : QStringLiteral("ST");
}

QString textOf(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

} // namespace

Currency ReadAmount(const QString &typed, bool *ok)
{
    if (ok)
        *ok = true;
    const QString text = withFractionsWritten(typed).trimmed();
    if (text.isEmpty())
        return {};
    // A fraction alone ("3/4"), or a number with an optional fraction after a blank ("1 1/2"),
    // or with the decimal rest the amount display writes when no fraction fits ("56 0,699").
    static const QRegularExpression fractionOnly(
        QStringLiteral(R"(^(-?)(\d+)\s*/\s*(\d+)(?!\d|[.,]\d))"));
    static const QRegularExpression numberFirst(
        QStringLiteral(R"(^(-?\d*[.,]?\d+)(?:\s+(\d+)\s*/\s*(\d+)|\s+(0[.,]\d+))?)"));
    const auto fraction = [&](const QString &num, const QString &den, Currency *out) {
        const qint64 d = den.toLongLong();
        if (d == 0)
            return false;
        *out = Currency::fromDouble(double(num.toLongLong()) / double(d));
        return true;
    };
    Currency amount;
    if (const auto m = fractionOnly.match(text); m.hasMatch()) {
        if (!fraction(m.captured(2), m.captured(3), &amount)) {
            if (ok)
                *ok = false;
            return {};
        }
        return m.captured(1).isEmpty() ? amount : -amount;
    }
    const auto m = numberFirst.match(text);
    if (!m.hasMatch() || !readDecimal(m.captured(1), &amount)) {
        if (ok)
            *ok = false;
        return {};
    }
    if (!m.captured(2).isEmpty()) {
        Currency rest;
        if (!fraction(m.captured(2), m.captured(3), &rest)) {
            if (ok)
                *ok = false;
            return {};
        }
        amount = amount < Currency() ? amount - rest : amount + rest;
    } else if (Currency rest; !m.captured(4).isEmpty() && readDecimal(m.captured(4), &rest)) {
        amount = amount < Currency() ? amount - rest : amount + rest;
    }
    return amount;
}

QString PlainAmountText(Currency amount)
{
    if (amount == Currency())
        return {};
    return amount.toString().replace(u'.', u',');
}

QString UnitEntryText(ClUnit &units, qint32 unitId, bool metricOnly, bool english)
{
    const qint32 i = units.GetIndexforID(unitId);
    if (i < 1)
        return {};
    const QString text = english ? units.UnitLongUS(i) : units.UnitLongD(i);
    return metricOnly ? text : units.UnitNameE(i) + QStringLiteral(" [") + text + u']';
}

QList<ChoiceEntry> UnitEntries(ClUnit &units, bool metricOnly, bool english)
{
    QList<ChoiceEntry> entries {{QString(), kNoUnitEntry},
        {QStringLiteral("(ohne Menge)"), kNoUnitEntry}, {QStringLiteral("-----"), kHeadingEntry}};
    QSet<QString> listed;
    for (const ChoiceEntry &e : entries)
        listed.insert(e.text);
    const qint32 count = units.Count();
    for (qint32 i = 1; i <= count; ++i) {
        const qint32 id = units.id(i);
        if (metricOnly && units.US2DFactor(i) != Currency(1))
            continue;
        const QString text = UnitEntryText(units, id, metricOnly, english);
        if (listed.contains(text))
            continue;
        listed.insert(text);
        entries.append({text, id});
    }
    return entries;
}

int MatchEntry(const QStringList &texts, const QString &typed)
{
    const QString t = typed.toUpper();
    for (int i = 0; i < texts.size(); ++i)
        if (texts[i].left(t.size()).toUpper() == t)
            return i;
    return -1;
}

QList<ChoiceEntry> SearchFoods(dao::Database &db, const FoodSearch &search)
{
    QString text = search.text;
    text.replace(u'"', u'\'');
    const QString pattern = dao::SqlQuote(dao::LikeEscape(text) + u'*');
    const QString column = nameColumn(search.english);
    QString filter;
    if (search.mainOnly)
        filter += QStringLiteral(" AND T_BLS_KEY.ProduktHauptFlag<>0");
    if (search.excludeXY)
        filter += QStringLiteral(
            " AND NOT ((T_BLS_KEY.SBLS LIKE 'X*') OR (T_BLS_KEY.SBLS LIKE 'Y*'))");
    QList<ChoiceEntry> found;
    QSet<QString> listed;
    QHash<qint32, QString> plainName; // food id -> its entry listed without braces
    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT %1, SBLS, ID FROM T_BLS_KEY WHERE %1 LIKE ").arg(column) + pattern
            + filter + QStringLiteral(" ORDER BY %1").arg(column),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    for (; !rs->EOF(); rs->MoveNext()) {
        const QString name = textOf(rs->Fields(0).Value());
        const qint32 id = rs->Fields(2).Value().toInt();
        if (name.isEmpty() || listed.contains(name))
            continue;
        listed.insert(name);
        plainName.insert(id, name);
        found.append({name, id});
    }
    auto more = db.OpenRecordset(
        QStringLiteral("SELECT T_INFO_KEY.[KEY], T_BLS_KEY.SBLS, T_BLS_KEY.ID FROM T_BLS_KEY "
                       "INNER JOIN T_INFO_KEY ON T_BLS_KEY.ID = T_INFO_KEY.ID "
                       "WHERE T_INFO_KEY.KEYTYPE=3 AND T_INFO_KEY.[KEY] LIKE ")
            + pattern + filter + QStringLiteral(" ORDER BY T_INFO_KEY.[KEY]"),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    for (; !more->EOF(); more->MoveNext()) {
        const qint32 id = more->Fields(2).Value().toInt();
        QString name = textOf(more->Fields(0).Value());
        if (name.isEmpty())
            continue;
        if (const auto it = plainName.constFind(id); it != plainName.constEnd())
            name += QStringLiteral(" {") + *it + u'}';
        if (listed.contains(name))
            continue;
        listed.insert(name);
        found.append({name, id});
    }
    // The box picks its first entry: a food or further name that is the typed word itself
    // goes first, so "Eier" is the egg and not the first pasta whose name begins with it.
    const QString typed = search.text.trimmed();
    const auto typedItself = [&](const ChoiceEntry &e) {
        return e.text.section(QStringLiteral(" {"), 0, 0).compare(typed, Qt::CaseInsensitive) == 0;
    };
    std::stable_partition(found.begin(), found.end(), typedItself);
    return found;
}

QList<ChoiceEntry> SearchRecipes(dao::Database &db, const QString &typed, qint32 bookId)
{
    QString text = typed;
    text.replace(u'"', u'\'');
    const QString from = bookId > 0
        ? QStringLiteral("SELECT T_REZ_KOPF.ID, RezTitle, RezQuelle FROM T_REZ_KOPF INNER JOIN "
                         "T_REZ_KOCHBUCH ON T_REZ_KOPF.ID = T_REZ_KOCHBUCH.RezID WHERE "
                         "T_REZ_KOCHBUCH.BuchID=%1 AND ")
              .arg(bookId)
        : QStringLiteral("SELECT ID, RezTitle, RezQuelle FROM T_REZ_KOPF WHERE ");
    // A recipe in the recycle bin would leave a dangling line once it is purged.
    const QString live = QStringLiteral(" AND (FlagDeleted IS NULL OR FlagDeleted=0)");
    QList<ChoiceEntry> found;
    for (const QString &pattern :
        {dao::LikeEscape(text) + u'*', u'*' + dao::LikeEscape(text) + u'*'}) {
        auto rs = db.OpenRecordset(from + QStringLiteral("RezTitle LIKE ") + dao::SqlQuote(pattern)
                + live + QStringLiteral(" ORDER BY RezTitle"),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext()) {
            QString title = textOf(rs->Fields(1).Value());
            const QString source = textOf(rs->Fields(2).Value()).trimmed();
            if (!source.isEmpty())
                title += QStringLiteral(" (") + source + u')';
            found.append({title, rs->Fields(0).Value().toInt()});
        }
        if (!found.isEmpty())
            break;
    }
    return found;
}

FoodName LookUpFood(dao::Database &db, qint32 foodId, bool english)
{
    if (foodId < 1)
        return {};
    auto rs = db.OpenRecordset(QStringLiteral("SELECT SBLS, %1 FROM T_BLS_KEY WHERE ID=%2")
                                   .arg(nameColumn(english))
                                   .arg(foodId),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    if (rs->EOF())
        return {};
    return {textOf(rs->Fields(0).Value()), textOf(rs->Fields(1).Value())};
}

QString FoodInfoText(const QString &code, const QString &name, const QStringList &foodGroups)
{
    if (code.isEmpty())
        return {};
    // The group of the code's first two characters; the food key names only main groups of
    // one letter, so the longest group key the code starts with is the next best (codes are
    // compared as texts: "M5B1600").
    const QString start = code.left(2);
    const QString *best = nullptr;
    qsizetype bestLength = 0;
    for (const QString &group : foodGroups) {
        if (group.left(2) == start) {
            best = &group;
            break;
        }
        const QString key = group.left(10).trimmed();
        if (!key.isEmpty() && key.size() > bestLength && code.startsWith(key)) {
            best = &group;
            bestLength = key.size();
        }
    }
    if (!best)
        return code;
    return best->mid(10).trimmed() + QStringLiteral(" [") + code + QStringLiteral("]  ") + name;
}

namespace {

bool isLetterKey(const QString &key)
{
    return key >= QStringLiteral("A") && key <= QStringLiteral("Z");
}

} // namespace

QList<ChoiceEntry> ShoppingGroupEntries(const QStringList &foodGroups)
{
    QList<ChoiceEntry> entries;
    for (int i = 0; i < foodGroups.size(); ++i) {
        const QString key = foodGroups[i].left(10).trimmed().toUpper();
        if (isLetterKey(key))
            continue;
        entries.append({foodGroups[i].mid(10).trimmed(), -(i + 1)});
    }
    return entries;
}

IngredientLineData GetZutLine(ClRecipe &recipe, qint32 n, const QStringList &foodGroups)
{
    IngredientLineData data;
    ClIngredient *line = recipe.Ingredient(n);
    if (!line)
        return data;
    data.amount = line->Menge();
    data.unit = line->EinheitPtr();
    data.name = line->Ingredient();
    data.amountText = line->MengeTxt();
    data.heading = line->IsTrenner();
    bool numeric = false;
    const qint64 link = line->BLSid().trimmed().toLongLong(&numeric);
    if (numeric && link == 0)
        return data;
    if (!line->IsRecipe() && !line->BLSCode().isEmpty()) {
        data.code = line->BLSCode();
        return data;
    }
    data.code = line->BLSid();
    // -k: the group at position k of the list, as the shopping-list mode writes it.
    if (numeric && link < 0 && -link <= foodGroups.size())
        data.code = foodGroups[int(-link - 1)].left(10).trimmed().toUpper();
    return data;
}

} // namespace editor
