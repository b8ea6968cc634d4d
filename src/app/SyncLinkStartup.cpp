/*
 * Supplies the callbacks that tie the Primary/Backup link to the rest of the application.
 * syncLinkStarter() gives the engine what it needs to start, syncLinkHooks() routes its news to
 * the mirror, settings and clock, and installSyncStateProviders() lets it ask for local state.
 * Most callbacks hold references to those objects, which must therefore outlive their use by the
 * engine.
 */
#include "app/SyncLinkStartup.h"

#include "app/BuildInfo.h"
#include "settings/AppSettings.h"
#include "settings/ProjectSettingsSync.h"
#include "sync/SyncClock.h"
#include "sync/SyncMirror.h"
#include "sync/SyncSandbox.h"
#include "sync/discovery/AvahiSyncDiscovery.h"
#include "sync/engine/SyncLinkRules.h"
#include "sync/pairing/SyncPairingStore.h"
#include "sync/parity/OutputSnapshotSource.h"

#include <QSysInfo>

#include <atomic>
#include <memory>

namespace orvelo {

SyncLinkStarter syncLinkStarter(SyncPairingStore& store) {
    // The returned function keeps only a reference to the store. Discovery is passed as a factory,
    // so no Avahi object exists until the engine calls it.
    return [&store](SyncEngine& engine, SyncEngine::MainThreadHooks hooks) {
        engine.start(
            SyncEngine::LinkServices{
                store,
                [] { return std::make_unique<AvahiSyncDiscovery>(); },
                SyncLinkRules::advertisedName(QSysInfo::machineHostName(), SyncSandbox::suffix()),
                SyncEngine::localBundleVersion(),
                kOrveloVersion,
                SyncLinkRules::kFixedPort,
                nullptr,
                nullptr,
            },
            std::move(hooks));
    };
}

SyncEngine::MainThreadHooks syncLinkHooks(const SyncLinkNeighbours& neighbours, SyncPairingPresenter& presenter) {
    SyncEngine::MainThreadHooks hooks;
    hooks.presenter = &presenter;
    // The capture binds the mirror itself, not the neighbours struct, so the struct may be a
    // temporary that ends after this call. The captures below follow the same pattern.
    hooks.pairingEstablished = [&mirror = neighbours.mirror] { mirror.pairingEstablished(); };
    hooks.refreshClockTarget = [&mirror = neighbours.mirror] { mirror.refreshClockTarget(); };
    hooks.forgetPairingSettings = [&settingsSync = neighbours.settingsSync] { settingsSync.forgetPairing(); };
    hooks.backupDelaySec = [&settings = neighbours.settings] { return settings.syncBackupDelaySec.value(); };
    hooks.setBackupDelaySec = [&settings = neighbours.settings](double seconds) {
        settings.syncBackupDelaySec.set(seconds);
    };
    hooks.clockHealthy = [&clock = neighbours.clock] { return clock.healthy(); };
    return hooks;
}

void installSyncStateProviders(SyncEngine& engine, const SyncLinkNeighbours& neighbours) {
    SyncLocalProviders& providers = engine.providers();
    providers.setSettingsWireStatus([&settingsSync = neighbours.settingsSync] { return settingsSync.statusForWire(); });
    providers.setOutputSnapshot(
        [&source = neighbours.outputSnapshots](const QString& kind) { return source.snapshot(kind); });
    // The mirror lives on the main thread: the link reads a copy of its follow state.
    auto following = std::make_shared<std::atomic<bool>>(!neighbours.mirror.localControl());
    // The flag is the inverse of localControl(): taking local control stores false. With the
    // engine as context, the connection ends when either object is destroyed.
    QObject::connect(&neighbours.mirror, &SyncMirror::localControlChanged, &engine,
                     [following, &mirror = neighbours.mirror] { *following = !mirror.localControl(); });
    // Captures the shared flag and not the mirror, so a read needs no lock and the flag lives as
    // long as either lambda.
    providers.setMirroring([following] { return following->load(); });
}

}  // namespace orvelo
