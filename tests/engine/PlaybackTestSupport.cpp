/*
 * Supplies the playback tests with numbered clips, recording players and ways to wait for engine
 * events. Clip recipes are encoder arguments plus a file name, which testMediaPath turns into a
 * path to load. A loaded player writes into a recording sink, whose log the emit side fills and
 * the tests read under one mutex. Pauses and cold starts are recognised from engine log lines, so
 * a change in that wording breaks the helpers that search for it.
 */
#include "PlaybackTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <thread>

#include "FrameBand.h"
#include "engine/base/EngineClock.h"
#include "engine/base/FourCC.h"
#include "engine/playback/PlayerParts.h"

namespace orvelo::engine::test {

namespace {

// The encoding options go after the inputs because ffmpeg applies options to the file that follows
// them, here the output. A slash in a rate such as 30000/1001 becomes an underscore, or the name
// would point into a directory.
MediaRecipe h264Clip(std::vector<std::string> arguments, std::string name) {
    const std::vector<std::string> encoding{"-c:v",    "libx264", "-preset", "veryfast", "-pix_fmt",
                                            "yuv420p", "-g",      "25",      "-crf",     "18"};
    arguments.insert(arguments.end(), encoding.begin(), encoding.end());
    for (char& c : name)
        if (c == '/') c = '_';
    return {name, arguments};
}

}  // namespace

// Rate and length are both in the name, so different clips don't share a file: 25 and 10 s give
// playback-25-10000ms.mov.
MediaRecipe frameNumberedClip(const std::string& rate, double seconds) {
    return h264Clip(frameNumberedVideoInput(rate, seconds),
                    "playback-" + rate + "-" + std::to_string(int(seconds * 1000)) + "ms.mov");
}

// EXPECT is used since a fatal assertion can't return from a function with a result; on failure
// the caller still gets the empty path.
std::string clip25(double seconds) {
    const std::string path = testMediaPath(frameNumberedClip("25", seconds));
    EXPECT_FALSE(path.empty());
    return path;
}

// Unlike clip25, these two report no failure themselves, so the caller has to check for an empty
// path.
std::string twoSecondClip() { return testMediaPath(frameNumberedClip("25", 2)); }
std::string tenSecondClip() { return testMediaPath(frameNumberedClip("25", 10)); }

MediaRecipe flatFrameNumberedClip(const std::string& rate, double seconds, int luma, int width, int height) {
    return h264Clip(frameNumberedFlatInput(rate, seconds, luma, width, height),
                    "flat-" + std::to_string(luma) + "-" + std::to_string(width) + "x" + std::to_string(height) + "-" +
                        rate + "-" + std::to_string(int(seconds * 1000)) + "ms.mov");
}

namespace {
// The ramp would reach full scale at 4 s; the clip lasts 3 s, so its audio peaks at 0.75 and
// doesn't clip.
constexpr double kTimeRampSeconds = 4;
}  // namespace

// Both channels carry t/4, so a sample's value tells its time in the clip, and PCM keeps it free
// of lossy coding.
MediaRecipe bandAndTimeRampClip() {
    std::vector<std::string> arguments = frameNumberedVideoInput("25", 3);
    const std::string ramp = "t/" + std::to_string(int(kTimeRampSeconds));
    for (const std::string& argument :
         {std::string("-f"), std::string("lavfi"), std::string("-i"), "aevalsrc=" + ramp + "|" + ramp + ":s=48000:d=3",
          std::string("-c:v"), std::string("libx264"), std::string("-preset"), std::string("veryfast"),
          std::string("-pix_fmt"), std::string("yuv420p"), std::string("-g"), std::string("50"), std::string("-bf"),
          std::string("2"), std::string("-c:a"), std::string("pcm_s24le")})
        arguments.push_back(argument);
    return {"loop-wrap-band-ramp.mov", arguments};
}

// The value expected at a sample counted per channel from the clip's start: index 48000 is one
// second in and gives 0.25.
double timeRampAt(int64_t index) { return double(index) / 48000.0 / kTimeRampSeconds; }

// Without a slash, npos + 1 wraps to 0 and the whole path is returned.
std::string fileName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

bool loggedWith(const log::Recorder& recorder, std::string_view part) {
    for (const std::string& line : recorder.lines())
        if (line.find(part) != std::string::npos) return true;
    return false;
}

// Answers the first cold start recorded, or nothing while none is logged, so it can be polled
// through waitUntil. Lines that don't yield all three numbers are passed over.
std::optional<ColdStartFill> coldStartFill(const log::Recorder& recorder) {
    for (const std::string& line : recorder.linesTagged("[EMIT]")) {
        ColdStartFill fill;
        if (std::sscanf(line.c_str(), "[EMIT] cold start: %d of %d frames decoded ahead in %lf ms", &fill.decoded,
                        &fill.capacity, &fill.waitedMs) != 3)
            continue;
        fill.gaveUp = line.find("starting before the queue is full") != std::string::npos;
        return fill;
    }
    return std::nullopt;
}

bool pauseAndAwaitIt(VideoFilePlayer& player) {
    // Recording begins before the pause is asked for, so its log line can't slip by; a refused
    // pause returns false without waiting.
    log::Recorder recorder;
    return player.pause() && waitUntil([&] { return loggedWith(recorder, "[SYNC-DIAG] paused"); });
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the deadline, so it is tried at least once even with a limit
    // of zero.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

size_t writtenCount(RecordingSinkLog& log) {
    std::lock_guard lock(log.mutex);
    return log.frames.size();
}

std::vector<int64_t> writtenFrameNumbers(RecordingSinkLog& log) {
    std::vector<int64_t> numbers;
    for (const RecordedFrame& frame : log.framesSnapshot()) numbers.push_back(frame.frameNumber);
    return numbers;
}

RecordingPreviewSink::RecordingPreviewSink(double fps, std::shared_ptr<RecordingSinkLog> log) : log_(std::move(log)) {
    preview_.configure(VideoFormatSpec{320, 180, fps, false});
}

bool RecordingPreviewSink::writeFrame(const PixelBuffer* picture, const uint8_t* audio, size_t audioBytes) {
    RecordedFrame frame;
    // Stamped before taking the lock, so that waiting for a reader of the log doesn't make the
    // write look late.
    frame.writtenNs = engineClockNs();
    frame.audioBytes = audioBytes;
    {
        std::lock_guard lock(log_->mutex);
        notePicture(frame, picture, log_->keepPictures);
        log_->frames.push_back(std::move(frame));
    }
    // Called with the lock released, so time spent in the preview doesn't block the tests' reads.
    // The frame stays recorded even if the preview turns it down.
    return preview_.writeFrame(picture, audio, audioBytes);
}

RetainedPixelBuffer bandedBgraPicture(int64_t number, int32_t width, int32_t height) {
    RetainedPixelBuffer picture = RetainedPixelBuffer::adopt(PixelBuffer::create(kPixelFormatBGRA, width, height));
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = picture->row(y);
        for (int32_t x = 0; x < width; ++x) {
            // The highest bit is leftmost. With 16 bits across 320 pixels, for example, x 0 to 19
            // would show bit 15 and x 300 to 319 bit 0.
            const int bit = kFrameBandBits - 1 - x * kFrameBandBits / width;
            const bool light = y < height * kFrameBandHeightFraction && ((number >> bit) & 1) != 0;
            row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = light ? 255 : 0;
            row[4 * x + 3] = 255;
        }
    }
    return picture;
}

// Answers one delay per switch, in the order given, less ordinary jitter and the time the machine
// held threads back. With 40 ms slots, a wait of 80 ms is 2 slots; jitter of 0.25 and 0.5 held
// back leave 1.25.
std::vector<double> switchDelaysInSlots(const std::vector<RecordedFrame>& frames,
                                        const std::vector<RecordedSwitch>& switches, int64_t slotNs,
                                        const orvelo::test::SchedulingJitterProbe& probe) {
    const auto isSwitch = [&](size_t index) {
        return std::any_of(switches.begin(), switches.end(),
                           [index](const RecordedSwitch& s) { return s.firstWrite == index; });
    };
    double jitterSlots = 0;
    for (size_t i = 1; i < frames.size(); ++i)
        if (!isSwitch(i))
            jitterSlots =
                std::max(jitterSlots, double(frames[i].writtenNs - frames[i - 1].writtenNs) / double(slotNs) - 1.0);
    std::vector<double> delays;
    for (const RecordedSwitch& s : switches) {
        if (s.firstWrite == 0 || s.firstWrite >= frames.size()) {
            // With no write before the switch, or none after it, there is nothing to measure;
            // infinity fails any upper bound.
            delays.push_back(std::numeric_limits<double>::infinity());
            continue;
        }
        // A switch asked for before the previous write counts only from that write.
        const int64_t from = std::max(s.askedNs, frames[s.firstWrite - 1].writtenNs);
        const int64_t to = frames[s.firstWrite].writtenNs;
        const double heldBackSlots = double(probe.summedWaitBetween(from, to).count()) / double(slotNs);
        delays.push_back(double(to - from) / double(slotNs) - jitterSlots - heldBackSlots);
    }
    return delays;
}

bool playFromFullQueue(VideoFilePlayer& player) {
    PlayerParts parts = player.parts();
    player.setRamBufferDepth(256);
    // The hold must be in place before play, or frames could leave while the queue is still
    // filling.
    parts.startGate.armHold();
    if (!player.play()) return false;
    // The whole clip and its end marker, or as much as the queue holds.
    const int wanted = int(std::min<int64_t>(parts.clipInfo.totalFrames() + 1, 256));
    // However long a busy machine takes to decode it: the hold is asked for again before
    // the gate would let it go by itself.
    bool filled = false;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!filled && std::chrono::steady_clock::now() < giveUp) {
        filled = waitUntil([&] { return parts.frameQueue.size() >= wanted; }, std::chrono::seconds(1));
        if (!filled) parts.startGate.armHold();
    }
    // The gate is opened even when the queue never filled, so a false answer doesn't leave the
    // player held.
    parts.startGate.armAt(engineClockNs());
    return filled;
}

RecordedPlayer playerWithRecordingSink(RecordingSinkOptions options) {
    RecordedPlayer recorded;
    auto sink = std::make_unique<RecordingSink>(options);
    sink->initialize();
    // The pointer and the log are taken before the move empties the local sink. The pointer is
    // valid only while the player keeps that sink.
    recorded.sink = sink.get();
    recorded.log = sink->log();
    recorded.player->parts().sink.install(std::move(sink));
    return recorded;
}

RecordedPlayer loadWithRecordingSink(const std::string& path, RecordingSinkOptions options) {
    RecordedPlayer recorded = playerWithRecordingSink(options);
    // A failed load shows as a null player, which callers must check before using anything else;
    // the sink pointer no longer holds then.
    if (!recorded.player->loadVideoFile(path)) recorded.player.reset();
    return recorded;
}

}  // namespace orvelo::engine::test
