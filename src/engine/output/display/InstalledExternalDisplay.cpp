/*
 * Turns the application's table of window functions into an ExternalDisplay. Installing checks and
 * copies the table into a global, and each display made afterwards works on its own copy. Opening
 * a window hands the application a callback and the address of a refresh counter; every callback
 * ticks that counter, which the emit thread waits on. Frames, flushes and stills are passed on
 * only while a window is open.
 */
#include "engine/output/display/InstalledExternalDisplay.h"

#include <mutex>
#include <optional>

#include "engine/base/EngineClock.h"
#include "engine/base/PixelBufferHandle.h"
#include "engine/output/display/OutputScreens.h"
#include "engine/output/display/RefreshCounter.h"

namespace orvelo::engine {

namespace {

// Guards gOps, which is empty while no table is installed.
std::mutex gOpsMutex;
std::optional<zk_external_display_ops> gOps;

class InstalledExternalDisplay final : public ExternalDisplay {
public:
    explicit InstalledExternalDisplay(const zk_external_display_ops& ops) : ops_(ops) {}
    // The window is closed before the members are destroyed, because the application holds a
    // pointer to refreshes_ for as long as the window is open.
    ~InstalledExternalDisplay() override { closeWindow(); }
    InstalledExternalDisplay(const InstalledExternalDisplay&) = delete;
    InstalledExternalDisplay& operator=(const InstalledExternalDisplay&) = delete;

    bool openWindow(uint32_t screenNumber, ExternalDisplayWindowInfo& info) override {
        // One object has at most one window. The old one goes first, and the count is then reset,
        // so that the new window counts from 0.
        closeWindow();
        refreshes_.reset();
        zk_display_window_info opened{};
        // The callback gets the address of refreshes_, so this object has to stay where it is
        // while the window is open; copying is deleted for the class.
        window_ =
            ops_.open_window(ops_.context, screenNumber, &InstalledExternalDisplay::onRefresh, &refreshes_, &opened);
        if (window_ == nullptr) return false;
        // Reached only on success: after a failed open the caller's info is unchanged.
        info = {.frameX = opened.frame_x,
                .frameY = opened.frame_y,
                .frameWidth = opened.frame_width,
                .frameHeight = opened.frame_height,
                .nativeWidth = opened.native_width,
                .nativeHeight = opened.native_height,
                .refreshHz = opened.refresh_hz,
                .visible = opened.visible,
                .landedOnScreen = opened.landed_on_screen};
        return true;
    }

    void closeWindow() override {
        if (window_ == nullptr) return;
        ops_.close_window(ops_.context, window_);
        window_ = nullptr;
        // Ends a wait still running on the closed window before its time limit.
        refreshes_.wakeAll();
    }

    std::vector<uint32_t> connectedScreens() const override {
        std::vector<uint32_t> numbers;
        for (const OutputScreen& screen : installedOutputScreens()) {
            // Number 0 marks a screen without a stable number, so it cannot be named to
            // openWindow() and is left out.
            if (screen.number != 0) numbers.push_back(screen.number);
        }
        return numbers;
    }

    uint64_t refreshCount() const override { return refreshes_.count(); }
    void waitForRefresh(uint64_t target, int64_t limitNs) override { refreshes_.waitFor(target, limitNs); }
    void wakeWaiters() override { refreshes_.wakeAll(); }
    double timebaseSeconds() const override { return engineClockSeconds(); }

    bool enqueueFrame(const PixelBuffer& picture, double pts, double duration) override {
        if (window_ == nullptr) return false;
        // The const is cast away because the handle is made from a non-const pointer.
        return ops_.enqueue_frame(ops_.context, window_, handleFor(const_cast<PixelBuffer*>(&picture)), pts, duration);
    }
    void flush() override {
        if (window_ != nullptr) ops_.flush(ops_.context, window_);
    }
    // The application's window shows every picture it takes; its queue does not fail.
    bool takeFailure(std::string&) override { return false; }
    void showStill(RetainedPixelBuffer image) override {
        // The sink passes an empty image for black. The parameter is held by value, so its
        // reference lasts until the call returns.
        if (window_ != nullptr) ops_.show_still(ops_.context, window_, handleFor(image.get()));
    }
    void hideStill() override {
        if (window_ != nullptr) ops_.hide_still(ops_.context, window_);
    }

private:
    static void onRefresh(void* counter) { static_cast<RefreshCounter*>(counter)->tick(); }

    // A copy of its own: installing another table or withdrawing it leaves this display on the
    // functions it began with.
    const zk_external_display_ops ops_;
    void* window_ = nullptr;
    RefreshCounter refreshes_;
};

}  // namespace

bool installExternalDisplayOps(const zk_external_display_ops* ops) {
    std::lock_guard lock(gOpsMutex);
    if (ops == nullptr) {
        gOps.reset();
        return true;
    }
    // All six functions are checked here because the class calls them without a test. The context
    // is not checked, so it may be null.
    if (!ops->open_window || !ops->close_window || !ops->enqueue_frame || !ops->flush || !ops->show_still ||
        !ops->hide_still) {
        return false;
    }
    gOps = *ops;
    return true;
}

std::unique_ptr<ExternalDisplay> makeInstalledExternalDisplay() {
    std::lock_guard lock(gOpsMutex);
    if (!gOps) return nullptr;
    return std::make_unique<InstalledExternalDisplay>(*gOps);
}

}  // namespace orvelo::engine
