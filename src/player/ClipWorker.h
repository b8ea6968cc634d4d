#pragma once

// The one serial worker ("ORVELO load") on which a VideoPlayer runs every engine call that
// may wait on a file open, a decode or the engine's threads: loads, cues, starts of
// playback, frame seeks and the switch to a pre-rolled clip. The main thread hands it work
// and goes on; each piece of work returns the step that publishes its outcome, which runs
// on the main thread afterwards.
//
// A load or a cue supersedes what came before it: work not yet begun is dropped, and a
// finishing step compares the generation it was issued under, so a late result of older
// work is dropped too (nothing running is cancelled). Actions that must follow the work in
// flight (a play asked for while a cue still opens its file) wait until the worker is idle.
//
// Main thread only, except the work itself.

#include <QObject>
#include <QThreadPool>

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

namespace orvelo {

class ClipWorker : public QObject {
    Q_OBJECT
public:
    using Finish = std::function<void()>;
    // Runs on the worker; returns the step to run on the main thread (may be empty).
    using Work = std::function<Finish()>;

    explicit ClipWorker(QObject* parent = nullptr);
    ~ClipWorker() override;
    ClipWorker(const ClipWorker&) = delete;
    ClipWorker& operator=(const ClipWorker&) = delete;

    // A new load or cue: drops the work not yet begun and returns the new generation.
    std::uint64_t supersede();
    std::uint64_t generation() const { return generation_; }
    bool isCurrent(std::uint64_t generation) const { return generation == generation_; }

    // Queues the work after whatever is queued.
    void submit(Work work);
    // Work has been handed over whose finishing step has not yet run.
    bool busy() const { return finished_ < submitted_; }
    // Runs the action at once when the worker is idle, otherwise after the finishing step of
    // the last work handed over, in the order asked. Kept across a supersede: it then follows
    // the newer work.
    void whenIdle(std::function<void()> action);

    // Drops the actions waiting for the worker to go idle (an unload: nothing asked for
    // before it is still wanted).
    void dropWaiting() { waiting_.clear(); }
    // Waits until the work handed over has run on the worker; its finishing steps run later,
    // on the main loop (an output device re-engaged on an engine that must be idle).
    void waitForWork() { pool_.waitForDone(); }
    // Drops queued work and waiting actions and waits for the work in progress (teardown):
    // nothing runs on the engine after this returns.
    void drain();

private:
    struct Queued {
        std::uint64_t ticket = 0;
        Work work;
    };
    // On the worker: runs the work handed over, in order, until there is none.
    void drainQueue();
    // Drops the work not yet begun.
    void dropQueued();
    void finished(std::uint64_t ticket);

    // The work passes to the worker under this lock (so that a thread checker sees what it
    // holds handed over); the pool only provides the thread.
    std::mutex queueMutex_;
    std::optional<Queued> taken_;  // taken by an idle worker: begun
    std::deque<Queued> queue_;     // behind the work in progress: not yet begun
    bool draining_ = false;        // the worker runs work or is about to
    QThreadPool pool_;
    std::uint64_t generation_ = 0;
    std::uint64_t submitted_ = 0;
    std::uint64_t finished_ = 0;
    std::deque<std::function<void()>> waiting_;
};

}  // namespace orvelo
