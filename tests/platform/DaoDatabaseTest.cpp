/*
 * Checks the dao layer from opening a file to compacting and repairing it. Most tests start from a
 * fixture that supplies an open database and its path, add rows to T_REZ_KOPF and read the effect
 * back through a count, a record set or a fresh table definition. Calls expected to fail run as
 * lambdas inside daoErrorOf, which yields the error number to compare. Tests that change a file's
 * permissions or bytes, or reopen it in another mode, close the fixture's database first. Some go
 * below the layer, with raw SQLite calls, the sqlite3 tool or the file's bytes, so the result does
 * not rest on the layer's own view.
 */
#include "DaoTestSupport.h"
#include "common/TestFiles.h"

#include "platform/dao/JetSql.h"
#include "platform/dao/Transaction.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <functional>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace dao;

namespace {
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// The where text is appended as it stands, so it has to begin with the word WHERE. It runs through
// the layer and may therefore use Jet syntax such as True or LIKE with a star. COUNT(*) gives one
// row even for an empty table, so the value can be read without testing EOF.
int countRows(Database &db, const QString &where = QString())
{
    auto rs = db.OpenRecordset(S("SELECT COUNT(*) FROM T_REZ_KOPF ") + where, dbOpenForwardOnly);
    return rs->Fields(0).Value().toInt();
}
} // namespace

TEST(DaoOpen, MissingDamagedAndExistingFiles)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(S("fehlt.db"));
    const QString text = dir.filePath(S("notiz.db"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A SQLite file begins with a fixed header text, which a block of x does not have. The size is
    // checked again below to show that neither opening, creating nor repairing touched the file.
    f.write(QByteArray(4096, 'x'));
    f.close();
    EXPECT_EQ(daoErrorOf([&] { OpenDatabase(missing); }), errFileNotFound);
    EXPECT_EQ(daoErrorOf([&] { OpenDatabase(text); }), errNotADatabase);
    // CreateDatabase refuses a path that is already taken, whatever the file holds, rather than
    // overwriting it.
    EXPECT_EQ(daoErrorOf([&] { CreateDatabase(text); }), errDatabaseExists);
    // Nothing to recover from a file that never was a database; it stays as it is.
    EXPECT_EQ(daoErrorOf([&] { RepairDatabase(text); }), errNotADatabase);
    EXPECT_EQ(QFileInfo(text).size(), 4096);
    // A refused repair must not leave its working file beside the original either.
    EXPECT_FALSE(QFileInfo::exists(text + S(".rep")));
    try {
        OpenDatabase(missing);
    } catch (const Error &e) {
        EXPECT_TRUE(e.description().contains(missing));
    }
}

TEST_F(DaoFixture, ReadOnlyFileOpensReadOnly)
{
    addRecipe(1, S("Apfelkuchen"));
    db->Close();
    // A closed database object remains usable for calls: its name is empty, and a statement ends
    // in errObjectClosed.
    EXPECT_TRUE(db->Name().isEmpty());
    EXPECT_EQ(daoErrorOf([&] { db->Execute(S("DELETE FROM T_REZ_KOPF")); }), errObjectClosed);
    // The second argument asks for exclusive use, the third for read-only. A read-only database
    // still gives out record sets, but these are not updatable either, so AddNew is refused before
    // any field is set.
    auto ro = OpenDatabase(path, false, true);
    EXPECT_FALSE(ro->Updatable());
    EXPECT_EQ(ro->Name(), QFileInfo(path).absoluteFilePath());
    EXPECT_EQ(countRows(*ro), 1);
    EXPECT_EQ(daoErrorOf([&] { ro->Execute(S("DELETE FROM T_REZ_KOPF")); }), errNotUpdatable);
    auto rs = ro->OpenRecordset(S("T_REZ_KOPF"));
    EXPECT_FALSE(rs->Updatable());
    EXPECT_EQ(daoErrorOf([&] { rs->AddNew(); }), errNotUpdatable);
    ro->Close();

    // Also for a user who may write any file (root).
    QFile::setPermissions(path, QFile::ReadOwner);
    // Here nobody asks for read-only: the missing write permission alone makes the layer open the
    // file that way instead of failing, and reading goes on working.
    auto denied = OpenDatabase(path);
    EXPECT_FALSE(denied->Updatable());
    EXPECT_EQ(daoErrorOf([&] { denied->Execute(S("DELETE FROM T_REZ_KOPF")); }), errNotUpdatable);
    EXPECT_EQ(countRows(*denied), 1);

    // A refused write names the write protection and the file, for a record set too.
    const QString protectedFile
        = S("Die Datei \"%1\" ist schreibgeschützt.")
              .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    // Returns the message of the refused write, or an empty text if the write went through, in
    // which case the contains checks below fail.
    const auto refusal = [](const std::function<void()> &write) {
        try {
            write();
        } catch (const Error &e) {
            return e.description();
        }
        return QString();
    };
    const QString viaSql = refusal([&] { denied->Execute(S("DELETE FROM T_REZ_KOPF")); });
    EXPECT_TRUE(viaSql.contains(S("schreibgeschützt"))) << viaSql.toStdString();
    EXPECT_TRUE(viaSql.contains(protectedFile)) << viaSql.toStdString();
    auto table = denied->OpenRecordset(S("T_REZ_KOPF"));
    const QString viaRecordset = refusal([&] { table->AddNew(); });
    EXPECT_TRUE(viaRecordset.contains(protectedFile)) << viaRecordset.toStdString();
}

namespace {
// Runs body as an ordinary user and returns its text: root passes every permission check, so
// a run as root does it in a child process that has given up root (as "nobody").
QString asOrdinaryUser(const std::function<QString()> &body)
{
    // Without root the permission checks already apply, so the body runs directly in this process.
    if (::geteuid() != 0)
        return body();
    int fds[2];
    if (::pipe(fds) != 0)
        return S("pipe failed");
    // The child is a copy of the whole test program, so it must leave through _exit: an ordinary
    // return would go on running tests, and exit would run the exit handlers inherited from the
    // parent. The text comes back through the pipe because the child's memory is separate.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        // The group has to change first, because after setuid the process no longer has the right
        // to call setgid. The body runs only if both calls succeed; otherwise a text that matches
        // no expected message is sent.
        const QByteArray out = ::setgid(65534) == 0 && ::setuid(65534) == 0
            ? body().toUtf8()
            : QByteArray("setuid failed");
        const ssize_t written = ::write(fds[1], out.constData(), size_t(out.size()));
        ::_exit(written == out.size() ? 0 : 1);
    }
    ::close(fds[1]);
    QByteArray all;
    char buffer[4096];
    ssize_t n = 0;
    // read reports the end only when no write end is open any more, which is why the parent closes
    // its own copy before this loop. Reading comes before waitpid, as a child with more text than
    // the pipe holds would otherwise block in write while the parent waits for it.
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        all.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return QString::fromUtf8(all);
}
} // namespace

