// A frame-numbered clip made by ffmpeg, its sound a ramp whose every sample tells its time,
// plays on a simulated AJA card or DeckLink device, and while it plays trim OUT is set just
// ahead of the frame on the output, as the O key sets it at the playhead. By then the engine
// has frames past the new OUT decoded and queued, and the device holds some of them. Judged
// from what the device itself recorded: no frame at or past OUT reaches the output, every
// frame before it does, once and in order, a looping clip wraps to IN there instead of
// ending (and a wrap already queued plays on uncut) with IN shown once, and every frame slot
// inside the range carries its own sound.

#include <DeckLinkAPI.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "DeckLinkSinkRig.h"
#include "FinalStats.h"
#include "FrameBand.h"
#include "JudgeWhileMachineKeepsTime.h"
#include "OutputFixtures.h"
#include "PlaybackTestSupport.h"
#include "devices/aja/SimulatedAjaDriver.h"
#include "engine/base/EngineSettings.h"
#include "engine/base/FourCC.h"
#include "engine/playback/PlayerParts.h"
#include "log/Log.h"

namespace orvelo::engine {
namespace {

namespace aja = devices::aja;

enum class Device { Aja, DeckLink };

struct TrimCase {
    const char* name;
    Device device;
    bool looping;
    // OUT is set this many frames past the frame on the output: 1 is the O key at the
    // playhead, where every frame the device holds is past OUT.
    int64_t outAhead;
    // Fast-forward consumes this many frames per output frame.
    int rate = 1;
    // The loop's OUT stood at kWrapOut from the play on, and moves one frame earlier while
    // the output is `outAhead` frames before the new OUT: the device then holds the wrap.
    bool wrapQueued = false;
};

void PrintTo(const TrimCase& c, std::ostream* out) { *out << c.name; }

constexpr double kRate = 25;
constexpr double kClipSeconds = 6;
// OUT is set once the clip has played this far, with the queues full.
constexpr int64_t kSetOutAfter = 25;
constexpr int64_t kLoopIn = 5;
constexpr int64_t kWrapOut = 40;
constexpr int64_t kAudioRate = 48000;
// The ramp rises by one in this many seconds, so that a 6 s clip stays below full scale.
constexpr double kRampSeconds = 8;

// Flat pictures with the frame band, and stereo sound whose samples rise with time.
test::MediaRecipe bandAndRampClip() {
    std::vector<std::string> arguments = test::frameNumberedFlatInput("25", kClipSeconds, 128, 1280, 720);
    const std::string ramp = "t/" + std::to_string(int(kRampSeconds));
    for (const std::string& argument :
         {std::string("-f"), std::string("lavfi"), std::string("-i"),
          "aevalsrc=" + ramp + "|" + ramp + ":s=48000:d=" + std::to_string(int(kClipSeconds)), std::string("-c:v"),
          std::string("libx264"), std::string("-preset"), std::string("veryfast"), std::string("-pix_fmt"),
          std::string("yuv420p"), std::string("-g"), std::string("25"), std::string("-crf"), std::string("18"),
          std::string("-c:a"), std::string("pcm_s24le")})
        arguments.push_back(argument);
    return {"trim-out-band-ramp-1280x720.mov", arguments};
}

// The frame whose sound reaches `peak` (a 32-bit sample's magnitude) on its last sample.
int64_t frameOfRampPeak(uint32_t peak) { return std::llround(double(peak) / 2147483648.0 * kRampSeconds * kRate) - 1; }

int64_t readBand(const uint8_t* v210, int width, int height, size_t rowBytes) {
    return test::readFrameBand(v210, kPixelFormatV210, width, height, rowBytes);
}

class TrimOutWhilePlaying : public testing::TestWithParam<TrimCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(hook().loaded());
        test::installScreens({{"eDP-1", 1}});
    }
    void TearDown() override {
        player_.reset();
        test::useAjaCards("", "");
        installEngineSettings(nullptr);
    }
    static const test::SimulatedDeckLinkHook& hook() { return test::simulatedDeckLink(); }
    Device device() const { return GetParam().device; }

