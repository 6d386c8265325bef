// The options dialog's settings table against a scripted store and plain controls: defaults,
// bit sums, values without a control, single-page mode, the store switch and the base folder.
// The umlaut exclusion list: its editor text, its file and what the shipped list protects.
#include "options/SettingsTable.h"
#include "options/UmlautList.h"

#include "common/AppContext.h"
#include "common/ProgramGlobals.h"
#include "common/SettingsSandbox.h"
#include "common/Umlauts.h"
#include "database/DataFolder.h"
#include "database/DatabaseGlobals.h"
#include "platform/registry/PrivateProfile.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>
#include <gtest/gtest.h>

using namespace options;

namespace {

// Two stores as the program has them: the settings file and the personal store, which the
// personal-settings switch chooses for personal keys (a user name is known).
class ScriptedStore : public SettingsStore {
public:
    QString read(const QString &key, const QString &def, SettingClass cls) override
    {
        const QMap<QString, QString> &first = target(cls) == u"personal" ? personal : file;
        if (first.contains(key))
            return first.value(key);
        return file.value(key, def);
    }
    void write(const QString &key, const QString &value, SettingClass cls) override
    {
        const QString where = target(cls);
        (where == u"personal" ? personal : file)[key] = value;
        writes << where + u':' + key + u'=' + value;
    }
    bool writeBaseFolder(const QString &key, const QString &value) override
    {
        writes << QStringLiteral("base:") + key + u'=' + value;
        return baseWritable;
    }
    // The value last written to a key, with its store ("personal:16"); empty when none.
    QString written(const QString &key) const
    {
        for (qsizetype i = writes.size() - 1; i >= 0; --i) {
            const QString &w = writes.at(i);
            const qsizetype colon = w.indexOf(u':');
            if (w.mid(colon + 1).section(u'=', 0, 0) == key && !w.startsWith(u"base:"))
                return w.left(colon + 1) + w.section(u'=', 1);
        }
        return QString();
    }
    QSet<QString> writtenKeys() const
    {
        QSet<QString> keys;
        for (const QString &w : writes)
            keys << w.section(u':', 1).section(u'=', 0, 0);
        return keys;
    }
    static QString target(SettingClass cls)
    {
        return cls == SettingClass::Personal && appContext().SaveUserRelevant
            ? QStringLiteral("personal")
            : QStringLiteral("file");
    }

    QMap<QString, QString> file;
    QMap<QString, QString> personal;
    QStringList writes;
    bool baseWritable = true;
};

class ControlValues : public OptionControls {
public:
    bool checked(const QString &c) const override { return checks.value(c); }
    void setChecked(const QString &c, bool on) override { checks[c] = on; }
    bool enabled(const QString &c) const override { return !disabled.contains(c); }
    QString text(const QString &c) const override { return texts.value(c); }
    void setText(const QString &c, const QString &t) override { texts[c] = t; }
    std::optional<qint32> chosenData(const QString &c) const override
    {
        const int i = chosen.value(c, -1);
        if (i < 0)
            return std::nullopt;
        return entries.value(c).at(i);
    }
    bool chooseData(const QString &c, qint32 data) override
    {
        const qsizetype i = entries.value(c).indexOf(data);
        if (i < 0)
            return false;
        chosen[c] = int(i);
        return true;
    }
    void chooseFirst(const QString &c) override
    {
        if (!entries.value(c).isEmpty())
            chosen[c] = 0;
    }
    // The option buttons of a group: only the one named is set.
    void chooseOption(const QString &prefix, int index, int count)
    {
        for (int i = 0; i < count; ++i)
            checks[prefix + QString::number(i)] = i == index;
    }
    QStringList checkedOf(const QString &prefix) const
    {
        QStringList on;
        for (auto it = checks.begin(); it != checks.end(); ++it)
            if (it.value() && it.key().startsWith(prefix))
                on << it.key();
        return on;
    }

    QMap<QString, bool> checks;
    QMap<QString, QString> texts;
    QMap<QString, QList<qint32>> entries {
        {QStringLiteral("lbHerkunft"), {0, 1, 2, 3}}, {QStringLiteral("lbEditKochbuch"), {5, 9}}};
    QMap<QString, int> chosen;
    QSet<QString> disabled;
};

class SettingsTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        programGlobals() = ProgramGlobals {};
        database::dbGlobals() = database::DatabaseGlobals {};
        database::SetProgramFolder(QString());
        appContext().SaveUserRelevant = true;
    }
    // Start-up reads the store, the dialog opens on it.
    void open()
    {
        ReadCurrentSettings(store);
        ShowCurrentSettings(controls, store);
    }
    ApplyResult apply(int allowedPage = 0, const CurrentUser &user = {})
    {
        store.writes.clear();
        return ApplySettings(controls, store, allowedPage, user);
    }

    testing_support::SettingsSandbox sandbox;
    ScriptedStore store;
    ControlValues controls;
};

} // namespace

