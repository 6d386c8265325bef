// The question about one duplicate during an import: the new and the known recipe side by
// side with their fingerprints, the known recipe's cookbooks and a recommendation.
#pragma once

#include "import/DuplicateCheck.h"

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

    // Shows the question modally. Closed without a button, the recipe is skipped (Ignore),
    // whatever was answered before.
    DuplicateReply Ask(const DuplicateQuestion &question);

    qint32 DupeAnswer = kDupeIgnore;

    void cmdIgnore_Click() { answer(kDupeIgnore); }
    void cmdReplace_Click() { answer(kDupeReplace); }
    void cmdDupeBook_Click() { answer(kDupeIntoDuplicatesBook); }
    void cmdImportieren_Click() { answer(kDupeImport); }
    void cmdAbort_Click() { answer(kDupeAbort); }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void done(int result) override;

private:
    void answer(qint32 value);
    void fitToTexts();
    void Form_Activate();

    std::unique_ptr<::Ui::FrmMMImportDupe> ui;
    bool m_answered = false;
};

} // namespace import::ui
