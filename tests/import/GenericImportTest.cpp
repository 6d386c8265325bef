/*
 * Checks the import of recipe lists kept as separated text, first the reading and then the writing
 * to a database. The reader cases turn a text or fixture into a GenericImportFile, whose rows
 * count from 1 and point into a shared list of cookbooks, and compare its fields or a text dump of
 * it. The run cases pass such a file through ResolveGenericBooks and RunGenericImport and then
 * query the tables. They share one database for the suite, so they compare counts before and after
 * a run instead of expecting fixed totals.
 */
#include "import/GenericImport.h"

#include "common/GoldenFile.h"
#include "database/SchemaBuilder.h"
#include "platform/dao/Database.h"
#include "platform/dao/JetSql.h"
#include "platform/dao/Recordset.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace import;
using testing_support::matchesGolden;
using testing_support::readFixture;

namespace {

// Writes all that was read as text for the golden files, with brackets around the fields so that
// leading and trailing blanks show. A change to this format needs the golden files to change with
// it.
QByteArray dumpFile(const GenericImportFile &file)
{
    QString out = QStringLiteral("separator [%1]\n").arg(file.Separator);
    // Starts at entry 0, which is no cookbook but counts the rows that name none.
    for (size_t i = 0; i < file.Books.size(); ++i)
        out += QStringLiteral("book %1 [%2] refs %3\n")
                   .arg(i)
                   .arg(file.Books[i].Name)
                   .arg(file.Books[i].RefCount);
    // Row 0 is not a row of the file, so the dump starts at 1; RowCount() leaves it out as well.
    for (size_t r = 1; r < file.Rows.size(); ++r) {
        const GenericImportRow &row = file.Rows[r];
        QStringList refs;
        // A slot holds an index into Books, and 0 marks an unused one. A row with the first two
        // cookbooks prints as "books [1,2]".
        for (size_t i = 1; i < row.BookRefs.size(); ++i)
            if (row.BookRefs[i] != 0)
                refs << QString::number(row.BookRefs[i]);
        out += QStringLiteral("row %1 line %2\n").arg(r).arg(row.LineNumber);
        out += QStringLiteral("  title [%1] menu [%2] parent [%3] source [%4]\n")
                   .arg(row.Title, row.MenuCardTitle, row.ParentTitle, row.SourceText);
        out += QStringLiteral("  categories [%1] [%2] books [%3]\n")
                   .arg(row.MainCategory, row.SubCategory, refs.join(u','));
        out += QStringLiteral("  literature [%1] page %2 issue [%3] rest [%4]\n")
                   .arg(row.LiteratureTitle)
                   .arg(row.Page)
                   .arg(row.Issue, row.RestOfLine);
        // This and the next line appear only for rows they apply to, so ordinary rows look the
        // same in the dump whether or not a file has such cases.
        if (row.QuoteOpen)
            out += QStringLiteral("  quote open\n");
        if (!row.UnreadPage.isEmpty())
            out += QStringLiteral("  unread page [%1]\n").arg(row.UnreadPage);
    }
    for (const QString &cut : file.CutRows)
        out += QStringLiteral("cut ") + cut + u'\n';
    return out.toUtf8();
}

// The source is the default for rows whose own source field is empty. EXPECT is used because
// gtest's ASSERT macros need a function returning void.
GenericImportFile readText(const QString &text, const QString &source = QStringLiteral("Regal"))
{
    GenericImportFile file;
    EXPECT_EQ(ReadGenericImport(text, source, file), GenericReadResult::Ok);
    return file;
}

// A fixture read as the wizard reads a file: its encoding found, then its rows.
GenericImportFile readFixtureFile(const QString &name)
{
    GenericImportFile file;
    EXPECT_EQ(ReadGenericImport(
                  DecodeGenericImportText(readFixture(name)), QStringLiteral("Regal"), file),
        GenericReadResult::Ok)
        << qPrintable(name);
    return file;
}

const QString kHeader7 = QStringLiteral("a,b,c,d,e,f,g\n");

} // namespace

