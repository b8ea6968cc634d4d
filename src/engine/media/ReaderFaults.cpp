/*
 * Keeps one process-wide fault rule behind an atomic flag and a mutex, and applies it to reader
 * calls on whatever thread they run. Each call takes its own shared reference to the state, so the
 * state outlives an uninstall that happens during a consult or a stall. The install mutex guards
 * the global pointer, the state's own mutex guards the counts, and the two are never held
 * together.
 */
#include "engine/media/ReaderFaults.h"

namespace orvelo::engine {

namespace {

// A stall looks at its reader's interrupt this often: the interrupt is an atomic that
// nobody signals.
constexpr auto kStallInterruptPoll = std::chrono::milliseconds(2);

std::atomic<bool> gInstalled{false};
std::mutex gInstallMutex;
std::shared_ptr<ScopedReaderFaults::State> gState;

// The flag only saves taking the lock; an uninstall can come between the two, so callers must
// still check for null.
std::shared_ptr<ScopedReaderFaults::State> currentState() {
    if (!gInstalled.load(std::memory_order_acquire)) return nullptr;
    std::lock_guard lock(gInstallMutex);
    return gState;
}

}  // namespace

struct ScopedReaderFaults::State {
    Rule rule;
    std::mutex mutex;  // serialises the rule and guards the counts below
    std::condition_variable released;
    uint64_t releaseGeneration = 0;
    int sourcesNumbered = 0;
    int stalling = 0;
    int faultsGiven = 0;
    int stallsInterrupted = 0;
};

ScopedReaderFaults::ScopedReaderFaults(Rule rule) : state_(std::make_shared<State>()) {
    state_->rule = std::move(rule);
    std::lock_guard lock(gInstallMutex);
    gState = state_;
    gInstalled.store(true, std::memory_order_release);
}

ScopedReaderFaults::~ScopedReaderFaults() {
    {
        std::lock_guard lock(gInstallMutex);
        gInstalled.store(false, std::memory_order_release);
        gState.reset();
    }
    releaseStalls();
}

void ScopedReaderFaults::releaseStalls() {
    std::lock_guard lock(state_->mutex);
    ++state_->releaseGeneration;
    state_->released.notify_all();
}

int ScopedReaderFaults::stallsInProgress() const {
    std::lock_guard lock(state_->mutex);
    return state_->stalling;
}

int ScopedReaderFaults::stallsInterrupted() const {
    std::lock_guard lock(state_->mutex);
    return state_->stallsInterrupted;
}

int ScopedReaderFaults::faultsGiven() const {
    std::lock_guard lock(state_->mutex);
    return state_->faultsGiven;
}

namespace reader_faults {

bool installed() { return gInstalled.load(std::memory_order_acquire); }

int numberNextSource() {
    const auto state = currentState();
    if (!state) return 0;
    std::lock_guard lock(state->mutex);
    return ++state->sourcesNumbered;
}

ReaderFaultAction consult(ReaderCall call, const std::string& path, int sourceNumber, int64_t callNumber) {
    const auto state = currentState();
    if (!state) return {};
    std::lock_guard lock(state->mutex);
    // Runs with the state's mutex held, so a rule that asks for the counts or calls
    // releaseStalls() would deadlock.
    const ReaderFaultAction action = state->rule({call, path, sourceNumber, callNumber});
    if (action.fault != ReaderFault::None) ++state->faultsGiven;
    return action;
}

bool stall(std::chrono::milliseconds duration, const std::function<bool()>& interrupted) {
    const auto state = currentState();
    if (!state) return true;
    const auto until = std::chrono::steady_clock::now() + duration;
    std::unique_lock lock(state->mutex);
    // A release ends the stalls that began before it and no later ones: a stall begun at
    // generation 3 ends when it becomes 4, and the next one starts from 4.
    const uint64_t generation = state->releaseGeneration;
    ++state->stalling;
    bool uninterrupted = true;
    while (state->releaseGeneration == generation && std::chrono::steady_clock::now() < until) {
        if (interrupted && interrupted()) {
            uninterrupted = false;
            ++state->stallsInterrupted;
            break;
        }
        // Gives up the mutex while it sleeps, so other calls and releaseStalls() can get in.
        state->released.wait_for(lock, kStallInterruptPoll);
    }
    --state->stalling;
    return uninterrupted;
}

}  // namespace reader_faults

}  // namespace orvelo::engine
