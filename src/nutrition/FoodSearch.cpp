/*
 * Turns a typed term into a wildcard pattern, scans the food and synonym tables in up to three
 * passes and files the matching names in a tree grouped by the start of the food code. Rows are
 * compared in C++ by FoodTermMatcher, thinned by one SpellingTwins that all passes share, and
 * handed to HitTree, which keeps hit list and node keys in step. The passes must run in this
 * order: the last takes its food ids from the hits of the others. The remaining functions stand
 * beside the search: they clean an ingredient text into a term, collect a food's info and check a
 * new food code.
 */
#include "nutrition/FoodSearch.h"

#include "common/FillSink.h"
#include "common/ResText.h"
#include "nutrition/FoodWords.h"
#include "nutrition/IngredientMatch.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetFunctions.h"
#include "platform/dao/JetSql.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <map>

namespace nutrition {

namespace {

// Null reads as an empty text, so callers need only isEmpty() and cannot tell the two apart.
QString textOf(dao::Recordset &rs, int column)
{
    const QVariant v = rs.Fields(column).Value();
    return v.isNull() ? QString() : v.toString();
}

QString textOf(dao::Recordset &rs, const QString &column)
{
    const QVariant v = rs.Fields(column).Value();
    return v.isNull() ? QString() : v.toString();
}

// Adds hits and their nodes; folders stay sorted by group code whatever the order of arrival.
class HitTree {
public:
    // Keeps references only, so the group list, tree, hits and callback must outlive this object.
    // Clearing here means that a search without hits also leaves an empty tree.
    HitTree(const QStringList &groupList, fill::TreeSink &tree, std::vector<FoodHit> &hits,
        const std::function<void(const QString &)> &nodeAdded)
        : m_groups(groupList)
        , m_tree(tree)
        , m_hits(hits)
        , m_nodeAdded(nodeAdded)
    {
        m_tree.clear();
        m_hits.clear();
    }

    // Files one hit: code "K110100" gives group "K1" and folder key "TK1"; the folder is made on
    // the first hit of its group.
    void add(qint32 id, const QString &code, const QString &text)
    {
        // Pushed before the node is made, because the node key is the new size: the first hit is
        // "B1" and sits at index 0. If addNode returns false the hit stays in the list, so later
        // keys still match their positions.
        m_hits.push_back(FoodHit {id, 3, code});
        const QString group = code.left(2);
        const QString folder = QStringLiteral("T") + group;
        if (!m_folders.contains(group)) {
            const QString folderText = FoodGroupFolderText(group, m_groups);
            // The group is not in the map yet, so upper_bound gives the next greater one, before
            // whose folder the new one belongs. With "B1" and "K1" present, "G2" goes in front of
            // "TK1".
            const auto after = m_folders.upper_bound(group);
            if (after == m_folders.end())
                m_tree.addNode(QString(), folder, folderText);
            else
                m_tree.insertBefore(QStringLiteral("T") + after->first, folder, folderText);
            // The map serves as an ordered set; the value is not read.
            m_folders.emplace(group, true);
            m_texts.insert(folderText);
        }
        m_tree.setExpanded(folder, true);
        const QString key = QStringLiteral("B") + QString::number(m_hits.size());
        if (m_tree.addNode(folder, key, text)) {
            m_texts.insert(text);
            ++m_nodes;
            if (m_nodeAdded)
                m_nodeAdded(key);
        }
    }

