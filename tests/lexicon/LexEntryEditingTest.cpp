// Writing lexicon entries without the window: the save of names, texts, additives, utensil
// pictures and wines in one transaction (a failing detail row leaves the entry as it was), moves
// to another level or area, new entries with their ids and detail rows, the deletion of entries
// and areas with their references, German numbers, and the utensil record clTool.
#include "lexicon/LexEntryEditing.h"
#include "LexiconTestDb.h"
#include "common/FillSink.h"
#include "common/ProgramGlobals.h"
#include "common/ResText.h"
#include "common/ScriptedAnswerer.h"
#include "database/ClFingerprint.h"
#include "lexicon/LexNodeKey.h"
#include "lexicon/LexiconController.h"
#include "lexicon/clTool.h"

#include <QFile>
#include <sqlite3.h>

using namespace lexicon;
using testing_support::ScriptedAnswerer;

namespace {

// Runs the lexicon's writing functions on a small database and reads the rows back with SQL, so a
// returned success has to be matched by what is stored. Names are kept in T_INFO_KEY by ID,
// KEYTYPE and SprachCode, texts in T_LEXIKON by ID, Type and Language; an id is unique only within
// its area. The LexWriting tests mostly fill a form or request, call one function and query the
// tables, while the later ones go through LexiconController and clTool to the same tables. User
// and settings come from programGlobals and influence the writes.
TEST(LexNumbers, DecimalCommaAndPointAreReadAlike)
{
    // Where both separators occur, the last one is the decimal mark: 1.234,5 and 1,234.5 both give
    // 1234.5. A separator that occurs twice groups thousands, so 1.234.567 is 1234567. Text after
    // the number is ignored, and text without a number gives 0.
    const struct {
        const char *text;
        double value;
    } cases[] = {{"12,5", 12.5}, {"12.5", 12.5}, {" 7", 7}, {"abc", 0}, {"", 0}, {"1,5", 1.5},
        {"1.234,5", 1234.5}, {"1,234.5", 1234.5}, {"1.234.567", 1234567}, {"-3,25 mg", -3.25},
        {"12.25", 12.25}, {"0,0005", 0.0005}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(ParseLexNumber(QString::fromUtf8(c.text)), c.value) << c.text;
    // Outer blanks go, the leading E becomes a capital and a letter after the number a small one;
    // the blank inside "E 300" stays.
    EXPECT_EQ(NormalizeENumber(QStringLiteral("  e 300 ")), QStringLiteral("E 300"));
    EXPECT_EQ(NormalizeENumber(QStringLiteral("E330A")), QStringLiteral("E330a"));
    EXPECT_EQ(FormatADI(ParseLexNumber(QStringLiteral("1,5"))), QStringLiteral("1,500"));
    // A single separator is a decimal mark even before three digits: 7.000 is seven, not seven
    // thousand. FormatADI writes three places itself, so reading its 7,000 as grouped would
    // multiply the value by a thousand.
    EXPECT_EQ(FormatADI(ParseLexNumber(QStringLiteral("7.000"))), QStringLiteral("7,000"));
    // An ADI of 0 is an unknown one: it shows empty.
    EXPECT_EQ(FormatADI(ParseLexNumber(QStringLiteral("abc"))), QString());
    EXPECT_EQ(FormatADI(0), QString());
}

// Area 0 holds the entries 5 (Zimt) and 6 (Nelke), area 5 an entry 5 of its own (Dünsten). Because
// the two areas share id 5, a statement that filters by id and forgets the area shows up as a
// change to the wrong entry. The expected ids and counts in the tests follow from these rows: the
// next free id in area 0 is 7.
class LexWriting : public testing_support::LexiconDbFixture {
protected:
    void SetUp() override
    {
        LexiconDbFixture::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function only, so without
        // this check the inserts below would still run with a null db.
        if (!db)
            return;
        level(0, QStringLiteral("A"), QStringLiteral("Gewürze"));
        level(0, QStringLiteral("B"), QStringLiteral("Kräuter"));
        level(5, QStringLiteral("A"), QStringLiteral("Garen"));
        // The arguments are id, area, name, level and language; explanation takes id, area, text
        // and language. The two tables number languages differently: the English name has code 4,
        // the English text code 2.
        name(5, 0, QStringLiteral("Zimt"), QStringLiteral("A"), 1);
        name(5, 0, QStringLiteral("cinnamon"), QStringLiteral("A"), 4);
        explanation(5, 0, QStringLiteral("Rinde"), 1);
        explanation(5, 0, QStringLiteral("bark"), 2);
        name(5, 5, QStringLiteral("Dünsten"), QStringLiteral("A"), 1);
        explanation(5, 5, QStringLiteral("Garen im eigenen Saft"), 1);
        name(6, 0, QStringLiteral("Nelke"), QStringLiteral("A"), 1);
        explanation(6, 0, QStringLiteral("Blütenknospe"), 1);
        explanation(6, 0, QStringLiteral("clove"), 2);
    }
    // programGlobals outlives the test. A user without rights or a warning left switched on would
    // otherwise carry over into the next test, also when a fatal check ended this one early.
    void TearDown() override
    {
        programGlobals().User = CurrentUser {};
        programGlobals().Settings.EditFPWarnung = false;
        LexiconDbFixture::TearDown();
    }
    // The QByteArray makes this a comparison of text; == on two C strings would compare their
    // addresses.
    bool isFile() const { return QByteArray(GetParam()) == "File"; }
    // Runs SQL over a second SQLite connection, past the database layer, which is how the tests
    // plant triggers. A trigger belongs to the database file, so it also acts on writes made
    // through db. It opens foods.db in the test's folder, so callers check isFile() first.
    void rawSql(const char *sql)
    {
        sqlite3 *raw = nullptr;
        ASSERT_EQ(sqlite3_open(dir.filePath(QStringLiteral("foods.db")).toUtf8().constData(), &raw),
            SQLITE_OK);
        char *error = nullptr;
        // On success error stays null, which sqlite3_free accepts; the message is streamed only
        // when the check fails.
        EXPECT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, &error), SQLITE_OK) << error;
        sqlite3_free(error);
        sqlite3_close(raw);
    }
    // Joins the first column of the result rows with commas, with NULL as <null>, so one string
    // compares several rows. Queries that return more than one row need an ORDER BY to give a
    // fixed text. No row and one empty value both give an empty string.
    QString column(const QString &sql)
    {
        QStringList out;
        auto rs = db->OpenRecordset(sql, dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext())
            out << (rs->Fields(0).IsNull() ? QStringLiteral("<null>")
                                           : rs->Fields(0).Value().toString());
        return out.join(u',');
    }
    // Meant for COUNT(*), which returns a row in any case. With other queries a missing row, a
    // NULL or plain text would also read as 0.
    qint64 number(const QString &sql) { return column(sql).toLongLong(); }
    // Builds the form of an entry that is saved unchanged. currentArea and entryId say where the
    // entry is now, nodeText is its stored name, and nodeKey is the place it shall have; all agree
    // here, and a test changes what it wants to alter. In T0A the area is 0 and the level A.
    LexEntryForm termForm(
        qint32 id, const QString &shown, const QString &level = QStringLiteral("T0A"))
    {
        LexEntryForm form;
        form.nodeKey = LexNodeKey::Entry(level, id, shown);
        form.nodeText = shown;
        form.currentArea = LexKeyArea(level);
        form.entryId = id;
        form.name = shown;
        form.nameLanguage = 1;
        return form;
    }
};