TEST(GenericImportReader, SeparatorAndHeaderFieldCounts)
{
    struct Case {
        const char *header;
        const char *separator;
        qint32 fields;
    };
    // The third row shows how the two results depend on each other: with ";" chosen, "a;b,c;d" is
    // the three fields "a", "b,c" and "d", and the comma is plain text.
    const Case cases[] = {
        {"a;b;c;d;e;f;g", ";", 7},
        {"a,b,c,d,e,f,g", ",", 7},
        {"a;b,c;d", ";", 3}, // the semicolon comes first
        {"a,b;c", ",", 2}, // the comma comes first
        {"a,b\tc\td", "\t", 3}, // tab without semicolon wins over an earlier comma
        {"a\tb;c", "\t", 2},
        {"a;b\tc", ";", 2},
        {"a,b,", ",", 2}, // a trailing separator adds no field
        {"\"a,b\",c", ",", 2}, // quoted separators are text
        {"a,,c", ",", 3},
    };
    for (const Case &c : cases) {
        const QString header = QString::fromUtf8(c.header);
        const QString sep = GenericSeparator(header);
        EXPECT_EQ(sep, QString::fromUtf8(c.separator)) << c.header;
        EXPECT_EQ(CountGenericFields(header, sep), c.fields) << c.header;
    }
    // 8 is a gap in the accepted range: 7 fields pass, 8 do not, 9 to 16 do.
    for (qint32 n = 0; n <= 18; ++n)
        EXPECT_EQ(GenericFieldCountAccepted(n), n == 7 || (n >= 9 && n <= 16)) << n;

    GenericImportFile file;
    // Headers of 6, 8 and 17 fields and an empty text. The first three have an "x" line below the
    // header, so a row count of 0 shows that nothing after a refused header is kept.
    for (const char *rejected : {"a,b,c,d,e,f\nx", "a,b,c,d,e,f,g,h\nx",
             "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17\nx", ""}) {
        EXPECT_EQ(ReadGenericImport(QString::fromUtf8(rejected), {}, file),
            GenericReadResult::WrongFormat)
            << rejected;
        EXPECT_EQ(file.RowCount(), 0);
    }
    // A header with no rows is still a file of the expected format; 16 and 9 are the two ends of
    // the accepted range.
    EXPECT_EQ(
        ReadGenericImport(QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16\n"), {}, file),
        GenericReadResult::Ok);
    EXPECT_EQ(
        ReadGenericImport(QStringLiteral("1,2,3,4,5,6,7,8,9\n"), {}, file), GenericReadResult::Ok);
}

// A header line of a megabyte is answered as any other (the reading once took a minute over
// it): too many fields, or a single field however it is quoted, is the wrong format; seven
// fields of which one is that long are a file of the expected format.
TEST(GenericImportReader, HeaderLineOfAMegabyte)
{
    // The repeat counts keep each header near this length: "a," is 2 characters and repeats mb / 2
    // times, and the quoted field with its separator is 4 and repeats mb / 4 times.
    constexpr qsizetype mb = 1024 * 1024;
    const struct {
        const char *what;
        QString header;
        GenericReadResult result;
    } cases[] = {
        {"many fields", QStringLiteral("a,").repeated(mb / 2), GenericReadResult::WrongFormat},
        {"one field", QString(mb, u'x'), GenericReadResult::WrongFormat},
        {"one quoted field of doubled quotes",
            u'"' + QStringLiteral("\"\"").repeated(mb / 2) + u'"', GenericReadResult::WrongFormat},
        {"many quoted fields", QStringLiteral("\"a\";").repeated(mb / 4),
            GenericReadResult::WrongFormat},
        {"seven fields, one long", QString(mb, u'x') + QStringLiteral(",b,c,d,e,f,g"),
            GenericReadResult::Ok},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        const QString path = dir.filePath(QStringLiteral("lang.csv"));
        // The same path serves all cases. Opening with WriteOnly empties the previous content.
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write((c.header + QStringLiteral("\nTitel,,,,,,\n")).toUtf8());
        // Closed before reading, so that buffered text is on disk when ReadGenericImportFile opens
        // the path.
        out.close();
        GenericImportFile file;
        EXPECT_EQ(ReadGenericImportFile(path, {}, file), c.result) << c.what;
        // The one row below the header is counted if the header is accepted, and a refused file
        // reports none.
        EXPECT_EQ(file.RowCount(), c.result == GenericReadResult::Ok ? 1 : 0) << c.what;
    }
}

TEST(GenericImportReader, FieldsStayTextsAndQuotingFollowsTheFileRules)
{
    // The seven fields are title, menu card title, parent title, source, main category,
    // sub-category and cookbooks. In the second line the field of four quotes is one quoted quote,
    // and the last field is a single blank.
    const GenericImportFile file = readText(kHeader7
        + QStringLiteral("0123456789,007,+5,,\"a,b\",\"x\"\"y\",\n"
                         "\"ab\"cd,2.50,, q,\"\"\"\",, \n"));
    // Fatal, because the lines below index into Rows and would read past its end if a row were
    // lost.
    ASSERT_EQ(file.RowCount(), 2);
    const GenericImportRow &a = file.Rows[1];
    // Nothing is turned into a number on the way, which would lose the leading zeros here and in
    // "007", the plus sign of "+5" and the last digit of "2.50".
    EXPECT_EQ(a.Title, QStringLiteral("0123456789"));
    EXPECT_EQ(a.MenuCardTitle, QStringLiteral("007"));
    EXPECT_EQ(a.ParentTitle, QStringLiteral("+5"));
    EXPECT_EQ(a.SourceText, QStringLiteral("Regal")); // empty: the default
    EXPECT_EQ(a.MainCategory, QStringLiteral("a,b"));
    EXPECT_EQ(a.SubCategory, QStringLiteral("x\"y"));
    const GenericImportRow &b = file.Rows[2];
    EXPECT_EQ(b.Title, QStringLiteral("\"ab\"cd")); // text after the quote keeps the quotes
    EXPECT_EQ(b.MenuCardTitle, QStringLiteral("2.50"));
    EXPECT_EQ(b.SourceText, QStringLiteral(" q")); // no trimming
    EXPECT_EQ(b.MainCategory, QStringLiteral("\""));
    // A cookbook field of blanks only names no cookbook.
    EXPECT_EQ(file.Books[0].RefCount, 2);
}

TEST(GenericImportReader, SkipRulesCookbookListsAndMissingFields)
{
    const GenericImportFile file = readText(kHeader7
        + QStringLiteral("#note\n;note\n\n #kein,,,,,,\"Backen,Kuchen\"\n"
                         "B,,,,,,Backen,Kuchen\nC,,,,,,\"Backen, Kuchen\"\nD\n"));
    // The two note lines and the empty line give no rows. " #kein" does, because a comment mark
    // counts only as the first character of the line.
    ASSERT_EQ(file.RowCount(), 4);
    EXPECT_EQ(file.Rows[1].Title, QStringLiteral(" #kein"));
    EXPECT_EQ(file.Rows[1].LineNumber, 5);
    // Entry 0 and three names. A name is entered once, at its first use, and later rows refer to
    // that entry.
    ASSERT_EQ(file.Books.size(), 4u);
    EXPECT_EQ(file.Books[1].Name, QStringLiteral("Backen"));
    EXPECT_EQ(file.Books[2].Name, QStringLiteral("Kuchen"));
    EXPECT_EQ(file.Books[3].Name, QStringLiteral(" Kuchen")); // the blank stays
    EXPECT_EQ(file.Rows[1].BookRefs[1], 1);
    EXPECT_EQ(file.Rows[1].BookRefs[2], 2);
    // Unquoted, the second name is the literature title.
    EXPECT_EQ(file.Rows[2].BookRefs[2], 0);
    // The row has eight fields under a header of seven, and the eighth is still read.
    EXPECT_EQ(file.Rows[2].LiteratureTitle, QStringLiteral("Kuchen"));
    // Slot 2 of this row points to entry 3, " Kuchen" with its blank, and not to entry 2.
    EXPECT_EQ(file.Rows[3].BookRefs[2], 3);
    // A row of one field reads the others as empty.
    EXPECT_EQ(file.Rows[4].MenuCardTitle, QStringLiteral("D"));
    EXPECT_EQ(file.Books[0].RefCount, 1);
    // Rows 1, 2 and 3 name "Backen"; only the last row, "D", names no cookbook and counts for
    // entry 0.
    EXPECT_EQ(file.Books[1].RefCount, 3);
}

TEST(GenericImportReader, MoreThanTenCookbooksKeepTheFirstTenAndAreNamed)
{
    QStringList eleven;
    for (int i = 1; i <= 11; ++i)
        eleven << QStringLiteral("B%1").arg(i);
    // The first row lists B1 to B11. The second has eleven names too but only six different
    // cookbooks, so the limit turns out to apply to the names in the row and not to the cookbooks
    // behind them.
    const GenericImportFile file
        = readText(kHeader7 + QStringLiteral("Viele,,,,,,\"") + eleven.join(u',')
            + QStringLiteral("\"\nNochmal,,,,,,\"B1,b1,B2,B2,B3,B3,B4,B4,B5,B5,B6\"\n"
                             "Gut,,,,,,B2\n"));
    ASSERT_EQ(file.Books.size(), 11u); // entry 0 and ten names
    // B11 got no entry at all, while B10 fills the last slot.
    EXPECT_EQ(file.Rows[1].BookRefs[10], 10);
    // The tenth name is the second B5, entry 5; B6, the eleventh, is lost to this row.
    EXPECT_EQ(file.Rows[2].BookRefs[10], 5); // repeats count, the eleventh is dropped
    // One use in "Viele" and two in "Nochmal", where "B1" and "b1" are the same cookbook because
    // case is ignored.
    EXPECT_EQ(file.Books[1].RefCount, 3);
    EXPECT_EQ(file.CutRows,
        QStringList({QStringLiteral("Zeile 2: Viele"), QStringLiteral("Zeile 3: Nochmal")}));
}

TEST(GenericImportReader, Utf8Utf16AndWindows1252FilesReadAlike)
{
    const GenericImportFile file = readFixtureFile(QStringLiteral("import/generic-shelf.csv"));
    EXPECT_TRUE(matchesGolden(dumpFile(file), QStringLiteral("import/generic-shelf.dump.txt")));
    // Compared with the dump of the UTF-8 file instead of a golden file each, so a difference
    // points to the decoding.
    for (const char *other : {"import/generic-shelf-1252.csv", "import/generic-shelf-bom.csv",
             "import/generic-shelf-utf16.txt"})
        EXPECT_EQ(dumpFile(readFixtureFile(QString::fromUtf8(other))), dumpFile(file)) << other;
    // The byte E4 followed by "s" is not valid UTF-8, so the text is taken as Windows-1252. C3 A4
    // in the next line is valid UTF-8 for the same letter.
    EXPECT_EQ(DecodeGenericImportText("K\xE4se"), QStringLiteral("Käse"));
    EXPECT_EQ(DecodeGenericImportText("K\xC3\xA4se"), QStringLiteral("Käse"));
}

TEST(GenericImportReader, SpreadsheetCellsWithLineBreaksStayInTheirRow)
{
    // As German Excel saves it: ";", Windows-1252, CR LF between rows and LF inside quoted
    // cells. A quote that never closes is read as the one line it stands on.
    const GenericImportFile file = readFixtureFile(QStringLiteral("import/generic-excel-1252.csv"));
    EXPECT_TRUE(matchesGolden(dumpFile(file), QStringLiteral("import/generic-excel.dump.txt")));
}

TEST(GenericImportReader, AMagazineIndexKeepsEveryRowAndReadsGermanPages)
{
    // A stray quote must not take the next row (whose own quoted field would close it) into
    // its title; "S. 12-14" and "Seite 7" are pages 12 and 7.
    const GenericImportFile file
        = readFixtureFile(QStringLiteral("import/generic-magazine-1252.csv"));
    EXPECT_TRUE(matchesGolden(dumpFile(file), QStringLiteral("import/generic-magazine.dump.txt")));
}

TEST(GenericImportReader, AMissingFileIsUnreadableWithAReason)
{
    GenericImportFile file;
    QString error;
    // A file that cannot be opened has a result of its own, apart from WrongFormat, and the caller
    // gets a text to show.
    EXPECT_EQ(ReadGenericImportFile(QStringLiteral("/nonexistent/x.csv"), {}, file, &error),
        GenericReadResult::Unreadable);
    EXPECT_FALSE(error.isEmpty());
}

// The run over a fresh work database, shared by the cases of this suite.
class GenericImportRun : public ::testing::Test {
protected:
    // Runs once before the first case of the suite. Static members cannot rely on a fixture object
    // to clean up, so the database is released from its unique_ptr and deleted in
    // TearDownTestSuite.
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        db = dao::CreateDatabase(dir->filePath(QStringLiteral("Generic.db"))).release();
        database::CreateWorkSchema(*db);
    }
    static void TearDownTestSuite()
    {
        // The database goes first: deleting the QTemporaryDir removes the folder the open file
        // lies in.
        delete db;
        delete dir;
    }

    // Reads the first column of the first row, so it serves for IDs, pages and types as well as
    // for COUNT(*). A query without rows gives 0 and cannot be told from a stored 0.
    static qint64 count(const QString &sql)
    {
        auto rs = db->OpenRecordset(sql);
        return rs->EOF() ? 0 : rs->Fields(0).Value().toLongLong();
    }
    static QString text(const QString &sql)
    {
        auto rs = db->OpenRecordset(sql);
        return rs->EOF() ? QString() : rs->Fields(0).Value().toString();
    }

    // An empty row list stands for all rows of the file. The books are resolved against the
    // database before the run, which takes the file with that result in it.
    static GenericImportReport import(const QString &content, QList<qint32> rows = {})
    {
        GenericImportFile file;
        EXPECT_EQ(ReadGenericImport(content, QStringLiteral("Regal"), file), GenericReadResult::Ok);
        ResolveGenericBooks(*db, file);
        if (rows.isEmpty())
            for (qint32 r = 1; r <= file.RowCount(); ++r)
                rows << r;
        return RunGenericImport(*db, file, rows);
    }

    static inline QTemporaryDir *dir = nullptr;
    static inline dao::Database *db = nullptr;
};

