/*
 * Models a screen whose time moves only when advanceLocked() runs, on behalf of waitForRefresh()
 * or advanceRefreshes(). enqueueFrame() puts a picture both in the record and in a pending queue,
 * and a later refresh takes it out of that queue. showStill() and hideStill() only leave requests,
 * which the next refresh carries out before it looks at the queue. One mutex guards this state,
 * and advanceLocked() expects its caller to hold it. openWindow() has to come first: without a
 * window frames are refused and waits return at once.
 */
#include "SimulatedExternalDisplay.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace orvelo::engine::test {

// Copied with memcpy, so the data need not be aligned for a uint32_t. The bytes are taken in the
// host's order, and the buffer must hold at least four.
uint32_t pictureTag(const PixelBuffer& picture) {
    uint32_t tag = 0;
    std::memcpy(&tag, picture.data(), sizeof tag);
    return tag;
}

SimulatedExternalDisplay::SimulatedExternalDisplay(std::vector<SimulatedScreen> screens)
    : screens_(std::move(screens)) {}

bool SimulatedExternalDisplay::openWindow(uint32_t screenNumber, ExternalDisplayWindowInfo& info) {
    std::lock_guard lock(mutex_);
    const auto screen = std::find_if(screens_.begin(), screens_.end(), [&](const SimulatedScreen& candidate) {
        return candidate.number == screenNumber;
    });
    // An unknown screen leaves `info` and a window that is already open as they were.
    if (screen == screens_.end()) return false;
    // A copy, so the window keeps its size and rate after unplug() removes the screen from the
    // list.
    open_ = *screen;
    // The count starts again with each window, which takes the timebase back to its start as well.
    refreshes_ = 0;
    ++record_.windowsOpened;
    info = {.frameX = 1280,
            .frameY = 0,
            .frameWidth = double(screen->width),
            .frameHeight = double(screen->height),
            .nativeWidth = screen->width,
            .nativeHeight = screen->height,
            .refreshHz = screen->refreshHz,
            .visible = true,
            .landedOnScreen = screen->number};
    return true;
}

void SimulatedExternalDisplay::closeWindow() {
    std::lock_guard lock(mutex_);
    // Closing twice counts once.
    if (!open_) return;
    open_.reset();
    pending_.clear();
    ++record_.windowsClosed;
}

std::vector<uint32_t> SimulatedExternalDisplay::connectedScreens() const {
    std::lock_guard lock(mutex_);
    std::vector<uint32_t> numbers;
    for (const SimulatedScreen& screen : screens_) numbers.push_back(screen.number);
    return numbers;
}

uint64_t SimulatedExternalDisplay::refreshCount() const {
    std::lock_guard lock(mutex_);
    return refreshes_;
}

void SimulatedExternalDisplay::waitForRefresh(uint64_t target, int64_t) {
    std::lock_guard lock(mutex_);
    // Waiting is advancing: at refresh 7 a target of 10 runs three refreshes before the call
    // returns. The time limit plays no part.
    if (open_ && target > refreshes_) advanceLocked(target - refreshes_);
}

double SimulatedExternalDisplay::timebaseSeconds() const {
    std::lock_guard lock(mutex_);
    const double hz = open_ ? open_->refreshHz : 60;
    // At 50 Hz, refresh 25 is 1000.5 s. Without a window the rate counts as 60 Hz.
    return kTimebaseStart + double(refreshes_) / hz;
}

bool SimulatedExternalDisplay::enqueueFrame(const PixelBuffer& picture, double pts, double duration) {
    std::lock_guard lock(mutex_);
    if (!open_) return false;
    const QueuedFrame frame{pictureTag(picture), refreshes_, pts, duration, picture.width(), picture.height()};
    record_.queued.push_back(frame);
    pending_.push_back(frame);
    // Only goes up, unlike the size of pending_, so a picture queued after a still is noticed even
    // if flush() has dropped it since.
    ++enqueues_;
    return true;
}

void SimulatedExternalDisplay::flush() {
    std::lock_guard lock(mutex_);
    pending_.clear();
    ++record_.flushes;
}

bool SimulatedExternalDisplay::takeFailure(std::string& reason) {
    std::lock_guard lock(mutex_);
    if (failure_.empty()) return false;
    // Emptied as it is read, so the next call returns false. An empty string means no failure.
    reason = std::exchange(failure_, {});
    return true;
}

void SimulatedExternalDisplay::showStill(RetainedPixelBuffer image) {
    std::lock_guard lock(mutex_);
    stillPending_ = true;
    // The later request wins over a hide not yet applied. In the other order both are carried out
    // at one refresh: the still is recorded, then hidden.
    hidePending_ = false;
    pendingStill_ = std::move(image);
    enqueuesAtStill_ = enqueues_;
}

void SimulatedExternalDisplay::hideStill() {
    std::lock_guard lock(mutex_);
    hidePending_ = true;
}

void SimulatedExternalDisplay::advanceRefreshes(uint64_t count) {
    std::lock_guard lock(mutex_);
    advanceLocked(count);
}

void SimulatedExternalDisplay::failQueue(const std::string& reason) {
    std::lock_guard lock(mutex_);
    failure_ = reason;
}

void SimulatedExternalDisplay::unplug(uint32_t screenNumber) {
    std::lock_guard lock(mutex_);
    std::erase_if(screens_, [&](const SimulatedScreen& screen) { return screen.number == screenNumber; });
}

SimulatedExternalDisplay::Record SimulatedExternalDisplay::record() const {
    std::lock_guard lock(mutex_);
    return record_;
}

void SimulatedExternalDisplay::advanceLocked(uint64_t count) {
    const double hz = open_ ? open_->refreshHz : 60;
    for (uint64_t step = 0; step < count; ++step) {
        ++refreshes_;
        // The windowing thread's work of the last refresh: the still, unless a picture came first.
        if (stillPending_) {
            if (enqueues_ == enqueuesAtStill_) {
                record_.stills.push_back({!pendingStill_, pendingStill_ ? pendingStill_->width() : 0,
                                          pendingStill_ ? pendingStill_->height() : 0, refreshes_});
                record_.stillVisible = true;
                // Only pictures queued before the still can be here, and they must not appear
                // after it.
                pending_.clear();
            }
            stillPending_ = false;
            pendingStill_.reset();
        }
        if (hidePending_) {
            record_.stillVisible = false;
            hidePending_ = false;
        }
        const double now = kTimebaseStart + double(refreshes_) / hz;
        bool due = false;
        QueuedFrame newest;
        // Stops at the first picture not yet due, so pictures are expected in order of pts. The
        // margin absorbs rounding in the sums. With `now` at 1000.05, pictures for 1000.02 and
        // 1000.04 both leave the queue and only the second is recorded as shown.
        while (!pending_.empty() && pending_.front().pts <= now + 1e-9) {
            newest = pending_.front();
            pending_.pop_front();
            due = true;
        }
        if (due) record_.shown.push_back({newest.tag, refreshes_});
    }
}

}  // namespace orvelo::engine::test
