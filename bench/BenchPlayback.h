#pragma once

// What the playback benchmarks share: an output paced at the clip rate that writes nowhere.

#include <cstddef>
#include <cstdint>

#include "engine/output/preview/PreviewSink.h"

namespace orvelo::engine::bench {

// The preview sink's pacing at the clip rate, writing nowhere.
class PacedSink final : public IVideoOutputSink {
public:
    explicit PacedSink(double fps);
    int kind() const override { return kSinkKindPreview; }
    bool initialize() override { return preview_.initialize(); }
    void shutdown() override { preview_.shutdown(); }
    bool isReady() const override { return preview_.isReady(); }
    bool configure(const VideoFormatSpec& spec) override { return preview_.configure(spec); }
    void waitForNextFrameTime() override { preview_.waitForNextFrameTime(); }
    bool writeFrame(const PixelBuffer*, const uint8_t*, size_t) override { return true; }

private:
    PreviewSink preview_;
};

}  // namespace orvelo::engine::bench
