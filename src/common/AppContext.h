// Program-wide values that start-up sets before the first setting, text or status is used,
// and that the common routines read. Tests set them directly.
#pragma once

#include <QString>
#include <QStringList>
#include <array>

struct ToolDefinition {
    QString Name;
    QString Command;
    qint32 Action = -1;
    qint32 ActionType = 0;
    QString ActionFilename;
    QString Workingdir;
};

struct AppContext {
    // Settings store
    QString SettingsFilePath; // full path of the global settings file
    QString WindowsUserName; // logged-on user; empty when unknown
    bool SaveUserRelevant = true; // user-relevant settings go to the per-user store
    QString CommandLine; // the program's arguments as one text, without the program name

    // Texts and versions
    qint32 TextOffset = 0; // user-interface language number times 6000
    QString VersionText; // "v1.02.003"
    QString BuildDate; // yyyy-mm-dd
    QString LanguageLetter = QStringLiteral("D");
    qint16 PreferredLanguage = 1;

    // Files
    QString TempFolder; // the program's private temporary folder, with a trailing separator

    // Windows present (status display, error handler, window placement)
    bool SplashLoaded = false;
    bool MainWindowLoaded = false;
    qint32 StatusPercent = -1; // last percent shown; -1 while no progress is shown

    // Options read at start-up
    qint32 EditFlags = 12;
    quint8 ExportCodePageFlag = 0;
    bool SaveToRecycleBin = true;
    bool ExcludeFoodXY = true;
    QString UmlautExclusionList;
    std::array<QString, 10> FloskelText;
    QList<ToolDefinition> ToolDefinitions; // index 0 is tool 1
    bool HelpFilePresent = false;
    QString HelpFilePath;
    QString PictureFilter = QStringLiteral(
        "Alle Bilder|*.gif;*.jpg;*.jpeg;*.png;*.bmp;*.ico;*.rle;*.wmf;*.emf|JPEG|*.jpg|Windows "
        "BMP|*.bmp|Alle Dateien|*.*");
    QString MarkedRecipes; // comma id list of the recipes a bulk action works on
    qint32 LastFPCounter = 0;
    QStringList ImportSourceWords; // filled by LoadImportSourceWords
};

// The one instance. Tests assign a fresh AppContext{} in their set-up.
AppContext &appContext();
