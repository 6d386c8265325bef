#include "nutrition/IngredientMatch.h"

#include "common/ErrorHandler.h"
#include "common/ProgramGlobals.h"
#include "common/TextHelpers.h"
#include "nutrition/FoodLookup.h"
#include "nutrition/FoodWords.h"
#include "platform/dao/Dao.h"
#include "platform/dao/DaoError.h"
#include "platform/interaction/Interaction.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHash>
#include <QMetaObject>
#include <QVarLengthArray>
#include <algorithm>
#include <utility>

namespace nutrition {

namespace {

// The wait pointer for one matching; given back however the matching ends.
class WaitPointer {
public:
    // An import that shows the wait pointer already pays no pointer change per line.
    WaitPointer()
        // An import may match on a thread of its own: the pointer is the window thread's.
        : m_set(interaction::OnApplicationThread()
            && qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr
            && !(QGuiApplication::overrideCursor()
                && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor))
    {
        if (m_set)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~WaitPointer()
    {
        if (m_set)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitPointer(const WaitPointer &) = delete;
    WaitPointer &operator=(const WaitPointer &) = delete;

private:
    bool m_set;
};

// The cache generation in which the last error was shown: one message per batch.
quint32 g_reportedIn = 0;
bool g_reported = false;

void reportError(const dao::Error &e)
{
    if (!interaction::OnApplicationThread()) {
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [e] { reportError(e); }, Qt::QueuedConnection);
        return;
    }
    WriteErrorLog({e.number(), e.description(), QStringLiteral("MatchIngredientToBLS")});
    if (g_reported && g_reportedIn == BLSLookupGeneration())
        return;
    g_reported = true;
    g_reportedIn = BLSLookupGeneration();
    const QString message
        = QStringLiteral("Bei der Suche nach dem Lebensmittel einer Zutat ist ein Fehler "
                         "aufgetreten; die Zutat bleibt ohne Lebensmittel:\r\n")
        + e.description();
    if (foodMatchErrorReport())
        foodMatchErrorReport()(message);
}

} // namespace

QString TinnedFoodText(const QString &cleaned)
{
    // Nearly every text has no "Dose": a plain scan says so before any words are made.
    bool tin = false;
    for (qsizetype i = 0; !tin && i + 4 <= cleaned.size(); ++i)
        tin = (cleaned[i] == u'D' || cleaned[i] == u'd') && cleaned[i + 1] == u'o'
            && cleaned[i + 2] == u's' && cleaned[i + 3] == u'e';
    if (!tin)
        return {};
    // The name ends at a comma or at a bracket: "Dose Tomaten (400 g), gehackt".
    qsizetype end = cleaned.size();
    for (const QChar stop : {u',', u'('})
        if (const qsizetype at = cleaned.indexOf(stop); at >= 0)
            end = std::min(end, at);
    QStringList words = cleaned.left(end).split(u' ', Qt::SkipEmptyParts);
    static const QStringList sizes {QStringLiteral("kleine"), QStringLiteral("kl"),
        QStringLiteral("grosse"), QStringLiteral("gr")};
    if (!words.isEmpty() && sizes.contains(FoldFoodText(words.front()).remove(u'.')))
        words.removeFirst();
    if (words.size() < 2)
        return {};
    const QString first = FoldFoodText(words.front());
    if (first != QLatin1String("dose") && first != QLatin1String("dosen"))
        return {};
    return words.mid(1).join(u' ') + QStringLiteral(" aus der Dose");
}

QString DriedFoodText(const QString &cleaned)
{
    // Nearly every text has no state word: a plain scan says so before any words are made.
    // Letters are compared in small case (| 0x20 also makes "Ö" of "ö").
    bool state = false;
    for (qsizetype i = 0; !state && i + 4 <= cleaned.size(); ++i) {
        const auto at = [&](qsizetype k) { return char16_t(cleaned[i + k].unicode() | 0x20); };
        const char16_t a = at(0), b = at(1), c = at(2), d = at(3);
        state = (a == u'g' && b == u'e'
                    && ((c == u't' && d == u'r') || (c == u'd' && (d == u'ö' || d == u'o'))))
            || (a == u'd'
                && ((b == u'ö' && c == u'r' && d == u'r')
                    || (b == u'o' && c == u'e' && d == u'r')));
    }
    if (!state)
        return {};
    bool dried = false;
    QStringList kept;
    for (const QString &chunk : cleaned.split(u' ', Qt::SkipEmptyParts)) {
        const QString word = FoldFoodText(chunk);
        qsizetype letters = 0;
        while (letters < word.size() && word[letters].isLetter())
            ++letters;
        const QStringView stem = QStringView(word).left(letters);
        if (stem.startsWith(u"getrocknet") || stem.startsWith(u"gedoerrt")
            || (stem == u"getr" && word.size() > letters && word[letters] == u'.')) {
            dried = true;
            // "Aprikosen, getrocknet": the comma before the state word goes with it.
            if (word.endsWith(u',') && !kept.isEmpty() && !kept.back().endsWith(u','))
                kept.back() += u',';
            continue;
        }
        // "Dörrpflaumen", "Dörr-Aprikosen", "Doerrobst": "Dörr" is four characters, "Doerr" five.
        const qsizetype prefix = !stem.startsWith(u"doerr")                  ? 0
            : chunk.startsWith(QStringLiteral("doerr"), Qt::CaseInsensitive) ? 5
                                                                             : 4;
        if (prefix > 0 && chunk.size() > prefix + 2) {
            QString rest = chunk.mid(prefix);
            if (rest.startsWith(u'-'))
                rest.remove(0, 1);
            rest[0] = rest[0].toUpper();
            kept << rest;
            dried = true;
            continue;
        }
        kept << chunk;
    }
    if (!dried)
        return {};
    QString rest = kept.join(u' ').trimmed();
    while (rest.endsWith(u','))
        rest.chop(1);
    while (rest.startsWith(u','))
        rest.remove(0, 1);
    return rest.trimmed();
}

HyphenatedWord HyphenatedWordOf(const QString &cleaned, qsizetype longestWord)
{
    HyphenatedWord h;
    // The first word holding a hyphen between letters.
    qsizetype hyphen = -1;
    for (qsizetype i = cleaned.indexOf(u'-'); i > 0 && i + 1 < cleaned.size();
         i = cleaned.indexOf(u'-', i + 1))
        if (cleaned[i - 1].isLetter() && cleaned[i + 1].isLetter()) {
            hyphen = i;
            break;
        }
    if (hyphen < 0)
        return h;
    qsizetype start = hyphen, end = hyphen;
    while (start > 0 && (cleaned[start - 1].isLetterOrNumber() || cleaned[start - 1] == u'-'))
        --start;
    while (end < cleaned.size() && (cleaned[end].isLetterOrNumber() || cleaned[end] == u'-'))
        ++end;
    h.before = cleaned.left(start);
    h.after = cleaned.mid(end);
    h.parts = cleaned.mid(start, end - start).split(u'-', Qt::SkipEmptyParts);
    // "Cocktail-Tomaten" as one word, "Hähnchen-Brustfilet" as two.
    h.joined = h.parts.front();
    for (qsizetype i = 1; i < h.parts.size(); ++i)
        h.joined += h.parts[i].front().toLower() + h.parts[i].mid(1);
    h.spaced = h.parts.join(u' ');
    const QString &head = h.parts.back();
    for (qsizetype from = std::max<qsizetype>(1, head.size() - longestWord);
         from + 4 <= head.size(); ++from) {
        QString ending = head.mid(from);
        ending[0] = ending[0].toUpper();
        h.headEndings << ending;
    }
    return h;
}

bool IsQualifierPart(QStringView part)
{
    return IsOneOfWords(FoldFoodText(part),
        {"bio", "oeko", "tk", "tiefkuehl", "frisch", "freiland", "mini", "baby", "extra", "jung",
            "premium", "delikatess"});
}

std::function<void(const QString &message)> &foodMatchErrorReport()
{
    static std::function<void(const QString &)> report;
    return report;
}

QString CleanIngredientText(const QString &ingredientText)
{
    QString text = ingredientText;
    if (text.startsWith(u'-') || text.startsWith(u';'))
        return {};
    const qsizetype semicolon = text.indexOf(QChar(u';'));
    if (semicolon > 0)
        text = text.left(semicolon).trimmed();
    if (text.contains(QChar(u'"')))
        text = SqlSafeText(text, 1);
    return text.trimmed();
}

namespace {

// The first c in text at or after from; -1 when none. A plain loop: the library's search for
// one character goes through its search for texts.
qsizetype find(QStringView text, char16_t c, qsizetype from = 0)
{
    for (qsizetype i = from; i < text.size(); ++i)
        if (text[i].unicode() == c)
            return i;
    return -1;
}

// Hands every lookup text of a cleaned text to visit, in the order they are tried, until visit
// returns true (found); most lines end at their first or second text. The texts are views into
// t (only the swapped comma parts are put together), as an import tries millions of them.
template<typename Visit> bool forEachFragment(const QString &t, bool strong, Visit &&visit)
{
    const int last = strong ? 2 : 0;
    QString swapped;
    for (int cut = 0; cut <= last; ++cut) {
        if (t.size() < cut + 2)
            break;
        const auto shorten = [cut](QStringView f) { return f.left(f.size() - cut); };
        const auto longEnough = [cut](QStringView f) { return f.size() > cut + 2; };
        const QStringView f = shorten(t);
        if (visit(f))
            return true;
        QStringView base = f;
        const qsizetype k = find(f, u',');
        if (k >= 0) {
            const QStringView a = f.mid(k + 1).trimmed();
            const QStringView b = f.left(k).trimmed();
            swapped.clear();
            swapped.append(a).append(QLatin1String(", ")).append(b);
            if (longEnough(swapped) && visit(shorten(swapped)))
                return true;
            if (longEnough(a) && visit(shorten(a)))
                return true;
            if (longEnough(b) && visit(shorten(b)))
                return true;
            base = b;
        }
        const qsizetype j = find(base, u' ');
        if (j < 0)
            continue;
        const QStringView rest = base.mid(j + 1).trimmed();
        if (!longEnough(rest))
            continue;
        const QStringView restCut = shorten(rest);
        if (visit(restCut))
            return true;
        if (const qsizetype w = find(restCut, u' '); w >= 0) {
            const QStringView word = restCut.left(w);
            if (longEnough(word) && visit(shorten(word)))
                return true;
        }
        const QStringView firstWord = base.left(j).trimmed();
        if (longEnough(firstWord) && visit(shorten(firstWord)))
            return true;
        if (!strong)
            continue;
        for (qsizetype p = find(base, u' ', j + 1); p >= 0; p = find(base, u' ', p + 1)) {
            const QStringView r = base.mid(p + 1).trimmed();
            if (!longEnough(r))
                continue;
            const QStringView rCut = shorten(r);
            if (visit(rCut))
                return true;
            if (const qsizetype w = find(rCut, u' '); w >= 0) {
                const QStringView word = rCut.left(w).trimmed();
                if (longEnough(word) && visit(shorten(word)))
                    return true;
            }
        }
    }
    return false;
}

// Whether a fragment's first word can lead to a food, remembered for the words of one line:
// its fragments share their first words ("Zwiebeln, gehackt", "Zwiebeln", "gehackt,
// Zwiebeln"), and most of them lead nowhere.
class FirstWords {
public:
    FirstWords(dao::Database &db, const QString &line, bool english)
        : m_db(db)
        , m_line(line)
        , m_english(english)
    {
    }

