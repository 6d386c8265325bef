#include "search/RecipeSearch.h"

#include "common/ErrorHandler.h"
#include "common/IdLists.h"
#include "common/Status.h"
#include "common/Umlauts.h"
#include "database/BaseDataText.h"
#include "database/ClFingerprint.h"
#include "platform/dao/Database.h"
#include "platform/dao/JetSql.h"
#include "platform/interaction/Interaction.h"
#include "search/SearchDefinition.h"

#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <limits>

namespace search {

SearchHooks &searchHooks()
{
    static SearchHooks hooks;
    return hooks;
}

namespace {

constexpr qint32 kRecycleBin = -3;

// The columns every result cursor reads: id, title, parent, and whether a recipe picture
// (attachment kind 5) exists. One row per recipe, however many attachments it has.
const QString kDisplayQuery = QStringLiteral(
    "SELECT T_REZ_KOPF.ID, RezTitle, RezParent, "
    "(T_REZ_KOPF.ID IN (SELECT IDReference FROM T_BLOB WHERE IDType=5)) AS HasPicture "
    "FROM T_REZ_KOPF ");
const QString kPictureCondition
    = QStringLiteral("T_REZ_KOPF.ID IN (SELECT IDReference FROM T_BLOB WHERE IDType=5)");

// Temporary id sets are named by nesting depth: a search started while another one lets
// window events run must not overwrite the other's working set.
int &searchDepth()
{
    static int depth = 0;
    return depth;
}
struct DepthGuard {
    DepthGuard() { ++searchDepth(); }
    ~DepthGuard() { --searchDepth(); }
    DepthGuard(const DepthGuard &) = delete;
    DepthGuard &operator=(const DepthGuard &) = delete;
};
QString setName(const char *what)
{
    return QStringLiteral("Search%1_%2").arg(QLatin1String(what)).arg(searchDepth());
}
QString inSet(const QString &column, const QString &set)
{
    return column + QStringLiteral(" IN (SELECT ID FROM ") + set + u')';
}

QString joinIds(const QList<qint32> &ids)
{
    QStringList parts;
    parts.reserve(ids.size());
    for (const qint32 id : ids)
        parts.append(QString::number(id));
    return parts.join(u',');
}

QString joinIds(const std::vector<ResultRow> &rows)
{
    QString out;
    out.reserve(qsizetype(rows.size()) * 7);
    for (const ResultRow &r : rows) {
        if (!out.isEmpty())
            out += u',';
        out += QString::number(r.id);
    }
    return out;
}

QString andJoin(const QStringList &conditions)
{
    QStringList parts;
    for (const QString &c : conditions) {
        if (!c.isEmpty())
            parts.append(c);
    }
    return parts.join(QStringLiteral(" AND "));
}

// The two LIKE forms of a search word: as typed and with umlauts written as digraphs, both
// accent-blind. Jet wildcards in the word keep their meaning; the text reaches SQL only as a
// quoted literal.
void likeForms(const QString &word, const QString &prefix, QString &a, QString &b)
{
    QString w = word;
    w.replace(u'"', u'\'');
    w = w.toLower();
    QString digraphs = w;
    digraphs.replace(QStringLiteral("ü"), QStringLiteral("ue"))
        .replace(QStringLiteral("ö"), QStringLiteral("oe"))
        .replace(QStringLiteral("ä"), QStringLiteral("ae"))
        .replace(QStringLiteral("ß"), QStringLiteral("ss"));
    a = QStringLiteral(" LIKE ") + dao::SqlQuote(prefix + MakeAccentPattern(w) + u'*');
    b = QStringLiteral(" LIKE ") + dao::SqlQuote(prefix + MakeAccentPattern(digraphs) + u'*');
}

std::optional<qint32> recipeNumberWord(const QString &word)
{
    static const QRegularExpression form(QStringLiteral("^#([0-9]{1,9})$"));
    const QRegularExpressionMatch m = form.match(word);
    if (!m.hasMatch())
        return std::nullopt;
    const qint32 id = m.captured(1).toInt();
    if (id <= 0)
        return std::nullopt;
    return id;
}

QString malformedMessage(const QString &detail)
{
    return QStringLiteral("Die Suchdefinition ist fehlerhaft (%1) und wird nicht ausgeführt.")
        .arg(detail);
}

// Thrown while reading a definition; FindFirst shows the message.
struct MalformedDefinition {
    QString message;
};

void busy(bool on)
{
    if (searchHooks().busyPointer)
        searchHooks().busyPointer(on);
}

QString bookName(qint32 id)
{
    return searchHooks().bookName ? searchHooks().bookName(id) : QString();
}

// The first three names of a list, joined by ",", with ",..." when there are more.
QString firstNames(const QList<qint32> &ids, const std::function<QString(qint32)> &name)
{
    QStringList names;
    for (qsizetype i = 0; i < ids.size() && i < 3; ++i)
        names.append(name ? name(ids[i]) : QString());
    QString out = names.join(u',');
    if (ids.size() > 3)
        out += QStringLiteral(",...");
    return out;
}

} // namespace

QString ImportTimeText(const QDateTime &dateTime)
{
    return ClFingerprint::GeneralDateText(dateTime);
}

struct Ingredient {
    bool isKey = false;
    qint32 key = 0;
    QString text;
};

struct RecipeSearch::Criteria {
    QStringList titleWords;
    QList<qint32> categories;
    QList<Ingredient> ingredients;
    QList<qint32> origins;
    qint32 scopeId = 0;
    QList<qint32> scopeList; // distinct cookbook ids
    QString scopeName;
    QList<qint32> devices;
    QList<qint32> literature;
    bool literatureFlag = false;
    std::optional<qint32> wpExclude;
    bool fieldStart = false;
    bool textNot = false;
    bool anyWord = false;
    bool freeSearch = false;
    bool picturesOnly = false;
    bool parentsOnly = false;
    bool allCategories = true;
    bool mainOnly = false;
    bool catNot = false;
    std::optional<qint32> yieldUnit;
    bool allIngredients = false;
    bool ingredientsNot = false;
    bool originNot = false;
    bool devicesNot = false;
    QList<qint32> languages;
    QList<qint32> authors;
    QList<qint32> publishers;
    qint32 stepCount = 0;
    bool special = false;
    qint64 specialCode = 0;
    std::optional<DefinitionToken> specialValue;

