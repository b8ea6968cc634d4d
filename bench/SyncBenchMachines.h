#pragma once

// Two sync engines for a benchmark, each on its own link thread with the machine's clock as
// the application runs them, finding each other by address and pairing without a question.

#include "core/UserDefaults.h"
#include "sync/SyncEngine.h"
#include "sync/pairing/SyncPairingStore.h"

#include <QTemporaryDir>

#include <functional>

namespace orvelo::bench {

class AcceptingOperator final : public SyncPairingPresenter {
public:
    void ask(const SyncPairingQuestion&, Answer answer) override { answer(true); }
    void withdraw() override {}
};

struct SyncBenchMachine {
    explicit SyncBenchMachine(const QString& name, quint16 fixedPort = 0);
    QTemporaryDir folder;
    UserDefaults defaults;
    SyncPairingStore store;
    AcceptingOperator presenter;
    SyncEngine engine;
};

// Turns the main loop until the condition holds; false after the limit.
bool waitUntil(const std::function<bool()>& condition, int seconds = 20);
// Pairs the two by the Backup's address and waits until both are connected.
bool pair(SyncBenchMachine& primary, SyncBenchMachine& backup);

}  // namespace orvelo::bench
