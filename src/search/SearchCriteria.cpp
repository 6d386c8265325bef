/*
 * Turns the token list of a search definition into a SearchCriteria and supplies the SQL fragments
 * that restrict a search. ReadSearchCriteria seeds the cookbook scope and hands the criteria to a
 * CriteriaReader, which walks the tokens with a single position: a code first, then the value that
 * code calls for. A bad value leaves the reader as a thrown MalformedDefinition, so the caller
 * gets no half-filled criteria. Apart from that, a nesting counter kept for the whole process
 * gives each running search its own names for temporary id sets.
 */
#include "search/SearchCriteria.h"

#include "common/IdLists.h"

#include <limits>

namespace search {

namespace {
// A plain int without locking, so scopes have to be opened and closed on one thread.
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

// Call it while the search's own scope is the innermost one: "Hits" gives SearchHits_1 in an outer
// search and SearchHits_2 in one nested in it. The text must hold no % marker, because the second
// arg() also looks through what the first one put in.
QString IdSetScope::name(const char *what)
{
    return QStringLiteral("Search%1_%2").arg(QLatin1String(what)).arg(idSetDepth());
}

// Both names go into the SQL as they stand, without quoting, so they must come from the program
// and not from typed text.
QString InIdSet(const QString &column, const QString &set)
{
    return column + QStringLiteral(" IN (SELECT ID FROM ") + set + u')';
}

// An empty condition means "no restriction", as scopeCondition returns for the whole collection;
// skipping it avoids a dangling AND. If nothing is left the result is empty, and the caller must
// then leave out its WHERE. Conditions are not bracketed here, so one containing OR has to bring
// its own parentheses.
QString AndJoin(const QStringList &conditions)
{
    QStringList parts;
    for (const QString &c : conditions) {
        if (!c.isEmpty())
            parts.append(c);
    }
    return parts.join(QStringLiteral(" AND "));
}

// Scope, week plan exclusion, special search and switches such as picturesOnly do not count here.
// A yield unit counts as soon as it is set, even with the value 0.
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
    // Applies only when the bin is the sole entry. In a mixed list its id, like cookbook 0, is
    // passed on as an ordinary BuchID.
    if (recycleBin())
        return idColumn + QStringLiteral(" IN (SELECT ID FROM T_REZ_KOPF WHERE FlagDeleted<>0)");
    return idColumn + QStringLiteral(" IN (SELECT RezID FROM T_REZ_KOCHBUCH WHERE BuchID IN (")
        + JoinIds(scopeList) + QStringLiteral("))");
}

namespace {

// Reads a definition's tokens in order; each step takes the values of one item.
class CriteriaReader {
public:
    CriteriaReader(
        const SearchDefinition &definition, const std::function<QString(qint32)> &bookName)
        : m_tokens(definition.tokens())
        , m_bookName(bookName)
    {
    }

    // Fills c; returns after a special search, whose items end the definition.
    void read(SearchCriteria &c)
    {
        while (m_next < m_tokens.size()) {
            const DefinitionToken &codeToken = m_tokens[m_next++];
            // m_next has already moved on, so it is the 1-based position of the faulty token.
            if (!codeToken.isNumber())
                fail(QStringLiteral("Code erwartet an Stelle %1").arg(m_next));
            if (readItem(c, codeToken.number()))
                return;
        }
    }

private:
    [[noreturn]] static void fail(const QString &detail)
    {
        throw MalformedDefinition {MalformedDefinitionMessage(detail)};
    }

    // Consumes the token after a code. Each case in readItem must take exactly the values its code
    // has, or the next pass reads a value as a code.
    const DefinitionToken &value(qint64 code)
    {
        if (m_next >= m_tokens.size())
            fail(QStringLiteral("Wert zu Code %1 fehlt").arg(code));
        return m_tokens[m_next++];
    }

    // The isNumber() test is needed because number() returns 0 for text, which would pass as id 0.
    // A value such as 3000000000 is refused rather than cut to 32 bits.
    qint32 id(qint64 code)
    {
        const DefinitionToken &v = value(code);
        const qint64 n = v.number();
        if (!v.isNumber() || n < std::numeric_limits<qint32>::min()
            || n > std::numeric_limits<qint32>::max())
            fail(
                QStringLiteral("keine gültige Zahl zu Code %1: %2").arg(code).arg(v.text.left(20)));
        return qint32(n);
    }

    // A list counts as one search step, however many entries it has.
    static void appendCounted(SearchCriteria &c, QList<qint32> &list, qint32 v)
    {
        // Must be tested before the append: origins 4 and 9 then add one step, not two.
        if (list.isEmpty())
            ++c.stepCount;
        list.append(v);
    }

    void readTitleWords(SearchCriteria &c, qint64 code)
    {
        QString text = value(code).text;
        // WriteSearchDefinition writes double quotes as apostrophes; this turns them back before
        // the words are split.
        text.replace(u'\'', u'"');
        // A later title item replaces the words of an earlier one, yet each adds a step.
        c.titleWords.clear();
        // Relies on GetToken taking the word it returns off the text. Empty pieces do not use up
        // the five places.
        while (!text.isEmpty() && c.titleWords.size() < 5) {
            const QString word = GetToken(text, QStringLiteral(" "), true).toString();
            if (!word.isEmpty())
                c.titleWords.append(word);
        }
        ++c.stepCount;
    }

