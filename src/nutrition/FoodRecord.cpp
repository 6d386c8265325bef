#include "nutrition/FoodRecord.h"

#include "database/ClFingerprint.h"
#include "nutrition/FoodLookup.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"
#include "recipes/ClUnit.h"

#include <QFile>
#include <stdexcept>

namespace nutrition {

namespace {

QString textOf(dao::Recordset &rs, const QString &name)
{
    const QVariant v = rs.Fields(name).Value();
    return v.isNull() ? QString() : v.toString();
}

qint32 intOf(dao::Recordset &rs, const QString &name)
{
    const QVariant v = rs.Fields(name).Value();
    return v.isNull() ? 0 : v.toInt();
}

double doubleOf(dao::Recordset &rs, const QString &name)
{
    const QVariant v = rs.Fields(name).Value();
    return v.isNull() ? 0 : v.toDouble();
}

std::optional<double> optionalDouble(dao::Recordset &rs, const QString &name)
{
    const QVariant v = rs.Fields(name).Value();
    if (v.isNull() || v.toString().isEmpty())
        return std::nullopt;
    return v.toDouble();
}

} // namespace

std::optional<QString> FoodGroupOfCode(const QStringList &treeList, const QString &code)
{
    if (code.isEmpty())
        return std::nullopt;
    const QString two = code.left(2);
    for (const QString &entry : treeList)
        if (entry.left(2) == two)
            return entry.mid(10).trimmed();
    for (const QString &entry : treeList)
        if (!entry.isEmpty() && entry.at(0) == code.at(0))
            return entry.mid(10).trimmed();
    return std::nullopt;
}

std::optional<FoodRecord> LoadFoodRecord(dao::Database &db, const QString &codeStart)
{
    auto rs = db.OpenRecordset(QStringLiteral("SELECT * FROM T_BLS_KEY WHERE SBLS LIKE ")
            + dao::SqlQuote(dao::LikeEscape(codeStart) + u'*') + QStringLiteral(" ORDER BY SBLS"),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    if (rs->EOF())
        return std::nullopt;
    FoodRecord r;
    r.SBLS = textOf(*rs, QStringLiteral("SBLS"));
    r.Userflag = intOf(*rs, QStringLiteral("Userflag"));
    r.ST = textOf(*rs, QStringLiteral("ST"));
    r.STE = textOf(*rs, QStringLiteral("STE"));
    r.STF = textOf(*rs, QStringLiteral("STF"));
    r.ProduktInfo = textOf(*rs, QStringLiteral("ProduktInfo"));
    r.ID = intOf(*rs, QStringLiteral("ID"));
    r.ProduktHauptFlag = intOf(*rs, QStringLiteral("ProduktHauptFlag")) != 0;
    r.Fingerprint1 = intOf(*rs, QStringLiteral("Fingerprint1"));
    r.Fingerprint2 = intOf(*rs, QStringLiteral("Fingerprint2"));
    r.ProduktSaison = intOf(*rs, QStringLiteral("ProduktSaison"));
    r.ProduktStandardEinheit = intOf(*rs, QStringLiteral("ProduktStandardEinheit"));
    r.ProduktAlternativEinheit = intOf(*rs, QStringLiteral("ProduktAlternativEinheit"));
    r.ProduktStandardMenge = doubleOf(*rs, QStringLiteral("ProduktStandardMenge"));
    r.ProduktAlternativMenge = doubleOf(*rs, QStringLiteral("ProduktAlternativMenge"));
    const QVariant picture = rs->Fields(QStringLiteral("ProduktBild")).Value();
    if (!picture.isNull())
        r.ProduktBild = picture.toByteArray();
    rs->Close();

    auto values = db.OpenRecordset(
        QStringLiteral("SELECT GP,GD FROM T_BLS_DAT WHERE SBLS=") + dao::SqlQuote(r.SBLS),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    if (!values->EOF()) {
        r.HasValues = true;
        r.GP = optionalDouble(*values, QStringLiteral("GP"));
        r.GD = optionalDouble(*values, QStringLiteral("GD"));
    }
    values->Close();
    r.Links = LoadLexLinks(db, r.ID);
    return r;
}

QList<LexLink> LoadLexLinks(dao::Database &db, qint32 foodID)
{
    QList<LexLink> links;
    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT T_BLS_INFO.KEYID, T_BLS_INFO.KEYTYPE, T_BLS_INFO.Prefered, "
                       "T_INFO_KEY.[KEY], T_INFO_KEY.TREE, T_BLS_KEY.ST, T_BLS_KEY.SBLS "
                       "FROM (T_BLS_INFO LEFT JOIN T_INFO_KEY ON (T_BLS_INFO.KEYID = "
                       "T_INFO_KEY.ID) AND (T_BLS_INFO.KEYTYPE = T_INFO_KEY.KEYTYPE)) LEFT JOIN "
                       "T_BLS_KEY ON T_BLS_INFO.KEYID = T_BLS_KEY.ID "
                       "WHERE T_BLS_INFO.BLSID=%1 ORDER BY T_BLS_INFO.KEYTYPE")
            .arg(foodID),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    for (; !rs->EOF(); rs->MoveNext()) {
        LexLink link;
        link.KeyID = intOf(*rs, QStringLiteral("KEYID"));
        link.Keytype = intOf(*rs, QStringLiteral("KEYTYPE"));
        link.Prefered = intOf(*rs, QStringLiteral("Prefered")) != 0;
        link.Tree = textOf(*rs, QStringLiteral("TREE"));
        link.Text = textOf(*rs, QStringLiteral("KEY"));
        // The join gives one row per name of the linked entry: keep the first. Two links are
        // the same only when area and id are; equal names are not enough.
        const bool seen = std::any_of(links.cbegin(), links.cend(),
            [&](const LexLink &l) { return l.KeyID == link.KeyID && l.Keytype == link.Keytype; });
        if (seen)
            continue;
        if (link.Keytype == 3) {
            link.Text = textOf(*rs, QStringLiteral("ST"));
            link.Tree = textOf(*rs, QStringLiteral("SBLS"));
        }
        links << link;
    }
    return links;
}

QString FoodCodeOfId(dao::Database &db, qint32 foodID)
{
    auto rs = db.OpenRecordset(QStringLiteral("SELECT SBLS FROM T_BLS_KEY WHERE ID=%1").arg(foodID),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    return rs->EOF() ? QString() : textOf(*rs, QStringLiteral("SBLS"));
}

qint32 FoodIdOfCode(dao::Database &db, const QString &code)
{
    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT ID FROM T_BLS_KEY WHERE SBLS=") + dao::SqlQuote(code),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    return rs->EOF() ? 0 : intOf(*rs, QStringLiteral("ID"));
}

qint32 SeasonMask(const std::array<bool, 12> &months)
{
    qint32 mask = 0;
    for (int m = 0; m < 12; ++m)
        if (months[size_t(m)])
            mask |= 1 << m;
    return mask;
}

std::array<bool, 12> SeasonBoxes(qint32 mask)
{
    std::array<bool, 12> months {};
    for (int m = 0; m < 12; ++m)
        months[size_t(m)] = (mask >> m) & 1;
    return months;
}

void AddLexLink(QList<LexLink> &links, LexLink link)
{
    link.Prefered = links.isEmpty();
    qsizetype at = links.size();
    while (at > 0 && links[at - 1].Keytype > link.Keytype)
        --at;
    links.insert(at, link);
}

std::optional<double> ReadBoxNumber(const QString &text, const QLocale &locale)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0.0;
    bool ok = false;
    const double v = locale.toDouble(t, &ok);
    if (ok)
        return v;
    return std::nullopt;
}

QString StandardNumberText(double value, const QLocale &locale)
{
    QLocale l = locale;
    l.setNumberOptions(l.numberOptions() & ~QLocale::OmitGroupSeparator);
    return l.toString(value, 'f', 2);
}

QList<UnitChoice> FoodUnitChoices(const QList<UnitNames> &units, qint32 editMasse)
{
    QList<UnitChoice> out;
    for (const UnitNames &u : units) {
        QString text;
        if (editMasse == 1)
            text = u.ShortE + QStringLiteral(" [") + u.LongD + u']';
        else if (editMasse == 2)
            text = u.ShortUS + QStringLiteral(" [") + u.LongD + u']';
        else if (u.UKFactor == 1 || u.USFactor == 1)
            text = u.LongD;
        else
            continue;
        const bool seen = std::any_of(
            out.cbegin(), out.cend(), [&](const UnitChoice &c) { return c.Text == text; });
        if (!seen)
            out << UnitChoice {text, u.UnitID};
    }
    return out;
}

QList<UnitNames> UnitNamesOf(ClUnit &units)
{
    QList<UnitNames> out;
    const qint32 n = units.Count();
    for (qint32 i = 1; i <= n; ++i)
        out << UnitNames {units.id(i), units.UnitLongD(i), units.UnitNameE(i), units.UnitNameUS(i),
            units.UK2DFactor(i).toDouble(), units.US2DFactor(i).toDouble()};
    return out;
}

FoodSaveResult SaveFoodRecord(
    dao::Database &db, qint32 foodID, const QString &code, const FoodEdit &edit)
{
    FoodSaveResult result;
    // The file is read before anything is written: a picture that cannot be read stops the
    // save instead of storing nothing in its place.
    QByteArray picture;
    if (edit.PictureChange == FoodEdit::Picture::File) {
        QFile file(edit.PictureFile);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(
                QStringLiteral("Die Bilddatei \"%1\" kann nicht gelesen werden.")
                    .arg(edit.PictureFile)
                    .toStdString());
        picture = file.readAll();
    }

    dao::Transaction trans(db);
    {
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT * FROM T_BLS_DAT WHERE SBLS=") + dao::SqlQuote(code),
            dao::dbOpenDynaset);
        if (!rs->EOF()) {
            rs->Edit();
            rs->Fields(QStringLiteral("GP")).setValue(edit.GP);
            rs->Fields(QStringLiteral("GD")).setValue(edit.GD);
            rs->Update();
        }
        rs->Close();
    }
    {
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT * FROM T_BLS_KEY WHERE ID=%1").arg(foodID), dao::dbOpenDynaset);
        if (!rs->EOF()) {
            rs->Edit();
            rs->Fields(QStringLiteral("ProduktInfo")).setValue(edit.ProduktInfo);
            rs->Fields(QStringLiteral("ProduktSaison")).setValue(edit.ProduktSaison);
            rs->Fields(QStringLiteral("ST")).setValue(edit.ST);
            rs->Fields(QStringLiteral("STE")).setValue(edit.STE);
            rs->Fields(QStringLiteral("STF")).setValue(edit.STF);
            rs->Fields(QStringLiteral("ProduktHauptFlag")).setValue(edit.ProduktHauptFlag ? 1 : 0);
            ClFingerprint fp;
            const qint32 fp1 = intOf(*rs, QStringLiteral("Fingerprint1"));
            if (fp1 != 0) {
                fp.SetFPBin(fp1, intOf(*rs, QStringLiteral("Fingerprint2")));
                fp.Update();
            }
            rs->Fields(QStringLiteral("Fingerprint1")).setValue(fp.FP1());
            rs->Fields(QStringLiteral("Fingerprint2")).setValue(fp.FP2());
            rs->Fields(QStringLiteral("ProduktStandardEinheit"))
                .setValue(edit.ProduktStandardEinheit);
            rs->Fields(QStringLiteral("ProduktAlternativEinheit"))
                .setValue(edit.ProduktAlternativEinheit);
            rs->Fields(QStringLiteral("ProduktStandardMenge")).setValue(edit.ProduktStandardMenge);
            rs->Fields(QStringLiteral("ProduktAlternativMenge"))
                .setValue(edit.ProduktAlternativMenge);
            if (edit.PictureChange == FoodEdit::Picture::Remove)
                rs->Fields(QStringLiteral("ProduktBild")).setValue(QVariant());
            else if (edit.PictureChange == FoodEdit::Picture::File)
                rs->Fields(QStringLiteral("ProduktBild")).setValue(picture);
            rs->Update();
        }
        rs->Close();
    }
    if (foodID > 0) {
        db.Execute(QStringLiteral("DELETE FROM T_BLS_INFO WHERE BLSID=%1").arg(foodID),
            dao::dbFailOnError);
        for (const LexLink &link : edit.Links)
            db.Execute(QStringLiteral("INSERT INTO T_BLS_INFO (BLSID,KEYID,KEYTYPE,Prefered) "
                                      "VALUES (%1,%2,%3,%4)")
                           .arg(foodID)
                           .arg(link.KeyID)
                           .arg(link.Keytype)
                           .arg(link.Prefered ? -1 : 0),
                dao::dbFailOnError);
        for (const BackLinkChange &change : edit.BackLinks) {
            if (change.OtherFoodID <= 0)
                continue;
            const QString where
                = QStringLiteral(" FROM T_BLS_INFO WHERE BLSID=%1 AND KEYID=%2 AND KEYTYPE=3")
                      .arg(change.OtherFoodID)
                      .arg(foodID);
            if (change.Add) {
                auto rs = db.OpenRecordset(QStringLiteral("SELECT BLSID") + where,
                    dao::dbOpenForwardOnly, dao::dbReadOnly);
                const bool exists = !rs->EOF();
                rs->Close();
                if (!exists)
                    db.Execute(QStringLiteral("INSERT INTO T_BLS_INFO "
                                              "(BLSID,KEYID,KEYTYPE,Prefered) VALUES (%1,%2,3,0)")
                                   .arg(change.OtherFoodID)
                                   .arg(foodID),
                        dao::dbFailOnError);
            } else {
                result.BackLinksRemoved
                    += db.Execute(QStringLiteral("DELETE") + where, dao::dbFailOnError);
            }
        }
    }
    trans.Commit();
    ResetBLSLookupCache();
    return result;
}

void DeleteNewFood(dao::Database &db, qint32 foodID, const QString &code)
{
    dao::Transaction trans(db);
    db.Execute(QStringLiteral("DELETE FROM T_BLS_KEY WHERE SBLS=") + dao::SqlQuote(code),
        dao::dbFailOnError);
    db.Execute(QStringLiteral("DELETE FROM T_BLS_DAT WHERE SBLS=") + dao::SqlQuote(code),
        dao::dbFailOnError);
    if (foodID > 0)
        db.Execute(QStringLiteral("DELETE FROM T_BLS_INFO WHERE BLSID=%1 OR (KEYID=%1 AND "
                                  "KEYTYPE=3)")
                       .arg(foodID),
            dao::dbFailOnError);
    trans.Commit();
    ResetBLSLookupCache();
}

} // namespace nutrition
