// The new-plan wizard: start date and day count of a new weekly plan, with the refusal of a day
// on which a plan already begins. The caller reads OKPressed, StartDate and DayCount.
#pragma once

#include <QDate>
#include <QDialog>
#include <memory>

namespace Ui {
class frmWPNewWizard;
}
namespace dao {
class Database;
}

namespace weeklyplan::ui {

class frmWPNewWizard : public QDialog {
    Q_OBJECT
public:
    // db null: the work database.
    explicit frmWPNewWizard(QWidget *parent = nullptr, dao::Database *db = nullptr);
    ~frmWPNewWizard() override;

    bool OKPressed = false;
    // The chosen values; an invalid date while the box holds no date.
    QDate StartDate() const;
    qint32 DayCount() const;

    // A date as the user types it (short date, also with a two-digit year); invalid otherwise.
    static QDate ReadDate(const QString &text);

public slots:
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdConfig_Click();
    void tbStartDate_Change();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    bool startDateKey(QChar key);
    void dayCountKey(QChar key);
    void fixDayCount();

    std::unique_ptr<Ui::frmWPNewWizard> ui;
    dao::Database *m_db = nullptr;
};

} // namespace weeklyplan::ui