    // A new player on the device, with nothing recorded yet.
    void attachFreshDevice() {
        player_.reset();
        if (device() == Device::Aja) {
            driver_ = test::useOnlyAjaCard("trim-out", readBand);
            ASSERT_TRUE(driver_);
        } else {
            test::useOnlyDeckLinkDevice();
        }
        player_ = std::make_unique<VideoFilePlayer>();
        player_->setDefaultOutputFormat(1280, 720, kRate);
        ASSERT_TRUE(player_->initializeAJADevice(0)) << player_->getLastAJAError();
        ASSERT_EQ(player_->activeOutputKind(), device() == Device::Aja ? kSinkKindAJA : kSinkKindDeckLink);
    }

    // The clip frames the device was given from record `from` on, in order, but for those a
    // flush withdrew before the device showed them: what reached the output or is queued to.
    std::vector<int64_t> framesOnOutput(size_t from = 0) const {
        std::vector<int64_t> numbers;
        if (device() == Device::Aja) {
            const std::vector<aja::TransferRecord> records = driver_->card(0)->transfers();
            for (size_t index = from; index < records.size(); ++index)
                if (records[index].frameNumber >= 0 && !records[index].flushed)
                    numbers.push_back(records[index].frameNumber);
        } else {
            const std::vector<OrveloSimDeckLinkFrame> records = hook().frames();
            for (size_t index = from; index < records.size(); ++index)
                if (records[index].frameNumber >= 0 && records[index].result != bmdOutputFrameFlushed)
                    numbers.push_back(records[index].frameNumber);
        }
        return numbers;
    }
    // Taking frames back must not leave the device a slot with nothing new to show: the
    // run's closing statistics carry the device's own count.
    static void expectNoSlotLost(const log::Recorder& recorder) {
        ASSERT_TRUE(test::waitUntil([&] { return test::finalStatsDropped(recorder) >= 0; })) << "the run's end";
        EXPECT_EQ(test::finalStatsDropped(recorder), 0) << "slots the device repeated or lost";
    }
    size_t recordCount() const {
        return device() == Device::Aja ? driver_->card(0)->transfers().size() : hook().frames().size();
    }
    bool outputGot(int64_t frame, size_t from) const {
        const std::vector<int64_t> numbers = framesOnOutput(from);
        return std::find(numbers.begin(), numbers.end(), frame) != numbers.end();
    }

