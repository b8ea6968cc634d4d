/*
 * Recomputes the mirror lock from its sources whenever one signals a change, and passes the result
 * to the view's callback.
 */
#include "mainwindow/MirrorLockWatch.h"

#include "settings/AppSettings.h"
#include "sync/MirrorLock.h"
#include "sync/SyncEngine.h"
#include "sync/SyncMirror.h"

namespace orvelo {

void watchMirrorLock(QObject* context, AppSettings& settings, SyncEngine& engine, SyncMirror& mirror,
                     std::function<void(bool locked)> apply) {
    // Captures the sources by reference, so they must outlive the connections. The callback also
    // runs when the answer is unchanged, so it must tolerate repeats.
    auto refresh = [&settings, &engine, &mirror, apply = std::move(apply)] {
        apply(isMirrorLocked(settings.syncEnabled.value(), engine, mirror));
    };
    QObject::connect(&settings.syncEnabled, &SettingBase::changed, context, refresh);
    QObject::connect(&engine, &SyncEngine::pairingChanged, context, refresh);
    QObject::connect(&engine, &SyncEngine::linkStateChanged, context, refresh);
    QObject::connect(&mirror, &SyncMirror::localControlChanged, context, refresh);
    refresh();
}

}  // namespace orvelo