    void readIngredient(SearchCriteria &c, qint64 code)
    {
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
            // An unquoted 0 also ends up here as text, since 0 is no food key.
            ing.text = v.text;
        }
        if (c.ingredients.isEmpty())
            ++c.stepCount;
        c.ingredients.append(ing);
    }

    // The first cookbook to find the scope empty sets scopeId and scopeName; later ones only join
    // the list. Repeats are dropped, so 5, 7, 5 gives {5, 7}, and a repeated 0 still compares
    // equal to the {0} that scopeAll() looks for.
    void readCookbook(SearchCriteria &c, qint64 code)
    {
        const qint32 book = id(code);
        if (c.scopeList.isEmpty()) {
            c.scopeId = book;
            c.scopeList = {book};
            c.scopeName = m_bookName ? m_bookName(book) : QString();
        } else if (!c.scopeList.contains(book)) {
            c.scopeList.append(book);
        }
    }

    void readSpecial(SearchCriteria &c, qint64 code)
    {
        c.special = true;
        c.specialCode = SpecialSearch(id(code));
        // The value is optional and kept unchecked, with its quoted flag. m_next need not advance,
        // because reading ends here.
        if (m_next < m_tokens.size())
            c.specialValue = m_tokens[m_next];
    }

    // Returns true when the item ends the definition.
    bool readItem(SearchCriteria &c, qint64 number)
    {
        using Code = DefinitionCode;
        switch (Code(number)) {
        case Code::TitleWords:
            readTitleWords(c, number);
            break;
        case Code::Category:
            // Unlike the counted lists, each category is a step of its own: categories 3 and 8 add
            // two.
            c.categories.append(id(number));
            ++c.stepCount;
            break;
        case Code::Ingredient:
            readIngredient(c, number);
            break;
        case Code::Origin:
            appendCounted(c, c.origins, id(number));
            break;
        case Code::Cookbook:
            readCookbook(c, number);
            break;
        case Code::Special:
            readSpecial(c, number);
            return true;
        case Code::Device:
            appendCounted(c, c.devices, id(number));
            break;
        case Code::Literature:
            appendCounted(c, c.literature, id(number));
            c.literatureFlag = true;
            break;
        case Code::WeekPlanExclude:
            c.wpExclude = id(number);
            break;
        case Code::TextBeginningOnly:
            c.fieldStart = true;
            break;
        case Code::TitleNot:
            c.textNot = true;
            break;
        case Code::AnyWord:
            c.anyWord = true;
            break;
        case Code::FreeSearch:
            c.freeSearch = true;
            break;
        case Code::PicturesOnly:
            c.picturesOnly = true;
            break;
        case Code::ParentsOnly:
            c.parentsOnly = true;
            break;
        case Code::AllCategories:
            // Only 1 means that all categories must match; the other switches with a value take
            // any number but 0 as on.
            c.allCategories = id(number) == 1;
            break;
        case Code::MainCategoryOnly:
            c.mainOnly = id(number) != 0;
            break;
        case Code::CategoryNot:
            c.catNot = id(number) != 0;
            break;
        case Code::YieldUnit:
            c.yieldUnit = id(number);
            break;
        case Code::IgnoredIngredientValue:
            // The value is unused but must be read, so that the next token is taken as a code
            // again.
            id(number);
            break;
        case Code::AllIngredients:
            c.allIngredients = true;
            break;
        case Code::IngredientsNot:
            c.ingredientsNot = true;
            break;
        case Code::OriginNot:
            c.originNot = id(number) != 0;
            break;
        case Code::Language:
            // Languages, like the yield unit, add no step, although hasCriteria() counts them.
            c.languages.append(id(number));
            break;
        case Code::DevicesNot:
            c.devicesNot = id(number) != 0;
            break;
        case Code::Author:
            appendCounted(c, c.authors, id(number));
            break;
        case Code::Publisher:
            appendCounted(c, c.publishers, id(number));
            break;
        // If the unknown code had a value, that value is read as the next code, and a text there
        // fails.
        default:
            break; // unknown codes are skipped as one token
        }
        return false;
    }

    // Held by reference: the definition and the function must outlive the reader.
    const QList<DefinitionToken> &m_tokens;
    const std::function<QString(qint32)> &m_bookName;
    qsizetype m_next = 0;
};

} // namespace

SearchCriteria ReadSearchCriteria(const SearchDefinition &definition, qint32 cookbookId,
    const std::function<QString(qint32)> &bookName)
{
    SearchCriteria c;
    // Cookbook 0 is not seeded: a definition naming cookbook 5 would then give {0, 5} instead of
    // {5}.
    if (cookbookId != 0) {
        c.scopeId = cookbookId;
        c.scopeList = {cookbookId};
    }
    CriteriaReader(definition, bookName).read(c);
    return c;
}

} // namespace search