    // The frames from record `from` (and, on the DeckLink device, audio block `audioFrom`) on
    // that the output shows inside the range before `out` but whose slot lacks their own sound.
    std::vector<int64_t> slotsWithoutTheirSound(size_t from, size_t audioFrom, int64_t out) const {
        return device() == Device::Aja ? ajaSlotsWithoutTheirSound(from, out)
                                       : deckLinkSlotsWithoutTheirSound(from, audioFrom, out);
    }
    // The card takes each frame's sound with it: the ramp's peak names the frame it belongs to.
    std::vector<int64_t> ajaSlotsWithoutTheirSound(size_t from, int64_t out) const {
        std::vector<int64_t> lacking;
        const std::vector<aja::TransferRecord> records = driver_->card(0)->transfers();
        for (size_t index = from; index < records.size(); ++index) {
            const aja::TransferRecord& record = records[index];
            if (record.frameNumber < 0 || record.frameNumber >= out || record.flushed) continue;
            if (record.audioBytes == 0 || record.audioSilent ||
                frameOfRampPeak(record.audioPeaks[0]) != record.frameNumber)
                lacking.push_back(record.frameNumber);
        }
        return lacking;
    }
    // The device plays sound by its timeline: each frame's slot must be covered by sound
    // scheduled on the same timeline. A flush starts a new one, frames from time 0 again
    // and sound from an earlier stream time than before.
    std::vector<int64_t> deckLinkSlotsWithoutTheirSound(size_t from, size_t audioFrom, int64_t out) const {
        const std::vector<OrveloSimDeckLinkAudioBlock> blocks = hook().audioBlocks();
        std::vector<std::vector<OrveloSimDeckLinkAudioBlock>> soundByTimeline(1);
        for (size_t index = audioFrom; index < blocks.size(); ++index) {
            if (index > 0 && blocks[index].streamTime < blocks[index - 1].streamTime) soundByTimeline.emplace_back();
            soundByTimeline.back().push_back(blocks[index]);
        }
        std::vector<int64_t> lacking;
        const std::vector<OrveloSimDeckLinkFrame> records = hook().frames();
        size_t timeline = 0;
        for (size_t index = from; index < records.size(); ++index) {
            const OrveloSimDeckLinkFrame& record = records[index];
            if (record.displayTime == 0) ++timeline;
            if (record.frameNumber < 0 || record.frameNumber >= out || record.result == bmdOutputFrameFlushed ||
                record.result == bmdOutputFrameDropped || record.timeScale <= 0)
                continue;
            const int64_t start = record.displayTime * kAudioRate / record.timeScale;
            const int64_t end = (record.displayTime + record.duration) * kAudioRate / record.timeScale;
            int64_t heard = 0;
            if (timeline < soundByTimeline.size())
                for (const OrveloSimDeckLinkAudioBlock& block : soundByTimeline[timeline])
                    if (!block.silent)
                        heard += std::max<int64_t>(0, std::min(end, block.streamTime + int64_t(block.sampleFrames)) -
                                                          std::max(start, block.streamTime));
            if (heard < end - start) lacking.push_back(record.frameNumber);
        }
        return lacking;
    }
    size_t audioBlockCount() const { return device() == Device::Aja ? 0 : hook().audioBlocks().size(); }

    // Where the device's records stood when OUT moved.
    struct OutMove {
        int64_t out = 0;
        size_t records = 0;
        size_t audioBlocks = 0;
    };

    // Plays the cued clip and sets OUT `outAhead` frames past the frame on the output, just
    // after the output moved on to it, so that the new OUT is in place well before the next
    // slot.
    OutMove playAndSetOutAhead(const TrimCase& c) {
        VideoFilePlayer& player = *player_;
        const std::string clip = test::testMediaPath(bandAndRampClip());
        EXPECT_TRUE(player.preloadAndShowFirstFrame(clip, 0));
        player.awaitFirstFrame();
        player.setLooping(c.looping);
        player.setLoopRange(c.looping ? kLoopIn : -1, c.wrapQueued ? kWrapOut : -1);
        player.setPlaybackRate(c.rate);
        EXPECT_TRUE(player.play());
        OutMove move;
        if (c.wrapQueued) {
            move.out = kWrapOut - 1;
            EXPECT_TRUE(test::waitUntil([&] { return player.getCurrentFrameNumber() >= move.out - c.outAhead; }));
        } else {
            EXPECT_TRUE(test::waitUntil([&] { return player.getCurrentFrameNumber() >= kSetOutAfter; }));
            const int64_t before = player.getCurrentFrameNumber();
            EXPECT_TRUE(test::waitUntil([&] { return player.getCurrentFrameNumber() != before; }));
            move.out = player.getCurrentFrameNumber() + c.outAhead;
        }
        move.records = recordCount();
        move.audioBlocks = audioBlockCount();
        player.setLoopRange(c.looping ? kLoopIn : -1, move.out);
        return move;
    }

    std::shared_ptr<InMemoryEngineSettings> settings_ = test::installFreshEngineSettings();
    std::shared_ptr<aja::SimulatedAjaDriver> driver_;
    std::unique_ptr<VideoFilePlayer> player_;
};

// from, from + 1, ..., to - 1.
std::vector<int64_t> frameRangeFromTo(int64_t from, int64_t to) {
    std::vector<int64_t> frames;
    for (int64_t frame = from; frame < to; ++frame) frames.push_back(frame);
    return frames;
}

std::vector<int64_t> atOrPast(const std::vector<int64_t>& frames, int64_t out) {
    std::vector<int64_t> past;
    std::copy_if(frames.begin(), frames.end(), std::back_inserter(past), [&](int64_t frame) { return frame >= out; });
    return past;
}