TEST_P(LexWriting, ATermIsSavedInTwoLanguagesWithOneFingerprint)
{
    LexEntryForm form = termForm(5, QStringLiteral("Zimt"));
    // Double quotes in a name are stored as single ones, and the English name, which the form does
    // not mention, has to stay.
    form.name = QStringLiteral("Zimt \"Ceylon\"");
    form.explanation = QStringLiteral("{\\rtf1 Rinde des Zimtbaums}");
    ClFingerprint fp;
    LexSaveResult r = SaveLexEntry(*db, form, fp);
    ASSERT_TRUE(r.saved) << r.error.toStdString();
    EXPECT_TRUE(r.nameRowFound);
    EXPECT_FALSE(r.nodeMoved);
    EXPECT_EQ(column(QStringLiteral("SELECT [KEY] FROM T_INFO_KEY WHERE ID=5 AND KEYTYPE=0 "
                                    "ORDER BY SprachCode")),
        QStringLiteral("Zimt 'Ceylon',cinnamon"));
    EXPECT_EQ(column(QStringLiteral("SELECT LexikonD FROM T_LEXIKON WHERE ID=5 AND Type=0 AND "
                                    "Language=1")),
        form.explanation);
    // The save leaves the fingerprint it stamped in fp, where the caller reads it.
    const qint32 fp1 = fp.FP1();
    EXPECT_NE(fp1, 0);

    // English: the node now shows the new name; the German text stays.
    LexEntryForm english = termForm(5, QStringLiteral("Zimt 'Ceylon'"));
    // textLanguage picks the text row to write, while nameLanguage stays 1. The form has to carry
    // the name as stored, with single quotes, because the name row is looked up by it.
    english.textLanguage = 2;
    english.textLanguageKey = QStringLiteral("E");
    english.explanation = QStringLiteral("{\\rtf1 Bark}");
    r = SaveLexEntry(*db, english, fp);
    ASSERT_TRUE(r.saved) << r.error.toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT LexikonD FROM T_LEXIKON WHERE ID=5 AND Type=0 ORDER "
                                    "BY Language")),
        form.explanation + u',' + english.explanation);
    // One of the two text rows matches, not both: saving the English text does not stamp the
    // German row again.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM T_LEXIKON WHERE ID=5 AND Type=0 AND "
                                    "Fingerprint1=%1 AND Fingerprint2=%2")
                         .arg(fp.FP1())
                         .arg(fp.FP2())),
        1);
    // A node whose name has no row (changed elsewhere) cannot take a new name.
    LexEntryForm ghost = termForm(5, QStringLiteral("Zimtstange"));
    ghost.name = QStringLiteral("Neu");
    EXPECT_FALSE(SaveLexEntry(*db, ghost, fp).saved);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM T_INFO_KEY WHERE [KEY]='Neu'")), 0);

    // The stamp of area 5's entry 5 is untouched.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM T_LEXIKON WHERE ID=5 AND Type=5 AND "
                                    "Fingerprint1=%1")
                         .arg(fp.FP1())),
        QStringLiteral("0"));
}

TEST_P(LexWriting, AFailingDetailRowLeavesTheWholeEntryAsItWas)
{
    if (!isFile())
        GTEST_SKIP() << "the refusing trigger is written for the file database";
    // The trigger refuses changes to texts but not to names. The new name Kaneel could therefore
    // be written on its own, and the name query below finds Zimt only if name and text stand or
    // fall together.
    rawSql(
        "CREATE TRIGGER refuse BEFORE UPDATE ON T_LEXIKON BEGIN SELECT RAISE(ABORT,'voll'); END");
    LexEntryForm form = termForm(5, QStringLiteral("Zimt"));
    form.name = QStringLiteral("Kaneel");
    form.explanation = QStringLiteral("neu");
    ClFingerprint fp;
    const LexSaveResult r = SaveLexEntry(*db, form, fp);
    // The refusal by the database comes back as a result with an error text, not as an exception.
    EXPECT_FALSE(r.saved);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(column(QStringLiteral("SELECT [KEY] FROM T_INFO_KEY WHERE ID=5 AND KEYTYPE=0 AND "
                                    "SprachCode=1")),
        QStringLiteral("Zimt"));
    EXPECT_EQ(column(QStringLiteral("SELECT LexikonD FROM T_LEXIKON WHERE ID=5 AND Type=0 AND "
                                    "Language=1")),
        QStringLiteral("Rinde"));
    rawSql("DROP TRIGGER refuse");
}

