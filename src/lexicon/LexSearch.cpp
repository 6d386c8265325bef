#include "lexicon/LexSearch.h"

#include "common/AppContext.h"
#include "common/FillSink.h"
#include "common/ProgramGlobals.h"
#include "common/ResText.h"
#include "common/TextHelpers.h"
#include "common/Umlauts.h"
#include "lexicon/LexNodeKey.h"
#include "lexicon/LexPlainText.h"
#include "lexicon/LexTextHelpers.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetFunctions.h"
#include "platform/interaction/Interaction.h"

#include <QHash>
#include <QSet>
#include <optional>
#include <vector>

namespace lexicon {

namespace {

QString cleanedTerm(const QString &work, bool apostrophes)
{
    QString text = work.trimmed();
    if (!apostrophes)
        text.replace(u'\'', u'"');
    QString cleaned;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (QStringView(u"|%[]?").contains(c) || (c == u'*' && i > 0))
            continue;
        cleaned += c;
    }
    return cleaned;
}

} // namespace

QString LexSearchPattern(const QString &work, bool apostrophes)
{
    return MakeAccentPattern(cleanedTerm(work, apostrophes)) + u'*';
}

QString LexSearchUmlautPattern(const QString &work, bool apostrophes)
{
    // The digraphs are turned into umlauts before the accent classes split "ae" into two
    // classes; the "*" keeps a final "ss" from counting as the end of the text.
    return MakeAccentPattern(DigraphsToUmlauts(cleanedTerm(work, apostrophes) + u'*', 1, 0));
}

QString LexSearchDigraphPattern(const QString &work, bool apostrophes)
{
    // Made before the accent classes: made afterwards, "ä" inside the class of "a" became
    // "ae", and every "a", "o" and "u" of the term matched an "e" as well ("E160a" found
    // "E160e"). The export code page has no say in a search.
    return MakeAccentPattern(UmlautsAsDigraphs(cleanedTerm(work, apostrophes), false)) + u'*';
}

