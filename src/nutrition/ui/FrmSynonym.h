// "Synonyme": the further names of a food (SetProduktID) or of a lexicon entry (SetMainKey).
// Speichern, Löschen and Hierarchie write at once; OK only closes.
#pragma once

#include <QDialog>
#include <QListWidgetItem>
#include <functional>
#include <memory>

namespace dao {
class Database;
}
namespace Ui {
class FrmSynonym;
}

namespace nutrition::ui {

// What the window reaches in the lexicon; filled by the shell.
struct SynonymWindowHooks {
    // The level picker on a level key, offering the levels of that key's area only; "" when
    // the user left it without a choice.
    std::function<QString(const QString &levelKey, QWidget *owner)> pickLevel;
};
SynonymWindowHooks &synonymWindowHooks();

class FrmSynonym : public QDialog {
    Q_OBJECT
public:
    // db null: the work database.
    explicit FrmSynonym(QWidget *parent = nullptr, dao::Database *db = nullptr);
    ~FrmSynonym() override;

    void SetProduktID(qint32 id);
    // key: the lexicon tree key of the entry; text: the node's text.
    void SetMainKey(const QString &key, const QString &text);

    void lbSynonym_Click();
    void cmdNeu_Click();
    void cmdSave_Click();
    void cmdDel_Click();
    void cmdTree_Click();
    void cmdOK_Click();
    void tbNeuSynonym_Change();
    void tbNeuSynonym_LostFocus();

    qint32 EntryType = 3;
    qint32 EntryID = 0;
    QString EntryKey; // the node key given to SetMainKey; "" for a food
    // A name was stored, changed or deleted while the window was open.
    bool Stored() const { return m_stored; }

    std::unique_ptr<::Ui::FrmSynonym> ui;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    dao::Database &db() const;
    void fill(const QString &mainName, bool skipMain);
    void selectLanguage(qint32 code);
    // The level key of the entry's own level.
    QString entryLevelKey() const;
    // The selected name of the list; a line that is only current is no choice.
    QListWidgetItem *chosenName() const;

    dao::Database *m_db = nullptr;
    bool m_stored = false;
};

// The editor on a food (by id) or on a lexicon tree node (by key), shown modally; true when a
// name was stored, changed or deleted.
bool EditFoodNames(qint32 foodId, QWidget *owner);
bool EditEntryNames(const QString &key, QWidget *owner);

} // namespace nutrition::ui
