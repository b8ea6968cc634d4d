#pragma once

// When a web row's page may be snapshotted, and how long to wait before loading it again
// after a failure. A value kept by the page's renderer on the main thread; it reads no
// clock and schedules nothing: the renderer does, with the delays given here.

#include <chrono>

namespace orvelo {

class WebPageLoadState {
public:
    // How long one load may take before it fails.
    static constexpr std::chrono::seconds kLoadTimeout{30};
    // A committed page that has not finished becomes ready this long after its last commit,
    // so a page that never finishes loading still plays.
    static constexpr std::chrono::milliseconds kReadyAfterCommit{3000};

    bool pageReady() const { return pageReady_; }
    int loadGeneration() const { return loadGeneration_; }
    int retryCount() const { return retryCount_; }

    // A load starts, or a navigation broke off or the page's process ended: the page is
    // not ready, and any readiness pending from an earlier commit is void.
    void restart();

    // A navigation committed. Not ready yet; returns the generation to hand back to
    // commitSettled() kReadyAfterCommit later.
    int commit();
    // kReadyAfterCommit after the commit that returned `generation`: the page becomes ready
    // unless a load, commit or failure came since. True when it was not ready before (the
    // snapshot loop is to be started).
    bool commitSettled(int generation);

    // The page finished loading: ready, and the next failure waits the shortest delay
    // again, unless the back-off is held. True when it was not ready before.
    bool finished();

    // A failure to be retried: the delay before the next load, growing with each failure
    // since the last finished load: 2, 5, 10, 20, then 30 s for ever.
    std::chrono::seconds nextRetryDelay();
    // The page's process was ended for holding too much memory: until the row is reloaded
    // or given a new address, a finished load no longer shortens the wait, so a page that
    // fills its memory again each time it loads is loaded less and less often.
    void holdBackOff() { backOffHeld_ = true; }
    // The row was reloaded or given a new address: its next failure waits the shortest delay.
    void resetRetries() {
        retryCount_ = 0;
        backOffHeld_ = false;
    }

private:
    bool becomeReady();

    bool pageReady_ = false;
    int loadGeneration_ = 0;
    int retryCount_ = 0;
    bool backOffHeld_ = false;
};

}  // namespace orvelo
