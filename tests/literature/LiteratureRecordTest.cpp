// The source object on its own: article number and ISBN rules, the title line, categories and
// covers in memory.
#include "LiteratureTestDb.h"

using namespace testing_support;

TEST(LiteratureNumbers, HyphenationAndIsbnByGroupAndPublisherRange)
{
    // The ISBN-10 check digit is worked out anew, as it follows another rule than the one of the
    // EAN. For 0-306-40615 the digits weighted 10 down to 2 add up to 130, which leaves 9 when
    // divided by 11, so the digit is 2. For 1-234-56789 the sum 210 leaves 1, so the value is 10,
    // written X. After 80, 950 and 9912 no publisher is split off and the rest stays one block. A
    // 979 number has no ten-digit form, hence the empty ISBN.
    const struct {
        const char *ean;
        const char *hyphenated;
        const char *isbn;
    } cases[] = {
        {"9780306406157", "978-0-306-40615-7", "0-306-40615-2"},
        {"9780001234567", "978-0-00-123456-7", "0-00-123456-0"},
        {"9780951234567", "978-0-9512345-6-7", "0-9512345-6-0"},
        {"9781234567897", "978-1-234-56789-7", "1-234-56789-X"},
        {"9783161484100", "978-3-16-148410-0", "3-16-148410-X"},
        {"9783898765432", "978-3-89876-543-2", "3-89876-543-1"},
        {"9787091234567", "978-7-09-123456-7", "7-09-123456-1"},
        {"9787800012340", "978-7-80001-234-0", "7-80001-234-4"},
        {"9788012345678", "978-80-1234567-8", "80-1234567-6"},
        {"9789501234567", "978-950-123456-7", "950-123456-8"},
        {"9789912345670", "978-9912-34567-0", "9912-34567-3"},
        {"9791234567896", "979-1-234-56789-6", ""},
        {"", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ean);
        const QString ean = QString::fromLatin1(c.ean);
        EXPECT_EQ(clLiteratur::HyphenatedEAN(ean), QString::fromLatin1(c.hyphenated));
        EXPECT_EQ(clLiteratur::IsbnOfEAN(ean), QString::fromLatin1(c.isbn));
    }

    // Every group and publisher range gives back the article number without its hyphens.
    for (int group = 0; group <= 99; ++group) {
        // Seven digits from low to high, so that the split after the group falls in different
        // places. With 978, the two group digits and the closing 3 they make thirteen.
        for (const char *tail : {"0000000", "1999999", "5500000", "6999999", "8499999", "8698000",
                 "8999999", "9499999", "9990000", "9999999"}) {
            const QString ean
                = QStringLiteral("978%1").arg(group, 2, 10, QLatin1Char('0')) + tail + u'3';
            QString back = clLiteratur::HyphenatedEAN(ean);
            EXPECT_EQ(back.remove(u'-'), ean) << ean.toStdString();
            const QString isbn = clLiteratur::IsbnOfEAN(ean);
            clLiteratur s;
            ASSERT_TRUE(s.setISBN(isbn)) << isbn.toStdString();
            // The closing 3 is seldom the right check digit, and setISBN works out its own.
            // 978000000000 has the weighted sum 38, so the number comes back ending in 2. Hence
            // the comparison stops after twelve digits.
            EXPECT_EQ(s.EANDigits().left(12), ean.left(12)) << isbn.toStdString();
        }
    }
}

