/*
 * Checks the text and date rules of Jet, first as plain functions and then inside SQLite. JetLike,
 * JetCompareText and IsoFromDayNumber are called directly with known results. The SQLite tests
 * then use the JETNOCASE collation and the LIKE operator through JetTestDb, whose rows() gives a
 * result as one string with rows joined by semicolons. The last collation test takes
 * JetCompareText as its reference, so both ways of comparing have to stay in step.
 */
#include "platform/dao/JetFunctions.h"
#include "platform/dao/DaoError.h"

#include "JetTestDb.h"

#include <algorithm>

using namespace dao;

TEST(JetFunctions, LikeUnderstandsJetWildcards)
{
    // The wildcards are * for any run of characters, ? for exactly one, # for one digit and [ ]
    // for a set, negated by a leading !. A wildcard inside brackets stands for itself, so a[*]b
    // matches 'a*b' but not 'axb'. Matching covers the whole text: 'apfel' does not match
    // Apfelkuchen. The last case needs the star to retry: in 'abcabcabd' the first two 'ab' are
    // followed by c, and only the third attempt reaches the end.
    const struct {
        const char *text;
        const char *pattern;
        bool match;
    } cases[] = {
        {"Apfelkuchen", "apfel*", true},
        {"Apfelkuchen", "*KUCHEN", true},
        {"Apfelkuchen", "*fel*", true},
        {"Apfelkuchen", "apfel", false},
        {"ÄPFEL", "äpfel", true},
        {"Crème brûlée", "[cç]r[eèéêë]m[eèéêë]*", true},
        {"Creme", "[cç]r[eèéêë]m[eèéêë]", true},
        {"Crème", "creme", false}, // accents count
        {"Ap?el", "Ap?el", true},
        {"Apfel", "Ap?el", true},
        {"Apfl", "Ap?el", false},
        {"M111000", "?????00", true},
        {"E300", "E###", true},
        {"E30a", "E###", false},
        {"b", "[a-c]", true},
        {"B", "[a-c]", true},
        {"d", "[!a-c]", true},
        {"a", "[!abc]", false},
        {"-0001", "-*", true},
        {"x-0001", "-*", false},
        {"a*b", "a[*]b", true},
        {"axb", "a[*]b", false},
        {"[x]", "[[]x]", true},
        {"", "*", true},
        {"", "?", false},
        {"abcabcabd", "*abd", true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(JetLike(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern)), c.match)
            << c.text << " LIKE " << c.pattern;
    }
    // An unclosed bracket and a range that runs backwards are errors, not patterns that match
    // nothing.
    for (const char *bad : {"[ab", "a[z-a]"}) {
        try {
            JetLike(QStringLiteral("a"), QString::fromUtf8(bad));
            // Reached only when no exception was thrown, so a pattern that is silently accepted
            // fails the test.
            ADD_FAILURE() << "accepted " << bad;
        } catch (const Error &e) {
            EXPECT_EQ(e.number(), 93);
        }
    }
}

TEST(JetFunctions, TextOrderIgnoresCaseAndSortsUmlautsWithBaseLetter)
{
    EXPECT_EQ(JetCompareText(QStringLiteral("Müller"), QStringLiteral("MÜLLER")), 0);
    // Ignoring case must not turn ß into SS, and an accent alone is enough to make two texts
    // different.
    EXPECT_NE(JetCompareText(QStringLiteral("straße"), QStringLiteral("STRASSE")), 0);
    EXPECT_NE(JetCompareText(QStringLiteral("e"), QStringLiteral("é")), 0);
    // Folded forms must agree wherever the comparison says equal, so that they can stand in for
    // it.
    EXPECT_EQ(JetFoldText(QStringLiteral("Müller")), JetFoldText(QStringLiteral("MÜLLER")));

    QStringList words = {QStringLiteral("Zwiebel"), QStringLiteral("birne"),
        QStringLiteral("Äpfel"), QStringLiteral("Apfel"), QStringLiteral("10 Eier"),
        QStringLiteral("Öl"), QStringLiteral("Obst"), QStringLiteral("Apfelmus")};
    std::sort(words.begin(), words.end(),
        [](const QString &a, const QString &b) { return JetCompareText(a, b) < 0; });
    // Accents decide only between texts whose base letters are equal: Äpfel comes after Apfel but
    // still before Apfelmus. Digits come before letters, and the lower-case birne takes its place
    // between A and O.
    EXPECT_EQ(words.join(QLatin1Char(',')),
        QStringLiteral("10 Eier,Apfel,Äpfel,Apfelmus,birne,Obst,Öl,Zwiebel"));
}