TEST_P(LexWriting, MovesTakeEveryLanguageAndRefuseAnIdInUse)
{
    // Entry 5 of area 0 onto area 5, where id 5 is taken: refused, nothing moves.
    LexEntryForm onto = termForm(5, QStringLiteral("Zimt"));
    // Only nodeKey points to area 5; currentArea is still 0 from termForm, and this difference is
    // what makes the save a move.
    onto.nodeKey = LexNodeKey::Entry(QStringLiteral("T5A"), 5, QStringLiteral("Zimt"));
    ClFingerprint fp;
    LexSaveResult r = SaveLexEntry(*db, onto, fp);
    EXPECT_FALSE(r.saved);
    EXPECT_TRUE(r.error.contains(QStringLiteral("Nummer 5"))) << r.error.toStdString();
    // Both names, Zimt and cinnamon, are still in area 0.
    EXPECT_EQ(
        number(QStringLiteral("SELECT COUNT(*) FROM T_INFO_KEY WHERE ID=5 AND KEYTYPE=0")), 2);
    EXPECT_FALSE(LexIdFree(*db, 5, 5));

    // Entry 6 moves with both texts and all names.
    LexEntryForm move = termForm(6, QStringLiteral("Nelke"));
    // Id 6 is free in area 5, so this move goes through. The form carries the German text only;
    // the English one, clove, has to follow all the same, or it would stay behind in area 0
    // without a name.
    move.nodeKey = LexNodeKey::Entry(QStringLiteral("T5A"), 6, QStringLiteral("Nelke"));
    move.explanation = QStringLiteral("Knospe");
    r = SaveLexEntry(*db, move, fp);
    ASSERT_TRUE(r.saved) << r.error.toStdString();
    EXPECT_TRUE(r.nodeMoved);
    EXPECT_EQ(column(QStringLiteral("SELECT Type FROM T_LEXIKON WHERE ID=6 ORDER BY Language")),
        QStringLiteral("5,5"));
    EXPECT_EQ(column(QStringLiteral("SELECT LexikonD FROM T_LEXIKON WHERE ID=6 ORDER BY Language")),
        QStringLiteral("Knospe,clove"));
    EXPECT_EQ(
        number(QStringLiteral("SELECT COUNT(*) FROM T_INFO_KEY WHERE ID=6 AND KEYTYPE=5")), 1);
    // Its id stays taken in area 5 for new entries.
    EXPECT_GE(NextLexEntryId(*db, 5), 7);

    // Another level of the same area: the name row's level changes.
    LexEntryForm level = termForm(5, QStringLiteral("Zimt"));
    // The area stays 0, so the id is no obstacle and the name row's TREE goes from A to B. The row
    // is still found as Zimt because the refused move above changed nothing.
    level.nodeKey = LexNodeKey::Entry(QStringLiteral("T0B"), 5, QStringLiteral("Zimt"));
    r = SaveLexEntry(*db, level, fp);
    ASSERT_TRUE(r.saved) << r.error.toStdString();
    EXPECT_TRUE(r.nodeMoved);
    EXPECT_EQ(column(QStringLiteral("SELECT TREE FROM T_INFO_KEY WHERE ID=5 AND KEYTYPE=0 AND "
                                    "SprachCode=1")),
        QStringLiteral("B"));
}

// A level has no text of its own; its explanation belongs to an entry named after the level code
// with a minus in front, here -A. The first save creates it with id 7, one above Nelke's 6.
TEST_P(LexWriting, ALevelGetsItsExplanationEntryOnFirstSave)
{
    LexEntryForm form;
    form.nodeKey = QStringLiteral("T0A");
    form.nodeText = QStringLiteral("Gewürze");
    form.currentArea = 0;
    form.nameLanguage = 1;
    form.explanation = QStringLiteral("Alles über Gewürze");
    ClFingerprint fp;
    LexSaveResult r = SaveLexEntry(*db, form, fp);
    ASSERT_TRUE(r.saved) << r.error.toStdString();
    EXPECT_EQ(r.entryId, 7);
    EXPECT_EQ(column(QStringLiteral("SELECT [KEY] FROM T_INFO_KEY WHERE ID=7 AND KEYTYPE=0")),
        QStringLiteral("-A"));
    // The form still has no entry id, so the second save must find the entry by its name -A. If it
    // did not, it would create another one with id 8.
    form.explanation = QStringLiteral("Zweiter Text");
    r = SaveLexEntry(*db, form, fp);
    ASSERT_TRUE(r.saved);
    EXPECT_EQ(r.entryId, 7);
    EXPECT_EQ(column(QStringLiteral("SELECT LexikonD FROM T_LEXIKON WHERE ID=7 AND Type=0")),
        QStringLiteral("Zweiter Text"));
}

