// The tree picker: a small modal dialog that picks one literature source or one guest from a
// tree, with a search box that walks the nodes in the order they were added.
#pragma once

#include <QDialog>
#include <QStringList>
#include <memory>

class QTreeWidgetItem;
namespace Ui {
class FrmTreeSelect;
}

namespace literature::ui {

class FrmTreeSelect : public QDialog {
    Q_OBJECT
public:
    explicit FrmTreeSelect(QWidget *parent = nullptr);
    ~FrmTreeSelect() override;

    // The literature sources; quelleId (or -1) is shown selected but counts as chosen only
    // after a click or a search hit.
    void SetLiteratur(qint32 quelleId);
    // The guests; guestId (a real address id, or -1) is preselected and chosen.
    void SetGaeste(qint32 guestId);
    // The chosen id; -1 when nothing was chosen or the dialog was cancelled.
    qint32 SelectedID() const { return m_selectedId; }

    // Runs the picker on the guests modally: the real address id, -1 after Cancel.
    static qint32 pickGuest(QWidget *parent, qint32 preselectAddressID);
    // Runs the picker on the literature sources modally: the source id, -1 after Cancel.
    static qint32 pickSource(QWidget *parent, qint32 quelleId);

    // Handlers (public so the tests click them).
    void lbTree_NodeClick(QTreeWidgetItem *node);
    void tbSearch_Change();
    void cmdSearch_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdInhalt_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void choose(QTreeWidgetItem *node);

    std::unique_ptr<Ui::FrmTreeSelect> ui;
    qint32 m_selectedId = -1;
    int m_keyStart = 2;
    bool m_guests = false;
    QTreeWidgetItem *m_last = nullptr;
    QStringList m_order; // node keys in the order they were added
    QString m_placementKey = QStringLiteral("FrmTreeSelect");
};

} // namespace literature::ui
