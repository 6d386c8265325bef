// What the database lists show of a database file: its recipe count and origin record. Only
// Tellaron databases (a recipe table and an origin record) are offered.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace database {

struct FoundDatabase {
    QString folder; // with a closing separator
    QString fileName;
    qint64 recipes = 0; // neither templates nor deleted
    bool workDatabase = true; // false: a transfer or export database
    QString description;
    QString exporter;
    QDateTime created;
    QString path() const { return folder + fileName; }
};

// Opens the file read-only and reads its row. Nothing when the file cannot be opened, has no
// recipe table or has no origin record.
std::optional<FoundDatabase> ReadFoundDatabase(const QString &folder, const QString &fileName);
std::optional<FoundDatabase> ReadFoundDatabase(const QString &path);

// The chooser's information text of a database file: description, a line break, the creation
// date (and ", " creator), a line break and the statistics line. Empty when the file cannot be
// opened; error then says why.
QString DatabaseInfoText(const QString &path, QString &error);

// The work databases the initialisation window offers.
struct InitSystemCandidates {
    bool standardExists = false; // DefaultDatabaseFile() is a Tellaron work database
    QStringList files; // relative to the data folder ("DB/Kochen.db", "Beispiel.db")
    QStringList recent; // full paths, from the first four recent entries
};
InitSystemCandidates FindInitSystemCandidates();

} // namespace database