TEST(JetFunctions, SqliteUsesJetCollationAndLike)
{
    JetTestDb db;
    ASSERT_EQ(db.run(QStringLiteral("CREATE TABLE t(id INTEGER, name TEXT COLLATE JETNOCASE)")),
        QString());
    // The index takes over the collation of the column, so the lookups below must give the same
    // answer with it.
    ASSERT_EQ(db.run(QStringLiteral("CREATE INDEX iname ON t(name)")), QString());
    ASSERT_EQ(db.run(QStringLiteral("INSERT INTO t VALUES(1,'Müller'),(2,'MÜLLER'),(3,'Birne'),"
                                    "(4,'äpfel'),(5,'Zucker'),(6,'Muller')")),
        QString());
    // Case is ignored but the umlaut is not, so row 6, 'Muller', is missing from the result.
    EXPECT_EQ(db.rows(QStringLiteral("SELECT id FROM t WHERE name='müller' ORDER BY id")),
        QStringLiteral("1;2"));
    // Six rows but five names, because Müller and MÜLLER count as one.
    EXPECT_EQ(db.rows(QStringLiteral("SELECT COUNT(DISTINCT name) FROM t")), QStringLiteral("5"));
    EXPECT_EQ(db.rows(QStringLiteral("SELECT id FROM t ORDER BY name, id")),
        QStringLiteral("4;3;6;1;2;5"));
    EXPECT_EQ(db.rows(QStringLiteral("SELECT id FROM t WHERE name LIKE 'M[uü]LLER' ORDER BY id")),
        QStringLiteral("1;2;6"));
    // The underscore, a wildcard in standard SQL, is an ordinary character in Jet patterns and
    // finds nothing.
    EXPECT_EQ(db.rows(QStringLiteral("SELECT id FROM t WHERE name LIKE 'm_ller'")), QString());
    // Inside SQLite a bad pattern surfaces as the error of the statement, carrying a fixed message
    // text.
    EXPECT_EQ(db.rows(QStringLiteral("SELECT id FROM t WHERE name LIKE '[b'")),
        QStringLiteral("ERROR: ") + QString::fromUtf8(kInvalidPatternMessage));
}

// The collation compares only what follows a shared start and skips equal texts; every pair
// must still order as the text comparison does, whatever the two texts share.
TEST(JetFunctions, SqliteCollationAgreesWithTextOrderOnSharedStarts)
{
    // Chosen so that many pairs share a start and differ only in case, in an accent or in length.
    // Some accents are written as a combining mark after the letter, so a shared start can end
    // between a letter and its accent. An emoji outside the 16-bit range and the empty text cover
    // the remaining edges.
    const QStringList texts = {QStringLiteral("Kürbissuppe mit Sahne"),
        QStringLiteral("Kürbissuppe mit sahne"), QStringLiteral("Kürbissuppe"),
        QStringLiteral("Kürbissüppchen"), QStringLiteral("KÜRBISSUPPE"),
        QStringLiteral("Kurbissuppe"), QStringLiteral("Käse"), QStringLiteral("Käse-Spätzle"),
        QStringLiteral("Kase"), QStringLiteral("Käsespätzle"), QStringLiteral("Straße"),
        QStringLiteral("Strasse"), QStringLiteral("Straßen"), QStringLiteral("Strassburg"),
        QStringLiteral("Crème brûlée"), QStringLiteral("Cre\u0300me brulee"),
        QStringLiteral("Creme brulee"), QStringLiteral("Apfel"), QStringLiteral("apfel"),
        QStringLiteral("Äpfel"), QStringLiteral("Apfel\U0001F34E"), QStringLiteral("Apfel\u00e9"),
        QStringLiteral("Apfele\u0301"), QStringLiteral("Ofen"), QStringLiteral("Öfen"), QString()};
    JetTestDb db;
    ASSERT_EQ(db.run(QStringLiteral("CREATE TABLE t(id INTEGER, name TEXT COLLATE JETNOCASE)")),
        QString());
    // The id is the index in the list, which lets the pairs from SQLite be matched with those
    // computed below.
    for (int i = 0; i < texts.size(); ++i) {
        QString quoted = texts[i];
        quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
        ASSERT_EQ(
            db.run(QStringLiteral("INSERT INTO t VALUES(%1,'%2')").arg(i).arg(quoted)), QString());
    }
    QStringList expected;
    for (int i = 0; i < texts.size(); ++i) {
        for (int j = 0; j < texts.size(); ++j) {
            // The comparison promises only a sign, so it is reduced to -1, 0 or 1, the values the
            // CASE expression yields.
            const int order = JetCompareText(texts[i], texts[j]);
            expected << QStringLiteral("%1|%2|%3").arg(i).arg(j).arg(order < 0 ? -1 : order > 0);
        }
    }
    // The join yields all 26 * 26 pairs, each text with itself included. Sorting by both ids gives
    // the order of the two nested loops, so one string comparison covers them all.
    EXPECT_EQ(db.rows(QStringLiteral("SELECT a.id, b.id, CASE WHEN a.name < b.name THEN -1 "
                                     "WHEN a.name > b.name THEN 1 ELSE 0 END "
                                     "FROM t a, t b ORDER BY a.id, b.id")),
        expected.join(QLatin1Char(';')));
}

TEST(JetFunctions, DayNumbersBecomeIsoDates)
{
    EXPECT_EQ(IsoFromDayNumber(0), QStringLiteral("1899-12-30 00:00:00"));
    EXPECT_EQ(IsoFromDayNumber(45356.5), QStringLiteral("2024-03-05 12:00:00"));
    // The fraction counts forward from midnight even for negative numbers as ISO dates are built
    // here: -1.25 is day -1, 1899-12-29, plus a quarter of a day, 06:00.
    EXPECT_EQ(IsoFromDayNumber(-1.25), QStringLiteral("1899-12-29 06:00:00"));
    // 86399.6 seconds round up to a full day, so the result has to carry into the next date and
    // not show a time of 24:00:00 or 23:59:60.
    EXPECT_EQ(IsoFromDayNumber(45356 + 86399.6 / 86400), QStringLiteral("2024-03-06 00:00:00"));
}