TEST_P(LexWriting, NewEntriesTakeFreshIdsAndReplaceLeftOverRows)
{
    // A text row left behind with the next id is replaced, not taken over.
    explanation(7, 0, QStringLiteral("Altlast"), 1);
    // The left-over row has a text but no name, and so does not keep id 7 from being given out.
    NewEntryRequest request;
    request.area = 0;
    request.levelCode = QStringLiteral("A");
    request.name = QStringLiteral("  Muskat \"echt\" ");
    NewEntryResult made = CreateLexEntry(*db, request);
    ASSERT_TRUE(made.created) << made.error.toStdString();
    EXPECT_EQ(made.id, 7);
    // Outer blanks are cut and double quotes become single; the result returns the name in its
    // stored form, which the caller needs for the node key.
    EXPECT_EQ(made.name, QStringLiteral("Muskat 'echt'"));
    // NULL shows a fresh text row; had the old one been taken over, Altlast would be read here.
    EXPECT_EQ(column(QStringLiteral("SELECT LexikonD FROM T_LEXIKON WHERE ID=7 AND Type=0")),
        QStringLiteral("<null>"));
    EXPECT_EQ(column(QStringLiteral("SELECT TREE FROM T_INFO_KEY WHERE ID=7 AND KEYTYPE=0")),
        QStringLiteral("A"));

    // Deleted, its id does not come back; the first entry of another area gets 1.
    ASSERT_TRUE(DeleteLexEntry(*db, 0, 7).deleted);
    // After the deletion the highest id among the names is 6 again, so counting up from the stored
    // names would give 7 once more. The 8 shows that a used id is remembered, and old references
    // to 7 cannot end up at a new entry.
    made = CreateLexEntry(*db, request);
    ASSERT_TRUE(made.created);
    EXPECT_EQ(made.id, 8);
    request.area = 11;
    // An entry without a level is stored with TREE "-".
    request.levelCode.clear();
    made = CreateLexEntry(*db, request);
    ASSERT_TRUE(made.created);
    EXPECT_EQ(made.id, 1);
    EXPECT_EQ(column(QStringLiteral("SELECT TREE FROM T_INFO_KEY WHERE ID=1 AND KEYTYPE=11")),
        QStringLiteral("-"));

    // A name longer than its column is refused instead of cut.
    request.name = QString(200, u'x');
    // The 200 characters exceed the limit of 128 that the message names. The count below is still
    // 1, the entry created just before.
    made = CreateLexEntry(*db, request);
    EXPECT_FALSE(made.created);
    EXPECT_TRUE(made.error.contains(QStringLiteral("128")));
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM T_INFO_KEY WHERE KEYTYPE=11")), 1);
}

TEST_P(LexWriting, AdditivesKeepTheirIdentificationAndGermanNumbers)
{
    level(1, QStringLiteral("1"), QStringLiteral("Farbstoffe"));
    NewEntryRequest request;
    request.area = 1;
    request.levelCode = QStringLiteral("1");
    request.name = QStringLiteral("Testrot");
    request.eNumber = QStringLiteral("E999");
    NewEntryResult made = CreateLexEntry(*db, request);
    ASSERT_TRUE(made.created) << made.error.toStdString();
    // GiftKey takes the level code, and the additive's own row is created along with the name.
    EXPECT_EQ(column(QStringLiteral("SELECT [KEY] & '|' & GiftKey & '|' & Language FROM T_GIFT "
                                    "WHERE ID=%1")
                         .arg(made.id)),
        QStringLiteral("E999|1|1"));
    // The identification is taken now (letter case ignored).
    request.eNumber = QStringLiteral("e999");
    const NewEntryResult twice = CreateLexEntry(*db, request);
    EXPECT_FALSE(twice.created);
    // The flag tells this refusal apart from others without reading the error text.
    EXPECT_TRUE(twice.duplicateENumber);

    // The tree shows an additive as its name with the identification in brackets, while form.name
    // holds the bare name. After the save the result's nodeText is put together anew from both, so
    // the changed E999a appears in it.
    LexEntryForm form = termForm(made.id, QStringLiteral("Testrot [E999]"), QStringLiteral("T11"));
    form.name = QStringLiteral("Testrot");
    form.eNumber = QStringLiteral("E999a");
    form.adi = QStringLiteral("1,5");
    form.colour = QStringLiteral("rot");
    form.danger = true;
    // An additive's text is plain and goes to T_GIFT.Info; the terms above use explanation and
    // T_LEXIKON.
    form.explanationPlain = QStringLiteral("Ein Farbstoff.");
    ClFingerprint fp;
    const LexSaveResult r = SaveLexEntry(*db, form, fp);
    ASSERT_TRUE(r.saved) << r.error.toStdString();
    EXPECT_EQ(r.nodeText, QStringLiteral("Testrot [E999a]"));
    // The comma text 1,5 is stored as the number 1.5; cut at the comma it would be 1.
    EXPECT_EQ(
        column(QStringLiteral("SELECT ADI FROM T_GIFT WHERE ID=%1").arg(made.id)).toDouble(), 1.5);
    EXPECT_EQ(column(QStringLiteral("SELECT [KEY] & '|' & Farbe & '|' & Gefahr & '|' & Info FROM "
                                    "T_GIFT WHERE ID=%1")
                         .arg(made.id)),
        QStringLiteral("E999a|rot|1|Ein Farbstoff."));

    // Level explanations are numbered by value; E numbers do not count.
    EXPECT_EQ(NextGiftLevelKey(*db), QStringLiteral("-0001"));
    // Compared as text, -9999 sorts after -10000, so the largest key would stay -9999 and -10000
    // would be given out twice. By value the steps are -9999 to -10000 and then to -10001; the
    // padding to four digits matters only for small numbers such as -0001.
    additive(90, QStringLiteral("-9999"), QStringLiteral("1"));
    EXPECT_EQ(NextGiftLevelKey(*db), QStringLiteral("-10000"));
    additive(91, QStringLiteral("-10000"), QStringLiteral("1"));
    EXPECT_EQ(NextGiftLevelKey(*db), QStringLiteral("-10001"));
}