// A frame the output showed well before OUT moved: the device holds fewer frames than this
// ahead of the one published.
constexpr int64_t kJudgedFrom = kSetOutAfter - 5;

// The frames a play at normal speed shows inside the range from kJudgedFrom on once OUT is
// `out`: the rest of the range, and for a loop the range again from IN, then IN once more.
std::vector<int64_t> rangePlayedOn(int64_t out, bool looping) {
    std::vector<int64_t> frames;
    for (int64_t frame = kJudgedFrom; frame < out; ++frame) frames.push_back(frame);
    if (!looping) return frames;
    for (int64_t frame = kLoopIn; frame < out; ++frame) frames.push_back(frame);
    frames.push_back(kLoopIn);
    return frames;
}

// The frames of `shown` inside the range from kJudgedFrom on, as many as `expected` holds for
// a loop, which goes on past what is judged, and all for a clip that ends.
std::vector<int64_t> rangeShownOn(const std::vector<int64_t>& shown, int64_t out, bool looping,
                                  const std::vector<int64_t>& expected) {
    std::vector<int64_t> frames;
    const auto from = std::find(shown.begin(), shown.end(), kJudgedFrom);
    for (auto frame = from; frame != shown.end() && (!looping || frames.size() < expected.size()); ++frame)
        if (*frame < out) frames.push_back(*frame);
    return frames;
}

// The last frame inside the range that a write consuming `rate` frames reaches: OUT - 1 at
// normal speed.
bool atRangeEnd(int64_t frame, int64_t out, int rate) { return frame < out && frame >= out - rate; }

TEST_P(TrimOutWhilePlaying, OutputStaysInsideTheNewRangeAndKeepsItsSound) {
    const TrimCase& c = GetParam();
    // The engine has until the device's slot for OUT to keep that frame off the output; a
    // machine that held the process off the processors for about as long leaves the attempt
    // unjudged.
    const double slotsAhead = std::ceil(double(c.outAhead) / c.rate);
    const auto margin = std::chrono::nanoseconds(int64_t((slotsAhead - 0.5) * 1e9 / kRate));
    // What the last attempt showed inside the range: however late the engine got to OUT's
    // move, every frame the device held inside the range reaches the output once, in order.
    std::optional<std::pair<std::vector<int64_t>, std::vector<int64_t>>> lastRange;
    int64_t lastOut = 0;
    orvelo::test::judgeWhileMachineKeepsTime(margin, [&](const orvelo::test::SchedulingJitterProbe&) {
        attachFreshDevice();
        if (HasFatalFailure()) return;
        VideoFilePlayer& player = *player_;
        log::Recorder recorder;
        const OutMove move = playAndSetOutAhead(c);
        const int64_t out = move.out;
        if (HasFailure()) return;

        if (c.looping) {
            // Twice round the loop, then stopped.
            size_t from = recordCount();
            for (int wrap = 0; wrap < 2; ++wrap) {
                ASSERT_TRUE(test::waitUntil([&] { return outputGot(kLoopIn + 2, from); }));
                from = recordCount();
            }
            EXPECT_TRUE(player.isPlaying()) << "a looping clip goes on playing";
            player.stop();
        } else {
            ASSERT_TRUE(test::waitUntil([&] { return !player.isPlaying(); }));
            EXPECT_TRUE(atRangeEnd(player.getCurrentFrameNumber(), out, c.rate))
                << "the clip ends on frame " << player.getCurrentFrameNumber() << ", not at the end of the range";
        }

        const std::vector<int64_t> shown = framesOnOutput();
        EXPECT_EQ(atOrPast(shown, out), std::vector<int64_t>{}) << "OUT " << out;
        if (c.rate == 1) {
            const std::vector<int64_t> expected = rangePlayedOn(out, c.looping);
            lastRange.emplace(rangeShownOn(shown, out, c.looping, expected), expected);
            lastOut = out;
        }
        const auto end =
            std::find_if(shown.begin(), shown.end(), [&](int64_t frame) { return atRangeEnd(frame, out, c.rate); });
        ASSERT_NE(end, shown.end()) << "the range's last frame reached the output";
        if (c.looping) {
            EXPECT_NE(std::find(end, shown.end(), kLoopIn), shown.end()) << "the loop wrapped to IN";
        }
        if (c.wrapQueued) {
            std::vector<int64_t> played;
            std::unique_copy(end, shown.end(), std::back_inserter(played));
            ASSERT_GE(played.size(), 4u);
            EXPECT_EQ(std::vector<int64_t>(played.begin(), played.begin() + 4),
                      (std::vector<int64_t>{out - 1, kLoopIn, kLoopIn + 1, kLoopIn + 2}))
                << "the wrap the device held plays on uncut";
        }
        EXPECT_EQ(slotsWithoutTheirSound(move.records, move.audioBlocks, out), std::vector<int64_t>{})
            << "frames shown inside the range without their own sound";
        if (c.rate == 1) expectNoSlotLost(recorder);
    });
    if (lastRange) {
        EXPECT_EQ(lastRange->first, lastRange->second)
            << "every frame from the one on the output to the last before OUT " << lastOut << " once and in order";
    }
}

