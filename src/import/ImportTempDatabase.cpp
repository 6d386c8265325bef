#include "import/ImportTempDatabase.h"

#include "categories/clBook.h"
#include "common/ResText.h"
#include "common/clsFile.h"
#include "database/DataFolder.h"
#include "database/DatabaseTemplate.h"
#include "import/ImportSession.h"
#include "platform/dao/Database.h"

#include <QFile>

std::unique_ptr<dao::Database> CreateImportTempDatabase(
    ImportSession &session, const QString &bookTitle, const QString &programFolder)
{
    QString path = MakeTempFileName(QStringLiteral("db"));
    const QString description = QStringLiteral("Interactive");
    // The template lies in the program folder the rest of the program uses (a moved
    // installation or a test points it elsewhere).
    const bool made = database::CreateDatabaseFromTemplate(path, false, QString(), true,
        description, programFolder.isEmpty() ? database::ProgramFolder() : programFolder);
    if (!made)
        return nullptr;
    auto db = dao::OpenDatabase(path);
    clBook book;
    book.SetDB(*db);
    book.setTitle(bookTitle);
    book.setDescription(LoadResText(2256));
    book.Save();
    session.TempDBMode = true;
    session.TempDBFile = path;
    session.TargetBook = book.id();
    return db;
}

void RemoveImportTempDatabase(ImportSession &session, std::unique_ptr<dao::Database> &db)
{
    if (db)
        db->Close();
    db.reset();
    if (!session.TempDBFile.isEmpty()) {
        QFile::remove(session.TempDBFile);
        dao::RemoveSideFiles(session.TempDBFile);
    }
    session.TempDBFile.clear();
    session.TempDBMode = false;
}