TEST(LiteratureNumbers, SettersTakeDigitsOnlyAndKeepAWrongCheckDigit)
{
    clLiteratur s;
    // The nine digits 030640615 decide alone: separators are dropped, a missing check digit is
    // added and the wrong X is replaced. With 978 in front the weighted sum is 93, so the EAN ends
    // in 7.
    for (const char *isbn : {"0-306-40615-2", "0 306 40615 X", "0306406152", "030640615"}) {
        SCOPED_TRACE(isbn);
        // A new object for each spelling, so IsChanged below can come from this one call.
        clLiteratur t;
        EXPECT_TRUE(t.setISBN(QString::fromLatin1(isbn)));
        EXPECT_EQ(t.EANDigits(), "9780306406157");
        EXPECT_EQ(t.ISBN(), "0-306-40615-2");
        EXPECT_TRUE(t.IsChanged());
    }
    // A valid number goes in first, so the refusals below can show that they leave it alone.
    ASSERT_TRUE(s.setEAN(QStringLiteral("978-3-16-148410-0")));
    EXPECT_EQ(s.EANDigits(), "9783161484100");
    // In turn: letters, too few digits, a letter O among the digits, two numbers of eleven
    // characters, and a check character other than a digit or X.
    for (const char *bad :
        {"ABC", "12345678", "0-306-4O615-2", "0306406152X", "03064061521", "0-306-40615-Y"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(s.setISBN(QString::fromLatin1(bad)));
        EXPECT_FALSE(s.LastError().isEmpty());
        EXPECT_EQ(s.EANDigits(), "9783161484100");
    }
    // X is a check digit in an ISBN but not in an EAN. The second number has fourteen digits.
    for (const char *bad : {"978030640615X", "97803064061570", "978 0306 x"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(s.setEAN(QString::fromLatin1(bad)));
        EXPECT_EQ(s.EANDigits(), "9783161484100");
    }
    // A printed number with a wrong check digit stays as it is.
    EXPECT_TRUE(s.setEAN(QStringLiteral("9780306406158")));
    // The digit that fits would be 7. setEAN keeps the 8, while setISBN replaces a wrong check
    // digit.
    EXPECT_EQ(s.EANDigits(), "9780306406158");
    EXPECT_TRUE(s.setEAN(QString()));
    EXPECT_EQ(s.EAN(), "");
    EXPECT_EQ(s.ISBN(), "");
}

TEST(LiteratureRecord, CategoriesMoveUpAndSwapWithThePrimary)
{
    clLiteratur s;
    for (int i = 1; i <= 4; ++i)
        s.setCat(i, 10 + i);
    // Slots run from 1 to 4. A fifth is ignored, and reading it gives 0.
    s.setCat(5, 99);
    EXPECT_EQ(s.Cat(5), 0);
    // Writing 0 removes the entry and closes the gap, so empty slots stand at the end: 11, 12, 13,
    // 14 becomes 11, 13, 14, 0.
    s.setCat(2, 0);
    EXPECT_EQ(
        QList<qint32>({s.Cat(1), s.Cat(2), s.Cat(3), s.Cat(4)}), QList<qint32>({11, 13, 14, 0}));

    clLiteratur t;
    t.setCat(1, 11);
    t.setCat(2, 12);
    t.setCat(3, 13);
    // The chosen category changes places with the first. Moving it to the front and shifting the
    // others would give 13, 11, 12 instead.
    t.CatPrimary(13);
    EXPECT_EQ(QList<qint32>({t.Cat(1), t.Cat(2), t.Cat(3)}), QList<qint32>({13, 12, 11}));
    t.CatPrimary(11);
    EXPECT_EQ(QList<qint32>({t.Cat(1), t.Cat(2), t.Cat(3)}), QList<qint32>({11, 12, 13}));
    // An id the source does not hold changes nothing and is not added.
    t.CatPrimary(99);
    EXPECT_EQ(QList<qint32>({t.Cat(1), t.Cat(2), t.Cat(3)}), QList<qint32>({11, 12, 13}));
}

TEST(LiteratureRecord, CoversOutsideOneToThirtyTwoAreRefused)
{
    clLiteratur s;
    EXPECT_EQ(s.DeckblattBild(1), QByteArray());
    EXPECT_TRUE(s.setDeckblattBild(1, "a"));
    // Position 0 appends, while 1 to 32 name a cover, counted from one.
    EXPECT_TRUE(s.setDeckblattBild(0, "b"));
    EXPECT_TRUE(s.setDeckblattBild(0, "c"));
    EXPECT_EQ(s.PictureCount(), 3);
    EXPECT_TRUE(s.setDeckblattBild(1, "a2"));
    EXPECT_EQ(s.DeckblattBild(1), "a2");
    EXPECT_TRUE(s.setDeckblattBild(20, "d")); // beyond the last: the next slot
    EXPECT_EQ(s.PictureCount(), 4);
    EXPECT_EQ(s.DeckblattBild(4), "d");
    EXPECT_FALSE(s.setDeckblattBild(33, "x"));
    EXPECT_FALSE(s.setDeckblattBild(-1, "x"));
    // Fills the slots from 4 up to the limit of 32.
    while (s.PictureCount() < 32)
        ASSERT_TRUE(s.setDeckblattBild(0, "f"));
    EXPECT_FALSE(s.setDeckblattBild(0, "x"));
    EXPECT_FALSE(s.setDeckblattBild(32 + 1, "x"));
    // A full set still lets an existing cover be replaced, since the count does not grow.
    EXPECT_TRUE(s.setDeckblattBild(32, "last"));
    EXPECT_EQ(s.PictureCount(), 32);
    EXPECT_EQ(s.DeckblattBild(32), "last");
    EXPECT_EQ(s.DeckblattBild(33), QByteArray());
}

namespace {

// An own suite name for the title cases. TEST_P and LITERATURE_BACKENDS must both use it, because
// GoogleTest binds parameters to a suite by this name.
class LiteratureTitle : public LiteratureDb { };

} // namespace

TEST_P(LiteratureTitle, TitleLineFromArgumentsAndOwnFields)
{
    addRow(12, QStringLiteral("Kochverlag"), ClAddress::Publishers);
    // A decoy: if the text "1001 Rezepte" were read as an address id, this publisher would show up
    // in the title line.
    addRow(1001, QStringLiteral("Falscher Verlag"), ClAddress::Publishers);
    auto s = source();
    s->setTitle(QStringLiteral("T"));
    s->setVerlagID(12);
    s->setJahrgang(1998);
    s->setAusgabe(QStringLiteral("3"));
    ASSERT_TRUE(s->Save()) << s->LastError().toStdString();

    // Holds no values of its own, so a part left out of the arguments cannot be filled from the
    // object.
    auto empty = source();
    const QString p = QStringLiteral("Verlag");
    const QString t = QStringLiteral("T");
    // The lines are built while this array is set up, so the ones that name Kochverlag are done
    // before its address is deleted below.
    const struct {
        const char *what;
        QString line;
        const char *expected;
    } cases[] = {
        {"all", empty->GetTitleText(t, p, 1998, QStringLiteral("3"), 12),
            "T (Verlag), 1998/3, Seite 12"},
        {"no publisher", empty->GetTitleText(t, QString(), 1998, QStringLiteral("3"), 12),
            "T, 1998/3, Seite 12"},
        {"no year", empty->GetTitleText(t, p, 0, QStringLiteral("3"), 12),
            "T (Verlag), 3, Seite 12"},
        {"no issue", empty->GetTitleText(t, p, 1998, QString(), 12), "T (Verlag), 1998, Seite 12"},
        {"no page", empty->GetTitleText(t, p, 1998, QStringLiteral("3"), 0), "T (Verlag), 1998/3"},
        {"title only", empty->GetTitleText(t), "T"},
        {"publisher text 0", empty->GetTitleText(t, QStringLiteral("0")), "T"},
        {"a number in a publisher's name", empty->GetTitleText(t, QStringLiteral("1001 Rezepte")),
            "T (1001 Rezepte)"},
        {"own fields", s->GetTitleText(), "T (Kochverlag), 1998/3"},
        {"own fields with page", s->GetTitleText(QString(), QString(), 0, QString(), 7),
            "T (Kochverlag), 1998/3, Seite 7"},
        {"citation of the stored source", literature::SourceTitleText(*db, s->id(), 7),
            "T (Kochverlag), 1998/3, Seite 7"},
        {"citation of a missing source", literature::SourceTitleText(*db, 999, 7), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.line, QString::fromUtf8(c.expected)) << c.what;

    // A publisher whose address is gone shows no parentheses.
    exec(QStringLiteral("DELETE FROM T_ADRESSE WHERE ID=12"));
    // The same object showed Kochverlag before, so the name must be looked up again on each call
    // and not kept.
    EXPECT_EQ(s->GetTitleText(), "T, 1998/3");
}

// Runs each TEST_P of this suite once per kind of database. Without it GoogleTest would have no
// parameters for them.
LITERATURE_BACKENDS(LiteratureTitle);