    // The whole collection: no cookbook named, or cookbook 0 alone.
    bool scopeAll() const { return scopeList.isEmpty() || scopeList == QList<qint32> {0}; }
    bool recycleBin() const { return scopeList == QList<qint32> {kRecycleBin}; }
    bool hasCriteria() const
    {
        return !titleWords.isEmpty() || !categories.isEmpty() || !ingredients.isEmpty()
            || !origins.isEmpty() || !devices.isEmpty() || !languages.isEmpty()
            || yieldUnit.has_value() || !authors.isEmpty() || !publishers.isEmpty()
            || literatureFlag;
    }
    // Restricts an id column to the cookbook scope; empty for the whole collection.
    QString scopeCondition(const QString &idColumn) const
    {
        if (scopeAll())
            return {};
        if (recycleBin())
            return idColumn
                + QStringLiteral(" IN (SELECT ID FROM T_REZ_KOPF WHERE FlagDeleted<>0)");
        return idColumn + QStringLiteral(" IN (SELECT RezID FROM T_REZ_KOCHBUCH WHERE BuchID IN (")
            + joinIds(scopeList) + QStringLiteral("))");
    }
};

namespace {

void readCriteria(const SearchDefinition &def, qint32 cookbookId, RecipeSearch::Criteria &c)
{
    if (cookbookId != 0) {
        c.scopeId = cookbookId;
        c.scopeList = {cookbookId};
    }
    const QList<DefinitionToken> &t = def.tokens();
    qsizetype i = 0;
    auto fail = [](const QString &detail) { throw MalformedDefinition {malformedMessage(detail)}; };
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
            Ingredient ing;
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
                c.scopeName = bookName(book);
            } else if (!c.scopeList.contains(book)) {
                c.scopeList.append(book);
            }
            break;
        }
        case 6:
            c.special = true;
            c.specialCode = value(code).number();
            if (i < t.size())
                c.specialValue = t[i];
            return;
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
}

// The ids of "n", "n,m,...", or "n-m" (both ends included); nullopt for anything else.
std::optional<QString> recipeNumberCondition(const QString &text)
{
    const QString t = text.trimmed();
    static const QRegularExpression number(QStringLiteral("^\\s*([0-9]{1,9})\\s*$"));
    static const QRegularExpression range(
        QStringLiteral("^\\s*([0-9]{1,9})\\s*-\\s*([0-9]{1,9})\\s*$"));
    if (t.contains(u',')) {
        QStringList ids;
        for (const QString &part : t.split(u',')) {
            const QRegularExpressionMatch m = number.match(part);
            if (!m.hasMatch())
                return std::nullopt;
            ids.append(QString::number(m.captured(1).toInt()));
        }
        return QStringLiteral("T_REZ_KOPF.ID IN (") + ids.join(u',') + u')';
    }
    if (const QRegularExpressionMatch m = range.match(t); m.hasMatch())
        return QStringLiteral("T_REZ_KOPF.ID BETWEEN %1 AND %2")
            .arg(m.captured(1).toInt())
            .arg(m.captured(2).toInt());
    if (const QRegularExpressionMatch m = number.match(t); m.hasMatch())
        return QStringLiteral("T_REZ_KOPF.ID=%1").arg(m.captured(1).toInt());
    return std::nullopt;
}

} // namespace

RecipeSearch::RecipeSearch(dao::Database &db)
    : m_db(db)
{
}

RecipeSearch::~RecipeSearch() = default;

QString RecipeSearch::OrderClause(qint32 sortMode)
{
    // The id breaks ties, so equal titles always come in the same order.
    return sortMode == 1 ? QStringLiteral(" ORDER BY Fingerprint1 DESC, RezTitle, T_REZ_KOPF.ID")
                         : QStringLiteral(" ORDER BY RezTitle, T_REZ_KOPF.ID");
}

QString RecipeSearch::FindResultList() const
{
    return m_listPos == 0 ? m_resultList : m_resultList.mid(m_listPos);
}

void RecipeSearch::releaseCursor()
{
    m_cursorOpen = false;
    m_rows.clear();
    m_pos = 0;
}

