#pragma once

// Shows the engine's pictures in one programme window at their presentation times. The
// engine queues each picture with its time on the engine clock; at every refresh of the
// window's screen (a precise timer at its refresh rate) the newest picture whose time has
// come is handed to a render thread of its own ("ORVELO extdraw"), which fits it into the
// window's pixel size with the preview's row decoders, and the main thread only paints
// the result. Each refresh is also reported to the engine, which paces its frames on them.
//
// Threads: made and destroyed on the main thread; enqueue, flush and the still calls come
// from engine threads and never wait for the main thread.

#include <QImage>
#include <QPointer>
#include <QSize>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/player_api.h"
#include "player/EnginePicture.h"
#include "player/ExternalDisplayWindow.h"
#include "player/ScreenRefreshSource.h"

namespace orvelo::player {

class ExternalDisplayPresenter {
public:
    ExternalDisplayPresenter(ExternalDisplayWindow* window, double refreshHz, zk_display_refresh_callback onRefresh,
                             void* refreshContext);
    // Stops the refreshes (no report after it returns) and the render thread.
    ~ExternalDisplayPresenter();
    ExternalDisplayPresenter(const ExternalDisplayPresenter&) = delete;
    ExternalDisplayPresenter& operator=(const ExternalDisplayPresenter&) = delete;

    // Ends the refresh reports now, from any thread.
    void stopRefreshes() { refresh_.stop(); }

    bool enqueue(EnginePicture picture, double pts);
    void flush();
    // The still replaces the video once the main thread gets to it, unless a picture is
    // queued before then; a null picture shows black.
    void showStill(EnginePicture still);
    void hideStill();

private:
    struct Queued {
        EnginePicture picture;
        double pts = 0;
    };

    void serveRefresh(const RefreshTimestamp& stamp);
    void renderLoop();

    const QPointer<ExternalDisplayWindow> window_;
    const QSize pixelSize_;
    const zk_display_refresh_callback onRefresh_;
    void* const refreshContext_;

    std::mutex mutex_;
    std::condition_variable renderWake_;
    std::deque<Queued> queue_;
    uint64_t enqueues_ = 0;
    EnginePicture toRender_;
    // Bumped by flush and stills, so that a picture rendered before them is not shown.
    uint64_t showGeneration_ = 0;
    bool stopping_ = false;
    // The refresh source's time of the last refresh reported; 0 before the first.
    int64_t lastRefreshTime_ = 0;

    ScreenRefreshSource refresh_;
    std::thread renderThread_;
};

}  // namespace orvelo::player
