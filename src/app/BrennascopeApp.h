#pragma once

// The application object: runs the start-up sequence once, in its fixed order, then
// builds the main window with its menus, the player and the window's controller, which
// wires itself (the output included) when the window first appears; the Settings window
// is built on first request.

#include "app/AppDelegate.h"
#include "app/AppServices.h"
#include "app/MainWindowRescue.h"
#include "app/OutputScreenPublisher.h"
#include "app/PairingConfirmationDialog.h"
#include "core/AppTime.h"
#include "tools/transcode/TranscodeManager.h"
#include "tools/transcode/TranscodeWindowController.h"
#include "ui/ScreenProvider.h"

#include <QList>
#include <QPointer>
#include <QUrl>

#include <memory>

namespace orvelo {

class AppMenus;
class CountdownWindows;
class MainWindow;
class PersistenceController;
class RecentProjectsStore;
class SettingsView;
class UpdateChecker;
class VideoPlayer;
class WindowController;
class ProjectDialogPresenter;
struct UpdateCheckResult;

// Environment of the process that outside libraries read at launch. Called first in
// main(), before any thread exists: setting the environment is not thread-safe.
void setPlayoutEnvironment();

// The design's name for the application object: here it runs the start-up sequence and
// builds the main window; there are no "scenes" on Linux.
class BrennascopeApp {
public:
    explicit BrennascopeApp(AppServices services);
    ~BrennascopeApp();
    BrennascopeApp(const BrennascopeApp&) = delete;
    BrennascopeApp& operator=(const BrennascopeApp&) = delete;

    // The main window with its menus; shown by showMainWindow().
    void buildMainWindow();
    void showMainWindow();
    MainWindow* mainWindow() const { return mainWindow_.get(); }
    // The one player, made with the main window.
    VideoPlayer* videoPlayer() const { return videoPlayer_.get(); }
    // The window's playlist, project and transport.
    WindowController* windowController() const { return windowController_.get(); }
    AppMenus* menus() const { return menus_; }

    // Opens or fronts the Settings window.
    void showSettingsWindow();
    SettingsView* settingsWindow() const;
    // Opens Settings on the Help tab's guide.
    void showGuide();

    // Files given on the command line or by a later launch.
    void openDocuments(const QList<QUrl>& documents);

    AppDelegate& appDelegate() { return appDelegate_; }
    UpdateChecker& updater() const { return *updaterController_; }
    bool reviewMode() const;

private:
    void startUp();
    void presentUpdateResult(const UpdateCheckResult& result);
    void presentSettingsFileNotice();
    void buildWindowController();
    void rescueMainWindow();
    void installPlayingProvider();

    AppServices services_;
    QtScreenProvider screens_;
    OutputScreenPublisher outputScreens_{screens_};
    MainWindowRescue mainWindowRescue_;
    AppDelegate appDelegate_;
    // The floating and preview countdown windows; the engine they show is a service.
    std::unique_ptr<CountdownWindows> countdownWindows_;
    // The operator's say when a peer asks to pair; over the main window once it exists.
    PairingConfirmationDialog pairingDialog_;
    PersistenceController* persistenceController_ = nullptr;
    std::unique_ptr<UpdateChecker> updaterController_;
    RecentProjectsStore* recentProjects_ = nullptr;
    TranscodeManager transcode_;
    // Lists the main window's playlist: it goes before the window's controller.
    TranscodeWindowController transcodeWindow_{transcode_, services_.settings};
    // Destroyed window first, then its controller, then the player they both use.
    std::unique_ptr<VideoPlayer> videoPlayer_;
    std::unique_ptr<ProjectDialogPresenter> ownProjectDialogs_;
    std::unique_ptr<WindowController> windowController_;
    bool windowAppeared_ = false;
    std::unique_ptr<MainWindow> mainWindow_;
    AppMenus* menus_ = nullptr;
    QPointer<SettingsView> settingsWindow_;
    Scheduler::TaskId firstUpdateCheck_ = 0;
};

}  // namespace orvelo
