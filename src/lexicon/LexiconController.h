// The state and display rules of the lexicon window (FrmLexikonEdit), without widgets: the
// area switch, the tree click with the entry display of every area, the language tabs, the
// pending-edit rule, the look-up of a node key and the opener notification. The window draws
// what this object holds after each step (the `changed` callback) and forwards the user's
// clicks; tests drive it directly.
#pragma once

#include "common/Currency.h"
#include "common/FillSink.h"
#include "lexicon/GrapeShares.h"
#include "lexicon/LexEntryEditing.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class ClRecipe;
namespace dao {
class Database;
}

namespace lexicon {

// One nutrient of the shown food, per 100 g.
struct NutrientLine {
    QString Name;
    QString Unit;
    Currency Value;
    Currency Value2;
    // The food table holds no value (not determined, or not in the shipped data): shown empty.
    bool Known = false;
};

// The four detail pages, in the order of FrameDetail.
enum class DetailPage { Term = 0, Food = 1, Recipe = 2, Wine = 3 };

// The command buttons; index = position in LexiconController::kButtonNames.
enum class LexButton {
    cmdSave,
    cmdAbbruch,
    cmdHierarchie,
    cmdFPInfo1,
    cmdPrintLexika,
    cmdFullEdit,
    cmdVerbinden,
    cmdNeu,
    cmdDelete,
    cmdWeinDetail,
    cmdLoadPicture,
    count
};

// The wine page of a wine entry or level (T_WEIN).
struct ShownWine {
    bool stored = false; // the language-neutral row exists
    QString label; // tbWeinName
    QString vintage; // tbWeinJahrgang
    QString rating;
    QString price; // "0.00"
    QString currency;
    QString alcohol; // percent, "0.0"
    // The maturity boxes left to right: "von", "bis", "Ideal" (stored in ReifeVon, ReifeIdeal
    // and ReifeBis: the "bis" box has always lived in ReifeIdeal).
    std::array<QString, 3> maturity;
    qint32 shopId = 0;
    qint32 producerId = 0;
    qint32 cellarMasterId = 0;
    qint32 viticulturistId = 0;
    QString description; // WeinMemo, RTF or plain as stored
    QString tasting; // WeinDegustation
};

// What the detail pages show for the current node.
struct ShownEntry {
    QString caption; // the window caption
    QString term; // tbFachbegriff
    QStringList synonyms; // lbSynonym
    qint32 nameLanguage = 0; // the lbLanguage item (its language code)
    QString explanation; // tbErklaerung, RTF or plain as stored
    // The explanation comes from another language than the selected tab (the user chose to
    // see the last shown language's text); explanationLanguage is that language.
    bool explanationIsFallback = false;
    qint32 explanationLanguage = 0;
    // Additives.
    QString giftENummer;
    QString giftADI; // empty while unknown
    QString giftVorkommen;
    QString giftFarbe;
    bool gefahr = false;
    bool giftENummerVisible = true;
    // Utensils: the stored picture, empty for none.
    QByteArray picture;
    // Foods: the product information and the id kept in tbMemo's tag ("" without text).
    QString productInfo;
    QString productInfoTag;
    // Recipes: the preparation text.
    QString instructions;
    ShownWine wine;
};

// Steps the window's later halves provide (saving, new entries, names, levels, printing,
// pictures, wines, the food record). An empty step leaves its button disabled.
struct LexiconEditSteps {
    // Saves the shown entry's pending edit; false when it was not saved (the step told why).
    std::function<bool()> save;
    std::function<void()> newEntry;
    std::function<void()> deleteEntry;
    std::function<void()> editNames;
    std::function<void()> moveLevel;
    std::function<void()> print;
    std::function<void()> loadPicture;
    std::function<void()> wineDetail;
};

class LexiconController {
public:
    // db: the database to show; null means the work database at each step.
    explicit LexiconController(dao::Database *db = nullptr);
    ~LexiconController();
    LexiconController(const LexiconController &) = delete;
    LexiconController &operator=(const LexiconController &) = delete;

    static constexpr std::array<const char *, size_t(LexButton::count)> kButtonNames
        = {"cmdSave", "cmdAbbruch", "cmdHierarchie", "cmdFPInfo1", "cmdPrintLexika", "cmdFullEdit",
            "cmdVerbinden", "cmdNeu", "cmdDelete", "cmdWeinDetail", "cmdLoadPicture"};
    // The four text-language tabs: key letter and position 1..4.
    static constexpr std::array<char16_t, 4> kLanguageKeys = {u'D', u'E', u'F', u'I'};

    // ---- window state ----
    bool Changed = false;
    qint16 CurrentArea = 0;
    QString CurrentNode; // key of the shown node; empty for none
    qint32 CurrentEntryID = 0;
    bool ROMode = false;
    // The recipe shown in the recipes area: a read-only copy, loaded at each display.
    std::unique_ptr<ClRecipe> ShownRecipe;
    QString NutrientKeyList;
    std::vector<NutrientLine> NutrientValues;
    qint32 TextLanguage = 1;
    QString TextLanguageKey = QStringLiteral("D");
    qint32 ShownTextLanguage = 0;
    QList<GrapeShare> GrapeShares;
    bool NodeClickActive = false;
    // The shown row's stored fingerprint; 0/0 when it has none (one is made when it is saved).
    qint32 ShownFP1 = 0;
    qint32 ShownFP2 = 0;

