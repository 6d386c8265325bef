/*
 * Provides two text exports: weekly plans as semicolon-separated rows, and recipe families as
 * tab-separated pairs of parent and child title. The plan writer does its work in WriteClosing,
 * where it loads each listed plan through a hook, has WeeklyPlanCsvRows turn it into rows and
 * hands over the whole text at once. The structure writer works recipe by recipe in WriteHead and
 * remembers the pairs it has written. RegisterPlanTextWriters ties both to their export formats.
 */
#include "export/PlanTextExport.h"

#include "common/IdLists.h"
#include "common/TextHelpers.h"
#include "export/ExportModes.h"
#include "export/ExportWriter.h"
#include "export/clsRecipeExport.h"
#include "platform/codepage/CodePage.h"
#include "platform/dao/Dao.h"
#include "recipes/ClRecipe.h"
#include "recipes/RecordValues.h"

#include <QLocale>
#include <set>
#include <utility>

namespace exporting {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// More children than this under one recipe is no family any more but a damaged table.
constexpr qint32 kMaxChildren = 5000;

// The level price as the user's locale writes a plain number ("4,5").
QString priceText(double price)
{
    // Only the point is exchanged, so no grouping signs are added. The result goes into the row
    // unquoted, which a decimal comma allows because fields are separated by semicolons.
    QString s = NumberText(price);
    s.replace(u'.', QLocale().decimalPoint());
    return s;
}

bool fitsAnsi(const QString &text)
{
    // Characters below 0x80 pass without a lookup; for the others a negative result from
    // toAnsiByte means there is no such byte.
    for (const QChar c : text)
        if (c.unicode() >= 0x80 && codepage::toAnsiByte(c) < 0)
            return false;
    return true;
}

class WeeklyPlanCsvWriter : public ExportWriter {
public:
    bool WritesRecipes() const override { return false; }
    void WriteClosing(clsRecipeExport &e, const QString &menuIds) override
    {
        // The header is written even when no plan can be loaded.
        QString text = WeeklyPlanCsvHeader();
        // One counter runs through all plans: if the first fills rows 1 to 14, the next starts at
        // 15. A plan that fails to load uses up no number.
        qint32 index = 0;
        // The loop takes ids off this copy until it is empty, as menuIds itself is const.
        QString list = menuIds;
        while (!list.isEmpty()) {
            const qint32 id = GetToken(list, QStringLiteral(",")).toInt();
            // toInt gives 0 for a token that is not a number, so such entries are passed over
            // without a warning, as is every id when no LoadMenu hook is set.
            if (id < 1 || !exportHooks().LoadMenu)
                continue;
            std::optional<ExportMenu> plan;
            try {
                plan = exportHooks().LoadMenu(e.DB(), id);
            } catch (const std::exception &) {
                // An exception is treated like a plan that was not found: it leads to the warning
                // below and the remaining plans are still exported.
                plan.reset();
            }
            if (!plan) {
                e.AddWarning(
                    QStringLiteral("Der Wochenplan #%1 konnte nicht geladen werden.").arg(id));
                continue;
            }
            const QString rows = WeeklyPlanCsvRows(*plan, index);
            // The file is Windows-1252: a character it lacks becomes a substitute there.
            if (e.isFileBasedExport() && !fitsAnsi(rows))
                e.AddWarning(QStringLiteral("Der Wochenplan \"%1\" enthält Zeichen, die es in "
                                            "Windows-1252 nicht gibt; sie stehen in der Datei "
                                            "als Ersatzzeichen.")
                                 .arg(plan->Title));
            text += rows;
        }
        e.AddRawText(text);
    }
};

// Writes one line per parent and child, or the title alone for a recipe with neither children nor
// a parent. A recipe that has a parent but no children adds no line of its own; its pair is
// written when the parent is exported.
class RecipeStructureWriter : public ExportWriter {
public:
    void WriteHead(clsRecipeExport &e, qint32) override
    {
        ClRecipe &recipe = e.Recipe();
        const qint32 id = recipe.id();
        const QString parentTitle = recipe.Title();
        // Direct children only, so a parent loop is never followed; a recipe that is its own
        // parent counts as having none.
        auto rs = e.DB().OpenRecordset(
            QStringLiteral("SELECT ID,RezTitle FROM T_REZ_KOPF WHERE RezParent=%1 AND ID<>%1 "
                           "AND FlagDeleted=0 ORDER BY RezTitle,ID")
                .arg(id),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        qint32 children = 0;
        for (; !rs->EOF(); rs->MoveNext()) {
            // Counted before the duplicate check, so children reflects the rows found, not the
            // lines written. A recipe met a second time therefore still counts as having children
            // and is not listed as a single one.
            if (++children > kMaxChildren) {
                e.AddWarning(QStringLiteral("Das Rezept \"%1\" hat mehr als %2 abgeleitete "
                                            "Rezepte; nur die ersten %2 stehen in der "
                                            "Rezeptstruktur.")
                                 .arg(parentTitle)
                                 .arg(kMaxChildren));
                break;
            }
            const qint32 child = rs->Fields(0).Value().toInt();
            // A recipe selected twice (or both members of a loop) writes each pair once.
            if (!m_written.insert({id, child}).second)
                continue;
            e.AddLine(parentTitle + u'\t' + recipes::TextOf(rs->Fields(1).Value()));
        }
        const bool noParent = recipe.rezparent() == 0 || recipe.rezparent() == id;
        // Child 0 stands for "no child" in m_written, so a single recipe selected twice is also
        // written once.
        if (children == 0 && noParent && m_written.insert({id, 0}).second)
            e.AddLine(parentTitle);
    }

private:
    // Pairs of parent id and child id already written, kept across recipes for the life of the
    // writer.
    std::set<std::pair<qint32, qint32>> m_written;
};

} // namespace

QString WeeklyPlanCsvHeader()
{
    return QStringLiteral("Datum;Teller;Gericht;Beschreibung;Preis;Typ;Index") + kCrLf;
}

QString CsvQuoted(const QString &text)
{
    // Quotes inside the text are doubled, so 6" Pizza becomes "6"" Pizza". The copy is needed
    // because replace changes the string in place.
    return u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// Builds one row per day and level that has a course, days first, and advances the caller's index
// with each row. The first matching course becomes the title and the others are joined with ", "
// in the description, in the order of plan.Courses.
QString WeeklyPlanCsvRows(const ExportMenu &plan, qint32 &index)
{
    QString out;
    for (qint32 day = 1; day <= plan.WPDayCount; ++day) {
        // Plan dates are whole days: the start date plus day - 1.
        const QString date
            = plan.MenuDate.isValid() ? ShortDateText(plan.MenuDate.addDays(day - 1)) : QString();
        for (qint32 level = 1; level <= plan.Levels.size(); ++level) {
            const ExportPlanLevel &l = plan.Levels.at(level - 1);
            QString title;
            QStringList further;
            bool any = false;
            for (const ExportMenuCourse &c : plan.Courses) {
                // Course levels count from 1, like the loop. On a level with Repeat set the
                // course's day is ignored, so its courses appear on every day of the plan.
                if (c.Level != level || (c.Day != day && !l.Repeat))
                    continue;
                // The flag decides, not an empty title: a first course without a title still holds
                // the title field.
                if (!any)
                    title = c.Title;
                else
                    further << c.Title;
                any = true;
            }
            if (!any)
                continue;
            ++index;
            out += date + u';' + CsvQuoted(l.Name) + u';' + CsvQuoted(title) + u';'
                + CsvQuoted(further.join(QStringLiteral(", "))) + u';' + priceText(l.Cost) + u';'
                + CsvQuoted(QStringLiteral("M")) + u';' + QString::number(index) + kCrLf;
        }
    }
    return out;
}

void RegisterPlanTextWriters()
{
    // Each call of a factory builds a new writer, so a structure writer starts with no pairs
    // remembered.
    RegisterExportWriter(qint32(ExportFormat::WeeklyPlanCsv),
        [](qint32) { return std::make_unique<WeeklyPlanCsvWriter>(); });
    RegisterExportWriter(qint32(ExportFormat::RecipeStructure),
        [](qint32) { return std::make_unique<RecipeStructureWriter>(); });
}

} // namespace exporting