    bool mayFind(QStringView fragment)
    {
        qsizetype start = 0;
        while (start < fragment.size() && !IsFoodWordCharacter(fragment[start]))
            ++start;
        qsizetype end = start;
        while (end < fragment.size() && IsFoodWordCharacter(fragment[end]))
            ++end;
        const QStringView word = fragment.mid(start, end - start);
        if (word.isEmpty())
            return false;
        // Words inside the line are remembered by place; the swapped comma parts are built
        // anew for each stage, so their words are not.
        const bool inLine = word.data() >= m_line.constData()
            && word.data() + word.size() <= m_line.constData() + m_line.size();
        if (inLine)
            for (const Known &k : m_known)
                if (k.word.data() == word.data() && k.word.size() == word.size())
                    return k.known;
        const bool known = BLSFirstWordKnown(m_db, word, m_english);
        if (inLine)
            m_known.push_back({word, known});
        return known;
    }

private:
    struct Known {
        QStringView word;
        bool known;
    };
    dao::Database &m_db;
    const QString &m_line;
    bool m_english;
    QVarLengthArray<Known, 32> m_known;
};

// What each cleaned text found (the cache entry, 0 for none), until the lookup cache is next
// emptied: an import repeats its lines ("Salz", "1 Zwiebel", "Backpapier") thousands of times,
// and an unknown one is worth up to twenty lookups.
struct LineMemo {
    const dao::Database *db = nullptr;
    quint32 generation = 0;
    QHash<QString, qint32> found[2][2]; // [english][strong]