namespace {

QString fieldText(dao::Recordset &rs, int index)
{
    const QVariant v = rs.Fields(index).Value();
    return v.isNull() ? QString() : v.toString();
}

struct NameRow {
    qint32 id;
    qint32 area;
    QString name;
    QString tree;
};
struct TextRow {
    qint32 id;
    qint32 area;
    QString stored; // as stored (RTF or plain)
    QString start; // the beginning of its plain text
    QString plain; // the whole plain text, made when a round needs it
    bool whole = false;
};

// Plain characters a round that matches the start of a text looks at.
constexpr qsizetype kTextStart = 256;
struct FoodRow {
    QString code;
    QString name; // ST, or STE under the English interface
    QString german;
    QString english;
};

// A pattern that cannot be compiled (a stray class) matches nothing.
std::optional<dao::JetPattern> compile(const QString &pattern)
{
    try {
        return dao::JetPattern::compile(pattern);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

bool matches(const std::optional<dao::JetPattern> &p, const QString &text)
{
    return p && p->matches(text);
}

using Patterns = std::vector<std::optional<dao::JetPattern>>;

bool matchesAny(const Patterns &patterns, const QString &text)
{
    for (const auto &p : patterns)
        if (matches(p, text))
            return true;
    return false;
}

class Search {
public:
    Search(dao::Database &db, fill::TreeSink &tree, qint32 filter, const LexSearchHooks &hooks)
        : m_db(db)
        , m_tree(tree)
        , m_filter(filter)
        , m_hooks(hooks)
        , m_hideXY(programGlobals().Settings.EditNoBLSXY)
        , m_english(appContext().LanguageLetter == QStringLiteral("E"))
    {
    }

    bool run(const QString &term);

private:
    bool wants(qint32 area) const
    {
        return m_filter == kAllAreas || (m_filter != 0 && area == m_filter);
    }
    bool wantsFoods() const { return m_filter == kAllAreas || m_filter == areaFoods; }
    bool hiddenFood(const QString &code) const
    {
        return m_hideXY && code.size() > 0
            && (code.at(0).toUpper() == u'X' || code.at(0).toUpper() == u'Y');
    }
    bool stopped(bool everyTime = false)
    {
        if (everyTime)
            interaction::DoEvents();
        else
            interaction::DoEventsSometimes();
        if (!m_cancel && m_hooks.cancelled && m_hooks.cancelled())
            m_cancel = true;
        return m_cancel;
    }
    void load();
    void round(const QString &work);
    // Runs rounds from work on, one character shorter each, while nothing is found.
    void rounds(QString work, int tries);
    void addHit(qint32 area, const QString &text, const QString &key);

    dao::Database &m_db;
    fill::TreeSink &m_tree;
    qint32 m_filter;
    const LexSearchHooks &m_hooks;
    bool m_hideXY;
    bool m_english;
    bool m_cancel = false;
    bool m_loaded = false;
    std::vector<NameRow> m_names;
    std::vector<TextRow> m_texts;
    std::vector<FoodRow> m_foods;
    QHash<qint32, qsizetype> m_foodById;
    QHash<QString, QString> m_productInfo; // codes with an information text
    QHash<QPair<qint32, qint32>, qsizetype> m_firstName; // (area, id) -> name row
    QSet<QString> m_keys; // the keys added by this search
    QStringList m_folders; // folder keys in the order added
};

void Search::load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    const QString areaCondition
        = m_filter == kAllAreas ? QString() : QStringLiteral(" WHERE KEYTYPE=%1").arg(m_filter);
    auto names = m_db.OpenRecordset(
        QStringLiteral("SELECT ID,KEYTYPE,[KEY],TREE FROM T_INFO_KEY") + areaCondition,
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    for (; !names->EOF(); names->MoveNext()) {
        m_names.push_back({names->Fields(0).Value().toInt(), names->Fields(1).Value().toInt(),
            fieldText(*names, 2), fieldText(*names, 3)});
    }
    // The first name row of an entry is the one the texts are shown with.
    for (qsizetype i = qsizetype(m_names.size()) - 1; i >= 0; --i)
        m_firstName.insert({m_names[size_t(i)].area, m_names[size_t(i)].id}, i);

    const QString typeCondition
        = m_filter == kAllAreas ? QString() : QStringLiteral(" WHERE Type=%1").arg(m_filter);
    auto texts = m_db.OpenRecordset(
        QStringLiteral("SELECT ID,Type,LexikonD FROM T_LEXIKON") + typeCondition,
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    for (; !texts->EOF(); texts->MoveNext()) {
        TextRow row;
        row.id = texts->Fields(0).Value().toInt();
        row.area = texts->Fields(1).Value().toInt();
        row.stored = fieldText(*texts, 2);
        row.start = SearchableText(row.stored, kTextStart);
        if (!row.start.isEmpty())
            m_texts.push_back(std::move(row));
    }

    if (wantsFoods()) {
        auto foods
            = m_db.OpenRecordset(QStringLiteral("SELECT ID,ST,STE,SBLS,ProduktInfo FROM T_BLS_KEY"),
                dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !foods->EOF(); foods->MoveNext()) {
            FoodRow row;
            row.german = fieldText(*foods, 1);
            row.english = fieldText(*foods, 2);
            row.name = m_english ? row.english : row.german;
            row.code = fieldText(*foods, 3);
            const QString info = fieldText(*foods, 4);
            if (!info.isEmpty())
                m_productInfo.insert(row.code, info);
            m_foodById.insert(foods->Fields(0).Value().toInt(), qsizetype(m_foods.size()));
            m_foods.push_back(std::move(row));
        }
    }
}

void Search::addHit(qint32 area, const QString &text, const QString &key)
{
    if (m_keys.contains(key))
        return;
    m_keys.insert(key);
    const QString folder = LexNodeKey::AreaRoot(area);
    if (m_tree.addNode(QString(), folder, GetLexAreaName(area))) {
        m_tree.setImage(folder, QStringLiteral("Folder"), QStringLiteral("FolderOpen"));
        m_tree.setExpanded(folder, true);
        m_folders << folder;
    }
    QString image = QStringLiteral("Notiz");
    if (area == areaUtensils) {
        image = QStringLiteral("Tool");
    } else if (area == areaFoods) {
        const QString info = GetBLSProductInfo(
            key.mid(10, 7), [this](const QString &code) { return m_productInfo.value(code); });
        image = info.isEmpty() ? QStringLiteral("Zutat") : QStringLiteral("Info");
    }
    if (m_tree.addNode(folder, key, text))
        m_tree.setImage(key, image, QString());
}

void Search::round(const QString &work)
{
    const QString pattern = LexSearchPattern(work);
    if (m_hooks.roundStarted)
        m_hooks.roundStarted(pattern);
    load();
    // The apostrophe of a term is searched as a double quote and, since the names are stored
    // with apostrophes ("Hors d'oeuvre", "Dinatrium-5'-ribonukleotid"), as itself too.
    Patterns plain {compile(pattern)};
    Patterns names {compile(LexSearchUmlautPattern(work)), compile(LexSearchDigraphPattern(work))};
    Patterns foods {compile(StripAccents(pattern))};
    if (work.contains(u'\'')) {
        const QString kept = LexSearchPattern(work, true);
        plain.push_back(compile(kept));
        names.push_back(compile(LexSearchUmlautPattern(work, true)));
        names.push_back(compile(LexSearchDigraphPattern(work, true)));
        foods.push_back(compile(StripAccents(kept)));
    }
    names.insert(names.end(), plain.begin(), plain.end());
    foods.insert(foods.end(), names.begin(), names.end());

    for (const NameRow &row : m_names) {
        if (stopped())
            return;
        if (!wants(row.area) || !matchesAny(names, row.name))
            continue;
        QString level = row.tree;
        QString id = QString::number(row.id);
        QString name = row.name;
        if (row.area == areaFoods) {
            // A food synonym: shown as the food, keyed by its code.
            const auto food = m_foodById.constFind(row.id);
            if (food != m_foodById.constEnd()) {
                const QString code = m_foods[size_t(*food)].code;
                if (hiddenFood(code))
                    continue;
                level = code.left(2);
                name.clear();
                id = code;
            }
        }
        if (level.isEmpty())
            continue;
        addHit(row.area, row.name,
            LexNodeKey::Pad(LexNodeKey::Level(row.area, level), 10) + LexNodeKey::Pad(id, 10)
                + name);
    }

    // A pattern that matches the start of a text needs only its beginning (the pattern's
    // characters are single characters or classes, each matching one character).
    const bool anywhere = pattern.startsWith(u'*') || work.size() >= kTextStart;
    for (TextRow &row : m_texts) {
        if (stopped())
            return;
        if (anywhere && !row.whole) {
            row.plain = SearchableText(row.stored);
            row.whole = true;
        }
        if (!matchesAny(plain, anywhere ? row.plain : row.start))
            continue;
        const auto first = m_firstName.constFind({row.area, row.id});
        if (first == m_firstName.constEnd() || !wants(row.area))
            continue;
        const NameRow &name = m_names[size_t(*first)];
        addHit(name.area, name.name,
            LexNodeKey::Entry(LexNodeKey::Level(name.area, name.tree), row.id, name.name));
    }

    if (!wantsFoods())
        return;
    // Both umlaut spellings, as for the names: "gemuese" finds "Gemüse" and back.
    for (const FoodRow &row : m_foods) {
        if (stopped())
            return;
        if (!(matchesAny(foods, row.german) || matchesAny(foods, row.english)))
            continue;
        if (hiddenFood(row.code))
            continue;
        addHit(areaFoods, row.name, LexNodeKey::FoodHit(row.code));
    }
}

void Search::rounds(QString work, int tries)
{
    while (!stopped(true)) {
        if (LexSearchPattern(work).size() < 3)
            return;
        round(work);
        if (m_tree.childCount(QString()) > 0)
            return;
        work = work.chopped(work.isEmpty() ? 0 : 1).trimmed();
        ++tries;
        if (!(work.size() > 2 && tries < 4))
            return;
    }
}

bool Search::run(const QString &term)
{
    m_tree.clear();
    rounds(term.toLower(), 0);
    if (!m_cancel && m_tree.childCount(QString()) == 0) {
        const QString question = LoadResText(1800) + QStringLiteral("\"sonderliche\"")
            + QStringLiteral(" Ergebnisse gefunden)");
        if (interaction::MsgBox(question, interaction::vbYesNo | interaction::vbQuestion,
                LoadResText(1801) + term + u'"')
            == interaction::vbYes) {
            QString work = term;
            if (!work.startsWith(u'*'))
                work.prepend(u'*');
            rounds(work, 6 - int(term.size()));
        }
    }
    for (qint32 area = 0; area <= 11; ++area) {
        const QString folder = LexNodeKey::AreaRoot(area);
        const int n = m_tree.childCount(folder);
        if (n >= 0)
            m_tree.setText(folder, m_tree.text(folder) + QStringLiteral(" (%1)").arg(n));
    }
    if (!m_folders.isEmpty())
        m_tree.reveal(m_folders.first(), true);
    return !m_cancel;
}

} // namespace

bool LexSearch(dao::Database &db, fill::TreeSink &tree, const QString &term, qint32 areaFilter,
    const LexSearchHooks &hooks)
{
    return Search(db, tree, areaFilter, hooks).run(term);
}

} // namespace lexicon