using TrimOutAfterSwitch = TrimOutWhilePlaying;

// The clip ends with the next one pre-rolled and is followed at once by it, as the end of
// a clip in auto mode does: the device's queue still holds the last frames of the clip
// before when the next one's first frames join them. OUT set on the new clip's second frame
// then takes back what the device holds past it: the clip before's frames still queued go
// in again ahead of the new clip's first, so that each reaches the output once, in order.
TEST_P(TrimOutAfterSwitch, TheClipBeforesQueuedFramesStillReachTheOutput) {
    // Played from near the clip's end; judged from a frame the output shows well after the play.
    constexpr int64_t kPlayFrom = 125;
    constexpr int64_t kJudgedFromBefore = 135;
    const int64_t clipFrames = int64_t(kClipSeconds * kRate);
    // The new clip's OUT, set once its frame 1 was given to the device.
    constexpr int64_t kOut = 1;
    const auto slot = std::chrono::nanoseconds(int64_t(1e9 / kRate));
    orvelo::test::judgeWhileMachineKeepsTime(slot, [&](const orvelo::test::SchedulingJitterProbe&) {
        attachFreshDevice();
        if (HasFatalFailure()) return;
        VideoFilePlayer& player = *player_;
        const std::string clip = test::testMediaPath(bandAndRampClip());
        ASSERT_TRUE(player.preloadAndShowFirstFrame(clip, kPlayFrom));
        player.awaitFirstFrame();
        ASSERT_TRUE(player.preloadNextVideo(clip, false, -1, -1, false));
        ASSERT_TRUE(player.play());
        ASSERT_TRUE(test::waitUntil([&] { return !player.isPlaying(); }, std::chrono::seconds(30)))
            << "the clip before ends";
        const size_t atSwitch = recordCount();
        log::Recorder recorder;
        ASSERT_TRUE(player.switchToNextVideo());
        ASSERT_TRUE(test::waitUntil([&] {
            const std::vector<int64_t> given = framesOnOutput(atSwitch);
            return std::find(given.begin(), given.end(), kOut) != given.end();
        })) << "the new clip's frame "
            << kOut << " reaches the device";
        player.setLoopRange(-1, kOut);
        ASSERT_TRUE(test::waitUntil([&] { return !player.isPlaying(); })) << "the new clip ends at OUT";
        expectNoSlotLost(recorder);

        const std::vector<int64_t> shown = framesOnOutput();
        const auto from = std::find(shown.begin(), shown.end(), kJudgedFromBefore);
        ASSERT_NE(from, shown.end());
        std::vector<int64_t> expected = frameRangeFromTo(kJudgedFromBefore, clipFrames);
        expected.push_back(0);
        EXPECT_EQ(std::vector<int64_t>(from, shown.end()), expected)
            << "the clip before's last frames, then the new clip's up to OUT " << kOut << ", once and in order";
    });
}

