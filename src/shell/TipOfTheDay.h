// The term of the day on the start page: a random entry of the kitchen lexicon (technical
// terms, additives, utensils, cooking techniques) with its explanation, and the tree key under
// which the lexicon window finds it.
#pragma once

#include <QString>
#include <optional>
#include <random>

namespace dao {
class Database;
}

namespace shell {

struct DayTerm {
    qint32 area = 0;
    qint32 id = 0;
    QString key; // the name
    QString tree; // level code
    QString explanation; // as stored (RTF or plain text)
    QString treeKey;
};

// "T", the area as one hex digit, the level code in 8 and the id in 10 characters (padded
// with blanks or cut), then the name.
QString TipTreeKey(qint32 area, const QString &tree, qint32 id, const QString &key);

// Whether a lexicon tree entry is the term: the whole keys agree (a prefix is not enough, so
// entries whose ids share their first digits are told apart).
bool TipKeyMatches(const QString &entryKey, const QString &treeKey);

// The plain text of a stored explanation (RTF read, plain text as it is).
QString ExplanationPlainText(const QString &stored);

class TermDraw {
public:
    static constexpr int kAttempts = 100; // per round
    static constexpr int kRounds = 20; // rounds restarted after a rejected explanation

    explicit TermDraw(quint32 seed);

    // Draws a term whose explanation has at least two words. Areas without names only use up
    // attempts; after kAttempts failed attempts, or kRounds rejected explanations, there is no
    // term (an empty or unsuitable lexicon never keeps the caller waiting).
    std::optional<DayTerm> Draw(dao::Database &db);

    // Uniform in [0, 1).
    double Random();

private:
    std::mt19937 m_generator;
};

// The program-wide draw, seeded once from the system's random source, so each run shows
// other terms.
TermDraw &ProgramTermDraw();

} // namespace shell
