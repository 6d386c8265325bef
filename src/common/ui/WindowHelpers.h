// Window placement (stored per window key in the settings sections "Window" + key, in twips),
// centring, unloading all windows, icon buttons, frames, list-view columns and combo boxes.
#pragma once

#include <QSize>
#include <QString>
#include <functional>
#include <initializer_list>

class QAbstractButton;
class QComboBox;
class QIcon;
class QKeyEvent;
class QTreeWidget;
class QWidget;

// Twips per pixel of the primary screen (15 at 96 dpi).
double TwipsPerPixel();
int PixelsToTwips(int pixels);
int TwipsToPixels(int twips);
// Window placements, positions and sizes alike, are stored in screen pixels (as twips), not in
// the window's scaled pixels (ratio: the window's device pixel ratio), so a window keeps its
// part of the screen when the scale factor changes between runs; one that its controls need
// more of then grows to them.
int PlacementToTwips(int pixels, double ratio);
int TwipsToPlacement(int twips, double ratio);
// What the frame of an inner window of the main window adds to the window it holds: its side
// and lower edges and its title bar. widget: the frame, the area or any widget of their style.
QSize SubWindowFrameSize(const QWidget *widget);

// The main window ("Mainform") when it exists.
QWidget *MainForm();
// The window the user works in: the main window's current inner window while the main window
// is active (or no window is), otherwise the active window; null when there is none.
QWidget *ActiveForm();

void CenterForm(QWidget *window);
// Shrinks the window to the screen's free area (never below what its layout needs), so a
// large scale factor does not push its right part off the screen.
void FitToScreen(QWidget *window);
// An inner window of the main frame that does not fit its visible area is placed at the area's
// top-left corner with the area scrolled there, so its title bar and close button show at a
// large scale factor. One that fits is only moved back inside. window may be the inner window
// or its frame.
void KeepSubWindowInView(QWidget *window);
// Brings a window that is open already to the front: its frame in the main window's area
// becomes the active one, a top-level window is raised and activated.
void BringToFront(QWidget *window);
// Closes the window as its close box does: inside the main window its frame closes (and asks
// the window first), so no empty frame stays behind; false when the window refused.
bool UnloadWindow(QWidget *window);

// The wait pointer for one scope; letEventsRun lets pending events run so it shows at once.
class WaitCursor {
public:
    explicit WaitCursor(bool letEventsRun = false);
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// F1 without Shift, Ctrl or Alt opens the help topic; true when the key was taken.
bool HelpKey(QKeyEvent *event, int topic);
// Esc without Shift, Ctrl or Alt closes a window that is not a dialog (whose one closing button
// stands for its cancel), as a dialog's Esc cancels it; true when the key was taken.
bool EscapeCloses(QKeyEvent *event, QWidget *window);
// An empty key is replaced by the window's name, also in the caller's variable. A window
// without a stored position is centred (CenterForm). The stored size is the window's own, also
// for an inner window of the main window (without its frame), so it comes back the same
// whether it is restored before or after the window is put into its frame.
void RestoreFormPosition(QWidget *window, QString &key);
void SaveFormPosition(QWidget *window, QString &key);
// While an object lives, SaveFormPosition stores nothing: a run without anybody at the screen
// (the unattended import) leaves the placements the user left as they are.
class KeepStoredPlacements {
public:
    KeepStoredPlacements();
    ~KeepStoredPlacements();
    KeepStoredPlacements(const KeepStoredPlacements &) = delete;
    KeepStoredPlacements &operator=(const KeepStoredPlacements &) = delete;
};
// Closes and deletes (deleteLater) every window, hidden ones included, except the main window,
// keep and the windows that contain or belong to keep. A modal dialog still in its exec() is
// only closed; the code that opened it deletes it. Hold other windows through QPointer.
void UnloadAllFormsExceptMain(QWidget *keep);
// The same, but a window that stays open (its user cancelled leaving unsaved work) ends it at
// once: false, that window and the ones not reached yet are left as they are.
bool CloseAllFormsExceptMain(QWidget *keep);
// Pictures of the main window's icon list by key; the shell installs the look-up.
void setIconProvider(std::function<QIcon(const QString &key)> provider);
void ApplyIcon(QAbstractButton *button, const QString &imageKey, bool fixHeight,
    const QString &tooltip = QString());
void EnableFrameControls(QWidget *window, QWidget *frame, bool enabled, bool locked);
void AutoSizeListViewColumns(
    QWidget *window, QTreeWidget *listView, bool alignNumbers, bool formatNumbers);
qint16 SelectComboByItemData(QComboBox *combo, qint32 itemData);
// Runs fill, which fills the boxes anew, and chooses in each box again the entry whose item data
// was chosen before, while it is still there (a list refilled after a change elsewhere).
void RefillKeepingChoices(
    std::initializer_list<QComboBox *> boxes, const std::function<void()> &fill);

// Fills the error handler's hooks with the active window of the application.
void InstallWidgetErrorHooks();
