// Small Tellaron database files for the opening tests: a recipe header table, the origin
// record and the version rows, built through the data-access layer.
#pragma once

#include "database/SchemaVersion.h"
#include "platform/dao/Database.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <vector>

namespace testing_support {

struct TestDbVersion {
    int major, minor, build;
    QDate date;
    const char *desc;
};

// The version row of a database that the running program takes as current.
inline TestDbVersion currentVersion()
{
    const database::VersionParts v = database::SplitVersionText(database::ProgramVersionText());
    return {v.major, v.minor, v.build, QDate(2024, 3, 5), "Neu erstellt"};
}

// The defaults describe a current work database without plain recipes. Tests change single fields
// with designated initialisers, which must follow the order of declaration here.
struct TestDbSpec {
    int recipes = 0; // plain recipes; one template and one deleted recipe come on top
    bool origin = true; // an origin row
    bool workDb = true;
    QString description = QStringLiteral("Meine Rezepte");
    QString exporter = QStringLiteral("Anna");
    QDateTime created = QDateTime(QDate(2024, 3, 5), QTime(14, 30));
    bool recipeTable = true;
    bool versionTable = true;
    std::vector<TestDbVersion> versions {currentVersion()};
};

// The table must exist already. AddNew starts a fresh row, the values go in by field name, and
// Update is what stores them; without it the row would be lost.
inline void addRow(dao::Database &db, const QString &table,
    std::initializer_list<std::pair<const char *, QVariant>> values)
{
    auto rs = db.OpenRecordset(table, dao::dbOpenDynaset, dao::dbAppendOnly);
    rs->AddNew();
    for (const auto &[name, value] : values)
        rs->Fields(QString::fromLatin1(name)).setValue(value);
    rs->Update();
    rs->Close();
}

// The fields are added to the definition before it is appended to TableDefs, since appending
// creates the table in the file. Callers pass a size of 0 for types other than text.
inline void addTable(dao::Database &db, const QString &name,
    std::initializer_list<std::tuple<const char *, int, int>> fields)
{
    dao::TableDef td = db.CreateTableDef(name);
    for (const auto &[field, type, size] : fields)
        td.Fields().Append(td.CreateField(QString::fromLatin1(field), type, size));
    db.TableDefs().Append(td);
}

inline void makeTestDatabase(const QString &path, const TestDbSpec &spec = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto db = dao::CreateDatabase(path);
    if (spec.recipeTable) {
        addTable(*db, QStringLiteral("T_REZ_KOPF"),
            {{"ID", dao::dbLong, 0}, {"RezTitle", dao::dbText, 128},
                {"Template", dao::dbInteger, 0}, {"FlagDeleted", dao::dbInteger, 0}});
        // IDs run from 1 to recipes + 2, and the two extra rows come last. With recipes = 5, IDs 1
        // to 5 are plain, 6 is the template and 7 has FlagDeleted = -1; with 0, ID 1 is the
        // template and 2 the deleted one.
        for (int i = 1; i <= spec.recipes + 2; ++i)
            addRow(*db, QStringLiteral("T_REZ_KOPF"),
                {{"ID", i}, {"RezTitle", QStringLiteral("Rezept %1").arg(i)},
                    {"Template", i == spec.recipes + 1 ? 1 : 0},
                    {"FlagDeleted", i == spec.recipes + 2 ? -1 : 0}});
    }
    // T_LICENSE is created even when origin is false, so that case gives an empty table and not a
    // missing one.
    addTable(*db, QStringLiteral("T_LICENSE"),
        {{"WorkDB", dao::dbInteger, 0}, {"Exporter", dao::dbText, 128}, {"Created", dao::dbDate, 0},
            {"Description", dao::dbText, 255}});
    if (spec.origin)
        addRow(*db, QStringLiteral("T_LICENSE"),
            {{"WorkDB", spec.workDb ? 1 : 0}, {"Exporter", spec.exporter},
                {"Created", spec.created}, {"Description", spec.description}});
    if (spec.versionTable)
        addTable(*db, QStringLiteral("T_VERSION"),
            {{"Major", dao::dbInteger, 0}, {"Minor", dao::dbInteger, 0},
                {"Build", dao::dbInteger, 0}, {"Date", dao::dbDate, 0}, {"Desc", dao::dbText, 64}});
    // Without the version table an empty list is walked, since addRow would have no table to open.
    for (const TestDbVersion &v : spec.versionTable ? spec.versions : std::vector<TestDbVersion> {})
        addRow(*db, QStringLiteral("T_VERSION"),
            {{"Major", v.major}, {"Minor", v.minor}, {"Build", v.build},
                {"Date", QDateTime(v.date, QTime(12, 0))}, {"Desc", QString::fromUtf8(v.desc)}});
    // Closed here because the tests open the same file again by its path.
    db->Close();
}

} // namespace testing_support