TEST_F(SettingsTableTest, DefaultsShowAsDocumentedAndApplyWritesThemBack)
{
    open();
    EXPECT_EQ(controls.checkedOf("chkPrintSimple_"), QStringList {"chkPrintSimple_4"});
    EXPECT_EQ(controls.checkedOf("chkPrintArbeit_"),
        (QStringList {"chkPrintArbeit_0", "chkPrintArbeit_1"}));
    EXPECT_EQ(controls.checkedOf("optPrintMode_"), QStringList {"optPrintMode_1"});
    EXPECT_EQ(controls.checkedOf("chkEditOpt_"), (QStringList {"chkEditOpt_2", "chkEditOpt_3"}));
    EXPECT_EQ(controls.checkedOf("optPath_"), QStringList {"optPath_0"});
    EXPECT_TRUE(controls.checked("chkAlgSaveRelevant"));
    EXPECT_EQ(controls.text("tbMMEBreak"), "70");
    EXPECT_EQ(controls.chosenData("lbHerkunft"), 1);
    EXPECT_FALSE(controls.chosenData("lbEditKochbuch"));

    apply();
    for (const SettingRow &row : SettingsTable()) {
        const QString key = QString::fromLatin1(row.key);
        if (row.form == StoredForm::FolderChoice || row.form == StoredForm::FolderPath) {
            EXPECT_EQ(store.written(key), "") << row.key; // unchanged, and no path for type 0
            continue;
        }
        const QString where = row.storeClass == SettingClass::File ? "file:" : "personal:";
        EXPECT_EQ(store.written(key), where + QString::fromLatin1(row.defaultText)) << row.key;
    }
    EXPECT_EQ(store.written("Language"), "personal:0");
    EXPECT_FALSE(store.writes.join(' ').contains("base:"));
}

TEST_F(SettingsTableTest, StoredValuesWithoutAControlAndBitSums)
{
    struct Case {
        const char *key;
        const char *stored;
        QStringList shownOn; // controls of the key shown checked (or the text shown)
        const char *applied;
    } cases[] = {
        // A bit without a box survives Apply.
        {"PrintSimple", "16401", {"chkPrintSimple_0", "chkPrintSimple_4"}, "16401"},
        {"PrintArbeit", "2", {"chkPrintArbeit_1"}, "2"},
        // A duplicate handling without an option keeps its number; the single-ask bit shows.
        {"ImportMode", "3", {}, "3"}, {"ImportMode", "19", {"chkSingleInteraktiv"}, "19"},
        {"ImportMode", "17", {"chkImpDupe_1", "chkSingleInteraktiv"}, "17"},
        {"ImportUmlaute", "17", {"chkImportUmlaute", "chkImportUmlauteSS"}, "17"},
        {"ExportFingerprint", "37", {"chkExportFingerprint", "chkMMHerkunft"}, "37"},
        {"EditFlags", "31",
            {"chkEditOpt_0", "chkEditOpt_1", "chkEditOpt_2", "chkEditOpt_3", "chkEditOpt_4"}, "31"},
        // Options outside their range show option 0, and Apply stores it.
        {"PrintStandardMode", "7", {"optPrintMode_0"}, "0"},
        {"WPDisplayMode", "-1", {"OptWPDisplayMode_0"}, "0"},
        {"EditMasse", "5", {"OptEditMass_0"}, "0"}, {"EditMasse", "2", {"OptEditMass_2"}, "2"},
        // A flag is on for any number but 0, and stored as 1.
        {"ExportUmlautConvert", "2", {"ChkMMEUmlaute"}, "1"},
        {"ShowSearch", "1", {"chkAutostartSearch"}, "1"},
        // A line width that does not fit a byte reads as the default.
        {"ExportBreak", "300", {"70"}, "70"}, {"ExportBreak", "120", {"120"}, "120"},
        // A language code outside the list chooses the first entry.
        {"EditSprache", "12", {"0"}, "0"}, {"EditSprache", "3", {"3"}, "3"},
        {"EditKochbuch", "9", {"chkEditKochbuch", "9"}, "9"},
        {"EditKochbuch", "4", {"chkEditKochbuch"}, "0"}, // no such cookbook any more
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.stored);
        SetUp();
        store = ScriptedStore {};
        controls = ControlValues {};
        store.personal[QString::fromLatin1(c.key)] = QString::fromLatin1(c.stored);
        open();
        const SettingRow &row = *FindSettingRow(QString::fromLatin1(c.key));
        QStringList shown;
        for (const char *name : row.controls)
            if (controls.checked(QString::fromLatin1(name)))
                shown << QString::fromLatin1(name);
        for (const SettingBox &box : row.boxes)
            if (controls.checked(QString::fromLatin1(box.control)))
                shown << QString::fromLatin1(box.control);
        if (row.form == StoredForm::Number)
            shown << controls.text(QString::fromLatin1(row.controls[0]));
        if (row.form == StoredForm::Entry || row.form == StoredForm::Cookbook) {
            const QString list = QString::fromLatin1(row.controls.back());
            if (const std::optional<qint32> data = controls.chosenData(list))
                shown << QString::number(*data);
        }
        EXPECT_EQ(shown, c.shownOn);
        apply();
        EXPECT_EQ(store.written(QString::fromLatin1(c.key)),
            QStringLiteral("personal:") + QString::fromLatin1(c.applied));
    }
}