TEST_P(LexWriting, AUtensilPictureChangesOnlyByAChosenFileOrRemoval)
{
    level(2, QStringLiteral("1"), QStringLiteral("Rührgeräte"));
    NewEntryRequest request;
    request.area = 2;
    request.levelCode = QStringLiteral("1");
    request.name = QStringLiteral("Schneebesen");
    const NewEntryResult made = CreateLexEntry(*db, request);
    ASSERT_TRUE(made.created) << made.error.toStdString();
    const QString picturePath = dir.filePath(QStringLiteral("besen.png"));
    {
        // The end of the block closes the file, which writes its buffered bytes before
        // SaveLexEntry reads it by path. The content is no real picture, so it has to be stored
        // byte for byte without being decoded.
        QFile f(picturePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("\x89PNG-bytes", 10));
    }
    const QString pictureSql
        = QStringLiteral("SELECT GerBild FROM T_GERAET WHERE ID=%1").arg(made.id);
    // Reads the picture as bytes. column() would turn it into text, and the byte 0x89 might not
    // survive that.
    const auto stored = [&] {
        auto rs = db->OpenRecordset(pictureSql, dao::dbOpenForwardOnly, dao::dbReadOnly);
        return rs->Fields(0).IsNull() ? QByteArray("<null>") : rs->Fields(0).Value().toByteArray();
    };
    LexEntryForm form = termForm(made.id, QStringLiteral("Schneebesen"), QStringLiteral("T21"));
    form.explanationPlain = QStringLiteral("Zum Schlagen");
    form.picture = PictureChange::NewFile;
    form.pictureFile = picturePath;
    ClFingerprint fp;
    ASSERT_TRUE(SaveLexEntry(*db, form, fp).saved);
    EXPECT_EQ(stored(), QByteArray("\x89PNG-bytes", 10));
    EXPECT_EQ(column(QStringLiteral("SELECT GerMerkmalD & '|' & Language FROM T_GERAET WHERE ID=%1")
                         .arg(made.id)),
        QStringLiteral("Zum Schlagen|1"));

    // An empty file name does not mean removal; what happens to the picture depends on
    // form.picture alone.
    form.picture = PictureChange::Unchanged;
    form.pictureFile.clear();
    ASSERT_TRUE(SaveLexEntry(*db, form, fp).saved);
    EXPECT_EQ(stored(), QByteArray("\x89PNG-bytes", 10));

    // A file that cannot be read: nothing is saved, the picture stays.
    form.picture = PictureChange::NewFile;
    form.pictureFile = dir.filePath(QStringLiteral("fehlt.png"));
    // The text changes in the same save, so the check below also shows that an unreadable picture
    // holds back the rest of the entry.
    form.explanationPlain = QStringLiteral("geändert");
    const LexSaveResult failed = SaveLexEntry(*db, form, fp);
    EXPECT_FALSE(failed.saved);
    EXPECT_TRUE(failed.error.contains(QStringLiteral("fehlt.png")));
    EXPECT_EQ(stored(), QByteArray("\x89PNG-bytes", 10));
    EXPECT_EQ(column(QStringLiteral("SELECT GerMerkmalD FROM T_GERAET WHERE ID=%1").arg(made.id)),
        QStringLiteral("Zum Schlagen"));

    // pictureFile still names the missing file, so a removal must not try to read it. The column
    // becomes NULL, not an empty value.
    form.picture = PictureChange::Removed;
    ASSERT_TRUE(SaveLexEntry(*db, form, fp).saved);
    EXPECT_EQ(stored(), QByteArray("<null>"));
}

TEST_P(LexWriting, WineDataAreNeverDroppedForAnEmptyBox)
{
    level(6, QStringLiteral("1"), QStringLiteral("Weißweine"));
    // A wine's name in the tree carries its vintage in brackets.
    name(3, 6, QStringLiteral("Riesling [2015]"), QStringLiteral("1"), 1);
    explanation(3, 6, QStringLiteral("alt"), 1);
    // T_WEIN keeps several rows per wine: Language 0 has the data common to all languages, the row
    // with Language 1 the German text. Alcohol is held in tenths of a percent, 120 being 12 %.
    exec(QStringLiteral("INSERT INTO T_WEIN (ID,Language,Label,Jahr,Alkohol) VALUES "
                        "(3,0,'Riesling',2015,120)"));
    exec(QStringLiteral("INSERT INTO T_WEIN (ID,Language,Detail) VALUES (3,1,'trocken')"));
    LexEntryForm form = termForm(3, QStringLiteral("Riesling [2015]"), QStringLiteral("T61"));
    // The wine box is present but empty. Saving it must neither delete the two rows nor blank
    // them.
    form.wine = WineForm();
    ClFingerprint fp;
    ASSERT_TRUE(SaveLexEntry(*db, form, fp).saved);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM T_WEIN WHERE ID=3")), 2);

    // With a rating the box is no longer empty, but it lacks the vintage. The whole save is
    // refused, and the stored alcohol stays at 120.
    form.wine->rating = QStringLiteral("90");
    const LexSaveResult refused = SaveLexEntry(*db, form, fp);
    EXPECT_FALSE(refused.saved);
    EXPECT_TRUE(refused.error.contains(QStringLiteral("Jahrgang")));
    EXPECT_EQ(column(QStringLiteral("SELECT Alkohol FROM T_WEIN WHERE ID=3 AND Language=0")),
        QStringLiteral("120"));

    form.wine->label = QStringLiteral("Riesling");
    form.wine->vintage = QStringLiteral("2015");
    // 12,5 % times ten is stored as 125.
    form.wine->alcohol = QStringLiteral("12,5");
    form.wine->description = QStringLiteral("{\\rtf1 mineralisch}");
    // Both texts are set here, and for a wine the description wins over the explanation.
    form.explanation = QStringLiteral("{\\rtf1 Erklärung}");
    ASSERT_TRUE(SaveLexEntry(*db, form, fp).saved);
    EXPECT_EQ(
        column(QStringLiteral("SELECT Alkohol FROM T_WEIN WHERE ID=3 AND Language=0")).toDouble(),
        125.0);
    EXPECT_EQ(column(QStringLiteral("SELECT Rating FROM T_WEIN WHERE ID=3 AND Language=0")),
        QStringLiteral("90"));
    // A wine's text is its description.
    EXPECT_EQ(column(QStringLiteral("SELECT LexikonD FROM T_LEXIKON WHERE ID=3 AND Type=6")),
        form.wine->description);

    // A term never takes a wine text, even when one was left in the wine box.
    LexEntryForm term = termForm(5, QStringLiteral("Zimt"));
    term.explanation = QStringLiteral("{\\rtf1 Rinde}");
    // The opposite case: the entry's area decides which text is used, not whether form.wine is
    // filled.
    term.wine = WineForm();
    term.wine->description = QStringLiteral("{\\rtf1 Wein}");
    ASSERT_TRUE(SaveLexEntry(*db, term, fp).saved);
    EXPECT_EQ(column(QStringLiteral("SELECT LexikonD FROM T_LEXIKON WHERE ID=5 AND Type=0 AND "
                                    "Language=1")),
        term.explanation);
}

