// Program-wide values of the running program that windows of every subsystem read: the user
// settings start-up reads, the logged-in user, the recent rings and the hand-over lists.
#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QString>

// Personal settings read at start-up, one member per key.
struct UserSettings {
    qint32 RezSearchType = 0;
    quint8 ImportMode = 0;
    bool ImportBLSStrong = true;
    quint8 ImportUmlaute = 0;
    quint8 ImportNoUmlaute = 0;
    quint8 ExportUmlautConvert = 0;
    quint8 ExportUmlautAnsi = 0;
    quint8 ExportNoPictures = 0;
    quint8 ExportNoBLS = 0;
    quint8 ExportTitelIndex = 0;
    quint8 ExportBreak = 70;
    qint32 ExportFingerprint = 1;
    quint8 ExportAbhaengigkeiten = 1;
    quint8 ExportHTMLBild = 0;
    qint32 PrintSimple = 16;
    qint32 PrintArbeit = 3;
    qint32 PrintStandardMode = 1;
    bool ShowTips = true;
    bool ShowSearch = false;
    qint32 EditFlags = 12;
    qint32 EditKochBuch = 0;
    qint32 EditSprache = 1;
    bool EditWord = false;
    bool EditNoBLS = false;
    bool EditNoBLSXY = true;
    bool EditFPWarnung = false;
    bool EditShowAttachement = false;
    qint32 EditMasse = 0;
    qint32 DecimalPlaces = 2; // derived from EditMasse
    bool EditAlternativDisplay = false;
    qint32 EditSortModus = 0;
    bool EditOwnCat = false;
    bool EditMainCat = true;
    qint32 EditLastFPCounter = 0;
    bool EditSaveDel = true;
    qint32 WPDisplayMode = 0;
    bool BackupReminder = true;
};

// The logged-in user of the user management; nobody while TellaronUser is empty.
struct CurrentUser {
    QString TellaronUser;
    qint32 TellaronUserFlag = 0;
};

struct ProgramGlobals {
    QString ProgramTitle; // "Tellaron v2.10.134"
    QString FingerprintChangeQuestion;
    QString BaseFolder;
    qint32 LanguageNo = 0;
    QString LanguageCode = QStringLiteral("DE");
    QString LanguageName = QStringLiteral("Deutsch");
    QElapsedTimer SplashStart; // monotonic: the minimum splash time survives midnight
    // Milliseconds of the clock's second in which the splash appeared: the minimum time
    // counts whole seconds of the clock, so it ends when the third full second begins.
    qint32 SplashStartIntoSecond = 0;
    qint32 SplashMinimumMs = 3000;
    bool ShiftHeld = false;
    bool UpdateAvailable = false;
    bool ShowIcons = false;
    qint32 PrintCopies = 1;
    UserSettings Settings;
    CurrentUser User;
    qint32 RingSize = 25;
    QList<qint32> RecipeRing; // slots 1..RingSize live at index 0..RingSize-1
    QList<qint32> MenuRing;
    QString MarkedMenuIDs; // comma id list of the menus the next hand-over works on
    QString ExportScaleText; // ingredient scaling text for the export window
    QDateTime LastDataChange; // set when recipe data change; result windows compare it
    bool HelpAvailable = false;
};

ProgramGlobals &programGlobals();

// Puts id at the front of its ring, once; the other ids keep their order, empty slots stay at
// the end and the ring keeps its size.
void PushRing(QList<qint32> &ring, qint32 id);
void PushRecentRecipe(qint32 recipeID);
void PushRecentMenu(qint32 menuID);
