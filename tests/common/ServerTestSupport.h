// The PostgreSQL server of the server test cases: found through the libpq variables (PGHOST,
// PGPORT, PGUSER, PGDATABASE); without them the cases skip with a line saying so.
#pragma once

#include <QString>

namespace testing_support {

// True when the libpq variables name a server.
bool serverConfigured();
// The line a server case skips with.
extern const char *const kNoServerMessage;
// Runs SQL on the server as the variables' user (server notices kept quiet); false (and a test
// failure) when it fails.
bool runOnServer(const QString &sql);

// How many server cases run now (each holds a ServerScratch): the scripted answerer checks
// their message boxes for the database's internals.
int serverCasesRunning();

// A schema or a database of its own for one test, so tests may run side by side on one server;
// dropped at the end.
class ServerScratch {
public:
    enum Kind { Schema, Database };
    ServerScratch(Kind kind, const QString &label);
    ~ServerScratch();
    ServerScratch(const ServerScratch &) = delete;
    ServerScratch &operator=(const ServerScratch &) = delete;
    const QString &name() const { return m_name; }

private:
    Kind m_kind;
    QString m_name;
};

} // namespace testing_support