TEST_P(LexWriting, DeletionsCountReferencesAndRemoveFoodLinks)
{
    level(2, QStringLiteral("1"), QStringLiteral("Rührgeräte"));
    name(4, 2, QStringLiteral("Mixer"), QStringLiteral("1"), 1);
    exec(QStringLiteral("INSERT INTO T_GERAET (ID,[KEY],Language) VALUES (4,'1',1)"));
    // Two recipes use utensil 4, which gives the 2 in the reference text.
    exec(QStringLiteral("INSERT INTO T_REZ_GERAET (RezID,GeraetID) VALUES (10,4)"));
    exec(QStringLiteral("INSERT INTO T_REZ_GERAET (RezID,GeraetID) VALUES (11,4)"));
    exec(QStringLiteral("INSERT INTO T_BLS_INFO (BLSID,KEYID,KEYTYPE) VALUES (1,4,2)"));
    // This link leads from the same food to term 5 of area 0. It must not be counted for the
    // utensil and has to outlive its deletion, so both need KEYTYPE besides KEYID.
    exec(QStringLiteral("INSERT INTO T_BLS_INFO (BLSID,KEYID,KEYTYPE) VALUES (1,5,0)"));
    const LexReferences refs = CountLexReferences(*db, 2, 4);
    EXPECT_EQ(refs.recipes, 2);
    EXPECT_EQ(refs.foods, 1);
    EXPECT_EQ(refs.Text(), QStringLiteral("Darauf verweisen: 2 Rezepte, 1 Nahrungsmittel."));
    // References do not prevent a deletion; CountLexReferences only supplies the text with which
    // the caller can ask first.
    const LexDeleteResult gone = DeleteLexEntry(*db, 2, 4);
    ASSERT_TRUE(gone.deleted) << gone.error.toStdString();
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM T_GERAET WHERE ID=4")), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM T_BLS_INFO WHERE KEYTYPE=2")), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM T_BLS_INFO WHERE KEYTYPE=0")), 1);

    // Entry 5 of area 0 goes; entry 5 of area 5 stays whole.
    ASSERT_TRUE(DeleteLexEntry(*db, 0, 5).deleted);
    EXPECT_EQ(
        number(QStringLiteral("SELECT COUNT(*) FROM T_INFO_KEY WHERE ID=5 AND KEYTYPE=0")), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM T_LEXIKON WHERE ID=5 AND Type=0")), 0);
    EXPECT_EQ(
        number(QStringLiteral("SELECT COUNT(*) FROM T_INFO_KEY WHERE ID=5 AND KEYTYPE=5")), 1);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM T_LEXIKON WHERE ID=5 AND Type=5")), 1);

    // Areas: vitamins are refused with the two texts; a text area goes whole.
    name(1, 10, QStringLiteral("Vitamin C"), QStringLiteral("-"), 1);
    const LexDeleteResult refused = DeleteLexArea(*db, 10);
    EXPECT_FALSE(refused.deleted);
    // The message is put together from the same text resources the program uses, so a change of
    // their wording does not break the test.
    EXPECT_EQ(refused.error, LoadResText(1717) + GetLexAreaName(10) + LoadResText(1718));
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM T_INFO_KEY WHERE KEYTYPE=10")), 1);
    const LexDeleteResult area = DeleteLexArea(*db, 0);
    ASSERT_TRUE(area.deleted);
    // Entry 5 was deleted above, so Nelke's single name is the last one in area 0.
    EXPECT_EQ(area.names, 1);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM T_LEXIKON WHERE Type=0")), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM T_LEXIKON WHERE Type=5")), 1);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM T_BLS_INFO")), 0);
}

