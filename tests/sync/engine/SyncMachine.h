#pragma once

// One machine of a sync test: a started engine on the test's thread, with a time of its own
// that the test steps, its own pairing file and user defaults, scripted discovery, an
// operator who answers when told to, and a record of everything the engine told its owners.
// Machines talk over real sockets on loopback.

#include "ManualTime.h"
#include "ScriptedDiscovery.h"
#include "core/UserDefaults.h"
#include "sync/SyncEngine.h"
#include "sync/pairing/SyncPairingStore.h"

#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace orvelo::test {

class AnsweringOperator final : public SyncPairingPresenter {
public:
    void ask(const SyncPairingQuestion& question, Answer answer) override;
    void withdraw() override;
    // Answers the open question; false when none is open.
    bool answer(bool accepted);
    bool isAsked() const { return static_cast<bool>(pending_); }

    std::vector<SyncPairingQuestion> questions;
    int withdrawals = 0;

private:
    Answer pending_;
};

class SyncMachine {
public:
    // fixedPort 0: the listener takes any free port.
    explicit SyncMachine(const QString& name, quint16 fixedPort = 0);
    ~SyncMachine();

    void enable(const QString& interfaceName = {});
    // Moves this machine's time on in small steps, letting the sockets work between them.
    void advance(std::chrono::milliseconds step);
    // Asks the other machine to pair by its address until its operator has the question;
    // switches either link on first if it is off.
    bool askToPair(SyncMachine& backup);
    // Pairs this machine (which becomes the Primary) with the other, both operators agreeing.
    void pairWith(SyncMachine& backup);
    // Switches this machine's link off and waits until its connected peer has lost it.
    bool goOffline(SyncMachine& peer);
    // The host and port of this machine's listener on loopback.
    quint16 port() const { return engine.localPort(); }

    const QString name;
    ManualTime time;
    QTemporaryDir folder;
    UserDefaults defaults;
    SyncPairingStore store;
    std::shared_ptr<DiscoveryLog> discovery = std::make_shared<DiscoveryLog>();
    AnsweringOperator presenter;

    int connectedCalls = 0;
    int lostCalls = 0;
    int pairingEstablishedCalls = 0;
    int forgetPairingCalls = 0;
    int clockTargetRefreshes = 0;
    std::vector<SyncMessage> delivered;
    double backupDelaySec = 0;
    QString outputKind = QStringLiteral("aja");
    QString genlock = QStringLiteral("locked");

    SyncEngine engine;
};

// A TCP port on loopback that nothing listens on just now, for a machine that must keep its
// port across a restart.
quint16 freeTcpPort();
// Lets the event loop run until the condition holds or a generous real-time limit passes.
bool waitUntil(const std::function<bool()>& condition);
// Runs the event loop briefly so queued work and arrived bytes are handled.
void settle();
// Moves both machines' time on together, in small steps.
void advanceBoth(SyncMachine& a, SyncMachine& b, std::chrono::milliseconds step);

}  // namespace orvelo::test
