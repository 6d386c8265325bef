// The confirmation window of a schema upgrade: shows both versions and offers a safety copy
// and the optimisation afterwards.
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class FrmDBUpgrade;
}

namespace database::ui {

class FrmDBUpgrade : public QDialog {
    Q_OBJECT
public:
    enum Answer : qint32 { AnswerCancel = -1, AnswerIgnore = 0, AnswerUpdate = 1 };

    explicit FrmDBUpgrade(QWidget *parent = nullptr);
    ~FrmDBUpgrade() override;

    // Fills the window and shows it modally; returns 1 (Update), 0 (Ignore) or -1 (Cancel).
    qint32 UpdateQuestion(const QString &DBVersion, bool OptimiseFlag, bool isDatabaseFile = true);
    // Fills the controls as UpdateQuestion does, without showing the window.
    void Prepare(const QString &DBVersion, bool OptimiseFlag, bool isDatabaseFile = true);
    static QString ViewVersion(const QString &version);

    qint32 answer() const { return m_answer; }
    bool backupChecked() const;
    bool optimiseChecked() const;

    void chkBackup_Click();
    void chkOptimise_Click();
    void cmdOK_Click();
    void cmdIgnore_Click();
    void cmdCancel_Click();

protected:
    void reject() override; // Esc is Abbruch

private:
    std::unique_ptr<::Ui::FrmDBUpgrade> ui;
    qint32 m_answer = AnswerUpdate;
    bool m_isDatabaseFile = true;
};

// Makes this window the upgrade's question.
void InstallUpgradeWindow();

} // namespace database::ui