TEST_F(SettingsTableTest, WhatTheUserChangesIsStoredAndActsAtOnce)
{
    open();
    controls.checks["chkPrintSimple_4"] = false;
    controls.checks["chkPrintSimple_13"] = true;
    controls.checks["chkPrintSimple_0"] = true;
    controls.chooseOption("OptEditMass_", 1, 3);
    controls.chooseOption("chkImpDupe_", 2, 3);
    controls.checks["chkEditKochbuch"] = true;
    controls.chosen["lbEditKochbuch"] = 1;
    controls.checks["chkToolbar"] = false;
    controls.texts["tbMMEBreak"] = "80,4 Zeichen";
    // Converting to plain ASCII clears the DOS conversion.
    controls.checks["ChkMMEUmlaute"] = true;
    controls.checks["chkMMEAnsi"] = true;
    // No word processor: the box says nothing.
    controls.checks["chkEditorWord"] = true;
    controls.disabled << "chkEditorWord";
    apply();
    const UserSettings &s = programGlobals().Settings;
    EXPECT_EQ(store.written("PrintSimple"), "personal:8193");
    EXPECT_EQ(s.PrintSimple, 8193);
    EXPECT_EQ(store.written("EditMasse"), "personal:1");
    EXPECT_EQ(s.DecimalPlaces, 8); // the unit display follows at once
    EXPECT_EQ(store.written("ImportMode"), "personal:2");
    EXPECT_EQ(store.written("EditKochbuch"), "personal:9");
    EXPECT_EQ(store.written("Toolbar"), "personal:0");
    EXPECT_FALSE(ToolbarShown());
    EXPECT_EQ(store.written("ExportBreak"), "personal:80");
    EXPECT_EQ(store.written("ExportUmlautAnsi"), "personal:0");
    EXPECT_EQ(appContext().ExportCodePageFlag, 0);
    EXPECT_EQ(store.written("EditWord"), "personal:0");

    // A width outside a byte keeps the value.
    controls.texts["tbMMEBreak"] = "999";
    apply();
    EXPECT_EQ(store.written("ExportBreak"), "personal:80");
}