void RecipeSearch::openCursor(const QString &whereAndOrder)
{
    releaseCursor();
    const auto rs = m_db.OpenRecordset(kDisplayQuery + whereAndOrder, dao::dbOpenForwardOnly);
    while (!rs->EOF()) {
        ResultRow row;
        row.id = rs->Fields(0).Value().toInt();
        row.title = rs->Fields(1).Value().toString();
        row.parent = rs->Fields(2).Value().toInt();
        row.picture = rs->Fields(3).Value().toInt() != 0;
        m_rows.push_back(std::move(row));
        rs->MoveNext();
    }
    m_cursorOpen = true;
}

void RecipeSearch::setResultList(const QString &list)
{
    m_resultList = list;
    m_listPos = 0;
}

qint32 RecipeSearch::FindFirst(
    const QString &definition, qint32 cookbookId, qint32 sortMode, bool &noCriteria)
{
    DepthGuard depth;
    releaseCursor();
    setResultList(QString());
    m_savedList.clear();
    m_decoded.clear();
    m_caption.clear();
    m_path = Path::None;
    m_orderClause = OrderClause(sortMode);
    m_lastSql.clear();

    Criteria c;
    try {
        QString error;
        const std::optional<SearchDefinition> def = SearchDefinition::Parse(definition, &error);
        if (!def)
            throw MalformedDefinition {error};
        readCriteria(*def, cookbookId, c);
        if (c.special) {
            m_path = Path::Special;
            return runSpecial(c);
        }
        if (!noCriteria && !c.hasCriteria())
            noCriteria = true;
        if (c.scopeName.isEmpty())
            c.scopeName = bookName(c.scopeId);
        if (noCriteria) {
            m_path = Path::Listing;
            return runListing(c);
        }
        m_path = Path::Criteria;
        return runCriteria(c);
    } catch (const MalformedDefinition &e) {
        releaseCursor();
        setResultList(QString());
        interaction::MsgBox(e.message, interaction::vbExclamation);
        return -1;
    } catch (const dao::Error &e) {
        busy(false);
        ShowStatus(-1, -1, QString());
        releaseCursor();
        setResultList(QString());
        m_savedList.clear();
        if (e.number() == dao::errTooFewParameters) {
            interaction::MsgBox(e.description()
                    + QStringLiteral(", ausgelöst durch den folgenden SQL Befehl:\n") + m_lastSql,
                interaction::vbCritical);
        } else {
            HandleError(e, true, QStringLiteral("ClRecipe.FindFirst"));
        }
        return -1;
    }
}

qint32 RecipeSearch::runSpecial(const Criteria &c)
{
    const DefinitionToken value = c.specialValue.value_or(DefinitionToken {});
    auto finish = [this](const QString &list) {
        setResultList(list);
        m_savedList = list;
        return qint32(list.isEmpty() ? 0 : list.count(u',') + 1);
    };

    if (c.specialCode == 1) {
        // Recently used recipes in ring order, each once, only while they exist.
        QList<qint32> ring;
        if (searchHooks().recentRecipes) {
            for (const qint32 id : searchHooks().recentRecipes()) {
                if (id != 0 && !ring.contains(id))
                    ring.append(id);
            }
        }
        QSet<qint32> existing;
        if (!ring.isEmpty()) {
            const QString set = setName("Ids");
            m_db.FillIdSet(set, ring);
            m_lastSql = QStringLiteral("SELECT ID FROM T_REZ_KOPF WHERE ")
                + inSet(QStringLiteral("ID"), set);
            const auto rs = m_db.OpenRecordset(m_lastSql, dao::dbOpenForwardOnly);
            for (; !rs->EOF(); rs->MoveNext())
                existing.insert(rs->Fields(0).Value().toInt());
        }
        QList<qint32> found;
        for (const qint32 id : ring) {
            if (existing.contains(id))
                found.append(id);
        }
        return finish(joinIds(found));
    }
    if (c.specialCode == 2) {
        if (!value.isNumber())
            throw MalformedDefinition {malformedMessage(QStringLiteral("Import-Art fehlt"))};
        m_lastSql = QStringLiteral("WHERE RezImportSource=%1").arg(value.number()) + m_orderClause;
        openCursor(m_lastSql);
        const QString list = joinIds(m_rows);
        releaseCursor(); // the import-kind list leaves no cursor
        return finish(list);
    }
    if (c.specialCode < 3 || c.specialCode > 8)
        return finish(QString());

    // Only the first cookbook of the scope counts here.
    QStringList where;
    if (c.scopeId == 0) {
        where.append(QStringLiteral("FlagDeleted=0"));
    } else if (c.scopeId == kRecycleBin) {
        where.append(QStringLiteral("FlagDeleted<>0"));
    } else {
        where.append(
            QStringLiteral("T_REZ_KOPF.ID IN (SELECT RezID FROM T_REZ_KOCHBUCH WHERE BuchID=%1)")
                .arg(c.scopeId));
        where.append(QStringLiteral("FlagDeleted=0"));
    }
    if (c.picturesOnly || c.specialCode == 5)
        where.append(kPictureCondition);
    switch (c.specialCode) {
    case 3:
        where.append(QStringLiteral("Generic<>0"));
        break;
    case 4:
        where.append(QStringLiteral("Template=1"));
        break;
    case 6: {
        // The creator id of the current user, without drawing a new serial.
        const qint32 creator = ClFingerprint().GetFingerprintAktCreator(QString(), false);
        const qint32 low = qint32(quint32(creator) << 20);
        where.append(
            QStringLiteral("(Fingerprint2 BETWEEN %1 AND %2)").arg(low).arg(qint64(low) + 1048575));
        break;
    }
    case 7: {
        if (value.text.isEmpty() || value.text == QStringLiteral("##"))
            return finish(QString()); // no import time chosen: nothing matches
        const std::optional<QDateTime> when = ParseImportDateLiteral(value.text);
        if (!when)
            throw MalformedDefinition {malformedMessage(
                QStringLiteral("ungültiges Importdatum %1").arg(value.text.left(24)))};
        where.append(QStringLiteral("RezImportDate=") + ImportDateLiteral(*when));
        break;
    }
    case 8: {
        if (value.text.trimmed().isEmpty())
            return finish(QString());
        const std::optional<QString> numbers = recipeNumberCondition(value.text);
        if (!numbers)
            throw MalformedDefinition {malformedMessage(
                QStringLiteral("ungültige Rezeptnummern %1").arg(value.text.left(24)))};
        where.append(*numbers);
        break;
    }
    default:
        break;
    }
    if (c.specialCode != 4)
        where.append(QStringLiteral("Template=0"));
    m_lastSql = QStringLiteral("WHERE ") + andJoin(where) + m_orderClause;
    openCursor(m_lastSql);
    return finish(joinIds(m_rows));
}

