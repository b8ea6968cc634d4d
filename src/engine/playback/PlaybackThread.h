#pragma once

// The engine's own threads (emit, decoder, idle output): each starts with the
// scheduling of its role and its name. Emit and idle output run round-robin real-time
// at the highest priority; the decoder stays time-shared so that it yields to them.

#include <pthread.h>

#include <atomic>
#include <functional>
#include <thread>

namespace orvelo::engine {

enum class PlaybackThreadRole : int { Emit = 0, Decoder = 1, IdleOutput = 2 };

// Linux thread names hold 15 characters.
const char* playbackThreadName(PlaybackThreadRole role);

// Lets a new thread wait until its starter has finished starting it.
struct PlaybackThreadGate {
    std::atomic<bool> started{false};
    // The thread's own handle once it has published it; 0 until then.
    std::atomic<pthread_t> thread{0};
};

// Applies the role's policy and priority to a thread. Where real-time priority is
// refused (a process without the right to raise it) one "[SCHED]" line is written for
// the whole process and the thread runs at normal priority.
void applyPlaybackScheduling(pthread_t thread, PlaybackThreadRole role);

// First thing on a new thread: publish the handle, wait (at most about 5 s) for the
// starter, then apply the role's scheduling and name.
void adoptPlaybackThreadScheduling(PlaybackThreadGate& gate, PlaybackThreadRole role);

class PlaybackThread {
public:
    PlaybackThread() = default;
    // Joins a thread still running: owners stop it first.
    ~PlaybackThread();
    PlaybackThread(const PlaybackThread&) = delete;
    PlaybackThread& operator=(const PlaybackThread&) = delete;

    // Joins a finished earlier run first.
    void start(std::function<void()> body, PlaybackThreadRole role);
    // True from start until the body has returned.
    bool active() const { return running_.load(std::memory_order_acquire); }
    // Waits for the body to return, without a time limit.
    void join();
    pthread_t handle() const { return gate_.thread.load(std::memory_order_acquire); }

private:
    std::thread thread_;
    PlaybackThreadGate gate_;
    std::atomic<bool> running_{false};
};

}  // namespace orvelo::engine
