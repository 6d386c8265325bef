#include "UpdateTestServer.h"

#include "common/SettingsSandbox.h"

#include "common/ContentFiles.h"
#include "common/ProgramGlobals.h"
#include "common/ProgramVersions.h"
#include "common/Settings.h"
#include "platform/clock/Clock.h"
#include "update/InstallRegistration.h"
#include "update/UpdateIndex.h"
#include "update/UpdateSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace update;
using testing_support::UpdateTestServer;

namespace {

// An installation of 2.10.144 built on 2026-11-30 whose content files have the given dates.
InstalledState installation(QHash<int, QString> contentDates = {})
{
    InstalledState s;
    s.TargetWord = QStringLiteral("LINUX");
    s.KnownTargets = {QStringLiteral("LINUX"), QStringLiteral("WINDOWS")};
    s.BuildDate = QStringLiteral("2026-11-30");
    s.ProgramVersion = QStringLiteral("2.10.144");
    s.ContentFileDate = [contentDates](int row) { return contentDates.value(row); };
    return s;
}

// Rows listed after analysing the version file: "Name|Version|newer" in row order.
QStringList listed(
    const QByteArray &versionFile, const InstalledState &installed, bool internalBuild = false)
{
    ChannelTable table = MakeChannelTable(internalBuild);
    AnalyseUpdateData(JoinVersionFile(versionFile), installed, table);
    QStringList rows;
    for (int row = 1; row < kRowCount; ++row)
        if (table[row].HasEntry)
            rows << QStringLiteral("%1|%2|%3")
                        .arg(table[row].Name, table[row].Version,
                            table[row].IsNewer ? QStringLiteral("neu") : QStringLiteral("alt"));
    return rows;
}

} // namespace