qint32 RecipeSearch::runListing(Criteria &c)
{
    if (c.scopeList.size() > 1) {
        QStringList names;
        for (const qint32 id : c.scopeList)
            names.append(bookName(id));
        c.scopeName = names.join(QStringLiteral(", "));
    }
    m_caption = QStringLiteral("Alle Rezepte aus Kochbuch \"") + c.scopeName + u'"';
    if (c.picturesOnly)
        m_caption += QStringLiteral(" (Rezepte mit Bildern)");

    QStringList where;
    if (c.recycleBin()) {
        where.append(QStringLiteral("FlagDeleted<>0"));
    } else {
        where.append(c.scopeCondition(QStringLiteral("T_REZ_KOPF.ID")));
        where.append(QStringLiteral("FlagDeleted=0"));
    }
    if (c.picturesOnly)
        where.append(kPictureCondition);
    if (c.parentsOnly)
        where.append(QStringLiteral("RezParent=0"));
    where.append(QStringLiteral("Template=0"));
    m_lastSql = QStringLiteral("WHERE ") + andJoin(where) + m_orderClause;
    openCursor(m_lastSql);
    // A listing hands its rows through the cursor; FindResultList stays empty.
    return qint32(m_rows.size());
}

qint32 RecipeSearch::runCriteria(Criteria &c)
{
    busy(true);
    interaction::DoEvents();

    const QString sets[2] = {setName("StepA"), setName("StepB")};
    int current = -1; // index of the set holding the working list; -1 before the first step
    qint32 stepNo = 0;

    auto progress = [&](const QString &text) {
        if (stepNo <= c.stepCount)
            ++stepNo;
        busy(true);
        ShowStatus(c.stepCount + 1, stepNo, text);
    };
    auto working = [&](const QString &idColumn) {
        return current < 0 ? QString() : inSet(idColumn, sets[current]);
    };
    // Runs one step's query into the other set; false when it leaves no recipe.
    auto step = [&](const QString &select) {
        m_lastSql = select;
        const int next = current == 1 ? 0 : 1;
        const qint64 n = m_db.FillIdSet(sets[next], select);
        current = next;
        interaction::DoEvents();
        return n > 0;
    };
    auto endEmpty = [&]() {
        busy(false);
        ShowStatus(-1, -1, QString());
        return 0;
    };
    auto where = [](const QStringList &conditions) {
        const QString joined = andJoin(conditions);
        return joined.isEmpty() ? QString() : QStringLiteral(" WHERE ") + joined;
    };

    // Title text.
    if (!c.titleWords.isEmpty()) {
        progress(c.freeSearch ? QStringLiteral("Suche nach dem Text nicht nur im Titel")
                              : QStringLiteral("Suche nach dem Text"));
        const QString prefix = c.fieldStart ? QString() : QStringLiteral("*");
        QStringList words;
        for (const QString &w : std::as_const(c.titleWords)) {
            if (const std::optional<qint32> id = recipeNumberWord(w)) {
                words.append(QStringLiteral("T_REZ_KOPF.ID=%1").arg(*id));
                continue;
            }
            QString a, b;
            likeForms(w, prefix, a, b);
            QStringList alternatives {
                QStringLiteral("RezTitle") + a, QStringLiteral("RezMenuCard") + a};
            if (b != a)
                alternatives << QStringLiteral("RezTitle") + b << QStringLiteral("RezMenuCard") + b;
            if (c.freeSearch) {
                // Any line of the preparation text counts, for every word on its own.
                QString anw = QStringLiteral("AnwText") + a;
                if (b != a)
                    anw += QStringLiteral(" OR AnwText") + b;
                alternatives << QStringLiteral(
                                    "T_REZ_KOPF.ID IN (SELECT ID FROM T_REZ_ANWEIS WHERE ")
                        + anw + u')';
            }
            words.append(u'(' + alternatives.join(QStringLiteral(" OR ")) + u')');
        }
        QString condition
            = words.join(c.anyWord ? QStringLiteral(" OR ") : QStringLiteral(" AND "));
        // NOT over the matching recipes rather than over the row, so an empty menu-card
        // title (Null) does not hide a recipe from the negated search.
        if (c.textNot)
            condition = QStringLiteral(
                            "T_REZ_KOPF.ID NOT IN (SELECT T_REZ_KOPF.ID FROM T_REZ_KOPF WHERE ")
                + condition + u')';
        QStringList conditions {
            u'(' + condition + u')', c.scopeCondition(QStringLiteral("T_REZ_KOPF.ID"))};
        if (c.parentsOnly)
            conditions.append(QStringLiteral("RezParent=0"));
        if (!step(QStringLiteral("SELECT T_REZ_KOPF.ID FROM T_REZ_KOPF") + where(conditions)))
            return endEmpty();
    }

    // Categories: NOT leaves out every recipe that carries one of them.
    if (!c.categories.isEmpty()) {
        const QString primary = c.mainOnly ? QStringLiteral(" AND CatPrimary<>0") : QString();
        auto categoryStep = [&](const QString &catCondition) {
            if (c.catNot) {
                return step(QStringLiteral("SELECT T_REZ_KOPF.ID FROM T_REZ_KOPF")
                    + where(
                        {QStringLiteral("T_REZ_KOPF.ID NOT IN (SELECT ID FROM T_REZ_CAT_NDX WHERE ")
                                + catCondition + primary + u')',
                            c.scopeCondition(QStringLiteral("T_REZ_KOPF.ID")),
                            working(QStringLiteral("T_REZ_KOPF.ID"))}));
            }
            return step(QStringLiteral("SELECT ID FROM T_REZ_CAT_NDX")
                + where({catCondition + primary, c.scopeCondition(QStringLiteral("ID")),
                    working(QStringLiteral("ID"))}));
        };
        if (!c.allCategories && c.categories.size() >= 2) {
            progress(QStringLiteral("Selektion nach %1 Kategorien")
                         .arg(c.categories.size() + c.origins.size()));
            stepNo += qint32(c.categories.size()) - 1;
            if (!categoryStep(QStringLiteral("CatID IN (") + joinIds(c.categories) + u')'))
                return endEmpty();
        } else {
            for (const qint32 cat : std::as_const(c.categories)) {
                progress(QStringLiteral("Selektion nach Kategorie"));
                if (!categoryStep(QStringLiteral("CatID=%1").arg(cat)))
                    return endEmpty();
            }
        }
    }

    // Origins.
    if (!c.origins.isEmpty()) {
        progress(QStringLiteral("Suche nach geographischer Herkunft"));
        const QString condition = (c.originNot ? QStringLiteral("NOT ") : QString())
            + QStringLiteral("RezHerkunft IN (") + joinIds(c.origins) + u')';
        if (!step(QStringLiteral("SELECT T_REZ_KOPF.ID FROM T_REZ_KOPF")
                + where({condition, c.scopeCondition(QStringLiteral("T_REZ_KOPF.ID")),
                    working(QStringLiteral("T_REZ_KOPF.ID"))})))
            return endEmpty();
    }

    // Yield unit.
    if (c.yieldUnit) {
        progress(QStringLiteral("Suchen nach Rezepteinheit"));
        if (!step(QStringLiteral("SELECT T_REZ_KOPF.ID FROM T_REZ_KOPF")
                + where({QStringLiteral("RezYieldEinh=%1").arg(*c.yieldUnit),
                    c.scopeCondition(QStringLiteral("T_REZ_KOPF.ID")),
                    working(QStringLiteral("T_REZ_KOPF.ID"))})))
            return endEmpty();
    }

    // Ingredients.
    if (!c.ingredients.isEmpty()) {
        progress(QString());
        auto lineCondition = [](const Ingredient &ing) {
            if (ing.isKey)
                return QStringLiteral("ZutBLSID=%1").arg(ing.key);
            QString a, b;
            likeForms(ing.text, QStringLiteral("*"), a, b);
            return b != a
                ? QStringLiteral("(ZutText") + a + QStringLiteral(" OR ZutText") + b + u')'
                : QStringLiteral("(ZutText") + a + u')';
        };
        const bool oneByOne = !c.ingredientsNot && (c.ingredients.size() == 1 || c.allIngredients);
        if (oneByOne) {
            const qsizetype n = c.ingredients.size();
            for (qsizetype k = 0; k < n; ++k) {
                ShowStatus(100, qint32(std::lround(double(k + 1) * 10.0 / double(n) + 40.0)),
                    QStringLiteral("Suchen nach Zutat %1").arg(k + 1));
                if (!step(QStringLiteral("SELECT ID FROM T_REZ_ZUTAT")
                        + where({lineCondition(c.ingredients[k]),
                            c.scopeCondition(QStringLiteral("ID")),
                            working(QStringLiteral("ID"))})))
                    return endEmpty();
            }
        } else {
            QStringList any;
            for (const Ingredient &ing : std::as_const(c.ingredients))
                any.append(lineCondition(ing));
            const QString lines = QStringLiteral("SELECT ID FROM T_REZ_ZUTAT WHERE ")
                + any.join(QStringLiteral(" OR "));
            const QString condition = QStringLiteral("T_REZ_KOPF.ID")
                + (c.ingredientsNot ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN (")) + lines
                + u')';
            if (!step(QStringLiteral("SELECT T_REZ_KOPF.ID FROM T_REZ_KOPF")
                    + where({condition, c.scopeCondition(QStringLiteral("T_REZ_KOPF.ID")),
                        working(QStringLiteral("T_REZ_KOPF.ID"))})))
                return endEmpty();
        }
    }

    // Devices: NOT leaves out every recipe that needs one of them.
    if (!c.devices.isEmpty()) {
        progress(QStringLiteral("Selektion nach Geräten"));
        const QString devices = c.devices.size() == 1
            ? QStringLiteral("GeraetID=%1").arg(c.devices.first())
            : QStringLiteral("GeraetID IN (") + joinIds(c.devices) + u')';
        bool found;
        if (c.devicesNot) {
            found = step(QStringLiteral("SELECT T_REZ_KOPF.ID FROM T_REZ_KOPF")
                + where(
                    {QStringLiteral("T_REZ_KOPF.ID NOT IN (SELECT RezID FROM T_REZ_GERAET WHERE ")
                            + devices + u')',
                        c.scopeCondition(QStringLiteral("T_REZ_KOPF.ID")),
                        working(QStringLiteral("T_REZ_KOPF.ID"))}));
        } else {
            found = step(QStringLiteral("SELECT RezID FROM T_REZ_GERAET")
                + where({devices, c.scopeCondition(QStringLiteral("RezID")),
                    working(QStringLiteral("RezID"))}));
        }
        if (!found)
            return endEmpty();
    }

    // Languages.
    if (!c.languages.isEmpty()) {
        progress(QStringLiteral("Suche nur nach Rezept-Sprache"));
        if (!step(QStringLiteral("SELECT T_REZ_KOPF.ID FROM T_REZ_KOPF")
                + where({QStringLiteral("RezSprache IN (") + joinIds(c.languages) + u')',
                    c.scopeCondition(QStringLiteral("T_REZ_KOPF.ID")),
                    working(QStringLiteral("T_REZ_KOPF.ID"))})))
            return endEmpty();
    }

    // Authors and publishers add the literature they wrote or published.
    auto addLiterature = [&](const QString &column, const QList<qint32> &ids) {
        progress(QStringLiteral("Selektieren von Verlagen und Autoren"));
        m_lastSql = QStringLiteral("SELECT QuelleID FROM T_LITERATUR WHERE ") + column
            + QStringLiteral(" IN (") + joinIds(ids) + u')';
        const auto rs = m_db.OpenRecordset(m_lastSql, dao::dbOpenForwardOnly);
        for (; !rs->EOF(); rs->MoveNext()) {
            c.literature.append(rs->Fields(0).Value().toInt());
            c.literatureFlag = true;
        }
    };
    if (!c.authors.isEmpty())
        addLiterature(QStringLiteral("AutorID"), c.authors);
    if (!c.publishers.isEmpty())
        addLiterature(QStringLiteral("VerlagID"), c.publishers);
    if ((!c.authors.isEmpty() || !c.publishers.isEmpty()) && !c.literatureFlag)
        return endEmpty();

    // Literature: a recipe without a source (id 0) never matches, so "no literature chosen"
    // narrows to nothing.
    if (c.literatureFlag) {
        progress(QStringLiteral("Suchen nach Verlagen, Autoren und Literatur"));
        QList<qint32> sources;
        for (const qint32 id : std::as_const(c.literature)) {
            if (id > 0)
                sources.append(id);
        }
        const QString set = setName("Sources");
        m_db.FillIdSet(set, sources);
        if (!step(QStringLiteral("SELECT T_REZ_KOPF.ID FROM T_REZ_KOPF")
                + where({inSet(QStringLiteral("RezQuelleID"), set),
                    c.scopeCondition(QStringLiteral("T_REZ_KOPF.ID")),
                    working(QStringLiteral("T_REZ_KOPF.ID"))})))
            return endEmpty();
    }

    // The result, sorted; templates never, deleted recipes only in the recycle bin.
    ShowStatus(100, 100, QStringLiteral("Sortieren des Ergebnisses"));
    qint32 count = 0;
    if (current >= 0) {
        QStringList conditions {
            working(QStringLiteral("T_REZ_KOPF.ID")), QStringLiteral("Template=0")};
        if (!c.recycleBin())
            conditions.append(QStringLiteral("FlagDeleted=0"));
        if (c.picturesOnly)
            conditions.append(kPictureCondition);
        if (c.parentsOnly)
            conditions.append(QStringLiteral("RezParent=0"));
        if (c.wpExclude)
            conditions.append(QStringLiteral("(WPExclude<%1)").arg(*c.wpExclude));
        m_lastSql = where(conditions).mid(1) + m_orderClause;
        openCursor(m_lastSql);
        setResultList(joinIds(m_rows));
        count = qint32(m_rows.size());
    }

    busy(false);
    ShowStatus(-1, -1, QString());
    m_savedList = m_resultList;

    QString parts;
    if (!c.categories.isEmpty()) {
        parts += QStringLiteral("und %1 Kategorie").arg(c.categories.size())
            + (c.categories.size() > 1 ? QStringLiteral("n") : QString()) + u'('
            + firstNames(c.categories, searchHooks().categoryName) + QStringLiteral(") ");
    }
    if (!c.devices.isEmpty()) {
        parts += QStringLiteral("und %1 Gerät").arg(c.devices.size())
            + (c.devices.size() > 1 ? QStringLiteral("n") : QString()) + u'('
            + firstNames(c.devices, searchHooks().deviceName) + QStringLiteral(") ");
    }
    if (!c.origins.isEmpty()) {
        parts += QStringLiteral("und Herkunftsländern (")
            + firstNames(c.origins, searchHooks().categoryName) + QStringLiteral(") ");
    }
    if (c.yieldUnit && searchHooks().unitName) {
        if (const std::optional<QString> unit = searchHooks().unitName(*c.yieldUnit))
            parts += QStringLiteral(" und Rezepteinheit: ") + *unit + u' ';
    }
    if (!c.publishers.isEmpty())
        parts += QStringLiteral("     Verlagen");
    if (!c.authors.isEmpty())
        parts += QStringLiteral("     Autoren");
    if (c.literatureFlag && c.authors.isEmpty() && c.publishers.isEmpty())
        parts += QStringLiteral("     Literatur");
    if (!c.titleWords.isEmpty())
        parts += QStringLiteral("und Titel(n) ");
    if (!c.ingredients.isEmpty())
        parts += QStringLiteral("und Zutaten ");
    m_caption = QStringLiteral("Suchergebnis in \"") + c.scopeName + QStringLiteral("\" nach ")
        + parts.mid(4).trimmed();
    return count;
}

RecipeSearch::Step RecipeSearch::FindNext(ResultRow &row)
{
    if (m_listPos < m_resultList.size()) {
        releaseCursor();
        qsizetype comma = m_resultList.indexOf(u',', m_listPos);
        if (comma < 0)
            comma = m_resultList.size();
        row = ResultRow {};
        row.id = QStringView(m_resultList).mid(m_listPos, comma - m_listPos).toInt();
        m_listPos = comma + 1;
        if (m_listPos >= m_resultList.size())
            setResultList(QString());
        return Step::FromList;
    }
    if (!m_cursorOpen)
        return Step::End;
    if (m_pos + 1 < m_rows.size()) {
        row = m_rows[++m_pos];
        return Step::FromCursor;
    }
    m_pos = m_rows.size();
    return Step::End;
}

bool RecipeSearch::FindFirstAgain()
{
    if (!m_savedList.isEmpty())
        setResultList(m_savedList);
    else
        m_pos = 0;
    return true;
}

std::optional<ResultRow> RecipeSearch::CurrentRow() const
{
    if (!m_cursorOpen || m_pos >= m_rows.size())
        return std::nullopt;
    return m_rows[m_pos];
}

bool RecipeSearch::cursorOnIds(const QString &idList, qint32 sortMode)
{
    QList<qint32> ids;
    if (!ParseIdList(idList, ids)) {
        releaseCursor();
        return false;
    }
    DepthGuard depth;
    const QString set = setName("Ids");
    m_db.FillIdSet(set, ids);
    openCursor(QStringLiteral("WHERE ") + inSet(QStringLiteral("T_REZ_KOPF.ID"), set)
        + OrderClause(sortMode));
    return true;
}

bool RecipeSearch::FindIDList(const QString &idList, qint32 sortMode)
{
    try {
        return cursorOnIds(idList, sortMode) && !m_rows.empty();
    } catch (const dao::Error &e) {
        releaseCursor();
        HandleError(e, false, QStringLiteral("ClRecipe.FindIDList"));
        return false;
    }
}

bool RecipeSearch::FindImportDate(const QDateTime &importTime, qint32 sortMode)
{
    releaseCursor();
    if (!importTime.isValid())
        return false;
    try {
        openCursor(QStringLiteral("WHERE RezImportDate=") + ImportDateLiteral(importTime)
            + OrderClause(sortMode));
        return !m_rows.empty();
    } catch (const dao::Error &e) {
        releaseCursor();
        HandleError(e, false, QStringLiteral("ClRecipe.FindImportDate"));
        return false;
    }
}

bool RecipeSearch::HasChilds(qint32 id)
{
    setResultList(QString());
    m_savedList.clear();
    try {
        openCursor(QStringLiteral("WHERE RezParent=%1").arg(id) + OrderClause(0));
        return !m_rows.empty();
    } catch (const dao::Error &e) {
        releaseCursor();
        HandleError(e, false, QStringLiteral("ClRecipe.HasChilds"));
        return false;
    }
}

bool RecipeSearch::FindFillList(ResultItems &list, bool byTitle, bool keepSelection)
{
    const QString remembered = keepSelection ? list.selectedKey : QString();
    list.clear();
    try {
        if (m_listPos < m_resultList.size())
            cursorOnIds(FindResultList(), byTitle ? 0 : 1);
    } catch (const dao::Error &e) {
        releaseCursor();
        HandleError(e, false, QStringLiteral("ClRecipe.FindFillList"));
    }
    if (!m_cursorOpen)
        return false;
    for (; m_pos < m_rows.size(); ++m_pos) {
        const ResultRow &r = m_rows[m_pos];
        ResultItem item;
        item.key = QStringLiteral("R%1").arg(r.id);
        item.text = r.title;
        item.subItems = {r.parent > 0 ? QStringLiteral(">") : QString(),
            r.picture ? QStringLiteral("*") : QString()};
        list.add(item);
    }
    if (!remembered.isEmpty() && list.contains(remembered))
        list.selectedKey = remembered;
    return true;
}

bool RecipeSearch::FindFillTree(ResultItems &tree)
{
    tree.clear();
    if (!m_cursorOpen)
        return false;
    for (; m_pos < m_rows.size(); ++m_pos) {
        const ResultRow &r = m_rows[m_pos];
        ResultItem node;
        node.key = QStringLiteral("R%1").arg(r.id);
        node.text = r.picture ? r.title + QStringLiteral(" [*]") : r.title;
        const QString parentKey = QStringLiteral("R%1").arg(r.parent);
        if (r.parent >= 1 && tree.contains(parentKey))
            node.parentKey = parentKey;
        tree.add(node);
    }
    return true;
}

bool RecipeSearch::FillImportdate(ResultItems &combo)
{
    releaseCursor();
    combo.clear();
    try {
        const auto rs = m_db.OpenRecordset(
            QStringLiteral("SELECT DISTINCT RezImportDate FROM T_REZ_KOPF WHERE RezImportSource<>1 "
                           "ORDER BY RezImportDate DESC"),
            dao::dbOpenForwardOnly);
        QSet<QString> texts;
        for (; !rs->EOF(); rs->MoveNext()) {
            const QDateTime when = rs->Fields(0).Value().toDateTime();
            if (!when.isValid())
                continue;
            ResultItem item;
            item.text = ImportTimeText(when);
            if (texts.contains(item.text))
                continue;
            texts.insert(item.text);
            item.data = qint32(database::basedata::DayNumber(when));
            combo.add(item);
        }
    } catch (const dao::Error &e) {
        HandleError(e, false, QStringLiteral("ClRecipe.FillImportdate"));
    }
    return combo.size() > 0;
}

std::optional<ResultRow> RecipeSearch::loadHeader(qint32 id)
{
    const auto rs = m_db.OpenRecordset(
        QStringLiteral("SELECT ID, RezTitle, RezParent FROM T_REZ_KOPF WHERE ID=%1").arg(id),
        dao::dbOpenForwardOnly);
    if (rs->EOF())
        return std::nullopt;
    ResultRow row;
    row.id = rs->Fields(0).Value().toInt();
    row.title = rs->Fields(1).Value().toString();
    row.parent = rs->Fields(2).Value().toInt();
    return row;
}

bool RecipeSearch::FindParentTree(
    ResultItems &tree, qint32 recipeId, qint32 ownId, qint32 ownParent)
{
    tree.clear();
    try {
        // The root: the given id, or the oldest ancestor reachable from the own recipe. A
        // recipe seen twice ends the climb, so a cycle of parent links cannot loop.
        qint32 root = recipeId;
        qint32 belowMissingRoot = ownId;
        if (recipeId == 0) {
            root = ownId;
            QSet<qint32> seen {ownId};
            qint32 next = ownParent;
            while (next > 0 && !seen.contains(next)) {
                seen.insert(next);
                const std::optional<ResultRow> r = loadHeader(next);
                if (!r) {
                    belowMissingRoot = root;
                    root = next;
                    break;
                }
                root = next;
                if (r->parent == next || r->parent == 0)
                    break;
                next = r->parent;
            }
        }

        struct Pending {
            qint32 id;
            QString parentKey;
        };
        std::vector<Pending> stack;
        QSet<qint32> placed;
        auto addSubtree = [&](qint32 top, const QString &parentKey) {
            stack.push_back({top, parentKey});
            while (!stack.empty()) {
                const Pending p = stack.back();
                stack.pop_back();
                if (p.id < 1 || placed.contains(p.id))
                    continue;
                const std::optional<ResultRow> r = loadHeader(p.id);
                if (!r)
                    continue;
                placed.insert(p.id);
                ResultItem node;
                node.key = QStringLiteral("R%1").arg(p.id);
                node.text = r->title;
                node.parentKey = p.parentKey;
                node.expanded = true;
                tree.add(node);
                const auto children = m_db.OpenRecordset(
                    QStringLiteral(
                        "SELECT ID FROM T_REZ_KOPF WHERE RezParent=%1 ORDER BY RezTitle, ID")
                        .arg(p.id),
                    dao::dbOpenForwardOnly);
                std::vector<qint32> ids;
                for (; !children->EOF(); children->MoveNext())
                    ids.push_back(children->Fields(0).Value().toInt());
                for (auto it = ids.rbegin(); it != ids.rend(); ++it)
                    stack.push_back({*it, node.key});
            }
        };

        if (root >= 1) {
            if (loadHeader(root)) {
                addSubtree(root, QString());
            } else {
                ResultItem unknown;
                unknown.key = QStringLiteral("R%1").arg(root);
                unknown.text = QStringLiteral("Unbekanntes Rezept #%1").arg(root);
                unknown.expanded = true;
                tree.add(unknown);
                placed.insert(root);
                if (belowMissingRoot >= 1 && belowMissingRoot != root)
                    addSubtree(belowMissingRoot, unknown.key);
            }
        }
        const QString ownKey = QStringLiteral("R%1").arg(ownId);
        if (tree.contains(ownKey))
            tree.selectedKey = ownKey;
    } catch (const dao::Error &e) {
        HandleError(e, false, QStringLiteral("ClRecipe.FindParentTree"));
    }
    return tree.size() > 0;
}

} // namespace search
