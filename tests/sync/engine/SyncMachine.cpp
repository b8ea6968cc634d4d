/*
 * Drives a complete sync engine inside a test, with a scripted operator, scripted discovery and a
 * clock that is moved by hand. The constructor registers the providers and starts the engine,
 * enable brings the link up, and the pairing helpers carry two machines through question and
 * answer. Results arrive through the Qt event loop, so helpers pump events with waitUntil or
 * settle on the test's thread.
 */
#include "SyncMachine.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpServer>

namespace orvelo::test {
namespace {
// Upper bound for one clock move, so timers due at different moments fire in turn and not all in
// one jump.
constexpr auto kSmallStep = std::chrono::milliseconds(50);
}

void AnsweringOperator::ask(const SyncPairingQuestion& question, Answer answer) {
    questions.push_back(question);
    pending_ = std::move(answer);
}

// Drops the callback without calling it, so a later answer returns false.
void AnsweringOperator::withdraw() {
    ++withdrawals;
    pending_ = {};
}

// The callback is taken out of pending_ before it runs, so it is called at most once and may
// itself lead to a new question.
bool AnsweringOperator::answer(bool accepted) {
    if (!pending_) return false;
    std::exchange(pending_, {})(accepted);
    return true;
}

// The callbacks capture this, so a machine must stay at one address for its lifetime.
SyncMachine::SyncMachine(const QString& machineName, quint16 fixedPort)
    : name(machineName), defaults(folder.filePath(QStringLiteral("defaults.json"))), store(defaults, folder.path(), 1) {
    SyncLocalProviders& providers = engine.providers();
    providers.setOutputKind([this] { return outputKind; });
    providers.setGenlock([this] { return genlock; });
    providers.setBackupDelaySec([this] { return backupDelaySec; });
    providers.setOnMessage([this](const SyncMessage& message) { delivered.push_back(message); });
    providers.setOnConnected([this] { ++connectedCalls; });
    providers.setOnLost([this] { ++lostCalls; });
    engine.start(
        SyncEngine::LinkServices{
            store,
            [log = discovery] { return std::make_unique<ScriptedDiscovery>(log); },
            name,
            QStringLiteral("320"),
            QStringLiteral("1.0"),
            fixedPort,
            &time,
            &time,
        },
        SyncEngine::MainThreadHooks{
            &presenter,
            [this] { ++pairingEstablishedCalls; },
            [this] { ++clockTargetRefreshes; },
            [this] { ++forgetPairingCalls; },
            [this] { return backupDelaySec; },
            [this](double seconds) { backupDelaySec = seconds; },
            [] { return false; },
        });
}

// Settling after the stop delivers queued events while the members they use still exist.
SyncMachine::~SyncMachine() {
    engine.stop();
    settle();
}

void SyncMachine::enable(const QString& interfaceName) {
    // Every start of the link advertises it anew.
    const size_t advertised = discovery->advertisedTxt.size();
    engine.configure(true, interfaceName);
    // On a restart, the old state and port could satisfy the next wait too early; a fresh
    // advertisement rules that out.
    waitUntil([&] { return discovery->advertisedTxt.size() > advertised; });
    waitUntil([this] { return engine.linkState() != SyncLinkState::disabled && engine.localPort() != 0; });
}

// A step of 120 ms is played as 50, 50 and 20, with events delivered after each.
void SyncMachine::advance(std::chrono::milliseconds step) {
    for (auto done = std::chrono::milliseconds(0); done < step; done += kSmallStep) {
        time.advance(std::min(kSmallStep, step - done));
        settle();
    }
}

bool SyncMachine::askToPair(SyncMachine& backup) {
    if (engine.linkState() == SyncLinkState::disabled) enable();
    if (backup.engine.linkState() == SyncLinkState::disabled) backup.enable();
    engine.beginPairing(QStringLiteral("127.0.0.1"), backup.port());
    return waitUntil([&] { return backup.presenter.isAsked(); });
}

// Returns nothing, so a failed pairing shows only in the caller's later checks.
void SyncMachine::pairWith(SyncMachine& backup) {
    askToPair(backup);
    backup.presenter.answer(true);
    waitUntil([&] {
        return engine.linkState() == SyncLinkState::connected && backup.engine.linkState() == SyncLinkState::connected;
    });
}

bool SyncMachine::goOffline(SyncMachine& peer) {
    engine.configure(false, {});
    return waitUntil([&] { return peer.engine.linkState() == SyncLinkState::lost; });
}

// Port 0 lets the system choose; the probe releases the port when it is destroyed on return.
quint16 freeTcpPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::AnyIPv4, 0);
    return probe.serverPort();
}

// The ten seconds are real time, independent of the machines' clocks.
bool waitUntil(const std::function<bool()>& condition) {
    const QDeadlineTimer deadline(std::chrono::seconds(10));
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void settle() {
    for (int round = 0; round < 5; ++round) QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
}

// Both clocks move before events run, so neither machine gets a whole step ahead of the other.
void advanceBoth(SyncMachine& a, SyncMachine& b, std::chrono::milliseconds step) {
    for (auto done = std::chrono::milliseconds(0); done < step; done += kSmallStep) {
        const auto piece = std::min(kSmallStep, step - done);
        a.time.advance(piece);
        b.time.advance(piece);
        settle();
    }
}

}  // namespace orvelo::test
