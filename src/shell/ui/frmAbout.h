// The about box: product, version with build number and build date, the statistics of the
// open database and the credits, with the system information tool, the thank-you window and
// the splash window at hand. It names no persons.
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class frmAbout;
class FrmAboutDanke;
} // namespace Ui

namespace shell::ui {

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget *parent = nullptr);
    ~frmAbout() override;

    // " Build " with the revision and ", " with the build date in the short date format.
    static QString VersionLabel(
        const QString &versionText, const QString &programVersion, const QString &buildDateIso);

    ::Ui::frmAbout *controls() const { return ui.get(); }

public slots:
    void cmdOK_Click();
    void cmdSysInfo_Click();
    void cmdDanke_Click();
    void Command1_Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
    void Form_Unload();

    std::unique_ptr<::Ui::frmAbout> ui;
};

// The thank-you window.
class FrmAboutDanke : public QDialog {
    Q_OBJECT
public:
    explicit FrmAboutDanke(QWidget *parent = nullptr);
    ~FrmAboutDanke() override;

private:
    std::unique_ptr<::Ui::FrmAboutDanke> ui;
};

// Starts the desktop's system information program; a message when there is none.
void StartSysInfo();

// The about box's default instance while it is open.
frmAbout *AboutBox();
// Shows the about box modally (the open one when there is one).
void ShowAboutBox();
// Registers the help menu's "MnuHilfeAboutbox".
void InstallAboutBox();

} // namespace shell::ui
