#include "app/BrennascopeApp.h"

#include "app/AboutPanel.h"
#include "app/AppMenus.h"
#include "app/AppNotifier.h"
#include "app/BuildInfo.h"
#include "app/EngineHooks.h"
#include "app/OutputBringUp.h"
#include "app/PlayoutActivity.h"
#include "app/RecentProjectsStore.h"
#include "app/SleepPreventer.h"
#include "app/SyncProviders.h"
#include "app/UpdateChecker.h"
#include "core/AppTime.h"
#include "core/UserDefaults.h"
#include "countdown/CountdownSurfaceCoordinator.h"
#include "log/Log.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/TerminationGate.h"
#include "player/ExternalDisplayBackend.h"
#include "player/VideoPlayer.h"
#include "remote/LTCMonitorWindowController.h"
#include "remote/LTCReceiver.h"
#include "remote/osc/OSCReceiver.h"
#include "settings/AppSettings.h"
#include "settings/ProjectSettingsSync.h"
#include "settings/SettingsNavigation.h"
#include "settingsui/OSCLogWindowController.h"
#include "settingsui/SettingsView.h"
#include "sync/SyncEngine.h"
#include "tools/SystemStatsWindowController.h"
#include "ui/GlobalFocusDismisser.h"
#include "ui/ScreenProvider.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QDateTime>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>

#include <chrono>
#include <cstdlib>

namespace orvelo {
namespace {
constexpr std::chrono::milliseconds kFirstUpdateCheckDelay{3000};
}

void setPlayoutEnvironment() {
    setenv("VK_DISABLE_LOGGING", "1", 1);
    setenv("VK_SUPPRESS_WARNINGS", "1", 1);
}

BrennascopeApp::BrennascopeApp(AppServices services)
    : services_(std::move(services)), mainWindowRescue_(services_.settings, screens_),
      appDelegate_(services_.terminationGate, services_.notifier, services_.engineHooks) {
    startUp();
}

BrennascopeApp::~BrennascopeApp() {
    appScheduler().cancel(firstUpdateCheck_);
    delete settingsWindow_;
}

void BrennascopeApp::startUp() {
    persistenceController_ = &services_.persistence();

    UpdateChecker::forgetLastCheckTime(services_.store);
    updaterController_ =
        std::make_unique<UpdateChecker>(services_.store, services_.versionDisplay, kOrveloVersion, kOrveloBuild);
    QObject::connect(updaterController_.get(), &UpdateChecker::checkFinished, updaterController_.get(),
                     [this](const UpdateCheckResult& result) { presentUpdateResult(result); });

    recentProjects_ = &services_.recentProjects();

    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        applyDarkAppearance(*application);
    GlobalFocusDismisser::install();

    log::line("APP INIT",
              "Brennascope Started at " +
                  QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000")).toStdString());

    services_.settings.setMainWindowRescue([this] {
        if (const auto programScreen = mainWindowRescue_.programOutputScreen())
            mainWindowRescue_.evictMainWindow(*programScreen);
    });
    installSyncProviders(services_.syncEngine, services_.settings, services_.engineHooks);
    player::installExternalDisplayWindows(
        [](const QScreen& screen) { return stableDisplayNumber(screen.name(), screen.serialNumber()); });

    const int instance = services_.instance;
    if (instance > 1)
        log::line("SYNC-SANDBOX",
                  QStringLiteral("instance %1: preview-only (no device output, no OSC RX, no countdown surfaces)")
                      .arg(instance)
                      .toStdString());

    services_.syncEngine.configure(services_.settings.syncEnabled.value(), services_.settings.syncInterface.value());

    QObject::connect(&services_.notifier, &AppNotifier::orveloRemoteUpdateCheck, updaterController_.get(),
                     &UpdateChecker::checkForUpdates);

    services_.sleepPreventer.start();
    services_.playoutActivity.begin();
    services_.engineHooks.setHideCursorOnExternal(services_.settings.hideCursorOnExternal.value());
    QObject::connect(&services_.settings.hideCursorOnExternal, &SettingBase::changed, [this] {
        services_.engineHooks.setHideCursorOnExternal(services_.settings.hideCursorOnExternal.value());
    });

    if (instance < 2) {
        services_.countdown.start();
        services_.ltcReceiver.start();
    }

    SyncEngine& syncEngine = services_.syncEngine;
    services_.settingsSync.setPairedBackupCheck([&syncEngine] { return syncEngine.isPairedBackup(); });
    services_.settingsSync.start();

    updaterController_->setAutomaticallyChecksForUpdates(true);
    firstUpdateCheck_ = appScheduler().schedule(
        kFirstUpdateCheckDelay, [updater = updaterController_.get()] { updater->checkForUpdatesInBackground(); });
}

void BrennascopeApp::buildMainWindow() {
    videoPlayer_ = std::make_unique<VideoPlayer>(services_.playerServices());
    mainWindow_ = std::make_unique<MainWindow>(services_.settings, services_.terminationGate);
    menus_ = new AppMenus(*mainWindow_->menuBar(), services_.notifier, *recentProjects_, services_.store,
                          MenuCommands{
                              [this] { showAboutPanel(mainWindow_.get()); },
                              [this] { updaterController_->checkForUpdates(); },
                              [this] { showSettingsWindow(); },
                              [this] { showGuide(); },
                              [] { AppDelegate::terminate(); },
                              [this] { services_.systemStats.show(); },
                              [this] { services_.ltcMonitor.show(); },
                          });
}

void BrennascopeApp::showMainWindow() {
    mainWindow_->show();
    mainWindow_->raise();
    mainWindow_->activateWindow();
    // The stored output comes up once, as the window first appears.
    if (!outputEngaged_) {
        outputEngaged_ = true;
        engageOutputAtLaunch(*videoPlayer_, services_.settings);
    }
}

void BrennascopeApp::showSettingsWindow() {
    if (!settingsWindow_) {
        settingsWindow_ =
            new SettingsView(services_.settingsNavigation, services_.settings,
                             {OSCReceiver::shared(), services_.ltcReceiver, OSCLogWindowController::shared()});
        settingsWindow_->setWindowTitle(QStringLiteral("ORVELO Settings"));
    }
    settingsWindow_->show();
    settingsWindow_->raise();
    settingsWindow_->activateWindow();
}

SettingsView* BrennascopeApp::settingsWindow() const { return settingsWindow_; }

void BrennascopeApp::showGuide() {
    // The sub-tab first: an open Settings window takes the request as soon as the tab is set.
    services_.settingsNavigation.setRequestedHelpSubTab(HelpSubTab::guide);
    services_.settingsNavigation.setRequestedTab(SettingsTab::help);
    showSettingsWindow();
}

void BrennascopeApp::openDocuments(const QList<QUrl>& documents) {
    appDelegate_.openDocuments(documents);
    if (mainWindow_ && mainWindow_->isVisible()) showMainWindow();
}

bool BrennascopeApp::reviewMode() const { return services_.store.boolValue(AppMenus::reviewModeKey()); }

void BrennascopeApp::presentUpdateResult(const UpdateCheckResult& result) {
    if (!result.userInitiated) return;
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Check for Updates"), result.message,
                                QMessageBox::Ok, mainWindow_.get());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    if (result.downloadPage.isValid())
        box->setInformativeText(QStringLiteral("Download: ") + result.downloadPage.toString());
    box->open();
}

}  // namespace orvelo