TEST_P(LexWriting, WritingNeedsTheLexiconRight)
{
    // A named user whose flag is 0 lacks the right to write; TearDown puts the default user back,
    // with whom the other tests can write.
    programGlobals().User.TellaronUser = QStringLiteral("Gast");
    programGlobals().User.TellaronUserFlag = 0;
    ClFingerprint fp;
    const LexSaveResult r = SaveLexEntry(*db, termForm(5, QStringLiteral("Zimt")), fp);
    EXPECT_FALSE(r.saved);
    EXPECT_TRUE(r.error.contains(QStringLiteral("Berechtigung")));
    EXPECT_FALSE(DeleteLexEntry(*db, 0, 5).deleted);
    EXPECT_FALSE(DeleteLexArea(*db, 0).deleted);
    NewEntryRequest request;
    request.name = QStringLiteral("Neu");
    EXPECT_FALSE(CreateLexEntry(*db, request).created);
    // Zimt, cinnamon and Nelke are all still there, so none of the four refused calls changed the
    // names.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM T_INFO_KEY WHERE KEYTYPE=0")), 3);
}

// The window's logic: a save renames the node, a failed one keeps the edit; new entries and
// deletion through the user's dialogue.
TEST_P(LexWriting, TheWindowLogicSavesCreatesAndDeletes)
{
    LexiconController logic(db.get());
    logic.Load();
    ASSERT_TRUE(logic.TrClass_NodeClick(QStringLiteral("T0A")));
    const QString key = LexNodeKey::Entry(QStringLiteral("T0A"), 5, QStringLiteral("Zimt"));
    ASSERT_TRUE(logic.TrClass_NodeClick(key));
    // The form holds no node key, area or id: the controller adds them from the node clicked last,
    // so an entry has to be selected before SaveEntry.
    LexEntryForm form;
    form.name = QStringLiteral("Zimtrinde");
    form.nameLanguage = 1;
    form.explanation = QStringLiteral("Rinde");
    logic.MarkEdited();
    ASSERT_TRUE(logic.SaveEntry(form));
    EXPECT_FALSE(logic.Changed);
    // The node key contains the name, so renaming changes the key. Tree and CurrentNode both have
    // to move to the new one, or the selection would point to a node that no longer exists.
    const QString renamed
        = LexNodeKey::Entry(QStringLiteral("T0A"), 5, QStringLiteral("Zimtrinde"));
    EXPECT_EQ(logic.CurrentNode, renamed);
    EXPECT_EQ(logic.Tree.text(renamed), QStringLiteral("Zimtrinde"));
    EXPECT_EQ(logic.Shown.term, QStringLiteral("Zimtrinde"));
    EXPECT_NE(logic.ShownFP1, 0);

    // With the fingerprint warning on, No writes nothing and keeps the edit.
    programGlobals().Settings.EditFPWarnung = true;
    logic.MarkEdited();
    {
        // The answerer stands in for the user's dialogue; last() gives the question that was
        // asked, so it has to be read inside this block.
        ScriptedAnswerer user;
        user.answer(interaction::vbNo);
        LexEntryForm other = form;
        other.name = QStringLiteral("Kaneel");
        EXPECT_FALSE(logic.SaveEntry(other));
        EXPECT_EQ(
            user.last().text, QStringLiteral("Achtung: Fingerprint wird verändert. Fortfahren ?"));
        EXPECT_TRUE(user.last().title.contains(LoadResText(1702)));
    }
    programGlobals().Settings.EditFPWarnung = false;
    // Changed is still set, so the user's edit is not taken for saved after the No.
    EXPECT_TRUE(logic.Changed);
    EXPECT_EQ(column(QStringLiteral("SELECT [KEY] FROM T_INFO_KEY WHERE ID=5 AND KEYTYPE=0 AND "
                                    "SprachCode=1")),
        QStringLiteral("Zimtrinde"));
    logic.SetSaveButtons(false);

    // The viewer saves nothing.
    logic.SetROMode(true);
    // Set by hand so that an edit is pending; the refusal below then cannot come from there being
    // nothing to save.
    logic.Changed = true;
    {
        ScriptedAnswerer user;
        user.answer(interaction::vbOK);
        EXPECT_FALSE(logic.SaveEntry(form));
    }
    logic.SetROMode(false);
    logic.SetSaveButtons(false);

    // A new term under "Kräuter".
    {
        ScriptedAnswerer user;
        // Yes answers the question, Dill is the typed name, and the function passed to NewEntry
        // chooses the level. The id in the key below is 7, one above Nelke's 6.
        user.answer(interaction::vbYes).answerText(QStringLiteral("Dill"));
        logic.NewEntry([](const QString &) { return QStringLiteral("T0B"); });
    }
    const QString dill = LexNodeKey::Entry(QStringLiteral("T0B"), 7, QStringLiteral("Dill"));
    EXPECT_EQ(logic.CurrentNode, dill);
    EXPECT_TRUE(logic.Tree.hasNode(dill));
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM T_LEXIKON WHERE ID=7 AND Type=0")), 1);

    // Deleting asks with the references and removes every node of the entry.
    exec(QStringLiteral("INSERT INTO T_BLS_INFO (BLSID,KEYID,KEYTYPE) VALUES (1,7,0)"));
    {
        ScriptedAnswerer user;
        user.answer(interaction::vbYes);
        // DeleteEntry takes no argument and works on CurrentNode, which NewEntry has set to the
        // new entry. The food link inserted above makes up the reference count in the question.
        logic.DeleteEntry();
        EXPECT_TRUE(user.last().text.contains(QStringLiteral("1 Nahrungsmittel")));
    }
    EXPECT_FALSE(logic.Tree.hasNode(dill));
    EXPECT_EQ(
        number(QStringLiteral("SELECT COUNT(*) FROM T_INFO_KEY WHERE ID=7 AND KEYTYPE=0")), 0);
}