// A database in a write-protected folder (a CD, a share without write rights) cannot even be
// read, as its side files cannot be made there: the message says so, not just "cannot open".
TEST(DaoOpen, WriteProtectedFolderIsNamed)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(S("nur-lesen"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + S("/Tellaron.db");
    CreateDatabase(file)->Close();
    const auto everyone = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther | QFile::ExeOwner
        | QFile::ExeGroup | QFile::ExeOther;
    // QTemporaryDir makes its folder accessible to the owner alone. The other user must be able to
    // pass through it, or the open would fail for the wrong reason.
    QFile::setPermissions(dir.path(), everyone | QFile::WriteOwner);
    // The message must be about the folder in both rounds, whether or not the file itself could be
    // written.
    for (const bool fileWritable : {true, false}) {
        SCOPED_TRACE(fileWritable);
        QFile::setPermissions(file,
            QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther
                | (fileWritable ? QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther
                                : QFile::Permissions()));
        // Write permission is withdrawn only after the database has been created, and given back
        // right after the attempt so that the temporary folder can be cleared away. The execute
        // bits stay set, as without them the file could not be reached at all.
        QFile::setPermissions(folder, everyone);
        // The outcome has to fit into one text to cross the process boundary: the number of tables
        // on success, or the error number followed by the message.
        const QString text = asOrdinaryUser([&] {
            try {
                auto db = OpenDatabase(file);
                return QString::number(db->TableDefs().Count());
            } catch (const Error &e) {
                return QString::number(e.number()) + u' ' + e.description();
            }
        });
        QFile::setPermissions(folder, everyone | QFile::WriteOwner);
        EXPECT_TRUE(text.startsWith(QString::number(errCannotOpen))) << text.toStdString();
        EXPECT_TRUE(text.contains(
            S("Der Ordner \"%1\" ist schreibgeschützt").arg(QDir::toNativeSeparators(folder))))
            << text.toStdString();
    }
}

TEST_F(DaoFixture, ExecuteReportsRecordsAffectedAndJetErrors)
{
    // Rows 2 and 4 start out flagged. The update then sets 1, 2 and 3 and counts row 2 although
    // its value was already -1. Together with row 4 this leaves all four flagged, so the last
    // DELETE affects 4.
    for (int id = 1; id <= 4; ++id)
        addRecipe(id, QStringLiteral("Rezept %1").arg(id), id % 2 == 0);
    EXPECT_EQ(db->Execute(S("UPDATE T_REZ_KOPF SET FlagDeleted=-1 WHERE ID IN (1,2,3)")), 3);
    EXPECT_EQ(db->RecordsAffected(), 3);
    EXPECT_EQ(db->Execute(S("DELETE FROM T_REZ_KOPF WHERE ID=99;")), 0);
    EXPECT_EQ(db->Execute(S("DELETE FROM T_REZ_KOPF WHERE FlagDeleted<>0")), 4);

    struct Case {
        const char *sql;
        int error;
    };
    // A single closing semicolon is accepted, as in the DELETE above, but a second statement after
    // it is not. An unknown column is reported as a missing parameter, since Jet takes a name it
    // cannot resolve for a parameter.
    const std::vector<Case> cases {
        {"SELECT * FROM T_REZ_KOPF", errSelectExecuted},
        {"DELETE FROM T_REZ_KOPF; DELETE FROM T_REZ_KOPF", errTextAfterEnd},
        {"UPDATE T_REZ_KOPF SET Unbekannt=1", errTooFewParameters},
        {"DELETE FROM T_FEHLT", errTableNotFound},
        {"DELETE T_REZ_KOPF WHERE", errSyntax},
    };
    for (const Case &c : cases)
        EXPECT_EQ(daoErrorOf([&] { db->Execute(S(c.sql)); }), c.error) << c.sql;
}

TEST_F(DaoFixture, RefusedExecuteChangesNothingAndFailsOnlyWhenAsked)
{
    addRecipe(1, S("Apfelkuchen"));
    addRecipe(2, S("Birnenkuchen"));
    // Row 2 already exists, so giving row 1 the same ID breaks the primary key. Without
    // dbFailOnError the refusal shows only as 0 affected rows; with it the same statement raises
    // errDuplicateKey.
    const QString swap = S("UPDATE T_REZ_KOPF SET ID=2 WHERE ID=1");
    EXPECT_EQ(db->Execute(swap), 0);
    EXPECT_EQ(daoErrorOf([&] { db->Execute(swap, dbFailOnError); }), errDuplicateKey);
    // The text has 21 characters and RezTitle holds 20. The count below finds row 1 with its old
    // ID and title, so neither refused statement left a partial change.
    EXPECT_EQ(daoErrorOf([&] {
        db->Execute(S("UPDATE T_REZ_KOPF SET RezTitle='123456789012345678901'"), dbFailOnError);
    }),
        errFieldTooSmall);
    EXPECT_EQ(countRows(*db, S("WHERE ID=1 AND RezTitle='Apfelkuchen'")), 1);
}

TEST_F(DaoFixture, NestedTransactions)
{
    db->BeginTrans();
    addRecipe(1, S("außen"));
    // Rolling back an inner transaction undoes only its own work, here row 2. Committing the next
    // one merely hands row 3 to the outer transaction, so the level is still 1 and nothing is
    // final until the outer commit, which leaves rows 1 and 3.
    db->BeginTrans();
    addRecipe(2, S("innen verworfen"));
    db->Rollback();
    db->BeginTrans();
    addRecipe(3, S("innen behalten"));
    db->CommitTrans();
    EXPECT_EQ(db->TransactionLevel(), 1);
    db->CommitTrans();
    EXPECT_EQ(countRows(*db), 2);
    EXPECT_EQ(countRows(*db, S("WHERE ID=2")), 0);

    db->BeginTrans();
    db->Execute(S("DELETE FROM T_REZ_KOPF"));
    db->Rollback();
    EXPECT_EQ(countRows(*db), 2);
    // A failed CommitTrans or Rollback at level 0 is an error, not a silent no-op, so unbalanced
    // calls are noticed.
    EXPECT_EQ(daoErrorOf([&] { db->CommitTrans(); }), errNoTransaction);
    EXPECT_EQ(daoErrorOf([&] { db->Rollback(); }), errNoTransaction);
}

TEST_F(DaoFixture, TransactionGuardCommitsOnlyWhenTold)
{
    {
        // The guard begins a transaction and rolls it back in its destructor unless Commit was
        // called. The exception destroys the inner guard while unwinding, which removes row 2 and
        // brings the level from 2 back to 1, and the outer one can still commit row 1.
        Transaction outer(*db);
        addRecipe(1, S("behalten"));
        try {
            Transaction inner(*db);
            addRecipe(2, S("verworfen"));
            throw std::runtime_error("abgebrochen");
        } catch (const std::runtime_error &) {
        }
        EXPECT_EQ(db->TransactionLevel(), 1);
        outer.Commit();
    }
    {
        // Leaving the block normally does not count as success: without Commit, row 3 is gone.
        Transaction forgotten(*db);
        addRecipe(3, S("nie bestätigt"));
    }
    EXPECT_EQ(db->TransactionLevel(), 0);
    EXPECT_EQ(countRows(*db), 1);
    EXPECT_EQ(countRows(*db, S("WHERE ID=1")), 1);
}

TEST_F(DaoFixture, TableDefinitionsReadBackAsCreated)
{
    TableDefs defs = db->TableDefs();
    ASSERT_EQ(defs.Count(), 1);
    // Names are found regardless of letter case, while Name gives back the spelling used at
    // creation. The reference points into defs, which therefore has to stay alive as long as td is
    // used.
    TableDef &td = defs(S("t_rez_kopf"));
    EXPECT_EQ(td.Name(), S("T_REZ_KOPF"));
    EXPECT_EQ(td.Attributes() & dbSystemObject, 0);
    struct Expect {
        const char *name;
        int type;
        int size;
        bool required;
        bool allowZeroLength;
        const char *defaultValue;
    };
    // Size is the declared length for a text, the number of bytes for the fixed types, and 0 for
    // memo and long binary fields, which have no limit to report.
    const std::vector<Expect> expected {
        {"ID", dbLong, 4, true, true, ""},
        {"RezTitle", dbText, 20, false, false, ""},
        {"FlagDeleted", dbBoolean, 1, false, true, "0"},
        {"Portions", dbInteger, 2, false, true, ""},
        {"ZutAnz", dbCurrency, 8, false, true, ""},
        {"RezImportDate", dbDate, 8, false, true, ""},
        {"AnwText", dbMemo, 0, false, false, ""},
        {"RezBild", dbLongBinary, 0, false, true, ""},
    };
    ASSERT_EQ(td.Fields().Count(), int(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        const Field &f = td.Fields()(int(i));
        const Expect &e = expected[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(f.Name(), S(e.name));
        EXPECT_EQ(f.Type(), e.type);
        EXPECT_EQ(f.Size(), e.size);
        EXPECT_EQ(f.Required(), e.required);
        EXPECT_EQ(f.AllowZeroLength(), e.allowZeroLength);
        EXPECT_EQ(f.DefaultValue(), S(e.defaultValue));
        EXPECT_TRUE(f.Attributes() & dbUpdatableField);
    }
    ASSERT_EQ(td.Indexes().Count(), 2);
    Index &pk = td.Indexes()(S("PrimaryKey"));
    EXPECT_TRUE(pk.Primary());
    EXPECT_TRUE(pk.Unique());
    EXPECT_EQ(pk.Fields()(0).Name(), S("ID"));
    Index &title = td.Indexes()(S("ITitle"));
    EXPECT_FALSE(title.Primary());
    EXPECT_FALSE(title.Unique());
    EXPECT_EQ(daoErrorOf([&] { td.Fields()(S("Fehlt")); }), errItemNotFound);
    EXPECT_EQ(daoErrorOf([&] { db->TableDefs()(S("T_FEHLT")); }), errItemNotFound);

    // An index that ignores Nulls but refuses duplicates.
    Index code = td.CreateIndex(S("ICode"));
    code.setUnique(true);
    code.setIgnoreNulls(true);
    code.Fields().Append(code.CreateField(S("Portions")));
    // Appending to the collection of a stored table creates the index in the database at once;
    // there is no separate save step.
    td.Indexes().Append(code);
    addRecipe(1, S("a"));
    addRecipe(2, S("b")); // two Nulls are fine
    // Setting both rows to 4 would make the second a duplicate. The statement is refused as a
    // whole and reports 0, so the first row does not keep its 4 either.
    EXPECT_EQ(db->Execute(S("UPDATE T_REZ_KOPF SET Portions=4")), 0);
    // The collection must outlive the references taken from it.
    TableDefs reread = db->TableDefs();
    Index &back = reread(S("T_REZ_KOPF")).Indexes()(S("ICode"));
    EXPECT_TRUE(back.IgnoreNulls() && back.Unique());
}

TEST_F(DaoFixture, TableChangesKeepTheRows)
{
    addRecipe(1, S("Apfelkuchen"));
    addRecipe(2, S("Birnenkuchen"));
    TableDef td = db->TableDefs()(S("T_REZ_KOPF"));

    Field source = td.CreateField(S("RezSource"), dbText, 50);
    // A default value is an expression, so a text needs its own quotation marks inside the string.
    // The value read back below is Eigenes without them, and rows that existed before the field
    // have it too.
    source.setDefaultValue(S("\"Eigenes\""));
    td.Fields().Append(source);
    td.Fields()(S("Portions")).setName(S("RezPortions"));
    td.Fields().Delete(S("ZutAnz"));
    // A field used by an index cannot be removed; ITitle would have to go first. The next check
    // shows that a name differing only in letter case counts as taken, even with another type.
    EXPECT_EQ(daoErrorOf([&] { td.Fields().Delete(S("RezTitle")); }), errFieldInIndex);
    EXPECT_EQ(daoErrorOf([&] { td.Fields().Append(td.CreateField(S("rezsource"), dbLong)); }),
        errFieldExists);
    td.setName(S("T_REZEPT"));

    TableDef back = db->TableDefs()(S("T_REZEPT"));
    EXPECT_EQ(back.RecordCount(), 2);
    EXPECT_TRUE(back.Fields().find(S("RezPortions")));
    EXPECT_FALSE(back.Fields().find(S("ZutAnz")));
    EXPECT_EQ(back.Fields()(S("RezSource")).Size(), 50);
    // The indexes follow the table through its new name and the field changes, still pointing at
    // the same columns.
    EXPECT_EQ(back.Indexes()(S("ITitle")).Fields()(0).Name(), S("RezTitle"));
    EXPECT_EQ(back.Indexes()(S("PrimaryKey")).Fields()(0).Name(), S("ID"));
    auto rs = db->OpenRecordset(S("SELECT * FROM T_REZEPT WHERE ID=2"));
    EXPECT_EQ(rs->Fields(S("RezTitle")).Value().toString(), S("Birnenkuchen"));
    EXPECT_EQ(rs->Fields(S("RezSource")).Value().toString(), S("Eigenes"));
    // A new row takes the default too.
    rs->AddNew();
    EXPECT_EQ(rs->Fields(S("RezSource")).Value().toString(), S("Eigenes"));
    EXPECT_EQ(daoErrorOf([&] { db->OpenRecordset(S("T_REZ_KOPF")); }), errTableNotFound);

    // The row begun with AddNew was never stored with Update, so closing the set drops it. The
    // UPDATE further down therefore still counts 2 rows.
    rs->Close();

    // Indexes come and go on a stored table; a primary key added later refuses duplicates.
    back.Indexes().Delete(S("PrimaryKey"));
    back.Indexes().Delete(S("ITitle"));
    EXPECT_EQ(db->TableDefs()(S("T_REZEPT")).Indexes().Count(), 0);
    // Both rows can share ID 1 only because the primary key is gone. Adding it back fails on that
    // duplicate, and once one row has ID 2 the same Index object can be appended again.
    EXPECT_EQ(db->Execute(S("UPDATE T_REZEPT SET ID=1")), 2);
    Index pk = back.CreateIndex(S("PrimaryKey"));
    pk.setPrimary(true);
    pk.Fields().Append(pk.CreateField(S("ID")));
    EXPECT_EQ(daoErrorOf([&] { back.Indexes().Append(pk); }), errDuplicateKey);
    EXPECT_EQ(db->Execute(S("UPDATE T_REZEPT SET ID=2 WHERE RezTitle='Birnenkuchen'")), 1);
    back.Indexes().Append(pk);
    EXPECT_TRUE(db->TableDefs()(S("T_REZEPT")).Indexes()(S("PrimaryKey")).Primary());

    db->TableDefs().Delete(S("T_REZEPT"));
    EXPECT_EQ(db->TableDefs().Count(), 0);
}

TEST_F(DaoFixture, AlterColumnWidensAText)
{
    addRecipe(1, S("Apfelkuchen"));
    const QString longTitle = QString(100, QLatin1Char('x'));
    auto rs = db->OpenRecordset(S("T_REZ_KOPF"));
    rs->Edit();
    // The length is checked when the value is set, not only at Update. Closing the set afterwards
    // discards the open edit.
    EXPECT_EQ(daoErrorOf([&] { rs->Fields(S("RezTitle")).setValue(longTitle); }), errFieldTooSmall);
    rs->Close();

    EXPECT_EQ(db->Execute(S("ALTER TABLE T_REZ_KOPF ALTER COLUMN [RezTitle] TEXT(128);")), 0);
    EXPECT_EQ(db->TableDefs()(S("T_REZ_KOPF")).Fields()(S("RezTitle")).Size(), 128);
    // The new size is checked on a set opened after the change, and the 100 characters now fit.
    // That stored title is also what makes the later narrowing to 10 fail.
    rs = db->OpenRecordset(S("T_REZ_KOPF"));
    EXPECT_EQ(rs->Fields(S("RezTitle")).Size(), 128);
    rs->Edit();
    rs->Fields(S("RezTitle")).setValue(longTitle);
    rs->Update();
    rs->Close();
    // Narrowing below the stored data is refused and changes nothing.
    EXPECT_EQ(daoErrorOf(
                  [&] { db->Execute(S("ALTER TABLE T_REZ_KOPF ALTER COLUMN RezTitle TEXT(10)")); }),
        errFieldTooSmall);
    EXPECT_EQ(db->TableDefs()(S("T_REZ_KOPF")).Fields()(S("RezTitle")).Size(), 128);
    EXPECT_EQ(countRows(*db), 1);
}

TEST_F(DaoFixture, UserTextInSqlCannotChangeTheStatement)
{
    addRecipe(1, S("Apfelkuchen"));
    // The texts try to close the quotation, to chain a second statement, to use Jet's other
    // quotation mark, and to act as a pattern. Compared with an equals sign the star is an
    // ordinary character, so not even Apfel* may match Apfelkuchen.
    const std::vector<const char *> hostile {
        "x' OR '1'='1",
        "x'; DELETE FROM T_REZ_KOPF; --",
        "\"Apfelkuchen\"",
        "Apfel*",
    };
    for (const char *text : hostile) {
        SCOPED_TRACE(text);
        const QString sql = S("DELETE FROM T_REZ_KOPF WHERE RezTitle=") + SqlQuote(S(text));
        EXPECT_EQ(db->Execute(sql), 0);
    }
    EXPECT_EQ(countRows(*db), 1);
    EXPECT_EQ(db->Execute(
                  S("UPDATE T_REZ_KOPF SET AnwText=") + SqlQuote(S("it's; DROP TABLE T_REZ_KOPF"))),
        1);
    auto rs = db->OpenRecordset(S("SELECT AnwText FROM T_REZ_KOPF"), dbOpenForwardOnly);
    EXPECT_EQ(rs->Fields(0).Value().toString(), S("it's; DROP TABLE T_REZ_KOPF"));
}

TEST_F(DaoFixture, FilesAreReadableWithThePlainSqliteTool)
{
    const QString tool = QStandardPaths::findExecutable(S("sqlite3"));
    if (tool.isEmpty())
        GTEST_SKIP() << "sqlite3 not installed";
    auto rs = db->OpenRecordset(S("T_REZ_KOPF"));
    rs->AddNew();
    rs->Fields(S("ID")).setValue(7);
    rs->Fields(S("RezTitle")).setValue(S("Käsespätzle"));
    rs->Fields(S("FlagDeleted")).setValue(true);
    rs->Fields(S("RezImportDate")).setValue(QDateTime(QDate(2024, 2, 29), QTime(18, 30)));
    rs->Update();
    rs->Close();
    // The database is closed before another program reads the file, so the tool sees a finished
    // file and not an open session.
    db->Close();
    QProcess p;
    p.start(tool, {path, S("SELECT ID, RezTitle, FlagDeleted, RezImportDate FROM T_REZ_KOPF")});
    ASSERT_TRUE(p.waitForFinished(10000));
    // This fixes the stored form other programs rely on: True is -1, a date is text in
    // year-month-day order with the time, and texts are UTF-8. The bars are the tool's standard
    // column separator.
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
        S("7|Käsespätzle|-1|2024-02-29 18:30:00"));
}

TEST_F(DaoFixture, CompactInPlaceKeepsData)
{
    for (int id = 1; id <= 200; ++id)
        addRecipe(id, QStringLiteral("Rezept %1").arg(id));
    db->Execute(S("DELETE FROM T_REZ_KOPF WHERE ID > 10"));
    db->Close();
    // With one path the file is replaced by its compacted form, and the temporary file beside it
    // must be gone afterwards. With a second path the result goes there instead, and an existing
    // target is refused rather than overwritten.
    CompactDatabase(path);
    EXPECT_FALSE(QFileInfo::exists(path + S(".$$$")));
    auto again = OpenDatabase(path);
    EXPECT_EQ(countRows(*again), 10);
    again->Close();

    const QString copy = dir.filePath(S("Kopie.db"));
    CompactDatabase(path, copy);
    EXPECT_EQ(countRows(*OpenDatabase(copy)), 10);
    EXPECT_EQ(daoErrorOf([&] { CompactDatabase(path, copy); }), errDatabaseExists);
    EXPECT_EQ(daoErrorOf([&] { CompactDatabase(dir.filePath(S("fehlt.db"))); }), errFileNotFound);
}

TEST_F(DaoFixture, RepairRecoversRowsOfADamagedFile)
{
    db->BeginTrans();
    for (int id = 1; id <= 2000; ++id)
        addRecipe(id, QStringLiteral("Rezept %1").arg(id));
    db->CommitTrans();
    db->Close();
    // False means that nothing needed repair; true, further down, that the file was rebuilt.
    EXPECT_FALSE(RepairDatabase(path));

    // Overwrite one page of the title index.
    int page = 0, pageSize = 0;
    {
        sqlite3 *raw = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
        sqlite3_stmt *s = nullptr;
        // dbstat lists the pages of each table and index. A leaf page of the title index is chosen
        // because everything in it can be rebuilt from the table, so a repair can bring back all
        // 2000 rows.
        sqlite3_prepare_v2(raw,
            "SELECT pageno, (SELECT page_size FROM pragma_page_size) FROM dbstat "
            "WHERE name='T_REZ_KOPF.ITitle' AND pagetype='leaf' LIMIT 1",
            -1, &s, nullptr);
        ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
        page = sqlite3_column_int(s, 0);
        pageSize = sqlite3_column_int(s, 1);
        sqlite3_finalize(s);
        sqlite3_close(raw);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Pages are numbered from 1, so page 3 of a file with 4096-byte pages begins at 2 * 4096 =
    // 8192. The write skips the first 8 bytes, the header of a leaf page, and ends 8 bytes before
    // the next page, so no neighbouring page is touched.
    file.seek(qint64(page - 1) * pageSize + 8);
    file.write(QByteArray(pageSize - 16, '\x7f'));
    file.close();

    EXPECT_TRUE(RepairDatabase(path));
    EXPECT_TRUE(QFileInfo::exists(path + S(".bak")));
    auto repaired = OpenDatabase(path);
    EXPECT_EQ(countRows(*repaired), 2000);
    EXPECT_TRUE(repaired->TableDefs()(S("T_REZ_KOPF")).Indexes().find(S("ITitle")));
    repaired->Close();
    // A second repair finds nothing to do, which shows that the rebuilt file, index included, is
    // sound.
    EXPECT_FALSE(RepairDatabase(path));
}

// Jet texts as the data classes write them run on the layer with Jet's meaning.
TEST_F(DaoFixture, JetStatementsKeepTheirMeaning)
{
    const QStringList titles {
        S("Äpfel im Schlafrock"), S("apfelmus"), S("Birne Helene"), S("Müsli")};
    for (int i = 0; i < titles.size(); ++i)
        addRecipe(i + 1, titles[i], i == 1);
    auto rs = db->OpenRecordset(S("T_REZ_KOPF"));
    rs->Edit();
    rs->Fields(S("RezImportDate")).setValue(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    rs->Update();
    rs->Close();

    struct Case {
        const char *where;
        const char *ids;
    };
    // LIKE ignores letter case but keeps umlauts apart from their base letter: ä* finds Äpfel (1)
    // and not apfelmus (2), and m?sli adds Müsli (4). Slashed dates are read month first, so 05/06
    // is 6 May. A date without a time means midnight and misses the row stored at 07:08:09. A
    // comparison with Null is never true, hence the empty lists.
    const std::vector<Case> cases {
        {"RezTitle=\"APFELMUS\"", "2"},
        {"RezTitle LIKE \"m?sli\" OR RezTitle LIKE 'ä*'", "1,4"},
        {"FlagDeleted=True", "2"},
        {"FlagDeleted=False AND NOT (RezTitle Like \"B*\")", "1,4"},
        {"RezImportDate=#05/06/2024 07:08:09#", "1"},
        {"RezImportDate=#2024/05/06#", ""},
        {"[RezImportDate] Is Null AND ID<3", "2"},
        {"AnwText=Null", ""},
    };
    for (const Case &c : cases) {
        auto q = db->OpenRecordset(
            S("SELECT DISTINCTROW ID FROM T_REZ_KOPF WHERE ") + S(c.where) + S(" ORDER BY ID"),
            dbOpenForwardOnly);
        QStringList ids;
        for (; !q->EOF(); q->MoveNext())
            ids << q->Fields(0).Value().toString();
        EXPECT_EQ(ids.join(QLatin1Char(',')), S(c.ids)) << c.where;
    }
    // German order: umlauts with their base letter, case ignored.
    auto ordered = db->OpenRecordset(
        S("SELECT RezTitle FROM T_REZ_KOPF ORDER BY RezTitle"), dbOpenForwardOnly);
    QStringList order;
    for (; !ordered->EOF(); ordered->MoveNext())
        order << ordered->Fields(0).Value().toString();
    // Äpfel and apfelmus agree on their first five letters once ä counts as a; then the space
    // sorts before the m, which puts Äpfel im Schlafrock first.
    EXPECT_EQ(order,
        (QStringList {S("Äpfel im Schlafrock"), S("apfelmus"), S("Birne Helene"), S("Müsli")}));

    EXPECT_EQ(db->Execute(S("DELETE * FROM T_REZ_KOPF WHERE RezTitle LIKE \"*Helene\"")), 1);
    // The number 0 is day zero of Jet's calendar, 30 December 1899 at midnight, and must not be
    // read as Null.
    EXPECT_EQ(db->Execute(S("UPDATE T_REZ_KOPF SET RezImportDate=0 WHERE ID=1")), 1);
    auto zero = db->OpenRecordset(S("SELECT RezImportDate FROM T_REZ_KOPF WHERE ID=1"));
    EXPECT_EQ(zero->Fields(0).Value().toDateTime(), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    EXPECT_EQ(daoErrorOf([&] {
        db->OpenRecordset(S("SELECT * FROM T_REZ_KOPF WHERE RezTitle LIKE '[a-'"));
    }),
        errInvalidPattern);
}

TEST_F(DaoFixture, WorkspaceTransactionCoversEveryOpenDatabase)
{
    auto other = CreateDatabase(dir.filePath(S("Zweite.db")));
    TableDef td = other->CreateTableDef(S("T_LOG"));
    td.Fields().Append(td.CreateField(S("Info"), dbText, 50));
    other->TableDefs().Append(td);
    // The call names no database: it starts a transaction on both open ones, and the single
    // Rollback undoes the row in each.
    Workspace::BeginTrans();
    addRecipe(1, S("Apfelkuchen"));
    other->Execute(S("INSERT INTO T_LOG (Info) VALUES ('neu')"));
    Workspace::Rollback();
    EXPECT_EQ(countRows(*db), 0);
    EXPECT_EQ(other->OpenRecordset(S("SELECT COUNT(*) FROM T_LOG"))->Fields(0).Value().toInt(), 0);
    Workspace::BeginTrans();
    addRecipe(1, S("Apfelkuchen"));
    other->Close(); // a database closed inside the transaction simply leaves it
    Workspace::CommitTrans();
    EXPECT_EQ(countRows(*db), 1);
    EXPECT_EQ(Workspace::TransactionLevel(), 0);
}

TEST_F(DaoFixture, ExclusiveOpenKeepsOthersOut)
{
    addRecipe(1, S("Apfelkuchen"));
    db->Close();
    auto mine = OpenDatabase(path, true);
    EXPECT_EQ(countRows(*mine), 1);
    // Uses a plain SQLite connection in place of the layer, to see the lock as another program
    // would. No busy timeout is set on it, so SQLITE_BUSY comes back at once. Any result besides
    // free or busy is reported as a failure of its own, and the handle is closed in every case.
    auto probe = [&] {
        sqlite3 *other = nullptr;
        sqlite3_open(path.toUtf8().constData(), &other);
        const int rc
            = sqlite3_exec(other, "SELECT max(ID) FROM T_REZ_KOPF", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK && rc != SQLITE_BUSY)
            ADD_FAILURE() << sqlite3_errmsg(other);
        sqlite3_close(other);
        return rc;
    };
    EXPECT_EQ(probe(), SQLITE_BUSY);
    EXPECT_EQ(mine->Execute(S("UPDATE T_REZ_KOPF SET Portions=2")), 1);
    mine->Close();
    EXPECT_EQ(probe(), SQLITE_OK);
}

// A file the program refuses stays exactly as it was: no header written into an empty file, no
// change of journal mode in another program's database.
TEST(DaoOpen, RefusedOrForeignFilesStayAsTheyWere)
{
    QTemporaryDir dir;
    const QString empty = dir.filePath(S("leer.db"));
    // SQLite itself accepts a file of length 0 as a new, empty database and would write its header
    // on the first change, so the layer has to refuse it before that can happen.
    QFile(empty).open(QIODevice::WriteOnly);
    EXPECT_EQ(daoErrorOf([&] { OpenDatabase(empty); }), errNotADatabase);
    EXPECT_EQ(QFileInfo(empty).size(), 0);

    const QString foreign = dir.filePath(S("fremd.db"));
    testing_support::writeForeignSqliteFile(foreign);
    QFile before(foreign);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    // The journal mode is recorded in the file header, so comparing all bytes also reveals a
    // switch to write-ahead logging. Both ways of opening are tried, as the writable one could
    // make such a change.
    const QByteArray bytes = before.readAll();
    before.close();
    for (bool readOnly : {false, true}) {
        auto db = OpenDatabase(foreign, false, readOnly);
        auto rs = db->OpenRecordset(S("SELECT x FROM notes"), dbOpenForwardOnly);
        EXPECT_EQ(rs->Fields(0).Value().toString(), S("a"));
        rs->Close();
        db->Close();
        QFile after(foreign);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), bytes) << "read-only: " << readOnly;
        EXPECT_FALSE(QFileInfo::exists(foreign + S("-wal")));
    }
}

// SQLite gives its side files the database file's permissions; after a session on a file the
// user may not write, a later session on the file made writable again must still write.
TEST_F(DaoFixture, ReadOnlySessionLeavesUsableSideFiles)
{
    addRecipe(1, S("Apfelkuchen"));
    db->Close();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    {
        auto ro = OpenDatabase(path, false, true);
        EXPECT_EQ(countRows(*ro), 1);
        auto other = OpenDatabase(path, false, true);
        EXPECT_EQ(countRows(*other), 1);
    }
    for (const char *suffix : {"-wal", "-shm"}) {
        const QFileInfo side(path + S(suffix));
        // Side files may already have been removed when the last connection closed; only those
        // left behind have to be writable.
        if (side.exists()) {
            EXPECT_TRUE(side.permissions() & QFile::WriteOwner) << suffix;
        }
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    auto rw = OpenDatabase(path);
    EXPECT_TRUE(rw->Updatable());
    EXPECT_EQ(rw->Execute(S("UPDATE T_REZ_KOPF SET Portions = 4"), dbFailOnError), 1);
}

// Values written through SQL are stored as a field stores them, so both paths agree.
TEST_F(DaoFixture, SqlWritesStoreWhatFieldsStore)
{
    addRecipe(1, S("Apfelkuchen"));
    // The cases build on one another in this order. Row 2 goes from 0.1 to 0.3, exact because
    // currency keeps four decimals, and then to 0.3333. Row 11 is copied from row 1, whose
    // Portions is 2 by then: -2 is stored as True, and Null * 3 remains Null. 0.5 also becomes
    // True, so a flag is not rounded first.
    const struct {
        const char *write;
        const char *where; // must find the written row
    } cases[] = {
        {"UPDATE T_REZ_KOPF SET FlagDeleted = 5 WHERE ID = 1", "ID = 1 AND FlagDeleted = True"},
        {"UPDATE T_REZ_KOPF SET FlagDeleted = 0.5, Portions = 2 WHERE ID = 1",
            "ID = 1 AND FlagDeleted = True AND Portions = 2"},
        {"INSERT INTO T_REZ_KOPF (ID, RezTitle, FlagDeleted, ZutAnz) VALUES (2, \"x\", 7, 0.1)",
            "ID = 2 AND FlagDeleted = True AND ZutAnz = 0.1"},
        {"UPDATE T_REZ_KOPF SET ZutAnz = ZutAnz + 0.2 WHERE ID = 2", "ID = 2 AND ZutAnz = 0.3"},
        {"UPDATE T_REZ_KOPF SET ZutAnz = 1 / 3.0 WHERE ID = 2", "ID = 2 AND ZutAnz = 0.3333"},
        {"INSERT INTO T_REZ_KOPF (ID, RezTitle, FlagDeleted, ZutAnz) "
         "SELECT ID + 10 AS N, RezTitle, -Portions, ZutAnz * 3 FROM T_REZ_KOPF WHERE ID = 1",
            "ID = 11 AND FlagDeleted = True AND ZutAnz Is Null"},
        {"UPDATE T_REZ_KOPF SET FlagDeleted = Null WHERE ID = 11",
            "ID = 11 AND FlagDeleted Is Null"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(db->Execute(S(c.write), dbFailOnError), 1) << c.write;
        EXPECT_EQ(countRows(*db, S("WHERE ") + S(c.where)), 1) << c.write;
    }
    auto rs = db->OpenRecordset(S("SELECT * FROM T_REZ_KOPF WHERE ID = 2"));
    EXPECT_EQ(rs->Fields(S("FlagDeleted")).Value(), QVariant(true));
    EXPECT_EQ(rs->Fields(S("ZutAnz")).Value().toDouble(), 0.3333);
}

// Text(n) counts UTF-16 units on both paths: outside the Basic Multilingual Plane a character
// counts two.
TEST_F(DaoFixture, TextSizeCountsTheSameOnBothPaths)
{
    addRecipe(1, S("Apfelkuchen"));
    const QString pear = S("\U0001F350"); // two UTF-16 units
    const struct {
        QString title;
        int error;
    } cases[] = {
        {pear.repeated(10), 0},
        {pear.repeated(10) + S("x"), errFieldTooSmall},
        {S("x").repeated(19) + pear, errFieldTooSmall},
        {S("ä").repeated(20), 0},
    };
    for (const auto &c : cases) {
        auto rs = db->OpenRecordset(S("T_REZ_KOPF"));
        rs->Edit();
        EXPECT_EQ(daoErrorOf([&] { rs->Fields(S("RezTitle")).setValue(c.title); }), c.error)
            << c.title.toStdString();
        rs->Close();
        EXPECT_EQ(daoErrorOf([&] {
            db->Execute(S("UPDATE T_REZ_KOPF SET RezTitle = ") + SqlQuote(c.title), dbFailOnError);
        }),
            c.error)
            << c.title.toStdString();
    }
}

// Jet's & treats Null as empty text (Null only when every part is Null); + propagates Null.
TEST_F(DaoFixture, ConcatenationTreatsNullAsEmptyText)
{
    addRecipe(1, S("Apfelkuchen"));
    const struct {
        const char *expr;
        QVariant expected;
    } cases[] = {
        {"RezTitle & AnwText & \"!\"", S("Apfelkuchen!")},
        {"AnwText & RezTitle", S("Apfelkuchen")},
        {"AnwText & AnwText", QVariant()},
        {"(AnwText & \"-\") & Portions & ID", S("-1")},
        {"RezTitle + AnwText", QVariant()},
        {"\"a\" & \"b\"", S("ab")},
        {"ID + 1 & ID", S("21")},
    };
    for (const auto &c : cases) {
        auto rs = db->OpenRecordset(
            S("SELECT ") + S(c.expr) + S(" AS X FROM T_REZ_KOPF"), dbOpenForwardOnly);
        const QVariant v = rs->Fields(0).Value();
        if (c.expected.isNull()) {
            EXPECT_TRUE(v.isNull()) << c.expr << ": " << v.toString().toStdString();
        } else {
            EXPECT_EQ(v.toString(), c.expected.toString()) << c.expr;
        }
    }
    EXPECT_EQ(countRows(*db, S("WHERE AnwText & RezTitle LIKE \"apfel*\"")), 1);
    EXPECT_EQ(db->Execute(S("UPDATE T_REZ_KOPF SET AnwText = AnwText & \"Teig\" WHERE ID = 1")), 1);
    EXPECT_EQ(countRows(*db, S("WHERE AnwText = \"Teig\"")), 1);
}

TEST_F(DaoFixture, IdSetsCarryLongListsIntoQueries)
{
    addRecipe(1, S("Apfelkuchen"));
    addRecipe(2, S("Birnenkuchen"));
    addRecipe(3, S("Zwetschgenkuchen"), true);
    QList<qint32> many;
    // This gives 20004 ids, and 3 is then added a second time. Neither the length nor the
    // duplicate may cause an error or a repeated row.
    for (qint32 i = 3; i >= -20000; --i)
        many.append(i);
    many.append(3);
    db->FillIdSet(S("Wanted"), many);
    auto rs = db->OpenRecordset(
        S("SELECT ID FROM T_REZ_KOPF WHERE ID IN (SELECT ID FROM Wanted) ORDER BY ID"),
        dbOpenForwardOnly);
    QList<qint32> found;
    for (; !rs->EOF(); rs->MoveNext())
        found.append(rs->Fields(0).Value().toInt());
    EXPECT_EQ(found, (QList<qint32> {1, 2, 3}));

    // A fill from a Jet query replaces the set and counts each id once.
    EXPECT_EQ(
        db->FillIdSet(S("Wanted"),
            S("SELECT ID FROM T_REZ_KOPF WHERE FlagDeleted=False AND RezTitle LIKE \"*kuchen\"")),
        2);
    // An empty list empties the set but keeps it, so the query below still finds a table of that
    // name and simply matches nothing.
    db->FillIdSet(S("Wanted"), QList<qint32> {});
    EXPECT_EQ(countRows(*db, S("WHERE ID IN (SELECT ID FROM Wanted)")), 0);
    // A set name has to be a plain name; anything else is refused as an argument before a
    // statement is run with it.
    EXPECT_EQ(daoErrorOf([&] { db->FillIdSet(S("Wanted; DROP TABLE T_REZ_KOPF"), many); }),
        errInvalidArgument);
    EXPECT_EQ(daoErrorOf([&] { db->FillIdSet(S("Wanted"), S("SELECT Nix FROM T_REZ_KOPF")); }),
        errTooFewParameters);

    // Sets are private to the connection and work on a file opened read-only.
    db->Close();
    // The set filled earlier ended with its connection, so it is filled anew here. That works
    // although the file itself cannot be changed, and all three rows are counted.
    auto ro = OpenDatabase(path, false, true);
    EXPECT_EQ(ro->FillIdSet(S("Wanted"), S("SELECT ID FROM T_REZ_KOPF")), 3);
}
