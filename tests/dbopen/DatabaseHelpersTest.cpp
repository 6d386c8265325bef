#include "database/DatabaseHelpers.h"
#include "DbOpenFixture.h"
#include "MemorySecretStore.h"
#include "TestDatabases.h"
#include "common/Settings.h"
#include "database/OdbcPassword.h"
#include "database/WorkDatabase.h"

#include <map>

using namespace database;
using testing_support::addRow;

namespace {

class DbHelpers : public testing_support::DbOpenFixture {
protected:
    void SetUp() override
    {
        DbOpenFixture::SetUp();
        openingHooks() = OpeningHooks {};
        const QString file = path("work.db");
        testing_support::makeTestDatabase(file);
        {
            auto db = dao::OpenDatabase(file);
            testing_support::addTable(*db, QStringLiteral("T_INFO_KEY"),
                {{"ID", dao::dbLong, 0}, {"KEYTYPE", dao::dbInteger, 0}, {"KEY", dao::dbText, 128},
                    {"SprachCode", dao::dbInteger, 0}, {"TREE", dao::dbText, 7}});
        }
        SaveSetting(QString(), QStringLiteral("Database"), file, true);
        OpenWorkDatabase();
        ASSERT_NE(WorkDatabase(), nullptr);
    }
    void TearDown() override
    {
        SetAddressFactory(nullptr);
        CloseWorkDatabase();
        DbOpenFixture::TearDown();
    }
    void addKey(int id, int type, int language, const QString &key, const QString &tree = QString())
    {
        addRow(*WorkDatabase(), QStringLiteral("T_INFO_KEY"),
            {{"ID", id}, {"KEYTYPE", type}, {"SprachCode", language}, {"KEY", key},
                {"TREE", tree.isEmpty() ? QVariant() : QVariant(tree)}});
    }
};

// Addresses of a database in memory: id -> parent.
struct FakeAddresses {
    std::map<qint32, qint32> parents;
    QList<qint32> written;
    qint32 nextTargetId = 100;
};

class FakeAddress : public TransferableAddress {
public:
    explicit FakeAddress(FakeAddresses &all)
        : m_all(all)
    {
    }
    void SetDB(dao::Database &) override { }
    bool GetID(qint32 id) override
    {
        if (!m_all.parents.count(id))
            return false;
        m_id = id;
        return true;
    }
    qint32 ParentID() const override { return m_all.parents.at(m_id); }
    qint32 ImportUpdate(dao::Database &, dao::Database &) override
    {
        m_all.written << m_id;
        return m_all.nextTargetId++;
    }

private:
    FakeAddresses &m_all;
    qint32 m_id = 0;
};

} // namespace

TEST_F(DbHelpers, LexiconNameInThePreferredLanguageElseTheBestOther)
{
    // rows (in table order) of entry 1..n; preferred language; expected name
    const struct {
        std::vector<int> languages;
        qint16 preferred;
        const char *expected;
    } cases[] = {
        {{1, 4, 2}, 2, "L2"},
        {{4, 1}, 5, "L4"},
        {{4, 8}, 1, "L8"},
        {{4, 1}, 3, "L1"},
        {{6, 0}, 6, "L6"},
        {{}, 1, ""},
    };
    int id = 1;
    for (const auto &c : cases) {
        for (int lang : c.languages)
            addKey(id, 3, lang, QStringLiteral("L%1").arg(lang));
        addKey(id, 4, c.preferred, QStringLiteral("other area"));
        appContext().PreferredLanguage = c.preferred;
        EXPECT_EQ(GetLexiconKey(id, 3), QString::fromLatin1(c.expected)) << id;
        ++id;
    }
    addKey(50, 2, 1, QStringLiteral("Schneebesen"));
    EXPECT_EQ(GetLexiconKeyType2(50), "Schneebesen");
    addKey(51, 0, 1, QStringLiteral("Quote"), QStringLiteral("A\"B'"));
    EXPECT_EQ(GetLexiconKey(51, 0, QStringLiteral("A\"B'")), "Quote");
    EXPECT_EQ(GetLexiconKey(51, 0, QStringLiteral("\" OR \"\"=\"")), "");
}

TEST(OdbcConnect, UserAndKeyringPasswordOnlyForLogonTypeZero)
{
    testing_support::MemoryStore store;
    SecretStore *previous = setSecretStore(&store);
    store.write(OdbcPasswordKey(QStringLiteral("Kueche")), QStringLiteral("geheim"));
    store.write(OdbcPasswordKey(QStringLiteral("Keller")), QStringLiteral("a;b}c"));
    const struct {
        const char *dsn;
        qint32 logon;
        const char *user, *expected;
    } cases[] = {
        {"Kueche", 0, "anna", "ODBC;DSN=Kueche;UID=anna;PWD=geheim"},
        {"Kueche", 0, "", "ODBC;DSN=Kueche;PWD=geheim"},
        {"Kueche", 2, "anna", "ODBC;DSN=Kueche"},
        {"Leer", 0, "anna", "ODBC;DSN=Leer;UID=anna"},
        {"Keller", 0, "x;y", "ODBC;DSN=Keller;UID={x;y};PWD={a;b}}c}"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(
            BuildODBCConnect(QString::fromLatin1(c.dsn), c.logon, QString::fromLatin1(c.user)),
            QString::fromLatin1(c.expected))
            << c.dsn << " " << c.logon;
    setSecretStore(previous);
}

TEST_F(DbHelpers, AddressesTravelOnceParentsFirst)
{
    FakeAddresses source;
    source.parents = {{1, 0}, {2, 1}, {3, 2}, {7, 8}, {8, 7}};
    SetAddressFactory([&] { return std::make_unique<FakeAddress>(source); });
    auto target = dao::CreateDatabase(path("target.db"));
    std::vector<AddressIdMapEntry> map;

    EXPECT_EQ(TransferAddresses(3, *WorkDatabase(), *target, map), 102);
    EXPECT_EQ(source.written, (QList<qint32> {1, 2, 3}));
    EXPECT_EQ(TransferAddresses(3, *WorkDatabase(), *target, map), 102);
    EXPECT_EQ(TransferAddresses(2, *WorkDatabase(), *target, map), 101);
    EXPECT_EQ(source.written.size(), 3);

    EXPECT_EQ(TransferAddresses(99, *WorkDatabase(), *target, map), 0);
    EXPECT_EQ(map.size(), 3u);
    // parents that refer to each other end the walk
    EXPECT_EQ(TransferAddresses(7, *WorkDatabase(), *target, map), 104);
    EXPECT_EQ(source.written.mid(3), (QList<qint32> {8, 7}));
}
