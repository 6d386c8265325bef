#include "database/NewDatabase.h"

#include "common/AppContext.h"
#include "common/Status.h"
#include "common/ZipPacking.h"
#include "database/BaseDataTransfer.h"
#include "database/DatabaseTemplate.h"
#include "platform/dao/Dao.h"
#include "platform/interaction/Interaction.h"

#include <QDir>
#include <QFile>

namespace database {

namespace {
BaseDataImporter &importer()
{
    static BaseDataImporter fn;
    return fn;
}
} // namespace

void SetBaseDataImporter(BaseDataImporter fn)
{
    importer() = std::move(fn);
}

bool CreateNewDatabase(const QString &databasePath, bool isODBC, const QString &connect,
    const QString &programFolder, bool ask)
{
    const QDir temp(appContext().TempFolder);
    const QString csv = temp.filePath(QString::fromLatin1(kInitCsv));
    const QString alx = temp.filePath(QString::fromLatin1(kInitAlx));
    const QString tool = QDir(programFolder).filePath(QStringLiteral("LEXMGR.EXE"));

    if (ask
        && interaction::MsgBox(QStringLiteral("Die Datenbank \"") + databasePath
                   + QStringLiteral("\" wird nun erstellt. Fortfahren ?"),
               interaction::vbYesNo)
            != interaction::vbYes)
        return false;

    QString target = databasePath;
    if (!CreateDatabaseFromTemplate(target, isODBC, connect, false, QString(), programFolder))
        return false;

    bool result = false;
    ShowStatus(100, 0, QStringLiteral("Laden der Basis-Daten"));
    if (QFile::exists(csv)) {
        try {
            auto db = isODBC ? OpenOdbcDataSource(target, connect)
                             : dao::OpenDatabase(target, false, false);
            result
                = importer() ? importer()(*db, csv) : basedata::ImportInitData(*db, csv, nullptr);
            db->Close();
        } catch (const dao::Error &e) {
            interaction::MsgBox(QStringLiteral("Die neue Datenbank kann nicht geöffnet werden:\r\n")
                    + e.description(),
                interaction::vbCritical);
            result = false;
        }
    } else {
        // The outside lexicon program that reads INIT.ALX does not exist on this platform.
        QString command = tool + QStringLiteral(" /CREATE ");
        if (isODBC)
            command += QStringLiteral("ODBC:\"%1\",\"%2\",\"%3\"").arg(target, connect, alx);
        else
            command += QStringLiteral("\"%1\",\"%2\"").arg(target, alx);
        interaction::MsgBox(
            QStringLiteral("Das folgende Programm wird benötigt, ist aber leider nicht vorhanden: ")
                + command,
            interaction::vbCritical);
        return false;
    }
    ShowStatus(-1, -1, QString());
    QFile::remove(temp.filePath(QString::fromLatin1(kInitTemplate)));
    QFile::remove(alx);
    QFile::remove(csv);
    return result;
}

} // namespace database
