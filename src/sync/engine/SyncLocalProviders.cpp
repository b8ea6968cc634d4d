/*
 * Keeps one replaceable callback per fact about this machine and per link event, and calls it on
 * the thread that asks. Setters go through install and the getters through callOr, which share
 * mutex_, so a getter sees either the old provider or the new one, whole. The message and event
 * hooks follow the same pattern under hookMutex_. No result is cached: each read runs the provider
 * again.
 */
#include "sync/engine/SyncLocalProviders.h"

namespace orvelo {
namespace {

// Calls the provider under the lock, or gives the fallback when none is installed.
template <typename Provider, typename Fallback, typename... Args>
auto callOr(std::mutex& mutex, const Provider& provider, Fallback fallback, Args&&... args) -> decltype(fallback()) {
    // The lock is held for the whole call, so a slow provider delays every other getter and
    // setter. The mutex is not recursive: a provider must not call a getter or a provider setter
    // of the same holder.
    std::lock_guard lock(mutex);
    if (!provider) return fallback();
    return provider(std::forward<Args>(args)...);
}

template <typename Provider>
void install(std::mutex& mutex, Provider& slot, Provider provider) {
    // Waits for a running call to end, so once a setter returns the replaced function is no longer
    // running and is not called again. Installing an empty function brings the fallback back.
    std::lock_guard lock(mutex);
    slot = std::move(provider);
}

}  // namespace

void SyncLocalProviders::setOutputKind(TextProvider provider) { install(mutex_, outputKind_, std::move(provider)); }
QString SyncLocalProviders::outputKind() const {
    return callOr(mutex_, outputKind_, [] { return QStringLiteral("none"); });
}

void SyncLocalProviders::setIsPlaying(FlagProvider provider) { install(mutex_, isPlaying_, std::move(provider)); }
bool SyncLocalProviders::isPlaying() const {
    return callOr(mutex_, isPlaying_, [] { return false; });
}

void SyncLocalProviders::setGenlock(TextProvider provider) { install(mutex_, genlock_, std::move(provider)); }
QString SyncLocalProviders::genlock() const {
    return callOr(mutex_, genlock_, [] { return QStringLiteral("n/a"); });
}

void SyncLocalProviders::setProjectRev(std::function<std::optional<qint64>()> provider) {
    install(mutex_, projectRev_, std::move(provider));
}
std::optional<qint64> SyncLocalProviders::projectRev() const {
    return callOr(mutex_, projectRev_, [] { return std::optional<qint64>(); });
}

void SyncLocalProviders::setOutputSnapshot(SnapshotProvider provider) {
    install(mutex_, outputSnapshot_, std::move(provider));
}
std::optional<SyncMessage::OutputSettingsSnapshot> SyncLocalProviders::outputSnapshot(const QString& kind) const {
    // The fallback sets the return type, so the plain snapshot a provider returns is wrapped in an
    // optional here. An empty result therefore means that no provider is installed.
    return callOr(
        mutex_, outputSnapshot_, [] { return std::optional<SyncMessage::OutputSettingsSnapshot>(); }, kind);
}

void SyncLocalProviders::setBackupDelaySec(std::function<double()> provider) {
    install(mutex_, backupDelaySec_, std::move(provider));
}
double SyncLocalProviders::backupDelaySec() const {
    return callOr(mutex_, backupDelaySec_, [] { return 0.0; });
}

void SyncLocalProviders::setMirroring(FlagProvider provider) { install(mutex_, mirroring_, std::move(provider)); }
bool SyncLocalProviders::mirroring() const {
    return callOr(mutex_, mirroring_, [] { return false; });
}

void SyncLocalProviders::setSettingsWireStatus(std::function<SettingsWireStatus()> provider) {
    install(mutex_, settingsWireStatus_, std::move(provider));
}
SettingsWireStatus SyncLocalProviders::settingsWireStatus() const {
    return callOr(mutex_, settingsWireStatus_, [] { return SettingsWireStatus{}; });
}

void SyncLocalProviders::setClockPort(std::function<quint16()> provider) {
    install(mutex_, clockPort_, std::move(provider));
}
quint16 SyncLocalProviders::clockPort() const {
    return callOr(mutex_, clockPort_, [] { return quint16{0}; });
}

void SyncLocalProviders::setClockHealthy(FlagProvider provider) { install(mutex_, clockHealthy_, std::move(provider)); }
bool SyncLocalProviders::clockHealthy() const {
    return callOr(mutex_, clockHealthy_, [] { return false; });
}

void SyncLocalProviders::setOnMessage(MessageHook hook) { install(hookMutex_, onMessage_, std::move(hook)); }
bool SyncLocalProviders::deliver(const SyncMessage& message) const {
    // The hook runs under this lock, so it must not install a hook or call deliver, connected or
    // lost on the same holder. It may read providers, which use the other mutex.
    std::lock_guard lock(hookMutex_);
    if (!onMessage_) return false;
    onMessage_(message);
    return true;
}

void SyncLocalProviders::setOnConnected(EventHook hook) { install(hookMutex_, onConnected_, std::move(hook)); }
void SyncLocalProviders::connected() const {
    // An event raised while no hook is installed is not kept for one installed later.
    std::lock_guard lock(hookMutex_);
    if (onConnected_) onConnected_();
}

void SyncLocalProviders::setOnLost(EventHook hook) { install(hookMutex_, onLost_, std::move(hook)); }
void SyncLocalProviders::lost() const {
    std::lock_guard lock(hookMutex_);
    if (onLost_) onLost_();
}

}  // namespace orvelo
