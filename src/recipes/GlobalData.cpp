#include "recipes/GlobalData.h"

#include "common/AppContext.h"
#include "common/ResText.h"
#include "common/Status.h"
#include "common/TextHelpers.h"
#include "database/DatabaseGlobals.h"
#include "database/WorkDatabase.h"
#include "platform/dao/Dao.h"
#include "platform/interaction/Interaction.h"
#include "recipes/ClUnit.h"
#include "recipes/RecordValues.h"
#include "recipes/clsRecipeUnit.h"

namespace recipes {

namespace {

QList<NutrientDescriptor> &nutrients()
{
    static QList<NutrientDescriptor> list;
    return list;
}

QStringList &foodTree()
{
    static QStringList list;
    return list;
}

// Missing rows: the database is not usable as a work database.
struct MissingData { };

QString textOf(const dao::Field *field)
{
    return field ? recipes::TextOf(field->Value()) : QString();
}

// The column of the interface language (base + letter), falling back to the German base
// column when the letter has no column of its own or the text there is empty.
QString languageText(dao::Recordset &rs, const QString &base)
{
    const QString letter = appContext().LanguageLetter.toUpper();
    if (letter != QStringLiteral("D")) {
        const QString text = textOf(rs.Fields().find(base + letter));
        if (!text.isEmpty())
            return text;
    }
    return textOf(rs.Fields().find(base));
}

QList<NutrientDescriptor> readNutrients(dao::Database &db)
{
    QList<NutrientDescriptor> list;
    auto rs = db.OpenRecordset(QStringLiteral("SELECT DINDEX,DKEY,DDESC,DDIM,DDESCE,DDESCI,DDESCF "
                                              "FROM T_BLS_FDESC WHERE DINDEX>6"),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    while (!rs->EOF()) {
        NutrientDescriptor d;
        d.DDesc = languageText(*rs, QStringLiteral("DDesc"));
        d.DIndex = qint16(rs->Fields(QStringLiteral("DINDEX")).Value().toInt());
        d.DKey = textOf(&rs->Fields(QStringLiteral("DKEY"))).trimmed();
        d.DDim = NutrientUnitText(textOf(&rs->Fields(QStringLiteral("DDIM"))));
        list.append(d);
        if (list.size() % 16 == 0)
            interaction::DoEvents();
        rs->MoveNext();
    }
    rs->Close();
    if (list.isEmpty())
        throw MissingData {};
    return list;
}

QStringList readFoodTree(dao::Database &db)
{
    QStringList list;
    auto rs = db.OpenRecordset(QStringLiteral("SELECT * FROM T_BLS_TREE ORDER BY BLSKEY"),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    while (!rs->EOF()) {
        const QString key = textOf(&rs->Fields(QStringLiteral("BLSKEY")));
        list.append(
            key.leftJustified(10, u' ', true) + languageText(*rs, QStringLiteral("BLSDesc")));
        rs->MoveNext();
    }
    rs->Close();
    if (list.isEmpty())
        throw MissingData {};
    return list;
}

void status(const QString &text)
{
    ShowStatus(100, 0, text);
}

} // namespace

const QList<NutrientDescriptor> &NutrientDescriptors()
{
    return nutrients();
}

const QStringList &FoodTreeList()
{
    return foodTree();
}

GlobalDataHooks &globalDataHooks()
{
    static GlobalDataHooks hooks;
    return hooks;
}

QString NutrientUnitText(const QString &ddim)
{
    QString text = ddim.trimmed();
    const qsizetype slash = text.indexOf(u'/');
    if (slash >= 0 && Val(text.mid(slash + 1)) > 0) {
        text.truncate(slash);
        while (text.endsWith(u' '))
            text.chop(1);
    }
    return text;
}

bool LoadGlobalData()
{
    dao::Database *db = database::WorkDatabase();
    QString area = LoadResText(428);
    QString detail;
    bool failed = false;
    QString text = LoadResText(427);
    try {
        if (!db)
            throw MissingData {};
        status(text);
        nutrients() = readNutrients(*db);
        text += u'.';
        status(text);

        area = QStringLiteral("Einheiten");
        // The old tables belong to the database closed before; they must not load from or
        // write into this one.
        SetGlobalRecipeUnits(nullptr);
        SetGlobalUnits(nullptr);
        SetGlobalUnits(std::make_unique<ClUnit>());
        if (GlobalUnits()->Count() == 0)
            throw MissingData {};
        GlobalUnits()->SetRW(db->Updatable());
        area = QStringLiteral("Rezepteinheiten");
        auto yieldUnits = std::make_unique<clsRecipeUnit>();
        yieldUnits->setReadOnly(!db->Updatable());
        SetGlobalRecipeUnits(std::move(yieldUnits));
        text += QStringLiteral("..");
        status(text);

        area = LoadResText(431);
        foodTree() = readFoodTree(*db);
    } catch (const MissingData &) {
        failed = true;
        detail = LoadResText(429);
    } catch (const std::exception &e) {
        failed = true;
        const auto *daoError = dynamic_cast<const dao::Error *>(&e);
        detail = daoError ? daoError->description() : QString::fromLocal8Bit(e.what());
    }
    if (failed) {
        ShowStatus(-1, -1, QString());
        if (database::openingHooks().unloadSplash)
            database::openingHooks().unloadSplash();
        interaction::MsgBox(LoadResText(433) + u'"' + area + u'"' + LoadResText(434) + u'\n'
                + detail + QStringLiteral("\n\n") + LoadResText(435),
            interaction::vbOKOnly | interaction::vbCritical);
        // The opening offers another database; the setting keeps naming this one.
        database::dbGlobals().WorkDatabasePath.clear();
        return false;
    }

    text += QStringLiteral("...");
    status(text);
    try {
        if (globalDataHooks().attachActiveBook)
            globalDataHooks().attachActiveBook(*db);
    } catch (const std::exception &) {
        // the active cookbook is not essential to work with the database
    }
    ShowStatus(-1, -1, QString());
    return true;
}

void InstallGlobalDataLoader()
{
    database::openingHooks().loadGlobalData = [] { LoadGlobalData(); };
}

} // namespace recipes
