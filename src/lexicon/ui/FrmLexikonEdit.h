// The lexicon window: area list and tree on the left, names beside them, the detail pages of a
// term, a food, a recipe and a wine under the language tabs, and the button column. One window
// for the run, in viewer or editor mode; the rules live in lexicon::LexiconController, this
// class draws its state and forwards the user's actions.
#pragma once

#include "lexicon/LexiconController.h"

#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QLineEdit;
class QTextEdit;
namespace lexicon {
class LexPrintJob;
struct LexPrintEntry;
} // namespace lexicon
namespace fill {
class TreeWidgetSink;
}
namespace Ui {
class FrmLexikonEdit;
}

namespace lexicon::ui {

// What the window reaches in other parts of the program; filled by the shell.
struct LexiconWindowHooks {
    // Places the window (the main window's inner-window area); empty: a window of its own.
    std::function<void(QWidget *window)> showWindow;
    // The full-text editor on a text box; true when it wrote the text back.
    std::function<bool(QTextEdit *box, const QString &title, bool editable, qint32 rightMargin)>
        editFullText;
    // The recipe window on a stored recipe.
    std::function<void(qint32 recipeID)> openRecipe;
    // The names editor on the shown node (key, the entry's id); namesEditorReady says whether
    // it can open for that area.
    std::function<void(const QString &key, qint32 entryId, QWidget *owner)> editNames;
    std::function<bool(qint32 area)> namesEditorReady;
    // The food record window on a food code ("Mehr >>" on a food); read-only in the viewer.
    std::function<void(const QString &code, bool readOnly, QWidget *owner)> showFoodRecord;
    // The address window on an address (the wine's address buttons).
    std::function<void(qint32 addressId)> showAddress;
    // The main window's lexicon print menu: popped up at the print button, and told whether a
    // collection is open (the single-entry items greyed, the adding items shown).
    std::function<void(QWidget *button)> popupPrintMenu;
    std::function<void(bool collectionOpen)> printMenuState;
    // The recipe print dialog on a recipe.
    std::function<void(qint32 recipeID, QWidget *owner)> printRecipe;
};
LexiconWindowHooks &lexiconWindowHooks();

class FrmLexikonEdit : public QWidget {
    Q_OBJECT
public:
    // The window of the run, loaded on first use (not shown); null when create is false and
    // there is none.
    static FrmLexikonEdit *Instance(bool create = true);
    ~FrmLexikonEdit() override;

    LexiconController &logic() { return m_logic; }

    void SetROMode(bool readOnly);
    bool LexActivateKey(const QString &key, bool showError);
    void TrClass_NodeClick(const QString &key);
    // Tells opener (through notify) when the window closes; a closed opener is skipped.
    void UnloadMel(QObject *opener, std::function<void()> notify);

    void lbLexikonArea_Click();
    void TabLanguage_Click();
    void cmdAbbruch_Click();
    void cmdSave_Click();
    void cmdSearch_Click();
    void cmdFPInfo1_Click();
    void cmdFullEdit_Click();
    void cmdRezEdit_Click();
    void lbLanguage_Change();
    void cmdLoadPicture_Click();
    void cmdVerbinden_Click();
    // The fields of the shown entry as the save takes them.
    LexEntryForm GatherForm() const;

    // Wines: "Mehr >>", the grape buttons and the address buttons (element 0..3).
    void cmdWeinDetail_Click();
    void cmdLexAdd_Click();
    void cmdLexDel_Click();
    void cmdweinadrdetails_Click(int element);

    // Printing: the print node, the pop-up at the print button, and the commands: 2 prepares
    // the entry (more follow), 0 adds it and prints, 4 adds it and copies as RTF.
    void Lex_SetFormDataForPrint(const QString &key);
    void Lex_PrintPrepare(const QString &key);
    void Lex_Print(int mode);
    LexPrintJob &printJob() { return *m_print; }

    std::unique_ptr<::Ui::FrmLexikonEdit> ui;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    explicit FrmLexikonEdit(QWidget *parent = nullptr);
    void refresh();
    void fitTreeToLevels();
    void refreshButtons();
    void lockControls();
    void showTexts();
    QWidget *button(LexButton b) const;
    void installEditing();
    void fieldEdited();
    void installWine();
    void showWine();
    // The four address lists of the wine, each with its address chosen (0: none).
    void fillWineAddresses(const std::array<qint32, 4> &chosen);
    void refillWineAddresses();
    void wineButtons();
    void drawGrapes();
    void wineFieldLeft(QLineEdit *box);
    void gatherWine(WineForm &wine) const;
    LexPrintEntry printEntry(const QString &key);
    void endPrintJob();
    bool eventFilter(QObject *watched, QEvent *event) override;

    LexiconController m_logic;
    std::unique_ptr<fill::TreeWidgetSink> m_treeSink;
    bool m_drawing = false;
    qint32 m_fittedArea = -1; // the area whose levels the tree's width was fitted to
    // The picture box against the stored picture; set again at every display.
    PictureChange m_pictureChange = PictureChange::Unchanged;
    QString m_pictureFile;
    QString m_printNode;
    std::unique_ptr<LexPrintJob> m_print;
};

// Loads the window when needed, sets the mode and shows it.
FrmLexikonEdit *ShowLexicon(bool readOnly);

} // namespace lexicon::ui
