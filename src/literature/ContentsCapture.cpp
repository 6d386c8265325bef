#include "literature/ContentsCapture.h"

#include "categories/CategoryAdmin.h"
#include "categories/ClCategory.h"
#include "common/DataChanges.h"
#include "database/ClFingerprint.h"
#include "database/IdMarks.h"
#include "platform/dao/Dao.h"
#include "platform/dao/Transaction.h"
#include "recipes/RecordValues.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace literature {

namespace {

// The text cut to the column's defined size.
QString fitted(dao::Recordset &rs, const QString &column, const QString &text)
{
    const int size = rs.Fields(column).Size();
    return size > 0 && text.size() > size ? text.left(size) : text;
}

// The page as stored: its leading number; a page without one stays empty.
QString storedPage(const QString &page)
{
    const qint32 n = ReadCapturePage(page);
    return n == 0 && !page.trimmed().startsWith(u'0') ? QString() : QString::number(n);
}

} // namespace

bool LoadCaptureStub(dao::Database &db, qint32 recipeId, CaptureStub &stub)
{
    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT ID,RezTitle,RezYield,RezQuellePage,RezHerkunft,RezYieldEinh,"
                       "RezNotizen,Generic,RezQuelleID FROM T_REZ_KOPF WHERE ID=%1")
            .arg(recipeId),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    if (rs->EOF())
        return false;
    CaptureStub s;
    s.id = recipeId;
    s.title = recipes::TextOf(rs->Fields(1).Value());
    s.yield = recipes::IntOf(rs->Fields(2).Value());
    s.page = recipes::TextOf(rs->Fields(3).Value());
    s.origin = recipes::IntOf(rs->Fields(4).Value());
    s.yieldUnit = recipes::IntOf(rs->Fields(5).Value());
    s.notes = recipes::TextOf(rs->Fields(6).Value());
    s.generic = recipes::IntOf(rs->Fields(7).Value()) != 0;
    s.quelleId = recipes::IntOf(rs->Fields(8).Value());
    rs->Close();
    auto books = db.OpenRecordset(
        QStringLiteral("SELECT BuchID FROM T_REZ_KOCHBUCH WHERE RezID=%1 ORDER BY BuchID")
            .arg(recipeId),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    if (!books->EOF())
        s.cookbook = recipes::IntOf(books->Fields(0).Value());
    books->Close();
    ClCategory links;
    links.SetDB(db);
    if (links.FindFirstRecipe(recipeId)) {
        s.mainCategory = links.id();
        if (links.FindNext())
            s.extraCategory = links.id();
    }
    stub = s;
    return true;
}

qint32 ReadCapturePage(const QString &text)
{
    const QString t = text.trimmed();
    int end = 0;
    while (end < t.size() && t.at(end).isDigit() && end < 9)
        ++end;
    return end == 0 ? 0 : t.left(end).toInt();
}

qint32 ReadCaptureYield(const QString &text, bool *ok, QString *error)
{
    const QString t = text.trimmed();
    int end = 0;
    bool separator = false;
    if (end < t.size() && (t.at(end) == u'-' || t.at(end) == u'+'))
        ++end;
    for (; end < t.size(); ++end) {
        const QChar c = t.at(end);
        if (c.isDigit())
            continue;
        if ((c == u',' || c == u'.') && !separator) {
            separator = true;
            continue;
        }
        break;
    }
    QString number = t.left(end);
    number.replace(u',', u'.');
    bool read = false;
    const double value = number.isEmpty() ? 0 : QLocale::c().toDouble(number, &read);
    if (!number.isEmpty() && !read && number != QStringLiteral("-")
        && number != QStringLiteral("+")) {
        // "12," or "." alone: the digits before the separator count.
        read = true;
    }
    const auto refuse = [&](const QString &why) {
        if (ok)
            *ok = false;
        if (error)
            *error = QStringLiteral("\"%1\" ist keine gültige Rezeptmenge: %2").arg(t, why);
        return 0;
    };
    if (value < 0)
        return refuse(QStringLiteral("die Menge kann nicht negativ sein."));
    if (!std::isfinite(value) || value > double(std::numeric_limits<qint32>::max()))
        return refuse(QStringLiteral("die Menge ist zu groß."));
    if (value != std::floor(value))
        return refuse(
            QStringLiteral("die Rezeptmenge wird als ganze Zahl gespeichert. Bitte eine ganze "
                           "Zahl eingeben (zum Beispiel %1 oder %2).")
                .arg(QString::number(std::floor(value), 'f', 0),
                    QString::number(std::ceil(value), 'f', 0)));
    if (ok)
        *ok = true;
    return qint32(value);
}

QString CaptureNodeText(const QString &page, const QString &title)
{
    return (QStringLiteral("     ") + page).right(5) + QStringLiteral(" - ") + title;
}

bool CaptureTitleTooShort(const QString &title)
{
    qsizetype n = title.size();
    while (n > 0 && title.at(n - 1) == u' ')
        --n;
    return n < 3;
}

