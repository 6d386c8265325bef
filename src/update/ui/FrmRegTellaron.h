// The question whether to correct the desktop entry that starts Tellaron, and the check that
// asks it.
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class FrmRegTellaron;
}

class FrmRegTellaron : public QDialog {
    Q_OBJECT
public:
    explicit FrmRegTellaron(QWidget *parent = nullptr);
    ~FrmRegTellaron() override;

    bool Result = false;

public slots:
    void cmdOK_Click();
    void cmdCancel_Click();

private:
    friend bool AskInstallRegistration(const QString &, const QString &);
    std::unique_ptr<Ui::FrmRegTellaron> ui;
};

// Shows the question with both paths; true for "Korrigieren".
bool AskInstallRegistration(const QString &CurrentFolder, const QString &RegisteredPath);

// True while the desktop entry starts another program than this one. Without checkOnly the
// user is asked and "Korrigieren" writes the user's own entry; then the check runs again.
bool CheckInstallRegistration(bool CheckOnly);

namespace update::ui {

struct RegistrationEnvironment {
    QString ProgramFile; // empty: the running program
    QStringList ApplicationFolders; // empty: the desktop's folders
    QString UserFolder; // where the user's own entry goes; empty: the first application folder
};
// Tests point the check at their own folders; a default-made value restores the desktop's.
void SetRegistrationEnvironment(const RegistrationEnvironment &environment);

} // namespace update::ui