// The utensil record.
TEST_P(LexWriting, TheUtensilRecordLoadsSavesAndImports)
{
    clTool empty;
    empty.SetDB(*db);
    // A failed load still keeps the id asked for, and the accessors then give 0 or an empty text.
    EXPECT_FALSE(empty.LoadByID(-999));
    EXPECT_EQ(empty.id(), -999);
    EXPECT_EQ(empty.SynonymCount(), 0);
    EXPECT_EQ(empty.SynonymText(0), QString());

    name(4, 2, QStringLiteral("Schneebesen"), QStringLiteral("1"), 1);
    name(4, 2, QStringLiteral("whisk*"), QStringLiteral("1"), 4);
    // A Userflag of -1 counts as set, as does any other value but 0.
    exec(QStringLiteral("INSERT INTO T_GERAET (ID,[KEY],GerMerkmalD,Userflag,Language) VALUES "
                        "(4,'1','Zum Schlagen',-1,1)"));
    clTool tool;
    tool.SetDB(*db);
    ASSERT_TRUE(tool.LoadByID(4));
    EXPECT_EQ(tool.Description(), QStringLiteral("Schneebesen"));
    EXPECT_EQ(tool.DescriptionByLanguage(4), QStringLiteral("whisk*"));
    // No name is stored under language 0, and the result is empty instead of falling back to
    // another language.
    EXPECT_EQ(tool.DescriptionByLanguage(0), QString());
    EXPECT_EQ(tool.SynonymCount(), 2);
    // Synonyms are counted from 1: index 2 is the second and last one, the English name.
    EXPECT_EQ(tool.SynonymLang(2), QStringLiteral("4"));
    EXPECT_EQ(tool.DetailData(-1), QStringLiteral("Zum Schlagen"));
    EXPECT_TRUE(tool.UserFlag());

    fill::MemoryListSink list;
    tool.FillList(list);
    // The utensil has two names but appears once in the list, under its German one.
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_EQ(list.items[0].text, QStringLiteral("Schneebesen"));

    // Into another database: compared as values ("whisk*" matches no "whiskey"); created once,
    // found by name the second time.
    auto target = dao::CreateDatabase(dir.filePath(QStringLiteral("target.db")));
    database::CreateWorkSchema(*target);
    // Used as a search pattern, whisk* would match whiskey and the import would take over the
    // foreign utensil 9. Compared as plain text it finds nothing and creates a new one.
    target->Execute(QStringLiteral("INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],SprachCode) VALUES "
                                   "(9,2,'whiskey',4)"),
        dao::dbFailOnError);
    target->Execute(QStringLiteral("INSERT INTO T_GERAET (ID) VALUES (9)"), dao::dbFailOnError);
    ASSERT_TRUE(tool.LoadByID(4));
    const qint32 first = tool.ImportUpdate(*target);
    // The new id is one above the 9 already in the target; the utensil's own id 4 is not carried
    // over.
    EXPECT_EQ(first, 10);
    clTool again;
    again.SetDB(*db);
    ASSERT_TRUE(again.LoadByID(4));
    // Getting the same id again shows that the second import found the utensil by its name and
    // added no copy.
    EXPECT_EQ(again.ImportUpdate(*target), first);
    auto rs = target->OpenRecordset(
        QStringLiteral("SELECT GerMerkmalD, Language, Userflag FROM T_GERAET WHERE ID=%1")
            .arg(first),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    ASSERT_FALSE(rs->EOF());
    EXPECT_EQ(rs->Fields(0).Value().toString(), QStringLiteral("Zum Schlagen"));
    EXPECT_EQ(rs->Fields(1).Value().toInt(), 1);
    // Checked only for not being 0, since the value written for a set flag need not be the -1 it
    // was read from.
    EXPECT_NE(rs->Fields(2).Value().toInt(), 0);
    // The recordset still belongs to target, so it is released before the database is closed.
    rs.reset();
    target->Close();
}

TEST_P(LexWriting, AFailingUtensilNameLeavesTheUtensilAsItWas)
{
    if (!isFile())
        GTEST_SKIP() << "the refusing trigger is written for the file database";
    name(4, 2, QStringLiteral("Mixer"), QStringLiteral("1"), 1);
    exec(QStringLiteral("INSERT INTO T_GERAET (ID,[KEY],GerMerkmalD,Language) VALUES "
                        "(4,'1','alt',1)"));
    clTool tool;
    tool.SetDB(*db);
    ASSERT_TRUE(tool.LoadByID(4));
    // Save inserts name rows even for a name it has just loaded, which is why a trigger on INSERT
    // is enough to make it fail.
    rawSql(
        "CREATE TRIGGER refuse BEFORE INSERT ON T_INFO_KEY BEGIN SELECT RAISE(ABORT,'voll'); END");
    // Unlike SaveLexEntry, Save reports the failure as an exception, so its callers have to catch
    // dao::Error. The old name and text must both be back afterwards, including anything Save had
    // removed before the failing insert.
    EXPECT_THROW(tool.Save(), dao::Error);
    rawSql("DROP TRIGGER refuse");
    EXPECT_EQ(column(QStringLiteral("SELECT [KEY] FROM T_INFO_KEY WHERE ID=4 AND KEYTYPE=2")),
        QStringLiteral("Mixer"));
    EXPECT_EQ(column(QStringLiteral("SELECT GerMerkmalD FROM T_GERAET WHERE ID=4")),
        QStringLiteral("alt"));
}

// Runs the LexWriting tests once per backend. isFile() compares with the text "File", so renaming
// the value here would make the two trigger tests skip everywhere.
INSTANTIATE_TEST_SUITE_P(Backends, LexWriting, ::testing::Values("File", "Server"));

} // namespace
