// The silent update check at start-up against a server that refuses the connection (an offline
// machine): it must not hold up the start. Several rounds, each printed; the best counts.
// Prints "update-silent-check-ms <n>".
#include "common/ProgramGlobals.h"
#include "update/UpdateSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    QCoreApplication app(argc, argv);
    // A port that was free a moment ago: nothing listens there any more.
    quint16 port = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        port = probe.serverPort();
    }
    update::ServerSettings server {
        QStringLiteral("https://localhost:%1/updates/").arg(port), QByteArray(32, '\0')};
    update::InstalledState installed;
    installed.TargetWord = QStringLiteral("LINUX");
    installed.ProgramVersion = QStringLiteral("2.10.144");
    qint64 best = -1;
    for (int round = 1; round <= 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        update::UpdateSession session(server, installed);
        session.Load();
        QString error;
        if (session.CheckDue())
            session.InitTest(error);
        const qint64 ms = timer.elapsed();
        std::printf("round %d: %lld ms (%s)\n", round, static_cast<long long>(ms),
            error.left(60).toUtf8().constData());
        best = best < 0 ? ms : std::min(best, ms);
    }
    std::printf("update-silent-check-ms %lld\n", static_cast<long long>(best));
    return 0;
}
