// The schema upgrade steps of the work database, oldest first. Each step brings a database of
// any older version to exactly its own version. Steps are written so that running one again
// on a database that already has some or all of its changes changes nothing more: columns and
// tables are added only when missing, and the values of a new column are set only when the
// step has just added it.
#pragma once

#include <QString>
#include <vector>

namespace dao {
class Database;
}

namespace database {

struct UpgradeStepContext {
    dao::Database &db;
    // The database version before this step ran.
    QString versionBefore;
};

struct UpgradeStep {
    const char *version;
    // Raises (dao::Error or std::exception) when the step cannot be completed; the caller
    // then rolls the step back and does not record it.
    void (*body)(UpgradeStepContext &ctx);
};

// Every step in ascending version order; the first is kOldestUpgradableVersion.
const std::vector<UpgradeStep> &UpgradeSteps();

} // namespace database
