// The question about one duplicate during an import: the new and the known recipe side by
// side with their fingerprints, the known recipe's cookbooks and a recommendation.
#pragma once

#include "import/ImportRun.h"

#include <QDialog>
#include <memory>

namespace Ui {
class FrmMMImportDupe;
}

namespace import::ui {

class FrmMMImportDupe : public QDialog {
    Q_OBJECT
public:
    explicit FrmMMImportDupe(QWidget *parent = nullptr);
    ~FrmMMImportDupe() override;

    // Shows the question modally; nullopt when the dialog was closed without a button.
    std::optional<DupeReply> Ask(const DupeQuestion &question);

    qint32 DupeAnswer = DupeIgnore;

    void cmdIgnore_Click() { answer(DupeIgnore); }
    void cmdReplace_Click() { answer(DupeReplace); }
    void cmdDupeBook_Click() { answer(DupeIntoDuplicates); }
    void cmdImportieren_Click() { answer(DupeImport); }
    void cmdAbort_Click() { answer(DupeAbort); }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void done(int result) override;

private:
    void answer(qint32 value);
    void Form_Activate();

    std::unique_ptr<::Ui::FrmMMImportDupe> ui;
    bool m_answered = false;
};

} // namespace import::ui
