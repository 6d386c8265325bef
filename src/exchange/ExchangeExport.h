// The export of recipes and menus as an exchange database: a database of the program's schema
// packed into a ZIP archive ("<name>.zip" holding "<name>.db") that another installation
// imports. The database is made (or, when appending, unpacked from the former archive) in a
// private temporary folder, filled by the transfer engine and packed; the former archive is
// replaced only by a complete new one.
#pragma once

#include "exchange/TransferRun.h"

#include <QString>
#include <QStringList>
#include <memory>

class PrivateFolder;
class QTemporaryDir;
namespace dao {
class Database;
class Recordset;
} // namespace dao

namespace exchange {

struct ExchangeExportRequest {
    QString FileName; // the chosen name; its extension does not matter
    bool Append = false; // add to the database of an existing archive
    QString Description; // the origin record of a new database
    QString RecipeIds; // comma id list (ignored when ResultList is given)
    QStringList ResultList; // keys "R" and the recipe id
    QString MenuIds;
    bool WeeklyPlans = false;
    bool Guests = false;
    QString Source; // the source text of recipes that have none
    QString ProgramFolder; // where INIT.ZIP lies; empty: the program folder
};

struct ExchangeExportResult {
    bool Written = false; // the archive holds the new database
    QString Error; // what went wrong, for the user; empty when nothing did
    TransferResult Transfer;
};

// The archive of a chosen name: its extension replaced by "zip"; an existing archive whose
// name differs only in case is that archive.
QString ExchangeArchiveFor(const QString &fileName);
// Whether the archive holds exactly one entry, a database; false when it cannot be read.
bool IsAppendableArchive(const QString &archive, QString &why);

// One run in its three steps: Prepare checks the target folder and makes (or unpacks) the
// database in a private folder, the caller runs the transfer from the work database into
// Target with Parameters, Finish packs the database into the archive. A step that fails leaves
// Error and the former archive as it was. Leftovers of killed runs into the same folder go
// in Prepare.
class ExchangeExport {
public:
    explicit ExchangeExport(const ExchangeExportRequest &request);
    ~ExchangeExport();
    ExchangeExport(const ExchangeExport &) = delete;
    ExchangeExport &operator=(const ExchangeExport &) = delete;

    bool Prepare();
    dao::Database &Target() { return *m_target; }
    // The recipes to transfer from the work database (null when a result list is given).
    std::unique_ptr<dao::Recordset> OpenRecipes(dao::Database &work);
    QStringList ResultList() const { return m_request.ResultList; }
    TransferParameters Parameters() const;
    bool Finish(const TransferResult &transfer);
    // What the user is told at the end: the transfer's closing message once the archive is
    // complete (written), or the transfer's own report of an error or a cancel; empty when the
    // packing failed (Error says why).
    QString ClosingMessage(const TransferResult &transfer, bool written) const;
    QString Error() const { return m_error; }
    QString Archive() const { return m_archive; }

private:
    bool fail(const QString &text);

    ExchangeExportRequest m_request;
    QString m_archive;
    QString m_recipeIds;
    QString m_menuIds;
    QString m_dbPath;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<PrivateFolder> m_packing; // beside the archive
    std::unique_ptr<dao::Database> m_target;
    QString m_error;
};

// The three steps with a transfer without window (tests, tools). The closing message is shown
// once the archive is complete; errors of the preparation and the packing come back in Error.
ExchangeExportResult RunExchangeExport(
    dao::Database &work, const ExchangeExportRequest &request, TransferView *view = nullptr);

} // namespace exchange
