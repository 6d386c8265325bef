// Database helpers of the work database: lexicon names in the preferred language, the ODBC
// connect string, and the transfer of an address with its parents into another database.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace dao {
class Database;
}

namespace database {

// The name of a lexicon entry (T_INFO_KEY, key type = area) in the preferred language, else
// the best other language; "" when the entry has no name. tree, when given, must match too.
QString GetLexiconKey(qint32 id, qint32 area, const QString &tree = QString());
// Same in the given database.
QString GetLexiconKey(dao::Database &db, qint32 id, qint32 area, const QString &tree = QString());
// The name of a kitchen utensil (area 2).
QString GetLexiconKeyType2(qint32 id);

// "ODBC;DSN=<dsn>", with user and the password kept in the keyring for logon type 0. Values
// holding a separator are braced as ODBC requires.
QString BuildODBCConnect(const QString &dataSource, qint32 logonType, const QString &user);

// What the address transfer needs of an address object; the address class provides it.
class TransferableAddress {
public:
    virtual ~TransferableAddress() = default;
    virtual void SetDB(dao::Database &db) = 0;
    virtual bool GetID(qint32 id) = 0;
    virtual qint32 ParentID() const = 0;
    // Writes the loaded address into target; returns its id there.
    virtual qint32 ImportUpdate(dao::Database &source, dao::Database &target) = 0;
};
using AddressFactory = std::function<std::unique_ptr<TransferableAddress>()>;
// Installed by the address class at start-up; without it no address can be transferred.
void SetAddressFactory(AddressFactory factory);

struct AddressIdMapEntry {
    qint32 sourceId = 0;
    qint32 targetId = 0;
};

// The address's id in target, transferring it and its parents (parents first) unless the map
// knows it already; 0 when the address does not exist in source. A cycle of parents ends at
// the address met twice.
qint32 TransferAddresses(
    qint32 id, dao::Database &source, dao::Database &target, std::vector<AddressIdMapEntry> &map);

} // namespace database
