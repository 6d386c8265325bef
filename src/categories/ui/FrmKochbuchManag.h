// The cookbook manager: lists the cookbooks with the special ones, shows the selected one,
// activates, creates, edits, deletes (with or without its own recipes), copies and merges.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

class QKeyEvent;
class clBook;
namespace dao {
class Database;
}
namespace Ui {
class FrmKochbuchManag;
}

namespace categories::ui {

class FrmKochbuchManag : public QDialog {
    Q_OBJECT
public:
    // db null: the work database.
    explicit FrmKochbuchManag(QWidget *parent = nullptr, dao::Database *db = nullptr);
    ~FrmKochbuchManag() override;

    void lbKochbuch_Click();
    void lbZiel_Click();
    void cmdAktiv_Click();
    void cmdEdit_Click();
    void cmdNeu_Click();
    void cmdLoeschen_Click();
    void cmdErase_Click();
    void cmdKopieren_Click();
    void cmdMove_Click();

    std::unique_ptr<::Ui::FrmKochbuchManag> ui;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    dao::Database &db() const;
    void fillLists();
    qint32 selectedId() const;
    QString selectedName() const;
    void moveTargetOffSource();
    // Deletes the selected cookbook after asking; returns whether it was deleted.
    void deleteSelected(bool withRecipes);
    void removeEntries(qint32 id);
    bool mayChange();
    // Asks texts before + source + middle + target + after; on Yes runs work on the loaded
    // source cookbook. False when declined or failed.
    bool onSourceAfterAsking(qint32 before, qint32 middle, qint32 after,
        const std::function<void(clBook &, qint32)> &work);
    dao::Database *m_db;
    bool m_inTargetClick = false;
};

} // namespace categories::ui
