// The modal level picker: a level of a lexicon area (SetKey), a category type level
// (SetCatKey) or a menu folder (SetMenuLevel). It never writes; GetKey returns the chosen
// node's key, "" after Abbruch or the close box.
#pragma once

#include <QDialog>
#include <memory>

class QTreeWidgetItem;
namespace dao {
class Database;
}
namespace Ui {
class FrmLexiHierarchie;
}

namespace lexicon::ui {

class FrmLexiHierarchie : public QDialog {
    Q_OBJECT
public:
    // db null: the work database.
    explicit FrmLexiHierarchie(QWidget *parent = nullptr, dao::Database *db = nullptr);
    ~FrmLexiHierarchie() override;

    // The one further area SetKey lists beside the entry's own (0: every text area).
    void FilterKey(qint32 area);
    // Lexicon mode: the levels of the key's area (and of the areas its entries may move to),
    // the key's level preselected.
    void SetKey(const QString &key);
    void SetCatKey(const QString &key);
    void SetMenuLevel(const QString &key);
    // The chosen node's key or ""; hides the window.
    QString GetKey();

    void TrClass_NodeClick(QTreeWidgetItem *node);
    void cmdOK_Click();
    void cmdExit_Click();

    std::unique_ptr<::Ui::FrmLexiHierarchie> ui;

protected:
    void reject() override;

private:
    dao::Database &db() const;
    // Whether the mode lets the node be the result.
    bool acceptable(const QTreeWidgetItem *node) const;
    void preselect(const QString &key, bool lexiconCaption);
    dao::Database *m_db;
    QString m_placeKey = QStringLiteral("LexHierarchie");
    QString m_selectedKey; // SelectedNode's key; "" for none
    bool CatMode = false;
    bool MenuMode = false;
    qint32 AreaFilter = 0;
};

} // namespace lexicon::ui
