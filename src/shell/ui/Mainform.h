// The program's main window: the frame every other window opens in, with the whole menu
// tree, the toolbar, the status panels and the progress display. Closing it ends the program.
#pragma once

#include "shell/MenuCommands.h"

#include <QMainWindow>
#include <array>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMenu;
class QProgressBar;
class QStatusBar;
class QToolBar;
class StatusBarDriver;

namespace Ui {
class Mainform;
}

namespace shell::ui {

class Mainform : public QMainWindow {
    Q_OBJECT
public:
    explicit Mainform(QWidget *parent = nullptr);
    ~Mainform() override;

    // Runs the load steps: translation, rights, placement, status, messages of the start.
    void MDIForm_Load();

    // Asks whether to open the update window when the start-up check found something newer.
    // Before the load steps reach that question it does nothing: they ask then.
    void OfferUpdate();

    // Public members other windows call.
    void CheckDocumentation();
    void SetUserSecurity();
    void MeTranslate();
    void Toolbar_Resize();
    void RefreshMainStatus();
    void DoToolbarAction(const QString &key);
    void BuildToolMenus();
    void Mnu01Beenden_Click();
    // Commands other windows run (the toolbar, the start page's checklist).
    void MnuExtraImportMealMaster_Click();
    void MnuExtraImportMealMasterClipbrd_Click();
    void MnuHilfeAboutbox_Click();
    void MnuHilfeInfoFile_Click();
    void MnuHilfeOnlineNewsletter_Click();
    void MnuHilfeOnlineTest_Click();

    // Shut-down; false when the user cancelled (the program stays open).
    bool MDIForm_QueryUnload();
    // A menu entry, toolbar button or sub-menu by its name (null when there is none).
    QAction *entry(const QString &name) const;
    QMenu *menu(const QString &name) const;
    QLabel *panel(const QString &key) const;
    QMdiArea *mdiArea() const;
    QToolBar *toolbar() const;
    QProgressBar *progressBar() const { return m_progress; }
    QLineEdit *percentBox() const { return m_percent; }
    StatusBarDriver *statusDriver() const { return m_driver; }
    // The screen Toolbar_Resize decides by (height in logical pixels and the scale factor);
    // tests set it.
    void setScreenHeightForTest(int pixels, qreal ratio = 1.0)
    {
        m_screenHeightForTest = pixels;
        m_screenRatioForTest = ratio;
    }

    // The word last taken from a text for the lexicon look-up.
    QString LexiconWord;

    // Shows a window as a child of the frame.
    void showChild(QWidget *window);
    // The open windows: frame children first, then the other top-level windows.
    QList<QWidget *> openWindows() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The recipe counts of the status bar and the commands that depend on them.
    void refreshRecipeCounts();
    void createStatusPanels();
    void createProgressDisplay();
    void createToolEntries();
    void connectEntries();
    void installCommands();
    // Applies the one enable rule to every entry.
    void applyCommandStates();
    void fillWindowMenu();
    void onEntryTriggered(QAction *action);
    void foldToolbar();
    void ShowAllRecipes();

    std::unique_ptr<::Ui::Mainform> ui;
    QLineEdit *m_percent = nullptr;
    QProgressBar *m_progress = nullptr;
    StatusBarDriver *m_driver = nullptr;
    std::array<QAction *, 5> m_importTools {};
    std::array<QAction *, 5> m_extraTools {};
    std::array<QAction *, 5> m_actionTools {};
    QAction *m_importToolSeparator = nullptr;
    QAction *m_extraToolSeparator = nullptr;
    QAction *m_actionToolSeparator = nullptr;
    QList<QAction *> m_windowEntries;
    CommandContext m_context;
    int m_screenHeightForTest = 0;
    qreal m_screenRatioForTest = 1.0;
    bool m_shutDown = false;
    bool m_updateQuestionReached = false;
};

// The main window while it is loaded.
Mainform *MainWindow();

} // namespace shell::ui
