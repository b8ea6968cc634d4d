#pragma once

// The main window's integration: it owns the playlist, the project, the shared view state
// and every transport controller over the application's player; gives the playlist column
// its services; and runs the window's appearance (publishing and Primary/Backup hooks
// first, then the start-up wiring) and its teardown, in their fixed order, each step with
// its log line. Main thread.

#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/TransportControllers.h"
#include "mainwindow/playlist/PlaylistColumnServices.h"
#include "mainwindow/window/CurrentClipSupport.h"
#include "mainwindow/window/MountWatch.h"
#include "mainwindow/window/ProjectCommands.h"
#include "mainwindow/window/WindowControlHooks.h"
#include "model/PlaylistManager.h"
#include "model/ProjectManager.h"
#include "player/PreviewMetrics.h"

#include <QObject>
#include <QPointer>
#include <QUndoStack>

#include <memory>

class QWidget;

class OSCReceiver;  // the OSC layer lives outside the namespace

namespace orvelo {

class AppSettings;
class CloseKeyFilter;
class LTCReceiver;
class ProjectDialogPresenter;
class ProjectSettingsSync;
class ScreenProvider;
class SettingsNavigation;
class SyncEngine;
class SyncMirror;
class TerminationGate;
class TranscodeManager;
class UserDefaults;
class VideoPlayer;

struct WindowServices {
    AppSettings& settings;
    UserDefaults& store;
    // The application's player; it outlives the window controller.
    VideoPlayer& player;
    ProjectServices projectServices;
    SyncEngine& syncEngine;
    SyncMirror& mirror;
    SettingsNavigation& navigation;
    ProjectSettingsSync& settingsSync;
    LTCReceiver& ltcReceiver;
    OSCReceiver& oscReceiver;
    TerminationGate& gate;
    TranscodeManager& transcode;
    const ScreenProvider& screens;
    ProjectLaunchServices launch;
    // Asks the application to quit, through the quit confirmation.
    std::function<void()> requestQuit;
    // Moves the main window off the programme screen.
    std::function<void()> rescueMainWindow;
    // The launch arguments' actions.
    std::function<void()> openTranscode;
    std::function<void()> showCountdownPreview;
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
    CurrentClipSupport& currentClip() { return *currentClip_; }
    ProjectCommands& projectCommands() { return *projectCommands_; }
    // The other window parts connect their pushes, receivers and timers here.
    WindowControlHooks& controlHooks() { return hooks_; }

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
    // The screens changed: the programme display may be gone.
    void screensChanged();

private:
    TransportContext transportContext();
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
    std::unique_ptr<CurrentClipSupport> currentClip_;
    std::unique_ptr<ProjectCommands> projectCommands_;
    MountWatch mountWatch_;
    QPointer<CloseKeyFilter> closeKeyFilter_;
    QMetaObject::Connection willTerminateObserver_;
    bool screenObserverInstalled_ = false;
    bool shown_ = false;
};

}  // namespace orvelo
