// The printed weekly plan: one landscape page with the card title and the date range at the
// top right, an optional logo at the top left, one column per used level (name and price) and
// one row per plan day with the course titles of every level.
#pragma once

#include "export/ExportHooks.h"
#include "platform/printing/PrintCanvas.h"

#include <QImage>
#include <QString>
#include <array>
#include <functional>

namespace exporting {

// The texts of the card language the plan is printed in.
struct PlanCardLanguage {
    QString title; // the card title
    std::array<QString, 8> weekdays {}; // 1 = Monday ... 7 = Sunday
};

// The question asked when text did not fit on the page.
QString PlanCutQuestion();

// Prints plan on the started document of printer; logo may be null. coursePrinted runs once
// for every course that goes into a cell (the dialog's progress). When text had to be dropped
// at the page's foot, the user is asked whether to cancel; a yes discards the document
// (KillDoc) and gives false. Otherwise the page stands and the caller ends the document.
bool PrintWeeklyPlan(printing::PrintCanvas &printer, const ExportMenu &plan,
    const PlanCardLanguage &language, const QImage &logo,
    const std::function<void()> &coursePrinted = {});

} // namespace exporting
