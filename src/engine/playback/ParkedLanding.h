#pragma once

// When a cued clip's first picture goes to the output: as soon as it is read, or, for a cue
// that a Primary and its Backup carry out at one agreed instant, a fixed number of output
// slots after that instant, so that both outputs change clip in the same slot however long
// each took to open the clip. Any later command on the player lands a waiting picture at
// once, so nothing ever waits behind it.

#include "engine/base/EngineClock.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <utility>

namespace orvelo::engine {

class ParkedLanding {
public:
    // Time a clip is given to open before its picture lands, in whole output slots.
    static constexpr int64_t kOpeningTimeNs = 300'000'000;
    // Past this the instant cannot be one a peer agreed to: the picture lands at once.
    static constexpr int64_t kLongestWaitNs = 2'000'000'000;

    // What one parked picture waits for.
    struct Ticket {
        int64_t agreedNs = 0;  // 0: lands at once
        uint64_t landings = 0;
    };

    // The next parked picture lands after this engine clock instant.
    void landNextAfter(int64_t agreedNs) {
        std::lock_guard lock(mutex_);
        nextAgreedNs_ = agreedNs;
    }
    // For the picture whose work starts now; any picture still waiting lands first.
    Ticket take() {
        std::lock_guard lock(mutex_);
        ++landings_;
        changed_.notify_all();
        return {std::exchange(nextAgreedNs_, 0), landings_};
    }
    // Lands a waiting picture at once.
    void landNow() {
        std::lock_guard lock(mutex_);
        ++landings_;
        changed_.notify_all();
    }
    // On the picture's thread: waits until the ticket's landing, the agreed instant plus
    // the opening time rounded up to whole slots of `periodNs`, or until landed at once.
    // How long past its landing the picture came to it; 0 when in time.
    int64_t wait(const Ticket& ticket, int64_t periodNs) {
        if (ticket.agreedNs == 0 || periodNs <= 0) return 0;
        const int64_t slots = (kOpeningTimeNs + periodNs - 1) / periodNs;
        const int64_t leftNs = ticket.agreedNs + slots * periodNs - engineClockNs();
        if (leftNs <= 0) return -leftNs;
        if (leftNs > kLongestWaitNs) return 0;
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::nanoseconds(leftNs), [&] { return landings_ != ticket.landings; });
        return 0;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int64_t nextAgreedNs_ = 0;
    uint64_t landings_ = 0;
};

}  // namespace orvelo::engine