TEST(UpdateIndex, RecordsAndTheirRules)
{
    struct Case {
        const char *what;
        QByteArray file;
        QStringList expected;
    };
    const QHash<int, QString> dates = {{int(Row::Manual), QStringLiteral("2026-10-01")},
        {int(Row::TemplateArchive), QStringLiteral("2026-12-01")},
        {int(Row::LexiconData), QStringLiteral("2026-11-01")}};
    const Case cases[] = {
        {"empty file", "", {}},
        {"byte-order mark before the first date",
            "\xEF\xBB\xBF"
            "2026-12-01,2.10.150,LINUX,PRODUCTION,UPDATE,a.deb",
            {}},
        {"stable update, CR LF lines",
            "2026-12-01,2.10.150,LINUX,PRODUCTION,UPDATE,tellaron_2.10.150.deb\r\n",
            {"Stabil|2.10.150|neu"}},
        {"numeric, not textual, version order: 2.10.99 is older than 2.10.144",
            "2026-11-01,2.10.99,LINUX,PRODUCTION,UPDATE,a.deb", {"Stabil|2.10.99|alt"}},
        {"a later date with the same version is newer",
            "2026-12-02,2.10.144,LINUX,BETA,UPDATE,b.deb", {"Beta|2.10.144|neu"}},
        {"versions of any length", "2026-01-01,2.10.144.1,LINUX,PREVIEW,UPDATE,p.deb",
            {"Preview|2.10.144.1|neu"}},
        {"the later of two records for one channel wins, lines ended by CR",
            "2026-11-02,2.10.145,LINUX,BETA,UPDATE,b1.deb\r2026-11-03,2.10.146,LINUX,BETA,UPDATE,"
            "b2.deb",
            {"Beta|2.10.146|neu"}},
        {"year 2016 ends the analysis, 2017 is accepted",
            "2017-01-01,2.10.100,LINUX,PRODUCTION,UPDATE,a.deb\n2016-12-01,2.10.200,LINUX,BETA,"
            "UPDATE,b.deb",
            {"Stabil|2.10.100|alt"}},
        {"a malformed program version ends the analysis",
            "2026-11-01,2.10.1,LINUX,PRODUCTION,UPDATE,a.deb\n2026-12-01,2.1x.5,LINUX,BETA,UPDATE,"
            "b.deb\n2026-12-01,2.10.160,LINUX,PREVIEW,UPDATE,c.deb",
            {"Stabil|2.10.1|alt"}},
        {"an unknown target is skipped, another known one is not a program update",
            "2026-12-01,2.10.150,MACOS,PRODUCTION,UPDATE,m.dmg\n2026-12-01,2.10.150,WINDOWS,"
            "PRODUCTION,UPDATE,w.exe\n2026-12-01,2.10.151,linux,production,update,l.deb",
            {"Stabil|2.10.151|neu"}},
        {"a channel this build does not offer is dropped",
            "2026-12-01,2.10.150,LINUX,INTERNAL,UPDATE,i.deb", {}},
        {"manual newer than the file: version becomes --; template archive older: not newer",
            "2026-11-15,1.0,DOC,DOC,FILE,Tellaron.pdf\n2026-11-15,1.0,INIT,INIT,FILE,INIT.ZIP",
            {"Handbuch|--|neu", "INIT.ZIP|1.0|alt"}},
        {"lexicon data count from the newer of INIT.ZIP and LEXIKON.CSV",
            "2026-11-15,3,LEX,LEX,FILE,LEXIKON.CSV", {"Lexikon|3|alt"}},
        {"lexicon newer than both", "2026-12-05,3,LEX,LEX,FILE,LEXIKON.CSV", {"Lexikon|--|neu"}},
        {"help file missing: newer", "2026-01-05,7,HLP,HLP,FILE,help.html", {"Hilfe|--|neu"}},
        {"a quoted file field may hold a comma",
            "2026-12-01,2.10.150,LINUX,PRODUCTION,UPDATE,\"a,b.deb\"", {"Stabil|2.10.150|neu"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(listed(c.file, installation(dates)), c.expected) << c.what;

    // The manual missing altogether: newer, and its version stays.
    EXPECT_EQ(listed("2026-01-01,4.2,DOC,DOC,FILE,Tellaron.pdf", installation()),
        QStringList {"Handbuch|4.2|neu"});
    // An internal build offers the internal channel.
    EXPECT_EQ(listed("2026-12-01,2.10.150,LINUX,INTERNAL,UPDATE,i.deb", installation(), true),
        QStringList {"Intern|2.10.150|neu"});
}

TEST(UpdateIndex, VersionsCompareByTheirNumbers)
{
    EXPECT_LT(CompareProgramVersions("2.10.99", "2.10.144"), 0);
    EXPECT_GT(CompareProgramVersions("2.10.144.1", "2.10.144"), 0);
    EXPECT_EQ(CompareProgramVersions("2.10.144.0", "2.10.144"), 0);
    EXPECT_GT(CompareProgramVersions("10.0.0", "9.99.999"), 0);
    EXPECT_GT(CompareProgramVersions("2.10.99999999999999999999999", "2.10.144"), 0);
    EXPECT_TRUE(IsProgramVersion("2.10.144"));
    EXPECT_TRUE(IsProgramVersion("12.1"));
    for (const char *bad : {"", "2", "2..1", "2.10.", "v2.10.144", "2.10.1a"})
        EXPECT_FALSE(IsProgramVersion(QString::fromLatin1(bad))) << bad;
}

TEST(UpdateIndex, CheckTimeReadsIsoAndTheOlderLocaleForm)
{
    EXPECT_EQ(ReadCheckTime("2026-12-15T08:30:00"), QDateTime(QDate(2026, 12, 15), QTime(8, 30)));
    EXPECT_EQ(ReadCheckTime("15.12.2026 08:30:00"), QDateTime(QDate(2026, 12, 15), QTime(8, 30)));
    EXPECT_FALSE(ReadCheckTime("gestern").isValid());
    EXPECT_FALSE(ReadCheckTime("").isValid());
}

class UpdateTransferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        programGlobals().User = {};
        ASSERT_TRUE(server.isReady()) << "no local HTTPS server (openssl missing?)";
    }

    std::unique_ptr<UpdateSession> session(QHash<int, QString> dates = {})
    {
        auto s = std::make_unique<UpdateSession>(server.settings(), installation(dates));
        server.trust(s->transfer());
        s->IndexTimeoutMs = 5000;
        s->FileTimeoutMs = 5000;
        return s;
    }

    UpdateTestServer server;
};

TEST_F(UpdateTransferTest, CheckFindsNewerRowsAndFetchesVerifiedFiles)
{
    FixedClock clock(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
    const QByteArray manual = "%PDF-1.4 Handbuch 2026";
    const QByteArray package = "Debian package bytes";
    server.put(QStringLiteral("zip_tellaron/version.txt"),
        "2026-12-01,2.10.150,LINUX,PRODUCTION,UPDATE,tellaron_2.10.150.deb\r\n"
        "2026-12-10,1.1,DOC,DOC,FILE,manual/Tellaron.pdf\r\n");
    server.put(QStringLiteral("tellaron_2.10.150.deb"), package);
    server.put(QStringLiteral("manual/Tellaron.pdf"), manual);

    auto s = session();
    s->Load();
    QString error;
    EXPECT_TRUE(s->InitTest(error)) << error.toStdString();
    EXPECT_TRUE(s->Channels[int(Row::Production)].IsNewer);
    EXPECT_TRUE(s->Channels[int(Row::Manual)].IsNewer);

    // The check is stored for the next start: time as ISO text, the data as one line.
    auto fresh = session();
    EXPECT_TRUE(fresh->Load());
    EXPECT_EQ(fresh->LastCheck, QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
    EXPECT_FALSE(fresh->CheckDue());

    QTemporaryDir downloads;
    QString path;
    ASSERT_TRUE(s->FetchUpdate(int(Row::Production), downloads.path(), path, error))
        << error.toStdString();
    EXPECT_EQ(QFileInfo(path).fileName(), "tellaron_2.10.150.deb");
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), package);

    ASSERT_TRUE(s->FetchUpdate(int(Row::Manual), downloads.path(), path, error));
    EXPECT_EQ(QDir::cleanPath(path),
        QDir::cleanPath(QDir(UpdatedContentFolder()).filePath("Tellaron.pdf")));
    // The program now finds the updated manual before its own.
    EXPECT_EQ(ContentFilePath(QStringLiteral("/nonexistent"), QStringLiteral("Tellaron.pdf")),
        QDir::toNativeSeparators(path));
    QFile::remove(path);
}

TEST_F(UpdateTransferTest, NothingUnverifiedOrForeignIsBelievedOrWritten)
{
    FixedClock clock(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
    QTemporaryDir downloads;
    QString error;
    QString path;

    // A version file with a bad signature: no rows, nothing stored.
    server.putBadlySigned(
        QStringLiteral("zip_tellaron/version.txt"), "2026-12-01,2.10.150,LINUX,BETA,UPDATE,x.deb");
    auto s = session();
    s->Load();
    EXPECT_FALSE(s->InitTest(error));
    EXPECT_TRUE(error.contains("nicht vom Hersteller signiert")) << error.toStdString();
    EXPECT_FALSE(s->Channels[int(Row::Beta)].HasEntry);
    EXPECT_FALSE(s->LastCheck.isValid());

    // Version file fine, but the package's signature is wrong, or the File field points
    // elsewhere: refused, nothing in the download folder.
    server.put(QStringLiteral("zip_tellaron/version.txt"),
        "2026-12-01,2.10.150,LINUX,BETA,UPDATE,x.deb\r\n"
        "2026-12-01,2.10.151,LINUX,PRODUCTION,UPDATE,https://evil.example/x.deb\r\n"
        "2026-12-01,2.10.152,LINUX,PREVIEW,UPDATE,http://localhost:"
            + QByteArray::number(server.port()) + "/updates/x.deb\r\n");
    server.putBadlySigned(QStringLiteral("x.deb"), "bytes");
    ASSERT_TRUE(s->InitTest(error)) << error.toStdString();
    EXPECT_FALSE(s->FetchUpdate(int(Row::Beta), downloads.path(), path, error));
    EXPECT_TRUE(error.contains("nicht vom Hersteller signiert"));
    EXPECT_FALSE(s->FetchUpdate(int(Row::Production), downloads.path(), path, error));
    EXPECT_TRUE(error.contains("nicht per https auf dem Update-Server"));
    EXPECT_FALSE(s->FetchUpdate(int(Row::Preview), downloads.path(), path, error));
    EXPECT_TRUE(error.contains("nicht per https auf dem Update-Server"));
    EXPECT_TRUE(QDir(downloads.path()).isEmpty());
    EXPECT_FALSE(server.requests().contains("/updates/x.deb") && path.size() > 0);

    // Bare names cannot climb out of the server's folder, not even with escaped dots; names
    // that stay inside are fine.
    QString reason;
    for (const char *name : {"../../etc/passwd", "%2e%2e/x", "%2E%2E/x", "a/%2e%2e/%2e%2e/x",
             "%252e%252e/x", "..%2fx", "https://localhost/updates/%2e%2e/x"}) {
        EXPECT_TRUE(s->transfer().Resolve(QString::fromLatin1(name), reason).isEmpty()) << name;
        EXPECT_FALSE(reason.isEmpty()) << name;
    }
    EXPECT_EQ(s->transfer().Resolve(QStringLiteral("x%20y.deb"), reason).path(),
        QUrl(server.baseAddress()).path() + QStringLiteral("x y.deb"));
    // An http server address is no update server.
    UpdateTransfer plain({QStringLiteral("http://localhost/updates/"), server.publicKey()});
    EXPECT_TRUE(plain.Resolve("version.txt", reason).isEmpty());
    EXPECT_TRUE(reason.contains("keine https-Adresse"));
    UpdateTransfer none({QString(), server.publicKey()});
    EXPECT_FALSE(none.Configured());
    EXPECT_TRUE(none.Resolve("version.txt", reason).isEmpty());
    EXPECT_TRUE(reason.contains("kein Update-Server eingerichtet"));
}

TEST_F(UpdateTransferTest, TimeOutAbortsAndKeepsTheStoredCheck)
{
    FixedClock clock(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
    server.put(QStringLiteral("zip_tellaron/version.txt"),
        "2026-12-01,2.10.150,LINUX,PRODUCTION,UPDATE,a.deb");
    auto s = session();
    s->Load();
    QString error;
    ASSERT_TRUE(s->InitTest(error));

    server.hang(QStringLiteral("zip_tellaron/version.txt"));
    clock.Set(QDateTime(QDate(2026, 12, 15), QTime(18, 0)));
    auto again = session();
    again->Load();
    again->IndexTimeoutMs = 200;
    EXPECT_TRUE(again->CheckDue());
    EXPECT_FALSE(again->InitTest(error));
    EXPECT_TRUE(error.contains("in der vorgegebenen Zeit")) << error.toStdString();
    EXPECT_TRUE(again->UpdateData.isEmpty());
    // The stored values stay, so the next start tries again.
    auto next = session();
    EXPECT_TRUE(next->Load());
    EXPECT_EQ(next->LastCheck, QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
}

TEST_F(UpdateTransferTest, StartupCheckNeedsServerRightAndSixHours)
{
    FixedClock clock(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
    RegWriteValue(registry::HKEY_CURRENT_USER, QString::fromUtf16(kRegistryBranch),
        QString::fromUtf16(kLastCheckValue), QStringLiteral("2026-12-15T04:00:00"));
    auto s = session();
    s->Load();
    EXPECT_FALSE(s->CheckDue()); // five hours
    clock.Set(QDateTime(QDate(2026, 12, 15), QTime(11, 0)));
    EXPECT_TRUE(s->CheckDue()); // seven hours
    programGlobals().User = {QStringLiteral("gast"), 32};
    EXPECT_FALSE(s->CheckDue());
    programGlobals().User = {QStringLiteral("chef"), 1 | 32};
    EXPECT_TRUE(s->CheckDue());
    programGlobals().User = {};
    UpdateSession unconfigured({}, installation());
    unconfigured.Load();
    EXPECT_FALSE(unconfigured.CheckDue());

    // Stored data of six days is not shown; four days is.
    RegWriteValue(registry::HKEY_CURRENT_USER, QString::fromUtf16(kRegistryBranch),
        QString::fromUtf16(kDataValue),
        QStringLiteral("2026-12-01,2.10.150,LINUX,PRODUCTION,UPDATE,a.deb"));
    RegWriteValue(registry::HKEY_CURRENT_USER, QString::fromUtf16(kRegistryBranch),
        QString::fromUtf16(kLastCheckValue), QStringLiteral("2026-12-09T10:00:00"));
    EXPECT_FALSE(session()->Load());
    RegWriteValue(registry::HKEY_CURRENT_USER, QString::fromUtf16(kRegistryBranch),
        QString::fromUtf16(kLastCheckValue), QStringLiteral("2026-12-11T10:00:00"));
    EXPECT_TRUE(session()->Load());
}

TEST(InstallRegistration, DesktopEntryMustStartThisProgram)
{
    QTemporaryDir dir;
    const QString user = dir.filePath("user/applications");
    const QString system = dir.filePath("system/applications");
    QDir().mkpath(user);
    QDir().mkpath(system);
    const QString program = dir.filePath("bin/tellaron");
    const QString other = dir.filePath("old folder/tellaron");
    for (const QString &p : {program, other}) {
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    auto writeEntry = [](const QString &folder, const QString &exec) {
        QFile f(QDir(folder).filePath("tellaron.desktop"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Desktop Entry]\nType=Application\nName=Tellaron\nExec=" + exec.toUtf8()
            + " %F\nIcon=tellaron\n\n[Desktop Action New]\nExec=" + exec.toUtf8() + " /NEW\n");
    };
    const QStringList folders {user, system};

    // No entry anywhere (a build folder): right.
    EXPECT_TRUE(CheckRegistration(program, folders).Right);

    // The system's entry starts another copy (a quoted path with a blank): wrong.
    writeEntry(system, "\"" + other + "\"");
    RegistrationState state = CheckRegistration(program, folders);
    EXPECT_FALSE(state.Right);
    EXPECT_EQ(state.RegisteredProgram, QFileInfo(other).canonicalFilePath());

    // A folder that merely contains the program's path is not the program.
    writeEntry(system, dir.filePath("bin"));
    EXPECT_FALSE(CheckRegistration(program, folders).Right);

    // Correcting writes the user's own entry, which then counts; the rest of the entry stays.
    QString reason;
    ASSERT_TRUE(
        WriteUserDesktopEntry(program, user, QDir(system).filePath("tellaron.desktop"), reason))
        << reason.toStdString();
    state = CheckRegistration(program, folders);
    EXPECT_TRUE(state.Right);
    EXPECT_EQ(state.EntryFile, QDir(user).filePath("tellaron.desktop"));
    QFile corrected(state.EntryFile);
    ASSERT_TRUE(corrected.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(corrected.readAll());
    EXPECT_TRUE(text.contains("Name=Tellaron"));
    EXPECT_FALSE(text.contains("/NEW"));

    // A bare program name is looked up on PATH.
    EXPECT_EQ(ExecProgram("sh -c true"),
        QFileInfo(QStandardPaths::findExecutable("sh")).canonicalFilePath());
    EXPECT_TRUE(ExecProgram("no-such-program-here").isEmpty());
}

// The release key is compiled in: a key written into the settings file is not believed, so
// whoever can write that file cannot make a file of their own a trusted update.
TEST(UpdateSettings, AKeyFromTheSettingsFileIsIgnored)
{
    testing_support::SettingsSandbox sandbox;
    const QByteArray release = QByteArray::fromBase64(ReleasePublicKeyText().toLatin1());
    ASSERT_EQ(release.size(), 32);
    SaveSetting(QString(), QStringLiteral("UpdatePublicKey"),
        QString::fromLatin1(QByteArray(32, 'k').toBase64()), true);
    SaveSetting(QString(), QString::fromUtf16(kServerSetting),
        QStringLiteral("https://updates.example/tellaron/"), true);
    const ServerSettings read = ReadServerSettings();
    EXPECT_EQ(read.PublicKey, release);
    EXPECT_EQ(read.BaseAddress, QStringLiteral("https://updates.example/tellaron/"));
}
