// The food record over both backends: loading by a code or its start (taken literally), the
// link list with one entry per link, and the save as one transaction with its back-links; plus
// the season bits, the box numbers and the unit lists of the window as tables.
#include "nutrition/FoodRecord.h"
#include "NutritionTestDb.h"

#include "common/AppContext.h"
#include "common/TestFiles.h"

#include <QFile>

using namespace nutrition;
using testing_support::FoodDbFixture;

namespace {

class FoodRecordData : public FoodDbFixture {
protected:
    void SetUp() override
    {
        FoodDbFixture::SetUp();
        if (IsSkipped())
            return;
        food(1, "F110100", QStringLiteral("Apfel frisch"), 1, QStringLiteral("Apple raw"));
        food(2, "F110200", QStringLiteral("Apfel getrocknet"), 0);
        food(3, "G480100", QStringLiteral("Speisezwiebel roh"), 1);
        food(4, "G480200", QStringLiteral("Speisezwiebel roh"), 0);
        food(5, "F*10000", QStringLiteral("Stern"), 0);
        exec("INSERT INTO T_BLS_DAT (SBLS,GP,GD) VALUES ('F110100',150,0.35)");
        // A term known under three names, and two foods of the same German name.
        for (const char *name : {"Kernobst", "Pome fruit", "Fruits à pépins"})
            exec(QStringLiteral("INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],TREE,SprachCode) "
                                "VALUES (40,0,%1,'K1',0)")
                     .arg(dao::SqlQuote(QString::fromUtf8(name))));
        link(1, 40, 0);
        link(1, 3, 3);
        link(1, 4, 3);
    }
    void exec(const QString &sql) { db->Execute(sql, dao::dbFailOnError); }
    void exec(const char *sql) { exec(QString::fromUtf8(sql)); }
    void link(qint32 food, qint32 key, qint32 type)
    {
        exec(QStringLiteral("INSERT INTO T_BLS_INFO (BLSID,KEYID,KEYTYPE,Prefered) VALUES "
                            "(%1,%2,%3,0)")
                 .arg(food)
                 .arg(key)
                 .arg(type));
    }
    QStringList rows(const QString &sql)
    {
        QStringList out;
        auto rs = db->OpenRecordset(sql, dao::dbOpenSnapshot);
        for (; !rs->EOF(); rs->MoveNext()) {
            QStringList cells;
            for (int i = 0; i < rs->Fields().Count(); ++i)
                cells << rs->Fields(i).Value().toString();
            out << cells.join(u'|');
        }
        return out;
    }
    QStringList infoRows()
    {
        return rows(QStringLiteral(
            "SELECT BLSID,KEYID,KEYTYPE FROM T_BLS_INFO ORDER BY BLSID,KEYTYPE,KEYID"));
    }
    FoodEdit editOf(const FoodRecord &r)
    {
        FoodEdit e;
        e.ST = r.ST;
        e.STE = r.STE;
        e.STF = r.STF;
        e.Links = r.Links;
        return e;
    }
};

TEST_P(FoodRecordData, ACodeOrItsStartLoadsTheFirstFoodInCodeOrder)
{
    auto apple = LoadFoodRecord(*db, QStringLiteral("F110100"));
    ASSERT_TRUE(apple);
    EXPECT_EQ(apple->ID, 1);
    EXPECT_EQ(apple->STE, "Apple raw");
    EXPECT_TRUE(apple->ProduktHauptFlag);
    EXPECT_TRUE(apple->HasValues);
    EXPECT_DOUBLE_EQ(apple->GP.value_or(-1), 150);
    // A start of a code: the first code in order, whatever the table's row order.
    auto first = LoadFoodRecord(*db, QStringLiteral("F1"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->SBLS, "F110100");
    auto onion = LoadFoodRecord(*db, QStringLiteral("G"));
    ASSERT_TRUE(onion);
    EXPECT_EQ(onion->SBLS, "G480100");
    EXPECT_FALSE(onion->HasValues);
    // Typed text is no pattern: "*" and quotes match themselves or nothing.
    auto star = LoadFoodRecord(*db, QStringLiteral("F*"));
    ASSERT_TRUE(star);
    EXPECT_EQ(star->SBLS, "F*10000");
    EXPECT_FALSE(LoadFoodRecord(*db, QStringLiteral("F?1")));
    EXPECT_FALSE(LoadFoodRecord(*db, QStringLiteral("F1' OR '1'='1")));
    EXPECT_FALSE(LoadFoodRecord(*db, QStringLiteral("X")));
}

TEST_P(FoodRecordData, EveryLinkIsListedOnceAndASaveKeepsThemAll)
{
    auto apple = LoadFoodRecord(*db, QStringLiteral("F110100"));
    ASSERT_TRUE(apple);
    // Three names of the term give one link; the two onions of one name stay two links.
    ASSERT_EQ(apple->Links.size(), 3);
    EXPECT_EQ(apple->Links[0].Keytype, 0);
    EXPECT_EQ(apple->Links[0].Tree, "K1");
    EXPECT_EQ(apple->Links[1].Text, "Speisezwiebel roh");
    EXPECT_EQ(apple->Links[2].Text, "Speisezwiebel roh");
    EXPECT_NE(apple->Links[1].KeyID, apple->Links[2].KeyID);

    const QStringList before = infoRows();
    SaveFoodRecord(*db, apple->ID, apple->SBLS, editOf(*apple));
    EXPECT_EQ(infoRows(), before);
}

TEST_P(FoodRecordData, SaveWritesEveryColumnAndBackLinksOnlyThen)
{
    appContext().WindowsUserName = QStringLiteral("koch");
    auto apple = LoadFoodRecord(*db, QStringLiteral("F110100"));
    ASSERT_TRUE(apple);
    FoodEdit e = editOf(*apple);
    e.ST = QStringLiteral("Apfel, frisch");
    e.STF = QStringLiteral("Pomme");
    e.ProduktInfo = QStringLiteral("{\\rtf1 Notiz}");
    e.ProduktHauptFlag = false;
    e.ProduktSaison = SeasonMask(
        {true, false, false, false, false, false, false, false, false, false, false, true});
    e.ProduktStandardEinheit = 7;
    e.ProduktStandardMenge = 1250.5;
    e.GP = 180;
    e.GD = 0.4;
    e.PictureChange = FoodEdit::Picture::File;
    e.PictureFile = dir.filePath(QStringLiteral("apfel.jpg"));
    {
        QFile f(e.PictureFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xFF\xD8\xFF\xE0JFIF-bytes");
    }
    // Links: the term is removed, a link to the dried apple added, with its back-link; the
    // back-link of one onion removed (it has none: nothing to remove there).
    e.Links.removeFirst();
    AddLexLink(e.Links, LexLink {2, 3, false, QStringLiteral("Apfel getrocknet"), {}});
    e.BackLinks = {{2, true}, {3, false}};
    link(4, 1, 3);
    e.BackLinks << BackLinkChange {4, false};

    const FoodSaveResult result = SaveFoodRecord(*db, 1, QStringLiteral("F110100"), e);
    EXPECT_EQ(result.BackLinksRemoved, 1);

    auto again = LoadFoodRecord(*db, QStringLiteral("F110100"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->ST, "Apfel, frisch");
    EXPECT_EQ(again->STE, "Apple raw");
    EXPECT_EQ(again->STF, "Pomme");
    EXPECT_EQ(again->ProduktInfo, "{\\rtf1 Notiz}");
    EXPECT_FALSE(again->ProduktHauptFlag);
    EXPECT_EQ(again->ProduktSaison, 2049);
    EXPECT_EQ(again->ProduktStandardEinheit, 7);
    EXPECT_EQ(again->ProduktAlternativEinheit, -1);
    EXPECT_DOUBLE_EQ(again->ProduktStandardMenge, 1250.5);
    EXPECT_DOUBLE_EQ(again->GP.value_or(0), 180);
    EXPECT_DOUBLE_EQ(again->GD.value_or(0), 0.4);
    EXPECT_EQ(again->ProduktBild, QByteArray("\xFF\xD8\xFF\xE0JFIF-bytes"));
    // A row without a fingerprint gets a whole new one.
    EXPECT_NE(again->Fingerprint1, 0);
    EXPECT_NE(again->Fingerprint2, 0);
    EXPECT_EQ(infoRows(), (QStringList {"1|2|3", "1|3|3", "1|4|3", "2|1|3"}));

    // A second save keeps the creator and serial, keeps the picture, and removes it on request.
    const qint32 fp2 = again->Fingerprint2;
    FoodEdit keep = editOf(*again);
    SaveFoodRecord(*db, 1, again->SBLS, keep);
    auto third = LoadFoodRecord(*db, QStringLiteral("F110100"));
    EXPECT_EQ(third->Fingerprint2, fp2);
    EXPECT_EQ(third->ProduktBild, again->ProduktBild);
    appContext().WindowsUserName.clear();
    keep.PictureChange = FoodEdit::Picture::Remove;
    keep.Links.clear();
    SaveFoodRecord(*db, 1, again->SBLS, keep);
    auto fourth = LoadFoodRecord(*db, QStringLiteral("F110100"));
    EXPECT_TRUE(fourth->ProduktBild.isEmpty());
    EXPECT_TRUE(fourth->Links.isEmpty());
    EXPECT_EQ(infoRows(), (QStringList {"2|1|3"}));
}

TEST_P(FoodRecordData, AFailedSaveChangesNothing)
{
    auto apple = LoadFoodRecord(*db, QStringLiteral("F110100"));
    ASSERT_TRUE(apple);
    const QString keyRows = QStringLiteral("SELECT * FROM T_BLS_KEY ORDER BY ID");
    const QString datRows = QStringLiteral("SELECT SBLS,GP,GD FROM T_BLS_DAT ORDER BY SBLS");
    const QStringList keyBefore = rows(keyRows);
    const QStringList datBefore = rows(datRows);
    const QStringList infoBefore = infoRows();
    FoodEdit e = editOf(*apple);
    e.ST = QStringLiteral("Geändert");
    e.GP = 1;
    e.BackLinks = {{2, true}, {4, false}};
    // A picture file gone at save time stops the save before anything is written.
    e.PictureChange = FoodEdit::Picture::File;
    e.PictureFile = dir.filePath(QStringLiteral("fehlt.jpg"));
    EXPECT_THROW(SaveFoodRecord(*db, 1, apple->SBLS, e), std::runtime_error);
    EXPECT_EQ(rows(keyRows), keyBefore);
    EXPECT_EQ(rows(datRows), datBefore);
    EXPECT_EQ(infoRows(), infoBefore);
    if (QByteArray(GetParam()) != "File")
        return;
    // A link the database refuses after the old links were deleted: everything rolls back,
    // the links included.
    e.PictureChange = FoodEdit::Picture::Keep;
    AddLexLink(e.Links, LexLink {2, 3, false, QStringLiteral("Apfel getrocknet"), {}});
    testing_support::execSqlite(dir.filePath(QStringLiteral("foods.db")),
        "CREATE TRIGGER refuse BEFORE INSERT ON T_BLS_INFO WHEN NEW.KEYID=2 "
        "BEGIN SELECT RAISE(ABORT, 'verweigert'); END;");
    EXPECT_ANY_THROW(SaveFoodRecord(*db, 1, apple->SBLS, e));
    EXPECT_EQ(rows(keyRows), keyBefore);
    EXPECT_EQ(rows(datRows), datBefore);
    EXPECT_EQ(infoRows(), infoBefore);
}

TEST_P(FoodRecordData, CancellingANewFoodRemovesItAndEveryLinkToIt)
{
    food(9, "F999999", QStringLiteral("Neu"), 1);
    exec("INSERT INTO T_BLS_DAT (SBLS) VALUES ('F999999')");
    link(9, 1, 3);
    link(2, 9, 3);
    link(2, 9, 0);
    DeleteNewFood(*db, 9, QStringLiteral("F999999"));
    EXPECT_FALSE(LoadFoodRecord(*db, QStringLiteral("F999999")));
    EXPECT_TRUE(rows(QStringLiteral("SELECT SBLS FROM T_BLS_DAT WHERE SBLS='F999999'")).isEmpty());
    EXPECT_EQ(rows(QStringLiteral("SELECT BLSID,KEYID,KEYTYPE FROM T_BLS_INFO WHERE BLSID IN "
                                  "(2,9) OR KEYID=9")),
        (QStringList {"2|9|0"}));
}

INSTANTIATE_TEST_SUITE_P(, FoodRecordData, ::testing::Values("File", "Server"),
    [](const auto &p) { return std::string(p.param); });

TEST(FoodRecordValues, SeasonBitsNumbersGroupsAndLinkOrder)
{
    std::array<bool, 12> none {};
    EXPECT_EQ(SeasonMask(none), 0);
    std::array<bool, 12> all;
    all.fill(true);
    EXPECT_EQ(SeasonMask(all), 4095);
    const struct {
        std::array<bool, 12> months;
        qint32 mask;
    } seasons[] = {
        {{true, false, false, false, false, false, false, false, false, false, false, true}, 2049},
        {{false, true, false, false, false, false, false, false, false, false, false, false}, 2},
        {{false, false, false, false, false, true, true, true, false, false, false, false}, 224}};
    for (const auto &s : seasons) {
        EXPECT_EQ(SeasonMask(s.months), s.mask);
        EXPECT_EQ(SeasonBoxes(s.mask), s.months);
    }
    // Bits above December have no box.
    EXPECT_EQ(SeasonMask(SeasonBoxes(4096 | 1)), 1);

    const QLocale de(QLocale::German, QLocale::Germany);
    const struct {
        const char *text;
        std::optional<double> value;
    } numbers[] = {{"1.234,5", 1234.5}, {"1250,5", 1250.5}, {"", 0.0}, {"  ", 0.0}, {"12", 12.0},
        {"-0,25", -0.25}, {"abc", std::nullopt}, {"1,2,3", std::nullopt}};
    for (const auto &n : numbers)
        EXPECT_EQ(ReadBoxNumber(QString::fromUtf8(n.text), de), n.value) << n.text;
    EXPECT_EQ(StandardNumberText(1250.5, de), "1.250,50");
    EXPECT_EQ(StandardNumberText(0, de), "0,00");
    // What is shown reads back as the same number.
    EXPECT_EQ(ReadBoxNumber(StandardNumberText(98765.4321, de), de), 98765.43);

    const QStringList tree {QStringLiteral("F         Obst"), QStringLiteral("F1        Kernobst"),
        QStringLiteral("G         Gemüse")};
    const struct {
        const char *code;
        std::optional<QString> group;
    } groups[] = {{"F110100", QStringLiteral("Kernobst")}, {"F2", QStringLiteral("Obst")},
        {"F", QStringLiteral("Obst")}, {"G4", QStringLiteral("Gemüse")}, {"", std::nullopt},
        {"Z", std::nullopt}, {"f1", std::nullopt}};
    for (const auto &g : groups)
        EXPECT_EQ(FoodGroupOfCode(tree, QString::fromLatin1(g.code)), g.group) << g.code;

    QList<LexLink> links;
    AddLexLink(links, LexLink {7, 3, false, QStringLiteral("Birne"), {}});
    AddLexLink(links, LexLink {8, 3, true, QStringLiteral("Quitte"), {}});
    AddLexLink(links, LexLink {40, 0, true, QStringLiteral("Kernobst"), {}});
    AddLexLink(links, LexLink {40, 0, true, QStringLiteral("Kernobst"), {}});
    QStringList order;
    for (const LexLink &l : links)
        order << l.Text + (l.Prefered ? QStringLiteral("*") : QString());
    // Sorted by area, equal areas in the order added; only the first link added is preferred.
    EXPECT_EQ(order, (QStringList {"Kernobst", "Kernobst", "Birne*", "Quitte"}));
}

TEST(FoodRecordValues, UnitListsFollowTheUnitDisplayMode)
{
    const QList<UnitNames> units {
        {1, QStringLiteral("Gramm"), QStringLiteral("G"), QStringLiteral("G"), 1, 1},
        {2, QStringLiteral("Unze"), QStringLiteral("OZ"), QStringLiteral("OZ"), 2, 3},
        {3, QStringLiteral("Tasse"), QStringLiteral("CUP"), QStringLiteral("C"), 1, 0.9},
        {4, QStringLiteral("Gramm"), QStringLiteral("GR"), QStringLiteral("GR"), 1, 1}};
    const auto texts = [](const QList<UnitChoice> &choices) {
        QStringList out;
        for (const UnitChoice &c : choices)
            out << c.Text + u'=' + QString::number(c.UnitID);
        return out;
    };
    // Metric: a unit with neither factor 1 is left out; equal texts once, the first id kept.
    EXPECT_EQ(texts(FoodUnitChoices(units, 0)), (QStringList {"Gramm=1", "Tasse=3"}));
    EXPECT_EQ(texts(FoodUnitChoices(units, 7)), texts(FoodUnitChoices(units, 0)));
    EXPECT_EQ(texts(FoodUnitChoices(units, 1)),
        (QStringList {"G [Gramm]=1", "OZ [Unze]=2", "CUP [Tasse]=3", "GR [Gramm]=4"}));
    EXPECT_EQ(texts(FoodUnitChoices(units, 2)),
        (QStringList {"G [Gramm]=1", "OZ [Unze]=2", "C [Tasse]=3", "GR [Gramm]=4"}));
}

} // namespace
