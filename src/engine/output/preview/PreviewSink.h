#pragma once

// The sink that is current whenever no output device is attached. It draws nothing
// (the on-screen preview is fed from the engine's preview queue); it paces the emit
// thread in software on the steady clock and notes when the programme turns black or
// back to content.

#include <atomic>
#include <cstdint>

#include "engine/base/SteadyClock.h"
#include "engine/output/IVideoOutputSink.h"
#include "engine/output/preview/PreviewPacingStats.h"

namespace orvelo::engine {

class PreviewSink final : public IVideoOutputSink {
public:
    explicit PreviewSink(SteadyClock& clock = systemSteadyClock(),
                         bool pacingDiagnostics = PreviewPacingStats::enabledByEnvironment());

    int kind() const override { return kSinkKindPreview; }
    bool initialize() override;
    void shutdown() override;
    bool isReady() const override { return ready_; }
    // True exactly when spec.fps is above 0; the next wait starts a new schedule.
    bool configure(const VideoFormatSpec& spec) override;
    // Waits for the next slot of the grid; a frame less than two intervals late keeps
    // the grid, a longer stall starts a new one instead of bursting frames.
    void waitForNextFrameTime() override;
    // Ignores the audio; always accepts.
    bool writeFrame(const PixelBuffer* picture, const uint8_t* audio, size_t audioBytes) override;

    int64_t intervalNs() const { return intervalNs_; }
    int64_t nextDeadlineNs() const { return nextDeadlineNs_; }

private:
    void notePacing(PacingOutcome outcome, int64_t latenessNs);

    SteadyClock& clock_;
    const bool pacingDiagnostics_;
    // Read by the emit and idle threads through their own copy of the sink pointer.
    std::atomic<bool> ready_{false};
    int64_t intervalNs_ = 0;
    int64_t nextDeadlineNs_ = 0;
    bool needsAnchor_ = true;
    PreviewPacingStats stats_;
};

}  // namespace orvelo::engine
