// "Nahrungsmittelinformationen": the food record window. Shows one food (names, season, units,
// notes, picture, lexicon links) and saves it in one transaction. Openers go through
// OpenFoodRecord; loadFood (or typing in the code box) loads a food.
#pragma once

#include "nutrition/FoodRecord.h"

#include <QDialog>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QTextEdit;
namespace dao {
class Database;
}
namespace Ui {
class FrmNaehrdataInfo;
}

namespace nutrition::ui {

// What the window reaches in other subsystems; filled by the shell. An empty hook leaves its
// button disabled.
struct FoodRecordHooks {
    // The full-text editor on the notes; true when it wrote the text back.
    std::function<bool(QTextEdit *box, const QString &title, bool editable)> editFullText;
    // The lexicon term picker: the chosen node key and text, none when nothing was chosen.
    std::function<std::optional<std::pair<QString, QString>>(QWidget *owner)> pickLexiconEntry;
    // The lexicon window, read-only, at a node key; false when the key was not found. Calls
    // closed once when the lexicon window closes.
    std::function<bool(const QString &key, QObject *opener, std::function<void()> closed)>
        showLexiconEntry;
    // The word at the caret of a text, looked up in the lexicon.
    std::function<void(const QString &text, qsizetype caret, QWidget *owner)> lookUpWord;
};
FoodRecordHooks &foodRecordHooks();

// How an opener shows a food.
enum class FoodRecordMode {
    View, // read-only display
    Edit, // editing (food browser)
    NewFood, // editing a food created just before; cancel offers to delete it
    LexiconEntry, // editing from the lexicon: the code cannot be changed
};

class FrmNaehrdataInfo : public QDialog {
    Q_OBJECT
public:
    // db null: the work database.
    explicit FrmNaehrdataInfo(QWidget *parent = nullptr, dao::Database *db = nullptr);
    ~FrmNaehrdataInfo() override;

    // Puts the code into the code box, which loads the food (the first in code order whose code
    // begins with it); true when a food was found.
    bool loadFood(const QString &code);
    void ReadOnly(bool flag);
    // The food was created just before the window opened (Tag "NEW").
    void MarkNew();

    // ---- state ----
    bool ReadOnlyMode = false;
    bool Changed = false;
    qint32 ProductID = 0;
    QString ProductSBLS;
    QString LoadedCodeText;
    bool FoodLoaded() const { return m_loaded; }
    const QList<LexLink> &Links() const { return m_links; }
    const QList<BackLinkChange> &PendingBackLinks() const { return m_backLinks; }
    // A save went through while the window was open.
    bool Saved() const { return m_saved; }

    // ---- handlers ----
    void tbBLS_Change();
    void SetChanged();
    // Writes the food; false when nothing was saved (the user was told why).
    bool SaveProduct();
    void cmdOK_Click();
    void cmdExit_Click();
    void cmdEditor_Click();
    void cmdLoadBild_Click();
    void cmdNaehrInfo_Click();
    void cmdLexAdd_Click();
    void cmdLexDel_Click();
    void cmdLexView_Click();
    void TabStrip_Click();
    void GdLink_RowColChange();
    // The lexicon window closed after showing a link.
    void UnloadMel();
    // Waiting for the lexicon window to close (the window is hidden meanwhile).
    bool WaitingForLexicon() const { return m_waitingForLexicon; }
    std::function<void()> lexiconClosed;

    std::unique_ptr<::Ui::FrmNaehrdataInfo> ui;

    // Esc and the close box: asks when something changed, else acts as the cancel button.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    dao::Database &db() const;
    void fillUnitLists();
    void showFood(const FoodRecord &r);
    void showPicture();
    void fillLinkGrid();
    void finishLoad(const QString &code);
    bool checkAndSave();
    // Asks about unsaved changes when the window closes; false when it stays open.
    bool confirmClose();
    void closeWindow();
    void lookUpWord();
    std::optional<FoodEdit> gatherEdit();

    dao::Database *m_db = nullptr;
    std::array<QCheckBox *, 12> m_season {};
    QList<LexLink> m_links;
    QList<BackLinkChange> m_backLinks;
    bool m_loading = false;
    bool m_loaded = false;
    bool m_saved = false;
    bool m_closing = false;
    bool m_waitingForLexicon = false;
    QString m_pictureAtLoad;
};

// Opens the window modally on the food with that code; true when the food was saved. A new
// food that the user cancels is removed again (after asking).
bool OpenFoodRecord(const QString &code, FoodRecordMode mode, QWidget *owner = nullptr);

} // namespace nutrition::ui
