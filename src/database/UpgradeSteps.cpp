#include "database/UpgradeSteps.h"

#include "common/ResText.h"
#include "database/DatabaseMaintenance.h"
#include "database/FoodExtras.h"
#include "database/LevelSetRewrite.h"
#include "database/LexiconContent.h"
#include "database/NutrientColumns.h"
#include "database/UpgradeHooks.h"
#include "database/clBlob.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"

#include <QFile>
#include <QSet>
#include <algorithm>
#include <optional>

namespace database {

namespace {

// One field as a step defines it; size and default left unset keep the engine's defaults.
struct FieldSpec {
    const char *name;
    int type;
    int size = 0;
    bool required = false;
    const char *defaultValue = nullptr; // Jet literal: "0", "\"\"", "True"
    std::optional<bool> zeroLength = std::nullopt;
};

struct IndexSpec {
    const char *name;
    QStringList fields;
    bool primary = false;
    bool unique = false;
    bool ignoreNulls = false;
};

constexpr const char *kEmpty = "\"\"";

QString str(const char *s)
{
    return QString::fromLatin1(s);
}

dao::Field makeField(const dao::TableDef &def, const FieldSpec &spec)
{
    dao::Field f = def.CreateField(str(spec.name), spec.type, spec.size);
    f.setAttributes(dao::dbUpdatableField | (spec.type == dao::dbText ? dao::dbVariableField : 0));
    f.setRequired(spec.required);
    if (spec.defaultValue)
        f.setDefaultValue(str(spec.defaultValue));
    // Texts may be empty unless the step says otherwise (the empty text is what several
    // steps write as a first value).
    f.setAllowZeroLength(spec.zeroLength.value_or(true));
    return f;
}

dao::Index makeIndex(const dao::TableDef &def, const IndexSpec &spec)
{
    dao::Index idx = def.CreateIndex(str(spec.name));
    for (const QString &name : spec.fields)
        idx.Fields().Append(idx.CreateField(name));
    idx.setPrimary(spec.primary);
    idx.setUnique(spec.unique);
    idx.setIgnoreNulls(spec.ignoreNulls);
    return idx;
}

bool hasTable(dao::Database &db, const QString &table)
{
    return db.TableDefs().find(table) != nullptr;
}

bool hasField(dao::Database &db, const QString &table, const QString &field)
{
    dao::TableDefs defs = db.TableDefs();
    dao::TableDef *def = defs.find(table);
    return def && def->Fields().find(field);
}

// Adds the field unless the table is missing or has it; true when it was added
// now.
bool addField(dao::Database &db, const char *table, const FieldSpec &spec)
{
    dao::TableDefs defs = db.TableDefs();
    dao::TableDef *def = defs.find(str(table));
    if (!def || def->Fields().find(str(spec.name)))
        return false;
    def->Fields().Append(makeField(*def, spec));
    return true;
}

bool addIndex(dao::Database &db, const char *table, const IndexSpec &spec)
{
    dao::TableDefs defs = db.TableDefs();
    dao::TableDef *def = defs.find(str(table));
    if (!def || def->Indexes().find(str(spec.name)))
        return false;
    def->Indexes().Append(makeIndex(*def, spec));
    return true;
}

// Creates the table unless it exists; true when it was created now.
bool createTable(dao::Database &db, const char *table, const std::vector<FieldSpec> &fields,
    const std::vector<IndexSpec> &indexes)
{
    if (hasTable(db, str(table)))
        return false;
    dao::TableDef def = db.CreateTableDef(str(table));
    for (const FieldSpec &f : fields)
        def.Fields().Append(makeField(def, f));
    for (const IndexSpec &i : indexes)
        def.Indexes().Append(makeIndex(def, i));
    db.TableDefs().Append(def);
    return true;
}

bool deleteField(dao::Database &db, const QString &table, const QString &field)
{
    dao::TableDefs defs = db.TableDefs();
    dao::TableDef *def = defs.find(table);
    if (!def || !def->Fields().find(field))
        return false;
    def->Fields().Delete(field);
    return true;
}

// Renames the field unless it is missing or the new name is taken.
bool renameField(dao::Database &db, const QString &table, const QString &from, const QString &to)
{
    dao::TableDefs defs = db.TableDefs();
    dao::TableDef *def = defs.find(table);
    if (!def)
        return false;
    dao::Field *f = def->Fields().find(from);
    if (!f || def->Fields().find(to))
        return false;
    f->setName(to);
    return true;
}

void run(dao::Database &db, const QString &sql)
{
    db.Execute(sql, dao::dbFailOnError);
}

// Gives an existing table exactly the given definition, keeping its rows in the columns both
// share: a new table is filled from the old one, which then gives way to it.
void redefineTable(dao::Database &db, const char *table, const std::vector<FieldSpec> &fields,
    const std::vector<IndexSpec> &indexes)
{
    const QString name = str(table);
    const QString fresh = name + QStringLiteral("_NEW");
    QStringList shared;
    {
        dao::TableDefs defs = db.TableDefs();
        dao::TableDef *def = defs.find(name);
        if (!def)
            return;
        for (const FieldSpec &f : fields)
            if (def->Fields().find(str(f.name)))
                shared << QLatin1Char('[') + str(f.name) + QLatin1Char(']');
    }
    if (hasTable(db, fresh))
        db.TableDefs().Delete(fresh);
    createTable(db, qPrintable(fresh), fields, indexes);
    if (!shared.isEmpty()) {
        const QString columns = shared.join(QLatin1Char(','));
        run(db, QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(fresh, columns, name));
    }
    db.TableDefs().Delete(name);
    db.TableDefs()(fresh).setName(name);
}

// Moves the single pictures of an old column into attachments number 1 of their
// owners. Returns the number of pictures that could not be moved and stay in
// the column.
int movePicturesToAttachments(dao::Database &db, const char *table, const char *column,
    const char *idColumn, qint32 ownerKind)
{
    if (!hasField(db, str(table), str(column)))
        return 0;
    auto rs = db.OpenRecordset(QStringLiteral("SELECT %1,%2 FROM %3 WHERE %1 Is Not Null")
                                   .arg(str(column), str(idColumn), str(table)));
    int left = 0;
    while (!rs->EOF()) {
        const QByteArray data = rs->Fields(str(column)).Value().toByteArray();
        const qint32 owner = rs->Fields(str(idColumn)).Value().toInt();
        clBlob blob(&db);
        blob.SetDB(&db);
        // Attachment 1 may exist already: the same picture from an interrupted run counts as
        // moved; another picture is kept and this one gets the next number.
        bool moved = data.isEmpty(); // an empty picture is no picture
        if (!moved && blob.Loadr(ownerKind, owner, 1))
            moved = blob.BlobData() == data;
        if (!moved) {
            const bool numberOneTaken = blob.IsUsed();
            blob.Void();
            blob.SetDB(&db);
            blob.setIDReference(owner);
            blob.setIDNum(numberOneTaken ? 0 : 1);
            blob.setIDType(ownerKind);
            blob.setBlobData(data);
            moved = blob.Save();
        }
        if (moved) {
            rs->Edit();
            rs->Fields(str(column)).setValue(QVariant());
            rs->Update();
        } else {
            blob.MarkAsUnchanged();
            ++left;
        }
        rs->MoveNext();
    }
    return left;
}

int convertPictures(dao::Database &db, const char *table, const char *column, const char *idColumn,
    qint32 ownerKind, const QString &status)
{
    ShowSplashStatus(status);
    const int left = movePicturesToAttachments(db, table, column, idColumn, ownerKind);
    ShowSplashStatus(LoadResText(526)); // what the upgrade showed before

    return left;
}

// ---------------------------------------------------------------------------------------------
// The steps.

void step_000_50_073(UpgradeStepContext &c)
{
    const bool processing
        = addField(c.db, "T_REZ_ZUTAT", {"ZutVerarbeitung", dao::dbText, 64, false, kEmpty, true});
    const bool preparation
        = addField(c.db, "T_REZ_ZUTAT", {"ZutZubereitung", dao::dbMemo, 0, false, kEmpty, true});
    if (processing)
        run(c.db, QStringLiteral("UPDATE T_REZ_ZUTAT SET ZutVerarbeitung=\"\""));
    if (preparation)
        run(c.db, QStringLiteral("UPDATE T_REZ_ZUTAT SET ZutZubereitung=Null"));
}

const std::vector<FieldSpec> kGuestFields {{"MenuID", dao::dbLong, 0, true, "0"},
    {"No", dao::dbLong, 0, true, "0"}, {"AdressID", dao::dbLong, 0, true, "0"},
    {"Notiz", dao::dbMemo, 0, false, nullptr, true}};
const std::vector<IndexSpec> kGuestIndexes {
    {"PrimaryKey", {QStringLiteral("MenuID"), QStringLiteral("No")}, true, true}};

void step_001_10_090(UpgradeStepContext &c)
{
    dao::Database &db = c.db;
    if (c.versionBefore < QLatin1String("001.10.089")) {
        const bool parent = addField(db, "T_ADRESSE", {"ParentID", dao::dbLong, 0, false, "0"});
        const bool picture = addField(db, "T_ADRESSE", {"Picture", dao::dbLongBinary});
        if (parent)
            run(db, QStringLiteral("UPDATE T_ADRESSE SET ParentID=0"));
        addIndex(db, "T_ADRESSE", {"ParentID", {QStringLiteral("ParentID")}});
        if (picture)
            run(db, QStringLiteral("UPDATE T_ADRESSE SET Picture=Null"));

        createTable(db, "T_LITERATUR",
            {{"QuelleID", dao::dbLong, 0, true, "0"},
                {"Title", dao::dbText, 64, true, kEmpty, false},
                {"Jahrgang", dao::dbLong, 0, true, "0"},
                {"ISBN", dao::dbText, 10, false, kEmpty, true},
                {"EAN", dao::dbText, 13, false, kEmpty, true},
                {"AutorID", dao::dbLong, 0, true, "0"}, {"VerlagID", dao::dbLong, 0, true, "0"},
                {"AusgabeNr", dao::dbText, 10, false, kEmpty, true},
                {"Notiz", dao::dbMemo, 0, false, nullptr, false},
                {"DeckblattBild", dao::dbLongBinary}},
            {{"PrimaryKey", {QStringLiteral("QuelleID")}, true, true}});

        for (const char *name : {"ProduzentID", "KellermeisterID", "ViticulturistID"}) {
            if (addField(db, "T_WEIN", {name, dao::dbLong, 0, false, "0"}))
                run(db, QStringLiteral("UPDATE T_WEIN SET %1=0").arg(str(name)));
        }

        createTable(db, "T_MENU_GAST", kGuestFields, kGuestIndexes);

        if (addField(db, "T_REZ_KOPF", {"RezQuelleID", dao::dbLong, 0, false, "0"}))
            run(db, QStringLiteral("UPDATE T_REZ_KOPF SET RezQuelleID=0"));
        if (addField(db, "T_REZ_KOPF", {"RezQuellePage", dao::dbText, 8, false, kEmpty, true}))
            run(db, QStringLiteral("UPDATE T_REZ_KOPF SET RezQuellePage=\"\""));
        addField(db, "T_REZ_KOPF", {"RezWeinTipp", dao::dbMemo});
    }

    // The guests of the recipe era become the guests of menus.
    const QString oldGuests = QStringLiteral("T_REZ_GAST");
    const QString guests = QStringLiteral("T_MENU_GAST");
    QString addressed;
    if (hasTable(db, oldGuests)) {
        if (!hasTable(db, guests)) {
            db.TableDefs()(oldGuests).setName(guests);
            addressed = guests;
        } else {
            addressed = oldGuests;
        }
    } else if (hasField(db, guests, QStringLiteral("RezID"))) {
        addressed = guests; // renamed before, fields not yet changed
    }
    if (!addressed.isEmpty()) {
        renameField(db, addressed, QStringLiteral("RezID"), QStringLiteral("MenuID"));
        deleteField(db, addressed, QStringLiteral("Anlass"));
        deleteField(db, addressed, QStringLiteral("Datum"));
        // The renamed table takes the definition a new guest table has, rows kept.
        if (addressed == guests)
            redefineTable(db, "T_MENU_GAST", kGuestFields, kGuestIndexes);
    }

    deleteField(db, QStringLiteral("T_REZ_KOPF"), QStringLiteral("RezWeinLexID"));
    addField(db, "T_REZ_KOPF", {"RezWeinTipp", dao::dbMemo});
    // Only tips that are still unset become the empty text; written tips stay.
    if (hasField(db, QStringLiteral("T_REZ_KOPF"), QStringLiteral("RezWeinTipp")))
        run(db,
            QStringLiteral("UPDATE T_REZ_KOPF SET RezWeinTipp=\"\" WHERE "
                           "RezWeinTipp Is Null"));
}

void step_001_10_091(UpgradeStepContext &c)
{
    if (addField(c.db, "T_MENU_KOPF", {"MenuDatum", dao::dbDate, 0, false, "0"}))
        run(c.db, QStringLiteral("UPDATE T_MENU_KOPF SET MenuDatum=0"));
    // The guests are kept: they were renamed into T_MENU_GAST by the step before.
}

void step_001_10_092(UpgradeStepContext &c)
{
    if (addField(c.db, "T_MENU_GANG", {"WeinID", dao::dbLong, 0, true, "0"}))
        run(c.db, QStringLiteral("UPDATE T_MENU_GANG SET WeinID=0"));
}

void step_001_10_093(UpgradeStepContext &c)
{
    if (addField(c.db, "T_ADRESSE", {"AliasID", dao::dbLong, 0, true, "0"}))
        run(c.db, QStringLiteral("UPDATE T_ADRESSE SET AliasID=0"));
    addIndex(c.db, "T_ADRESSE", {"AliasID", {QStringLiteral("AliasID")}});
}

void step_001_10_094(UpgradeStepContext &c)
{
    // A missing ISBN column is what this step leaves behind anyway.
    deleteField(c.db, QStringLiteral("T_LITERATUR"), QStringLiteral("ISBN"));
}

void step_001_10_095(UpgradeStepContext &c)
{
    dao::Database &db = c.db;
    const QString head = QStringLiteral("T_REZ_KOPF");
    {
        dao::TableDefs defs = db.TableDefs();
        dao::TableDef *def = defs.find(head);
        dao::Field *card = def ? def->Fields().find(QStringLiteral("RezMenuCard")) : nullptr;
        if (card && card->Type() == dao::dbText && card->Size() < 128)
            DBAlterTextColumn(db, head, QStringLiteral("RezMenuCard"), 128);
    }
    const QString oldTip = QStringLiteral("RezWeinTip");
    const QString tip = QStringLiteral("RezWeinTipp");
    if (!renameField(db, head, oldTip, tip) && hasField(db, head, oldTip)
        && hasField(db, head, tip)) {
        // Both columns: the tips written under the old name must not vanish behind
        // the empty new column.
        run(db,
            QStringLiteral("UPDATE T_REZ_KOPF SET RezWeinTipp=RezWeinTip WHERE "
                           "(RezWeinTipp Is "
                           "Null OR RezWeinTipp=\"\") AND RezWeinTip Is Not Null"));
    }
}

void step_001_10_099(UpgradeStepContext &c)
{
    for (const char *table : {"T_LITERATUR", "T_ADRESSE"}) {
        for (const char *name : {"Fingerprint1", "Fingerprint2"}) {
            if (addField(c.db, table, {name, dao::dbLong, 0, false, "0"}))
                run(c.db, QStringLiteral("UPDATE %1 SET %2=0").arg(str(table), str(name)));
        }
    }
}

void step_001_19_103(UpgradeStepContext &c)
{
    for (const FieldSpec &f : {FieldSpec {"CatParent", dao::dbLong, 0, false, "0"},
             FieldSpec {"CatWPLevel", dao::dbLong, 0, false, "0"},
             FieldSpec {"CatWPRepeat", dao::dbInteger, 0, false, "0"}}) {
        if (addField(c.db, "T_CAT", f))
            run(c.db, QStringLiteral("UPDATE T_CAT SET %1=0").arg(str(f.name)));
    }
    // Plan locks and parent links already set are kept.
    for (const char *name : {"WPExclude", "RezParent"}) {
        if (addField(c.db, "T_REZ_KOPF", {name, dao::dbLong, 0, false, "0"}))
            run(c.db, QStringLiteral("UPDATE T_REZ_KOPF SET %1=0").arg(str(name)));
    }
    addIndex(c.db, "T_REZ_KOPF", {"IParent", {QStringLiteral("RezParent")}, false, false, true});
}

void step_001_19_104(UpgradeStepContext &c)
{
    for (const char *name : {"WPLevel", "WPDay"}) {
        if (addField(c.db, "T_MENU_GANG", {name, dao::dbLong, 0, false, "0"}))
            run(c.db, QStringLiteral("UPDATE T_MENU_GANG SET %1=0").arg(str(name)));
    }
}

void step_001_19_107(UpgradeStepContext &c)
{
    // Several attachments of one owner share ID, IDType and IDReference and
    // differ in IDNum.
    createTable(c.db, "T_BLOB",
        {{"ID", dao::dbLong, 0, true, "0"}, {"IDReference", dao::dbLong, 0, true, "0"},
            {"IDType", dao::dbLong, 0, true, "0"}, {"IDNum", dao::dbLong, 0, true, "0"},
            {"Property", dao::dbLong, 0, true, "0"},
            {"BlobPath", dao::dbText, 255, false, kEmpty, true},
            {"Blob", dao::dbLongBinary, 0, false, nullptr, true}},
        {{"PrimIndex", {QStringLiteral("ID"), QStringLiteral("IDNum")}, true, true},
            {"RefIndex",
                {QStringLiteral("IDType"), QStringLiteral("IDReference"), QStringLiteral("IDNum")},
                false, true}});
    convertPictures(c.db, "T_REZ_KOPF", "RezBild", "ID", clBlob::RecipePicture,
        QStringLiteral("Rezept-Bilder werden konvertiert"));
}

void step_001_19_108(UpgradeStepContext &c)
{
    dao::Database &db = c.db;
    createTable(db, "T_WPLevel",
        {{"ID", dao::dbLong, 0, true, "0"}, {"WPOrder", dao::dbLong, 0, true, "0"},
            {"WPName", dao::dbText, 32, true, nullptr, false},
            {"WPCost", dao::dbCurrency, 0, true, "0"}, {"WPPrint", dao::dbBoolean, 0, true, "True"},
            {"WPRepeat", dao::dbBoolean, 0, true, "False"}},
        {{"PrimIndex", {QStringLiteral("ID")}, true, true},
            {"RefIndex", {QStringLiteral("WPOrder")}, false, true}});

    auto rs
        = db.OpenRecordset(QStringLiteral("SELECT MenuQuelle FROM T_MENU_KOPF WHERE MenuTree=-3"));
    while (!rs->EOF()) {
        const QVariant value = rs->Fields(QStringLiteral("MenuQuelle")).Value();
        const QString text = value.isNull() ? QString() : value.toString();
        const QString rewritten = RewriteLevelSet(text);
        if (value.isNull() || rewritten != text) {
            rs->Edit();
            rs->Fields(QStringLiteral("MenuQuelle"))
                .setValue(rewritten.isNull() ? QStringLiteral("") : rewritten);
            rs->Update();
        }
        rs->MoveNext();
    }
}

void step_001_19_109(UpgradeStepContext &c)
{
    // The column goes only once every picture in it has its attachment.
    const int left = convertPictures(c.db, "T_REZ_KOPF", "RezBild", "ID", clBlob::RecipePicture,
        QStringLiteral("Rezept-Bilder werden konvertiert"));
    if (left > 0) {
        throw dao::Error(dao::errIntegrity,
            QStringLiteral("%1 Rezept-Bilder konnten nicht übernommen "
                           "werden; die Spalte RezBild "
                           "bleibt erhalten.")
                .arg(left));
    }
    deleteField(c.db, QStringLiteral("T_REZ_KOPF"), QStringLiteral("RezBild"));
    addField(c.db, "T_BLOB", {"Description", dao::dbMemo, 0, false, nullptr, true});
}

void step_001_19_110(UpgradeStepContext &c)
{
    addField(c.db, "T_LITERATUR", {"Lagerort", dao::dbText, 16, false, nullptr, true});
}

void step_001_19_111(UpgradeStepContext &c)
{
    createTable(c.db, "T_LITERATUR_Cat_Ndx",
        {{"ID", dao::dbLong, 0, true, "0"}, {"CatID", dao::dbLong, 0, true, "0"},
            {"CatPrimary", dao::dbBoolean, 0, true, "0"}},
        {{"PrimIndex", {QStringLiteral("ID"), QStringLiteral("CatID")}, true, true}});
    if (addField(c.db, "T_LITERATUR", {"Borrowed", dao::dbText, 32, false, kEmpty, true}))
        run(c.db, QStringLiteral("UPDATE T_LITERATUR SET Borrowed=''"));
    if (addField(c.db, "T_LITERATUR", {"Rating", dao::dbInteger, 2, true, "0"}))
        run(c.db, QStringLiteral("UPDATE T_LITERATUR SET Rating=0"));
}

void step_001_19_112(UpgradeStepContext &c)
{
    dao::Database &db = c.db;
    const QString cat = QStringLiteral("T_CAT");
    const QString parent = QStringLiteral("CatParent");
    const QString temp = QStringLiteral("temp");
    if (!hasTable(db, cat))
        return;
    int parentType = -1;
    {
        dao::TableDefs defs = db.TableDefs();
        if (const dao::Field *f = defs(cat).Fields().find(parent))
            parentType = f->Type();
    }
    const bool haveTemp = hasField(db, cat, temp);
    // The parent column carries the index a new database has on it.
    const IndexSpec parentIndex {"CatParent", {parent}};
    if (parentType == dao::dbLong) {
        if (haveTemp)
            deleteField(db, cat, temp);
        addIndex(db, "T_CAT", parentIndex);
        return;
    }
    if (parentType < 0) {
        // An earlier run copied the values and dropped the column: finish the
        // rename.
        if (haveTemp && renameField(db, cat, temp, parent))
            addIndex(db, "T_CAT", parentIndex);
        return;
    }
    // Indexes on the column are taken off for the swap and put back on the new
    // column.
    std::vector<dao::Index> parentIndexes;
    {
        dao::TableDefs defs = db.TableDefs();
        dao::TableDef &def = defs(cat);
        QStringList names;
        for (dao::Index &idx : def.Indexes()) {
            if (idx.Fields().find(parent))
                names << idx.Name();
        }
        for (const QString &name : names) {
            dao::Index copy = def.CreateIndex(name);
            const dao::Index &orig = def.Indexes()(name);
            for (const dao::Field &f : orig.Fields())
                copy.Fields().Append(copy.CreateField(f.Name()));
            copy.setPrimary(orig.Primary());
            copy.setUnique(orig.Unique());
            copy.setIgnoreNulls(orig.IgnoreNulls());
            parentIndexes.push_back(copy);
            def.Indexes().Delete(name);
        }
    }
    if (!haveTemp) {
        dao::TableDefs defs = db.TableDefs();
        dao::TableDef &def = defs(cat);
        dao::Field f = def.CreateField(temp, dao::dbLong);
        f.setDefaultValue(QStringLiteral("0")); // as the column of a new database
        def.Fields().Append(f);
    }
    run(db, QStringLiteral("Update T_CAT set temp=CatParent"));
    deleteField(db, cat, parent);
    renameField(db, cat, temp, parent);
    for (const dao::Index &idx : parentIndexes) {
        dao::TableDefs defs = db.TableDefs();
        defs(cat).Indexes().Append(idx);
    }
    addIndex(db, "T_CAT", parentIndex);
}

void step_001_99_114(UpgradeStepContext &c)
{
    // The cover column stays; a cover that cannot be moved is still read from it.
    convertPictures(c.db, "T_LITERATUR", "DeckblattBild", "QuelleID", clBlob::LiteratureCover,
        QStringLiteral("Literatur-Bilder werden konvertiert"));
}

void step_002_00_126(UpgradeStepContext &c)
{
    dao::TableDefs defs = c.db.TableDefs();
    dao::TableDef *def = defs.find(QStringLiteral("T_UNIT"));
    if (!def)
        return;
    if (def->Fields().find(QStringLiteral("NoFractionOnScale")))
        return; // set by an earlier run; the user may have changed the flags since
    dao::Field flag = def->CreateField(QStringLiteral("NoFractionOnScale"), dao::dbBoolean);
    flag.setDefaultValue(QStringLiteral("False")); // as the column of a new database
    def->Fields().Append(flag);
    run(c.db, QStringLiteral("Update T_UNIT set NoFractionOnScale=False"));
    run(c.db,
        QStringLiteral("Update T_Unit set NoFractionOnScale=True WHERE UnitShortD IN "
                       "(\"ML\",\"GR\",\"PR\", \"TR\", \"SP\")"));
}

// The Meal-Master unit codes the template's unit table carries since this version.
struct MealMasterUnit {
    const char *shortD;
    const char *nameD;
    const char *code; // English short name (British and American)
    const char *nameUK;
    const char *nameUS;
    double conv;
    double convUS;
    int autoScaleIndex;
    double autoScaleValue;
    int naehrScaleIndex;
    double naehrScaleValue;
    bool unscaled;
};

constexpr MealMasterUnit kMealMasterUnits[] = {
    {"PP", "pro Portion", "x", "per serving", "per serving", 1, 1, 0, 1, 0, 1, true},
    {"KL", "klein", "sm", "small", "small", 1, 1, 0, 1, 0, 1, false},
    {"MI", "mittelgroß", "md", "medium", "medium", 1, 1, 0, 1, 0, 1, false},
    {"GRO", "groß", "lg", "large", "large", 1, 1, 0, 1, 0, 1, false},
    {"BE", "Becher", "ct", "carton", "carton", 1, 1, 0, 1, 0, 1, false},
    {"TL", "Teelöffel", "t", "teaspoon", "teaspoon", 1, 1, 8, 3, 4, 5, false},
    {"TL", "Teelöffel", "ts", "teaspoon", "teaspoon", 1, 1, 8, 3, 4, 5, false},
    {"EL", "Esslöffel", "T", "tablespoon", "tablespoon", 1, 1, 0, 1, 4, 15, false},
    {"EL", "Esslöffel", "tb", "tablespoon", "tablespoon", 1, 1, 0, 1, 4, 15, false},
    {"ML", "Milliliter", "fl", "fluid ounce", "fluid ounce", 28.4131, 0.9608, 0, 1, 4, 28.4131,
        false},
    {"ML", "Milliliter", "ga", "gallon", "gallon", 4546.09, 1.2009, 0, 1, 4, 4546.09, false},
    {"ML", "Milliliter", "cb", "cubic centimetre", "cubic centimeter", 1, 1, 0, 1, 4, 1, false},
    {"MG", "Milligramm", "cg", "centigram", "centigram", 10, 1, 0, 1, 1, 0.01, false},
    {"MG", "Milligramm", "dg", "decigram", "decigram", 100, 1, 0, 1, 1, 0.1, false},
};

// Every Meal-Master unit code gets a unit: "sm" (small) leaves the unit "etwas", and a code no
// unit carries (compared in its case: "t" is a teaspoon, "T" a tablespoon) is added with the
// next free ID. Units the user has are kept as they are.
void step_002_10_136(UpgradeStepContext &c)
{
    if (!hasTable(c.db, QStringLiteral("T_UNIT")))
        return;
    QSet<QString> codes;
    qint32 maxId = 0;
    {
        auto rs = c.db.OpenRecordset(
            QStringLiteral("SELECT ID, UnitNameD, UnitShortUK, UnitShortUS FROM T_UNIT"),
            dao::dbOpenDynaset);
        for (; !rs->EOF(); rs->MoveNext()) {
            maxId = std::max(maxId, rs->Fields(QStringLiteral("ID")).Value().toInt());
            const QString uk = rs->Fields(QStringLiteral("UnitShortUK")).Value().toString();
            const QString us = rs->Fields(QStringLiteral("UnitShortUS")).Value().toString();
            if (rs->Fields(QStringLiteral("UnitNameD")).Value().toString() == QLatin1String("etwas")
                && (uk == QLatin1String("sm") || us == QLatin1String("sm"))) {
                rs->Edit();
                rs->Fields(QStringLiteral("UnitShortUK")).setValue(QStringLiteral("some"));
                rs->Fields(QStringLiteral("UnitShortUS")).setValue(QStringLiteral("some"));
                rs->Update();
                continue;
            }
            codes.insert(uk);
            codes.insert(us);
        }
    }
    auto rs = c.db.OpenRecordset(QStringLiteral("T_UNIT"), dao::dbOpenDynaset, dao::dbAppendOnly);
    for (const MealMasterUnit &u : kMealMasterUnits) {
        const QString code = QString::fromUtf8(u.code);
        if (codes.contains(code))
            continue;
        codes.insert(code);
        rs->AddNew();
        rs->Fields(QStringLiteral("ID")).setValue(++maxId);
        rs->Fields(QStringLiteral("UnitShortD")).setValue(QString::fromUtf8(u.shortD));
        rs->Fields(QStringLiteral("UnitNameD")).setValue(QString::fromUtf8(u.nameD));
        rs->Fields(QStringLiteral("UnitShortUK")).setValue(code);
        rs->Fields(QStringLiteral("UnitNameUK")).setValue(QString::fromUtf8(u.nameUK));
        rs->Fields(QStringLiteral("UnitShortUS")).setValue(code);
        rs->Fields(QStringLiteral("UnitNameUS")).setValue(QString::fromUtf8(u.nameUS));
        rs->Fields(QStringLiteral("ConvMetrisch")).setValue(u.conv);
        rs->Fields(QStringLiteral("ConvMetrischUS")).setValue(u.convUS);
        rs->Fields(QStringLiteral("AutoScaleIndex")).setValue(u.autoScaleIndex);
        rs->Fields(QStringLiteral("AutoScaleValue")).setValue(u.autoScaleValue);
        rs->Fields(QStringLiteral("NaehrScaleIndex")).setValue(u.naehrScaleIndex);
        rs->Fields(QStringLiteral("NaehrScaleValue")).setValue(u.naehrScaleValue);
        rs->Fields(QStringLiteral("Unscaled")).setValue(u.unscaled);
        rs->Update();
    }
}

// The recipe title index becomes the wider one new databases get: result lists read id,
// title, parent and the deleted and template flags in title order, and with all of them in
// the index SQLite never reads the table row. The id follows the title, so the order by title
// and then id still comes from the index.
void step_002_10_137(UpgradeStepContext &c)
{
    const QString table = QStringLiteral("T_REZ_KOPF");
    const QStringList wanted {QStringLiteral("RezTitle"), QStringLiteral("ID"),
        QStringLiteral("FlagDeleted"), QStringLiteral("Template"), QStringLiteral("RezParent")};
    if (!hasTable(c.db, table))
        return;
    for (const QString &field : wanted) {
        if (!hasField(c.db, table, field))
            return;
    }
    {
        dao::TableDefs defs = c.db.TableDefs();
        dao::TableDef &def = defs(table);
        if (const dao::Index *idx = def.Indexes().find(QStringLiteral("RezTitle"))) {
            QStringList fields;
            for (const dao::Field &f : idx->Fields())
                fields << f.Name();
            if (fields.join(u',').compare(wanted.join(u','), Qt::CaseInsensitive) == 0)
                return;
            def.Indexes().Delete(QStringLiteral("RezTitle"));
        }
    }
    addIndex(c.db, "T_REZ_KOPF", {"RezTitle", wanted});
}

// The highest id each table handed out ("T_USER.ID", "T_LIEFERUNG.ID"), so the id of a deleted
// row is never given out again. The table starts empty; ids deleted before it existed are not
// known.
void step_002_10_139(UpgradeStepContext &c)
{
    createTable(c.db, "T_ID_MARK",
        {{"TableName", dao::dbText, 64, true, nullptr, true},
            {"LastID", dao::dbLong, 0, true, "0"}},
        {{"PrimaryKey", {QStringLiteral("TableName")}, true, true}});
}

// Category type levels 1 to 3 are fixed ("Eigene", "Durch MM-Import", "Durch DB-Import") and
// have no row. Older base data stored its own levels under those numbers, so their categories
// showed under the fixed levels. Each such row moves to a free number; the base data's root
// category of the same name and its descendants of that level follow it. Categories the user
// or an import filed under the fixed level stay there.
// The food names of the food key run to 132 characters.
void step_002_10_140(UpgradeStepContext &c)
{
    if (!hasTable(c.db, QStringLiteral("T_BLS_KEY")))
        return;
    for (const char *column : {"ST", "STE", "STF"}) {
        dao::TableDefs defs = c.db.TableDefs();
        const dao::Field *f = defs(QStringLiteral("T_BLS_KEY")).Fields().find(str(column));
        if (!f || f->Type() != dao::dbText || f->Size() >= 132)
            continue;
        c.db.Execute(
            QStringLiteral("ALTER TABLE T_BLS_KEY ALTER COLUMN [%1] TEXT(132)").arg(str(column)));
    }
}

// A shopping-list line names the part it belongs to (its Num), so two parts of the same
// recipe keep their own lines; ZutRecipe keeps the recipe id for other readers. ZutRezept marks
// a line that is itself a recipe (ZutBLSID then holds its recipe id); older rows are food lines.
void step_002_10_144(UpgradeStepContext &c)
{
    if (!hasTable(c.db, QStringLiteral("T_SHOPPING_DETAIL")))
        return;
    addField(c.db, "T_SHOPPING_DETAIL", {"ZutPart", dao::dbLong, 0, false, "0"});
    addField(c.db, "T_SHOPPING_DETAIL", {"ZutRezept", dao::dbBoolean, 0, false, "False"});
}

// The German ingredient words, grams per piece and grams per kitchen unit the template holds
// since this version, for the foods the database has; what the user entered stays.
void step_002_10_146(UpgradeStepContext &c)
{
    for (const char *table : {"T_BLS_KEY", "T_BLS_DAT", "T_INFO_KEY", "T_UNIT"})
        if (!hasTable(c.db, str(table)))
            return;
    LoadFoodExtras(c.db, ShippedFoodExtras());
}

void step_002_10_135(UpgradeStepContext &c)
{
    if (!hasTable(c.db, QStringLiteral("T_CAT_TYPE")) || !hasTable(c.db, QStringLiteral("T_CAT")))
        return;
    const bool tree = hasField(c.db, QStringLiteral("T_CAT"), QStringLiteral("CatParent"));
    for (qint32 old = 1; old <= 3; ++old) {
        QString name;
        QVariant parent, classified;
        {
            auto rs = c.db.OpenRecordset(
                QStringLiteral("SELECT CatTypeName,CatParentID,CatClassified FROM T_CAT_TYPE "
                               "WHERE CatTypeID=%1")
                    .arg(old),
                dao::dbOpenSnapshot);
            if (rs->EOF())
                continue;
            name = rs->Fields(0).Value().toString();
            parent = rs->Fields(1).Value();
            classified = rs->Fields(2).Value();
        }
        qint32 next = 4;
        {
            auto rs = c.db.OpenRecordset(
                QStringLiteral("SELECT MAX(CatTypeID) FROM T_CAT_TYPE"), dao::dbOpenSnapshot);
            if (!rs->EOF() && !rs->Fields(0).IsNull())
                next = qMax(next, rs->Fields(0).Value().toInt() + 1);
        }
        {
            auto rs = c.db.OpenRecordset(QStringLiteral("T_CAT_TYPE"), dao::dbOpenDynaset);
            rs->AddNew();
            rs->Fields(QStringLiteral("CatTypeID")).setValue(next);
            rs->Fields(QStringLiteral("CatTypeName")).setValue(name);
            rs->Fields(QStringLiteral("CatParentID")).setValue(parent);
            rs->Fields(QStringLiteral("CatClassified")).setValue(classified);
            rs->Update();
        }
        run(c.db, QStringLiteral("DELETE FROM T_CAT_TYPE WHERE CatTypeID=%1").arg(old));

        // The root category named like the level, then its descendants of the same level;
        // bounded by the number of categories, so a cycle in the parents ends.
        QList<qint32> moving;
        {
            auto rs = c.db.OpenRecordset(
                QStringLiteral("SELECT ID FROM T_CAT WHERE CatType=%1 AND CatNameD=%2")
                        .arg(old)
                        .arg(dao::SqlQuote(name))
                    + (tree ? QStringLiteral(" AND (CatParent=0 OR CatParent Is Null)")
                            : QString()),
                dao::dbOpenSnapshot);
            for (; !rs->EOF(); rs->MoveNext())
                moving.append(rs->Fields(0).Value().toInt());
        }
        for (qsizetype i = 0; tree && i < moving.size() && i < 100000; ++i) {
            auto rs = c.db.OpenRecordset(
                QStringLiteral("SELECT ID FROM T_CAT WHERE CatType=%1 AND CatParent=%2")
                    .arg(old)
                    .arg(moving[i]),
                dao::dbOpenSnapshot);
            for (; !rs->EOF(); rs->MoveNext()) {
                const qint32 id = rs->Fields(0).Value().toInt();
                if (!moving.contains(id))
                    moving.append(id);
            }
        }
        for (const qint32 id : std::as_const(moving))
            run(c.db, QStringLiteral("UPDATE T_CAT SET CatType=%1 WHERE ID=%2").arg(next).arg(id));
    }
}

// The base data's category levels were filed at the top of the level tree, below
// "Ungeordnet", so the recipe window (which offers the own level "Eigene" with the levels
// below it) listed none of their categories. Those levels move below "Eigene", and the root
// category of each becomes enabled for data entry, or the recipe window's tree would hide
// its branch. Only the base data's own names are moved; levels the user filed stay.
void step_002_10_138(UpgradeStepContext &c)
{
    if (!hasTable(c.db, QStringLiteral("T_CAT_TYPE")) || !hasTable(c.db, QStringLiteral("T_CAT")))
        return;
    const bool tree = hasField(c.db, QStringLiteral("T_CAT"), QStringLiteral("CatParent"));
    struct BaseLevel {
        const char *name;
        bool country;
    };
    const BaseLevel levels[] = {{"Menüfolge", false}, {"Hauptzutat", false}, {"Zubereitung", false},
        {"Anlass", false}, {"Ernährung", false}, {"Region", true}};
    for (const BaseLevel &level : levels) {
        const QString name = QString::fromUtf8(level.name);
        QList<qint32> ids;
        {
            auto rs = c.db.OpenRecordset(
                QStringLiteral("SELECT CatTypeID FROM T_CAT_TYPE WHERE CatTypeID>3 AND "
                               "CatParentID=0 AND CatTypeName=%1")
                    .arg(dao::SqlQuote(name)),
                dao::dbOpenSnapshot);
            for (; !rs->EOF(); rs->MoveNext())
                ids.append(rs->Fields(0).Value().toInt());
        }
        for (const qint32 id : std::as_const(ids)) {
            run(c.db,
                QStringLiteral("UPDATE T_CAT_TYPE SET CatParentID=1 WHERE CatTypeID=%1").arg(id));
            if (level.country)
                continue; // countries are picked from a plain list, not from the tree
            run(c.db,
                QStringLiteral("UPDATE T_CAT SET ErfassungsFlag=-1 WHERE CatType=%1 AND CatNameD=%2"
                               " AND LaenderCode=0")
                        .arg(id)
                        .arg(dao::SqlQuote(name))
                    + (tree ? QStringLiteral(" AND (CatParent=0 OR CatParent Is Null)")
                            : QString()));
        }
    }
}

// The base data's course categories take part in weekly plans: soups and starters feed the
// daily soup, main dishes and side dishes the daily, vegetarian and weekly plates, desserts the
// daily dessert. They leave "Menüfolge" to become top-level categories of the own level, as only
// those carry plan levels. A database made before gets this only where the user has not
// planned with categories yet, the default levels are still the shipped ones (the level bits
// name them), and only for the shipped categories the user left as they were.
void step_002_10_145(UpgradeStepContext &c)
{
    if (!hasTable(c.db, QStringLiteral("T_CAT")) || !hasTable(c.db, QStringLiteral("T_CAT_TYPE"))
        || !hasField(c.db, QStringLiteral("T_CAT"), QStringLiteral("CatWPLevel")))
        return;
    const auto count = [&](const QString &sql) {
        auto rs = c.db.OpenRecordset(sql, dao::dbOpenSnapshot);
        const qint32 n = rs->EOF() ? 0 : rs->Fields(0).Value().toInt();
        rs->Close();
        return n;
    };
    if (count(QStringLiteral("SELECT COUNT(*) FROM T_CAT WHERE CatWPLevel<>0")) > 0)
        return;
    if (hasTable(c.db, QStringLiteral("T_WPLevel"))) {
        const QStringList shipped {QStringLiteral("Tagesdessert"), QStringLiteral("Tagessuppe"),
            QStringLiteral("Tagesteller 1"), QStringLiteral("Tagesteller 2"),
            QStringLiteral("Vegetarisch"), QStringLiteral("Wochenteller")};
        QStringList names;
        auto rs = c.db.OpenRecordset(
            QStringLiteral("SELECT WPName FROM T_WPLevel ORDER BY WPOrder"), dao::dbOpenSnapshot);
        for (; !rs->EOF(); rs->MoveNext())
            names << rs->Fields(0).Value().toString();
        rs->Close();
        if (!names.isEmpty() && names != shipped)
            return;
    }
    struct Course {
        const char *name;
        qint32 levels;
        qint32 repeat;
    };
    const Course courses[] = {{"Vorspeise", 2, 2}, {"Suppe", 2, 2}, {"Hauptgericht", 60, 2},
        {"Beilage", 60, 1}, {"Dessert", 1, 2}};
    for (const Course &course : courses)
        run(c.db,
            QStringLiteral(
                "UPDATE T_CAT SET CatType=1, CatParent=0, CatWPLevel=%1, CatWPRepeat=%2 WHERE "
                "CatNameD=%3 AND ErfassungsFlag<>0 AND LaenderCode=0 AND CatWPLevel=0 AND "
                "(CatWPRepeat=0 OR CatWPRepeat Is Null) AND CatType IN (SELECT CatTypeID FROM "
                "T_CAT_TYPE WHERE CatTypeName='Menüfolge' AND CatParentID=1) AND CatParent IN "
                "(SELECT ID FROM T_CAT WHERE CatNameD='Menüfolge' AND (CatParent=0 OR CatParent "
                "Is Null))")
                .arg(course.levels)
                .arg(course.repeat)
                .arg(dao::SqlQuote(QString::fromUtf8(course.name))));
}

// Writes what content brings and the database lacks (see WriteContent); a database without the
// lexicon's tables gets nothing.
void mergeLexiconContent(
    UpgradeStepContext &c, lexcontent::Content (*pick)(const lexcontent::Content &all))
{
    for (const char *table : {"T_INFO_KEY", "T_INFO_TREE", "T_LEXIKON", "T_GIFT", "T_GERAET",
             "T_BLS_KEY", "T_BLS_DAT", "T_BLS_INFO"}) {
        if (!hasTable(c.db, str(table)))
            return;
    }
    QString error;
    const auto content = lexcontent::BuiltInContent(&error);
    if (!content
        || !lexcontent::WriteContent(
            c.db, pick(*content), lexcontent::Mode::Merge, nullptr, &error))
        throw dao::Error(dao::errInvalidArgument, error);
}

// The kitchen lexicon's own content (terms, techniques, utensils, additive explanations, grape
// varieties, wine level texts, the vitamins' and minerals' texts) comes into a database made
// before it. Only what is missing is added: entries whose name the user's lexicon has already,
// texts and additives the user saved or wrote, and foods with a grape's code or name stay as
// they are.
void step_002_10_147(UpgradeStepContext &c)
{
    mergeLexiconContent(c, [](const lexcontent::Content &all) { return all; });
}

// Every component of the food key: the foods of a database made with 13 of them get the values
// they lack from the food table compiled into the program; foods of the user and values there
// stay. Then the words the template holds since this version for liquid broths, cocktail
// sausages, prawns and the like; a word some food has already stays with it.
void addFoodKeyValuesAndWords(UpgradeStepContext &c)
{
    for (const char *table : {"T_BLS_KEY", "T_BLS_DAT", "T_BLS_FDESC"})
        if (!hasTable(c.db, str(table)))
            return;
    QFile table(QStringLiteral(":/init/foods.csv"));
    if (!table.open(QIODevice::ReadOnly))
        throw dao::Error(dao::errCannotOpen, QStringLiteral("Die Lebensmitteltabelle fehlt."));
    FillMissingFoodValues(c.db, table.readAll());

    for (const char *name : {"T_INFO_KEY", "T_UNIT"})
        if (!hasTable(c.db, str(name)))
            return;
    FoodExtras words;
    words.moreSynonyms = ShippedFoodExtras().moreSynonyms;
    LoadFoodExtras(c.db, words);
}

// The food key's missing values and words, and the texts of the vitamins and minerals, whose
// lexicon entries had names only; of the lexicon nothing else comes again: an entry of
// 002.10.147 the user deleted stays deleted.
void step_002_10_148(UpgradeStepContext &c)
{
    addFoodKeyValuesAndWords(c);
    mergeLexiconContent(c, [](const lexcontent::Content &all) {
        lexcontent::Content texts;
        texts.entryTexts = all.entryTexts;
        return texts;
    });
}

// The ingredient words cooks write that the lists lacked (dried cranberries, green spelt
// flakes, lye pretzels, chicken escalope, amaretti), a word some food has already staying with
// it; and the corrected typical weights (a lemon, a potato, a spoon of crème fraîche) where the
// database still holds the figure shipped before.
void step_002_10_149(UpgradeStepContext &c)
{
    for (const char *table : {"T_BLS_KEY", "T_BLS_DAT", "T_INFO_KEY", "T_UNIT"})
        if (!hasTable(c.db, str(table)))
            return;
    const FoodExtras shipped = ShippedFoodExtras();
    FoodExtras added;
    added.kitchenSynonyms = shipped.kitchenSynonyms;
    added.weightCorrections = shipped.weightCorrections;
    LoadFoodExtras(c.db, added);
}

} // namespace

const std::vector<UpgradeStep> &UpgradeSteps()
{
    static const std::vector<UpgradeStep> steps = {
        {"000.50.073", step_000_50_073},
        {"001.10.090", step_001_10_090},
        {"001.10.091", step_001_10_091},
        {"001.10.092", step_001_10_092},
        {"001.10.093", step_001_10_093},
        {"001.10.094", step_001_10_094},
        {"001.10.095", step_001_10_095},
        {"001.10.099", step_001_10_099},
        {"001.19.103", step_001_19_103},
        {"001.19.104", step_001_19_104},
        {"001.19.107", step_001_19_107},
        {"001.19.108", step_001_19_108},
        {"001.19.109", step_001_19_109},
        {"001.19.110", step_001_19_110},
        {"001.19.111", step_001_19_111},
        {"001.19.112", step_001_19_112},
        {"001.99.114", step_001_99_114},
        {"002.00.126", step_002_00_126},
        {"002.10.135", step_002_10_135},
        {"002.10.136", step_002_10_136},
        {"002.10.137", step_002_10_137},
        {"002.10.138", step_002_10_138},
        {"002.10.139", step_002_10_139},
        {"002.10.140", step_002_10_140},
        {"002.10.144", step_002_10_144},
        {"002.10.145", step_002_10_145},
        {"002.10.146", step_002_10_146},
        {"002.10.147", step_002_10_147},
        {"002.10.148", step_002_10_148},
        {"002.10.149", step_002_10_149},
    };
    return steps;
}

} // namespace database
