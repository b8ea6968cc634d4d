#pragma once

// The main window's integration: it owns the playlist, the project, the shared view state,
// every transport and panel controller over the application's player, the remote control
// and, while shown, the key router; gives the playlist column its services; and runs the
// window's appearance (publishing and Primary/Backup hooks first, then the start-up wiring)
// and its teardown, in their fixed order, each step with its log line. Main thread.

#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/TransportControllers.h"
#include "mainwindow/control/WindowCommandHooks.h"
#include "mainwindow/playlist/PlaylistColumnServices.h"
#include "mainwindow/window/CurrentClipSupport.h"
#include "mainwindow/window/MountWatch.h"
#include "mainwindow/window/ProjectCommands.h"
#include "mainwindow/window/WindowControlHooks.h"
#include "mainwindow/window/WindowPanelControllers.h"
#include "model/PlaylistManager.h"
#include "model/ProjectManager.h"
#include "player/PreviewMetrics.h"

#include <QObject>
#include <QPointer>
#include <QUndoStack>

#include <memory>

class QWidget;

class OSCReceiver;  // the OSC layer lives outside the namespace
class OSCSender;

namespace orvelo {

class AppSettings;
class AudioMeterState;
class CloseKeyFilter;
class CountdownEngine;
class LTCReceiver;
class ProjectDialogPresenter;
class ProjectSettingsSync;
class ScreenProvider;
class SettingsNavigation;
class SyncDrift;
class SyncMedia;
class SyncEngine;
class SyncMirror;
class ShortcutSubscriptions;
class TerminationGate;
class TransportKeyRouter;
class WindowControl;
class TranscodeManager;
class UserDefaults;
class VideoPlayer;

// The playlist column's commands that the keys and the application's notifications reach;
// the column sets them when it is built. An unset one is skipped.
struct PlaylistColumnCommands {
    std::function<void()> removeSelected;
    std::function<void()> duplicateSelectedClip;
    std::function<void()> presentAddFilesPanel;
};

struct WindowServices {
    AppSettings& settings;
    UserDefaults& store;
    // The application's player; it outlives the window controller.
    VideoPlayer& player;
    ProjectServices projectServices;
    SyncEngine& syncEngine;
    SyncMirror& mirror;
    // Drift enforcement behind the mirror; it outlives the window controller.
    SyncDrift& drift;
    // The Backup's media: presence per clip and the row menu's copy.
    SyncMedia& media;
    SettingsNavigation& navigation;
    ProjectSettingsSync& settingsSync;
    LTCReceiver& ltcReceiver;
    OSCReceiver& oscReceiver;
    OSCSender& timecodeSender;
    OSCSender& statusSender;
    CountdownEngine& countdown;
    // This copy's instance number on the machine.
    qint64 syncInstance = 1;
    // The process-wide flag that hides the pointer over the external programme display.
    std::function<void(bool hide)> setHideCursorOnExternal;
    TerminationGate& gate;
    TranscodeManager& transcode;
    const ScreenProvider& screens;
    ProjectLaunchServices launch;
    // Asks the application to quit, through the quit confirmation.
    std::function<void()> requestQuit;
    // Once the window is shown: moves it off the covered displays (programme, countdown).
    std::function<void()> rescueMainWindow;
    // Opens or fronts the transcode window over this window's playlist and project, with
    // the row to tick when there is one.
    std::function<void(PlaylistManager& playlist, ProjectManager& project, const std::optional<QUuid>& preselect)>
        showTranscode;
    // The launch arguments' action besides the transcode window. Unset, its argument logs
    // that the window is not available.
    std::function<void()> showCountdownPreview;
    // The programme's audio levels, for the meters.
    AudioMeterState& audioMeters;
    // Opens the Settings window.
    std::function<void()> openSettings;
    // The application's debug log, for the timecode entry's conversions.
    DebugLogger debugLog;
};

class WindowController : public QObject {
    Q_OBJECT
public:
    WindowController(WindowServices services, ProjectDialogPresenter& dialogs, RelocationPresenter relocation,
                     QObject* parent = nullptr);
    ~WindowController() override;

