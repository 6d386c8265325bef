// One password check at login with the hash limits the program uses. The user waits on it at
// every start; much faster would make guessing cheap. Prints every round, then the median as
// "login-verify-ms <n>".
#include "users/PasswordHash.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QString password = QStringLiteral("Schnittlauch42");
    const QString stored = users::HashPassword(password);
    std::printf("hash %s\n", qPrintable(stored.left(stored.lastIndexOf(u'$'))));
    std::vector<qint64> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        const std::clock_t cpu = std::clock();
        const bool ok = users::VerifyPassword(stored, QStringLiteral("Bench"), password);
        times.push_back(t.elapsed());
        // Processor time beside the wall time: on a busy machine the two differ widely.
        const long long cpuMs
            = static_cast<long long>((std::clock() - cpu) * 1000 / CLOCKS_PER_SEC);
        std::printf("round %d: %lld ms (processor %lld ms)%s\n", i + 1,
            static_cast<long long>(times.back()), cpuMs, ok ? "" : " (NOT VERIFIED)");
        if (!ok)
            return 1;
    }
    std::sort(times.begin(), times.end());
    std::printf("login-verify-ms %lld\n", static_cast<long long>(times[times.size() / 2]));
    return 0;
}
