// The source of a database import: the file the user chose (a database, or an archive holding
// one) is copied into a fresh private temporary folder and only that copy is opened, analysed
// and brought to the program's schema. The chosen file is never written. The copy and its
// folder go with the object.
#pragma once

#include <QDate>
#include <QString>
#include <memory>

class QTemporaryDir;
namespace dao {
class Database;
}

namespace exchange {

// What a file holds, read from its first bytes (never from its name).
enum class DatabaseFileKind { Sqlite, Access, Other };
DatabaseFileKind ReadDatabaseFileKind(const QString &path);
// An archive entry that may hold a database: ".db" or ".mdb", in any case.
bool IsDatabaseEntryName(const QString &name);

// What the import dialog shows of an opened source.
struct ImportSourceInfo {
    bool HasOrigin = false; // an origin record (an exchange database)
    QString Creator;
    QString Created; // date and time in the standard text
    QString Comment;
    qint32 BookCount = -1; // -1 when it could not be read
    qint32 RecipeCount = 0;
    qint32 MenuCount = 0;
    bool WeeklyPlan = false; // every menu of the source is a weekly plan
    QDate PlanDate; // start of the first plan
};

class ImportSource {
public:
    enum class Outcome {
        Ready,
        NoDatabaseInArchive, // an archive without a ".db" or ".mdb" entry
        NotOpened, // the failure message with Reason
    };

    ImportSource();
    ~ImportSource();
    ImportSource(const ImportSource &) = delete;
    ImportSource &operator=(const ImportSource &) = delete;

    // Copies the chosen file (or the first database entry of an archive) into the private
    // folder, checks what it holds and opens the copy. origin: whether the source has an origin
    // record or at least a version table (else NotOpened with text 3430 as the reason).
    // An Access file is read into a SQLite database first. foreign: a CalcMenu database (its
    // tables LISTE, DETAILS, CATEGORY and UNIT), taken as it is.
    Outcome Open(const QString &chosenFile, bool foreign = false);
    // Origin, counts and the weekly-plan question; errors of single steps leave their value.
    ImportSourceInfo Analyse();
    // Brings the copy to the program's schema; false (with Reason) when it could not be done.
    bool Upgrade();
    // Closes and removes the copy; the object can be opened again.
    void Discard();

    dao::Database *Database() const { return m_db.get(); }
    QString CopyPath() const { return m_copy; }
    QString FolderPath() const;
    bool FromArchive() const { return m_fromArchive; }
    bool Foreign() const { return m_foreign; }
    QString Reason() const { return m_reason; }

private:
    Outcome fail(const QString &reason);

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<dao::Database> m_db;
    QString m_copy;
    QString m_reason;
    bool m_fromArchive = false;
    bool m_foreign = false;
};

// The message of an unusable source: texts 3434, the program name, 3435, two line breaks and
// the reason.
QString ImportFailureText(const QString &reason);

} // namespace exchange
