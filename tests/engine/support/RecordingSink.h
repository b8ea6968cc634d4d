#pragma once

// A device sink for engine tests: reports the kind, queue level and capacity a test
// chooses and records every frame it is given (format, raster, the frame number the
// picture's band carries, audio bytes and the timecode set for it). Waits for the next
// frame slot return at once unless a test holds them; abortWaits() releases them. It
// answers the interface's questions as an output of its kind does: of the preview's
// kind it is no device, an AJA or a DeckLink paces by its frame queue, and only a
// DeckLink offers keying.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/PixelBuffer.h"
#include "engine/output/IDeviceSink.h"

namespace orvelo::engine {
class VideoFilePlayer;
}

namespace orvelo::engine::test {

struct RecordedTimecode {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int frames = 0;
    bool dropFrame = false;
    bool set = false;
};

struct RecordedFrame {
    uint32_t pixelFormat = 0;  // 0 for a frame without a picture
    int32_t width = 0;
    int32_t height = 0;
    int64_t frameNumber = -1;  // from the picture's band; -1 when it has none
    size_t audioBytes = 0;
    // Every audio byte was zero (true for a frame without audio too).
    bool audioSilent = true;
    RecordedTimecode timecode;
    RecordedTimecode analogLtc;
    int64_t writtenNs = 0;  // the engine clock at the write
    // What RecordingSinkLog::reportedFrame answered at the write (-1 without one).
    int64_t reportedFrame = -1;
    // The picture itself, when the log keeps pictures.
    RetainedPixelBuffer picture;
    // The audio block itself, when the log keeps audio.
    std::vector<int32_t> audio;
};

// Notes what a sink was given of `picture` (nothing for none): format, raster, band number,
// and the picture itself when `keep`.
void notePicture(RecordedFrame& frame, const PixelBuffer* picture, bool keep);

struct RecordingSinkOptions {
    int kind = kSinkKindAJA;
    int32_t bufferLevel = 0;
    int32_t bufferCapacity = 0;
    bool canKey = false;
    bool present = true;
    // The device has an analogue audio breakout that can carry LTC.
    bool analogBreakoutLTC = false;
    // An HD-only card: formats wider than this are refused (0: any width).
    int32_t maxWidth = 0;
    // initialize() fails with this text as the last error (empty: it succeeds).
    std::string initializeError{};
    // Waits run to the next slot of a frame grid at this rate, as a card's do (0: they
    // return at once).
    double waitRate = 0;
    // Called inside initialize() and shutdown(), on the caller's thread.
    std::function<void()> whileOpeningOrClosing{};
};

// What the sink saw; shared so that a test can read it after the engine deleted the sink.
struct RecordingSinkLog {
    std::mutex mutex;
    std::vector<RecordedFrame> frames;
    std::vector<VideoFormatSpec> configured;
    int initializeCalls = 0;
    int shutdownCalls = 0;
    int idleFramesWritten = 0;
    // The idle picture as last handed over.
    DeviceIdleKind idleKind = DeviceIdleKind::Black;
    std::string idleText;
    std::string idleImagePath;
    int holdImageClears = 0;
    // Every extra picture latency the engine asked for, in order.
    std::vector<int> extraVideoLatenciesMs;
    int abortCalls = 0;
    int waitCalls = 0;
    bool keyingEnabled = false;
    bool keyingExternal = false;
    bool destroyed = false;
    // Set before playing: every frame keeps its picture or its audio, for tests that look at them.
    bool keepPictures = false;
    bool keepAudio = false;
    // Set before playing: asked at each write, the frame the player reports at that moment.
    std::function<int64_t()> reportedFrame;

    std::vector<RecordedFrame> framesSnapshot();
};

class RecordingSink final : public IDeviceSink {
public:
    explicit RecordingSink(RecordingSinkOptions options = {},
                           std::shared_ptr<RecordingSinkLog> log = std::make_shared<RecordingSinkLog>());
    ~RecordingSink() override;

    const std::shared_ptr<RecordingSinkLog>& log() const { return log_; }
    // While held, waitForNextFrameTime() blocks until released or aborted.
    void holdWaits(bool held);
    // The queue level and capacity reported from now on.
    void setBuffer(int32_t level, int32_t capacity);
    // The card is unplugged (false) or back.
    void setPresent(bool present) { present_ = present; }

    int kind() const override { return options_.kind; }
    IDeviceSink* asDevice() override { return options_.kind == kSinkKindPreview ? nullptr : this; }
    bool initialize() override;
    void shutdown() override;
    bool isReady() const override;
    bool configure(const VideoFormatSpec& spec) override;
    void waitForNextFrameTime() override;
    void abortWaits() override;
    bool writeFrame(const PixelBuffer* picture, const uint8_t* audio, size_t audioBytes) override;

    void setNextFrameTimecode(int hours, int minutes, int seconds, int frames, bool dropFrame) override;
    void setNextFrameAnalogLTC(int hours, int minutes, int seconds, int frames, bool dropFrame) override;
    std::string lastError() const override;
    VideoFormatSpec currentSpec() const override;
    bool isDevicePhysicallyPresent() const override { return present_; }
    bool supportsAnalogBreakoutLTC() const override { return options_.analogBreakoutLTC; }
    bool pacesByFrameQueue() const override;
    bool offersKeying() const override { return options_.kind == kSinkKindDeckLink; }
    bool supportsKeying(bool) const override { return options_.canKey; }
    void setKeying(bool enabled, bool external) override;
    void setIdleContent(DeviceIdleKind kind, const std::string& text) override;
    void setIdleImagePath(const std::string& path) override;
    void setHoldImage(const std::string&) override {}
    void clearHoldImage() override;
    void setExtraVideoLatencyMs(int ms) override;
    bool writeIdleFrame() override;
    std::string genlockStatus() const override { return "Recording"; }
    double genlockFramerate() const override { return 0; }
    double observedFPS() const override { return 0; }
    double observedSmoothness() const override { return 1.0; }
    uint64_t totalFramesWritten() const override;
    int32_t deviceBufferLevel() const override { return bufferLevel_; }
    int32_t deviceBufferCapacity() const override { return bufferCapacity_; }
    uint64_t framesDropped() const override { return 0; }
    void resetDropBaseline() override {}
    void suppressDropReportingForFrames(int) override {}
    void armFpsWarmupFrames(int) override {}

private:
    const RecordingSinkOptions options_;
    std::shared_ptr<RecordingSinkLog> log_;
    std::atomic<int32_t> bufferLevel_;
    std::atomic<int32_t> bufferCapacity_;
    std::atomic<bool> present_;
    std::string lastError_;
    int64_t nextSlotNs_ = 0;
    bool ready_ = false;
    VideoFormatSpec spec_;
    RecordedTimecode nextTimecode_;
    RecordedTimecode nextAnalogLtc_;
    std::mutex waitMutex_;
    std::condition_variable waitReleased_;
    bool waitsHeld_ = false;
    uint64_t waitAborts_ = 0;
};

// Puts a recording device in place of the player's preview and returns what it records.
std::shared_ptr<RecordingSinkLog> attachRecordingSink(VideoFilePlayer& player, RecordingSinkOptions options = {});

}  // namespace orvelo::engine::test
