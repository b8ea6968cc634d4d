#pragma once

// The windowing side of the external display output, which the engine does not own: a
// borderless window above everything else on one screen, a queue of pictures shown at
// their presentation times on the engine clock, a still shown over them, and the count
// of the screen's refreshes. The application provides it (a Qt window, installed through
// the C interface); tests use a simulated display with a virtual refresh.
//
// Threads: openWindow and closeWindow do their window work on the windowing system's
// thread and return when it is done (directly when called on it); enqueueFrame, flush,
// showStill and hideStill may be called from any engine thread and never wait for it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/PixelBuffer.h"

namespace orvelo::engine {

// What the window turned out to be, for the sink's sizes and log lines.
struct ExternalDisplayWindowInfo {
    // The screen's geometry on the desktop, in device-independent units.
    double frameX = 0;
    double frameY = 0;
    double frameWidth = 0;
    double frameHeight = 0;
    // The screen's size in pixels.
    int32_t nativeWidth = 0;
    int32_t nativeHeight = 0;
    // 0 when the screen does not tell its refresh rate.
    double refreshHz = 0;
    bool visible = false;
    // The screen the window ended up on.
    uint32_t landedOnScreen = 0;
};

class ExternalDisplay {
public:
    virtual ~ExternalDisplay() = default;

    // Opens the window covering the screen with that number and starts counting its
    // refreshes; false when no such screen is connected.
    virtual bool openWindow(uint32_t screenNumber, ExternalDisplayWindowInfo& info) = 0;
    // Stops the refresh count, wakes every waiter and closes the window; nothing when none is open.
    virtual void closeWindow() = 0;
    // The numbers of the screens connected now.
    virtual std::vector<uint32_t> connectedScreens() const = 0;

    // Refreshes counted since the window opened.
    virtual uint64_t refreshCount() const = 0;
    // Blocks until refreshCount() reaches `target`, `limitNs` has passed, or
    // wakeWaiters() is called.
    virtual void waitForRefresh(uint64_t target, int64_t limitNs) = 0;
    virtual void wakeWaiters() = 0;
    // The presentation timebase: the host clock, in seconds.
    virtual double timebaseSeconds() const = 0;

    // Queues `picture` (v210 or BGRA, retained while queued) to be shown from `pts` on the
    // timebase for `duration` seconds; false when it was not taken.
    virtual bool enqueueFrame(const PixelBuffer& picture, double pts, double duration) = 0;
    // Drops every queued picture and the one shown.
    virtual void flush() = 0;
    // True once after the picture queue failed, with the reason; the caller flushes it.
    virtual bool takeFailure(std::string& reason) = 0;
    // Covers the video with `image` (BGRA; null shows black) once the windowing thread
    // gets to it, unless a frame is queued before then.
    virtual void showStill(RetainedPixelBuffer image) = 0;
    virtual void hideStill() = 0;
};

// Makes the display for one sink; null when no windowing side is installed.
using ExternalDisplayMaker = std::unique_ptr<ExternalDisplay> (*)();

}  // namespace orvelo::engine
