// The settings of the options dialog as one table: for every setting its page, its controls,
// its key, its class (settings file or personal), how it is stored and its default. Start-up
// reads the current values through the table, the dialog fills its controls from them, and
// "Übernehmen" takes the controls back into the current values and stores them; all three
// walk the same rows, so a key has one reader and one writer.
#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <vector>

struct CurrentUser;

namespace options {

enum class SettingClass { File, Personal };

enum class StoredForm {
    Flag, // one check box, "0"/"1"; shown checked for any value but 0
    TrueFalse, // one check box, "True"/"False"
    Bits, // check boxes each standing for a bit; bits without a box are kept
    Options, // option buttons: the index of the chosen one, plus bits of check boxes
    Number, // a text box holding a whole number 0 to 255
    Entry, // a list whose chosen entry's item data is the value
    Cookbook, // a check box with a list of cookbooks: the chosen id, or 0
    FolderChoice, // the base-folder options (written where start-up reads them)
    FolderPath, // the typed base folder (kept only for the folder choice 2)
};

struct SettingBox {
    const char *control;
    qint32 value;
};

struct SettingRow {
    int page;
    const char *key;
    SettingClass storeClass;
    StoredForm form;
    const char *defaultText;
    // Flag, TrueFalse, Number, Entry, FolderPath: the one control. Cookbook: the check box
    // and the list.
    std::vector<const char *> controls;
    // Bits and the check boxes beside option buttons: each box with its bit.
    std::vector<SettingBox> boxes;
    // Options: the option that is set when the value has none (-1: none is set).
    int fallbackOption = -1;
    // Options: the bits that hold the option index.
    qint32 optionMask = 0;
};

// Every setting of the dialog's settings pages, in page order. The tools, the import keywords
// and the snippets are stored by their own editors.
const QList<SettingRow> &SettingsTable();
const SettingRow *FindSettingRow(const QString &key);

// Where the dialog's values are read from and written to. The real store is the settings
// store of the program; tests put a scripted one in its place.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual QString read(const QString &key, const QString &def, SettingClass cls) = 0;
    virtual void write(const QString &key, const QString &value, SettingClass cls) = 0;
    // The base-folder keys also go to the file start-up reads them from (before it knows the
    // settings file in use); false when it cannot be written.
    virtual bool writeBaseFolder(const QString &key, const QString &value) = 0;
};

// GetSetting / SaveSetting in the default section, and the base-folder file.
class ProgramSettingsStore : public SettingsStore {
public:
    QString read(const QString &key, const QString &def, SettingClass cls) override;
    void write(const QString &key, const QString &value, SettingClass cls) override;
    bool writeBaseFolder(const QString &key, const QString &value) override;
};

// The controls of the dialog by their object names. The dialog adapts its widgets; tests
// use a plain map (ControlValues).
class OptionControls {
public:
    virtual ~OptionControls() = default;
    virtual bool checked(const QString &control) const = 0;
    // An option button set to false clears it without setting another one.
    virtual void setChecked(const QString &control, bool on) = 0;
    virtual bool enabled(const QString &control) const = 0;
    virtual QString text(const QString &control) const = 0;
    virtual void setText(const QString &control, const QString &text) = 0;
    // The item data of the chosen list entry; none when no entry is chosen.
    virtual std::optional<qint32> chosenData(const QString &control) const = 0;
    // Chooses the first entry with this item data; false (and nothing changes) without one.
    virtual bool chooseData(const QString &control, qint32 data) = 0;
    // Chooses the first entry, when there is one.
    virtual void chooseFirst(const QString &control) = 0;
};

// The current value of a key as a number (BaseDir has none), and setting it; false when the
// value does not fit the setting, which then keeps its value.
qint32 CurrentSettingValue(const SettingRow &row);
bool SetCurrentSettingValue(const SettingRow &row, qint32 value);
// A stored text as the number of a key ("True"/"False" for TrueFalse, else the leading
// number, rounded).
qint32 SettingNumber(const SettingRow &row, const QString &text);
// The stored text of a value.
QString SettingTextOf(const SettingRow &row, qint32 value);

// The current value of "Toolbar": whether the main window shows its toolbar.
bool ToolbarShown();

// Start-up: reads every key of the table (except the base-folder keys and SaveUserRelevant,
// which start-up reads before the settings file in use is known) into the current values,
// then the values derived from them.
void ReadCurrentSettings(SettingsStore &store);
// The values other parts read in their own form (unit display, the common library's copies).
void UpdateDerivedSettings();
// Writes the current value of every personal key, for when the per-user store is switched on
// outside the dialog: older values there must not replace what the settings file held.
void StorePersonalSettings(SettingsStore &store);

// The dialog opens: every control of the table shows its current value (BaseDir from the
// store, for the folder choice 2 only).
void ShowCurrentSettings(OptionControls &controls, SettingsStore &store);

struct ApplyResult {
    bool dataFolderChanged
        = false; // the folder choice changed: the data folder was determined anew
    bool baseFolderWriteFailed = false; // the base-folder file could not be written
};

// "Übernehmen": the pages the user may store (all, or the single page) put their controls
// into the current values and the store. When the personal-settings switch changes, every key
// of this Apply goes to the store the new switch names. Stored bits without a box stay.
ApplyResult ApplySettings(
    const OptionControls &controls, SettingsStore &store, int allowedPage, const CurrentUser &user);

// The file start-up reads BaseDirType and BaseDir from: the program folder's settings file
// when there is one that can be written, else "Tellaron/Tellaron.INI" in the user's
// configuration folder.
QString BaseFolderSettingsFile();

} // namespace options
