#include "database/DatabaseChoice.h"
#include "DbOpenFixture.h"
#include "MemorySecretStore.h"
#include "TestDatabases.h"
#include "common/ResText.h"
#include "common/Settings.h"
#include "database/DatabaseOwnerInfo.h"
#include "database/OdbcPassword.h"
#include "database/RecentDatabases.h"
#include "database/WorkDatabase.h"
#include "platform/dao/Dao.h"

using namespace database;
using testing_support::makeTestDatabase;

namespace {

using testing_support::MemoryStore;

class ChooserSettings : public testing_support::DbOpenFixture {
protected:
    void SetUp() override
    {
        DbOpenFixture::SetUp();
        openingHooks() = OpeningHooks {};
        previous = setSecretStore(&secrets);
    }
    void TearDown() override
    {
        setSecretStore(previous);
        openingHooks() = OpeningHooks {};
        DbOpenFixture::TearDown();
    }
    static QString setting(const char *key, bool file = true)
    {
        return GetSetting(QString(), QString::fromLatin1(key), QString(), file);
    }
    MemoryStore secrets;
    SecretStore *previous = nullptr;
};

TEST_F(ChooserSettings, AnotherDatabaseIsStoredAndTheCurrentOneBecomesRecent)
{
    const QString current = path("Aktuell.db");
    dbGlobals().WorkDatabasePath = current;
    dbGlobals().DatabaseType = kAccessFile;
    openingHooks().activateBaseCookbook = [] { return QStringLiteral("Alle Rezepte"); };

    SaveDatabaseChoice({true, path("Neu.db")});
    EXPECT_EQ(setting("Database"), path("Neu.db"));
    EXPECT_EQ(setting("DBTYPE"), "Access");
    EXPECT_EQ(setting("DBLastUse1"), current);
    EXPECT_EQ(setting("Book", false), "0,Alle Rezepte");
    EXPECT_EQ(dbGlobals().WorkDatabasePath, path("Neu.db"));

    // The same file written another way leaves the recent list and the cookbook alone.
    SaveSetting(QString(), "Book", "5,Kuchen", false);
    SaveDatabaseChoice({true, dir.path() + "/./Neu.db"});
    EXPECT_EQ(setting("DBLastUse1"), current);
    EXPECT_EQ(setting("Book", false), "5,Kuchen");

    // A data source keeps the stored file.
    SaveDatabaseChoice({false, "Kochen"});
    EXPECT_EQ(setting("DBTYPE"), "ODBC");
    EXPECT_EQ(setting("Database"), dir.path() + "/./Neu.db");
    EXPECT_EQ(dbGlobals().DatabaseType, kOdbc);
}

TEST_F(ChooserSettings, OdbcLogonKeepsThePasswordInTheKeyringOnly)
{
    struct Case {
        int logonType;
        const char *user, *password;
    };
    for (const Case &c : {Case {0, "anna", "geheim"}, Case {2, "", ""}}) {
        EXPECT_TRUE(SaveOdbcLogon({"Kochen", c.logonType, "anna", "geheim"}));
        EXPECT_EQ(setting("DBDSN"), "Kochen");
        EXPECT_EQ(setting("DBLogonType"), QString::number(c.logonType));
        EXPECT_EQ(setting("DBUSER"), c.user);
        EXPECT_EQ(ReadOdbcPassword("Kochen"), c.password);
        QFile ini(appContext().SettingsFilePath);
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        EXPECT_FALSE(ini.readAll().contains("geheim"));
    }
}

TEST_F(ChooserSettings, ALogonWithoutPasswordNeedsNoKeyring)
{
    // The desktop's own keyring, which a test machine lacks or holds nothing of this source.
    SecretStore *fake = setSecretStore(nullptr);
    EXPECT_TRUE(SaveOdbcLogon({"Tellaron-Test ohne Passwort", 2, "", ""}));
    EXPECT_TRUE(SaveOdbcLogon({"Tellaron-Test ohne Passwort", 0, "anna", ""}));
    setSecretStore(fake);
}

// Without a keyring the password typed is kept for this run only (never in the settings file),
// and the refusal is told once, not on every try.
TEST_F(ChooserSettings, WithoutAKeyringThePasswordIsKeptForThisRun)
{
    testing_support::RefusingKeyring noKeyring;
    setSecretStore(&noKeyring);
    struct Case {
        OdbcLogon logon;
        bool told; // the keyring's refusal is to be told now
        const char *held; // the password the next connection gets
    };
    const Case cases[] = {
        {{"Kochen", 0, "anna", "geheim"}, true, "geheim"},
        {{"Kochen", 0, "anna", "geheim"}, false, "geheim"},
        {{"Kochen", 0, "anna", "anders"}, false, "anders"},
        {{"Kochen", 2, "anna", "anders"}, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.logon.password.toStdString() + " " + std::to_string(c.logon.logonType));
        EXPECT_EQ(SaveOdbcLogon(c.logon), !c.told);
        EXPECT_EQ(ReadOdbcPassword("Kochen"), c.held);
    }
    QFile ini(appContext().SettingsFilePath);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray settings = ini.readAll();
    EXPECT_FALSE(settings.contains("geheim") || settings.contains("anders"));

    // The next run holds nothing and tells the refusal again.
    SaveOdbcLogon({"Kochen", 0, "anna", "geheim"});
    setSecretStore(&noKeyring);
    EXPECT_EQ(ReadOdbcPassword("Kochen"), "");
    EXPECT_FALSE(SaveOdbcLogon({"Kochen", 0, "anna", "geheim"}));
}

TEST_F(ChooserSettings, PropertiesAreReadAndTheDescriptionSavedWithoutAWindow)
{
    const QString file = path("Eigen.db");
    makeTestDatabase(file,
        {.versions = {{1, 9, 103, QDate(2020, 1, 2), "Upgrade"},
             {1, 0, 1, QDate(2019, 1, 1), "Neu erstellt"}}});
    auto db = dao::OpenDatabase(file);
    QStringList versions, texts;
    for (const VersionHistoryEntry &e : ReadVersionHistory(*db)) {
        versions << e.version;
        texts << e.description;
        EXPECT_FALSE(e.date.isEmpty());
    }
    EXPECT_EQ(versions, QStringList({"1.09 Build 103", "1.00 Build 1"}));
    EXPECT_EQ(texts, QStringList({"Upgrade", "Neu erstellt"}));
    EXPECT_EQ(DescriptionMaxLength(*db), 255);

    SaveDatabaseDescription(*db, "Familienrezepte");
    auto rs = db->OpenRecordset("SELECT Description FROM T_LICENSE");
    EXPECT_EQ(rs->Fields(0).Value().toString(), "Familienrezepte");
    rs->Close();
    db->Close();

    // A database without origin and version tables: locked, no history.
    const QString bare = path("Leer.db");
    dao::CreateDatabase(bare)->Close();
    auto empty = dao::OpenDatabase(bare);
    const DatabaseOwnerInfo info = ReadDatabaseProperties(*empty);
    EXPECT_TRUE(info.locked);
    EXPECT_EQ(info.description, LoadResText(4357));
    EXPECT_TRUE(ReadVersionHistory(*empty).isEmpty());
    EXPECT_EQ(DescriptionMaxLength(*empty), 255);
}

} // namespace
