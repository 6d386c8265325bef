// Saved searches: the rows of T_SUCHE_KOPF, each a search definition under a name. Row 0 is
// the default search, which the search window applies when it opens.
#include "recipes/ClRecipe.h"

#include "common/AppContext.h"
#include "common/FillSink.h"
#include "common/RecordHelpers.h"
#include "platform/dao/Database.h"
#include "platform/dao/JetSql.h"
#include "platform/dao/Transaction.h"

namespace {

const QString kTable = QStringLiteral("T_SUCHE_KOPF");

// Text cut to the column's defined size (64 when the layer does not know it).
QString fitted(dao::Recordset &rs, const QString &column, const QString &text)
{
    const int size = rs.Fields(column).Size();
    return text.left(size > 0 ? size : 64);
}

} // namespace

void ClRecipe::FillSearchTemplateList(
    fill::ListSink &list, bool ownOnly, const QString &defaultMark)
{
    QString sql = QStringLiteral("SELECT Suchname,ID FROM T_SUCHE_KOPF");
    const QString user = appContext().WindowsUserName;
    // The user name is a value, not a pattern: its wildcards match only themselves.
    if (ownOnly && !user.isEmpty())
        sql += QStringLiteral(" WHERE Owner='' OR Owner IS NULL OR Owner LIKE ")
            + dao::SqlQuote(dao::LikeEscape(user));
    const auto rs = db().OpenRecordset(sql, dao::dbOpenForwardOnly, dao::dbReadOnly);
    list.clear();
    for (; !rs->EOF(); rs->MoveNext()) {
        const qint32 id = rs->Fields(QStringLiteral("ID")).Value().toInt();
        QString text = rs->Fields(QStringLiteral("Suchname")).Value().toString();
        if (id == 0)
            text += QStringLiteral(" [") + defaultMark + u']';
        list.addItem(text, id);
    }
}

QString ClRecipe::GetSearchTemplateData(qint32 id)
{
    const auto rs
        = db().OpenRecordset(QStringLiteral("SELECT Daten FROM T_SUCHE_KOPF WHERE ID=%1").arg(id),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
    return rs->EOF() ? QString() : rs->Fields(0).Value().toString();
}

qint32 ClRecipe::CompareSearchTemplateData(const QString &definition, QString &name)
{
    const QString wanted = definition.toUpper();
    const auto rs = db().OpenRecordset(QStringLiteral("SELECT Suchname,Daten,ID FROM T_SUCHE_KOPF"),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    for (; !rs->EOF(); rs->MoveNext()) {
        if (rs->Fields(QStringLiteral("Daten")).Value().toString().toUpper() == wanted) {
            name = rs->Fields(QStringLiteral("Suchname")).Value().toString();
            return rs->Fields(QStringLiteral("ID")).Value().toInt();
        }
    }
    return -1;
}

qint32 ClRecipe::SaveSearchTemplateData(const QString &definition, QString &name, qint32 id)
{
    if (definition.isEmpty() || (name.isEmpty() && id < 0))
        return 0;
    dao::Database &d = db();
    // The new id and the row that takes it are written together.
    dao::Transaction transaction(d);
    if (id < 0) {
        d.LockTableForWriting(kTable);
        id = GetNextID(d, kTable, QStringLiteral("ID"));
    }
    const auto rs = d.OpenRecordset(
        QStringLiteral("SELECT ID,Suchname,Owner,Daten FROM T_SUCHE_KOPF WHERE ID=%1").arg(id));
    if (rs->EOF()) {
        rs->AddNew();
        rs->Fields(QStringLiteral("ID")).setValue(id);
        const QString stored = fitted(*rs, QStringLiteral("Suchname"), name);
        rs->Fields(QStringLiteral("Suchname")).setValue(stored);
        name = stored;
    } else {
        rs->Edit();
    }
    // An unknown user leaves no owner (the column takes no empty text).
    const QString owner = fitted(*rs, QStringLiteral("Owner"), appContext().WindowsUserName);
    rs->Fields(QStringLiteral("Owner")).setValue(owner.isEmpty() ? QVariant() : QVariant(owner));
    rs->Fields(QStringLiteral("Daten")).setValue(definition);
    rs->Update();
    rs->Close();
    transaction.Commit();
    return id;
}

bool ClRecipe::DelSearchTemplatedata(qint32 id)
{
    if (id < 0)
        return false;
    return db().Execute(QStringLiteral("DELETE FROM T_SUCHE_KOPF WHERE ID=%1").arg(id)) > 0;
}

void ClRecipe::SetSearchTemplateDefault(qint32 id)
{
    dao::Database &d = db();
    // The swap runs as one transaction: a failure in its middle leaves both rows as they were
    // instead of a search stranded under id -1.
    dao::Transaction transaction(d);
    if (id >= 1) {
        // A default row, whatever it holds, is swapped (an empty one would block id 0).
        const bool hasDefault
            = !d.OpenRecordset(QStringLiteral("SELECT ID FROM T_SUCHE_KOPF WHERE ID=0"),
                    dao::dbOpenForwardOnly, dao::dbReadOnly)
                   ->EOF();
        if (hasDefault) {
            d.Execute(QStringLiteral("UPDATE T_SUCHE_KOPF SET ID=-1 WHERE ID=%1").arg(id),
                dao::dbFailOnError);
            d.Execute(QStringLiteral("UPDATE T_SUCHE_KOPF SET ID=%1 WHERE ID=0").arg(id),
                dao::dbFailOnError);
            d.Execute(
                QStringLiteral("UPDATE T_SUCHE_KOPF SET ID=0 WHERE ID=-1"), dao::dbFailOnError);
        } else {
            d.Execute(QStringLiteral("UPDATE T_SUCHE_KOPF SET ID=0 WHERE ID=%1").arg(id),
                dao::dbFailOnError);
        }
    } else if (id == -1) {
        d.LockTableForWriting(kTable);
        const qint32 next = GetNextID(d, kTable, QStringLiteral("ID"));
        d.Execute(QStringLiteral("UPDATE T_SUCHE_KOPF SET ID=%1 WHERE ID=0").arg(next),
            dao::dbFailOnError);
    }
    transaction.Commit();
}
