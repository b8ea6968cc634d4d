#include "app/AppServices.h"

#include "app/AppNotifier.h"
#include "app/EngineHooks.h"
#include "app/PersistenceController.h"
#include "app/PlayoutActivity.h"
#include "app/RecentProjectsStore.h"
#include "app/SleepPreventer.h"
#include "mainwindow/TerminationGate.h"
#include "core/UserDefaults.h"
#include "model/ProjectManager.h"
#include "countdown/CountdownSurfaceCoordinator.h"
#include "remote/LTCReceiver.h"
#include "settings/AppSettings.h"
#include "settings/ProjectSettingsSync.h"
#include "settings/SettingsRegistry.h"
#include "settings/SettingsNavigation.h"
#include "sync/SyncEngine.h"
#include "sync/SyncSandbox.h"

#include <QStandardPaths>

namespace orvelo {

AppServices AppServices::shared() {
    return AppServices{
        UserDefaults::standard(),
        AppSettings::shared(),
        AppNotifier::shared(),
        TerminationGate::shared(),
        SyncEngine::shared(),
        ProjectSettingsSync::shared(),
        SleepPreventer::shared(),
        PlayoutActivity::shared(),
        EngineHooks::shared(),
        CountdownSurfaceCoordinator::shared(),
        LTCReceiver::shared(),
        SettingsNavigation::shared(),
        [] () -> PersistenceController& { return PersistenceController::shared(); },
        [] () -> RecentProjectsStore& { return RecentProjectsStore::shared(); },
        SyncSandbox::instance(),
    };
}

ProjectServices applicationProjectServices() {
    ProjectServices services;
    services.registry = &SettingsRegistry::shared();
    services.settingsSync = &ProjectSettingsSync::shared();
    services.settings = &AppSettings::shared();
    services.isPairedBackup = [] { return SyncEngine::shared().isPairedBackup(); };
    services.documentsFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return services;
}

}  // namespace orvelo
