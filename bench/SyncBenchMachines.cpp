/*
 * Builds a sync engine on its own temporary store and turns the main thread's event loop while two
 * such engines pair over loopback. Discovery is stubbed out, so a machine is reached only by the
 * address and port handed to beginPairing.
 */
#include "SyncBenchMachines.h"

#include "sync/discovery/SyncDiscovery.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace orvelo::bench {

namespace {

// No discovery: the machines find each other by address.
class NoDiscovery final : public SyncDiscovery {
public:
    void setCallbacks(Callbacks) override {}
    void advertise(const QString&, quint16, const std::vector<std::pair<QString, QString>>&, const QString&) override {}
    void stopAdvertising() override {}
    void startBrowsing(const QString&) override {}
    void stopBrowsing() override {}
    bool isBrowsing() const override { return false; }
};

}  // namespace

SyncBenchMachine::SyncBenchMachine(const QString& name, quint16 fixedPort)
    : defaults(folder.filePath(QStringLiteral("defaults.json"))), store(defaults, folder.path(), 1) {
    SyncEngine::MainThreadHooks hooks;
    // The engine gets a bare pointer; presenter is declared before engine, so it is destroyed
    // after it.
    hooks.presenter = &presenter;
    engine.start(SyncEngine::LinkServices{store, [] { return std::make_unique<NoDiscovery>(); }, name,
                                          QStringLiteral("320"), QStringLiteral("bench"), fixedPort, nullptr, nullptr},
                 std::move(hooks));
    engine.configure(true, {});
}

// The condition is tested before the deadline, so one that already holds succeeds even with a
// limit of 0 seconds. Events are handled for about 5 ms at most between tests.
bool waitUntil(const std::function<bool()>& condition, int seconds) {
    const QDeadlineTimer deadline(std::chrono::seconds{seconds});
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

bool pair(SyncBenchMachine& primary, SyncBenchMachine& backup) {
    // The port reads 0 until the Backup's listener is bound, and there is nothing to dial before
    // then.
    if (!waitUntil([&] { return backup.engine.localPort() != 0; })) return false;
    primary.engine.beginPairing(QStringLiteral("127.0.0.1"), backup.engine.localPort());
    return waitUntil([&] {
        return primary.engine.linkState() == SyncLinkState::connected &&
               backup.engine.linkState() == SyncLinkState::connected;
    });
}

}  // namespace orvelo::bench