TEST_F(GenericImportRun, ReferencesCarryCategoriesCookbooksAndSourceAndASecondRunReusesThem)
{
    const QString content
        = QString::fromUtf8(readFixture(QStringLiteral("import/generic-shelf.csv")));
    // Taken before the run, since other cases of the suite may already have stored addresses.
    const qint64 addressesBefore = count(QStringLiteral("SELECT COUNT(*) FROM T_ADRESSE"));
    const GenericImportReport first = import(content);
    EXPECT_EQ(first.Imported, 7) << first.Summary().toStdString();
    EXPECT_TRUE(first.Failed.isEmpty()) << first.Summary().toStdString();
    EXPECT_EQ(first.NewBooks, 3);

    // A list of one ID, such as "(12)", to put after IN. It is read after the first run and before
    // the second, which imports the same titles again. If the cake were missing it would be "(0)",
    // and the checks below would fail.
    const QString apple = QStringLiteral("(%1)").arg(
        count(QStringLiteral("SELECT ID FROM T_REZ_KOPF WHERE RezTitle='Apfelkuchen'")));
    // Categories are kept although the recipe has no text.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_REZ_CAT_NDX WHERE ID IN ") + apple), 2);
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOCHBUCH WHERE RezID IN ") + apple), 1);
    EXPECT_EQ(
        count(QStringLiteral("SELECT RezQuellePage FROM T_REZ_KOPF WHERE ID IN ") + apple), 42);
    EXPECT_EQ(text(QStringLiteral("SELECT L.Lagerort FROM T_LITERATUR L, T_REZ_KOPF K WHERE "
                                  "K.RezQuelleID=L.QuelleID AND K.ID IN ")
                  + apple),
        QStringLiteral("Regal 2"));
    EXPECT_EQ(
        count(QStringLiteral("SELECT RezImportSource FROM T_REZ_KOPF WHERE ID IN ") + apple), 7);
    // The streusel cake names the apple cake as its parent; the pound cake names itself.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE RezTitle="
                                   "'Streuselkuchen' AND RezParent IN ")
                  + apple),
        1);
    // A recipe that names itself must not become its own parent, so no parent may be set.
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT COUNT(*) FROM T_REZ_KOPF WHERE RezTitle='Rührkuchen' AND RezParent>0")),
        0);
    // Sub-category below its main category.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_CAT C, T_CAT P WHERE "
                                   "C.CatNameD='Obstkuchen' AND C.CatParent=P.ID AND "
                                   "P.CatNameD='Kuchen'")),
        1);

    const qint64 cats = count(QStringLiteral("SELECT COUNT(*) FROM T_CAT"));
    const qint64 addresses = count(QStringLiteral("SELECT COUNT(*) FROM T_ADRESSE"));
    const qint64 books = count(QStringLiteral("SELECT COUNT(*) FROM T_BUCH"));
    const qint64 sources = count(QStringLiteral("SELECT COUNT(*) FROM T_LITERATUR"));
    EXPECT_EQ(addresses, addressesBefore + 3); // one publisher shared by two entries, two authors
    // The recipes are imported once more, all seven, but the categories, addresses, cookbooks and
    // literature entries they need are found and not created again.
    const GenericImportReport second = import(content);
    EXPECT_EQ(second.Imported, 7);
    EXPECT_EQ(second.NewBooks, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_CAT")), cats);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_ADRESSE")), addresses);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_BUCH")), books);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_LITERATUR")), sources);
}

