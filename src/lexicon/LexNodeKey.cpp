/*
 * Builds the string keys of the tree nodes, takes them apart again and maps area numbers to
 * display names. The builders nest: a level key padded to 10 becomes the front of an entry key,
 * and a letter key padded to 20 the front of a recipe key. ParseLexNodeKey tells the kinds apart
 * by length and area, so the widths in the builders and the offsets in the parser must change
 * together.
 */
#include "lexicon/LexNodeKey.h"

#include "common/ResText.h"

namespace lexicon {

QString GetLexAreaName(qint32 area)
{
    // Areas 0 to 6 have consecutive texts, so wines (6) use 1811; vitamins and minerals lie
    // outside that run.
    switch (area) {
    case areaTerms:
    case areaAdditives:
    case areaUtensils:
    case areaFoods:
    case areaRecipes:
    case areaTechniques:
    case areaWines:
        return LoadResText(1805 + area);
    case areaVitamins:
        return LoadResText(1823);
    case areaMinerals:
        return LoadResText(1824);
    default:
        return QString();
    }
}

bool IsTextArea(qint32 area)
{
    return area == areaTerms || area == areaTechniques || area == areaWines || area == areaVitamins
        || area == areaMinerals;
}

namespace LexNodeKey {

QString Pad(const QString &text, int n)
{
    return text.size() >= n ? text.left(n) : text + QString(n - text.size(), u' ');
}

QString AreaDigit(qint32 area)
{
    // One digit keeps the code that follows at position 2: area 10 becomes "A", not "10".
    if (area < 0 || area > 15)
        return QString();
    return QString::number(area, 16).toUpper();
}

QString AreaRoot(qint32 area)
{
    return u'T' + AreaDigit(area);
}

QString Level(qint32 area, const QString &code)
{
    return AreaRoot(area) + code;
}

QString FoodGroup(const QString &groupCode)
{
    return AreaRoot(areaFoods) + groupCode;
}

QString Category(qint32 categoryId)
{
    return AreaRoot(areaRecipes) + QString::number(categoryId);
}

QString CategoryLetter(qint32 categoryId, QChar letter)
{
    // Category 12 and letter B give "T412", six blanks and "B", so the letter is at position 10.
    return Pad(Category(categoryId), 10) + letter;
}

QString Entry(const QString &levelKey, qint32 entryId, const QString &name)
{
    return Pad(levelKey, 10) + Pad(QString::number(entryId), 10) + name;
}

QString Food(const QString &groupKey, const QString &foodCode)
{
    return Pad(groupKey, 10) + Pad(foodCode, 10);
}

QString Recipe(const QString &letterKey, qint32 recipeId)
{
    // An 11-character letter key leaves blanks at positions 11 to 19, by which the parser
    // recognises a recipe.
    return Pad(letterKey, 20) + QString::number(recipeId);
}

QString FoodHit(const QString &foodCode)
{
    return Food(FoodGroup(foodCode.left(2)), foodCode);
}

} // namespace LexNodeKey

qint32 LexKeyArea(const QString &key)
{
    if (key.size() < 2 || key.at(0) != u'T')
        return -1;
    const QChar c = key.at(1);
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

LexNodeKeyParts ParseLexNodeKey(const QString &key)
{
    LexNodeKeyParts parts;
    parts.area = LexKeyArea(key);
    if (parts.area < 0)
        return parts;
    const qsizetype n = key.size();
    bool ok = true;
    if (n == 2) {
        parts.kind = LexNodeKind::AreaRoot;
    } else if (n <= 10) {
        parts.kind = LexNodeKind::Level;
        parts.levelCode = key.mid(2).trimmed();
        if (parts.area == areaRecipes)
            parts.entryId = parts.levelCode.toInt(&ok);
    } else if (parts.area == areaRecipes) {
        // The whole padded id, not a prefix of it: a category id has up to 8 digits here.
        parts.entryId = key.mid(2, 8).trimmed().toInt(&ok);
        parts.levelCode = key.mid(2, 8).trimmed();
        parts.letter = key.at(10);
        if (n == 11) {
            parts.kind = LexNodeKind::CategoryLetter;
        } else if (n > 20 && key.mid(11, 9).trimmed().isEmpty()) {
            parts.kind = LexNodeKind::Recipe;
            // The recipe id replaces the category id, which stays in levelCode as text.
            parts.entryId = key.mid(20).toInt(&ok);
        } else {
            ok = false;
        }
    } else if (parts.area == areaFoods) {
        parts.kind = LexNodeKind::Food;
        parts.levelCode = key.mid(2, 8).trimmed();
        parts.foodCode = key.mid(10, 10).trimmed();
        // Pad cuts the food code to 10 characters, so a longer key cannot come from Food.
        ok = !parts.foodCode.isEmpty() && key.size() <= 20;
    } else {
        parts.kind = LexNodeKind::Entry;
        parts.levelCode = key.mid(2, 8).trimmed();
        parts.entryId = key.mid(10, 10).trimmed().toInt(&ok);
        parts.name = key.mid(20);
    }
    // One number that does not parse voids the whole key: the caller gets kind Invalid and area
    // -1, not half a result.
    if (!ok)
        return LexNodeKeyParts {};
    return parts;
}

bool IsLexEntryKey(const QString &key)
{
    const LexNodeKind kind = ParseLexNodeKey(key).kind;
    return kind == LexNodeKind::Entry || kind == LexNodeKind::Food || kind == LexNodeKind::Recipe;
}

} // namespace lexicon