bool SaveCaptureStub(dao::Database &db, CaptureStub &stub, QString *error)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (stub.mainCategory == 0)
        return fail(QStringLiteral("Das Rezept muss zu mindestens einer Kategorie gehören."));
    if (CaptureTitleTooShort(stub.title))
        return fail(QStringLiteral("Der Rezepttitel muss mindestens 3 Zeichen lang sein."));
    qint32 id = stub.id;
    try {
        dao::Transaction transaction(db);
        ClFingerprint fingerprint;
        std::unique_ptr<dao::Recordset> rs;
        if (id != 0) {
            rs = db.OpenRecordset(
                QStringLiteral("SELECT * FROM T_REZ_KOPF WHERE ID=%1").arg(id), dao::dbOpenDynaset);
            if (rs->EOF())
                return fail(QStringLiteral("Das Rezept ist nicht mehr vorhanden; es wurde "
                                           "inzwischen gelöscht."));
            if (recipes::IntOf(rs->Fields(QStringLiteral("Generic")).Value()) == 0)
                return fail(QStringLiteral("Das Rezept ist bereits vollständig erfasst (nicht "
                                           "mehr generisch) und kann daher hier nicht mehr "
                                           "verändert werden."));
            rs->Edit();
            // A new version of the same record: a transfer sees the edit as newer.
            fingerprint.SetFPBin(recipes::IntOf(rs->Fields(QStringLiteral("Fingerprint1")).Value()),
                recipes::IntOf(rs->Fields(QStringLiteral("Fingerprint2")).Value()));
            fingerprint.Update();
        } else {
            id = database::NextUnusedID(db, QStringLiteral("T_REZ_KOPF"), QStringLiteral("ID"));
            rs = db.OpenRecordset(
                QStringLiteral("SELECT * FROM T_REZ_KOPF WHERE ID=%1").arg(id), dao::dbOpenDynaset);
            rs->AddNew();
            rs->Fields(QStringLiteral("ID")).setValue(id);
            fingerprint.Initialize();
            rs->Fields(QStringLiteral("RezZeitKochen")).setValue(0);
            rs->Fields(QStringLiteral("Template")).setValue(0);
            rs->Fields(QStringLiteral("FlagDeleted")).setValue(0);
            rs->Fields(QStringLiteral("RezParent")).setValue(0);
        }
        dao::Fields &f = rs->Fields();
        f(QStringLiteral("Fingerprint1")).setValue(fingerprint.FP1());
        f(QStringLiteral("Fingerprint2")).setValue(fingerprint.FP2());
        f(QStringLiteral("Generic")).setValue(-1);
        f(QStringLiteral("RezTitle")).setValue(fitted(*rs, QStringLiteral("RezTitle"), stub.title));
        f(QStringLiteral("RezMenuCard"))
            .setValue(fitted(*rs, QStringLiteral("RezMenuCard"), stub.title));
        f(QStringLiteral("RezYield")).setValue(stub.yield);
        f(QStringLiteral("RezQuellePage")).setValue(storedPage(stub.page));
        f(QStringLiteral("RezHerkunft")).setValue(stub.origin);
        f(QStringLiteral("RezYieldEinh")).setValue(stub.yieldUnit);
        f(QStringLiteral("RezNotizen")).setValue(stub.notes);
        f(QStringLiteral("RezQuelleID")).setValue(stub.quelleId);
        rs->Update();
        rs->Close();

        if (stub.cookbook != 0) {
            auto books = db.OpenRecordset(
                QStringLiteral("SELECT * FROM T_REZ_KOCHBUCH WHERE RezID=%1").arg(id),
                dao::dbOpenDynaset);
            if (books->EOF()) {
                books->AddNew();
                books->Fields(QStringLiteral("RezID")).setValue(id);
            } else {
                books->Edit();
            }
            books->Fields(QStringLiteral("BuchID")).setValue(stub.cookbook);
            books->Update();
        } else {
            db.Execute(QStringLiteral("DELETE FROM T_REZ_KOCHBUCH WHERE RezID=%1").arg(id),
                dao::dbFailOnError);
        }

        db.Execute(
            QStringLiteral("DELETE FROM T_REZ_CAT_NDX WHERE ID=%1").arg(id), dao::dbFailOnError);
        auto links = db.OpenRecordset(
            QStringLiteral("SELECT * FROM T_REZ_CAT_NDX WHERE ID=%1").arg(id), dao::dbOpenDynaset);
        const qint32 categories[2] = {stub.mainCategory, stub.extraCategory};
        for (int i = 0; i < 2; ++i) {
            // The same category as main and additional category is one link (one row per
            // recipe and category).
            if (categories[i] == 0 || (i == 1 && categories[1] == categories[0]))
                continue;
            links->AddNew();
            links->Fields(QStringLiteral("ID")).setValue(id);
            links->Fields(QStringLiteral("No")).setValue(i + 1);
            links->Fields(QStringLiteral("CatID")).setValue(categories[i]);
            links->Fields(QStringLiteral("CatPrimary")).setValue(i == 0 ? -1 : 0);
            links->Update();
        }
        links->Close();
        transaction.Commit();
    } catch (const dao::Error &e) {
        return fail(
            QStringLiteral("Das Rezept konnte nicht gespeichert werden:\n") + e.description());
    }
    stub.id = id;
    stub.generic = true;
    stub.page = storedPage(stub.page);
    categories::NoteDataChange();
    NoteListedDataChanged(ListedData::Recipes);
    return true;
}

} // namespace literature