TEST_F(SettingsTableTest, SinglePageModeStoresOnlyThatPagesKeys)
{
    open();
    const CurrentUser boss {QStringLiteral("anna"), 1};
    const CurrentUser clerk {QStringLiteral("bert"), 2};
    apply(2, boss);
    EXPECT_EQ(
        store.writtenKeys(), (QSet<QString> {"PrintSimple", "PrintArbeit", "PrintStandardMode"}));
    apply(8, boss);
    EXPECT_TRUE(store.writtenKeys().isEmpty());
    // The display and the editor page are one block, with the language number.
    apply(4, boss);
    EXPECT_TRUE(store.writtenKeys().contains("ShowTips"));
    EXPECT_TRUE(store.writtenKeys().contains("EditFlags"));
    EXPECT_TRUE(store.writtenKeys().contains("Language"));
    EXPECT_FALSE(store.writtenKeys().contains("ImportMode"));
    // A user without the supervisor bit changes nothing of the general page, not even the
    // folder choice.
    controls.chooseOption("optPath_", 2, 3);
    controls.texts["tbBasePath"] = sandbox.filePath("daten");
    controls.checks["chkAlgSaveRelevant"] = false;
    apply(0, clerk);
    EXPECT_FALSE(store.writtenKeys().contains("SaveUserRelevant"));
    EXPECT_FALSE(store.writtenKeys().contains("BaseDirType"));
    EXPECT_FALSE(store.writtenKeys().contains("BaseDir"));
    EXPECT_TRUE(appContext().SaveUserRelevant);
    EXPECT_EQ(database::dbGlobals().BaseFolderMode, 0);
    // With the print page only, the typed path is still kept for the folder choice 2.
    apply(2, boss);
    EXPECT_EQ(store.writtenKeys(),
        (QSet<QString> {
            "PrintSimple", "PrintArbeit", "PrintStandardMode", "BaseDir", "BaseDirType"}));
}

TEST_F(SettingsTableTest, SwitchingThePersonalStoreMovesEveryKeyOfThatApply)
{
    open();
    controls.checks["chkAlgSaveRelevant"] = false;
    apply();
    EXPECT_EQ(store.written("SaveUserRelevant"), "file:False");
    for (const QString &w : store.writes)
        EXPECT_TRUE(w.startsWith(u"file:")) << qPrintable(w);
    EXPECT_FALSE(appContext().SaveUserRelevant);

    controls.checks["chkAlgSaveRelevant"] = true;
    apply();
    EXPECT_EQ(store.written("PrintSimple"), "personal:16");
    EXPECT_EQ(store.written("Toolbar"), "personal:1");
    EXPECT_EQ(store.written("SaveUserRelevant"), "file:True");
}

TEST_F(SettingsTableTest, FolderChoiceGoesWhereStartUpReadsIt)
{
    const QString program = sandbox.filePath("prog");
    QDir().mkpath(program);
    database::SetProgramFolder(program);
    const QString bootFile = QDir(program).filePath("Tellaron.INI");
    QFile classic(bootFile);
    ASSERT_TRUE(classic.open(QIODevice::WriteOnly));
    classic.close();
    ProgramSettingsStore real;
    ReadCurrentSettings(real);
    ShowCurrentSettings(controls, real);
    auto value = [](const QString &file, const char *key) {
        return profile::readString("Tellaron", key, "<none>", file);
    };

    const QString folder = QDir::toNativeSeparators(sandbox.filePath("Daten"));
    controls.chooseOption("optPath_", 2, 3);
    controls.texts["tbBasePath"] = folder;
    ApplyResult result = ApplySettings(controls, real, 0, {});
    EXPECT_TRUE(result.dataFolderChanged);
    EXPECT_FALSE(result.baseFolderWriteFailed);
    for (const QString &file : {bootFile, appContext().SettingsFilePath}) {
        EXPECT_EQ(value(file, "BaseDirType"), "2") << qPrintable(file);
        EXPECT_EQ(value(file, "BaseDir"), folder) << qPrintable(file);
    }
    EXPECT_EQ(database::dbGlobals().BaseFolderMode, 2);
    EXPECT_EQ(QDir::cleanPath(database::dbGlobals().DataFolder), QDir::cleanPath(folder));
    EXPECT_TRUE(QFileInfo(folder).isDir());

    // Only the path changes: it is written again, the data folder stays.
    ShowCurrentSettings(controls, real);
    EXPECT_EQ(controls.text("tbBasePath"), folder);
    controls.texts["tbBasePath"] = folder + "2";
    result = ApplySettings(controls, real, 0, {});
    EXPECT_FALSE(result.dataFolderChanged);
    for (const QString &file : {bootFile, appContext().SettingsFilePath})
        EXPECT_EQ(value(file, "BaseDir"), folder + "2") << qPrintable(file);
    EXPECT_EQ(QDir::cleanPath(database::dbGlobals().DataFolder), QDir::cleanPath(folder));

    // A file start-up reads the choice from that cannot be written is reported.
    store.baseWritable = false;
    ReadCurrentSettings(store);
    controls.chooseOption("optPath_", 1, 3);
    EXPECT_TRUE(apply().baseFolderWriteFailed);
    database::SetProgramFolder(QString());
}