    bool shown(const QString &text) const { return m_texts.contains(text); }
    // Folders plus the hit nodes the tree accepted, so this is not the size of the hit list.
    int nodeCount() const { return m_nodes + int(m_folders.size()); }

private:
    const QStringList &m_groups;
    fill::TreeSink &m_tree;
    std::vector<FoodHit> &m_hits;
    const std::function<void(const QString &)> &m_nodeAdded;
    std::map<QString, bool> m_folders; // by group code, compared character by character
    QSet<QString> m_texts; // every node text, for the third pass
    int m_nodes = 0;
};

// Past the end this gives a null character, which equals no letter or digit, so a short template
// fails the comparison instead of being read out of range.
QChar charAt(const QString &text, int index)
{
    return index < text.size() ? text.at(index) : QChar();
}

// A state or preparation word of an ingredient text (folded, without its punctuation): the
// participles in every ending ("gehackte"), the adjectives that also begin food names
// ("Frischkäse", "Feinkost") only as words of their own.
bool isIngredientStateWord(const QString &word, bool abbreviated)
{
    // Spelled with "ae" and "ue" because the word arrives folded: "gewürfelt" is tested as
    // "gewuerfelt".
    static const char *const participles[] = {"gehackt", "gewuerfelt", "geschnitten", "gerieben",
        "geraspelt", "geschaelt", "gekocht", "gemahlen", "tiefgekuehlt", "tiefgefroren", "gefroren",
        "aufgetaut", "gewaschen", "entsteint", "abgetropft", "geputzt", "halbiert", "geviertelt",
        "gehobelt", "gestiftelt", "zerlassen", "zerkleinert", "gepresst", "gehaeutet", "abgezogen",
        "entkernt", "gesiebt", "zimmerwarm"};
    for (const char *p : participles)
        if (word.startsWith(QLatin1String(p)))
            return true;
    if (IsOneOfWords(word,
            {"frisch", "frische", "frischer", "frisches", "frischen", "fein", "feine", "feinen",
                "grob", "grobe", "groben", "tk", "klein", "kleine", "kleinen", "gross", "grosse",
                "grossen", "mittelgross", "mittelgrosse", "weich", "weiche", "kalt", "kalte",
                "kaltes", "warm", "warme", "warmes"}))
        return true;
    // "geh. Mandeln", "gem. Zimt", "gew. Zwiebeln", "ger. Käse", "kl. Zwiebel", "gr. Ei".
    return abbreviated && IsOneOfWords(word, {"geh", "gem", "gew", "ger", "kl", "gr", "tiefgek"});
}

} // namespace

// Defined here so that the header needs no JetPattern.
struct FoodTermMatcher::Patterns {
    dao::JetPattern plain;
    dao::JetPattern folded;
};

// Both forms are compiled once, so a pattern that Jet refuses throws here and not in the middle of
// a scan.
FoodTermMatcher::FoodTermMatcher(const QString &pattern)
    : m(std::make_unique<Patterns>(Patterns {
        dao::JetPattern::compile(pattern), dao::JetPattern::compile(FoldFoodText(pattern))}))
{
}

// Defaulted here because unique_ptr can delete Patterns only where the type is complete.
FoodTermMatcher::~FoodTermMatcher() = default;

bool FoodTermMatcher::matches(const QString &text) const
{
    // The text is folded only when the plain comparison fails.
    return m->plain.matches(text) || m->folded.matches(FoldFoodText(text));
}

// Drops bracketed remarks, then state words one by one, then stray commas at the ends. "Zwiebeln,
// fein gehackt" keeps only the chunk "Zwiebeln,", whose comma is chopped at the end.
QString SearchTermOfIngredient(const QString &ingredientText)
{
    QString text = CleanIngredientText(ingredientText);
    // A remark in brackets ("(Kl. M)", "(ca. 200 g)") names no food.
    for (qsizetype open = text.indexOf(u'('); open >= 0; open = text.indexOf(u'(')) {
        // Without a closing bracket everything from the opening one on goes. In "Eier (Kl. M)"
        // open is 5 and close 11, so 7 characters are removed. Each round removes at least the
        // opening bracket, which ends the loop.
        const qsizetype close = text.indexOf(u')', open);
        text.remove(open, close < 0 ? text.size() - open : close - open + 1);
    }
    // The dried forms as the matcher reads them ("getr.", "getrocknete", "Dörrpflaumen").
    if (const QString dried = DriedFoodText(text); !dried.isEmpty())
        text = dried;
    QStringList kept;
    for (const QString &chunk : text.split(u' ', Qt::SkipEmptyParts)) {
        // The folded word serves the test only; the chunk is kept as written, so the term retains
        // its umlauts and capitals.
        QString word = FoldFoodText(chunk);
        // Must be read before the punctuation is stripped. A dropped word hands its comma to the
        // last kept one: "Zwiebeln gehackt, Salz" becomes "Zwiebeln, Salz".
        const bool comma = word.endsWith(u',');
        while (!word.isEmpty() && (word.back() == u',' || word.back() == u'.'))
            word.chop(1);
        if (isIngredientStateWord(word, chunk.contains(u'.'))) {
            // "Zwiebeln, fein gehackt": the comma before the words goes with them.
            if (comma && !kept.isEmpty() && !kept.back().endsWith(u','))
                kept.back() += u',';
            continue;
        }
        kept << chunk;
    }
    QString term = kept.join(u' ').trimmed();
    while (term.endsWith(u',') || term.endsWith(u' '))
        term.chop(1);
    while (term.startsWith(u',') || term.startsWith(u' '))
        term.remove(0, 1);
    // An empty term would turn into the pattern "*", which matches every name, so the given text
    // is returned instead.
    return term.isEmpty() ? ingredientText.trimmed() : term;
}

// "Ei" gives "Ei*", with detail "*Ei*"; "Nr#1" gives "Nr[#]1*".
QString FoodSearchPattern(const QString &term, bool detail)
{
    QString pattern;
    pattern.reserve(term.size() + 8);
    if (detail)
        pattern += u'*';
    for (const QChar c : term) {
        // In a LIKE pattern "#" stands for a digit and "[" opens a character list; as the single
        // member of a list each stands for itself.
        if (c == u'[' || c == u'#') {
            pattern += u'[';
            pattern += c;
            pattern += u']';
        } else {
            pattern += c;
        }
    }
    pattern += u'*';
    return pattern;
}

// Groups the names by twin key and keeps one index per key. A richer spelling found later replaces
// the index but not the place, so the result follows the order in which each set of twins first
// appeared.
std::vector<size_t> SpellingTwins::pick(const std::vector<Name> &names)
{
    // Umlauts, ß and accented letters: the more a spelling has, the better.
    const auto richness = [](const QString &word) {
        return std::count_if(
            word.cbegin(), word.cend(), [](QChar c) { return c.unicode() > 0x7F; });
    };
    std::vector<size_t> picked;
    QHash<QString, size_t> slotOf; // twin key -> place in picked
    for (size_t i = 0; i < names.size(); ++i) {
        // The id in front limits twins to the same food; two foods with the same name are both
        // listed. simplified() makes spellings that differ only in blanks equal.
        const QString key
            = QString::number(names[i].id) + u'|' + FoldFoodText(names[i].word).simplified();
        // Listed by an earlier call, so the name is dropped even if this spelling is richer.
        if (m_listed.contains(key))
            continue;
        const auto slot = slotOf.constFind(key);
        if (slot == slotOf.constEnd()) {
            slotOf.insert(key, picked.size());
            picked.push_back(i);
        } else if (richness(names[i].word) > richness(names[picked[*slot]].word)) {
            // "Crème fraîche" counts 2 and replaces "Creme fraiche" with 0; on a tie the first
            // stays.
            picked[*slot] = i;
        }
    }
    // Recorded only after the loop: keys added during it would drop later twins of the same call
    // before their spellings were compared.
    for (auto it = slotOf.cbegin(); it != slotOf.cend(); ++it)
        m_listed.insert(it.key());
    return picked;
}

// Looks for the longest entry code that group begins with. For "K1" an entry "K" sets best to 1, a
// later entry "K1" raises it to 2 and ends the search, as nothing can beat an exact match.
QString FoodGroupFolderText(const QString &group, const QStringList &groupList)
{
    QString name;
    int best = -1;
    for (const QString &entry : groupList) {
        const QString code = entry.left(10).trimmed();
        // An empty code is skipped because every group begins with it. Of entries with equal codes
        // the first wins.
        if (code.isEmpty() || !group.startsWith(code) || code.size() <= best)
            continue;
        best = int(code.size());
        name = entry.mid(10).trimmed();
        if (code == group)
            break;
    }
    const QString bracket = QStringLiteral("[") + group.trimmed() + u']';
    return name.isEmpty() ? bracket : name + u' ' + bracket;
}

int RunFoodSearch(dao::Database &db, const QString &term, const FoodSearchOptions &options,
    const QStringList &groupList, fill::TreeSink &tree, std::vector<FoodHit> &hits,
    const std::function<void(const QString &key)> &nodeAdded)
{
    // One of two fixed column names, so it can go straight into the SQL; the typed term never
    // does.
    const QString name = options.english ? QStringLiteral("STE") : QStringLiteral("ST");
    // The names and synonyms are compared here, not by the database: accents and umlaut
    // spellings fold, which no LIKE of either backend does.
    const FoodTermMatcher matcher(FoodSearchPattern(term, options.detail));
    QStringList conditions;
    if (options.mainOnly)
        conditions << QStringLiteral("(ProduktHauptFlag<>0)");
    if (options.userOnly)
        conditions << QStringLiteral("(Userflag<>0)");
    const QString where = conditions.isEmpty()
        ? QString()
        : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));

    // Clears tree and hits only now: a pattern refused above throws first and leaves the previous
    // result standing.
    HitTree result(groupList, tree, hits, nodeAdded);
    // Each pass lists a food once per name: spelling twins of a name are left out.
    SpellingTwins twins;
    struct Row {
        qint32 id;
        QString code;
        QString word;
        QString text;
    };
    // A pass is collected in full before anything is added, because the best spelling of a name
    // may come after its twin.
    std::vector<Row> rows;
    const auto addRows = [&] {
        std::vector<SpellingTwins::Name> names;
        names.reserve(rows.size());
        for (const Row &r : rows)
            names.push_back({r.id, r.word});
        for (const size_t i : twins.pick(names))
            result.add(rows[i].id, rows[i].code, rows[i].text);
        rows.clear();
    };
    {
        // First pass: the main names. The block ends the recordset's life before the next pass
        // opens its own.
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT ID,SBLS,%1 FROM T_BLS_KEY%2 ORDER BY SBLS").arg(name, where),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext()) {
            const QString text = textOf(*rs, 2);
            if (matcher.matches(text))
                rows.push_back({rs->Fields(0).Value().toInt(), textOf(*rs, 1), text, text});
        }
        addRows();
    }
    const QString synonymText = LoadResText(4204);
    // Shared by the second and third pass. Columns are read by position: 0 id, 1 synonym, 2 code,
    // 3 main name. The text ends inside a WHERE, so further conditions must be joined with AND.
    const QString join = QStringLiteral(
        "SELECT DISTINCTROW T_INFO_KEY.ID,T_INFO_KEY.[KEY],SBLS,%1 FROM T_INFO_KEY INNER JOIN "
        "T_BLS_KEY ON T_INFO_KEY.ID = T_BLS_KEY.ID WHERE (T_INFO_KEY.KEYTYPE=3)")
                             .arg(name);
    if (options.synonyms) {
        QString filter;
        for (const QString &c : std::as_const(conditions))
            filter += QStringLiteral(" AND ") + c;
        auto rs
            = db.OpenRecordset(join + filter + QStringLiteral(" ORDER BY SBLS,T_INFO_KEY.[KEY]"),
                dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext()) {
            const QString key = textOf(*rs, 1);
            // The synonym alone is the twin word, not the longer node text. A synonym that folds
            // to the main name listed in the first pass is therefore left out.
            if (matcher.matches(key))
                rows.push_back({rs->Fields(0).Value().toInt(), textOf(*rs, 2), key,
                    key + synonymText + textOf(*rs, 3) + u']'});
        }
        addRows();
    }
    // Third pass: runs on the foods already hit, so the main and user conditions need no
    // repeating. Without hits there is nothing to extend.
    if (options.allNames && !hits.empty()) {
        QList<qint32> ids;
        ids.reserve(qsizetype(hits.size()));
        // An id can come up more than once here, as a food may be hit by its name and by several
        // synonyms.
        for (const FoodHit &hit : hits)
            ids << hit.ID;
        // Must be filled before the query below, which reads the ids from it.
        db.FillIdSet(QStringLiteral("food_search_hits"), ids);
        const QString further = LoadResText(4205);
        auto rs = db.OpenRecordset(join
                + QStringLiteral(" AND T_INFO_KEY.ID IN (SELECT ID FROM food_search_hits) ORDER "
                                 "BY SBLS,T_INFO_KEY.[KEY]"),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        // Rows of this pass reach the tree only in addRows(), so shown() cannot see them yet; this
        // set catches repeats among them.
        QSet<QString> texts;
        for (; !rs->EOF(); rs->MoveNext()) {
            const QString key = textOf(*rs, 1);
            // The matcher is not asked here: these names are listed because their food was found,
            // whether or not they fit the term.
            const QString text = key + further + textOf(*rs, 3) + u']';
            if (!result.shown(text) && !texts.contains(text)) {
                rows.push_back({rs->Fields(0).Value().toInt(), textOf(*rs, 2), key, text});
                texts.insert(text);
            }
        }
        addRows();
    }
    return result.nodeCount();
}

