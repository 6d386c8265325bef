// The lexicon's own content: its data files (golden file of the rows written into a template),
// the faults that stop the build with file and line, the merge into a database a user has
// worked with, and what a new database holds.
#include "database/LexiconContent.h"
#include "common/AppContext.h"
#include "common/GoldenFile.h"
#include "common/ScriptedAnswerer.h"
#include "common/ServerTestSupport.h"
#include "database/NewDatabase.h"
#include "database/SchemaBuilder.h"
#include "exchange/clsZIP.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"
#include "shell/TipOfTheDay.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace database::lexcontent;
using testing_support::fixturePath;

namespace {

const QString kContentFolder = QStringLiteral("lexicon/content");

Content fixtureContent()
{
    QString error;
    const auto content = ReadContent(fixturePath(kContentFolder),
        fixturePath(kContentFolder + QStringLiteral("/template.tsv")), &error);
    EXPECT_TRUE(content) << error.toStdString();
    return content.value_or(Content {});
}

// A stored text (rich or plain) as the user reads it.
QString plainOf(const QString &stored)
{
    return shell::ExplanationPlainText(stored);
}

class LexiconContentDb : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        if (QByteArray(GetParam()) == "Server") {
            if (!testing_support::serverConfigured())
                GTEST_SKIP() << testing_support::kNoServerMessage;
            scratch = std::make_unique<testing_support::ServerScratch>(
                testing_support::ServerScratch::Schema, QStringLiteral("lexcontent"));
            dao::ServerLogin login = dao::ServerLoginFromEnvironment();
            login.schema = scratch->name();
            db = dao::OpenServerDatabase(login);
        } else {
            db = dao::CreateDatabase(dir.filePath(QStringLiteral("lexicon.db")));
        }
        database::CreateWorkSchema(*db);
        // What the template holds before the content: an additive with its two names, a food.
        run("INSERT INTO T_GIFT (ID,[KEY],GiftKey,Language) VALUES (1,'E100','1',1)");
        run("INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],SprachCode,TREE) VALUES "
            "(1,1,'Kurkumin',1,'1')");
        run("INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],SprachCode,TREE) VALUES (1,1,'E100',0,'1')");
        run("INSERT INTO T_BLS_KEY (ID,SBLS,ST) VALUES (1,'F310100','Weintraube roh')");
        // Two vitamins of the base data, names without texts.
        run("INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],SprachCode,TREE) VALUES "
            "(1,10,'Vitamin C',1,'B')");
        run("INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],SprachCode,TREE) VALUES "
            "(2,10,'Vitamin D',1,'A')");
        run("INSERT INTO T_BLS_DAT (SBLS) VALUES ('F310100')");
    }
    void TearDown() override
    {
        if (db)
            db->Close();
        db.reset();
        scratch.reset();
    }
    void run(const char *sql) { db->Execute(QString::fromUtf8(sql), dao::dbFailOnError); }
    void levels(const Content &content)
    {
        for (const Level &l : content.levels)
            db->Execute(
                QStringLiteral("INSERT INTO T_INFO_TREE ([KEY],KEYTYPE,KEYDESC) VALUES (%1,%2,%3)")
                    .arg(dao::SqlQuote(l.code))
                    .arg(l.area)
                    .arg(dao::SqlQuote(l.name)),
                dao::dbFailOnError);
    }
    QStringList rows(const QString &sql)
    {
        QStringList out;
        auto rs = db->OpenRecordset(sql, dao::dbOpenSnapshot, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext()) {
            QStringList row;
            for (int i = 0; i < rs->Fields().Count(); ++i)
                row << (rs->Fields(i).IsNull() ? QStringLiteral("<null>")
                                               : plainOf(rs->Fields(i).Value().toString()));
            out << row.join(u'|');
        }
        return out;
    }
    // The lexicon as readable text, rich texts as their plain text.
    QByteArray dump()
    {
        const char *const queries[] = {
            "SELECT KEYTYPE,[KEY],KEYDESC FROM T_INFO_TREE ORDER BY KEYTYPE,[KEY]",
            "SELECT KEYTYPE,ID,[KEY],SprachCode,TREE FROM T_INFO_KEY ORDER BY KEYTYPE,ID,[KEY]",
            "SELECT Type,ID,Language,LexikonD FROM T_LEXIKON ORDER BY Type,ID",
            "SELECT ID,[KEY],GerMerkmalD,Language FROM T_GERAET ORDER BY ID",
            "SELECT ID,[KEY],Info,Farbe,EnthaltenIn,ADI FROM T_GIFT ORDER BY ID",
            "SELECT ID,SBLS,ST,STE,ProduktInfo,ProduktHauptFlag FROM T_BLS_KEY ORDER BY ID",
            "SELECT SBLS FROM T_BLS_DAT ORDER BY SBLS",
            "SELECT BLSID,KEYID,KEYTYPE,Prefered FROM T_BLS_INFO ORDER BY BLSID,KEYTYPE,KEYID",
            "SELECT TableName,LastID FROM T_ID_MARK ORDER BY TableName",
        };
        QString out;
        for (const char *sql : queries) {
            out += QString::fromUtf8(sql) + u'\n';
            for (const QString &row : rows(QString::fromUtf8(sql)))
                out += QStringLiteral("  ") + QString(row).replace(u'\n', QStringLiteral("\\n"))
                    + u'\n';
        }
        return out.toUtf8();
    }

    QTemporaryDir dir;
    std::unique_ptr<testing_support::ServerScratch> scratch;
    std::unique_ptr<dao::Database> db;
};

