// The modal lexicon term picker: a keyword search (tab "Suche") or a walk through the area
// trees (tab "Lexikon"). The opener loads it, may set SearchFilter and call SearchItem, shows it
// modally and reads ResultChosen, ResultKey (a LexNodeKey) and ResultText.
#pragma once

#include "lexicon/LexNodeKey.h"

#include <QDialog>
#include <memory>

class QTreeWidgetItem;
namespace dao {
class Database;
}
namespace fill {
class TreeWidgetSink;
}
namespace Ui {
class FrmLexSelect;
}

namespace lexicon::ui {

class FrmLexSelect : public QDialog {
    Q_OBJECT
public:
    // db null: the work database.
    explicit FrmLexSelect(QWidget *parent = nullptr, dao::Database *db = nullptr);
    ~FrmLexSelect() override;

    qint32 SearchFilter = kAllAreas;
    bool ResultChosen = false;
    // The chosen entry: its key and its text as the tree showed them (copies, so they outlive
    // the trees).
    QString ResultKey;
    QString ResultText;

    // Puts the term into the term box and starts the search at once.
    void SearchItem(const QString &term);
    bool Searching() const { return m_searching; }

    void TabStrip_Click();
    void tbSuchbegriff_Change();
    void cmdStart_Click();
    void cmdSAbbruch_Click();
    void lbErg_NodeClick(QTreeWidgetItem *node);
    void cmdShow_Click();
    void TrClass_NodeClick(QTreeWidgetItem *node);
    void cmdSelect_Click();

    std::unique_ptr<::Ui::FrmLexSelect> ui;

protected:
    void reject() override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    dao::Database &db() const;
    void choose(QTreeWidgetItem *node);
    dao::Database *m_db;
    QString m_placeKey = QStringLiteral("Search");
    QString m_resultNodeKey; // the hit clicked last in the result tree
    QString m_classNodeKey; // the node clicked last in the class tree
    std::unique_ptr<fill::TreeWidgetSink> m_classSink;
    bool m_searching = false;
    bool m_cancel = false;
};

} // namespace lexicon::ui