qint32 SeasonMonths(const QVariant &value)
{
    if (value.isNull())
        return 0;
    bool ok = false;
    // Read through its text, so number and text columns take the same path.
    const qlonglong n = value.toString().trimmed().toLongLong(&ok);
    if (!ok || n < 0)
        return 0;
    // Keeps bits 0 to 11: 4099 (0x1003) becomes 3, January and February. The masked value always
    // fits qint32.
    return qint32(n & 0xFFF);
}

// Tries the food's own row first and returns at once if it has an info text. Otherwise it walks
// the codes with the same first four characters in code order and borrows from the first with a
// text. found stays false when only the family supplied something.
FoodDetails ResolveFoodDetails(dao::Database &db, const QString &code)
{
    FoodDetails details;
    const QString columns = QStringLiteral("SELECT SBLS,ProduktInfo,ProduktBild,ProduktSaison "
                                           "FROM T_BLS_KEY WHERE ");
    {
        auto rs = db.OpenRecordset(columns + QStringLiteral("SBLS=") + dao::SqlQuote(code),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        if (!rs->EOF()) {
            details.found = true;
            details.info = textOf(*rs, QStringLiteral("ProduktInfo"));
            // Read before the info test, so a food without a text of its own still keeps its own
            // picture.
            details.picture = rs->Fields(QStringLiteral("ProduktBild")).Value().toByteArray();
            if (!details.info.isEmpty()) {
                details.infoCode = code;
                details.season = SeasonMonths(rs->Fields(QStringLiteral("ProduktSaison")).Value());
                return details;
            }
        }
    }
    // For "K110200" the pattern is "K110*". The star is added after escaping, or it would lose its
    // meaning as a wildcard. The food's own row comes up again but is skipped for its empty info.
    auto rs = db.OpenRecordset(columns + QStringLiteral("SBLS LIKE ")
            + dao::SqlQuote(dao::LikeEscape(code.left(4)) + u'*')
            + QStringLiteral(" ORDER BY SBLS"),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    for (; !rs->EOF(); rs->MoveNext()) {
        const QString info = textOf(*rs, QStringLiteral("ProduktInfo"));
        if (info.isEmpty())
            continue;
        details.info = info;
        details.infoCode = textOf(*rs, QStringLiteral("SBLS"));
        details.season = SeasonMonths(rs->Fields(QStringLiteral("ProduktSaison")).Value());
        // Season always goes with the borrowed text, the picture only fills a gap. If the supplier
        // has no picture either, none is sought further on.
        if (details.picture.isEmpty())
            details.picture = rs->Fields(QStringLiteral("ProduktBild")).Value().toByteArray();
        break;
    }
    return details;
}

// The length test must come first: it makes the at() calls for positions 4 to 6 valid. Entering
// the template's own code passes rules 1 to 5 and ends at rule 6 if that code is in the table.
FoodCodeCheck CheckNewFoodCode(dao::Database &db, const QString &templateCode, const QString &code)
{
    FoodCodeCheck check;
    check.code = code;
    const QString same = QStringLiteral(" muss mit der Vorlage übereinstimmen");
    // Equal characters pass, and so do "0" and "1" for each other; "2" against "1" does not.
    auto zeroOne = [](QChar a, QChar b) {
        return a == b || ((a == u'0' || a == u'1') && (b == u'0' || b == u'1'));
    };
    if (code.size() != 7) {
        check.rule = 1;
        check.problem = LoadResText(3908);
    } else if (code.left(2) != templateCode.left(2)) {
        check.rule = 2;
        // Template "K110100" and code "G110200" give "K110200", with the two replaced characters
        // selected.
        check.code = templateCode.left(2) + code.mid(2);
        check.selectionStart = 0;
        check.selectionLength = 2;
        check.problem = LoadResText(3909);
    } else if (code.at(6) != charAt(templateCode, 6)) {
        check.rule = 3;
        check.code = code.left(6) + templateCode.mid(6, 1);
        check.selectionStart = 6;
        check.selectionLength = 1;
        check.problem = LoadResText(3910) + same;
    } else if (!zeroOne(code.at(5), charAt(templateCode, 5))) {
        // Rules 4 and 5 leave the code as typed and only mark the offending character.
        check.rule = 4;
        check.selectionStart = 5;
        check.selectionLength = 1;
        check.problem = LoadResText(3911) + same + LoadResText(3912);
    } else if (!zeroOne(code.at(4), charAt(templateCode, 4))) {
        check.rule = 5;
        check.selectionStart = 4;
        check.selectionLength = 1;
        check.problem = LoadResText(3913) + same + LoadResText(3914);
    } else {
        // The database is asked only once the form is right; the message names the food that holds
        // the code.
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT ST FROM T_BLS_KEY WHERE SBLS=") + dao::SqlQuote(code),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        if (!rs->EOF()) {
            check.rule = 6;
            check.problem = LoadResText(3915) + u'\n' + textOf(*rs, 0);
        }
    }
    return check;
}

} // namespace nutrition
