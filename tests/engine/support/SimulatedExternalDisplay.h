#pragma once

// An external display for tests: screens of given sizes and refresh rates, and a virtual
// refresh that moves on when the sink waits for one (or the test says so), so that a run
// of any length takes no real time and lands on the same refreshes every time. Its
// timebase is the refresh count over the rate. Every queued picture is recorded with the
// refresh it was queued on; at each refresh the newest picture whose time has come is
// shown and recorded with that refresh. Stills, like the application's window, take
// effect at the next refresh unless a picture is queued first.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/output/display/ExternalDisplay.h"

namespace orvelo::engine::test {

struct SimulatedScreen {
    uint32_t number = 0;
    int32_t width = 1920;
    int32_t height = 1080;
    double refreshHz = 60;
};

// A picture's tag: its first four bytes, where test pictures carry their frame number.
uint32_t pictureTag(const PixelBuffer& picture);

class SimulatedExternalDisplay final : public ExternalDisplay {
public:
    struct QueuedFrame {
        uint32_t tag = 0;
        uint64_t refresh = 0;
        double pts = 0;
        double duration = 0;
        int32_t width = 0;
        int32_t height = 0;
    };
    struct ShownFrame {
        uint32_t tag = 0;
        uint64_t refresh = 0;
    };
    struct Still {
        // Null shows black.
        bool black = true;
        int32_t width = 0;
        int32_t height = 0;
        uint64_t refresh = 0;
    };
    // What the test reads back; a copy taken under the display's lock.
    struct Record {
        std::vector<QueuedFrame> queued;
        std::vector<ShownFrame> shown;
        std::vector<Still> stills;
        bool stillVisible = false;
        int flushes = 0;
        int windowsOpened = 0;
        int windowsClosed = 0;
    };

    explicit SimulatedExternalDisplay(std::vector<SimulatedScreen> screens);

    bool openWindow(uint32_t screenNumber, ExternalDisplayWindowInfo& info) override;
    void closeWindow() override;
    std::vector<uint32_t> connectedScreens() const override;
    uint64_t refreshCount() const override;
    void waitForRefresh(uint64_t target, int64_t limitNs) override;
    void wakeWaiters() override {}
    double timebaseSeconds() const override;
    bool enqueueFrame(const PixelBuffer& picture, double pts, double duration) override;
    void flush() override;
    bool takeFailure(std::string& reason) override;
    void showStill(RetainedPixelBuffer image) override;
    void hideStill() override;

    // Time passes without the sink waiting (a feed gap).
    void advanceRefreshes(uint64_t count);
    // The next takeFailure() reports this reason once.
    void failQueue(const std::string& reason);
    void unplug(uint32_t screenNumber);
    Record record() const;

private:
    // The timebase starts here, as a host clock would not start at 0.
    static constexpr double kTimebaseStart = 1000.0;

    void advanceLocked(uint64_t count);

    mutable std::mutex mutex_;
    std::vector<SimulatedScreen> screens_;
    std::optional<SimulatedScreen> open_;
    uint64_t refreshes_ = 0;
    std::deque<QueuedFrame> pending_;
    uint64_t enqueues_ = 0;
    // A still asked for and not yet applied, with the enqueue count it was asked at.
    bool stillPending_ = false;
    bool hidePending_ = false;
    RetainedPixelBuffer pendingStill_;
    uint64_t enqueuesAtStill_ = 0;
    std::string failure_;
    Record record_;
};

}  // namespace orvelo::engine::test
