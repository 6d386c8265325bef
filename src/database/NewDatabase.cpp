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
NewDatabaseWindow &newDatabaseWindow()
{
    static NewDatabaseWindow fn;
    return fn;
}
} // namespace

void SetNewDatabaseWindow(NewDatabaseWindow window)
{
    newDatabaseWindow() = std::move(window);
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
    bool made = false;
    const NewDatabaseWork work = [&](basedata::Progress *progress) {
        if (progress)
            progress->setInfo(
                QStringLiteral("Die Tabellen der neuen Datenbank werden angelegt ..."));
        if (!CreateDatabaseFromTemplate(target, isODBC, connect, false, QString(), programFolder))
            return false;
        made = true;
        ShowStatus(100, 0, QStringLiteral("Laden der Basis-Daten"));
        if (!QFile::exists(csv))
            return false;
        try {
            auto db = isODBC ? OpenOdbcDataSource(target, connect)
                             : dao::OpenDatabase(target, false, false);
            const bool imported = basedata::ImportInitData(*db, csv, progress);
            db->Close();
            return imported;
        } catch (const dao::Error &e) {
            interaction::MsgBox(QStringLiteral("Die neue Datenbank kann nicht geöffnet werden:\r\n")
                    + e.description(),
                interaction::vbCritical);
            return false;
        }
    };
    const bool result = newDatabaseWindow() ? newDatabaseWindow()(work) : work(nullptr);
    if (!made)
        return false;
    if (!QFile::exists(csv)) {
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
