// The user table's rules on a database file and on a PostgreSQL server (skipped, visibly,
// without one): one table of cases, each on a fresh T_USER.
#include "users/ClsUser.h"
#include "common/ProgramGlobals.h"
#include "common/ServerTestSupport.h"
#include "common/UserRights.h"
#include "database/SchemaBuilder.h"
#include "database/WorkSchema.h"
#include "platform/dao/Dao.h"
#include "users/PasswordHash.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sodium.h>

using namespace users;
using namespace testing_support;

namespace {

class UserBackends : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        // Cheap hashes: the stored string carries its limits, so checking works the same.
        SetHashLimits({crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN});
        if (QByteArray(GetParam()) == "Server" && !serverConfigured())
            GTEST_SKIP() << kNoServerMessage;
        programGlobals().User = CurrentUser {};
    }
    void TearDown() override
    {
        SetHashLimits({});
        programGlobals().User = CurrentUser {};
    }

    // A fresh database holding an empty T_USER.
    std::unique_ptr<dao::Database> freshDatabase(int caseNo)
    {
        std::unique_ptr<dao::Database> db;
        if (QByteArray(GetParam()) == "Server") {
            scratch
                = std::make_unique<ServerScratch>(ServerScratch::Schema, QStringLiteral("users"));
            dao::ServerLogin login = dao::ServerLoginFromEnvironment();
            login.schema = scratch->name();
            db = dao::OpenServerDatabase(login);
        } else {
            db = dao::CreateDatabase(dir.filePath(QStringLiteral("users%1.db").arg(caseNo)));
        }
        for (const char *table : {"T_USER", "T_ID_MARK"})
            db->TableDefs().Append(database::BuildTableDef(
                *db, *database::FindSchemaTable(QString::fromLatin1(table))));
        return db;
    }

    QTemporaryDir dir;
    std::unique_ptr<ServerScratch> scratch;
};

struct Env {
    dao::Database &db;
    std::function<dao::Database *()> source;
    std::unique_ptr<ClsUser> load() { return std::make_unique<ClsUser>(source); }
    void insert(qint32 id, const QString &name, const QVariant &pwd, qint32 flags = 0)
    {
        auto rs = db.OpenRecordset(QStringLiteral("T_USER"), dao::dbOpenDynaset, dao::dbAppendOnly);
        rs->AddNew();
        rs->Fields(QStringLiteral("ID")).setValue(id);
        rs->Fields(QStringLiteral("Username")).setValue(name);
        rs->Fields(QStringLiteral("Pwd")).setValue(pwd);
        rs->Fields(QStringLiteral("Flags")).setValue(flags);
        rs->Update();
    }
    QVariant value(const QString &sql)
    {
        auto rs = db.OpenRecordset(sql, dao::dbOpenSnapshot);
        return rs->EOF() ? QVariant() : rs->Fields(0).Value();
    }
    qint32 rows() { return value(QStringLiteral("SELECT COUNT(*) FROM T_USER")).toInt(); }
};

struct Case {
    const char *name;
    std::function<void(Env &)> run;
};