TEST_F(GenericImportRun, AddressesMatchWholeNamesAndFailedRowsAreNamedAndLeaveNothing)
{
    // "Müllermilch" begins with the publisher's name "Müller" used below; a search by part of a
    // name would take it and add no address.
    db->Execute(QStringLiteral("INSERT INTO T_ADRESSE (ID,Name) VALUES (900,'Müllermilch')"));
    const QString header = QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16\n");
    const qint64 addresses = count(QStringLiteral("SELECT COUNT(*) FROM T_ADRESSE"));
    const qint64 cats = count(QStringLiteral("SELECT COUNT(*) FROM T_CAT"));
    // Only rows 1 and 2 are selected. Row 1 is complete, row 2 has categories and a cookbook but
    // no title, and row 3, "Grießbrei", is valid but left out.
    const GenericImportReport report = import(header
            + QStringLiteral("Milchreis,,,,Neu1,,NurHier,\"Süßes \"\"Buch\"\"\",3,,,Müller,,,,\n"
                             ",,,,Neu2,Neu3,NurLeer,,,,,,,,,\n"
                             "Grießbrei,,,,,,,,,,,,,,,\n"),
        {1, 2});
    // The failing row does not undo the row before it or end the run with an error. It is reported
    // by its line in the file, so row 2 is "Zeile 3".
    EXPECT_EQ(report.Imported, 1);
    ASSERT_EQ(report.Failed.size(), 1);
    EXPECT_EQ(report.Failed.first(),
        QStringLiteral(
            "Zeile 3: (ohne Titel): Ein Rezept ohne Titel kann nicht gespeichert werden."));
    EXPECT_TRUE(report.Summary().contains(QStringLiteral("1 Rezepte wurden importiert.")));
    // "Müller" is a new address, not the dairy; the failed row's categories and cookbook are gone,
    // and the unselected row's nothing was made.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_ADRESSE")), addresses + 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_ADRESSE WHERE Name='Müller'")), 1);
    // The one new category is "Neu1" from the good row; "Neu2" and "Neu3" of the failed row would
    // make it three.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_CAT")), cats + 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_BUCH WHERE BuchTitel='NurLeer'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_BUCH WHERE BuchTitel='NurHier'")), 1);
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE RezTitle='Grießbrei'")), 0);
    EXPECT_EQ(text(QStringLiteral("SELECT Title FROM T_LITERATUR WHERE Title LIKE 'Süßes*'")),
        QStringLiteral("Süßes \"Buch\""));
}