TEST_F(SettingsTableTest, BaseFolderFileIsNeverMadeBesideTheProgram)
{
    const QString program = sandbox.filePath("prog");
    QDir().mkpath(program);
    database::SetProgramFolder(program);
    // No settings file beside the program: none is made there (start-up would use it).
    const QString fallback = BaseFolderSettingsFile();
    EXPECT_TRUE(fallback.endsWith("/Tellaron/Tellaron.INI")) << qPrintable(fallback);
    EXPECT_FALSE(fallback.startsWith(program));
    ProgramSettingsStore real;
    EXPECT_TRUE(real.writeBaseFolder("BaseDirType", "1"));
    EXPECT_EQ(profile::readString("Tellaron", "BaseDirType", "<none>", fallback), "1");
    EXPECT_FALSE(QFile::exists(QDir(program).filePath("Tellaron.INI")));
    // A classic installation with its settings file beside the program keeps using it.
    QFile classic(QDir(program).filePath("Tellaron.INI"));
    ASSERT_TRUE(classic.open(QIODevice::WriteOnly));
    classic.close();
    EXPECT_EQ(BaseFolderSettingsFile(), QDir(program).filePath("Tellaron.INI"));
    database::SetProgramFolder(QString());
}

// ---- The umlaut exclusion list ----

TEST_F(SettingsTableTest, UmlautListIsSavedSortedAndReadBack)
{
    struct Case {
        const char *typed;
        const char *file;
        const char *memory;
    } cases[] = {
        {"", "", ""},
        {"ruesten, abenteuer", "abenteuer\r\nruesten\r\n", "ABENTEUER,RUESTEN"},
        // Binary order: capitals first, umlauts after z; duplicates stay; blank lines go.
        {"Äpfel\napfel\nZucker", "Zucker\r\napfel\r\nÄpfel\r\n", "ZUCKER,APFEL,ÄPFEL"},
        {"Feuer\n\n   \nFeuer\n", "Feuer\r\nFeuer\r\n", "FEUER,FEUER"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(SaveUmlautList(QString::fromUtf8(c.typed)));
        QFile file(UmlautListPath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray(c.file));
        EXPECT_EQ(appContext().UmlautExclusionList, QString::fromUtf8(c.memory));
        LoadUmlautList(QString());
        EXPECT_EQ(appContext().UmlautExclusionList, QString::fromUtf8(c.memory));
    }
    // The editor shows the in-memory list sorted, one word a line.
    appContext().UmlautExclusionList = "QUELLE,AKTUELL";
    EXPECT_EQ(UmlautEditorText(), "AKTUELL\r\nQUELLE");
}

TEST_F(SettingsTableTest, UmlautListThatCannotBeWrittenKeepsTheListInMemory)
{
    appContext().UmlautExclusionList = "FEUER";
    appContext().SettingsFilePath = sandbox.filePath("fehlt/Tellaron.INI");
    QString error;
    EXPECT_FALSE(SaveUmlautList("Quelle", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(appContext().UmlautExclusionList, "FEUER");
}

TEST_F(SettingsTableTest, ShippedUmlautListProtectsRealWords)
{
    const QString shipped = QStringLiteral(TELLARON_SOURCE_DIR "/resources/umlaut/Tellaron.UML");
    const UmlautListLoad load = LoadUmlautList(shipped);
    EXPECT_TRUE(load.defaultCopied);
    EXPECT_EQ(appContext().UmlautExclusionList.split(u',').size(), 116);
    // The shipped file is in the list format: sorted, CR LF.
    QFile file(shipped);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_EQ(text, SortedUmlautWords(text).join("\r\n") + "\r\n");

    const std::pair<const char *, const char *> words[] = {{"FEUER", "FEUER"}, {"QUELLE", "QUELLE"},
        {"AKTUELL", "AKTUELL"}, {"Israel", "Israel"}, {"Steuer", "Steuer"},
        {"GRUENKOHL", "GRÜNKOHL"}, {"Kaese", "Käse"}, {"Broetchen", "Brötchen"}, {"Boeuf", "Boeuf"},
        // Words of nearly every German recipe archive.
        {"neue Kartoffeln", "neue Kartoffeln"}, {"Dr. Oetker Backpulver", "Dr. Oetker Backpulver"},
        {"Soester Art", "Soester Art"}};
    for (const auto &[in, out] : words)
        EXPECT_EQ(DigraphsToUmlauts(QString::fromUtf8(in), 1, 1), QString::fromUtf8(out)) << in;
}
