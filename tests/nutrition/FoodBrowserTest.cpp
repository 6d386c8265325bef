// The food browser's logic over both backends: a node's foods with their synonym lines, the
// browser search (wildcards kept, quotes harmless, the exact-name fall-back), a new food from a
// template in one transaction, and the names of an entry with quotes in them; plus the tree and
// season rules as tables.
#include "nutrition/FoodBrowser.h"
#include "NutritionTestDb.h"
#include "nutrition/FoodSynonyms.h"

#include "common/ResText.h"
#include "database/IdMarks.h"
#include "nutrition/FoodLookup.h"
#include "platform/dao/DaoError.h"

using namespace nutrition;
using testing_support::FoodDbFixture;

namespace {

QStringList texts(const std::vector<FoodListLine> &lines)
{
    QStringList out;
    for (const FoodListLine &line : lines)
        out << line.text;
    return out;
}

TEST(FoodBrowserRules, TreeFromTheFoodTreeList)
{
    const QStringList list {QStringLiteral("F         Obst"), QStringLiteral("f1        Kernobst"),
        QStringLiteral("F11       Äpfel"), QStringLiteral("Z         Sonstiges"),
        QStringLiteral("Z1        Nicht im Baum"), QStringLiteral("1         Ziffer"),
        QStringLiteral("G4        Ohne Eltern"), QStringLiteral("F1        Doppelt")};
    QStringList shown;
    for (const FoodTreeNode &n : BuildFoodTree(list))
        shown << n.key + u'<' + n.parentKey + u'>' + n.text;
    EXPECT_EQ(shown,
        (QStringList {QStringLiteral("F<>Obst"), QStringLiteral("F1<F>Kernobst"),
            QStringLiteral("F11<F1>Äpfel"), QStringLiteral("Z<>Sonstiges"),
            QStringLiteral("G4<>Ohne Eltern")}));
}

TEST(FoodBrowserRules, SeasonBitsAndTheLexiconKey)
{
    const struct {
        qint32 season;
        const char *boxes; // January first
    } cases[] = {{0, "000000000000"}, {1, "100000000000"}, {2048, "000000000001"},
        {4095, "111111111111"}, {0x1005, "101000000000"}, {-1, "111111111111"}};
    for (const auto &c : cases) {
        QString boxes;
        for (bool b : SeasonChecks(c.season))
            boxes += b ? u'1' : u'0';
        EXPECT_EQ(boxes, QString::fromLatin1(c.boxes)) << c.season;
    }
    EXPECT_EQ(
        FoodLexiconEntryKey(QStringLiteral("F110100")), QStringLiteral("T3F1      F110100   "));
    EXPECT_EQ(FoodLexiconEntryKey(QStringLiteral("F110100")).size(), 20);
}

class FoodBrowser : public FoodDbFixture {
protected:
    void SetUp() override
    {
        FoodDbFixture::SetUp();
        if (IsSkipped())
            return;
        food(1, "F110100", QStringLiteral("Apfel frisch"), 1, QStringLiteral("Apple raw"));
        food(2, "F110201", QStringLiteral("Apfel getrocknet"), 0);
        food(3, "G480100", QStringLiteral("Speisezwiebel roh"), 1);
        food(4, "F120100", QStringLiteral("Birne \"Gute Luise\""), 1);
        synonym(1, QStringLiteral("Boskop"));
        synonym(2, QStringLiteral("Dörrapfel"));
        synonym(3, QStringLiteral("Zwiebel \"rot\""));
        synonym(3, QStringLiteral("Apfelzwiebel"));
        db->Execute(QStringLiteral("INSERT INTO T_BLS_DAT (SBLS,SKT,GP,GD) VALUES "
                                   "('F110100','Apfel',150,0.35)"),
            dao::dbFailOnError);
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
};

TEST_P(FoodBrowser, ANodeListsItsFoodsThenTheirSynonyms)
{
    EXPECT_EQ(texts(ListNodeFoods(*db, QStringLiteral("F1"), false, true, false)),
        (QStringList {QStringLiteral("Apfel frisch"), QStringLiteral("Apfel getrocknet"),
            QStringLiteral("Birne \"Gute Luise\""), QStringLiteral("Boskop"),
            QStringLiteral("Dörrapfel")}));
    // Main foods by code ("00" at the end), their synonyms likewise.
    const auto main = ListNodeFoods(*db, QStringLiteral("F"), true, true, false);
    EXPECT_EQ(texts(main),
        (QStringList {QStringLiteral("Apfel frisch"), QStringLiteral("Birne \"Gute Luise\""),
            QStringLiteral("Boskop")}));
    EXPECT_EQ(main.back().SBLS, "F110100");
    EXPECT_EQ(main.back().ID, 1);
    EXPECT_TRUE(ListNodeFoods(*db, QStringLiteral("X"), false, true, false).empty());
    EXPECT_EQ(texts(ListNodeFoods(*db, QStringLiteral("F11"), false, false, true)),
        (QStringList {QStringLiteral("Apfel getrocknet"), QStringLiteral("Apple raw")}));
}

TEST_P(FoodBrowser, SearchKeepsWildcardsAndTakesQuotesAsText)
{
    const QString syn = LoadResText(4204);
    FoodBrowserSearch s;
    s.term = QStringLiteral("Apf");
    EXPECT_EQ(texts(SearchBrowserFoods(*db, s)),
        (QStringList {QStringLiteral("Apfel frisch"), QStringLiteral("Apfel getrocknet"),
            QStringLiteral("Apfelzwiebel") + syn + QStringLiteral("Speisezwiebel roh]"),
            QStringLiteral("Boskop") + syn + QStringLiteral("Apfel frisch]"),
            QStringLiteral("Dörrapfel") + syn + QStringLiteral("Apfel getrocknet]"),
            QStringLiteral("Zwiebel \"rot\"") + syn + QStringLiteral("Speisezwiebel roh]")}));
    // A double quote is plain text; "*" and "?" stay wildcards.
    s.term = QStringLiteral("Birne \"G");
    s.allNames = false;
    EXPECT_EQ(
        texts(SearchBrowserFoods(*db, s)), QStringList {QStringLiteral("Birne \"Gute Luise\"")});
    s.term = QStringLiteral("A?fel*tr");
    EXPECT_EQ(texts(SearchBrowserFoods(*db, s)), QStringList {QStringLiteral("Apfel getrocknet")});
    s.term = QStringLiteral("Zwiebel \"");
    s.synonyms = true;
    EXPECT_EQ(texts(SearchBrowserFoods(*db, s)),
        QStringList {
            QStringLiteral("Zwiebel \"rot\"") + syn + QStringLiteral("Speisezwiebel roh]")});
    // Detail: anywhere in the name; filters apply to names and synonyms.
    s.term = QStringLiteral("luise");
    s.detail = true;
    s.mainOnly = true;
    EXPECT_EQ(
        texts(SearchBrowserFoods(*db, s)), QStringList {QStringLiteral("Birne \"Gute Luise\"")});
    s.userOnly = true;
    EXPECT_TRUE(SearchBrowserFoods(*db, s).empty());
}

TEST_P(FoodBrowser, SearchFoldsAccentsAndUmlautSpellings)
{
    food(9, "M176800", QStringLiteral("Sauerrahm/Creme fraiche, 30 % Fett"), 1);
    synonym(9, QStringLiteral("Crème fraîche"));
    FoodBrowserSearch s;
    s.allNames = false;
    s.term = QStringLiteral("Creme");
    const QStringList plain = texts(SearchBrowserFoods(*db, s));
    s.term = QStringLiteral("Crème");
    EXPECT_EQ(texts(SearchBrowserFoods(*db, s)), plain);
    EXPECT_EQ(plain.size(), 1);
    s.detail = true;
    s.term = QStringLiteral("creme fraiche");
    EXPECT_EQ(texts(SearchBrowserFoods(*db, s)).size(), 2);
}

TEST_P(FoodBrowser, AnOpenBracketFallsBackToTheExactName)
{
    food(9, "B100000", QStringLiteral("Brot [hell"), 0);
    FoodBrowserSearch s;
    s.term = QStringLiteral("Brot [hell");
    EXPECT_EQ(texts(SearchBrowserFoods(*db, s)), QStringList {QStringLiteral("Brot [hell")});
    s.term = QStringLiteral("Brot [");
    EXPECT_TRUE(SearchBrowserFoods(*db, s).empty());
}

TEST_P(FoodBrowser, ANewFoodIsMadeWholeOrNotAtAll)
{
    // An id once handed out is never given again.
    database::MarkIDUsed(*db, QStringLiteral("T_BLS_KEY"), QStringLiteral("ID"), 20);
    const QString longName = QString(70, u'x') + QStringLiteral("yz");
    const qint32 id = CreateFoodFromTemplate(
        *db, QStringLiteral("F110100"), QStringLiteral("F110190"), longName);
    EXPECT_EQ(id, 21);
    EXPECT_EQ(rows(QStringLiteral("SELECT ID,ST,STE,STF,ProduktHauptFlag,Userflag,ProduktSaison,"
                                  "ProduktStandardMenge,ProduktBild FROM T_BLS_KEY WHERE "
                                  "SBLS='F110190'")),
        QStringList {QStringLiteral("21|%1|%1|%1|1|1|0|0|").arg(longName)});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM T_BLS_KEY WHERE SBLS='F110190' AND "
                                  "Fingerprint1<>0 AND Fingerprint2<>0")),
        QStringList {QStringLiteral("1")});
    EXPECT_EQ(rows(QStringLiteral("SELECT SKT,GP,GD FROM T_BLS_DAT WHERE SBLS='F110190'")),
        QStringList {QString(64, u'x') + QStringLiteral("|150|0.35")});

    // Without a nutrient row of the template: the food alone.
    CreateFoodFromTemplate(
        *db, QStringLiteral("G480100"), QStringLiteral("G480190"), QStringLiteral("Zwiebel neu"));
    EXPECT_TRUE(rows(QStringLiteral("SELECT SKT FROM T_BLS_DAT WHERE SBLS='G480190'")).isEmpty());

    // The nutrient row cannot be written (the code has one already): nothing stays.
    db->Execute(QStringLiteral("INSERT INTO T_BLS_DAT (SBLS,SKT) VALUES ('F110191','alt')"),
        dao::dbFailOnError);
    EXPECT_THROW(CreateFoodFromTemplate(*db, QStringLiteral("F110100"), QStringLiteral("F110191"),
                     QStringLiteral("Neu")),
        dao::Error);
    EXPECT_TRUE(rows(QStringLiteral("SELECT ID FROM T_BLS_KEY WHERE SBLS='F110191'")).isEmpty());
    EXPECT_EQ(rows(QStringLiteral("SELECT SKT FROM T_BLS_DAT WHERE SBLS='F110191'")),
        QStringList {QStringLiteral("alt")});
}

