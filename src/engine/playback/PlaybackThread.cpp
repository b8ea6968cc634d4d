/*
 * Runs a function on a named thread, with the scheduling of its role requested before the function
 * begins. start() joins an earlier run, launches the thread and then opens a gate; the new thread
 * publishes its handle and waits at that gate before it applies policy and name. Both sides ask
 * for the same policy, so their order does not matter.
 */
#include "engine/playback/PlaybackThread.h"

#include <sched.h>

#include <chrono>

#include "log/Log.h"

namespace orvelo::engine {

namespace {

constexpr auto kGatePoll = std::chrono::microseconds(50);
// 100,000 polls of 50 µs add up to 5 s of sleep; each sleep may overshoot, so the real limit is
// somewhat longer.
constexpr int kGatePolls = 100'000;

std::atomic<bool> gSchedulingRefusalLogged{false};

}  // namespace

const char* playbackThreadName(PlaybackThreadRole role) {
    switch (role) {
    case PlaybackThreadRole::Emit: return "ORVELO emit";
    case PlaybackThreadRole::Decoder: return "ORVELO decoder";
    case PlaybackThreadRole::IdleOutput: return "ORVELO idle out";
    }
    return "ORVELO";
}

void applyPlaybackScheduling(pthread_t thread, PlaybackThreadRole role) {
    const int policy = role == PlaybackThreadRole::Decoder ? SCHED_OTHER : SCHED_RR;
    sched_param parameters{};
    // On Linux this gives 99 for SCHED_RR and 0 for SCHED_OTHER, the one priority SCHED_OTHER
    // accepts.
    parameters.sched_priority = sched_get_priority_max(policy);
    const int result = pthread_setschedparam(thread, policy, &parameters);
    // There is no separate extended-policy call here; its result reads 0.
    if (result != 0 && !gSchedulingRefusalLogged.exchange(true))
        log::line("SCHED", log::format("playback thread role %d: thread_policy_set %d, pthread_setschedparam %d",
                                       int(role), 0, result));
}

void adoptPlaybackThreadScheduling(PlaybackThreadGate& gate, PlaybackThreadRole role) {
    gate.thread.store(pthread_self(), std::memory_order_release);
    for (int poll = 0; poll < kGatePolls && !gate.started.load(std::memory_order_acquire); ++poll)
        std::this_thread::sleep_for(kGatePoll);
    applyPlaybackScheduling(pthread_self(), role);
    pthread_setname_np(pthread_self(), playbackThreadName(role));
}

PlaybackThread::~PlaybackThread() { join(); }

void PlaybackThread::start(std::function<void()> body, PlaybackThreadRole role) {
    join();
    gate_.started.store(false, std::memory_order_release);
    gate_.thread.store(0, std::memory_order_release);
    // Set before the thread exists: set afterwards, it could overwrite the false a short body has
    // already stored.
    running_.store(true, std::memory_order_release);
    thread_ = std::thread([this, body = std::move(body), role] {
        adoptPlaybackThreadScheduling(gate_, role);
        body();
        running_.store(false, std::memory_order_release);
    });
    gate_.started.store(true, std::memory_order_release);
    // Still 0 when the new thread has not published yet; it then applies the scheduling itself.
    if (const pthread_t published = gate_.thread.load(std::memory_order_acquire))
        applyPlaybackScheduling(published, role);
}

void PlaybackThread::join() {
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

}  // namespace orvelo::engine