TEST_P(LexiconContentDb, TheFilesBecomeTheTemplateRowsOfTheGoldenFile)
{
    const Content content = fixtureContent();
    levels(content);
    QString error;
    WriteCounts counts;
    ASSERT_TRUE(WriteContent(*db, content, Mode::Template, &counts, &error)) << error.toStdString();
    EXPECT_EQ(counts.entries[0], 2);
    EXPECT_EQ(counts.entries[5], 1);
    EXPECT_EQ(counts.entries[2], 1);
    EXPECT_EQ(counts.additives, 1);
    EXPECT_EQ(counts.grapes, 1);
    EXPECT_EQ(counts.links, 1);
    EXPECT_EQ(counts.entryTexts, 2);
    EXPECT_TRUE(
        testing_support::matchesGolden(dump(), kContentFolder + QStringLiteral(".expected")));

    // The template rows decide: a food code or an additive name it lacks stops the build.
    Content wrong;
    wrong.entries = {content.entries[1]};
    wrong.entries[0].foods = {QStringLiteral("Z999999")};
    wrong.entries[0].name = QStringLiteral("Fond blanc");
    EXPECT_FALSE(WriteContent(*db, wrong, Mode::Template, nullptr, &error));
    EXPECT_TRUE(error.endsWith(QStringLiteral("terms.txt:12: no food has the code Z999999")))
        << error.toStdString();
    wrong = Content {};
    wrong.additives = content.additives;
    wrong.additives[0].name = QStringLiteral("Curcumin");
    EXPECT_FALSE(WriteContent(*db, wrong, Mode::Template, nullptr, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("the lexicon names E100 \"Kurkumin\"")))
        << error.toStdString();
    // So does the text of a vitamin the base data does not name.
    wrong = Content {};
    wrong.entryTexts = {content.entryTexts[0]};
    wrong.entryTexts[0].name = QStringLiteral("Vitamin K");
    EXPECT_FALSE(WriteContent(*db, wrong, Mode::Template, nullptr, &error));
    EXPECT_TRUE(
        error.endsWith(QStringLiteral("vitamins.txt:3: area 10 has no entry \"Vitamin K\"")))
        << error.toStdString();
}

