#pragma once

// The output device of kind 3: a second screen used as the programme monitor. A
// borderless window covers the screen (ExternalDisplay, the application's); each frame
// goes to it with a presentation time on the host clock a small lead ahead
// (PresentationGrid), the emit thread is paced on the screen's refreshes
// (RefreshPacing), and pictures whose pixel aspect the plain fit would lose are padded
// (DisplayAspectPadder). Idle and hold pictures are shown as a still over the video,
// once per change of what is shown. No audio and no timecode leave through it.
//
// Threads: the engine serialises the calls of the attaching, emit and idle threads; the
// control calls (latency, drop and warm-up setters) and the status reads may come from
// any thread. initialize() and shutdown() do their window work on the windowing thread
// and wait for it; the engine calls them outside its sink mutex.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "engine/output/IDeviceSink.h"
#include "engine/output/display/DisplayAspectPadder.h"
#include "engine/output/display/DisplayFeedMeter.h"
#include "engine/output/display/ExternalDisplay.h"
#include "engine/output/display/PresentationGrid.h"
#include "engine/output/display/RefreshPacing.h"

namespace orvelo::engine {

class ExternalDisplaySink final : public IDeviceSink {
public:
    // The screen with this stable number, through the installed windowing side.
    explicit ExternalDisplaySink(uint32_t displayID);
    ExternalDisplaySink(uint32_t displayID, std::unique_ptr<ExternalDisplay> display);
    ~ExternalDisplaySink() override;
    ExternalDisplaySink(const ExternalDisplaySink&) = delete;
    ExternalDisplaySink& operator=(const ExternalDisplaySink&) = delete;

    int kind() const override { return kSinkKindExternalDisplay; }
    bool initialize() override;
    void shutdown() override;
    bool isReady() const override { return ready_.load(); }
    bool configure(const VideoFormatSpec& spec) override;
    void waitForNextFrameTime() override;
    void abortWaits() override;
    bool writeFrame(const PixelBuffer* picture, const uint8_t* audio, size_t audioBytes) override;

    bool pacesByFrameQueue() const override { return false; }
    std::string lastError() const override;
    VideoFormatSpec currentSpec() const override;
    bool isDevicePhysicallyPresent() const override;
    void setExtraVideoLatencyMs(int ms) override;

    void setIdleContent(DeviceIdleKind kind, const std::string& text) override;
    void setIdleImagePath(const std::string& path) override;
    void setHoldImage(const std::string& path) override;
    void clearHoldImage() override;
    bool writeIdleFrame() override;

    std::string genlockStatus() const override;
    double genlockFramerate() const override { return refreshHz_.load(); }
    double observedFPS() const override { return feed_.observedFPS(); }
    double observedSmoothness() const override { return feed_.observedSmoothness(); }
    uint64_t totalFramesWritten() const override { return feed_.framesWritten(); }
    uint64_t framesDropped() const override { return feed_.framesDropped(); }
    void resetDropBaseline() override { feed_.resetDropBaseline(); }
    void suppressDropReportingForFrames(int n) override { feed_.suppressDropReporting(n); }
    void armFpsWarmupFrames(int n) override { feed_.armWarmup(n); }

    // The refresh rate assumed until the window's screen tells its own.
    static constexpr double kDefaultRefreshHz = 60.0;

private:
    // What the still now requested shows: "hold:" + path, "idle:image:" + path,
    // "idle:logo" or "idle:black".
    std::string stillIdentity() const;
    // The still's picture at the screen's size; empty for black.
    RetainedPixelBuffer renderStill() const;
    void logQueueDiagnostics(double pts, double timebaseNow, bool enqueued, bool failed) const;

    const uint32_t displayID_;
    const std::unique_ptr<ExternalDisplay> display_;
    std::atomic<bool> ready_{false};
    std::atomic<int32_t> nativeWidth_{0};
    std::atomic<int32_t> nativeHeight_{0};
    std::atomic<double> refreshHz_{kDefaultRefreshHz};
    std::atomic<double> fps_{0};
    bool padEnabled_ = true;
    DisplayAspectPadder padder_;
    RefreshPacing pacing_;
    PresentationGrid grid_;
    DisplayFeedMeter feed_;

    // Guards the format, the last error and the idle settings (an idle text is never drawn here).
    mutable std::mutex stateMutex_;
    VideoFormatSpec spec_;
    std::string lastError_;
    DeviceIdleKind idleKind_ = DeviceIdleKind::Black;
    std::string idleImagePath_;
    std::string holdImagePath_;

    // Guards shownStill_: empty while video plays.
    std::mutex stillMutex_;
    std::string shownStill_;
};

}  // namespace orvelo::engine
