#include "database/ui/FrmDBInitExportImport.h"
#include "common/AppContext.h"
#include "common/ScriptedAnswerer.h"
#include "database/DatabaseTemplate.h"
#include "database/NewDatabase.h"
#include "database/SchemaBuilder.h"
#include "exchange/clsZIP.h"
#include "platform/dao/Dao.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testing_support::ScriptedAnswerer;

TEST(FrmDBInitExportImport, ExportTellsSizeOrFailureAndImportReadsItBack)
{
    QTemporaryDir dir;
    auto db = dao::CreateDatabase(dir.filePath(QStringLiteral("a.db")));
    database::CreateWorkSchema(*db);
    db->Execute(QStringLiteral(
        "INSERT INTO T_REZ_KOPFEINHEIT (ID, NameD, NameE, NameF) VALUES (1, \"Portionen\", "
        "\"servings\", \"portions\")"));
    const QString file = dir.filePath(QStringLiteral("basis.csv"));
    {
        ScriptedAnswerer user;
        user.answer(interaction::vbOK);
        FrmDBInitExportImport window;
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Datenbank Basis-Daten bearbeiten"));
        window.Export(*db, file, 511, 0, QDate(), QDate());
        EXPECT_TRUE(window.FlagOK);
        EXPECT_EQ(window.Percent, 100);
        EXPECT_EQ(window.Progress()->value(), 100);
        EXPECT_TRUE(user.last().text.contains(file));
        EXPECT_EQ(user.last().icon(), interaction::vbInformation);
    }
    {
        ScriptedAnswerer user;
        user.answer(interaction::vbOK);
        FrmDBInitExportImport window;
        window.Export(
            *db, dir.filePath(QStringLiteral("fehlt/basis.csv")), 511, 0, QDate(), QDate());
        EXPECT_FALSE(window.FlagOK);
        EXPECT_EQ(user.last().icon(), interaction::vbCritical);
    }
    auto target = dao::CreateDatabase(dir.filePath(QStringLiteral("b.db")));
    database::CreateWorkSchema(*target);
    {
        ScriptedAnswerer user;
        user.answerText(QString());
        FrmDBInitExportImport window;
        window.INITImport(*target, file);
        EXPECT_TRUE(window.FlagOK);
        EXPECT_EQ(window.Counter, 1);
    }
    auto rs = target->OpenRecordset(QStringLiteral("SELECT NameD FROM T_REZ_KOPFEINHEIT"));
    ASSERT_FALSE(rs->EOF());
    EXPECT_EQ(rs->Fields(0).Value().toString(), QStringLiteral("Portionen"));
}

namespace {

// New databases are made from the program's INIT files, through a temporary folder in dir,
// behind this window.
void makeNewDatabasesBehindTheWindow(const QTemporaryDir &dir)
{
    appContext() = AppContext {};
    appContext().TempFolder = dir.filePath(QStringLiteral("tmp")) + QDir::separator();
    QDir().mkpath(appContext().TempFolder);
    exchange::registerZipArchive();
    RegisterBaseDataImportWindow();
}

} // namespace

// A new database on a server: the window is up as soon as the user said yes, before the tables
// are made (which takes a while there), and the base data are read in the same window.
TEST(FrmDBInitExportImport, NewDatabaseWindowIsUpBeforeTheTablesAreMade)
{
    QTemporaryDir dir;
    makeNewDatabasesBehindTheWindow(dir);
    const QString target = dir.filePath(QStringLiteral("Server.db"));
    QStringList shown; // what the window said at each opening of the data source
    database::SetOdbcOpener([&](const QString &, const QString &) {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *window = qobject_cast<FrmDBInitExportImport *>(w); window && w->isVisible())
                shown << window->lblInfo()->text();
        return QFile::exists(target) ? dao::OpenDatabase(target) : dao::CreateDatabase(target);
    });
    {
        ScriptedAnswerer user;
        user.answer(interaction::vbYes).answerText(QStringLiteral("Vereinsküche"));
        EXPECT_TRUE(database::CreateNewDatabase(
            QStringLiteral("Kueche"), true, QString(), QStringLiteral(TELLARON_INIT_DIR)));
    }
    database::SetOdbcOpener(nullptr);
    database::SetNewDatabaseWindow(nullptr);
    ASSERT_EQ(shown.size(), 2) << shown.join(u'|').toStdString();
    EXPECT_EQ(
        shown.first(), QStringLiteral("Die Tabellen der neuen Datenbank werden angelegt ..."));
    auto db = dao::OpenDatabase(target);
    EXPECT_GT(
        db->OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM T_UNIT"))->Fields(0).Value().toInt(),
        10);
}

// Making a new database, the window showed a bare "134" below its bar while the description was
// asked: the row counter of the last table read (the 134 kitchen utensils), the line naming the
// table hidden behind the question. With every row in, the window says so and counts no row.
TEST(FrmDBInitExportImport, TheDescriptionIsAskedOverLoadedDataWithoutARowCount)
{
    QTemporaryDir dir;
    makeNewDatabasesBehindTheWindow(dir);
    QStringList shown; // the window's lines while the description is asked
    ScriptedAnswerer user;
    user.whenAsked = [&shown](const interaction::Question &q) {
        if (q.title != QStringLiteral("Datenbankbeschreibung"))
            return;
        // The question stays open a while: the window goes on showing what its timer sets.
        QElapsedTimer open;
        open.start();
        while (open.elapsed() < 300)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *window = qobject_cast<FrmDBInitExportImport *>(w); window && w->isVisible())
                shown << window->lblInfo()->text() + QStringLiteral(" | ")
                        + window->lblCounter()->text() + QStringLiteral(" | ")
                        + QString::number(window->Progress()->value());
    };
    user.answer(interaction::vbYes).answerText(QStringLiteral("Meine Rezepte"));
    EXPECT_TRUE(database::CreateNewDatabase(dir.filePath(QStringLiteral("Tellaron.db")), false,
        QString(), QStringLiteral(TELLARON_INIT_DIR)));
    database::SetNewDatabaseWindow(nullptr);
    EXPECT_EQ(shown.join(u'\n').toStdString(), "Die Basis-Daten sind geladen. |  | 100");
}
