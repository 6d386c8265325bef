// Export of the base data of a database to the base-data text and import of such a file into
// a database. The format itself is in BaseDataText.h.
#pragma once

#include "database/BaseDataText.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace dao {
class Database;
}

namespace database::basedata {

// The progress window's public values as the export and import set them.
class Progress {
public:
    virtual ~Progress() = default;
    virtual void setPercent(int percent) = 0;
    virtual void setCounter(int counter) = 0;
    virtual void setInfo(const QString &text) = 0; // what is being done
    virtual void startTimer() = 0;
    virtual void stopTimer() = 0;
    // Every row is in: the bar full, the line tells text and no row count is left below it (a
    // bare count read as a stray number while the description was asked).
    virtual void finish(const QString &text) = 0;
};

// Writes the tables of the area mask as a whole file. flagBLS, fpStart and fpEnd are the food
// criteria and date range of the export window; the tables are always written whole. The file
// is replaced only when it was written completely. On failure returns false with the reason.
bool ExportInitData(dao::Database &db, const QString &fileName, Progress *progress, int areaMask,
    int flagBLS, const QDate &fpStart, const QDate &fpEnd, QString *error = nullptr);

struct ImportOptions {
    bool clearTables = true; // empty each table when its block is reached
    // After a complete import ask for a description and stamp the origin record with it.
    bool askDescription = true;
    // The tables a file may fill; empty means the base-data tables.
    QStringList tables;
};

// Reads a whole base-data file into db in one transaction: a file that breaks off leaves the
// database as it was. Values go into the columns the column line names. A file that does not
// start with the two header lines gives false without a message; any other failure is shown
// to the user and returned in error.
bool ImportInitData(dao::Database &db, const QString &fileName, Progress *progress,
    const ImportOptions &options = {}, QString *error = nullptr);

} // namespace database::basedata
