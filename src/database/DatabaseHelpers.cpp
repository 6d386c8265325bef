#include "database/DatabaseHelpers.h"

#include "common/AppContext.h"
#include "database/OdbcPassword.h"
#include "database/WorkDatabase.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"

#include <QSet>

namespace database {

namespace {

AddressFactory &addressFactory()
{
    static AddressFactory factory;
    return factory;
}

// Whether a row of language lang may replace the name found so far.
bool mayReplace(qint32 lang, qint32 preferred, bool haveName)
{
    if (lang <= 0 || lang >= 8)
        return true;
    auto group = [](qint32 l) { return l <= 3 ? 1 : l <= 5 ? 2 : 3; };
    return !haveName || (preferred >= 1 && preferred <= 7 && group(preferred) == group(lang));
}

QString connectValue(const QString &value)
{
    if (!value.contains(u';') && !value.contains(u'{') && !value.contains(u'}')
        && value.trimmed() == value)
        return value;
    QString braced = value;
    braced.replace(QStringLiteral("}"), QStringLiteral("}}"));
    return u'{' + braced + u'}';
}

} // namespace

QString GetLexiconKey(qint32 id, qint32 area, const QString &tree)
{
    dao::Database *db = WorkDatabase();
    return db ? GetLexiconKey(*db, id, area, tree) : QString();
}

QString GetLexiconKey(dao::Database &db, qint32 id, qint32 area, const QString &tree)
{
    QString sql = QStringLiteral("SELECT DISTINCTROW * FROM T_INFO_KEY WHERE ID=%1 AND KEYTYPE=%2")
                      .arg(id)
                      .arg(area);
    if (!tree.isEmpty())
        sql += QStringLiteral(" AND Tree=") + dao::SqlQuote(tree);
    auto rs = db.OpenRecordset(sql, dao::dbOpenForwardOnly, dao::dbReadOnly);
    const qint32 preferred = appContext().PreferredLanguage;
    QString first;
    QString result;
    bool firstRow = true;
    while (!rs->EOF()) {
        const QVariant keyValue = rs->Fields(QStringLiteral("KEY")).Value();
        const QString key = keyValue.isNull() ? QString() : keyValue.toString();
        const qint32 lang = rs->Fields(QStringLiteral("SprachCode")).Value().toInt();
        if (firstRow) {
            first = key;
            firstRow = false;
        }
        if (lang == preferred) {
            result = key;
            break;
        }
        if (mayReplace(lang, preferred, !result.isEmpty()))
            result = key;
        rs->MoveNext();
    }
    rs->Close();
    return result.isEmpty() ? first : result;
}

QString GetLexiconKeyType2(qint32 id)
{
    return GetLexiconKey(id, 2);
}

QString BuildODBCConnect(const QString &dataSource, qint32 logonType, const QString &user)
{
    QString text = QStringLiteral("ODBC;DSN=") + connectValue(dataSource);
    if (logonType == 0) {
        if (!user.isEmpty())
            text += QStringLiteral(";UID=") + connectValue(user);
        const QString password = ReadOdbcPassword(dataSource);
        if (!password.isEmpty())
            text += QStringLiteral(";PWD=") + connectValue(password);
    }
    return text;
}

void SetAddressFactory(AddressFactory factory)
{
    addressFactory() = std::move(factory);
}

qint32 TransferAddresses(
    qint32 id, dao::Database &source, dao::Database &target, std::vector<AddressIdMapEntry> &map)
{
    auto mapped = [&](qint32 sourceId) -> const AddressIdMapEntry * {
        for (const AddressIdMapEntry &e : map)
            if (e.sourceId == sourceId)
                return &e;
        return nullptr;
    };
    if (const AddressIdMapEntry *e = mapped(id))
        return e->targetId;
    if (!addressFactory())
        return 0;
    dao::Database *work = WorkDatabase();
    const bool foreignSource = !work || work->Name() != source.Name();
    // The address and its parents up to one already transferred, child first.
    std::vector<std::pair<qint32, std::unique_ptr<TransferableAddress>>> chain;
    QSet<qint32> seen;
    qint32 current = id;
    while (current > 0 && !mapped(current) && !seen.contains(current)) {
        seen.insert(current);
        std::unique_ptr<TransferableAddress> address = addressFactory()();
        if (foreignSource)
            address->SetDB(source);
        if (!address->GetID(current)) {
            if (current == id)
                return 0;
            break;
        }
        const qint32 parent = address->ParentID();
        chain.emplace_back(current, std::move(address));
        current = parent;
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const qint32 targetId = it->second->ImportUpdate(source, target);
        map.push_back({it->first, targetId});
    }
    return mapped(id) ? mapped(id)->targetId : 0;
}

} // namespace database
