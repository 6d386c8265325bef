#include "nutrition/FoodBrowser.h"

#include "common/RecordHelpers.h"
#include "common/ResText.h"
#include "database/ClFingerprint.h"
#include "database/IdMarks.h"
#include "lexicon/LexNodeKey.h"
#include "nutrition/FoodLookup.h"
#include "nutrition/FoodSearch.h"
#include "platform/dao/Dao.h"
#include "platform/dao/DaoError.h"
#include "platform/dao/JetSql.h"
#include "platform/dao/Transaction.h"

#include <QSet>
#include <optional>

namespace nutrition {

namespace {

QString textOf(dao::Recordset &rs, int column)
{
    const QVariant v = rs.Fields(column).Value();
    return v.isNull() ? QString() : v.toString();
}

const QString &synonymJoin()
{
    static const QString sql = QStringLiteral(
        "SELECT DISTINCT T_INFO_KEY.ID,T_INFO_KEY.[KEY],SBLS,ST,STE FROM T_INFO_KEY INNER JOIN "
        "T_BLS_KEY ON T_INFO_KEY.ID = T_BLS_KEY.ID WHERE (T_INFO_KEY.KEYTYPE=3) AND ");
    return sql;
}

// Every synonym of the listed foods (an id set, not a comma text), in a stable order.
template<typename Add>
void addSynonymsOf(
    dao::Database &db, const std::vector<FoodListLine> &lines, const QString &filter, Add &&add)
{
    QList<qint32> ids;
    ids.reserve(qsizetype(lines.size()));
    for (const FoodListLine &line : lines)
        ids << line.ID;
    db.FillIdSet(QStringLiteral("food_browser_ids"), ids);
    auto rs = db.OpenRecordset(synonymJoin()
            + QStringLiteral("T_INFO_KEY.ID IN (SELECT ID FROM food_browser_ids)%1 ORDER BY "
                             "SBLS,T_INFO_KEY.[KEY]")
                  .arg(filter),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    for (; !rs->EOF(); rs->MoveNext())
        add(rs->Fields(0).Value().toInt(), textOf(*rs, 1), textOf(*rs, 2), textOf(*rs, 3),
            textOf(*rs, 4));
}

// Appends the lines of one pass (line, the word it names the food by) to lines, without
// spelling twins of a name already listed.
void appendPass(std::vector<FoodListLine> &lines,
    std::vector<std::pair<FoodListLine, QString>> &pass, SpellingTwins &twins)
{
    std::vector<SpellingTwins::Name> names;
    names.reserve(pass.size());
    for (const auto &[line, word] : pass)
        names.push_back({line.ID, word});
    for (const size_t i : twins.pick(names))
        lines.push_back(std::move(pass[i].first));
    pass.clear();
}

} // namespace

std::vector<FoodTreeNode> BuildFoodTree(const QStringList &treeList)
{
    std::vector<FoodTreeNode> nodes;
    QSet<QString> keys;
    for (const QString &entry : treeList) {
        const QString key = entry.left(10).trimmed().toUpper();
        if (key.isEmpty() || key < QStringLiteral("A") || key > QStringLiteral("Z"))
            continue;
        if (keys.contains(key))
            continue; // a key listed twice keeps its first place
        FoodTreeNode node {key, QString(), entry.mid(10).trimmed()};
        if (key.size() > 1 && keys.contains(key.chopped(1)))
            node.parentKey = key.chopped(1);
        keys.insert(key);
        nodes.push_back(std::move(node));
    }
    return nodes;
}

std::vector<bool> SeasonChecks(qint32 season)
{
    std::vector<bool> checks(12);
    for (int i = 0; i < 12; ++i)
        checks[size_t(i)] = ((season >> i) & 1) != 0;
    return checks;
}

QString FoodLexiconEntryKey(const QString &code)
{
    return QStringLiteral("T3") + lexicon::LexNodeKey::Pad(code.left(2), 8)
        + lexicon::LexNodeKey::Pad(code, 10);
}

std::vector<FoodListLine> ListNodeFoods(
    dao::Database &db, const QString &nodeKey, bool mainOnly, bool withSynonyms, bool english)
{
    std::vector<FoodListLine> lines;
    std::vector<std::pair<FoodListLine, QString>> pass;
    SpellingTwins twins;
    const QString filter = mainOnly ? QStringLiteral(" AND (SBLS LIKE '?????00')") : QString();
    const QString name = english ? QStringLiteral("STE") : QStringLiteral("ST");
    {
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT ID,SBLS,%1 FROM T_BLS_KEY WHERE SBLS LIKE %2%3 ORDER BY %1")
                .arg(name, dao::SqlQuote(dao::LikeEscape(nodeKey) + u'*'), filter),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext()) {
            const QString text = textOf(*rs, 2);
            pass.push_back({{text, textOf(*rs, 1), rs->Fields(0).Value().toInt()}, text});
        }
        appendPass(lines, pass, twins);
    }
    if (withSynonyms && !lines.empty()) {
        addSynonymsOf(db, lines, filter,
            [&](qint32 id, const QString &key, const QString &code, const QString &,
                const QString &) {
                if (!key.isEmpty())
                    pass.push_back({{key, code, id}, key});
            });
        appendPass(lines, pass, twins);
    }
    return lines;
}

std::vector<FoodListLine> SearchBrowserFoods(dao::Database &db, const FoodBrowserSearch &search)
{
    std::vector<FoodListLine> lines;
    // Each pass lists a food once per name: spelling twins of a name are left out.
    std::vector<std::pair<FoodListLine, QString>> pass;
    SpellingTwins twins;
    const auto add = [&](const QString &text, const QString &code, qint32 id, const QString &word) {
        pass.push_back({{text, code, id}, word});
    };
    const QString name = search.english ? QStringLiteral("STE") : QStringLiteral("ST");
    QString filter;
    if (search.mainOnly)
        filter += QStringLiteral(" AND (ProduktHauptFlag<>0)");
    if (search.userOnly)
        filter += QStringLiteral(" AND (Userflag<>0)");
    // A typed "*" and "?" stay wildcards; quotes and the rest are plain text. The names are
    // compared here, so accents and umlaut spellings fold ("Crème" finds "Creme").
    QString pattern = search.term + u'*';
    if (search.detail)
        pattern.prepend(u'*');
    std::optional<FoodTermMatcher> matcher;
    try {
        matcher.emplace(pattern);
    } catch (const dao::Error &e) {
        if (e.number() != dao::errInvalidPattern)
            throw;
    }
    if (matcher) {
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT ID,SBLS,%1 FROM T_BLS_KEY WHERE (1=1)%2 ORDER BY %1")
                .arg(name, filter),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext()) {
            const QString text = textOf(*rs, 2);
            if (matcher->matches(text))
                add(text, textOf(*rs, 1), rs->Fields(0).Value().toInt(), text);
        }
    } else {
        // A pattern Jet refuses finds the name equal to the typed text.
        const QString value = search.detail ? u'*' + search.term : search.term;
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT ID,SBLS,%1 FROM T_BLS_KEY WHERE %1=%2%3 ORDER BY %1")
                .arg(name, dao::SqlQuote(value), filter),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext()) {
            const QString text = textOf(*rs, 2);
            add(text, textOf(*rs, 1), rs->Fields(0).Value().toInt(), text);
        }
    }
    appendPass(lines, pass, twins);
    const QString synonymText = LoadResText(4204);
    const int nameColumn = search.english ? 4 : 3;
    if (search.synonyms && matcher) {
        auto rs = db.OpenRecordset(
            synonymJoin() + QStringLiteral("(1=1)%1 ORDER BY SBLS,T_INFO_KEY.[KEY]").arg(filter),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext()) {
            const QString key = textOf(*rs, 1);
            if (matcher->matches(key))
                add(key + synonymText + textOf(*rs, nameColumn) + u']', textOf(*rs, 2),
                    rs->Fields(0).Value().toInt(), key);
        }
        appendPass(lines, pass, twins);
    }
    if (search.allNames && !lines.empty()) {
        QSet<QString> texts;
        for (const FoodListLine &line : lines)
            texts.insert(line.text);
        addSynonymsOf(db, lines, QString(),
            [&](qint32 id, const QString &key, const QString &code, const QString &st,
                const QString &ste) {
                const QString text
                    = key + synonymText + (search.english ? ste : st) + QStringLiteral("]");
                if (!key.isEmpty() && !texts.contains(text)) {
                    add(text, code, id, key);
                    texts.insert(text);
                }
            });
        appendPass(lines, pass, twins);
    }
    return lines;
}