// A database made before the content: the user's own entries, edits and deletions stay, the
// rest arrives, and a second run writes nothing more.
TEST_P(LexiconContentDb, AnOlderDatabaseKeepsWhatTheUserEntered)
{
    const Content content = fixtureContent();
    // Levels of its time: area 0 without "B" ("Fond" goes there), area 5 named by the user.
    run("INSERT INTO T_INFO_TREE ([KEY],KEYTYPE,KEYDESC) VALUES ('A',0,'Allgemeine Begriffe')");
    run("INSERT INTO T_INFO_TREE ([KEY],KEYTYPE,KEYDESC) VALUES ('A',5,'Kochen')");
    // The user's own technique of the same name, and a term named like a further name of "Fond".
    run("INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],SprachCode,TREE) VALUES "
        "(3,5,'Blanchieren',1,'A')");
    run("INSERT INTO T_LEXIKON (ID,Type,Language,LexikonD) VALUES (3,5,1,'Meine Art')");
    run("INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],SprachCode,TREE) VALUES "
        "(5,0,'Grundbrühe',1,'A')");
    // Terms up to 40 were handed out and deleted again.
    run("INSERT INTO T_ID_MARK (TableName,LastID) VALUES ('T_INFO_KEY.ID_AREA0',40)");
    // The additive was saved by the user (fingerprint), with a note of his own.
    run("UPDATE T_GIFT SET Info='eigene Notiz', Fingerprint1=123, Fingerprint2=456 WHERE ID=1");
    // The user's food has the grape's code; the food with a link has it since before.
    run("INSERT INTO T_BLS_KEY (ID,SBLS,ST) VALUES (2,'F3W0100','Meine Traube')");
    run("INSERT INTO T_BLS_INFO (BLSID,KEYID,KEYTYPE,Prefered) VALUES (1,9,10,-1)");
    // Vitamin C has the empty text row of a new entry, Vitamin D the user's own text.
    run("INSERT INTO T_LEXIKON (ID,Type,Language,LexikonD) VALUES (1,10,1,'')");
    run("INSERT INTO T_LEXIKON (ID,Type,Language,LexikonD) VALUES (2,10,1,'Meine Notiz')");

    QString error;
    WriteCounts counts;
    ASSERT_TRUE(WriteContent(*db, content, Mode::Merge, &counts, &error)) << error.toStdString();
    EXPECT_EQ(counts.entries[5], 0);
    EXPECT_EQ(counts.entries[0], 2);
    EXPECT_EQ(counts.additives, 0);
    EXPECT_EQ(counts.aliases, 1);
    EXPECT_EQ(counts.grapes, 0);
    EXPECT_EQ(counts.entryTexts, 1);

    EXPECT_EQ(rows(QStringLiteral("SELECT ID,Language,LexikonD FROM T_LEXIKON WHERE Type=10 "
                                  "ORDER BY ID")),
        (QStringList {"1|1|Wasserlösliches Vitamin, das beim langen Kochen verloren geht.\nSiehe "
                      "auch: blanchieren.",
            "2|1|Meine Notiz"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT ID,LexikonD FROM T_LEXIKON WHERE Type=5")),
        QStringList {"3|Meine Art"});
    EXPECT_EQ(rows(QStringLiteral("SELECT [KEY] FROM T_INFO_KEY WHERE KEYTYPE=5")),
        QStringList {"Blanchieren"});
    // New ids follow the highest one ever handed out; "Grundbrühe" stays the user's alone.
    EXPECT_EQ(rows(QStringLiteral("SELECT ID,[KEY],TREE FROM T_INFO_KEY WHERE KEYTYPE=0 "
                                  "ORDER BY ID,[KEY]")),
        (QStringList {"5|Grundbrühe|A", "41|abschrecken|A", "41|kalt abschrecken|A", "42|Fond|B"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT LastID FROM T_ID_MARK WHERE "
                                  "TableName='T_INFO_KEY.ID_AREA0'")),
        QStringList {"42"});
    // The missing level arrives with its shipped name; the user's name of another stays.
    EXPECT_EQ(rows(QStringLiteral("SELECT KEYTYPE,[KEY],KEYDESC FROM T_INFO_TREE WHERE "
                                  "KEYTYPE IN (0,5) ORDER BY KEYTYPE,[KEY]")),
        (QStringList {"0|A|Allgemeine Begriffe", "0|B|Garverfahren", "5|A|Kochen"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT Info,ADI FROM T_GIFT")), QStringList {"eigene Notiz|0"});
    EXPECT_EQ(rows(QStringLiteral("SELECT [KEY] FROM T_INFO_KEY WHERE KEYTYPE=1 ORDER BY [KEY]")),
        (QStringList {"E100 Kurkumin", "Kurkumin"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT ID,ST FROM T_BLS_KEY ORDER BY ID")),
        (QStringList {"1|Weintraube roh", "2|Meine Traube"}));
    // The food had a preferred link: the new one is an ordinary one.
    EXPECT_EQ(rows(QStringLiteral("SELECT KEYID,KEYTYPE,Prefered FROM T_BLS_INFO ORDER BY KEYID")),
        (QStringList {"9|10|-1", "42|0|0"}));

    // Run again (an interrupted upgrade): nothing more.
    const QByteArray before = dump();
    ASSERT_TRUE(WriteContent(*db, content, Mode::Merge, &counts, &error)) << error.toStdString();
    EXPECT_EQ(counts.entries, (std::array<int, 12> {}));
    EXPECT_EQ(dump(), before);

    // An additive the user deleted does not come back.
    run("DELETE FROM T_GIFT");
    ASSERT_TRUE(WriteContent(*db, content, Mode::Merge, &counts, &error)) << error.toStdString();
    EXPECT_TRUE(rows(QStringLiteral("SELECT ID FROM T_GIFT")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(, LexiconContentDb, ::testing::Values("File", "Server"),
    [](const auto &p) { return std::string(p.param); });

// Every fault of a file names the file and the line, so the build says where to look.
TEST(LexiconContentFiles, AFaultNamesFileAndLine)
{
    enum Kind { Terms, Utensils, Additives, Grapes };
    const struct {
        Kind kind;
        const char *text;
        const char *error;
    } cases[] = {
        {Terms, "Vorwort\n== a\ntree: A\n\nText mit Wort.", "f.txt:1: text before the first"},
        {Terms, "== a\n\nText mit Wort.", "f.txt:1: \"tree:\" is missing"},
        {Terms, "==a\ntree: A\n\nText mit Wort.", "f.txt:1: \"== \" must be followed by a name"},
        {Terms, "== a\ntree: A\ncolor: x\n\nText mit Wort.", "f.txt:3: unknown field \"color\""},
        {Terms, "== a\ntree: A\ntree: B\n\nText mit Wort.", "f.txt:3: field \"tree\" given twice"},
        {Terms, "== a\ntree: A\nText mit Wort.", "f.txt:3: expected \"name: value\""},
        {Terms, "# eins\n== a\ntree: A\n\nKurz", "f.txt:2: \"a\" has no text of more than one"},
        {Terms, "== a\ntree: A\n\nText a hier.\n\n== A\ntree: A\n\nText b hier.",
            "f.txt:6: \"A\" appears twice in the file"},
        {Terms, "== a\ntree: A\nfood: F31\n\nText mit Wort.", "f.txt:3: \"F31\" is no food code"},
        {Terms, "== a\ntree: ABCDEFG\n\nText mit Wort.", "f.txt:2: \"ABCDEFG\" is longer than 6"},
        {Terms, "== a\talso\ntree: A\n\nText mit Wort.", "f.txt:1: control character"},
        {Terms, "== a ≈ b\ntree: A\n\nText mit Wort.",
            "f.txt:1: \"≈\" cannot be written in Windows-1252"},
        // A rich text may hold any character; a plain text must fit the base-data file.
        {Utensils, "== a\ntree: A\n\nDrehen → fertig.", "f.txt:4: \"→\" cannot be written"},
        {Additives, "== E100\nname: Kurkumin\nclass: Farbstoff\norigin: natürlich\n\nText hier.",
            "f.txt:3: \"Farbstoff\" is no functional class"},
        {Additives, "== E100\nname: Kurkumin\nclass: Farbstoffe\norigin: künstlich\n\nText hier.",
            "f.txt:4: origin \"künstlich\" is none of"},
        {Additives,
            "== E100\nname: Kurkumin\nclass: Farbstoffe\norigin: natürlich\nadi: 3\n\nText hier.",
            "f.txt:5: an ADI needs its \"adi-source:\""},
        {Additives,
            "== E100\nname: Kurkumin\nclass: Farbstoffe\norigin: natürlich\nadi: viel\n"
            "adi-source: EFSA\n\nText hier.",
            "f.txt:5: \"viel\" is no positive number"},
        {Additives, "== E 100\nname: K\nclass: Farbstoffe\norigin: natürlich\n\nText hier.",
            "f.txt:1: \"E 100\" is no E number"},
        {Grapes, "== Riesling\ncode: F3W0100\ncolour: grün\norigin: D\nwines: W\n\nText hier.",
            "f.txt:3: colour must be"},
        {Grapes, "== Riesling\ncolour: weiß\norigin: D\nwines: W\n\nText hier.",
            "f.txt:1: \"code:\" is missing"},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QString file = QStringLiteral("f.txt");
        QString error;
        bool parsed = true;
        switch (c.kind) {
        case Terms:
            parsed = ParseEntries(text, file, 0, &error).has_value();
            break;
        case Utensils:
            parsed = ParseEntries(text, file, 2, &error).has_value();
            break;
        case Additives:
            parsed = ParseAdditives(text, file, &error).has_value();
            break;
        case Grapes:
            parsed = ParseGrapes(text, file, &error).has_value();
            break;
        }
        EXPECT_FALSE(parsed) << c.text;
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.error)))
            << c.text << "\n  gave: " << error.toStdString();
    }

    // A typographic character with a plain form takes it in a plain text, with a note.
    QStringList notes;
    const auto plain = ParseEntries(QStringLiteral("== a\ntree: A\n\nBei −18 °C, ⅛ Liter."),
        QStringLiteral("f.txt"), 2, nullptr, &notes);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->value(0).paragraphs, QStringList {"Bei -18 °C, 1/8 Liter."});
    EXPECT_EQ(notes.value(0), QStringLiteral("f.txt:4: \"−\" written as \"-\" (Windows-1252)"));
    EXPECT_EQ(notes.size(), 2);

    // What the files say about each other.
    Content content = fixtureContent();
    QString error;
    EXPECT_TRUE(CheckContent(content, &error)) << error.toStdString();
    Content broken = content;
    broken.entries[0].see << QStringLiteral("Mehlschwitze");
    EXPECT_FALSE(CheckContent(broken, &error));
    EXPECT_TRUE(error.endsWith(QStringLiteral("terms.txt:2: \"see: Mehlschwitze\" names no entry")))
        << error.toStdString();
    broken = content;
    broken.entries[2].tree = QStringLiteral("Q");
    EXPECT_FALSE(CheckContent(broken, &error));
    EXPECT_TRUE(
        error.endsWith(QStringLiteral("techniques.txt:1: tree \"Q\" is no level of area 5")))
        << error.toStdString();
    broken = content;
    broken.levelTexts[0].name = QStringLiteral("Weiße Weine");
    EXPECT_FALSE(CheckContent(broken, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("level A is called \"Weißwein\" in the template")))
        << error.toStdString();
}

// The ADI of the additives file reaches the lexicon text as written there, with a decimal
// comma: never rounded, never with an exponent.
TEST(LexiconContentFiles, AnAdiIsWrittenAsTheFileGivesIt)
{
    const struct {
        const char *adi;
        const char *shown;
    } cases[] = {
        {"7.5", "ADI: 7,5 mg"},
        {"0.00002", "ADI: 0,00002 mg"},
        {"1234567", "ADI: 1234567 mg"},
        {"12.3456789", "ADI: 12,3456789 mg"},
    };
    for (const auto &c : cases) {
        const QString text
            = QStringLiteral("== E100\nname: Kurkumin\nclass: Farbstoffe\norigin: natürlich\n"
                             "adi: %1\nadi-source: EFSA\n\nGelber Farbstoff.")
                  .arg(QString::fromUtf8(c.adi));
        QString error;
        const auto additives = ParseAdditives(text, QStringLiteral("f.txt"), &error);
        ASSERT_TRUE(additives) << error.toStdString();
        EXPECT_TRUE(AdditiveInfo(additives->value(0)).contains(QString::fromUtf8(c.shown)))
            << c.adi << " gave " << AdditiveInfo(additives->value(0)).toStdString();
    }
}

// What the issue asks of every new database: the counts of each area and a text of each.
TEST(LexiconContentNewDatabase, HoldsTheLexiconOfEveryArea)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString temp = dir.filePath(QStringLiteral("tmp"));
    QDir().mkpath(temp);
    appContext() = AppContext {};
    appContext().TempFolder = temp + QDir::separator();
    exchange::registerZipArchive();
    const QString target = dir.filePath(QStringLiteral("Tellaron.db"));
    {
        testing_support::ScriptedAnswerer user;
        user.answer(interaction::vbYes).answerText(QStringLiteral("Test"));
        ASSERT_TRUE(database::CreateNewDatabase(
            target, false, QString(), QStringLiteral(TELLARON_INIT_DIR)));
    }
    auto db = dao::OpenDatabase(target);
    const auto number = [&](const char *sql) {
        auto rs = db->OpenRecordset(QString::fromUtf8(sql), dao::dbOpenSnapshot);
        return rs->EOF() ? -1 : rs->Fields(0).Value().toInt();
    };
    const auto text = [&](const char *sql) {
        auto rs = db->OpenRecordset(QString::fromUtf8(sql), dao::dbOpenSnapshot);
        return rs->EOF() ? QString() : plainOf(rs->Fields(0).Value().toString());
    };
    EXPECT_GE(number("SELECT COUNT(*) FROM T_LEXIKON WHERE Type=0"), 250);
    EXPECT_GE(number("SELECT COUNT(*) FROM T_LEXIKON WHERE Type=5"), 60);
    EXPECT_GE(number("SELECT COUNT(*) FROM T_GERAET WHERE GerMerkmalD Is Not Null"), 80);
    EXPECT_EQ(number("SELECT COUNT(*) FROM T_GIFT WHERE Info Is Not Null"), 326);
    EXPECT_GE(number("SELECT COUNT(*) FROM T_BLS_KEY WHERE ST LIKE 'Rebsorte *'"), 50);
    EXPECT_EQ(number("SELECT COUNT(*) FROM T_LEXIKON WHERE Type=6"), 6);
    EXPECT_GT(number("SELECT COUNT(*) FROM T_BLS_INFO"), 0);
    // Every additive carries its German name, also its name by number.
    EXPECT_EQ(number("SELECT COUNT(*) FROM T_INFO_KEY INNER JOIN T_GIFT ON "
                     "T_INFO_KEY.ID=T_GIFT.ID WHERE KEYTYPE=1 AND T_INFO_KEY.[KEY]=T_GIFT.[KEY]"),
        0);

    EXPECT_TRUE(text("SELECT LexikonD FROM T_LEXIKON INNER JOIN T_INFO_KEY ON "
                     "T_LEXIKON.ID=T_INFO_KEY.ID AND T_LEXIKON.Type=T_INFO_KEY.KEYTYPE WHERE "
                     "KEYTYPE=0 AND T_INFO_KEY.[KEY]='Mehlschwitze'")
                    .contains(QStringLiteral("Mehl")));
    EXPECT_TRUE(text("SELECT LexikonD FROM T_LEXIKON INNER JOIN T_INFO_KEY ON "
                     "T_LEXIKON.ID=T_INFO_KEY.ID AND T_LEXIKON.Type=T_INFO_KEY.KEYTYPE WHERE "
                     "KEYTYPE=5 AND T_INFO_KEY.[KEY]='blanchieren'")
                    .contains(QStringLiteral("Eiswasser")));
    EXPECT_FALSE(
        text("SELECT GerMerkmalD FROM T_GERAET INNER JOIN T_INFO_KEY ON "
             "T_GERAET.ID=T_INFO_KEY.ID WHERE KEYTYPE=2 AND T_INFO_KEY.[KEY]='Schneebesen'")
            .isEmpty());
    EXPECT_TRUE(text("SELECT Info FROM T_GIFT WHERE [KEY]='E300'")
                    .startsWith(QStringLiteral("Klassen: Antioxidationsmittel, "
                                               "Mehlbehandlungsmittel\nHerkunft: naturidentisch")));
    EXPECT_EQ(text("SELECT ADI FROM T_GIFT WHERE [KEY]='E102'"), QStringLiteral("7.5"));
    EXPECT_TRUE(text("SELECT ADI FROM T_GIFT WHERE [KEY]='E300'").isEmpty());
    EXPECT_TRUE(text("SELECT ProduktInfo FROM T_BLS_KEY WHERE ST='Rebsorte Riesling'")
                    .startsWith(QStringLiteral("Weiße Rebsorte\n")));

    // The lexicon offers no empty entry: every name of every area has its text.
    const std::pair<const char *, const char *> texts[]
        = {{"0", "SELECT ID FROM T_LEXIKON WHERE Type=0 AND LexikonD<>''"},
            {"5", "SELECT ID FROM T_LEXIKON WHERE Type=5 AND LexikonD<>''"},
            {"6", "SELECT ID FROM T_LEXIKON WHERE Type=6 AND LexikonD<>''"},
            {"10", "SELECT ID FROM T_LEXIKON WHERE Type=10 AND LexikonD<>''"},
            {"11", "SELECT ID FROM T_LEXIKON WHERE Type=11 AND LexikonD<>''"},
            {"1", "SELECT ID FROM T_GIFT WHERE Info<>''"},
            {"2", "SELECT ID FROM T_GERAET WHERE GerMerkmalD<>''"}};
    for (const auto &[area, withText] : texts)
        EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM T_INFO_KEY WHERE KEYTYPE=%1 AND ID "
                                        "NOT IN (%2)")
                             .arg(QLatin1String(area), QLatin1String(withText))
                             .toUtf8()
                             .constData()),
            0)
            << "area " << area;
    EXPECT_EQ(number("SELECT COUNT(*) FROM T_LEXIKON WHERE Type IN (10,11)"), 29);
    EXPECT_TRUE(text("SELECT LexikonD FROM T_LEXIKON INNER JOIN T_INFO_KEY ON "
                     "T_LEXIKON.ID=T_INFO_KEY.ID AND T_LEXIKON.Type=T_INFO_KEY.KEYTYPE WHERE "
                     "KEYTYPE=10 AND T_INFO_KEY.[KEY]='Vitamin D'")
                    .contains(QStringLiteral("Sonne")));
}

} // namespace
