#include "app/AppServices.h"

#include "app/AppNotifier.h"
#include "app/EngineHooks.h"
#include "app/PersistenceController.h"
#include "app/PlayoutActivity.h"
#include "app/RecentProjectsStore.h"
#include "app/SleepPreventer.h"
#include "app/TerminationGate.h"
#include "core/UserDefaults.h"
#include "countdown/CountdownSurfaceCoordinator.h"
#include "remote/LTCReceiver.h"
#include "settings/AppSettings.h"
#include "settings/ProjectSettingsSync.h"
#include "settingsui/SettingsNavigation.h"
#include "sync/SyncEngine.h"
#include "sync/SyncSandbox.h"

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

}  // namespace orvelo
