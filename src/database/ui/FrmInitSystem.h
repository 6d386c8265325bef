// The initialisation choice shown at start-up when no database file is configured.
#pragma once

#include "database/WorkDatabase.h"

#include <QDialog>
#include <array>
#include <memory>

class QRadioButton;

namespace Ui {
class FrmInitSystem;
}

namespace database::ui {

class FrmInitSystem : public QDialog {
    Q_OBJECT
public:
    explicit FrmInitSystem(QWidget *parent = nullptr);
    ~FrmInitSystem() override;

    // The choice after the window was continued.
    InitChoice Choice() const;
    bool ExitRequested() const { return m_exit; }

    std::array<QRadioButton *, 4> optMode {};

    void optMode_Click(int index);
    void cmdContinue_Click();
    void cmdExit_Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::unique_ptr<::Ui::FrmInitSystem> ui;
    void Form_Load();
    bool m_exit = false;
};

} // namespace database::ui