const std::vector<Case> &cases()
{
    static const std::vector<Case> table = {
        {"empty table: nobody, every right granted",
            [](Env &e) {
                auto u = e.load();
                EXPECT_FALSE(u->AreUsersEnabled());
                EXPECT_EQ(u->TellaronUser(), QString());
                EXPECT_EQ(u->TellaronUserFlag(), 0);
                EXPECT_EQ(u->Username(1), QString());
                for (qint32 bit = 1; bit <= 2048; bit <<= 1)
                    EXPECT_TRUE(hasRight(bit)) << bit;
            }},
        {"every login answer costs the same one hash check, whether the name exists or not",
            [](Env &e) {
                {
                    auto u = e.load();
                    ASSERT_EQ(u->NewUser(QStringLiteral("Anna")), 1);
                    u->setUserPassword(1, QStringLiteral("Geheim"));
                    u->Save();
                }
                // A user of an older version: the reversible form needs no hash check.
                e.insert(7, QStringLiteral("Otto"),
                    ScramblePassword(QStringLiteral("Otto"), QStringLiteral("alt")));
                auto u = e.load();
                const struct {
                    const char *name;
                    const char *password;
                } attempts[] = {{"Anna", "falsch"}, {"Niemand", "falsch"}, {"", "falsch"},
                    {"Otto", "falsch"}, {"Anna", "Geheim"}};
                for (const auto &a : attempts) {
                    const quint64 before = HashChecksMade();
                    u->Login(QString::fromUtf8(a.name), QString::fromUtf8(a.password));
                    EXPECT_EQ(HashChecksMade() - before, 1u) << a.name;
                }
            }},
        {"name trimmed and case-blind, password exact; rights follow the login",
            [](Env &e) {
                {
                    auto u = e.load();
                    ASSERT_EQ(u->NewUser(QStringLiteral("  Anna")), 1);
                    u->setUserPassword(1, QStringLiteral("Geheim"));
                    u->setUserflag(1, rights::ChangeRecipes);
                    u->Save();
                }
                EXPECT_EQ(e.value(QStringLiteral("SELECT Username FROM T_USER")).toString(),
                    QStringLiteral("Anna"));
                const QString stored = e.value(QStringLiteral("SELECT Pwd FROM T_USER")).toString();
                EXPECT_TRUE(IsPasswordHash(stored)) << qPrintable(stored);
                EXPECT_FALSE(stored.contains(QStringLiteral("Geheim")));
                auto u = e.load();
                EXPECT_TRUE(u->AreUsersEnabled());
                EXPECT_EQ(u->Login(QStringLiteral("ANNA"), QStringLiteral("geheim")), 0);
                EXPECT_EQ(u->Login(QStringLiteral("anna"), QStringLiteral("Geheim ")), 0);
                EXPECT_EQ(programGlobals().User.TellaronUser, QString());
                EXPECT_EQ(u->Login(QStringLiteral(" anna "), QStringLiteral("Geheim")), 1);
                EXPECT_EQ(programGlobals().User.TellaronUser, QStringLiteral("Anna"));
                EXPECT_TRUE(hasRight(rights::ChangeRecipes));
                EXPECT_FALSE(hasRight(rights::PrintRecipes));
                // A change of the logged-in user's record counts at once, before saving.
                u->setUserflag(1, rights::Supervisor);
                EXPECT_TRUE(hasRight(rights::PrintRecipes));
                // A failed login leaves the user logged in.
                EXPECT_EQ(u->Login(QStringLiteral("Anna"), QStringLiteral("x")), 0);
                EXPECT_EQ(u->TellaronUser(), QStringLiteral("Anna"));
            }},
        {"empty password is valid; a never-set password accepts nothing",
            [](Env &e) {
                e.insert(1, QStringLiteral("Leer"), QString());
                e.insert(2, QStringLiteral("Gast"), QVariant());
                e.insert(3, QString(), HashPassword(QString()));
                auto u = e.load();
                // A row without a name is nobody's login, also with an empty entry.
                EXPECT_EQ(u->Login(QStringLiteral("  "), QString()), 0);
                EXPECT_EQ(u->Login(QStringLiteral("Leer"), QString()), 0);
                EXPECT_EQ(u->Login(QStringLiteral("Gast"), QString()), 0);
                u->setUserPassword(2, QString());
                EXPECT_EQ(u->Login(QStringLiteral("Gast"), QStringLiteral(" ")), 0);
                EXPECT_EQ(u->Login(QStringLiteral("Gast"), QString()), 2);
            }},
        {"older form: accepted once, then replaced by the hash",
            [](Env &e) {
                e.insert(4, QStringLiteral("Otto"), ScramblePassword("Otto", "Kochtopf"), 64);
                e.insert(5, QStringLiteral("Erna"), ScramblePassword("Erna", QString()), 0);
                {
                    auto u = e.load();
                    EXPECT_EQ(u->Login(QStringLiteral("otto"), QStringLiteral("kochtopf")), 0);
                    EXPECT_FALSE(IsPasswordHash(
                        e.value(QStringLiteral("SELECT Pwd FROM T_USER WHERE ID=4")).toString()));
                    EXPECT_EQ(u->Login(QStringLiteral("otto"), QStringLiteral("Kochtopf")), 1);
                    EXPECT_TRUE(IsPasswordHash(
                        e.value(QStringLiteral("SELECT Pwd FROM T_USER WHERE ID=4")).toString()));
                    EXPECT_FALSE(u->HasUnsavedChanges());
                }
                auto u = e.load();
                EXPECT_EQ(u->Login(QStringLiteral("Otto"), QStringLiteral("Kochtopf")), 1);
                // The substitute for an empty password is the same password as an empty one.
                EXPECT_EQ(u->Login(QStringLiteral("Erna"), QStringLiteral("\x01")), 2);
                EXPECT_EQ(e.rows(), 2);
            }},
        {"names equal but for case and a trailing blank: only the first is tried",
            [](Env &e) {
                e.insert(1, QStringLiteral("Max"), ScramblePassword("Max", "eins"));
                e.insert(2, QStringLiteral("max "), ScramblePassword("max ", "zwei"));
                auto u = e.load();
                EXPECT_EQ(u->Login(QStringLiteral("MAX"), QStringLiteral("zwei")), 0);
                EXPECT_EQ(u->Login(QStringLiteral("MAX"), QStringLiteral("eins")), 1);
            }},
        {"new users: leading blanks dropped, duplicates and blank names refused",
            [](Env &e) {
                auto u = e.load();
                EXPECT_EQ(u->NewUser(QStringLiteral("   ")), 0);
                EXPECT_EQ(u->NewUser(QString()), 0);
                EXPECT_EQ(u->NewUser(QStringLiteral(" Koch")), 1);
                EXPECT_EQ(u->NewUser(QStringLiteral("KOCH")), 0);
                EXPECT_EQ(u->NewUser(QStringLiteral("Bäcker")), 2);
                u->setUsername(2, QStringLiteral("koch"));
                u->setUsername(2, QStringLiteral("  "));
                EXPECT_EQ(u->Username(2), QStringLiteral("Bäcker"));
                EXPECT_EQ(u->Username(3), QString());
                EXPECT_EQ(u->Count(), 2);
            }},
        {"ids: one above the largest; a renamed user keeps his password",
            [](Env &e) {
                e.insert(3, QStringLiteral("Drei"), QString());
                e.insert(7, QStringLiteral("Sieben"), QString());
                {
                    auto u = e.load();
                    const qint32 n = u->NewUser(QStringLiteral("Acht"));
                    u->setUserPassword(n, QStringLiteral("pw"));
                    u->Save();
                }
                EXPECT_EQ(
                    e.value(QStringLiteral("SELECT ID FROM T_USER WHERE Username='Acht'")).toInt(),
                    8);
                {
                    auto u = e.load();
                    u->setUsername(3, QStringLiteral("Neun"));
                    u->Save();
                }
                auto u = e.load();
                EXPECT_EQ(u->Login(QStringLiteral("neun"), QStringLiteral("pw")), 3);
            }},
        {"ids of deleted users never come back",
            [](Env &e) {
                {
                    auto u = e.load();
                    u->NewUser(QStringLiteral("Eins"));
                    u->NewUser(QStringLiteral("Zwei"));
                    u->Save();
                    EXPECT_EQ(e.value(QStringLiteral("SELECT LastID FROM T_ID_MARK")).toInt(), 2);
                    EXPECT_TRUE(u->DeleteUser(2));
                }
                {
                    auto u = e.load();
                    u->NewUser(QStringLiteral("Drei"));
                    u->Save();
                }
                EXPECT_EQ(
                    e.value(QStringLiteral("SELECT ID FROM T_USER WHERE Username='Drei'")).toInt(),
                    3);
            }},
        {"delete: at once, the current user stays, the own record stays",
            [](Env &e) {
                for (qint32 id = 1; id <= 3; ++id)
                    e.insert(id, QStringLiteral("U%1").arg(id),
                        ScramblePassword(QStringLiteral("U%1").arg(id), QStringLiteral("p")));
                auto u = e.load();
                ASSERT_EQ(u->Login(QStringLiteral("U3"), QStringLiteral("p")), 3);
                EXPECT_TRUE(u->DeleteUser(2));
                EXPECT_EQ(e.rows(), 2);
                EXPECT_EQ(u->CurrentIndex(), 2);
                EXPECT_EQ(u->TellaronUser(), QStringLiteral("U3"));
                EXPECT_EQ(programGlobals().User.TellaronUser, QStringLiteral("U3"));
                EXPECT_FALSE(u->DeleteUser(2));
                EXPECT_EQ(e.rows(), 2);
                // Created and deleted before saving: never a row.
                const qint32 n = u->NewUser(QStringLiteral("Kurz"));
                EXPECT_TRUE(u->DeleteUser(n));
                u->Save();
                EXPECT_EQ(e.rows(), 2);
            }},
        {"right checks of single bits",
            [](Env &e) {
                e.insert(1, QStringLiteral("Pia"), ScramblePassword("Pia", "p"), 512);
                auto u = e.load();
                EXPECT_FALSE(u->TellaronUserCheck(9));
                u->Login(QStringLiteral("Pia"), QStringLiteral("p"));
                EXPECT_TRUE(u->TellaronUserCheck(9));
                EXPECT_FALSE(u->TellaronUserCheck(0));
                EXPECT_FALSE(u->TellaronUserCheck(31));
                EXPECT_FALSE(u->TellaronUserCheck(8));
                EXPECT_TRUE(hasRight(rights::ChangePassword));
                EXPECT_FALSE(hasRight(rights::Supervisor));
                EXPECT_FALSE(hasRight(rights::Categories));
            }},
        {"save is one transaction and keeps its marks when it fails",
            [](Env &e) {
                auto u = e.load();
                u->NewUser(QStringLiteral("Gut"));
                // Longer than the column: the write fails.
                u->NewUser(QString(80, u'x'));
                EXPECT_ANY_THROW(u->Save());
                EXPECT_EQ(e.rows(), 0);
                EXPECT_TRUE(u->HasUnsavedChanges());
                u->DeleteUser(2);
                u->Save();
                EXPECT_EQ(e.rows(), 1);
                EXPECT_FALSE(u->HasUnsavedChanges());
            }},
    };
    return table;
}

