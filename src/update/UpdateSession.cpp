/*
 * Keeps the state of the update check and carries it out: it reads the per-user values, fetches
 * the version file, has it compared with the installation and downloads a chosen row. Load comes
 * first, because CheckDue judges by the LastCheck it restores. StartInitTest and its waiting form
 * InitTest both end in takeIndex, which stores a good answer and runs AnalyseTest. Channels is the
 * shared result: the analysis works on it, and FetchUpdate takes the file of a row from it.
 */
#include "update/UpdateSession.h"

#include "common/AppContext.h"
#include "common/ContentFiles.h"
#include "common/ProgramGlobals.h"
#include "common/Settings.h"
#include "database/SchemaVersion.h"
#include "platform/clock/Clock.h"
#include "platform/registry/Registry.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <utility>

namespace update {

namespace {

// The build's own target word and the others it knows in the version file.
const QString kTargetWord = QStringLiteral("LINUX");
const QStringList kKnownTargets = {QStringLiteral("LINUX"), QStringLiteral("WINDOWS")};

// A value that cannot be read comes back empty, so callers need only one test for "nothing
// stored".
QString readValue(const char16_t *name)
{
    QString value;
    if (!RegReadValue(registry::HKEY_CURRENT_USER, QString::fromUtf16(kRegistryBranch),
            QString::fromUtf16(name), value, false))
        value.clear();
    return value;
}

// The stored version file is read whole: through the 2048-byte buffer of RegReadValue a file
// that lists a few dozen releases is lost, and the window showed nothing right after a check.
QString readStoredData()
{
    const std::optional<registry::Value> stored = registry::queryValue(registry::HKEY_CURRENT_USER,
        QString::fromUtf16(kRegistryBranch), QString::fromUtf16(kDataValue));
    return stored && stored->type == registry::REG_SZ ? stored->data : QString();
}

void writeValue(const char16_t *name, const QString &value)
{
    RegWriteValue(registry::HKEY_CURRENT_USER, QString::fromUtf16(kRegistryBranch),
        QString::fromUtf16(name), value);
}

// The match ignores case, so "Internal" counts as well as "INTERN". The constructor ORs this with
// its argument, so passing false there cannot switch an internal build off.
bool internalBuildComment()
{
#ifdef TELLARON_BUILD_COMMENT
    return QStringLiteral(TELLARON_BUILD_COMMENT).contains(u"INTERN", Qt::CaseInsensitive);
#else
    return false;
#endif
}

} // namespace

// Only the lowest bit of the flag counts: 5 (binary 101) permits updating, 4 (binary 100) does
// not.
bool UserMayUpdate()
{
    const CurrentUser &user = programGlobals().User;
    return user.TellaronUser.isEmpty() || (user.TellaronUserFlag & 1) != 0;
}

QDateTime ReadCheckTime(const QString &stored)
{
    const QString text = stored.trimmed();
    if (text.isEmpty())
        return {};
    QDateTime t = QDateTime::fromString(text, Qt::ISODate);
    if (t.isValid())
        return t;
    // The older form: the system's general date-and-time text, German first.
    for (const QLocale &locale : {QLocale(QLocale::German, QLocale::Germany), QLocale::system()}) {
        // A format must match the whole text, so the variants with and without time are tried one
        // after another. A text with hours and minutes but no seconds fails the first pattern and
        // is read by the second.
        for (const QString &format :
            {QStringLiteral("dd.MM.yyyy HH:mm:ss"), QStringLiteral("dd.MM.yyyy HH:mm"),
                QStringLiteral("dd.MM.yyyy"), locale.dateTimeFormat(QLocale::ShortFormat),
                locale.dateTimeFormat(QLocale::LongFormat)}) {
            t = locale.toDateTime(text, format);
            if (t.isValid())
                return t;
        }
    }
    return {};
}

InstalledState CurrentInstallation(const QString &programFolder)
{
    InstalledState s;
    s.TargetWord = kTargetWord;
    s.KnownTargets = kKnownTargets;
    s.BuildDate = appContext().BuildDate;
    const database::VersionParts v = database::SplitVersionText(database::ProgramVersionText());
    // The minor part is padded to two digits: 6, 3 and 120 give "6.03.120".
    s.ProgramVersion = QStringLiteral("%1.%2.%3")
                           .arg(v.major)
                           .arg(v.minor, 2, 10, QLatin1Char('0'))
                           .arg(v.build);
    // The folder is captured by value because the function outlives this call. The date is read
    // from disk at each call, so a later AnalyseTest sees a content file that was just replaced
    // without a new InstalledState. A missing file gives an empty text.
    s.ContentFileDate = [programFolder](int row) {
        const QFileInfo info(ContentFilePath(programFolder, ContentFileName(row)));
        return info.exists() ? info.lastModified().date().toString(Qt::ISODate) : QString();
    };
    return s;
}

UpdateSession::UpdateSession(ServerSettings server, InstalledState installed, bool internalBuild)
    : m_installed(std::move(installed))
    , m_transfer(std::move(server))
    , m_internalBuild(internalBuild || internalBuildComment())
{
    Channels = MakeChannelTable(m_internalBuild);
}

// A missing or non-numeric channel reads as 0, which stands for no choice. The default picked for
// it stays in memory and is not written back.
bool UpdateSession::Load()
{
    Channel = readValue(kChannelValue).trimmed().toInt();
    Channels = MakeChannelTable(m_internalBuild);
    if (Channel == 0 && m_internalBuild)
        Channel = int(Row::Internal);
    if (Channel == 0)
        Channel = int(Row::Production);
    LastCheck = ReadCheckTime(readValue(kLastCheckValue));
    UpdateData = readStoredData();
    // The age of the data is judged by LastCheck, so that has to be read first. Data from a check
    // on the 1st at 10:00 is dropped from just after 10:00 on the 6th. Only the member is cleared;
    // the stored value remains.
    if (!UpdateData.isEmpty() && (!LastCheck.isValid() || LastCheck.addDays(5) < Clock::Now()))
        UpdateData.clear();
    return !UpdateData.isEmpty() && AnalyseTest();
}

// After a check at 08:00 the next one is due just after 14:00. An unreadable or missing time
// counts as due.
bool UpdateSession::CheckDue() const
{
    return m_transfer.Configured() && UserMayUpdate()
        && (!LastCheck.isValid() || LastCheck.addSecs(6 * 3600) < Clock::Now());
}

bool UpdateSession::InitTest(QString &errorText)
{
    using Outcome = std::pair<bool, QString>;
    // WaitForResult carries a single value, so the verdict and the error text travel as a pair.
    auto [newer, error] = WaitForResult<Outcome>([this](std::function<void(Outcome)> done) {
        StartInitTest([done](bool result, QString text) { done({result, std::move(text)}); });
    });
    errorText = std::move(error);
    return newer;
}

void UpdateSession::StartInitTest(std::function<void(bool newer, QString errorText)> done)
{
    QString reason;
    const QUrl url = m_transfer.Resolve(
        QString::fromUtf16(kIndexFolder) + QStringLiteral("version.txt"), reason);
    // Without an address, done runs before this function returns, whereas after a download it runs
    // from the event loop. Callers must cope with both; WaitForResult does so through its ended
    // flag.
    if (url.isEmpty()) {
        TransferResult result;
        result.ErrorText = reason;
        QString errorText;
        const bool newer = takeIndex(result, errorText);
        done(newer, errorText);
        return;
    }
    m_transfer.StartFetch(url, IndexTimeoutMs, 1024 * 1024, [this, done](TransferResult result) {
        QString errorText;
        const bool newer = takeIndex(result, errorText);
        done(newer, errorText);
    });
}

bool UpdateSession::takeIndex(const TransferResult &result, QString &errorText)
{
    errorText.clear();
    // LastCheck is left alone on failure, so a check that was due remains due. The analysis still
    // runs, on empty text, so that Channels does not keep the earlier findings.
    if (!result.ok()) {
        errorText = result.ErrorText;
        UpdateData.clear();
        AnalyseTest();
        return false;
    }
    LastCheck = Clock::Now();
    writeValue(kLastCheckValue, LastCheck.toString(Qt::ISODate));
    UpdateData = JoinVersionFile(result.Data);
    writeValue(kDataValue, UpdateData);
    return AnalyseTest();
}

bool UpdateSession::AnalyseTest()
{
    return AnalyseUpdateData(UpdateData, m_installed, Channels);
}

void UpdateSession::SetChannel(qint32 row)
{
    // No range check is made here. A 0 would be taken by Load as no choice.
    Channel = row;
    writeValue(kChannelValue, QString::number(row));
}

bool UpdateSession::FetchUpdate(
    int row, const QString &downloadFolder, QString &path, QString &errorText)
{
    errorText.clear();
    path.clear();
    // The range test must precede the access to Channels. A row with no file returns false with an
    // empty errorText, which tells the caller that there was nothing to fetch rather than that
    // fetching failed.
    if (row <= 0 || row >= kRowCount || Channels[row].File.isEmpty())
        return false;
    QString reason;
    const QUrl url = m_transfer.Resolve(Channels[row].File, reason);
    if (url.isEmpty()) {
        errorText = reason;
        return false;
    }
    const TransferResult result = m_transfer.Fetch(url, FileTimeoutMs);
    if (!result.ok()) {
        errorText = result.ErrorText;
        return false;
    }
    if (IsProgramRow(row)) {
        // Only the part after the last slash is used: "/upd/pkg/a.deb" becomes "a.deb" in the
        // download folder.
        const QString name = QFileInfo(url.path()).fileName();
        if (name.isEmpty() || name.startsWith(u'.')) {
            errorText = QStringLiteral("Die Adresse \"%1\" nennt keine Datei.").arg(url.toString());
            return false;
        }
        QDir().mkpath(downloadFolder);
        path = QDir(downloadFolder).filePath(name);
    } else {
        // The local name comes from the row, not from the server's address, since the program
        // looks the file up under that name.
        path = QDir(UpdatedContentFolder()).filePath(ContentFileName(row));
        QDir().mkpath(QFileInfo(path).absolutePath());
    }
    if (!WriteFileAtomically(path, result.Data, errorText)) {
        path.clear();
        return false;
    }
    path = QDir::toNativeSeparators(path);
    return true;
}

} // namespace update
