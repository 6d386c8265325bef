#include "search/RecipeSearch.h"

#include "categories/clBook.h"
#include "common/ErrorHandler.h"
#include "common/FillSink.h"
#include "common/IdLists.h"
#include "common/ProgramGlobals.h"
#include "common/Status.h"
#include "database/BaseDataText.h"
#include "database/ClFingerprint.h"
#include "platform/dao/Database.h"
#include "platform/dao/Query.h"
#include "platform/interaction/Interaction.h"
#include "recipes/clsRecipeUnit.h"
#include "search/CriteriaSteps.h"
#include "search/SearchDefinition.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <charconv>

namespace search {

SearchHooks &searchHooks()
{
    static SearchHooks hooks;
    return hooks;
}

namespace {

// The columns every result cursor reads: id, title, parent, and whether a recipe picture
// (attachment kind 5) exists. One row per recipe, however many attachments it has.
const QString kDisplayQuery = QStringLiteral(
    "SELECT T_REZ_KOPF.ID, RezTitle, RezParent, "
    "(T_REZ_KOPF.ID IN (SELECT IDReference FROM T_BLOB WHERE IDType=5)) AS HasPicture "
    "FROM T_REZ_KOPF ");
// Without a single recipe picture every row's look-up answers "no": a collection without
// pictures (most imported archives) is listed without asking per row.
const QString kDisplayQueryWithoutPictures
    = QStringLiteral("SELECT T_REZ_KOPF.ID, RezTitle, RezParent, 0 AS HasPicture FROM T_REZ_KOPF ");
const QString kPictureCondition
    = QStringLiteral("T_REZ_KOPF.ID IN (SELECT IDReference FROM T_BLOB WHERE IDType=5)");

// Room for about as many rows as there are recipes and for titles of a usual length: growing
// the buffers row by row copied them and touched fresh memory again and again. The highest
// recipe id is read from one end of the table (counting would read a whole index); untouched
// room costs nothing, and a list that needs more still grows.
void reserveRows(dao::Database &db, ResultRows &rows)
{
    const auto q = dao::Prepare(db, QStringLiteral("SELECT MAX(ID) FROM T_REZ_KOPF"));
    const qint64 highest = q->Next() ? q->Number(0) : 0;
    q->Reset();
    const qsizetype room = qsizetype(std::clamp<qint64>(highest, 0, 1000000));
    rows.rows.reserve(size_t(room));
    rows.titles.reserve(room * 48);
}

bool anyRecipePicture(dao::Database &db)
{
    // The attachment kind leads an index: this reads only the pictures' entries.
    const auto q = dao::Prepare(db, QStringLiteral("SELECT COUNT(*) FROM T_BLOB WHERE IDType=5"));
    const bool any = q->Next() && q->Number(0) > 0;
    q->Reset();
    return any;
}

QString joinIds(const ResultRows &rows)
{
    QString out;
    out.reserve(qsizetype(rows.size()) * 7);
    for (const ResultRows::Row &r : rows.rows) {
        if (!out.isEmpty())
            out += u',';
        out += QString::number(r.id);
    }
    return out;
}

void busy(bool on)
{
    if (searchHooks().busyPointer)
        searchHooks().busyPointer(on);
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

QString ImportTimeText(const QDateTime &dateTime)
{
    return ClFingerprint::GeneralDateText(dateTime);
}

RecipeSearch::RecipeSearch(dao::Database &db)
    : m_db(db)
{
}

RecipeSearch::~RecipeSearch() = default;

QString RecipeSearch::bookName(qint32 id)
{
    clBook book;
    book.SetDB(m_db);
    return book.GetBookName(id);
}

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
    m_listIsCursor = false;
    m_rows.clear();
    m_pos = 0;
}

void RecipeSearch::openCursor(const QString &whereAndOrder)
{
    releaseCursor();
    m_lastSql
        = (anyRecipePicture(m_db) ? kDisplayQuery : kDisplayQueryWithoutPictures) + whereAndOrder;
    // Read by column position in native types: no record set and no QVariant per value, and
    // the titles into one text.
    reserveRows(m_db, m_rows);
    const auto q = dao::Prepare(m_db, m_lastSql);
    while (q->Next()) {
        ResultRows::Row row;
        row.id = qint32(q->Number(0));
        row.titleStart = m_rows.titles.size();
        q->AppendUtf8(1, m_rows.titles);
        row.titleLength = qint32(m_rows.titles.size() - row.titleStart);
        row.parent = qint32(q->Number(2));
        row.picture = q->Number(3) != 0;
        m_rows.rows.push_back(row);
    }
    m_cursorOpen = true;
}

qint32 RecipeSearch::countRecipes(const QStringList &conditions)
{
    m_lastSql = QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE ") + AndJoin(conditions);
    const auto q = dao::Prepare(m_db, m_lastSql);
    const qint32 count = q->Next() ? qint32(q->Number(0)) : 0;
    q->Reset();
    return count;
}

void RecipeSearch::setResultList(const QString &list)
{
    m_resultList = list;
    m_listPos = 0;
    m_listIsCursor = false;
}

qint32 RecipeSearch::FindFirst(
    const QString &definition, qint32 cookbookId, qint32 sortMode, bool &noCriteria)
{
    IdSetScope depth;
    releaseCursor();
    setResultList(QString());
    m_savedList.clear();
    m_decoded.clear();
    m_caption.clear();
    m_path = Path::None;
    m_orderClause = OrderClause(sortMode);
    m_lastSql.clear();
    m_lastErrorText.clear();

    SearchCriteria c;
    try {
        QString error;
        const std::optional<SearchDefinition> def = SearchDefinition::Parse(definition, &error);
        if (!def)
            throw MalformedDefinition {error};
        c = ReadSearchCriteria(*def, cookbookId, [this](qint32 id) { return bookName(id); });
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
        m_savedList.clear();
        m_lastErrorText = e.message;
        if (m_quiet)
            WriteErrorLog({0, e.message, QStringLiteral("ClRecipe.FindFirst")});
        else
            interaction::MsgBox(e.message, interaction::vbExclamation);
        return -1;
    } catch (const dao::Error &e) {
        busy(false);
        ShowStatus(-1, -1, QString());
        releaseCursor();
        setResultList(QString());
        m_savedList.clear();
        m_lastErrorText = e.description();
        if (m_quiet) {
            WriteErrorLog({e.number(), e.description() + QStringLiteral(" / SQL: ") + m_lastSql,
                QStringLiteral("ClRecipe.FindFirst")});
        } else if (e.number() == dao::errTooFewParameters) {
            // The query text is for the error log; the user gets the reason in words.
            WriteErrorLog({e.number(), e.description() + QStringLiteral(" / SQL: ") + m_lastSql,
                QStringLiteral("ClRecipe.FindFirst")});
            interaction::MsgBox(e.description()
                    + QStringLiteral(", ausgelöst durch die Suchabfrage. Die Suche wurde "
                                     "abgebrochen.\nProtokolliert in Datei: ")
                    + ErrorLogPath(),
                interaction::vbCritical);
        } else {
            HandleError(e, true, QStringLiteral("ClRecipe.FindFirst"));
        }
        return -1;
    }
}

qint32 RecipeSearch::runSpecial(const SearchCriteria &c)
{
    const DefinitionToken value = c.specialValue.value_or(DefinitionToken {});
    auto finish = [this](const QString &list) {
        setResultList(list);
        m_savedList = list;
        return qint32(list.isEmpty() ? 0 : list.count(u',') + 1);
    };

    if (c.specialCode == SpecialSearch::RecentRing) {
        // Recently used recipes in ring order, each once, only while they exist.
        QList<qint32> ring;
        for (const qint32 id : std::as_const(programGlobals().RecipeRing)) {
            if (id != 0 && !ring.contains(id))
                ring.append(id);
        }
        QSet<qint32> existing;
        if (!ring.isEmpty()) {
            const QString set = IdSetScope::name("Ids");
            m_db.FillIdSet(set, ring);
            m_lastSql = QStringLiteral("SELECT ID FROM T_REZ_KOPF WHERE ")
                + InIdSet(QStringLiteral("ID"), set);
            const auto rs = m_db.OpenRecordset(m_lastSql, dao::dbOpenForwardOnly);
            for (; !rs->EOF(); rs->MoveNext())
                existing.insert(rs->Fields(0).Value().toInt());
        }
        QList<qint32> found;
        for (const qint32 id : ring) {
            if (existing.contains(id))
                found.append(id);
        }
        return finish(JoinIds(found));
    }
    if (c.specialCode == SpecialSearch::ImportType) {
        if (!value.isNumber())
            throw MalformedDefinition {
                MalformedDefinitionMessage(QStringLiteral("Import-Art fehlt"))};
        openCursor(QStringLiteral("WHERE RezImportSource=%1").arg(value.number()) + m_orderClause);
        const QString list = joinIds(m_rows);
        releaseCursor(); // the import-kind list leaves no cursor
        return finish(list);
    }
    if (c.specialCode < SpecialSearch::Generic || c.specialCode > SpecialSearch::Numbers)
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
    if (c.picturesOnly || c.specialCode == SpecialSearch::Pictures)
        where.append(kPictureCondition);
    switch (c.specialCode) {
    case SpecialSearch::Generic:
        where.append(QStringLiteral("Generic<>0"));
        break;
    case SpecialSearch::Template:
        where.append(QStringLiteral("Template<>0"));
        break;
    case SpecialSearch::OwnRecipes: {
        // The creator id of the current user, without drawing a new serial.
        const qint32 creator = ClFingerprint().GetFingerprintAktCreator(QString(), false);
        const qint32 low = qint32(quint32(creator) << 20);
        where.append(
            QStringLiteral("(Fingerprint2 BETWEEN %1 AND %2)").arg(low).arg(qint64(low) + 1048575));
        break;
    }
    case SpecialSearch::ImportDate: {
        if (value.text.isEmpty() || value.text == QStringLiteral("##"))
            return finish(QString()); // no import time chosen: nothing matches
        const std::optional<QDateTime> when = ParseImportDateLiteral(value.text);
        if (!when)
            throw MalformedDefinition {MalformedDefinitionMessage(
                QStringLiteral("ungültiges Importdatum %1").arg(value.text.left(24)))};
        where.append(QStringLiteral("RezImportDate=") + ImportDateLiteral(*when));
        break;
    }
    case SpecialSearch::Numbers: {
        if (value.text.trimmed().isEmpty())
            return finish(QString());
        const std::optional<QString> numbers = recipeNumberCondition(value.text);
        if (!numbers)
            throw MalformedDefinition {MalformedDefinitionMessage(
                QStringLiteral("ungültige Rezeptnummern %1").arg(value.text.left(24)))};
        where.append(*numbers);
        break;
    }
    default:
        break;
    }
    if (c.specialCode != SpecialSearch::Template)
        where.append(QStringLiteral("Template=0"));
    openCursor(QStringLiteral("WHERE ") + AndJoin(where) + m_orderClause);
    return finish(joinIds(m_rows));
}

qint32 RecipeSearch::runListing(SearchCriteria &c)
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
    // A listing shows the whole cookbook as its count does, templates included: a recipe
    // imported as a template must not be missing from "all recipes".
    if (m_countOnly)
        return countRecipes(where);
    openCursor(QStringLiteral("WHERE ") + AndJoin(where) + m_orderClause);
    // A listing hands its rows through the cursor; FindResultList stays empty.
    return qint32(m_rows.size());
}

qint32 RecipeSearch::runCriteria(SearchCriteria &c)
{
    busy(true);
    interaction::DoEvents();
    CriteriaSteps steps(m_db, c, m_lastSql);
    if (!steps.Run()) {
        busy(false);
        ShowStatus(-1, -1, QString());
        return 0;
    }

    // The result, sorted; templates never, deleted recipes only in the recycle bin.
    ShowStatus(100, 100, QStringLiteral("Sortieren des Ergebnisses"));
    qint32 count = 0;
    const QString remaining = steps.Remaining(QStringLiteral("T_REZ_KOPF.ID"));
    if (!remaining.isEmpty()) {
        QStringList conditions {remaining, QStringLiteral("Template=0")};
        if (!c.recycleBin())
            conditions.append(QStringLiteral("FlagDeleted=0"));
        if (c.picturesOnly)
            conditions.append(kPictureCondition);
        if (c.parentsOnly)
            conditions.append(QStringLiteral("RezParent=0"));
        if (c.wpExclude)
            conditions.append(QStringLiteral("(WPExclude<%1)").arg(*c.wpExclude));
        if (m_countOnly) {
            count = countRecipes(conditions);
        } else {
            openCursor(QStringLiteral("WHERE ") + AndJoin(conditions) + m_orderClause);
            setResultList(joinIds(m_rows));
            m_listIsCursor = true;
            count = qint32(m_rows.size());
        }
    }

    busy(false);
    ShowStatus(-1, -1, QString());
    m_savedList = m_resultList;
    m_caption = QStringLiteral("Suchergebnis in \"") + c.scopeName + QStringLiteral("\" nach ")
        + CriteriaCaptionText(c, m_units ? m_units : GlobalRecipeUnits());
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
        row = rowAt(++m_pos);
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
    return rowAt(m_pos);
}

ResultRow RecipeSearch::rowAt(size_t i) const
{
    const ResultRows::Row &r = m_rows.rows[i];
    return ResultRow {r.id, m_rows.title(i), r.parent, r.picture};
}

bool RecipeSearch::cursorOnIds(const QString &idList, qint32 sortMode)
{
    QList<qint32> ids;
    if (!ParseIdList(idList, ids)) {
        releaseCursor();
        return false;
    }
    IdSetScope depth;
    const QString set = IdSetScope::name("Ids");
    m_db.FillIdSet(set, ids);
    openCursor(QStringLiteral("WHERE ") + InIdSet(QStringLiteral("T_REZ_KOPF.ID"), set)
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

bool RecipeSearch::openForFill(bool byTitle, const char *where)
{
    try {
        // The rows the criteria left are still read in the order asked for: a second query
        // over their ids would only read them again (it took as long as the search itself).
        const bool cursorFits = m_listIsCursor && m_listPos == 0 && m_pos == 0
            && m_orderClause == OrderClause(byTitle ? 0 : 1);
        if (m_listPos < m_resultList.size() && !cursorFits)
            cursorOnIds(FindResultList(), byTitle ? 0 : 1);
    } catch (const dao::Error &e) {
        releaseCursor();
        HandleError(e, false, QString::fromLatin1(where));
    }
    return m_cursorOpen;
}

bool RecipeSearch::FindFillRows(ResultRows &rows, bool byTitle)
{
    rows.clear();
    if (!openForFill(byTitle, "ClRecipe.FindFillList"))
        return false;
    rows = m_rows.takeFrom(std::min(m_pos, m_rows.size()));
    m_pos = 0;
    m_listIsCursor = false; // the rows are handed out: a next fill reads them anew
    return true;
}

bool RecipeSearch::FindFillList(ResultList &list, bool byTitle, bool keepSelection)
{
    const QString remembered = keepSelection ? list.selectedKey : QString();
    list.clear();
    if (!openForFill(byTitle, "ClRecipe.FindFillList"))
        return false;
    // 100,000 rows fill a window: keys made as text only when asked for, the mark columns
    // shared, and no key look-up (the cursor has one row per recipe id).
    list.reserve(qsizetype(m_rows.size() - std::min(m_pos, m_rows.size())));
    for (; m_pos < m_rows.size(); ++m_pos)
        list.addUnique(m_rows.item(m_pos));
    if (!remembered.isEmpty() && list.contains(remembered))
        list.selectedKey = remembered;
    return true;
}

bool RecipeSearch::FindFillTree(fill::TreeSink &tree)
{
    tree.clear();
    if (!m_cursorOpen)
        return false;
    for (; m_pos < m_rows.size(); ++m_pos) {
        const ResultRows::Row &r = m_rows.rows[m_pos];
        const QString title = m_rows.title(m_pos);
        const QString parentKey = QStringLiteral("R%1").arg(r.parent);
        tree.addNode(r.parent >= 1 && tree.hasNode(parentKey) ? parentKey : QString(),
            QStringLiteral("R%1").arg(r.id), r.picture ? title + QStringLiteral(" [*]") : title);
    }
    return true;
}

bool RecipeSearch::FillImportdate(fill::ListSink &combo, QList<QDateTime> *times)
{
    releaseCursor();
    combo.clear();
    if (times)
        times->clear();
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
            const QString text = ImportTimeText(when);
            if (texts.contains(text))
                continue;
            texts.insert(text);
            combo.addItem(text, qint32(database::basedata::DayNumber(when)));
            if (times)
                times->append(when);
        }
    } catch (const dao::Error &e) {
        HandleError(e, false, QStringLiteral("ClRecipe.FillImportdate"));
    }
    return combo.count() > 0;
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
    fill::TreeSink &tree, qint32 recipeId, qint32 ownId, qint32 ownParent, QString *selectKey)
{
    tree.clear();
    if (selectKey)
        selectKey->clear();
    bool any = false;
    auto addNode = [&](const QString &parentKey, const QString &key, const QString &text) {
        if (tree.addNode(parentKey, key, text)) {
            tree.setExpanded(key, true);
            any = true;
        }
    };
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
                const QString key = QStringLiteral("R%1").arg(p.id);
                addNode(p.parentKey, key, r->title);
                const auto children = m_db.OpenRecordset(
                    QStringLiteral(
                        "SELECT ID FROM T_REZ_KOPF WHERE RezParent=%1 ORDER BY RezTitle, ID")
                        .arg(p.id),
                    dao::dbOpenForwardOnly);
                std::vector<qint32> ids;
                for (; !children->EOF(); children->MoveNext()) {
                    const qint32 id = children->Fields(0).Value().toInt();
                    // The own recipe hangs where its unsaved parent link puts it.
                    if (id != ownId || p.id == ownParent)
                        ids.push_back(id);
                }
                if (ownId > 0 && p.id == ownParent && p.id != ownId
                    && std::find(ids.begin(), ids.end(), ownId) == ids.end())
                    ids.push_back(ownId);
                for (auto it = ids.rbegin(); it != ids.rend(); ++it)
                    stack.push_back({*it, key});
            }
        };

        if (root >= 1) {
            if (loadHeader(root)) {
                addSubtree(root, QString());
            } else {
                const QString unknown = QStringLiteral("R%1").arg(root);
                addNode(QString(), unknown, QStringLiteral("Unbekanntes Rezept #%1").arg(root));
                placed.insert(root);
                if (belowMissingRoot >= 1 && belowMissingRoot != root)
                    addSubtree(belowMissingRoot, unknown);
            }
        }
        const QString ownKey = QStringLiteral("R%1").arg(ownId);
        if (selectKey && tree.hasNode(ownKey))
            *selectKey = ownKey;
    } catch (const dao::Error &e) {
        HandleError(e, false, QStringLiteral("ClRecipe.FindParentTree"));
    }
    return any;
}

} // namespace search