qint32 CreateFoodFromTemplate(
    dao::Database &db, const QString &templateCode, const QString &newCode, const QString &name)
{
    dao::Transaction transaction(db);
    db.LockTableForWriting(QStringLiteral("T_BLS_KEY"));
    const qint32 id = database::NextUnusedID(db, QStringLiteral("T_BLS_KEY"), QStringLiteral("ID"));
    {
        ClFingerprint fp;
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT * FROM T_BLS_KEY WHERE ID=%1").arg(id), dao::dbOpenDynaset);
        rs->AddNew();
        rs->Fields(QStringLiteral("ID")).setValue(id);
        rs->Fields(QStringLiteral("SBLS")).setValue(newCode);
        rs->Fields(QStringLiteral("ProduktInfo")).setValue(QString());
        rs->Fields(QStringLiteral("ProduktSaison")).setValue(0);
        for (const char *column : {"ST", "STE", "STF"})
            rs->Fields(QString::fromLatin1(column)).setValue(name);
        rs->Fields(QStringLiteral("ProduktHauptFlag")).setValue(1);
        rs->Fields(QStringLiteral("Fingerprint1")).setValue(fp.FP1());
        rs->Fields(QStringLiteral("Fingerprint2")).setValue(fp.FP2());
        for (const char *column : {"ProduktStandardEinheit", "ProduktAlternativEinheit",
                 "ProduktStandardMenge", "ProduktAlternativMenge"})
            rs->Fields(QString::fromLatin1(column)).setValue(0);
        rs->Fields(QStringLiteral("Userflag")).setValue(1);
        rs->Update();
        rs->Close();
    }
    {
        auto source = db.OpenRecordset(QStringLiteral("SELECT * FROM T_BLS_DAT WHERE SBLS=%1")
                                           .arg(dao::SqlQuote(templateCode)),
            dao::dbOpenSnapshot, dao::dbReadOnly);
        if (!source->EOF()) {
            auto target = db.OpenRecordset(
                QStringLiteral("SELECT * FROM T_BLS_DAT WHERE SBLS=%1").arg(dao::SqlQuote(newCode)),
                dao::dbOpenDynaset);
            const int size = target->Fields(QStringLiteral("SKT")).Size();
            const QString skt = size > 0 ? name.left(size) : name;
            const std::vector<CopyFailure> failures = CopyRecords(*source, *target, false,
                QStringLiteral("SBLS"), newCode, QStringLiteral("SKT"), skt);
            if (!failures.empty())
                throw dao::Error(failures.front().number, failures.front().description);
        }
    }
    transaction.Commit();
    ResetBLSLookupCache();
    return id;
}

} // namespace nutrition
