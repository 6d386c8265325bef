// Replaces the "#number" text codes of a window's captions, titles, tooltips and tags by the
// numbered texts of the current language. The tag of a widget or action is its dynamic
// property "tag"; header items and tabs keep theirs in Qt::UserRole data.
#pragma once

class QAction;
class QObject;
class QTabBar;
class QTabWidget;
class QTableWidget;
class QToolBar;
class QTreeWidget;
class QWidget;

// One control (widget or action): caption from its tag and caption, then its tooltip.
void TranslateControl(QObject *control);
void TranslateTabStrip(QTabWidget *tabs);
void TranslateTabStrip(QTabBar *tabs);
// The grid's caption and its column headers (the header text is tag and caption at once).
void TranslateGrid(QTableWidget *grid);
// List-view column headers: text from the header's tag (Qt::UserRole) and text.
void TranslateColumnHeaders(QTreeWidget *list);
void TranslateToolbar(QToolBar *toolbar, bool keepCaptions);
// The whole window: its caption, every control, tab texts, table and tree headers and menu
// actions. Toolbar buttons are not reached: the window calls TranslateToolbar for them.
void TranslateForm(QWidget *window);
