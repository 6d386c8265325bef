#include "menus/CookMLMenus.h"

#include "categories/CategoryDb.h"
#include "common/TextHelpers.h"
#include "common/XMLParser.h"
#include "database/ClFingerprint.h"
#include "database/WorkDatabase.h"
#include "import/ImportSession.h"
#include "menus/ClMenu.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"

#include <cmath>

namespace menus {

namespace {

QString nodeError(const XMLParser &reader)
{
    return QStringLiteral("CookML/XML Fehler: Knoten \"%1\" wird nicht unterstützt und daher "
                          "ignoriert.")
        .arg(reader.XMLPath());
}

// The data-type rule of the menu card's pages: RTF wins over plain text in either order.
void takePage(XMLParser &r, QString &target)
{
    const QString type = r.GetElementAttribut(QStringLiteral("DATATYPE")).toUpper();
    if (type == QLatin1String("RTF"))
        target = r.XMLElementValue();
    else if (type == QLatin1String("TEXT") && target.isEmpty())
        target = r.XMLElementValue();
}

void readPart(ImportSession &s, XMLParser &r, CookMLMenuRecord &menu, QStringList &errors)
{
    const QString path = r.XMLPath().toUpper();
    if (path == QLatin1String("/MENU")) {
        // nothing of its own
    } else if (path == QLatin1String("/MENU/MRECIPE")) {
        MenuCourseRecord c;
        c.Title = r.GetElementAttribut(QStringLiteral("TITLE"));
        c.Amount = Currency::fromDouble(Val(r.GetElementAttribut(QStringLiteral("AMOUNT"))));
        const QString rid = r.GetElementAttribut(QStringLiteral("RID"));
        if (!rid.trimmed().isEmpty()) {
            ClFingerprint fp;
            fp.RIDZerlegen(rid);
            c.Fingerprint1 = fp.FP1();
            c.Fingerprint2 = fp.FP2();
        }
        menu.Courses.append(c);
    } else if (path == QLatin1String("/MENU/MRECIPE/DESC")) {
        if (!menu.Courses.isEmpty())
            menu.Courses.last().Description = r.XMLElementValue();
    } else if (path == QLatin1String("/MENU/FRONTPAGE")) {
        takePage(r, menu.Description);
    } else if (path == QLatin1String("/MENU/BACKPAGE")) {
        takePage(r, menu.Notices);
    } else {
        const QString text = nodeError(r);
        if (!errors.contains(text))
            errors << text;
        return;
    }
    WalkXMLChildren(r, [&](XMLParser &child) { readPart(s, child, menu, errors); });
}

// "2018-12-24": the date, or an invalid one when the text is not in that form or names no day.
QDate dateOf(const QString &text, bool *inForm)
{
    *inForm = text.size() == 10 && text[4] == u'-' && text[7] == u'-';
    if (!*inForm)
        return QDate();
    const int year = int(Val(text.left(4)));
    if (year <= 1899 || year >= 2500) {
        *inForm = false;
        return QDate();
    }
    return QDate(year, int(Val(text.mid(5, 2))), int(Val(text.mid(8, 2))));
}

qint32 firstId(dao::Database &db, const QString &where)
{
    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT ID FROM T_REZ_KOPF WHERE %1 ORDER BY ID").arg(where),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    return rs->EOF() ? 0 : rs->Fields(0).Value().toInt();
}

// The recipe of a course: by fingerprint, else by title, else by menu-card title (exact
// matches; the file's text is no pattern).
qint32 courseRecipe(dao::Database &db, const MenuCourseRecord &c)
{
    qint32 id = 0;
    if (c.Fingerprint1 != 0 && c.Fingerprint2 != 0)
        id = firstId(db,
            QStringLiteral("Fingerprint1=%1 AND Fingerprint2=%2")
                .arg(c.Fingerprint1)
                .arg(c.Fingerprint2));
    if (id == 0 && !c.Title.isEmpty())
        id = firstId(db, QStringLiteral("RezTitle=") + dao::SqlQuote(c.Title));
    if (id == 0 && !c.Description.isEmpty())
        id = firstId(db, QStringLiteral("RezMenuCard=") + dao::SqlQuote(c.Description));
    return id;
}

void store(dao::Database &db, const CookMLMenuRecord &read)
{
    ClMenu m;
    m.SetDB(db);
    m.setTree(ClMenu::kUnclassifiedFolder);
    m.setTitle(read.Title);
    m.setYield(read.Yield);
    if (read.Date.isValid())
        m.setMenuDate(read.Date);
    m.setNotices(read.Notices);
    m.setDescription(read.Description);
    m.setMenuSource(QString());
    for (const MenuCourseRecord &c : read.Courses) {
        const qint32 recipe = courseRecipe(db, c);
        if (recipe != 0) {
            const qint32 k = m.CourseAdd(recipe, false, QString());
            m.setCourseDesc(k, c.Description);
            m.setCourseYield(k, qint32(std::nearbyint(c.Amount.toDouble())));
        } else {
            m.CourseAdd(0, true, c.Title);
        }
    }
    if (!m.Save())
        throw dao::Error(m.LastError(), m.LastErrorText());
}

QString menuName(const CookMLMenuRecord &m)
{
    return QStringLiteral("Menü \"%1\"").arg(m.Title);
}

dao::Database &menuDatabase(ImportSession &s)
{
    return categories::DatabaseOrWork(s.MenuDatabase);
}

} // namespace

void ReadCookMLMenu(ImportSession &s, XMLParser &reader)
{
    CookMLMenuRecord menu;
    menu.Title = reader.GetElementAttribut(QStringLiteral("TITLE"));
    menu.Yield = qint32(Val(reader.GetElementAttribut(QStringLiteral("AMOUNT"))));
    s.MenuTitle = menu.Title;
    s.MenuDate = Clock::Now();
    const QString dateText = reader.GetElementAttribut(QStringLiteral("DATE"));
    bool inForm = false;
    const QDate date = dateOf(dateText, &inForm);
    if (date.isValid()) {
        menu.Date = QDateTime(date, QTime(0, 0));
    } else if (inForm) {
        s.ReportFile(s.MessageAt(QStringLiteral("%1: \"%2\" ist kein gültiges Datum; das Menü "
                                                "wird ohne Datum übernommen.")
                                     .arg(menuName(menu), dateText)));
    }
    QStringList errors;
    try {
        WalkXMLChildren(reader, [&](XMLParser &child) { readPart(s, child, menu, errors); });
    } catch (const std::exception &e) {
        s.ReportFile(s.MessageAt(QStringLiteral("%1 übersprungen: %2")
                                     .arg(menuName(menu), QString::fromUtf8(e.what()))));
        return;
    }
    for (const QString &e : std::as_const(errors))
        s.ReportFile(s.MessageAt(e));
    s.MenuDesc = menu.Description;
    s.MenuNotices = menu.Notices;
    s.MenuYield = menu.Yield;
    s.MenuCourses = menu.Courses;
    if (menu.Courses.isEmpty())
        return;
    if (s.TempDBMode) {
        s.PendingMenus.append(menu);
        return;
    }
    try {
        store(menuDatabase(s), menu);
    } catch (const std::exception &e) {
        s.ReportFile(s.MessageAt(QStringLiteral("%1 nicht gespeichert: %2")
                                     .arg(menuName(menu), QString::fromUtf8(e.what()))));
    }
}

void StoreKeptCookMLMenus(ImportSession &s, dao::Database &work)
{
    const QList<CookMLMenuRecord> kept = std::exchange(s.PendingMenus, {});
    for (const CookMLMenuRecord &menu : kept) {
        try {
            store(work, menu);
        } catch (const std::exception &e) {
            s.ReportFile(QStringLiteral("%1 nicht gespeichert: %2")
                             .arg(menuName(menu), QString::fromUtf8(e.what())));
        }
    }
}

} // namespace menus
