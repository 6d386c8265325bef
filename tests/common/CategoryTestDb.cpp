#include "common/CategoryTestDb.h"

#include "common/AppContext.h"
#include "common/ErrorHandler.h"
#include "common/ScriptedAnswerer.h"
#include "database/NewDatabase.h"
#include "exchange/clsZIP.h"
#include "platform/dao/JetSql.h"

#include <QDir>
#include <QFile>

namespace testing_support {

QString categoryTemplateDatabase()
{
    static QTemporaryDir *folder = nullptr;
    if (!folder) {
        folder = new QTemporaryDir; // lives for the whole test run
        const QString temp = folder->filePath(QStringLiteral("tmp"));
        QDir().mkpath(temp);
        appContext().TempFolder = temp + QDir::separator();
        exchange::registerZipArchive();
        ScriptedAnswerer user;
        user.answer(interaction::vbYes).answerText(QStringLiteral("Testküche"));
        if (!database::CreateNewDatabase(folder->filePath(QStringLiteral("template.db")), false,
                QString(), QStringLiteral(TELLARON_INIT_DIR)))
            ADD_FAILURE() << "the template database could not be made";
    }
    return folder->filePath(QStringLiteral("template.db"));
}

void CategoryDbTest::SetUp()
{
    const QString source = categoryTemplateDatabase();
    appContext() = AppContext {};
    appContext().TempFolder = dir.path() + QDir::separator();
    db = openCopy();
}

void CategoryDbTest::TearDown()
{
    if (db)
        db->Close();
}

std::unique_ptr<dao::Database> CategoryDbTest::openCopy(const QString &name)
{
    const QString target = dir.filePath(name);
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(categoryTemplateDatabase(), target));
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return dao::OpenDatabase(target);
}

qint64 CategoryDbTest::intOf(const QString &sql)
{
    auto rs = db->OpenRecordset(sql, dao::dbOpenSnapshot, dao::dbReadOnly);
    return rs->EOF() ? -1 : rs->Fields(0).Value().toLongLong();
}

QString CategoryDbTest::textOf(const QString &sql)
{
    auto rs = db->OpenRecordset(sql, dao::dbOpenSnapshot, dao::dbReadOnly);
    return rs->EOF() ? QStringLiteral("<none>") : rs->Fields(0).Value().toString();
}

QString CategoryDbTest::listOf(const QString &sql)
{
    QStringList out;
    auto rs = db->OpenRecordset(sql, dao::dbOpenSnapshot, dao::dbReadOnly);
    while (!rs->EOF()) {
        out << rs->Fields(0).Value().toString();
        rs->MoveNext();
    }
    return out.join(u',');
}

void CategoryDbTest::emptyTables()
{
    for (const char *t :
        {"T_CAT", "T_CAT_TYPE", "T_REZ_KOPF", "T_REZ_CAT_NDX", "T_BUCH", "T_REZ_KOCHBUCH"})
        exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
}

void CategoryDbTest::addRecipe(qint32 id, qint32 origin, int deleted, int isTemplate)
{
    exec(QStringLiteral("INSERT INTO T_REZ_KOPF (ID, RezTitle, RezHerkunft, FlagDeleted, Template) "
                        "VALUES (%1, \"Rezept %1\", %2, %3, %4)")
             .arg(id)
             .arg(origin)
             .arg(deleted)
             .arg(isTemplate));
}

void CategoryDbTest::link(qint32 recipe, qint32 cat, bool primary, qint32 no)
{
    exec(QStringLiteral(
        "INSERT INTO T_REZ_CAT_NDX (ID, CatID, CatPrimary, [No]) VALUES (%1, %2, %3, %4)")
             .arg(recipe)
             .arg(cat)
             .arg(primary ? QStringLiteral("True") : QStringLiteral("False"))
             .arg(no));
}

void CategoryDbTest::addCat(qint32 id, const QString &name, qint32 parent, bool country,
    qint32 type, bool active, qint32 wpLevel, qint32 wpRepeat)
{
    exec(QStringLiteral(
        "INSERT INTO T_CAT (ID, CatNameD, ErfassungsFlag, LaenderCode, CatType, "
        "CatParent, CatWPLevel, CatWPRepeat) VALUES (%1, %2, %3, %4, %5, %6, %7, %8)")
             .arg(id)
             .arg(dao::SqlQuote(name))
             .arg(active ? -1 : 0)
             .arg(country ? -1 : 0)
             .arg(type)
             .arg(parent)
             .arg(wpLevel)
             .arg(wpRepeat));
}

void CategoryDbTest::addBook(qint32 id, const QString &title)
{
    exec(QStringLiteral("INSERT INTO T_BUCH (ID, BuchTitel) VALUES (%1, %2)")
             .arg(id)
             .arg(dao::SqlQuote(title)));
}

void CategoryDbTest::bookLink(qint32 recipe, qint32 book)
{
    exec(QStringLiteral("INSERT INTO T_REZ_KOCHBUCH (RezID, BuchID) VALUES (%1, %2)")
             .arg(recipe)
             .arg(book));
}

} // namespace testing_support
