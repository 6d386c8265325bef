// What the update window works on, without the window: the subscribed channel, the time of the
// last check and the last version file (per-user values), the channel table, checking the
// server and fetching an update. Program updates are never run: the verified package goes to
// the user's download folder for the system's package tools. Content updates are written into
// the updated-content folder, where the program looks first.
#pragma once

#include "update/UpdateIndex.h"
#include "update/UpdateTransfer.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace update {

// Per-user values (the program's per-user branch).
inline constexpr char16_t kChannelValue[] = u"UPDATECHANNEL";
inline constexpr char16_t kLastCheckValue[] = u"UPDATELASTCHECK";
inline constexpr char16_t kDataValue[] = u"UPDATEDATA";

// True when nobody is logged in or the logged-in user holds the supervisor right.
bool UserMayUpdate();

// "UPDATELASTCHECK" as stored: ISO text, or the older locale form; invalid when neither.
QDateTime ReadCheckTime(const QString &stored);

// The installation as this build knows it (version, build date, target words, content dates
// from the updated-content folder, else the program folder).
InstalledState CurrentInstallation(const QString &programFolder);

class UpdateSession {
public:
    UpdateSession(ServerSettings server, InstalledState installed, bool internalBuild = false);

    // Reads the per-user values and builds the channel table; version data of at most five
    // days is analysed at once (true: something is newer).
    bool Load();
    // The start-up check is due: a server is set up, the user may update and the last check is
    // six hours old.
    bool CheckDue() const;
    // Fetches and verifies the version file; on success stores it with the time and analyses
    // it. On failure errorText says why, the stored values stay and nothing is listed.
    bool InitTest(QString &errorText);
    // The same without waiting: done gets the result and the error text when the server has
    // answered or the time-out has passed.
    void StartInitTest(std::function<void(bool newer, QString errorText)> done);
    // Analyses UpdateData again (after a content update).
    bool AnalyseTest();

    // Subscribes to a program channel (1-4); stored at once.
    void SetChannel(qint32 row);

    // Fetches the row's file. Program rows: the verified package is written to downloadFolder
    // (path receives it). Content rows: written into the updated-content folder.
    bool FetchUpdate(int row, const QString &downloadFolder, QString &path, QString &errorText);

    qint32 Channel = 0;
    QDateTime LastCheck; // invalid: no check recorded
    QString UpdateData;
    ChannelTable Channels;

    UpdateTransfer &transfer() { return m_transfer; }
    const InstalledState &installed() const { return m_installed; }
    void setInstalled(InstalledState installed) { m_installed = std::move(installed); }
    // Time-outs in milliseconds (the version file, an update file).
    qint32 IndexTimeoutMs = 120 * 1000;
    qint32 FileTimeoutMs = 600 * 1000;

private:
    // Stores a fetched version file with the time and analyses it, or says why it failed.
    bool takeIndex(const TransferResult &result, QString &errorText);

    InstalledState m_installed;
    UpdateTransfer m_transfer;
    bool m_internalBuild = false;
};

} // namespace update