TEST_F(GenericImportRun, NothingSelectedCreatesNothing)
{
    const qint64 books = count(QStringLiteral("SELECT COUNT(*) FROM T_BUCH"));
    // Rows count from 1, so {0} selects none. An empty list would not do here, as the import
    // helper takes it to mean all rows.
    const GenericImportReport report = import(kHeader7 + QStringLiteral("X,,,,,,GanzNeu\n"), {0});
    EXPECT_EQ(report.Imported, 0);
    // "GanzNeu" was in the file handed to ResolveGenericBooks, so this also shows that resolving
    // the books does not create them.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_BUCH")), books);
    // The date is written month first, as Jet's date literals need it: 5 March 2024 becomes
    // 03/05/2024. Single digits are padded with a zero.
    EXPECT_EQ(GenericImportSearchDefinition(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))),
        QStringLiteral("6,7,\"#03/05/2024 14:07:09#\""));
}

// Every text stored shorter than the file gave it is named with its row, field and whole text;
// a long literature title or parent title still finds what an earlier row stored. The author is
// an address of the authors' group, the publisher one of the publishers'.
TEST_F(GenericImportRun, CutTextsAreNamedAndAuthorsArePutIntoTheirGroup)
{
    // Separated by semicolons because the literature title, the author and the storage place
    // contain commas.
    const QString header = QStringLiteral("1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16\n");
    // Seven times 19 characters is 133, and trimming takes off the last blank. The literature
    // title (3 times 36, 108) and the category (2 times 32, 64) keep theirs, so it counts in the
    // reported lengths.
    const QString title = QStringLiteral("Sehr langer Kuchen ").repeated(7).trimmed(); // 132
    const QString source = QStringLiteral("Das Buch mit dem sehr langen Titel, ").repeated(3);
    const QString category = QStringLiteral("Kuchen und Torten für alle Tage ").repeated(2);
    const QString storage = QStringLiteral("Wohnzimmer, Regal links oben");
    const QString row = QStringLiteral("%1;;;;%2;;;%3;12;;Ausgabe 2024/1;Verlag Kurz;;;"
                                       "Autorin, Anna;%4\n")
                            .arg(title, category, source, storage);
    // Names the first row's full title as its parent and the same full literature title and issue,
    // so both lookups must cope with texts stored shorter than they are given here.
    const QString child
        = QStringLiteral("Kleiner Kuchen;;%1;;;;;%2;13;;Ausgabe 2024/1;;;;;\n").arg(title, source);
    const qint64 sources = count(QStringLiteral("SELECT COUNT(*) FROM T_LITERATUR"));
    const GenericImportReport report = import(header + row + child);
    ASSERT_EQ(report.Imported, 2) << report.Summary().toStdString();
    const QStringList expected {
        QStringLiteral("Zeile 2, Titel: auf 128 von 132 Zeichen gekürzt (\"%1\")").arg(title),
        QStringLiteral("Zeile 2, Kategorie: auf 20 von 64 Zeichen gekürzt (\"%1\")").arg(category),
        QStringLiteral("Zeile 2, Literaturtitel: auf 64 von 108 Zeichen gekürzt (\"%1\")")
            .arg(source),
        QStringLiteral("Zeile 2, Ausgabe: auf 10 von 14 Zeichen gekürzt (\"Ausgabe 2024/1\")"),
        QStringLiteral("Zeile 2, Ablageort: auf 16 von 28 Zeichen gekürzt (\"%1\")").arg(storage),
    };
    EXPECT_EQ(report.Shortened, expected);
    EXPECT_TRUE(report.Summary().contains(
        QStringLiteral("Gekürzt gespeichert (das Feld fasst nicht mehr Zeichen):\n") + expected[0]))
        << report.Summary().toStdString();
    // One literature entry for both rows; the child found its parent by the long title.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_LITERATUR")), sources + 1);
    // The parent is looked for under the stored title, the first 128 of its 132 characters.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF C, T_REZ_KOPF P WHERE "
                                   "C.RezTitle='Kleiner Kuchen' AND C.RezParent=P.ID AND "
                                   "P.RezTitle=")
                  + dao::SqlQuote(title.left(128))),
        1);
    // Author and publisher in their groups (author 8, publisher 64), not among the shops.
    EXPECT_EQ(count(QStringLiteral("SELECT AdrType FROM T_ADRESSE WHERE Name='Autorin, Anna'")), 8);
    EXPECT_EQ(count(QStringLiteral("SELECT AdrType FROM T_ADRESSE WHERE Name='Verlag Kurz'")), 64);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_LITERATUR L, T_ADRESSE A WHERE "
                                   "L.AutorID=A.ID AND A.Name='Autorin, Anna'")),
        1);

    // A shop of the author's name is not taken as the author.
    db->Execute(QStringLiteral("INSERT INTO T_ADRESSE (ID,AliasID,AdrType,Name) VALUES "
                               "(950,0,1,'Koch, Karl')"));
    const GenericImportReport again
        = import(header + QStringLiteral("Suppe;;;;;;;Suppenbuch;1;;;;;;Koch, Karl;\n"));
    ASSERT_EQ(again.Imported, 1) << again.Summary().toStdString();
    EXPECT_TRUE(again.Shortened.isEmpty());
    // The shop, type 1, stays as it is and a second address of the same name is added. The next
    // check confirms that the book refers to the one of type 8.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_ADRESSE WHERE Name='Koch, Karl'")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT A.AdrType FROM T_LITERATUR L, T_ADRESSE A WHERE "
                                   "L.AutorID=A.ID AND L.Title='Suppenbuch'")),
        8);
}
