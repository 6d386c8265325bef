// What the export engine needs of subsystems above it or of the desktop. The menus, the
// literature and the shell fill these at start-up; empty members fall back to the defaults
// described with each.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace dao {
class Database;
}

namespace exporting {

// One course of a menu or weekly plan as the export writes it.
struct ExportMenuCourse {
    QString Title; // display title
    qint32 RecipeID = 0; // 0 for a separator line
    qint32 Yield = 0;
    QString Description; // rich or plain
    qint32 Level = 0; // weekly plans: the course's level (1 = the first)
    qint32 Day = 0; // weekly plans: the day (1 = the start date)
};

// One level of a weekly plan's level set.
struct ExportPlanLevel {
    QString Name; // an empty name is not listed
    QString Text; // the heading written for the level
    bool Repeat = false; // its courses stand under every day
    double Cost = 0; // price, written when above 0
};

// A menu or weekly plan as the export writes it.
struct ExportMenu {
    qint32 ID = 0;
    QString Title;
    qint32 Yield = 0;
    QDate MenuDate; // invalid when not set
    QString Description; // front page, rich or plain
    QString Notices; // back page, rich or plain
    bool IsWP = false;
    qint32 WPDayCount = 0;
    QDate WPApproveDate; // invalid while the plan is not approved
    QList<ExportPlanLevel> Levels;
    QList<ExportMenuCourse> Courses;
};

struct ExportHooks {
    // Loads a menu or weekly plan (filled by the menus, issue 41 wires the dialog); without it
    // no menu loads, so menu lists write nothing.
    std::function<std::optional<ExportMenu>(dao::Database &db, qint32 menuId)> LoadMenu;
    // The citation of a source book with the page (filled by the literature subsystem);
    // without it the recipe's own source text is written.
    std::function<QString(dao::Database &db, qint32 sourcebookId, qint32 page)> SourceBookText;
    // The desktop clipboard; without them the application's clipboard is used when there is
    // a GUI application, else nothing happens.
    std::function<void()> ClearClipboard;
    std::function<void(const QString &text)> SetClipboardText;
    std::function<QString()> ClipboardText;
    // Rich text for the word processor: the RTF and its plain text.
    std::function<void(const QString &rtf, const QString &plain)> SetClipboardRichText;
    // Opens a document with the desktop's program for its kind; false when none is there.
    // Without it the desktop's handler is asked (shellexec::OpenWithDesktop).
    std::function<bool(const QString &path)> OpenDocument;
};

ExportHooks &exportHooks();

} // namespace exporting