    QHash<QString, qint32> &of(dao::Database &on, bool english, bool strong)
    {
        if (db != &on || generation != BLSLookupGeneration()) {
            for (auto &pair : found)
                for (QHash<QString, qint32> &lines : pair)
                    lines.clear();
            db = &on;
            generation = BLSLookupGeneration();
        }
        return found[english ? 1 : 0][strong ? 1 : 0];
    }
};

LineMemo &lineMemo()
{
    static LineMemo memo;
    return memo;
}

// The cache entry of the food the fragments of t find (its tinned form first); 0 when none.
qint32 findByFragments(dao::Database &db, const QString &t, bool strong, bool english)
{
    qint32 found = 0;
    // "Dose Kichererbsen" is the tinned food, which the food synonyms name "Kichererbsen aus der
    // Dose"; the fragments would find the dried one.
    if (const QString tinned = TinnedFoodText(t); !tinned.isEmpty())
        found = BLSFindByName(db, tinned, false, english);
    if (found)
        return found;
    FirstWords first(db, t, english);
    bool whole = true; // the whole text may have been written back into the cache
    forEachFragment(t, strong, [&](QStringView fragment) {
        const bool ask = std::exchange(whole, false) || first.mayFind(fragment);
        if (!ask) {
            CountBLSLookupCall(false);
            return false;
        }
        found = BLSFindByName(db, fragment, true, english);
        return found != 0;
    });
    return found;
}

// The dried form of the food the text finds, named as the food key names it: the name's head
// without "roh" and then "getrocknet" ("Aprikose roh" -> "Aprikose getrocknet"); 0 when the
// food table has none.
qint32 findDried(dao::Database &db, const QString &text, bool strong, bool english)
{
    const qint32 fresh = findByFragments(db, text, strong, english);
    if (!fresh)
        return 0;
    QString name;
    {
        auto rs = db.OpenRecordset(QStringLiteral("SELECT %1 FROM T_BLS_KEY WHERE ID=%2")
                                       .arg(english ? QStringLiteral("STE") : QStringLiteral("ST"))
                                       .arg(BLSLookupEntryAt(fresh).ID),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        if (!rs->EOF())
            name = rs->Fields(0).Value().toString();
    }
    for (const QChar stop : {u',', u'(', u'/'})
        if (const qsizetype at = name.indexOf(stop); at >= 0)
            name.truncate(at);
    QStringList words = name.split(u' ', Qt::SkipEmptyParts);
    while (!words.isEmpty()
        && (words.back() == QLatin1String("roh") || words.back() == QLatin1String("raw")
            || words.back() == QLatin1String("frisch") || words.back() == QLatin1String("fresh")))
        words.removeLast();
    if (words.isEmpty())
        return 0;
    return BLSFindByName(db,
        words.join(u' ') + (english ? QStringLiteral(" dried") : QStringLiteral(" getrocknet")),
        false, english);
}

// The main group of the food key (the code's first letter) of a cache entry's food.
QChar kindOf(qint32 entry)
{
    const QString &code = BLSLookupEntryAt(entry).SBLS;
    return code.isEmpty() ? QChar() : code.front();
}

// The cache entry of the food a text with a hyphenated word names (HyphenatedWord); 0 when
// none or when only a part of another kind would find one.
qint32 findByHyphenatedWord(dao::Database &db, const QString &t, bool strong, bool english)
{
    const HyphenatedWord h = HyphenatedWordOf(t, BLSLongestWord(db, english));
    if (h.parts.size() < 2)
        return 0;
    // Each form below is looked up only when some food's name or synonym has its first word.
    qint32 found = 0;
    if (BLSFirstWordKnown(db, h.joined, english)
        && (found = findByFragments(db, h.textWith(h.joined), strong, english)) != 0)
        return found;
    // The parts as words name the whole only together: the fragments would try each alone.
    if (BLSFirstWordKnown(db, h.spaced, english)) {
        if ((found = BLSFindByName(db, h.textWith(h.spaced), true, english)) != 0)
            return found;
        if ((found = BLSFindByName(db, h.spaced, true, english)) != 0)
            return found;
    }
    const QString &head = h.parts.back();
    const qint32 headFood = BLSFirstWordKnown(db, head, english)
        ? findByFragments(db, h.textWith(head), strong, english)
        : 0;
    bool qualifiersOnly = true;
    for (qsizetype i = 0; i + 1 < h.parts.size(); ++i) {
        if (IsQualifierPart(h.parts[i]))
            continue;
        qualifiersOnly = false;
        if (headFood == 0)
            break;
        if (const qint32 named = BLSFindByName(db, h.parts[i], false, english);
            named != 0 && kindOf(named) == kindOf(headFood))
            return named;
    }
    if (!qualifiersOnly)
        return 0;
    if (headFood)
        return headFood;
    for (const QString &ending : h.headEndings)
        if (BLSFirstWordKnown(db, ending, english)
            && (found = findByFragments(db, h.textWith(ending), strong, english)) != 0)
            return found;
    return 0;
}

} // namespace

QStringList MatchFragments(const QString &t, bool strong)
{
    QStringList out;
    forEachFragment(t, strong, [&out](QStringView f) {
        out << f.toString();
        return false;
    });
    return out;
}

qint32 MatchIngredientToBLS(
    dao::Database &db, const QString &ingredientText, bool /*interactive*/, bool englishNames)
{
    const QString t = CleanIngredientText(ingredientText);
    if (t.isEmpty())
        return 0;
    WaitPointer wait;
    const bool strong = programGlobals().Settings.ImportBLSStrong;
    QHash<QString, qint32> &memo = lineMemo().of(db, englishNames, strong);
    if (const auto it = memo.constFind(t); it != memo.constEnd()) {
        // As the first lookup of the text would: answered from the cache, or nothing found.
        if (*it != 0)
            CountBLSLookupCall(true);
        return BLSLookupEntryAt(*it).ID;
    }
    qint32 found = 0;
    try {
        // "getrocknete Aprikosen": a synonym of the whole text, else the dried form of the food
        // the rest finds.
        if (const QString rest = DriedFoodText(t); !rest.isEmpty()) {
            found = BLSFindByName(db, t, false, englishNames);
            if (!found)
                found = findDried(db, rest, strong, englishNames);
        }
        if (!found)
            found = findByFragments(db, t, strong, englishNames);
        // "Gorgonzola-Käse", "Bio-Eier", "Hähnchen-Brustfilet".
        if (!found && t.contains(u'-'))
            found = findByHyphenatedWord(db, t, strong, englishNames);
    } catch (const dao::Error &e) {
        reportError(e);
        return 0;
    }
    // A file of ever new lines (a hundred thousand recipes of an archive) would keep every one:
    // the memo starts again when full, so an import's memory stays bounded; the lines that
    // repeat are back in it after a few recipes.
    constexpr qsizetype kMemoLimit = 50000;
    if (memo.size() >= kMemoLimit)
        memo.clear();
    // Room for the whole memo at once: grown step by step, it rehashed every line it held at
    // each step, again after every restart.
    if (memo.capacity() < kMemoLimit)
        memo.reserve(kMemoLimit);
    memo.insert(t, found);
    if (!found)
        return 0;
    if (BLSLookupEntryAt(found).SearchText != t)
        SetBLSLookupSearchText(found, t);
    return BLSLookupEntryAt(found).ID;
}

} // namespace nutrition
