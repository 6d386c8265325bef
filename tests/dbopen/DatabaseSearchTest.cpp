/*
 * Checks the recursive search for database files and the reading of ODBC data sources and server
 * logins from ini files. The tests lay out folders, links and ini texts in the fixture's temporary
 * folder, run the code on them and compare whole lists, so the order of the results is checked
 * along with their content.
 */
#include "database/DatabaseSearch.h"
#include "DbOpenFixture.h"
#include "MemorySecretStore.h"
#include "common/TestFiles.h"
#include "database/OdbcPassword.h"
#include "database/OdbcSources.h"
#include "database/ServerDatabase.h"

using namespace database;

namespace {

class DatabaseSearchWalk : public testing_support::DbOpenFixture {
protected:
    QStringList found; // paths relative to the root
    QString root() const { return path("root"); }
    // Folder and file are joined without a separator, so the search has to hand over the folder
    // with its trailing slash; the paths expected below would not come out otherwise.
    DatabaseSearch search {[this](const QString &folder, const QString &file) {
        found << QDir(root()).relativeFilePath(folder + file);
    }};
};

TEST_F(DatabaseSearchWalk, FindsDatabasesBelowWithoutLinksOrHiddenEntries)
{
    touch("root/top.db");
    touch("root/a/one.DB");
    touch("root/a/deep/two.db");
    touch("root/a/note.txt");
    touch("root/b/three.db");
    touch("root/.hidden/secret.db");
    touch("root/b/.secret.db");
    touch("outside/far.db");
    // A link back to the root would loop; a link to another folder leaves the tree.
    ASSERT_TRUE(QFile::link(root(), path("root/a/loop")));
    ASSERT_TRUE(QFile::link(path("outside"), path("root/b/away")));
    ASSERT_TRUE(QFile::link(path("outside/far.db"), path("root/b/linked.db")));

    std::vector<std::pair<int, int>> progress;
    DatabaseSearch withProgress(
        [this](const QString &folder, const QString &file) {
            found << QDir(root()).relativeFilePath(folder + file);
        },
        [&](int total, int current) { progress.emplace_back(total, current); });
    EXPECT_TRUE(withProgress.Run(root()));
    // A folder's own files come after everything below it.
    EXPECT_EQ(found, QStringList({"a/deep/two.db", "a/one.DB", "b/three.db", "top.db"}));
    // The total counts the visible folders directly under the root: a and b give 2, while a/deep
    // and .hidden add nothing. The current value starts at 0, so the last step reported is 1 of 2.
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>> {{2, 0}, {2, 1}}));
}

TEST_F(DatabaseSearchWalk, CancelStopsAndUnreadableRootFails)
{
    for (int i = 0; i < 5; ++i)
        touch(QStringLiteral("root/f%1/x.db").arg(i));
    // The callback refers to the object that is still being constructed here; it is called during
    // Run, when construction is complete. It cancels at the first file, with more folders still to
    // visit.
    DatabaseSearch cancelling([&](const QString &, const QString &) { cancelling.Cancel(); });
    EXPECT_FALSE(cancelling.Run(root()));
    EXPECT_TRUE(cancelling.Cancelled());

    EXPECT_FALSE(search.Run(path("missing")));
    EXPECT_TRUE(found.isEmpty());
}

class OdbcLists : public testing_support::DbOpenFixture {
protected:
    // Writes a settings file into the test folder and returns its path.
    QString write(const QString &name, const QByteArray &text) const
    {
        testing_support::writeFile(path(name), text);
        return path(name);
    }
};

TEST_F(OdbcLists, SourcesOfUserAndMachineWithTheirDrivers)
{
    OdbcFiles files;
    files.driverIni = write("odbcinst.ini",
        "[ODBC]\nTrace=No\n[PostgreSQL Unicode]\nDriver = /usr/lib/psqlodbcw.so\n"
        "[SQLite3]\nDriver=/usr/lib/libsqlite3odbc.so\n");
    // The first Driver value names a driver section in other letter case, the second gives its
    // library path in other letter case; both must lead back to the section's own spelling.
    files.userIni = write("user.ini",
        "; mine\n[Kochen]\nDriver = postgresql unicode\nDatabase=kochen\n"
        "[Alt]\nDriver=/USR/LIB/LIBSQLITE3ODBC.SO\n");
    // The section [ODBC Data Sources] is an index and no source itself, so Kueche is expected
    // once. Its library belongs to no listed driver, which leaves the brackets empty.
    files.systemIni
        = write("odbc.ini", "[ODBC Data Sources]\nKueche = x\n[Kueche]\nDriver=/opt/unknown.so\n");

    const QList<OdbcDataSource> sources = ListOdbcDataSources(files);
    QStringList entries;
    for (const OdbcDataSource &s : sources)
        entries << OdbcListEntry(s);
    EXPECT_EQ(entries,
        QStringList({"US: Kochen [PostgreSQL Unicode]", "US: Alt [SQLite3]", "WS: Kueche []"}));
    EXPECT_EQ(OdbcNameFromEntry(entries.first()), "Kochen");
    EXPECT_EQ(OdbcNameFromEntry("WS: plain"), "plain");
    EXPECT_TRUE(ListOdbcDataSources({path("none1"), path("none2"), path("none3")}).isEmpty());
}

} // namespace

// Where a data source's server is: from its settings, the logon's user, the keyring's password;
// sources of other servers are refused with a clear text.
TEST_F(OdbcLists, ServerLoginComesFromTheSourceAndTheKeyring)
{
    OdbcFiles files;
    files.driverIni = write("odbcinst.ini",
        "[PostgreSQL Unicode]\nDriver = /usr/lib/psqlodbcw.so\n"
        "[MariaDB]\nDriver = /usr/lib/libmaodbc.so\n");
    files.userIni = write("user.ini",
        "[Kochen]\nDriver = PostgreSQL Unicode\nServername = kueche.lan\nPort = 5433\n"
        "Database = rezepte\nUsername = anna\n[Laden]\nDriver = MariaDB\nServer = laden\n");
    testing_support::MemoryStore secrets;
    // The store is process-wide and secrets lives only in this function, so the former one is kept
    // and put back at the end.
    SecretStore *previous = setSecretStore(&secrets);
    ASSERT_TRUE(SaveOdbcPassword("Kochen", "Geheim!42"));

    dao::ServerLogin login = ServerLoginForDataSource("Kochen", 2, "bert", files);
    EXPECT_EQ(login.host, "kueche.lan");
    EXPECT_EQ(login.port, "5433");
    EXPECT_EQ(login.database, "rezepte");
    EXPECT_EQ(login.user, "anna"); // logon type 2: the source's user
    EXPECT_EQ(login.password, "Geheim!42");
    // Logon type 0 uses the user handed in, so bert wins over the source's anna; the lower-case
    // name still finds [Kochen].
    EXPECT_EQ(ServerLoginForDataSource("kochen", 0, "bert", files).user, "bert");

    const struct {
        const char *source;
        const char *text;
    } refused[] = {
        {"Laden", "verwendet den Treiber \"MariaDB\""},
        {"Fehlt", "\"Fehlt\" ist nicht eingerichtet"},
    };
    for (const auto &c : refused) {
        try {
            ServerLoginForDataSource(c.source, 2, QString(), files);
            // Reached only when no error was thrown, which would mean the source was accepted.
            ADD_FAILURE() << c.source;
        } catch (const dao::Error &e) {
            EXPECT_EQ(e.number(), dao::errOdbcFailed);
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.text)))
                << e.description().toStdString();
            EXPECT_FALSE(e.description().contains("Geheim"));
        }
    }
    setSecretStore(previous);
}
