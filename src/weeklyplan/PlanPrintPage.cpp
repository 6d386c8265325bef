#include "weeklyplan/PlanPrintPage.h"

#include "database/DataFolder.h"
#include "database/WorkDatabase.h"
#include "export/WeeklyPlanPrint.h"
#include "menus/MenuExport.h"
#include "platform/interaction/Interaction.h"
#include "weeklyplan/clWPLanguage.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace weeklyplan {

QString PlanLogoFile()
{
    for (const QString &folder :
        {database::ProgramFolder(), database::DataFolderOrProgramFolder()}) {
        if (folder.isEmpty())
            continue;
        const QString file = QDir(folder).filePath(QStringLiteral("WPLOGO.JPG"));
        if (QFileInfo(file).isFile())
            return file;
    }
    return QString();
}

bool PrintPlanPage(printing::PrintCanvas &printer, qint32 menuId, qint32 language,
    const std::function<void()> &coursePrinted)
{
    dao::Database *db = database::WorkDatabase();
    const std::optional<exporting::ExportMenu> plan
        = db ? menus::LoadExportMenu(*db, menuId) : std::nullopt;
    if (!plan) {
        interaction::MsgBox(
            QStringLiteral("Der Wochenplan #%1 konnte nicht geladen werden.").arg(menuId),
            interaction::vbExclamation);
        printer.KillDoc();
        return false;
    }
    const clWPLanguage languages;
    exporting::PlanCardLanguage card;
    card.title = languages.WPTitle(language);
    for (qint32 day = 1; day <= 7; ++day)
        card.weekdays[size_t(day)] = languages.WPDays(language, day);
    // An unreadable logo leaves the top left empty.
    QImage logo;
    if (const QString file = PlanLogoFile(); !file.isEmpty())
        logo = QImageReader(file).read();
    return exporting::PrintWeeklyPlan(printer, *plan, card, logo, coursePrinted);
}

} // namespace weeklyplan
