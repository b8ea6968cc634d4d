#pragma once

// The preview's render thread ("ORVELO prevdraw"): draws the frame it was last handed and
// presents the finished image to the surface, so that neither the refresh thread nor the
// main thread draws. A frame handed over while another is being drawn replaces any frame
// still waiting (the newest wins), so at most one waits however slow a draw is.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "player/EnginePicture.h"
#include "player/PreviewMetalRenderer.h"
#include "player/PreviewSurface.h"

namespace orvelo {

class PreviewRenderWorker {
public:
    // The surface must outlive the worker.
    explicit PreviewRenderWorker(PreviewSurface& surface);
    // Waits for a draw in progress; a frame still waiting is dropped.
    ~PreviewRenderWorker();
    PreviewRenderWorker(const PreviewRenderWorker&) = delete;
    PreviewRenderWorker& operator=(const PreviewRenderWorker&) = delete;

    // Any thread; never waits for a draw. `generation` orders the requests: the surface
    // keeps the image of the highest one it was given.
    void submit(const EnginePicture& frame, uint64_t generation);
    // Returns once every frame handed over so far is drawn (or replaced by a newer one).
    void finishRendering();
    // Longest wait to present since the last call; reading it starts a new measurement.
    double takeDrawableWaitMax();

private:
    void run();

    PreviewSurface& surface_;
    PreviewMetalRenderer renderer_;  // render thread only

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    EnginePicture waiting_;
    uint64_t waitingGeneration_ = 0;
    bool drawing_ = false;
    bool stopping_ = false;
    double drawableWaitMax_ = 0;
    std::thread thread_;
};

}  // namespace orvelo