using TrimOutAfterPlayStart = TrimOutWhilePlaying;

// A play starts the device's output afresh: the DeckLink device primes its new timeline with
// copies of the first frame queued behind it. OUT set at the playhead while they still play
// keeps the next frame off the output, and every frame before OUT reaches it once, in order.
TEST_P(TrimOutAfterPlayStart, TheFirstFramesHeldByTheDeviceStayInsideTheRange) {
    constexpr int64_t kPlayFrom = 10;
    const auto slot = std::chrono::nanoseconds(int64_t(1e9 / kRate));
    orvelo::test::judgeWhileMachineKeepsTime(slot, [&](const orvelo::test::SchedulingJitterProbe&) {
        attachFreshDevice();
        if (HasFatalFailure()) return;
        VideoFilePlayer& player = *player_;
        ASSERT_TRUE(player.preloadAndShowFirstFrame(test::testMediaPath(bandAndRampClip()), kPlayFrom));
        player.awaitFirstFrame();
        const size_t atPlay = recordCount();
        log::Recorder recorder;
        ASSERT_TRUE(player.play());
        ASSERT_TRUE(test::waitUntil([&] { return outputGot(kPlayFrom + 1, atPlay); }))
            << "the frame after the first reaches the device";
        const int64_t out = player.getCurrentFrameNumber() + 1;
        player.setLoopRange(-1, out);
        ASSERT_TRUE(test::waitUntil([&] { return !player.isPlaying(); })) << "the clip ends at OUT";
        expectNoSlotLost(recorder);

        std::vector<int64_t> pictures;
        const std::vector<int64_t> shown = framesOnOutput(atPlay);
        std::unique_copy(shown.begin(), shown.end(), std::back_inserter(pictures));
        EXPECT_EQ(pictures, frameRangeFromTo(kPlayFrom, out))
            << "every frame from the first played to the last before OUT " << out << ", once and in order";
    });
}

INSTANTIATE_TEST_SUITE_P(Devices, TrimOutAfterPlayStart,
                         testing::Values(TrimCase{"Aja", Device::Aja, false, 1},
                                         TrimCase{"DeckLink", Device::DeckLink, false, 1}),
                         [](const testing::TestParamInfo<TrimCase>& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Devices, TrimOutAfterSwitch,
                         testing::Values(TrimCase{"Aja", Device::Aja, false, 1},
                                         TrimCase{"DeckLink", Device::DeckLink, false, 1}),
                         [](const testing::TestParamInfo<TrimCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Cases, TrimOutWhilePlaying,
                         testing::Values(TrimCase{"AjaOutAtPlayhead", Device::Aja, false, 1},
                                         TrimCase{"AjaOutInsideDeviceQueue", Device::Aja, false, 3},
                                         TrimCase{"AjaOutPastDeviceQueue", Device::Aja, false, 10},
                                         TrimCase{"AjaLoopingOutAtPlayhead", Device::Aja, true, 1},
                                         TrimCase{"AjaLoopingOutInsideDeviceQueue", Device::Aja, true, 3},
                                         TrimCase{"AjaLoopingWrapQueued", Device::Aja, true, 2, 1, true},
                                         TrimCase{"AjaFastForwardOutBeforeNextWrite", Device::Aja, false, 3, 4},
                                         TrimCase{"AjaFastForwardOutInsideDeviceQueue", Device::Aja, false, 9, 4},
                                         TrimCase{"DeckLinkOutAtPlayhead", Device::DeckLink, false, 1},
                                         TrimCase{"DeckLinkOutInsideDeviceQueue", Device::DeckLink, false, 2},
                                         TrimCase{"DeckLinkLoopingOutAtPlayhead", Device::DeckLink, true, 1},
                                         TrimCase{"DeckLinkLoopingOutInsideDeviceQueue", Device::DeckLink, true, 2},
                                         TrimCase{"DeckLinkLoopingWrapQueued", Device::DeckLink, true, 2, 1, true}),
                         [](const testing::TestParamInfo<TrimCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvelo::engine
