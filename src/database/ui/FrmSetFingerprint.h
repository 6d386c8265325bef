// Stamps fingerprints into many rows of the work database at once, with a calculator for the
// two packed values on top, and starts the clean-up of duplicate identities.
#pragma once

#include "database/ClFingerprint.h"

#include <QDialog>
#include <QMap>
#include <array>
#include <memory>

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace dao {
class Database;
}
namespace Ui {
class FrmSetFingerprint;
}

class FrmSetFingerprint : public QDialog {
    Q_OBJECT
public:
    // The window works on the given database, which must outlive it.
    explicit FrmSetFingerprint(dao::Database &db, QWidget *parent = nullptr);
    ~FrmSetFingerprint() override;

    void Form_Load();
    void tbFingerprint_Change(int index);
    void OptRange_Click(int index);
    void chkSerialUpdate_Click();
    void cmdOK_Click();
    void cmdDupeKill_Click();

private:
    QList<int> checkedAreas() const;
    void uncheckArea(int area);
    void setBusy(bool busy);

    std::unique_ptr<Ui::FrmSetFingerprint> ui;
    dao::Database &m_db;
    std::array<QLineEdit *, 4> tbFingerprint {};
    std::array<QRadioButton *, 4> OptRange {};
    QMap<int, QCheckBox *> chkLexType;
    ClFingerprint m_fingerprint; // the fingerprint to stamp
};
