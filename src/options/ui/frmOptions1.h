// The options dialog: eight pages in a tab strip with the rights rule and the single-page mode,
// the interplay of dependent controls, and the page tools (database tools, recycle bin, tools
// editor, import keywords, text snippets). The tools and snippets are edited on copies that
// only "Übernehmen" and "OK" put in force and store; "Abbruch" drops them.
#pragma once

#include "common/AppContext.h"

#include <QDialog>

class QKeyEvent;
#include <array>
#include <memory>

namespace Ui {
class frmOptions1;
}

namespace options::ui {

class frmOptions1 : public QDialog {
    Q_OBJECT
public:
    explicit frmOptions1(QWidget *parent = nullptr);
    ~frmOptions1() override;

    // Restricts the dialog to one page (1 to 8); call before showing it.
    void OnlyAllowedTab(int tab);
    // The page shown now, 1 to 8.
    int currentPage() const;
    // The help topic of the page last shown (F1 opens it).
    qint32 helpContextId() const { return m_helpContextId; }
    // The tools as the editor holds them (not yet in force before Apply).
    const QList<ToolDefinition> &editedTools() const { return m_tools; }
    const std::array<QString, 10> &editedSnippets() const { return m_snippets; }

    qint16 AllowedPage = 0;
    bool PageSwitchBusy = false;

public slots:
    void tbsOptions_Click();
    void cmdApply_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    // Interplay of controls
    void chkEditKochbuch_Click();
    void chkEditOpt3_Click();
    void ChkImportNoUmlaute_Click();
    void chkImportUmlaute_Click();
    void chkMM_Click();
    void ChkMMEUmlaute_Click();
    void chkTray_Click();
    void chkAlgSaveRelevant_Click();

    // Page tools
    void cmdOpen_Click();
    void cmdCompact_Click();
    void cmdDBInit_Click();
    void optPath_Click();
    void tbBasePath_LostFocus();
    void tbMMEBreak_LostFocus();
    void cmdEditWP_Click();
    void cmdEmptyTRash_Click();
    void cmdUmlListe_Click();
    void lbFList_Click();
    void tbFInhalt_LostFocus();
    void cmdFDel_Click();
    void lbMMQuelle_Click();
    void cmdMMSourceAdd_Click();
    void cmdMMSourceDel_Click();

    // Tools editor
    void lbTool_Click();
    void toolEdited();
    void cmdToolSave_Click();
    void cmdToolDel_Click();
    void cmdToolTest_Click();
    void cmdToolBrowse_Click();
    void cmdToolCmdHlp_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void done(int result) override;

private:
    void Form_Load();
    void fillCookbooks();
    bool dialogKey(QKeyEvent *key);
    void MeTranslate();
    void fillTools();
    void fitPagesToScreen();
    void fillSnippets();
    void selectPage(int page);
    void nextPage();
    bool userRestricted() const;
    void storePages();

    std::unique_ptr<Ui::frmOptions1> ui;
    QList<ToolDefinition> m_tools;
    std::array<QString, 10> m_snippets;
    qint32 m_helpContextId = 0;
    bool m_filling = false;
    bool m_baseFolderFailureTold = false;
};

} // namespace options::ui
