#pragma once

// What the playback tests share: frame-numbered clips of a chosen length, a preview
// sink that paces for real and records what it was given, and waiting for a condition.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Patience.h"
#include "RecordingSink.h"
#include "SchedulingJitterProbe.h"
#include "TestMedia.h"
#include "engine/base/PixelBuffer.h"
#include "engine/media/MediaSource.h"
#include "engine/output/preview/PreviewSink.h"
#include "engine/playback/VideoFilePlayer.h"
#include "log/Log.h"

namespace orvelo::engine::test {

// H.264, 320x180, frame-numbered, `rate` as ffmpeg reads it ("25", "30000/1001").
MediaRecipe frameNumberedClip(const std::string& rate, double seconds);
// As frameNumberedClip, one flat grey of 8-bit `luma` below the band, at any raster.
MediaRecipe flatFrameNumberedClip(const std::string& rate, double seconds, int luma, int width = 320, int height = 180);

// The rate of the 25 fps frame-numbered clips, and the paths of such clips, made once;
// clip25 fails the test when ffmpeg cannot make its clip.
inline constexpr double kFps = 25.0;
std::string clip25(double seconds);
std::string twoSecondClip();
std::string tenSecondClip();

// The output the synthetic-clip tests set: a small raster keeps the pictures cheap, 25 fps
// keeps the frame arithmetic plain.
inline constexpr int32_t kOutWidth = 320;
inline constexpr int32_t kOutHeight = 180;
inline constexpr double kOutFps = 25.0;

// 25 fps, 3 s (75 frames), key frames at 0 and 50 with B-frames between, the band on every
// picture, and stereo 48 kHz sound whose every sample tells its time (timeRampAt).
MediaRecipe bandAndTimeRampClip();
// The clip's sound, of full scale, at its sample `index` (48 kHz): no two samples alike.
double timeRampAt(int64_t index);

// The audio the engine writes with each frame: 16 channels, and at 25 fps 48 kHz samples.
inline constexpr size_t kOutputChannels = 16;
inline constexpr size_t kSamplesPerFrame = 48000 / 25;

// The path's last component.
std::string fileName(const std::string& path);

// Shortens the media reads' deadline while it lives.
class ReadTimeLimit {
public:
    explicit ReadTimeLimit(std::chrono::milliseconds limit) { setMediaReadTimeLimit(limit); }
    ~ReadTimeLimit() { setMediaReadTimeLimit(kMediaReadTimeLimit); }
    ReadTimeLimit(const ReadTimeLimit&) = delete;
    ReadTimeLimit& operator=(const ReadTimeLimit&) = delete;
};

// Polls `condition` every millisecond until it holds or `limit` passes.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = orvelo::test::kPatience);

// Whether a logged line holds `part`.
bool loggedWith(const log::Recorder& recorder, std::string_view part);

// How a play filled its queue before its first frame, from the line it logs then.
struct ColdStartFill {
    int decoded = 0;
    int capacity = 0;
    double waitedMs = 0;
    // It started before the queue was full.
    bool gaveUp = false;
};
// The fill of the first play logged while `recorder` lived; none before its line.
std::optional<ColdStartFill> coldStartFill(const log::Recorder& recorder);

// Pauses a playing player and waits until its output's thread has taken the pause: a
// frame it was writing at that moment has gone out, and nothing more goes until a resume.
bool pauseAndAwaitIt(VideoFilePlayer& player);

// How many frames the sink has been given so far.
size_t writtenCount(RecordingSinkLog& log);

// A switch into the next clip, as a run recorded it: the index of the next clip's first
// write and the engine clock instant the switch was asked for.
struct RecordedSwitch {
    size_t firstWrite = 0;
    int64_t askedNs = 0;
};

// For each switch, the frame slots its first write came after the later of the ask and
// the write before it, less what the machine took from the engine: the scheduling delay
// the same run shows elsewhere (the longest interval between two other writes beyond its
// one slot) and what the probe saw every thread of the process wait for a processor
// between that instant and the write (the next clip's frame passes from thread to thread,
// each of which a loaded machine may run on a fraction of a processor). So a machine busy
// with other work slows the case without failing it.
std::vector<double> switchDelaysInSlots(const std::vector<RecordedFrame>& frames,
                                        const std::vector<RecordedSwitch>& switches, int64_t slotNs,
                                        const orvelo::test::SchedulingJitterProbe& probe);

// The frame numbers (from the picture band) of the recorded frames, in write order.
std::vector<int64_t> writtenFrameNumbers(RecordingSinkLog& log);

// A 32BGRA picture carrying `number` in the test clips' frame band, black below it.
RetainedPixelBuffer bandedBgraPicture(int64_t number, int32_t width, int32_t height);

// The preview sink, paced on the real clock at the configured rate, recording every
// frame it is given in a RecordingSinkLog.
class RecordingPreviewSink final : public IVideoOutputSink {
public:
    RecordingPreviewSink(double fps, std::shared_ptr<RecordingSinkLog> log);
    int kind() const override { return kSinkKindPreview; }
    bool initialize() override { return preview_.initialize(); }
    void shutdown() override { preview_.shutdown(); }
    bool isReady() const override { return preview_.isReady(); }
    bool configure(const VideoFormatSpec& spec) override { return preview_.configure(spec); }
    void waitForNextFrameTime() override { preview_.waitForNextFrameTime(); }
    bool writeFrame(const PixelBuffer* picture, const uint8_t* audio, size_t audioBytes) override;

private:
    PreviewSink preview_;
    std::shared_ptr<RecordingSinkLog> log_;
};

// Starts playing with the whole clip decoded ahead (up to 256 frames): the first frame
// waits at a start gate while the decoder fills the queue, so that every write finds
// the frames it consumes already queued.
bool playFromFullQueue(VideoFilePlayer& player);

// A loaded player whose output is a RecordingSink of the given options.
struct RecordedPlayer {
    std::unique_ptr<VideoFilePlayer> player = std::make_unique<VideoFilePlayer>();
    RecordingSink* sink = nullptr;  // owned by the player
    std::shared_ptr<RecordingSinkLog> log;
};
// A player whose output is a new recording device.
RecordedPlayer playerWithRecordingSink(RecordingSinkOptions options = {});
RecordedPlayer loadWithRecordingSink(const std::string& path, RecordingSinkOptions options = {});

}  // namespace orvelo::engine::test
