// Jet text semantics on SQLite: the case-insensitive collation, Jet's LIKE and date helpers.
#pragma once

#include <QString>
#include <memory>

struct sqlite3;

namespace dao {

// Registers on one connection: the collation JETNOCASE (see JetCompareText) and like(pattern,
// text) with Jet wildcards. Call once right after opening each connection.
void RegisterJetFunctions(sqlite3 *db);

// Jet's text order: letters without regard to case, umlauts and accented letters next to their
// base letter (ß as ss), then accents and case-folded text break ties. Returns 0 only for texts
// that differ in letter case alone, so it is a total order fit for indexes.
int JetCompareText(const QString &a, const QString &b);

// The text that equal texts under JetCompareText share (for hash look-ups).
QString JetFoldText(const QString &text);

// Jet LIKE: * any run, ? one character, # one digit, [abc], [!abc], [a-z]; letter case ignored
// (umlauts too), accents kept. Throws dao::Error(93) for an invalid pattern.
bool JetLike(const QString &text, const QString &pattern);

// A LIKE pattern compiled once and matched many times.
class JetPattern {
public:
    JetPattern();
    ~JetPattern();
    JetPattern(const JetPattern &other);
    JetPattern &operator=(const JetPattern &other);
    static JetPattern compile(const QString &pattern); // throws dao::Error(93)
    bool matches(QStringView text) const;

private:
    struct Item;
    std::shared_ptr<const std::vector<Item>> m_items;
};

// The SQLite error text the like() function reports for an invalid pattern; callers turn an
// error with this text into dao::Error(93).
extern const char *const kInvalidPatternMessage;

// Dates are stored as ISO text "YYYY-MM-DD HH:MM:SS". Jet day numbers count from 30 December
// 1899 with the time of day as fraction.
QString IsoFromDayNumber(double days);

} // namespace dao
