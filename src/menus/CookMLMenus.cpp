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
#include <stdexcept>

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

// What a menu read from a file may hold: the title column's size, a course count no real menu
// comes near, and pages of a size no menu card needs. A file beyond them is refused as soon as
// it shows, before it costs time and memory.
constexpr qsizetype kMaxTitle = 128;
constexpr qsizetype kMaxCourses = 1000;
constexpr qsizetype kMaxPageText = 1024 * 1024;

// A menu the file gives more than it may hold, or a number out of range: it is not stored.
struct MenuRefused : std::runtime_error {
    explicit MenuRefused(const QString &why)
        : std::runtime_error(why.toStdString())
    {
    }
};

// A number of persons or portions: none (0) when the text is no number; a number below 0 or
// beyond what a count can hold refuses the menu.
qint32 countOf(const QString &text, const QString &what)
{
    const double value = Val(text);
    if (!std::isfinite(value) || value < 0 || value > 2147483647.0)
        throw MenuRefused(
            QStringLiteral("%1 \"%2\" liegt außerhalb des gültigen Bereichs").arg(what, text));
    return qint32(std::nearbyint(value));
}

void checkLength(const QString &text, qsizetype limit, const QString &what)
{
    if (text.size() > limit)
        throw MenuRefused(QStringLiteral("%1 ist mit %2 Zeichen länger als die erlaubten %3")
                              .arg(what)
                              .arg(text.size())
                              .arg(limit));
}

void readPart(ImportSession &s, XMLParser &r, CookMLMenuRecord &menu, QStringList &errors)
{
    const QString path = r.XMLPath().toUpper();
    if (path == QLatin1String("/MENU")) {
        // nothing of its own
    } else if (path == QLatin1String("/MENU/MRECIPE")) {
        if (menu.Courses.size() >= kMaxCourses)
            throw MenuRefused(QStringLiteral("mehr als %1 Gänge").arg(kMaxCourses));
        MenuCourseRecord c;
        c.Title = r.GetElementAttribut(QStringLiteral("TITLE"));
        checkLength(c.Title, kMaxTitle, QStringLiteral("Der Titel eines Gangs"));
        c.Amount = Currency(countOf(r.GetElementAttribut(QStringLiteral("AMOUNT")),
            QStringLiteral("Die Portionenzahl eines Gangs")));
        const QString rid = r.GetElementAttribut(QStringLiteral("RID"));
        if (!rid.trimmed().isEmpty()) {
            ClFingerprint fp;
            fp.RIDZerlegen(rid);
            c.Fingerprint1 = fp.FP1();
            c.Fingerprint2 = fp.FP2();
        }
        menu.Courses.append(c);
    } else if (path == QLatin1String("/MENU/MRECIPE/DESC")) {
        if (!menu.Courses.isEmpty()) {
            menu.Courses.last().Description = r.XMLElementValue();
            checkLength(menu.Courses.last().Description, kMaxPageText,
                QStringLiteral("Die Beschreibung eines Gangs"));
        }
    } else if (path == QLatin1String("/MENU/FRONTPAGE")) {
        takePage(r, menu.Description);
        checkLength(
            menu.Description, kMaxPageText, QStringLiteral("Die Vorderseite der Menükarte"));
    } else if (path == QLatin1String("/MENU/BACKPAGE")) {
        takePage(r, menu.Notices);
        checkLength(menu.Notices, kMaxPageText, QStringLiteral("Die Rückseite der Menükarte"));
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
    const auto refuse = [&](const QString &why) {
        // Named by its first characters: a title may be what is too long.
        const QString title
            = menu.Title.size() > 60 ? menu.Title.left(60) + QStringLiteral("…") : menu.Title;
        s.ReportFile(s.MessageAt(s.CookMLElementLine,
            QStringLiteral("Menü \"%1\" nicht übernommen: %2").arg(title, why)));
        s.InputBroken = true;
    };
    try {
        checkLength(menu.Title, kMaxTitle, QStringLiteral("Der Titel"));
        menu.Yield = countOf(reader.GetElementAttribut(QStringLiteral("AMOUNT")),
            QStringLiteral("Die Personenzahl"));
    } catch (const MenuRefused &e) {
        refuse(QString::fromUtf8(e.what()));
        return;
    }
    s.MenuTitle = menu.Title;
    s.MenuDate = Clock::Now();
    const QString dateText = reader.GetElementAttribut(QStringLiteral("DATE"));
    bool inForm = false;
    const QDate date = dateOf(dateText, &inForm);
    if (date.isValid()) {
        menu.Date = QDateTime(date, QTime(0, 0));
    } else if (inForm) {
        s.ReportFile(s.MessageAt(s.CookMLElementLine,
            QStringLiteral("%1: \"%2\" ist kein gültiges Datum; das Menü "
                           "wird ohne Datum übernommen.")
                .arg(menuName(menu), dateText)));
    }
    QStringList errors;
    try {
        WalkXMLChildren(reader, [&](XMLParser &child) { readPart(s, child, menu, errors); });
    } catch (const MenuRefused &e) {
        refuse(QString::fromUtf8(e.what()));
        return;
    } catch (const std::exception &e) {
        s.ReportFile(s.MessageAt(s.CookMLElementLine,
            QStringLiteral("%1 übersprungen: %2")
                .arg(menuName(menu), QString::fromUtf8(e.what()))));
        return;
    }
    for (const QString &e : std::as_const(errors))
        s.ReportFile(s.MessageAt(s.CookMLElementLine, e));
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
        ++s.MenusStored;
    } catch (const std::exception &e) {
        s.ReportFile(s.MessageAt(s.CookMLElementLine,
            QStringLiteral("%1 nicht gespeichert: %2")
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
