// "Neues Nahrungsmittel anlegen": the code and name of a new food made from a template. The
// opener sets lblEbene, lblVorlage and the template code (text and tag of tbBLS), shows the
// dialog modally and reads tbBLS (empty: cancelled) and tbBezeichnung.
#pragma once

#include <QDialog>
#include <memory>

namespace dao {
class Database;
}
namespace Ui {
class FrmNaehrNew;
}

namespace nutrition::ui {

class FrmNaehrNew : public QDialog {
    Q_OBJECT
public:
    // db null: the work database.
    explicit FrmNaehrNew(QWidget *parent = nullptr, dao::Database *db = nullptr);
    ~FrmNaehrNew() override;

    // The opener's start: level text, template name and code.
    void SetTemplate(const QString &level, const QString &name, const QString &code);
    // The code and name the dialog hands back; the code is empty when it was cancelled.
    QString Code() const;
    QString Name() const;

    void tbBLS_Change();
    void tbBLS_LostFocus();
    void cmdOK_Click();
    void cmdCancel_Click();

    std::unique_ptr<::Ui::FrmNaehrNew> ui;

protected:
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void acceptIfNamed();

    dao::Database *m_db = nullptr;
};

} // namespace nutrition::ui
