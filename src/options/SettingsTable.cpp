/*
 * Moves option values between the dialog's controls, the program's current values and the settings
 * store. A row's StoredForm selects the branch in show and taken that translates between controls
 * and number, while withField finds the variable behind a key. ReadCurrentSettings fills these
 * variables from the store, ShowCurrentSettings puts them into the controls, and ApplySettings
 * takes the controls back and writes the results out. Reading and applying both end in
 * UpdateDerivedSettings, because other parts use copies of some values. The variables are shared
 * program state, so showing or storing before the first read would use their initial contents.
 */
#include "options/SettingsTable.h"

#include "common/AppContext.h"
#include "common/ProgramGlobals.h"
#include "common/Settings.h"
#include "common/TextHelpers.h"
#include "database/DataFolder.h"
#include "database/DatabaseGlobals.h"
#include "options/OptionPages.h"
#include "platform/registry/PrivateProfile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>
#include <type_traits>

namespace options {

namespace {

using F = StoredForm;
constexpr SettingClass kFile = SettingClass::File;
constexpr SettingClass kUser = SettingClass::Personal;

// The position of a name fixes its stored bit: index 4 stands for 16, index 13 for 8192. A name
// inserted in the middle would change the meaning of values already stored.
std::vector<SettingBox> numberedBoxes(const char *const *names, int count)
{
    std::vector<SettingBox> boxes;
    for (int i = 0; i < count; ++i)
        boxes.push_back({names[i], qint32(1) << i});
    return boxes;
}

// A new row also needs a branch in withField, or its value reads as 0 and setting it has no
// effect. Members left out at the end of a row take the defaults of SettingRow, fallbackOption -1
// and optionMask 0.
QList<SettingRow> buildTable()
{
    static const char *const printSimple[] = {"chkPrintSimple_0", "chkPrintSimple_1",
        "chkPrintSimple_2", "chkPrintSimple_3", "chkPrintSimple_4", "chkPrintSimple_5",
        "chkPrintSimple_6", "chkPrintSimple_7", "chkPrintSimple_8", "chkPrintSimple_9",
        "chkPrintSimple_10", "chkPrintSimple_11", "chkPrintSimple_12", "chkPrintSimple_13"};
    static const char *const printArbeit[] = {"chkPrintArbeit_0", "chkPrintArbeit_1"};
    static const char *const editOpt[]
        = {"chkEditOpt_0", "chkEditOpt_1", "chkEditOpt_2", "chkEditOpt_3", "chkEditOpt_4"};
    static const char *const fingerprint[]
        = {"chkExportFingerprint", "chkMMKochbuch", "chkMMHerkunft", "chkMMNotizen", "chkMMBLS"};

    QList<SettingRow> t;
    auto flag = [&t](int page, const char *key, const char *control, const char *def) {
        t.append({page, key, kUser, F::Flag, def, {control}, {}});
    };
    // General
    t.append({1, "BaseDirType", kFile, F::FolderChoice, "0",
        {"optPath_0", "optPath_1", "optPath_2"}, {}, -1, 15});
    // BaseDir has no variable behind it. CurrentSettingValue gives 0 for it,
    // SetCurrentSettingValue refuses it, and its text moves directly between the text box and the
    // store.
    t.append({1, "BaseDir", kFile, F::FolderPath, "", {"tbBasePath"}, {}});
    // This switch decides where the personal keys go, so it belongs to the settings file itself.
    t.append({1, "SaveUserRelevant", kFile, F::TrueFalse, "True", {"chkAlgSaveRelevant"}, {}});
    // Print
    t.append({2, "PrintSimple", kUser, F::Bits, "16", {}, numberedBoxes(printSimple, 14)});
    t.append({2, "PrintArbeit", kUser, F::Bits, "3", {}, numberedBoxes(printArbeit, 2)});
    // With the mask ~0 the whole value is the option index, as no check box shares the key. A
    // value other than 0 or 1 falls back to option 0.
    t.append({2, "PrintStandardMode", kUser, F::Options, "1", {"optPrintMode_0", "optPrintMode_1"},
        {}, 0, ~qint32(0)});
    // Display
    t.append({3, "WPDisplayMode", kUser, F::Options, "0",
        {"OptWPDisplayMode_0", "OptWPDisplayMode_1"}, {}, 0, ~qint32(0)});
    flag(3, "ShowSearch", "chkAutostartSearch", "0");
    flag(3, "ShowTips", "chkQuickstartbar", "1");
    flag(3, "Toolbar", "chkToolbar", "1");
    flag(3, "EditAlternativDisplay", "chkDisplAlternativ", "0");
    flag(3, "EditMainCat", "chkCatMain", "1");
    flag(3, "EditOwnCat", "chkCatOwn", "0");
    t.append({3, "EditMasse", kUser, F::Options, "0",
        {"OptEditMass_0", "OptEditMass_1", "OptEditMass_2"}, {}, 0, ~qint32(0)});
    t.append({3, "EditSprache", kUser, F::Entry, "1", {"lbHerkunft"}, {}});
    // Editor
    flag(4, "EditSaveDel", "chkTray", "1");
    flag(4, "EditFPWarnung", "chkFingerprint", "0");
    // The default 12 is 4 + 8, so the boxes with index 2 and 3 start checked.
    t.append({4, "EditFlags", kUser, F::Bits, "12", {}, numberedBoxes(editOpt, 5)});
    flag(4, "EditShowAttachement", "chkEditAttachement", "0");
    flag(4, "EditWord", "chkEditorWord", "0");
    t.append(
        {4, "EditKochbuch", kUser, F::Cookbook, "0", {"chkEditKochbuch", "lbEditKochbuch"}, {}});
    flag(4, "EditNoBLS", "chkEditBLS", "0");
    // Groups X and Y of the food key are composite dishes now, not meal components: shown
    // unless the user hides them.
    flag(4, "EditNoBLSXY", "chkEditBLSXY", "0");
    // Import
    t.append({6, "ImportMode", kUser, F::Options, "0",
        {"chkImpDupe_0", "chkImpDupe_1", "chkImpDupe_2"}, {{"chkSingleInteraktiv", 16}}, -1, 15});
    // The two boxes stand for the bits 1 and 16, which are not neighbours, so numberedBoxes cannot
    // build this list.
    t.append({6, "ImportUmlaute", kUser, F::Bits, "0", {},
        {{"chkImportUmlaute", 1}, {"chkImportUmlauteSS", 16}}});
    flag(6, "ImportNoUmlaute", "ChkImportNoUmlaute", "0");
    flag(6, "ImportBLSStrong", "chkImportBLS", "1");
    // Export
    flag(7, "ExportUmlautConvert", "ChkMMEUmlaute", "0");
    flag(7, "ExportUmlautAnsi", "chkMMEAnsi", "0");
    flag(7, "ExportNoPictures", "chkCookbookExportNoPictures", "0");
    flag(7, "ExportNoBLS", "chkCookbookExportNoFoodData", "0");
    flag(7, "ExportTitelIndex", "chkMMETitellist", "0");
    t.append({7, "ExportBreak", kUser, F::Number, "70", {"tbMMEBreak"}, {}});
    t.append({7, "ExportFingerprint", kUser, F::Bits, "1", {}, numberedBoxes(fingerprint, 5)});
    flag(7, "ExportAbhaengigkeiten", "chkMMEAbhaengig", "1");
    flag(7, "ExportHTMLBild", "chkeHTMLBild", "0");
    return t;
}

// The current value of each key: a field of the program's settings, or of the data layer.
template<typename T> bool assign(T &field, qint32 value)
{
    if constexpr (std::is_same_v<T, bool>) {
        // Any nonzero number turns a bool on, so a stored 2 is read as on and written back as 1.
        field = value != 0;
    } else if constexpr (std::is_same_v<T, quint8>) {
        // A byte field refuses a number it cannot hold, where a plain cast would wrap 300 to 44.
        // ReadCurrentSettings answers the false with the default of the row.
        if (value < 0 || value > 255)
            return false;
        field = static_cast<quint8>(value);
    } else {
        field = static_cast<T>(value);
    }
    return true;
}

// Toolbar has no field in UserSettings, so its value lives in this static. It starts as true, in
// line with the default "1" of its row.
bool &toolbarShown()
{
    static bool shown = true;
    return shown;
}

// Calls fn with a reference to the variable that holds the key's value and returns what fn
// returns. All branches share one deduced return type, so fn must give the same type whether it
// receives a bool, a byte or an integer.
template<typename Fn> auto withField(const QString &key, Fn &&fn)
{
    UserSettings &s = programGlobals().Settings;
// The field name doubles as the key and is compared without regard to case, so the field
// EditKochBuch serves the table's key EditKochbuch.
#define TELLARON_SETTING_FIELD(name)                                                               \
    if (key.compare(QLatin1String(#name), Qt::CaseInsensitive) == 0)                               \
        return fn(s.name);
    TELLARON_SETTING_FIELD(PrintSimple)
    TELLARON_SETTING_FIELD(PrintArbeit)
    TELLARON_SETTING_FIELD(PrintStandardMode)
    TELLARON_SETTING_FIELD(WPDisplayMode)
    TELLARON_SETTING_FIELD(ShowSearch)
    TELLARON_SETTING_FIELD(ShowTips)
    TELLARON_SETTING_FIELD(EditAlternativDisplay)
    TELLARON_SETTING_FIELD(EditMainCat)
    TELLARON_SETTING_FIELD(EditOwnCat)
    TELLARON_SETTING_FIELD(EditMasse)
    TELLARON_SETTING_FIELD(EditSprache)
    TELLARON_SETTING_FIELD(EditSaveDel)
    TELLARON_SETTING_FIELD(EditFPWarnung)
    TELLARON_SETTING_FIELD(EditFlags)
    TELLARON_SETTING_FIELD(EditShowAttachement)
    TELLARON_SETTING_FIELD(EditWord)
    TELLARON_SETTING_FIELD(EditKochBuch)
    TELLARON_SETTING_FIELD(EditNoBLS)
    TELLARON_SETTING_FIELD(EditNoBLSXY)
    TELLARON_SETTING_FIELD(ImportMode)
    TELLARON_SETTING_FIELD(ImportUmlaute)
    TELLARON_SETTING_FIELD(ImportNoUmlaute)
    TELLARON_SETTING_FIELD(ImportBLSStrong)
    TELLARON_SETTING_FIELD(ExportUmlautConvert)
    TELLARON_SETTING_FIELD(ExportUmlautAnsi)
    TELLARON_SETTING_FIELD(ExportNoPictures)
    TELLARON_SETTING_FIELD(ExportNoBLS)
    TELLARON_SETTING_FIELD(ExportTitelIndex)
    TELLARON_SETTING_FIELD(ExportBreak)
    TELLARON_SETTING_FIELD(ExportFingerprint)
    TELLARON_SETTING_FIELD(ExportAbhaengigkeiten)
    TELLARON_SETTING_FIELD(ExportHTMLBild)
#undef TELLARON_SETTING_FIELD
    if (key.compare(QLatin1String("Toolbar"), Qt::CaseInsensitive) == 0)
        return fn(toolbarShown());
    if (key.compare(QLatin1String("BaseDirType"), Qt::CaseInsensitive) == 0)
        return fn(database::dbGlobals().BaseFolderMode);
    if (key.compare(QLatin1String("SaveUserRelevant"), Qt::CaseInsensitive) == 0)
        return fn(appContext().SaveUserRelevant);
    // BaseDir ends up here and reads as 0. An assignment would change only this local and still
    // report success, which is why SetCurrentSettingValue turns FolderPath rows away beforehand.
    qint32 none = 0;
    return fn(none);
}

bool isBaseFolderKey(const SettingRow &row)
{
    return row.form == F::FolderChoice || row.form == F::FolderPath;
}

QString key(const SettingRow &row)
{
    return QString::fromLatin1(row.key);
}

QString control(const char *name)
{
    return QString::fromLatin1(name);
}

// The bits the row's check boxes speak for. taken clears just these (and the option index) before
// it puts in the new ones, so other stored bits survive.
qint32 boxesMask(const SettingRow &row)
{
    qint32 mask = 0;
    for (const SettingBox &box : row.boxes)
        mask |= box.value;
    return mask;
}

void showBoxes(const SettingRow &row, qint32 value, OptionControls &c)
{
    // A box that covers several bits is checked only when all of them are set.
    for (const SettingBox &box : row.boxes)
        c.setChecked(control(box.control), (value & box.value) == box.value);
}

qint32 boxesValue(const SettingRow &row, const OptionControls &c)
{
    qint32 value = 0;
    for (const SettingBox &box : row.boxes)
        if (c.checked(control(box.control)))
            value |= box.value;
    return value;
}

// The option set for a value; -1 for none.
int optionOf(const SettingRow &row, qint32 value)
{
    // ImportMode has the mask 15 and three options: 18 & 15 = 2 sets the third option and leaves
    // bit 16 to the check box, while 7 sets none, as its fallback is -1. The test for a negative
    // index matters with the mask ~0, which lets a negative stored value through.
    const qint32 index = value & row.optionMask;
    return index >= 0 && index < qint32(row.controls.size()) ? int(index) : row.fallbackOption;
}

void showOptions(const SettingRow &row, qint32 value, OptionControls &c)
{
    const int chosen = optionOf(row, value);
    // Each button is set explicitly, on or off, so a chosen index of -1 clears them all.
    for (size_t i = 0; i < row.controls.size(); ++i)
        c.setChecked(control(row.controls[i]), int(i) == chosen);
}

// The index of the first set option; none when no option is set.
std::optional<qint32> chosenOption(const SettingRow &row, const OptionControls &c)
{
    for (size_t i = 0; i < row.controls.size(); ++i)
        if (c.checked(control(row.controls[i])))
            return qint32(i);
    return std::nullopt;
}

void show(const SettingRow &row, OptionControls &c, SettingsStore &store)
{
    const qint32 value = CurrentSettingValue(row);
    switch (row.form) {
    case F::Flag:
    case F::TrueFalse:
        c.setChecked(control(row.controls[0]), value != 0);
        break;
    case F::Bits:
        showBoxes(row, value, c);
        break;
    case F::Options:
    case F::FolderChoice:
        // Both calls look at the same value, one at the option index and the other at the box
        // bits. A row without boxes, such as BaseDirType, gets nothing from the second.
        showOptions(row, value, c);
        showBoxes(row, value, c);
        break;
    case F::Number:
        c.setText(control(row.controls[0]), QString::number(value));
        break;
    case F::Entry:
        // The stored number may have no entry in the list; the first entry is then chosen so that
        // the list does not keep an unrelated choice.
        if (!c.chooseData(control(row.controls[0]), value))
            c.chooseFirst(control(row.controls[0]));
        break;
    case F::Cookbook:
        c.setChecked(control(row.controls[0]), value != 0);
        // With 0 the list keeps the choice it has, and the cleared check box alone says that no
        // cookbook is set.
        if (value != 0)
            c.chooseData(control(row.controls[1]), value);
        break;
    case F::FolderPath:
        // Outside folder mode 2 the box is emptied, so a path stored earlier does not look as if
        // it were in use.
        c.setText(control(row.controls[0]),
            database::dbGlobals().BaseFolderMode == 2 ? store.read(key(row), QString(), kFile)
                                                      : QString());
        break;
    }
}

// The value the controls give, or none when the key keeps its value.
std::optional<qint32> taken(const SettingRow &row, const OptionControls &c)
{
    // The old value supplies the bits that no control of the row stands for.
    const qint32 old = CurrentSettingValue(row);
    switch (row.form) {
    case F::Flag:
    case F::TrueFalse:
        // The word processor's box says nothing while there is none to hand texts to.
        if (!c.enabled(control(row.controls[0])) && key(row) == u"EditWord")
            return std::nullopt;
        return c.checked(control(row.controls[0])) ? 1 : 0;
    case F::Bits:
        // The five boxes of EditFlags cover the bits 31. An old value of 44 keeps 44 & ~31 = 32,
        // and with only the first box checked the result is 33.
        return (old & ~boxesMask(row)) | boxesValue(row, c);
    case F::Options: {
        const std::optional<qint32> option = chosenOption(row, c);
        // Without a chosen option the stored index stays (a value no option stands for).
        const qint32 index = option ? *option : old & row.optionMask;
        // Index and box bits are cleared together and then set anew. For ImportMode with the old
        // value 34, the second option and the box checked, 34 & ~31 = 32 and 32 | 1 | 16 = 49.
        return (old & ~(row.optionMask | boxesMask(row))) | index | boxesValue(row, c);
    }
    case F::FolderChoice: {
        const std::optional<qint32> option = chosenOption(row, c);
        // No chosen option counts as 2, the typed folder. This branch therefore gives a value in
        // every case, which ApplySettings relies on when it dereferences the result.
        return option ? *option : 2;
    }
    case F::Number: {
        const double v = Val(c.text(control(row.controls[0])));
        // The upper bound applies before rounding: 255.4 still becomes 255, but 255.5 would become
        // 256. For refused input ApplySettings keeps the old number and stores that again.
        if (!std::isfinite(v) || v < -0.5 || v >= 255.5)
            return std::nullopt;
        return qint32(std::lround(v));
    }
    case F::Entry:
        return c.chosenData(control(row.controls[0]));
    case F::Cookbook: {
        const std::optional<qint32> book = c.chosenData(control(row.controls[1]));
        // A checked box without a chosen cookbook gives 0, the same as an unchecked one.
        return c.checked(control(row.controls[0])) && book ? *book : 0;
    }
    case F::FolderPath:
        return std::nullopt;
    }
    return std::nullopt;
}

// When either of the two pages may be stored, the rows of both are taken, so the controls of both
// must show current values before Apply.
bool pageBlockRuns(int page, int allowedPage, const CurrentUser &user)
{
    // The display and the editor page share one block.
    if (page == 3 || page == kEditPage)
        return PageStored(3, allowedPage, user) || PageStored(kEditPage, allowedPage, user);
    return PageStored(page, allowedPage, user);
}

} // namespace

bool ToolbarShown()
{
    return toolbarShown();
}

// The table is built on the first call and then stays unchanged until the program ends, so
// references to its rows and the pointers from FindSettingRow remain valid.
const QList<SettingRow> &SettingsTable()
{
    static const QList<SettingRow> table = buildTable();
    return table;
}

// Gives nullptr for a key without a row. ApplySettings dereferences the result unchecked because
// the keys it asks for are fixed rows of buildTable.
const SettingRow *FindSettingRow(const QString &k)
{
    for (const SettingRow &row : SettingsTable())
        if (k.compare(QLatin1String(row.key), Qt::CaseInsensitive) == 0)
            return &row;
    return nullptr;
}

qint32 CurrentSettingValue(const SettingRow &row)
{
    return withField(key(row), [](const auto &field) { return static_cast<qint32>(field); });
}

bool SetCurrentSettingValue(const SettingRow &row, qint32 value)
{
    if (row.form == F::FolderPath)
        return false;
    return withField(key(row), [value](auto &field) { return assign(field, value); });
}

qint32 SettingNumber(const SettingRow &row, const QString &text)
{
    if (row.form == F::TrueFalse)
        return TextToBool(text) ? 1 : 0;
    const double v = Val(text);
    // Infinite, undefined or too large numbers become 0 before the rounding, whose result would
    // not fit a qint32. The caller cannot tell this from a stored 0, so the default of the row is
    // not used for them.
    if (!std::isfinite(v) || v > 2147483647.0 || v < -2147483648.0)
        return 0;
    return static_cast<qint32>(std::llround(v));
}

QString SettingTextOf(const SettingRow &row, qint32 value)
{
    if (row.form == F::TrueFalse)
        return BoolToText(value != 0);
    return QString::number(value);
}

void ReadCurrentSettings(SettingsStore &store)
{
    for (const SettingRow &row : SettingsTable()) {
        if (row.form == F::TrueFalse || isBaseFolderKey(row))
            continue;
        const QString def = QString::fromLatin1(row.defaultText);
        // The default serves twice: as the text for a missing key, and again when the stored
        // number does not fit, such as 300 for a byte field. Without the second use the field
        // would keep whatever it held before.
        if (!SetCurrentSettingValue(
                row, SettingNumber(row, store.read(key(row), def, row.storeClass))))
            SetCurrentSettingValue(row, SettingNumber(row, def));
    }
    UpdateDerivedSettings();
}

void UpdateDerivedSettings()
{
    UserSettings &s = programGlobals().Settings;
    // EditMasse 1 gives 8, 2 gives 4, and 0 or any other number gives 2.
    s.DecimalPlaces = s.EditMasse == 1 ? 8 : s.EditMasse == 2 ? 4 : 2;
    AppContext &ctx = appContext();
    ctx.EditFlags = s.EditFlags;
    ctx.ExportCodePageFlag = s.ExportUmlautAnsi;
    // Only the copy is limited: an EditSprache of 12 gives 9 here, while the setting itself stays
    // 12 and is stored as 12.
    ctx.PreferredLanguage = static_cast<qint16>(std::clamp(s.EditSprache, 0, 9));
    ctx.SaveToRecycleBin = s.EditSaveDel;
    ctx.ExcludeFoodXY = s.EditNoBLSXY;
}

// Writes the variables, not the controls, so ReadCurrentSettings must have run first; otherwise
// initial values would replace the user's own.
void StorePersonalSettings(SettingsStore &store)
{
    for (const SettingRow &row : SettingsTable())
        if (row.storeClass == kUser)
            store.write(key(row), SettingTextOf(row, CurrentSettingValue(row)), kUser);
}

void ShowCurrentSettings(OptionControls &controls, SettingsStore &store)
{
    for (const SettingRow &row : SettingsTable())
        show(row, controls, store);
}

ApplyResult ApplySettings(
    const OptionControls &c, SettingsStore &store, int allowedPage, const CurrentUser &user)
{
    ApplyResult result;
    const QList<SettingRow> &table = SettingsTable();
    // Stores the variable rather than the control's content, so a setting whose input was refused
    // is written with its old value.
    auto store1 = [&store](const SettingRow &row) {
        store.write(key(row), SettingTextOf(row, CurrentSettingValue(row)), row.storeClass);
    };

    // The general page first: the personal-settings switch decides where every personal key
    // of this Apply goes.
    if (PageAllowed(kGeneralPage, user)) {
        const SettingRow &choice = *FindSettingRow(QStringLiteral("BaseDirType"));
        const SettingRow &path = *FindSettingRow(QStringLiteral("BaseDir"));
        const qint32 old = CurrentSettingValue(choice);
        const qint32 now = *taken(choice, c);
        SetCurrentSettingValue(choice, now);
        auto both = [&](const QString &k, const QString &value) {
            // A failed write is only noted in the result. The store still receives the value and
            // the remaining settings are applied.
            if (!store.writeBaseFolder(k, value))
                result.baseFolderWriteFailed = true;
            store.write(k, value, kFile);
        };
        // In the other modes the text box was shown empty, and writing it would wipe out the path
        // stored earlier.
        if (now == 2)
            both(key(path), c.text(control(path.controls[0])));
        // InitDataFolder runs last, once the mode is set and both keys are written, so the data
        // folder is determined from the new choice.
        if (now != old) {
            both(key(choice), QString::number(now));
            database::InitDataFolder();
            result.dataFolderChanged = true;
        }
    }
    if (PageStored(kGeneralPage, allowedPage, user)) {
        const SettingRow &row = *FindSettingRow(QStringLiteral("SaveUserRelevant"));
        SetCurrentSettingValue(row, *taken(row, c));
        store1(row);
    }

    bool languageStored = false;
    for (const SettingRow &row : table) {
        // The rows of the general page are finished above and must not pass through here: store1
        // knows numbers only and would write BaseDir as "0".
        if (row.page == kGeneralPage || !pageBlockRuns(row.page, allowedPage, user))
            continue;
        std::optional<qint32> value = taken(row, c);
        // Converting to plain ASCII leaves nothing to convert to DOS.
        if (key(row) == u"ExportUmlautAnsi" && c.checked(QStringLiteral("ChkMMEUmlaute")))
            value = 0;
        if (value)
            SetCurrentSettingValue(row, *value);
        if ((row.page == 3 || row.page == kEditPage) && !languageStored) {
            // Language has no row in the table, so it is written once, along with the first row of
            // the display and editor block.
            store.write(
                QStringLiteral("Language"), QString::number(programGlobals().LanguageNo), kUser);
            languageStored = true;
        }
        store1(row);
    }
    // Comes after the loop so that the copies are made from the final values of this Apply.
    UpdateDerivedSettings();
    return result;
}

QString ProgramSettingsStore::read(const QString &k, const QString &def, SettingClass cls)
{
    return GetSetting(QString(), k, def, cls == kFile);
}

void ProgramSettingsStore::write(const QString &k, const QString &value, SettingClass cls)
{
    SaveSetting(QString(), k, value, cls == kFile);
}

bool ProgramSettingsStore::writeBaseFolder(const QString &k, const QString &value)
{
    const QString file = BaseFolderSettingsFile();
    // Both paths are cleaned first, so that a redundant separator or a ".." part does not hide
    // that they name the same file.
    if (QDir::cleanPath(file) == QDir::cleanPath(appContext().SettingsFilePath))
        return true; // the settings file in use gets it anyway
    // The folder in the user's configuration need not exist yet when the first base folder is
    // stored.
    QDir().mkpath(QFileInfo(file).absolutePath());
    return profile::writeString(QString::fromUtf16(kDefaultSection), k, value, file);
}

QString BaseFolderSettingsFile()
{
    const QString program
        = QDir(database::ProgramFolder()).filePath(QStringLiteral("Tellaron.INI"));
    // A settings file that start-up did not find beside the program is never created there:
    // start-up would take it for the settings file in use from then on.
    const QFileInfo file(program);
    // Existing is not enough: a read-only settings file beside the program sends the base-folder
    // keys to the user's configuration folder. The answer is worked out on each call and can
    // change when the file does.
    if (file.exists() && file.isWritable())
        return program;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("Tellaron/Tellaron.INI"));
}

} // namespace options