    ShownEntry Shown;
    DetailPage Page = DetailPage::Term;
    bool GiftAngabenVisible = false;
    bool ImgBildVisible = false;
    bool SearchButtonsEnabled = true;
    bool AreaListEnabled = true;
    int HelpTopic = 763;

    // The tree of the current area as the logic sees it; every change is mirrored into the
    // view tree given here (the window's TrClass).
    fill::MemoryTreeSink Tree;
    void setViewTree(fill::TreeSink *view);

    LexiconEditSteps steps;
    // Runs after each step that changed what the window shows.
    std::function<void()> changed;

    bool Enabled(LexButton button) const { return m_buttons[size_t(button)]; }
    // A button whose step exists is usable when enabled; the window greys the others.
    bool Available(LexButton button) const;

    // ---- loading and modes ----
    // The areas of the area list, in order.
    static QList<qint32> Areas();
    // Loading: the tab of the interface language ("D" when it has none), area 0, editor mode
    // when editing is allowed.
    void Load();
    // Editor mode only with the lexicon right and a writable database; asked for anything
    // else, or in the viewer, nothing can change.
    void SetROMode(bool readOnly);
    bool EditAllowed() const;

    // ---- area, tree and languages ----
    // false when the user kept a pending edit (nothing switched).
    bool SelectArea(qint32 area);
    // Shows the node as if clicked; false when the user kept a pending edit or the node is
    // missing.
    bool TrClass_NodeClick(const QString &key);
    // The tree got the focus back: the shown node is shown again (saving a pending edit).
    void TrClass_GotFocus();
    // position 1..4.
    bool SelectLanguageTab(int position);
    void SetSaveButtons(bool changedNow);
    bool IsChanged() const { return Changed; }
    // The edit controls report an edit here: only in the editor.
    void MarkEdited() { SetSaveButtons(!ROMode); }
    void cmdAbbruch_Click();
    void SetNaehrdata(qint16 index, qint16 which, Currency value);

    // Before a switch or closing: true when there is no pending edit, it was saved, or the
    // user let it go; false when the user kept it.
    bool ConfirmLeave();
    // Before a tree click or a language switch: the pending edit is saved by the save step,
    // else ConfirmLeave decides; false when the user kept it.
    bool SaveOrConfirmLeave();

    // ---- editing (viewer mode and the lexicon right are checked by each) ----
    // Saves the shown entry with the window's fields (the key, area, id and language come
    // from this object); false when nothing was saved (the user was told why).
    bool SaveEntry(LexEntryForm form);
    bool Saving() const { return m_saving; }
    // The new-entry dialogue; pickLevel shows the level picker on a key and returns the chosen
    // key ("" when cancelled). True when an entry was made; it is then the node shown.
    bool NewEntry(const std::function<QString(const QString &key)> &pickLevel);
    // Deletes the shown entry after asking.
    void DeleteEntry();
    // Files the shown entry under another level (saved with the next save).
    void MoveLevel(const std::function<QString(const QString &key)> &pickLevel);
    // Another window deleted the entries of an area: its tree is built again.
    void AreaDeleted(qint32 area);
    // The key the next save writes the entry under (CurrentNode, or its new level after
    // MoveLevel).
    QString SaveKey() const { return m_movedKey.isEmpty() ? CurrentNode : m_movedKey; }

    // ---- look-up by key ----
    bool LexActivateKey(const QString &key, bool showError);
    // The term picker, then its result; pick returns the chosen key ("" when none).
    void cmdSearch_Click(const std::function<QString()> &pick);

    // ---- fingerprint ----
    QString FingerprintInfo() const;

    // ---- opener ----
    // The window to tell when the lexicon closes next. The registration ends with that
    // notification, and a closed opener is never called.
    void UnloadMel(QObject *opener, std::function<void()> notify);
    void ClearOpener();
    // Form_Unload: tells the registered opener, once.
    void NotifyOpener();
    bool HasOpener() const { return bool(m_notify) && !m_opener.isNull(); }

    // The node's texts from its root down, joined by "\".
    QString FullPath(const QString &key) const;

private:
    dao::Database &db() const;
    void emitChanged();
    void setButton(LexButton button, bool on) { m_buttons[size_t(button)] = on; }
    void clearShown();
    void lexikonNodeclick(const QString &key);
    void dispEntry(const QString &name, qint32 id, qint32 language);
    void dispBLSValues(const QString &key, qint32 id);
    void dispRecipe(qint32 id);
    void dispWine(const QString &name, qint32 id, qint32 language);
    void redisplayInLanguage();
    QString walkTo(const QString &key);
    void selectAreaOfKey(const QString &key);

    dao::Database *m_db;
    fill::TreeSink *m_view = nullptr;
    std::unique_ptr<fill::TreeSink> m_tee;
    std::array<bool, size_t(LexButton::count)> m_buttons {};
    QPointer<QObject> m_opener;
    std::function<void()> m_notify;
    bool m_loaded = false;
    bool m_saving = false;
    QString m_movedKey;
};

} // namespace lexicon
