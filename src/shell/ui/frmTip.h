// The start page: greets the user at start-up (while ShowTips is on) and from the quick-bar
// command, with the term of the day, the cookbooks, the recently used recipes and menus, a
// description of the open database and the checklist of first steps with its printout.
#pragma once

#include "shell/Checklist.h"

#include <QDialog>
#include <array>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTreeWidgetItem;
namespace Ui {
class frmTip;
}

namespace shell::ui {

class frmTip;

// Windows of other parts the start page opens; filled by their owners, empty ones are
// reported as not available.
struct StartPageHooks {
    // The menu editor with this menu.
    std::function<void(qint32 menuID)> openMenu;
    // The lexicon window in viewer mode at the entry with this tree key; false when its level
    // cannot be found.
    std::function<bool(const QString &treeKey)> openLexiconEntry;
    // The full-text editor, read-only and maximized, with this text (RTF or plain, as stored)
    // and caption (modal).
    std::function<void(QWidget *parent, const QString &richText, const QString &caption)>
        showFullText;
    // Runs the loaded start page modally; by default exec(). Tests look at it instead.
    std::function<void(frmTip &page)> runModal;
};
StartPageHooks &startPageHooks();

class frmTip : public QDialog {
    Q_OBJECT
public:
    explicit frmTip(QWidget *parent = nullptr);
    ~frmTip() override;

    // Draws and shows a new term of the day; without one the term area stays empty.
    void DispTip();
    // Evaluates the checklist; the number of open rows.
    int ChecklistUpdate();

    // Key of the item last clicked in either recent list.
    QString SelectedListKey;
    // Tree key of the term on show (empty without a term).
    QString TipTreeKey;
    // Whether the window has closed itself (opened something, or the user closed it).
    bool unloaded() const { return m_unloaded; }
    const Checklist &checklist() const { return m_checklist; }
    int selectedTab() const;
    ::Ui::frmTip *controls() const { return ui.get(); }

public slots:
    void TabOptions_Click();
    void chkLoadTipsAtStartup_Click();
    void cmdExit_Click();
    void lbList_ItemClick(QTreeWidgetItem *item);
    void lbList_DblClick(QTreeWidgetItem *item);
    void cmdRezeptJump_Click();
    void lbKochbuch_Click();
    void cmdKochbuch_Click();
    void cmdNextTip_Click();
    void cmdFullView_Click();
    void cmdLexJump_Click();
    void cmdTip_Click(int index);
    void cmdPrintChecklist_Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void fillRecentLists();
    void showChecklist();
    void unload();
    void placeQuickStartColumns();

    std::unique_ptr<::Ui::frmTip> ui;
    std::array<QLabel *, Checklist::kRows> m_marks {};
    std::array<QLabel *, Checklist::kRows> m_texts {};
    std::array<QPushButton *, Checklist::kRows> m_buttons {};
    Checklist m_checklist;
    QString m_term; // the term's name
    QString m_explanation; // the term's explanation as stored (RTF or plain text)
    qint32 m_selectedBook = -999;
    int m_helpContext = 2003;
    bool m_unloaded = false;
    int m_sideBySideWidth = 0; // the quick start's least width with its columns side by side
};

// Shows the start page modally.
void ShowStartPage();
// Fills the shell's start-page hook and the quick-bar and about-box menu commands.
void InstallStartPage();

} // namespace shell::ui
