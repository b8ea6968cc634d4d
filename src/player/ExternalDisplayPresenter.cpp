/*
 * Moves each picture through three stages: a queue, a single slot for the picture to draw next,
 * and a rendered image posted to the window. The refresh callback moves due pictures from queue to
 * slot and wakes the render thread, which renders without holding the lock. One mutex guards the
 * queue, the slot, the counters and the stop flag.
 */
#include "player/ExternalDisplayPresenter.h"

#include <pthread.h>

#include <algorithm>
#include <utility>

#include "player/PreviewImage.h"

namespace orvelo::player {

namespace {

double engineClockSeconds() { return double(player_clock_now_ns()) / 1e9; }

}  // namespace

ExternalDisplayPresenter::ExternalDisplayPresenter(ExternalDisplayWindow* window, double refreshHz,
                                                   zk_display_refresh_callback onRefresh, void* refreshContext)
    : window_(window), pixelSize_(window->nativePixelSize()), onRefresh_(onRefresh), refreshContext_(refreshContext),
      refresh_(refreshHz) {
    renderThread_ = std::thread([this] { renderLoop(); });
    refresh_.start([this](const RefreshTimestamp& stamp) { serveRefresh(stamp); });
}

ExternalDisplayPresenter::~ExternalDisplayPresenter() {
    // Refreshes end first, so no tick fills the slot during shutdown. The flag is set under the
    // lock so that the render thread cannot miss it between its check and its sleep.
    refresh_.stop();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    renderWake_.notify_all();
    renderThread_.join();
}

bool ExternalDisplayPresenter::enqueue(EnginePicture picture, double pts) {
    if (!picture || !isDirectPreviewFormat(picture.pixelFormat())) return false;
    std::lock_guard lock(mutex_);
    queue_.push_back({std::move(picture), pts});
    ++enqueues_;
    return true;
}

// A picture being rendered now carries the old generation and is dropped when done. One already
// posted stands ahead of clearPicture in the window's event queue, so it is wiped.
void ExternalDisplayPresenter::flush() {
    {
        std::lock_guard lock(mutex_);
        queue_.clear();
        toRender_ = EnginePicture();
        ++showGeneration_;
    }
    QMetaObject::invokeMethod(window_, [window = window_] {
        if (window) window->clearPicture();
    });
}

void ExternalDisplayPresenter::showStill(EnginePicture still) {
    uint64_t enqueuesAsked;
    {
        std::lock_guard lock(mutex_);
        enqueuesAsked = enqueues_;
    }
    // Queued on the window, which is deleted right after this presenter: the call never outlives it.
    QMetaObject::invokeMethod(window_, [this, window = window_, still = std::move(still), enqueuesAsked] {
        if (!window) return;
        {
            std::lock_guard lock(mutex_);
            // A still asked for at count 7 gives way if a picture has raised the count to 8 by
            // now.
            if (enqueues_ != enqueuesAsked) return;
            queue_.clear();
            toRender_ = EnginePicture();
            ++showGeneration_;
        }
        window->clearPicture();
        window->showStill(still ? renderPreviewImage(still, pixelSize_) : QImage());
    });
}

void ExternalDisplayPresenter::hideStill() {
    QMetaObject::invokeMethod(window_, [window = window_] {
        if (window) window->hideStill();
    });
}

void ExternalDisplayPresenter::serveRefresh(const RefreshTimestamp& stamp) {
    // A late tick serves every refresh that passed since the last: the engine counts them all.
    int64_t passed = 1;
    if (lastRefreshTime_ > 0 && stamp.videoRefreshPeriod > 0) {
        // With a period of 100, a last time of 1000 and a new time of 1310, 310 / 100 gives 3
        // reports. The minimum of 1 covers a tick that comes early.
        passed = std::max<int64_t>((stamp.videoTime - lastRefreshTime_) / stamp.videoRefreshPeriod, 1);
    }
    lastRefreshTime_ = stamp.videoTime;
    for (int64_t i = 0; i < passed; ++i) onRefresh_(refreshContext_);
    const double now = engineClockSeconds();
    bool due = false;
    {
        std::lock_guard lock(mutex_);
        // Each due picture overwrites the slot, so only the last is drawn: with times 1.00, 1.04
        // and 1.08 at clock 1.05, the first is skipped and 1.04 is rendered.
        while (!queue_.empty() && queue_.front().pts <= now) {
            toRender_ = std::move(queue_.front().picture);
            queue_.pop_front();
            due = true;
        }
    }
    if (due) renderWake_.notify_one();
}

void ExternalDisplayPresenter::renderLoop() {
    pthread_setname_np(pthread_self(), "ORVELO extdraw");
    std::unique_lock lock(mutex_);
    while (true) {
        renderWake_.wait(lock, [&] { return stopping_ || toRender_; });
        if (stopping_) return;
        // Emptying the slot before unlocking leaves room for a newer picture during the render.
        // The next wait checks the slot before sleeping, so a wake-up sent meanwhile is not lost.
        const EnginePicture picture = std::exchange(toRender_, EnginePicture());
        const uint64_t generation = showGeneration_;
        lock.unlock();
        const QImage image = renderPreviewImage(picture, pixelSize_);
        lock.lock();
        if (image.isNull() || generation != showGeneration_) continue;
        QMetaObject::invokeMethod(window_, [window = window_, image] {
            if (window) window->showPicture(image);
        });
    }
}

}  // namespace orvelo::player
