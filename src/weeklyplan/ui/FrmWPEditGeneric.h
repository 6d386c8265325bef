// The plan editor's dialog for a comment line or a new recipe idea: the entered text, and with
// "Rezeptidee" a generic recipe saved at once (title, categories, yield, notes, cookbook).
// The caller presets DefaultCat/DefaultWP, shows it modally and reads Title() and RezID.
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class FrmWPEditGeneric;
}
namespace dao {
class Database;
}

namespace weeklyplan::ui {

class FrmWPEditGeneric : public QDialog {
    Q_OBJECT
public:
    // db null: the work database.
    explicit FrmWPEditGeneric(QWidget *parent = nullptr, dao::Database *db = nullptr);
    ~FrmWPEditGeneric() override;

    qint32 DefaultWP = 0; // level mask of the main categories offered; 0 any plan level
    qint32 DefaultCat = 0; // category preset and locked as main category
    qint32 RezID = 0; // the recipe saved by OK, 0 when none

    // The entry's text: empty after Abbruch.
    QString Title() const;
    void FillLists();

public slots:
    void cmdOK_Click();
    void cmdCancel_Click();
    void chkGeneric_Click();
    void tbTitle_Change();

protected:
    void reject() override;

private:
    bool saveIdea();

    std::unique_ptr<Ui::FrmWPEditGeneric> ui;
    dao::Database *m_db = nullptr;
};

} // namespace weeklyplan::ui