TEST_P(UserBackends, RulesOfTheUserTable)
{
    int caseNo = 0;
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        programGlobals().User = CurrentUser {};
        scratch.reset();
        std::unique_ptr<dao::Database> db = freshDatabase(++caseNo);
        dao::Database *raw = db.get();
        Env env {*db, [raw] { return raw; }};
        c.run(env);
        db->Close();
    }
}

INSTANTIATE_TEST_SUITE_P(, UserBackends, ::testing::Values("File", "Server"),
    [](const auto &p) { return std::string(p.param); });

TEST(PasswordHash, OlderFormIsTheXorOfNameAndPassword)
{
    // "AB" xor "ab" xor position: 0x41^0x61^1, 0x42^0x62^2
    EXPECT_EQ(ScramblePassword(QStringLiteral("AB"), QStringLiteral("ab")),
        QString(QChar(0x21)) + QChar(0x22));
    // The shorter text repeats; Windows-1252 codes, not Unicode ones (€ is 0x80 there).
    EXPECT_EQ(ScramblePassword(QStringLiteral("A"), QStringLiteral("€€")).size(), 2);
    EXPECT_EQ(ScramblePassword(QStringLiteral("A"), QStringLiteral("€")),
        QString(QChar(0x41 ^ 0x80 ^ 1)));
    EXPECT_EQ(ScramblePassword(QStringLiteral("Erna"), QString()),
        ScramblePassword(QStringLiteral("Erna"), QStringLiteral("\x01")));
}

} // namespace
