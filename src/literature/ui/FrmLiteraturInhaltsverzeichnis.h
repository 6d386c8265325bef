// The table of contents: the sources under their publishers with the recipes citing each
// source, a quick capture frame for recipe stubs of the chosen source, and the printout and
// export of the list shown. Opened modal for one source ("Inhalt") or modeless for every
// source ("Literatur Liste").
#pragma once

#include "literature/ContentsList.h"

#include <QDialog>
#include <functional>
#include <memory>

class QTreeWidgetItem;
namespace Ui {
class FrmLiteraturInhaltsverzeichnis;
}

namespace literature::ui {

class FrmLiteraturInhaltsverzeichnis : public QDialog {
    Q_OBJECT
public:
    explicit FrmLiteraturInhaltsverzeichnis(QWidget *parent = nullptr);
    ~FrmLiteraturInhaltsverzeichnis() override;

    qint32 VerlagID() const { return m_verlagId; }
    // Stores the publisher and refills the tree.
    void setVerlagID(qint32 id);
    // The source shown (0: all) and cited by newly captured recipes.
    qint32 QuelleID = 0;
    qint32 CurrentRecipeID() const { return m_recipeId; }
    void RefreshList();
    void setOptRezDetails(bool on);
    // Expands every node that has children.
    void ExpandAll();
    // The key prefix of the node of the source: "T" + id + ",".
    QTreeWidgetItem *SourceNode(qint32 quelleId) const;
    // The tree as shown, for the printout and the export.
    ContentsTree ShownTree() const;
    void setVisible(bool visible) override;

    // Handlers (public so the tests click them).
    void lbLiteratur_NodeClick(QTreeWidgetItem *node);
    void lbLiteratur_DblClick();
    void cmdNeu_Click();
    // True when the stub was stored.
    bool cmdOK_Click();
    void cmdPrint_Click();
    void cmdExport_Click();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Activate();
    void setFrame(bool enabled, bool locked);
    void fillCaptureLists();
    void clearFields();
    void showNotes(const QString &notes);
    QString notesText() const;

    std::unique_ptr<Ui::FrmLiteraturInhaltsverzeichnis> ui;
    qint32 m_verlagId = -1;
    qint32 m_recipeId = 0;
    bool m_selecting = false;
    bool m_placed = false;
    bool m_readOnly = false;
    QString m_placementKey = QStringLiteral("FrmLiteraturInhaltsverzeichnis");
};

// The table of contents of one source, modal, with the recipes ticked and every node expanded.
void ShowContents(QWidget *parent, qint32 quelleId, qint32 verlagId);
// The literature list of every source (modeless; one instance, brought to the front when open).
FrmLiteraturInhaltsverzeichnis *ShowLiteratureList();

} // namespace literature::ui
