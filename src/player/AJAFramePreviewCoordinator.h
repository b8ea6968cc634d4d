#pragma once

// The preview's per-refresh work, on the refresh thread: drain the player's queued
// frames, show the engine's current frame at once when it changed outside the queue
// (a seek while paused, a cue), otherwise let the pacer pick, and write the statistics.

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "player/AJAFramePreviewView.h"
#include "player/PreviewDiagnostics.h"
#include "player/PreviewPacer.h"

namespace orvelo {

class AJAFramePreviewView::Coordinator {
public:
    Coordinator() = default;
    ~Coordinator();
    Coordinator(const Coordinator&) = delete;
    Coordinator& operator=(const Coordinator&) = delete;

    // Main thread. The view must outlive the coordinator.
    void setupFrameUpdates(AJAFramePreviewNSView* previewView, std::shared_ptr<PreviewFrameSource> videoPlayer,
                           std::unique_ptr<PreviewRefreshSource> displayLink);

    // Main thread; taken up at the next refresh.
    void setVideoPlayer(std::shared_ptr<PreviewFrameSource> videoPlayer);
    void setContentFPS(double fps) { contentFPS_.store(fps); }
    void requestCadenceReset() { needsReset_.store(true); }

private:
    void tick(const RefreshTimestamp& stamp);
    void present(const EnginePicture& frame);
    std::shared_ptr<PreviewFrameSource> currentVideoPlayer();

    AJAFramePreviewNSView* previewView_ = nullptr;
    std::unique_ptr<PreviewRefreshSource> displayLink_;

    std::mutex videoPlayerMutex_;
    std::shared_ptr<PreviewFrameSource> videoPlayer_;
    std::atomic<double> contentFPS_{0};
    std::atomic<bool> needsReset_{false};

    // Refresh thread only.
    PreviewPacer<EnginePicture> pacer_;
    std::vector<EnginePicture> incoming_;
    EnginePicture lastSeen_;
    int64_t lastVideoTime_ = 0;
    double lastPaceHint_ = 0;
    PreviewDiagnostics diag_;
};

}  // namespace orvelo
