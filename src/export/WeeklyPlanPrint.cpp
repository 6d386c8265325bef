#include "export/WeeklyPlanPrint.h"

#include "common/Pictures.h"
#include "common/TextHelpers.h"
#include "export/PlanPrintLayout.h"
#include "platform/interaction/Interaction.h"

#include <QLocale>
#include <cmath>

namespace exporting {

namespace {

// Left margin of the day names and the right margin of everything (twips).
constexpr double kMargin = 256;
// Where the first level column begins.
constexpr double kFirstColumn = 1256;

double whole(double value)
{
    return double(std::lround(value));
}

// Prints text right-aligned 256 twips before the page's right edge, with a line feed; returns
// its x.
double printRightAligned(printing::PrintCanvas &printer, const QString &text)
{
    const double x = whole(printer.ScaleWidth() - printer.TextWidth(text) - kMargin);
    printer.SetCurrentX(x);
    printer.Print(text);
    return x;
}

class PlanPage {
public:
    PlanPage(printing::PrintCanvas &printer, const PlanPageColumns &columns)
        : printer_(printer)
        , columns_(columns)
    {
        metrics_.width = [this](const QString &text, bool bold) {
            const bool was = printer_.FontBold();
            printer_.SetFontBold(bold);
            const double w = printer_.TextWidth(text);
            printer_.SetFontBold(was);
            return w;
        };
    }

    // One cell in column c (1-based) from the current y; the print position stays on the
    // cell's last line.
    void cell(qint32 c, const QString &text, bool singleLine, bool bold, qint32 &deepest, bool &cut)
    {
        metrics_.lineHeight = printer_.TextHeight(QStringLiteral("A"));
        metrics_.bottom = printer_.ScaleHeight() - kMargin;
        const double x = double(c - 1) * columns_.width + kFirstColumn;
        const CellLayout layout = PrintCell(text, columns_.width - kMargin, printer_.CurrentY(),
            deepest, singleLine, bold, metrics_);
        for (const CellLine &line : layout.lines) {
            printer_.SetFontBold(line.bold);
            printer_.SetCurrentX(x);
            printer_.SetCurrentY(line.y);
            printer_.Print(line.text, false);
        }
        printer_.SetFontBold(false);
        deepest = layout.deepest;
        cut = cut || layout.cut;
    }

private:
    printing::PrintCanvas &printer_;
    const PlanPageColumns &columns_;
    CellMetrics metrics_;
};

} // namespace

QString PlanCutQuestion()
{
    return QStringLiteral("Der Wochenplan passt nicht auf eine Seite und wurde abgeschnitten!\n\n"
                          "Soll der Ausdruck abgebrochen werden?");
}

bool PrintWeeklyPlan(printing::PrintCanvas &printer, const ExportMenu &plan,
    const PlanCardLanguage &language, const QImage &logo,
    const std::function<void()> &coursePrinted)
{
    printer.SetOrientation(printing::vbPRORLandscape);
    printer.SetFontName(QStringLiteral("Arial"));
    printer.SetFontBold(false);
    printer.SetCurrentX(0);
    printer.SetCurrentY(0);
    const double pageWidth = printer.ScaleWidth();
    // The used levels come in a list of their own: the plan is never marked.
    const PlanPageColumns columns = PlanColumns(plan, pageWidth);
    // The plan's own days, filled or not: the head names the week the plan was made for, as
    // the plan overview does. A plan without a day count has the days of its courses.
    qint32 lastDay = plan.WPDayCount;
    if (lastDay < 1)
        for (const ExportMenuCourse &course : plan.Courses)
            lastDay = std::max(lastDay, course.Day);
    const QDate start = plan.MenuDate;

    // Head: the card title and the date range at the top right, the logo at the top left.
    printer.SetFontSize(14);
    printer.Print(QString());
    printer.Print(QString());
    const double titleX = printRightAligned(printer, language.title);
    printer.SetFontSize(10);
    if (start.isValid())
        printRightAligned(printer,
            ShortDateText(start) + QStringLiteral(" - ")
                + ShortDateText(start.addDays(std::max(lastDay, 1) - 1)));
    printer.Print(QString());
    if (!logo.isNull()) {
        qint32 width = 0;
        qint32 height = 0;
        ScaleToFit(logo.width(), logo.height(), qint32(titleX - kMargin), 1000, width, height);
        if (width > 0 && height > 0) {
            printer.PaintPicture(logo, kMargin, kMargin, width, height);
            if (printer.CurrentY() < 1000)
                printer.SetCurrentY(1000);
        }
    }

    PlanPage page(printer, columns);
    qint32 unusedDeepest = 0;
    bool cut = false;
    // The level names, then their prices (a price of 0 leaves the cell empty).
    for (qsizetype c = 0; c < columns.levels.size(); ++c) {
        const double y = printer.CurrentY();
        page.cell(qint32(c + 1), plan.Levels.at(columns.levels[c] - 1).Name, true, true,
            unusedDeepest, cut);
        printer.SetCurrentY(y);
    }
    printer.Print(QString());
    for (qsizetype c = 0; c < columns.levels.size(); ++c) {
        const double price = plan.Levels.at(columns.levels[c] - 1).Cost;
        if (price <= 0)
            continue;
        const double y = printer.CurrentY();
        page.cell(
            qint32(c + 1), QLocale().toCurrencyString(price), true, false, unusedDeepest, cut);
        printer.SetCurrentY(y);
    }
    printer.Print(QString());

    // One row per day. A row that would start below the page's foot is not printed and counts
    // as cut, as does a cell cut on any day (not only on the last one).
    const double bottom = printer.ScaleHeight() - kMargin;
    for (qint32 d = 1; d <= lastDay; ++d) {
        printer.SetFontSize(10);
        printer.SetFontBold(true);
        if (printer.CurrentY() + printer.TextHeight(QStringLiteral("A")) > bottom) {
            printer.SetFontBold(false);
            cut = true;
            break;
        }
        printer.SetCurrentX(kMargin);
        const qint32 weekday = start.isValid() ? start.addDays(d - 1).dayOfWeek() : 0;
        printer.Print(
            weekday >= 1 && weekday <= 7 ? language.weekdays[size_t(weekday)] : QString());
        printer.SetFontBold(false);
        printer.Line(kMargin, printer.CurrentY(), pageWidth - kMargin, printer.CurrentY());
        printer.Print(QString());
        const qint32 rowTop = qint32(std::lround(printer.CurrentY()));
        qint32 deepest = rowTop;
        printer.SetFontSize(9);
        for (qsizetype c = 0; c < columns.levels.size(); ++c) {
            QStringList titles;
            for (const ExportMenuCourse &course : plan.Courses) {
                if (course.Day != d || course.Level != columns.levels[c])
                    continue;
                titles << course.Title;
                if (coursePrinted)
                    coursePrinted();
            }
            const QString text = titles.join(u'@');
            if (!text.isEmpty())
                page.cell(qint32(c + 1), text, false, true, deepest, cut);
            printer.SetCurrentY(rowTop);
        }
        const double lineHeight = printer.TextHeight(QStringLiteral("A"));
        if (deepest == rowTop)
            deepest = rowTop + qint32(std::lround(1.5 * lineHeight));
        printer.SetCurrentX(0);
        printer.SetCurrentY(whole(deepest + 1.5 * lineHeight));
    }

    if (cut
        && interaction::MsgBox(PlanCutQuestion(), interaction::vbYesNo | interaction::vbQuestion)
            == interaction::vbYes) {
        printer.KillDoc();
        return false;
    }
    return true;
}

} // namespace exporting
