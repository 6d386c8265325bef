#include "import/ImportRecipeWriter.h"

#include "common/TextHelpers.h"
#include "platform/dao/Dao.h"

namespace {

std::unique_ptr<dao::Recordset> appendOnly(dao::Database &db, const char *table)
{
    return db.OpenRecordset(
        QStringLiteral("SELECT * FROM ") + QLatin1String(table), dao::dbOpenDynaset, dao::dbAppendOnly);
}

int sizeOf(dao::Recordset &rs, const char *field, int fallback)
{
    const int size = rs.Fields(QLatin1String(field)).Size();
    return size > 0 ? size : fallback;
}

// Cut to the column, then without blanks at either end.
QString cutTrimmed(const QString &text, int size)
{
    return text.left(size).trimmed();
}

void deleteRows(dao::Database &db, const char *table, const char *idField, qint32 id)
{
    db.Execute(QStringLiteral("DELETE FROM %1 WHERE %2=%3")
                   .arg(QLatin1String(table), QLatin1String(idField))
                   .arg(id),
        dao::dbFailOnError);
}

void setDate(dao::Field &field, const QDateTime &value)
{
    if (value.isValid())
        field.setValue(value);
}

} // namespace

TableRecipeWriter::TableRecipeWriter(dao::Database &db)
    : m_db(db)
    , m_kopf(appendOnly(db, "T_REZ_KOPF"))
    , m_zutat(appendOnly(db, "T_REZ_ZUTAT"))
    , m_catNdx(appendOnly(db, "T_REZ_CAT_NDX"))
    , m_anweis(appendOnly(db, "T_REZ_ANWEIS"))
    , m_buch(appendOnly(db, "T_REZ_KOCHBUCH"))
    , m_geraet(appendOnly(db, "T_REZ_GERAET"))
{
    m_titleSize = sizeOf(*m_kopf, "RezTitle", 128);
    m_menuSize = sizeOf(*m_kopf, "RezMenuCard", 128);
    m_sourceSize = sizeOf(*m_kopf, "RezQuelle", 255);
    m_procSize = sizeOf(*m_zutat, "ZutVerarbeitung", 64);
}

TableRecipeWriter::~TableRecipeWriter() = default;

void TableRecipeWriter::Write(const ImportedRecipe &rec, const RecipeWriteOptions &options)
{
    const qint32 id = rec.ID;
    dao::Recordset &k = *m_kopf;
    k.AddNew();
    k.Fields(QStringLiteral("ID")).setValue(id);
    k.Fields(QStringLiteral("Fingerprint1")).setValue(rec.Fingerprint1);
    k.Fields(QStringLiteral("Fingerprint2")).setValue(rec.Fingerprint2);
    k.Fields(QStringLiteral("Template")).setValue(rec.IsTemplate ? 1 : 0);
    k.Fields(QStringLiteral("RezTitle")).setValue(cutTrimmed(rec.Title, m_titleSize));
    k.Fields(QStringLiteral("RezMenuCard"))
        .setValue(cutTrimmed(rec.MenuCardTitle.isEmpty() ? rec.Title : rec.MenuCardTitle, m_menuSize));
    k.Fields(QStringLiteral("RezNotizen")).setValue(rec.Notes);
    k.Fields(QStringLiteral("RezYield")).setValue(rec.Yield);
    k.Fields(QStringLiteral("RezYieldEinh")).setValue(rec.YieldUnit);
    setDate(k.Fields(QStringLiteral("RezImportDate")), rec.ImportDate);
    k.Fields(QStringLiteral("RezImportSource")).setValue(rec.ImportSource);
    k.Fields(QStringLiteral("RezQuelle")).setValue(rec.Source.left(m_sourceSize));
    setDate(k.Fields(QStringLiteral("RezZeitVorher")), rec.PrepTime);
    setDate(k.Fields(QStringLiteral("RezZeitKochen")), rec.CookTime);
    k.Fields(QStringLiteral("RezHaltbarLagern")).setValue(rec.Keep[0]);
    k.Fields(QStringLiteral("RezHaltbarKuehl")).setValue(rec.Keep[1]);
    k.Fields(QStringLiteral("RezHaltbarTiefkuehl")).setValue(rec.Keep[2]);
    k.Fields(QStringLiteral("RezHerkunft")).setValue(rec.Origin.ID);
    k.Fields(QStringLiteral("RezSprache"))
        .setValue(rec.Language >= 0 ? rec.Language : options.DefaultLanguage);
    k.Update();

    if (options.DeleteOldRows)
        deleteRows(m_db, "T_REZ_ZUTAT", "ID", id);
    dao::Recordset &z = *m_zutat;
    qint32 no = 0;
    for (const IngredientRecord &line : rec.Ingredients) {
        z.AddNew();
        z.Fields(QStringLiteral("ID")).setValue(id);
        z.Fields(QStringLiteral("No")).setValue(++no);
        z.Fields(QStringLiteral("ZutTrenner")).setValue(line.IsTrenner);
        z.Fields(QStringLiteral("ZutAnz")).setValue(line.Menge.toDouble());
        z.Fields(QStringLiteral("ZutEinh")).setValue(line.EinheitPtr);
        z.Fields(QStringLiteral("ZutBLSID")).setValue(line.BLSid.trimmed().toInt());
        z.Fields(QStringLiteral("ZutText")).setValue(line.Ingredient.left(64));
        z.Fields(QStringLiteral("ZutRezept")).setValue(false);
        z.Fields(QStringLiteral("ZutVerarbeitung")).setValue(line.Verarbeitung.left(m_procSize));
        z.Update();
    }

    if (options.DeleteOldRows)
        deleteRows(m_db, "T_REZ_CAT_NDX", "ID", id);
    dao::Recordset &c = *m_catNdx;
    for (qsizetype i = 0; i < rec.Cats.size(); ++i) {
        c.AddNew();
        c.Fields(QStringLiteral("ID")).setValue(id);
        c.Fields(QStringLiteral("No")).setValue(qint32(i + 1));
        c.Fields(QStringLiteral("CatPrimary")).setValue(i == 0);
        c.Fields(QStringLiteral("CatID")).setValue(rec.Cats[i].ID);
        c.Update();
    }

    if (options.DeleteOldRows)
        deleteRows(m_db, "T_REZ_ANWEIS", "ID", id);
    QString text = rec.Preparation.isEmpty() ? QStringLiteral("\r\n") : rec.Preparation;
    if (options.Reformat && !rec.Preparation.isEmpty())
        text = ReformatParagraphMarks(text);
    dao::Recordset &a = *m_anweis;
    a.AddNew();
    a.Fields(QStringLiteral("ID")).setValue(id);
    a.Fields(QStringLiteral("No")).setValue(1);
    a.Fields(QStringLiteral("AnwText")).setValue(text);
    a.Update();

    if (options.DeleteOldRows)
        deleteRows(m_db, "T_REZ_KOCHBUCH", "RezID", id);
    for (const qint32 book : rec.Books) {
        m_buch->AddNew();
        m_buch->Fields(QStringLiteral("RezID")).setValue(id);
        m_buch->Fields(QStringLiteral("BuchID")).setValue(book);
        m_buch->Update();
    }

    if (options.DeleteOldRows)
        deleteRows(m_db, "T_REZ_GERAET", "RezID", id);
    for (const qint32 device : rec.Devices) {
        m_geraet->AddNew();
        m_geraet->Fields(QStringLiteral("RezID")).setValue(id);
        m_geraet->Fields(QStringLiteral("GeraetID")).setValue(device);
        m_geraet->Update();
    }
}
