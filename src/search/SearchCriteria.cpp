#include "search/SearchCriteria.h"

#include "common/IdLists.h"

#include <limits>

namespace search {

namespace {
int &idSetDepth()
{
    static int depth = 0;
    return depth;
}
} // namespace

IdSetScope::IdSetScope()
{
    ++idSetDepth();
}

IdSetScope::~IdSetScope()
{
    --idSetDepth();
}

QString IdSetScope::name(const char *what)
{
    return QStringLiteral("Search%1_%2").arg(QLatin1String(what)).arg(idSetDepth());
}

QString InIdSet(const QString &column, const QString &set)
{
    return column + QStringLiteral(" IN (SELECT ID FROM ") + set + u')';
}

QString AndJoin(const QStringList &conditions)
{
    QStringList parts;
    for (const QString &c : conditions) {
        if (!c.isEmpty())
            parts.append(c);
    }
    return parts.join(QStringLiteral(" AND "));
}

bool SearchCriteria::hasCriteria() const
{
    return !titleWords.isEmpty() || !categories.isEmpty() || !ingredients.isEmpty()
        || !origins.isEmpty() || !devices.isEmpty() || !languages.isEmpty() || yieldUnit.has_value()
        || !authors.isEmpty() || !publishers.isEmpty() || literatureFlag;
}

QString SearchCriteria::scopeCondition(const QString &idColumn) const
{
    if (scopeAll())
        return {};
    if (recycleBin())
        return idColumn + QStringLiteral(" IN (SELECT ID FROM T_REZ_KOPF WHERE FlagDeleted<>0)");
    return idColumn + QStringLiteral(" IN (SELECT RezID FROM T_REZ_KOCHBUCH WHERE BuchID IN (")
        + JoinIds(scopeList) + QStringLiteral("))");
}

SearchCriteria ReadSearchCriteria(const SearchDefinition &definition, qint32 cookbookId,
    const std::function<QString(qint32)> &bookName)
{
    SearchCriteria c;
    if (cookbookId != 0) {
        c.scopeId = cookbookId;
        c.scopeList = {cookbookId};
    }
    const QList<DefinitionToken> &t = definition.tokens();
    qsizetype i = 0;
    auto fail = [](const QString &detail) {
        throw MalformedDefinition {MalformedDefinitionMessage(detail)};
    };
    auto value = [&](qint64 code) -> const DefinitionToken & {
        if (i >= t.size())
            fail(QStringLiteral("Wert zu Code %1 fehlt").arg(code));
        return t[i++];
    };
    auto id = [&](qint64 code) -> qint32 {
        const DefinitionToken &v = value(code);
        const qint64 n = v.number();
        if (!v.isNumber() || n < std::numeric_limits<qint32>::min()
            || n > std::numeric_limits<qint32>::max())
            fail(
                QStringLiteral("keine gültige Zahl zu Code %1: %2").arg(code).arg(v.text.left(20)));
        return qint32(n);
    };
    auto appendCounted = [&](QList<qint32> &list, qint32 v) {
        if (list.isEmpty())
            ++c.stepCount;
        list.append(v);
    };

    while (i < t.size()) {
        const DefinitionToken &codeToken = t[i++];
        if (!codeToken.isNumber())
            fail(QStringLiteral("Code erwartet an Stelle %1").arg(i));
        const qint64 code = codeToken.number();
        switch (code) {
        case 1: {
            QString text = value(code).text;
            text.replace(u'\'', u'"');
            c.titleWords.clear();
            while (!text.isEmpty() && c.titleWords.size() < 5) {
                const QString word = GetToken(text, QStringLiteral(" "), true).toString();
                if (!word.isEmpty())
                    c.titleWords.append(word);
            }
            ++c.stepCount;
            break;
        }
        case 2:
            c.categories.append(id(code));
            ++c.stepCount;
            break;
        case 3: {
            const DefinitionToken &v = value(code);
            SearchIngredient ing;
            // Only a plain number is a food key; a quoted text stays text, even "2 Eier".
            if (!v.quoted && v.isNumber() && v.number() != 0) {
                if (v.number() < std::numeric_limits<qint32>::min()
                    || v.number() > std::numeric_limits<qint32>::max())
                    fail(QStringLiteral("keine gültige Zahl zu Code 3: %1").arg(v.text.left(20)));
                ing.isKey = true;
                ing.key = qint32(v.number());
            } else {
                ing.text = v.text;
            }
            if (c.ingredients.isEmpty())
                ++c.stepCount;
            c.ingredients.append(ing);
            break;
        }
        case 4:
            appendCounted(c.origins, id(code));
            break;
        case 5: {
            const qint32 book = id(code);
            if (c.scopeList.isEmpty()) {
                c.scopeId = book;
                c.scopeList = {book};
                c.scopeName = bookName ? bookName(book) : QString();
            } else if (!c.scopeList.contains(book)) {
                c.scopeList.append(book);
            }
            break;
        }
        case 6:
            c.special = true;
            c.specialCode = id(code);
            if (i < t.size())
                c.specialValue = t[i];
            return c;
        case 7:
            appendCounted(c.devices, id(code));
            break;
        case 8:
            appendCounted(c.literature, id(code));
            c.literatureFlag = true;
            break;
        case 9:
            c.wpExclude = id(code);
            break;
        case 1001:
            c.fieldStart = true;
            break;
        case 1002:
            c.textNot = true;
            break;
        case 1003:
            c.anyWord = true;
            break;
        case 1004:
            c.freeSearch = true;
            break;
        case 1005:
            c.picturesOnly = true;
            break;
        case 1006:
            c.parentsOnly = true;
            break;
        case 2001:
            c.allCategories = id(code) == 1;
            break;
        case 2002:
            c.mainOnly = id(code) != 0;
            break;
        case 2003:
            c.catNot = id(code) != 0;
            break;
        case 2004:
            c.yieldUnit = id(code);
            break;
        case 3001:
            id(code);
            break;
        case 3002:
            c.allIngredients = true;
            break;
        case 3003:
            c.ingredientsNot = true;
            break;
        case 4001:
            c.originNot = id(code) != 0;
            break;
        case 4002:
            c.languages.append(id(code));
            break;
        case 7001:
            c.devicesNot = id(code) != 0;
            break;
        case 8001:
            appendCounted(c.authors, id(code));
            break;
        case 8002:
            appendCounted(c.publishers, id(code));
            break;
        default:
            break; // unknown codes are skipped as one token
        }
    }
    return c;
}

} // namespace search