TEST_P(FoodBrowser, NamesWithQuotesAreFoundChangedAndDeleted)
{
    const QString quoted = QStringLiteral("Zwiebel \"rot\"");
    ASSERT_TRUE(FindEntryName(*db, 3, 3, quoted));
    UpdateEntryName(*db, 3, 3, quoted, QStringLiteral("Rote Zwiebel"), 2);
    AddEntryName(*db, 3, 3, QString(140, u'n'), 1, QStringLiteral("?"));
    AddEntryName(*db, 0, 40, QStringLiteral("Kernobst"), 1, QStringLiteral("K1"));
    AddEntryName(*db, 0, 40, QStringLiteral("Pome \"fruit\""), 0, QStringLiteral("K"));
    EXPECT_EQ(rows(QStringLiteral("SELECT [KEY],SprachCode,TREE FROM T_INFO_KEY WHERE ID=3 "
                                  "ORDER BY [KEY]")),
        (QStringList {QStringLiteral("Apfelzwiebel|0|"),
            QString(128, u'n') + QStringLiteral("|1|?"), QStringLiteral("Rote Zwiebel|2|")}));
    // The main name of a lexicon entry is not listed.
    QStringList names;
    for (const EntryName &n : LoadEntryNames(*db, 0, 40, QStringLiteral("Kernobst")))
        names << n.name + u'|' + n.tree;
    EXPECT_EQ(names, QStringList {QStringLiteral("Pome \"fruit\"|K")});
    SetEntryNameLevel(*db, 0, 40, QStringLiteral("Pome \"fruit\""), QStringLiteral("K2"));
    EXPECT_EQ(FindEntryName(*db, 0, 40, QStringLiteral("Pome \"fruit\""))->tree, "K2");
    DeleteEntryName(*db, 0, 40, QStringLiteral("Pome \"fruit\""));
    EXPECT_FALSE(FindEntryName(*db, 0, 40, QStringLiteral("Pome \"fruit\"")));

    // The overview: one line per food, names with their language code word.
    QStringList foods;
    for (const FoodWithNames &f : FoodsWithSynonyms(*db, false))
        foods << f.name;
    EXPECT_EQ(foods,
        (QStringList {QStringLiteral("Apfel frisch"), QStringLiteral("Apfel getrocknet"),
            QStringLiteral("Speisezwiebel roh")}));
    const QStringList lines = FoodSynonymLines(*db, 3);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(0), "Apfelzwiebel");
    EXPECT_EQ(lines.at(2), QStringLiteral("Rote Zwiebel ") + GetLanguageDesc(2, -1));
}

TEST_P(FoodBrowser, EveryFoodOrSynonymChangeEmptiesTheLookupCache)
{
    const std::vector<std::function<void()>> changes {
        [&] { AddEntryName(*db, 3, 1, QStringLiteral("Renette"), 1, QStringLiteral("?")); },
        [&] { UpdateEntryName(*db, 3, 1, QStringLiteral("Renette"), QStringLiteral("Cox"), 1); },
        [&] { SetEntryNameLevel(*db, 3, 1, QStringLiteral("Cox"), QStringLiteral("?")); },
        [&] { DeleteEntryName(*db, 3, 1, QStringLiteral("Cox")); },
        [&] {
            CreateFoodFromTemplate(
                *db, QStringLiteral("F110100"), QStringLiteral("F110199"), QStringLiteral("Neu"));
        }};
    for (size_t i = 0; i < changes.size(); ++i) {
        const quint32 before = BLSLookupGeneration();
        changes[i]();
        EXPECT_NE(BLSLookupGeneration(), before) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(, FoodBrowser, ::testing::Values("File", "Server"),
    [](const auto &p) { return std::string(p.param); });

} // namespace