    PlaylistViewState& state() { return state_; }
    PlaylistManager& playlist() { return playlist_; }
    ProjectManager& project() { return *project_; }
    VideoPlayer& player() { return services_.player; }
    PreviewMetrics& previewMetrics() { return previewMetrics_; }
    TransportControllers& transport() { return *transport_; }
    WindowPanelControllers& panelControllers() { return *panels_; }
    TransportContext transportContext();
    AudioMeterState& audioMeters() { return services_.audioMeters; }
    SyncEngine& syncEngine() { return services_.syncEngine; }
    SyncMirror& mirror() { return services_.mirror; }
    SyncMedia& media() { return services_.media; }
    SettingsNavigation& navigation() { return services_.navigation; }
    ProjectSettingsSync& settingsSync() { return services_.settingsSync; }
    LTCReceiver& ltcReceiver() { return services_.ltcReceiver; }
    const std::function<void()>& openSettings() const { return services_.openSettings; }
    void setColumnCommands(PlaylistColumnCommands commands) { columnCommands_ = std::move(commands); }
    // The handlers of the application's notifications for this window.
    ShortcutSubscriptions& shortcuts() { return *shortcuts_; }
    CurrentClipSupport& currentClip() { return *currentClip_; }
    ProjectCommands& projectCommands() { return *projectCommands_; }
    // The other window parts connect their pushes, receivers and timers here.
    WindowControlHooks& controlHooks() { return hooks_; }
    // The OSC commands, the senders, the engine pushes and the LTC triggers.
    WindowControl& control() { return *control_; }

    // What the playlist column works with, its transport members included.
    PlaylistColumnServices columnServices();

    // The window is shown: both appear actions, in order. The window is the one whose
    // Ctrl+W quits.
    void windowDidAppear(QWidget& window);
    // The window goes: both disappear actions, in order.
    void windowDidDisappear();
    bool isShown() const { return shown_; }

public slots:
    // The menu commands; they act only while the window is shown.
    void newProject();
    void openProject();
    void openRecentProject(const QUrl& projectFile);
    void saveProject();
    void saveProjectAs();
    void transcodeReloadCurrentClip();
    // The Tools menu's "Transcode…", and a row's, with the row ticked.
    void openTranscode();
    void showTranscode(const QUuid& itemID);
    // The screens changed: the programme display may be gone.
    void screensChanged();

private:
    void installKeyRouter();
    void buildControl();
    WindowCommandHooks commandHooks();
    void appearA();
    void appearB(QWidget& window);
    void installProviders();
    void installTerminationHandler();
    void installScreenObserver();
    void installCloseGate(QWidget& window);
    void scheduleLaunchArguments();
    void call(const std::function<void()>& hook) const;

    WindowServices services_;
    PlaylistViewState state_;
    QUndoStack undoStack_;
    PlaylistManager playlist_;
    std::unique_ptr<ProjectManager> project_;
    PreviewMetrics previewMetrics_;
    WindowControlHooks hooks_;
    std::unique_ptr<TransportControllers> transport_;
    std::unique_ptr<WindowPanelControllers> panels_;
    PlaylistColumnCommands columnCommands_;
    std::unique_ptr<ShortcutSubscriptions> shortcuts_;
    std::unique_ptr<WindowControl> control_;
    std::unique_ptr<TransportKeyRouter> keyRouter_;
    QPointer<QWidget> shownWindow_;
    std::unique_ptr<CurrentClipSupport> currentClip_;
    std::unique_ptr<ProjectCommands> projectCommands_;
    MountWatch mountWatch_;
    QPointer<CloseKeyFilter> closeKeyFilter_;
    QMetaObject::Connection willTerminateObserver_;
    bool screenObserverInstalled_ = false;
    bool shown_ = false;
};

}  // namespace orvelo
