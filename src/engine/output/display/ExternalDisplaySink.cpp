/*
 * Feeds one external display window with pictures, each stamped with a presentation time.
 * initialize opens the window and sets ready_, configure gives the pacing its frame rate, and the
 * caller then alternates waitForNextFrameTime with writeFrame. writeFrame meters the feed, clears
 * a shown still, recovers a failed queue, takes the time from grid_, pads the picture if needed
 * and queues it. ready_ gates this path: it is set only once the window is open, and shutdown
 * clears it first. stateMutex_ guards the format and the error text, stillMutex_ the record of the
 * shown still.
 */
#include "engine/output/display/ExternalDisplaySink.h"

#include <algorithm>
#include <cmath>

#include "engine/output/display/InstalledExternalDisplay.h"
#include "log/Log.h"

namespace orvelo::engine {

namespace {

constexpr const char* kNotConnectedText = "target display not connected";
// Two frame rates closer than this are the same rate when a new format is compared with the stored one.
constexpr double kSameRateTolerance = 0.001;

// One flag for the whole process: only the first frame of whichever sink writes first is logged.
std::atomic<bool> gFirstFrameLogged{false};
// Negative until a first time has been logged; shared by all sinks, like the flag above.
std::atomic<double> gPreviousLoggedPts{-1};

}  // namespace

ExternalDisplaySink::ExternalDisplaySink(uint32_t displayID)
    : ExternalDisplaySink(displayID, makeInstalledExternalDisplay()) {}

// `display` may be null when no windowing side is installed. initialize then fails, and methods
// that can run without a window check the pointer themselves.
ExternalDisplaySink::ExternalDisplaySink(uint32_t displayID, std::unique_ptr<ExternalDisplay> display)
    : displayID_(displayID), display_(std::move(display)) {}

ExternalDisplaySink::~ExternalDisplaySink() { shutdown(); }

bool ExternalDisplaySink::initialize() {
    // A sink that is already open keeps its window, and its pacing is not restarted.
    if (ready_.load()) return true;
    ExternalDisplayWindowInfo info;
    if (!display_) {
        log::line("EXT-DISPLAY", "no windowing side is installed for external displays");
    } else if (display_->openWindow(displayID_, info)) {
        nativeWidth_.store(info.nativeWidth);
        nativeHeight_.store(info.nativeHeight);
        // A screen that does not tell its refresh rate reports 0; the default stands in, so later
        // divisions by the rate stay valid.
        refreshHz_.store(info.refreshHz > 0 ? info.refreshHz : kDefaultRefreshHz);
        padEnabled_ = DisplayAspectPadder::paddingEnabledInSettings();
        log::line("EXT-DISPLAY",
                  log::format("target display %u frame=(%.0f,%.0f %.0fx%.0f) native=%dx%d", displayID_, info.frameX,
                              info.frameY, info.frameWidth, info.frameHeight, info.nativeWidth, info.nativeHeight));
        log::line(
            "EXT-DISPLAY",
            log::format("window created: visible=%d frame=(%.0f,%.0f %.0fx%.0f) landedOnDisplay=%u", int(info.visible),
                        info.frameX, info.frameY, info.frameWidth, info.frameHeight, info.landedOnScreen));
        {
            std::lock_guard lock(stateMutex_);
            lastError_.clear();
        }
        pacing_.restart();
        grid_.reanchor();
        // Set last: writeFrame does nothing until it sees this flag, so it finds the sizes, the
        // refresh rate and padEnabled_ already filled in.
        ready_.store(true);
        log::line("EXT-DISPLAY",
                  log::format("initialized on display %u @ %.2f Hz refresh", displayID_, refreshHz_.load()));
        return true;
    } else {
        std::string available;
        for (uint32_t number : display_->connectedScreens()) available += log::format("%u ", number);
        log::error("EXT-DISPLAY",
                   log::format("display %u NOT FOUND. available screen ids: %s", displayID_, available.c_str()));
    }
    // Both failures end here, with no display installed or the screen not found, and leave the
    // same error text.
    std::lock_guard lock(stateMutex_);
    lastError_ = kNotConnectedText;
    return false;
}

void ExternalDisplaySink::shutdown() {
    // The exchange lets only one caller do the teardown; a repeated call, the destructor's
    // included, returns at once. It also covers a null display_, since ready_ is never set without
    // one.
    if (!ready_.exchange(false)) return;
    log::line("EXT-DISPLAY", log::format("shutdown: ordering out window on display %u", displayID_));
    display_->flush();
    display_->closeWindow();
    {
        std::lock_guard lock(stillMutex_);
        // Forgets the still along with the window, so the first frame after a reopening does not
        // try to hide it.
        shownStill_.clear();
    }
    padder_.dropPool();
}

bool ExternalDisplaySink::configure(const VideoFormatSpec& spec) {
    // Written this way round so that NaN is refused along with zero and negative rates.
    if (!(spec.fps > 0)) return false;
    bool changed;
    {
        std::lock_guard lock(stateMutex_);
        // Rates are compared with a tolerance: 59.94 and 60000/1001 count as the same, 29.97 and
        // 30 as a change.
        changed = spec.width != spec_.width || spec.height != spec_.height ||
                  std::fabs(spec.fps - spec_.fps) > kSameRateTolerance;
        spec_ = spec;
    }
    fps_.store(spec.fps);
    const double refreshHz = refreshHz_.load();
    // The rate is passed on even when nothing changed, so a repeated configure still picks up the
    // current refresh rate; `changed` tells the pacing which case it is.
    pacing_.setRate(refreshHz, spec.fps, changed);
    if (changed) grid_.keepSeamForFormatChange();
    log::line("EXT-DISPLAY", log::format("configure: %dx%d @ %.3f fps (%.3f vsync/frame @ %.2f Hz)", spec.width,
                                         spec.height, spec.fps, pacing_.refreshesPerFrame(), refreshHz));
    return true;
}

void ExternalDisplaySink::waitForNextFrameTime() {
    // Returns at once without a display, so the caller gets no pacing then.
    if (display_) pacing_.wait(*display_, grid_, ready_);
}

void ExternalDisplaySink::abortWaits() {
    if (display_) display_->wakeWaiters();
}

bool ExternalDisplaySink::writeFrame(const PixelBuffer* picture, const uint8_t*, size_t) {
    // A missing picture or a closed window is skipped and still reported as success.
    if (picture == nullptr || !ready_.load()) return true;
    if (!gFirstFrameLogged.exchange(true)) {
        log::line("EXT-DISPLAY", log::format("first writeFrame: %zux%zu pixfmt=0x%x", size_t(picture->width()),
                                             size_t(picture->height()), picture->pixelFormat()));
    }
    const double fps = fps_.load();
    // Rates of 1 or less fall back to a thirtieth of a second; 50 fps gives 0.02.
    const double frameSeconds = fps > 1 ? 1 / fps : 1.0 / 30;
    const double refreshHz = refreshHz_.load();
    // Metered before any other work, so the time spent on flushing or padding this frame is not
    // counted in its own arrival time.
    feed_.record(display_->timebaseSeconds(), frameSeconds, fps, refreshHz, grid_.takeRefreshReturned());

    {
        std::lock_guard lock(stillMutex_);
        // Only the first frame after a still hides it; later frames find the record empty.
        if (!shownStill_.empty()) {
            shownStill_.clear();
            display_->hideStill();
        }
    }
    std::string failure;
    const bool failed = display_->takeFailure(failure);
    if (failed) {
        if (externalDisplayDiagnostics()) {
            log::diagnostic(log::switchedOn, "EXT-DIAG",
                            log::format("LAYER FAILED — flushing (err=%s)", failure.empty() ? "?" : failure.c_str()));
        }
        // takeFailure reports a failure only once, so the flush has to happen in this call. The
        // grid is reanchored before presentationTime below, so this frame's time does not continue
        // from the dropped queue.
        display_->flush();
        grid_.reanchor();
    }

    // Read again rather than reusing the metering time, since the steps above may have taken a
    // while.
    const double timebaseNow = display_->timebaseSeconds();
    const double pts = grid_.presentationTime(timebaseNow, frameSeconds, refreshHz);

    RetainedPixelBuffer padded;
    if (padEnabled_) {
        padded = padder_.copyPadded(picture, nativeWidth_.load(), nativeHeight_.load());
        uint64_t canvasWidth = 0;
        uint64_t canvasHeight = 0;
        // Asked only when a padded copy came back, so the line appears once per new canvas and not
        // for each frame.
        if (padded && padder_.takeLayoutChange(&canvasWidth, &canvasHeight)) {
            log::line("EXT-DISPLAY",
                      log::format("%zux%zu frames go out on a %zux%zu canvas (display %dx%d)", size_t(picture->width()),
                                  size_t(picture->height()), size_t(canvasWidth), size_t(canvasHeight),
                                  nativeWidth_.load(), nativeHeight_.load()));
        }
    }
    // An empty `padded` means the picture goes out as it came. A queued picture is retained by the
    // display, so the local reference may end with this call.
    const bool enqueued = display_->enqueueFrame(padded ? *padded : *picture, pts, frameSeconds);
    if (externalDisplayDiagnostics()) logQueueDiagnostics(pts, timebaseNow, enqueued, failed);
    return true;
}

void ExternalDisplaySink::logQueueDiagnostics(double pts, double timebaseNow, bool enqueued, bool failed) const {
    const double previous = gPreviousLoggedPts.exchange(pts);
    // -1 marks the first logged frame, which has nothing before it. Later ones give the step in
    // milliseconds: from 10.00 to 10.02 is 20.
    const double spacingMs = previous < 0 ? -1 : (pts - previous) * 1000;
    // The queue never waits for readiness; its status is rendering (1) or failed (2).
    log::diagnostic(log::switchedOn, "EXT-Q",
                    log::format("pts=%.4f tb=%.4f lead=%.1fms spacing=%.1fms sb=%d ready=%d st=%ld", pts, timebaseNow,
                                (pts - timebaseNow) * 1000, spacingMs, int(enqueued), 1, failed ? 2L : 1L));
}

std::string ExternalDisplaySink::lastError() const {
    std::lock_guard lock(stateMutex_);
    return lastError_;
}

VideoFormatSpec ExternalDisplaySink::currentSpec() const {
    std::lock_guard lock(stateMutex_);
    return spec_;
}

// Asks for the screens connected now instead of looking at ready_, so it answers before the window
// is opened and notices a screen unplugged while it is open.
bool ExternalDisplaySink::isDevicePhysicallyPresent() const {
    if (!display_) return false;
    const std::vector<uint32_t> screens = display_->connectedScreens();
    return std::find(screens.begin(), screens.end(), displayID_) != screens.end();
}

void ExternalDisplaySink::setExtraVideoLatencyMs(int ms) {
    log::line("EXT-PTS", log::format("setExtraVideoLatencyMs(%d)", ms));
    grid_.setExtraLatencyMs(ms);
}

std::string ExternalDisplaySink::genlockStatus() const {
    const int32_t width = nativeWidth_.load();
    const int32_t height = nativeHeight_.load();
    // The rate is rounded to whole hertz, so 59.94 reads as 60. shutdown leaves the sizes in
    // place, so a closed sink still describes its last screen.
    if (width > 0 && height > 0) return log::format("%dx%d @ %.0f Hz", width, height, refreshHz_.load());
    return "Display";
}

}  // namespace orvelo::engine
