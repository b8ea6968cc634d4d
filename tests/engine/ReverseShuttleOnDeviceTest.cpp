// Reverse shuttle on a simulated AJA card and DeckLink device, at the speeds the J key
// gives, on a short-GOP H.264 clip made by ffmpeg: once reverse play is under way every
// slot of the device shows the next picture back, each for the slots the output's rate
// gives it, with no slot repeated for want of a picture and no drop counted. Judged from
// what the device recorded, on its own clock.

#include <DeckLinkAPI.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "DeckLinkSinkRig.h"
#include "FrameBand.h"
#include "JudgeWhileMachineKeepsTime.h"
#include "OutputFixtures.h"
#include "OutputSlots.h"
#include "PlaybackTestSupport.h"
#include "TestMedia.h"
#include "devices/aja/SimulatedAjaDriver.h"
#include "engine/base/EngineSettings.h"
#include "engine/base/FourCC.h"
#include "engine/playback/PlayerParts.h"

namespace orvelo::engine {
namespace {

namespace aja = devices::aja;

enum class Device { Aja, DeckLink };

struct ReverseCase {
    const char* name;
    Device device;
    // The output's rate; the clip's is 25.
    double outputFps;
    int step;
};

void PrintTo(const ReverseCase& c, std::ostream* out) { *out << c.name; }

constexpr double kClipFps = 25;
constexpr double kClipSeconds = 4;
// Reverse play starts here and runs back to frame 0: a multiple of every step tried, so
// that each run ends on frame 0.
constexpr int64_t kFromFrame = 96;
// The start's tolerance: the run's first picture (and, on the DeckLink device, the copies
// its fresh timeline is primed with) fills the queue before pacing by the slots begins.
constexpr size_t kStartPictures = 1;
// The clip the J key's whole ladder is pressed on.
constexpr double kLadderClipSeconds = 8;

// 720p25 H.264 with a key frame every 12 frames and B-frames between, the frame number in
// its band: several key frames in every reverse run, and real pictures to decode, at a
// raster a sanitizer build still decodes and converts in time.
std::string shortGopClip(double seconds = kClipSeconds) {
    std::vector<std::string> arguments = test::frameNumberedVideoInput("25", seconds, 1280, 720);
    const std::vector<std::string> encoding{"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p",
                                            "-g",   "12",      "-bf",     "2",        "-crf",     "23"};
    arguments.insert(arguments.end(), encoding.begin(), encoding.end());
    const std::string length = seconds == kClipSeconds ? "" : "-" + std::to_string(int(seconds)) + "s";
    return test::testMediaPath({"reverse-h264-720p25-gop12" + length + ".mov", arguments});
}

int64_t readBand(const uint8_t* v210, int width, int height, size_t rowBytes) {
    return test::readFrameBand(v210, kPixelFormatV210, width, height, rowBytes);
}

// A reader that holds the transfer it reads back once: the card takes the frame only after
// sleeping, so that it shows what it had again meanwhile. Armed with the index of the
// transfer, counted among those carrying a clip picture from the arming on; -1 holds none.
std::atomic<int> heldTransfer{-1};
std::atomic<int> transfersSinceArming{0};
std::atomic<int64_t> holdNs{0};

int64_t readBandHoldingOne(const uint8_t* v210, int width, int height, size_t rowBytes) {
    const int64_t frame = readBand(v210, width, height, rowBytes);
    if (frame >= 0 && transfersSinceArming.fetch_add(1) == heldTransfer.load())
        std::this_thread::sleep_for(std::chrono::nanoseconds(holdNs.load()));
    return frame;
}

// One picture of the run and the slots it was written for, in the order written.
struct Written {
    int64_t frame = 0;
    int writes = 0;
};

std::vector<Written> runs(const std::vector<int64_t>& frames) {
    std::vector<Written> written;
    for (int64_t frame : frames) {
        if (written.empty() || written.back().frame != frame) written.push_back({frame, 0});
        ++written.back().writes;
    }
    return written;
}

class ReverseShuttleOnDevice : public testing::TestWithParam<ReverseCase> {
protected:
    void SetUp() override {
        // The DeckLink library is chosen before any output list is read.
        ASSERT_TRUE(test::simulatedDeckLink().loaded());
        test::installScreens({{"eDP-1", 1}});
        clip_ = shortGopClip();
        ASSERT_FALSE(clip_.empty()) << "ffmpeg could not make the clip";
    }
    void TearDown() override {
        player_.reset();
        test::useAjaCards("", "");
        installEngineSettings(nullptr);
    }

    // A new player on the case's device, with nothing recorded yet; the AJA card reads each
    // transfer's frame number with `reader`.
    void attach(aja::FrameNumberReader reader = readBand) {
        const ReverseCase& c = GetParam();
        player_.reset();
        if (c.device == Device::Aja) {
            driver_ = test::useOnlyAjaCard("reverse", reader);
            ASSERT_TRUE(driver_);
        } else {
            test::useOnlyDeckLinkDevice();
        }
        player_ = std::make_unique<VideoFilePlayer>();
        player_->setDefaultOutputFormat(1280, 720, c.outputFps);
        player_->setAJAOutputMode(true);
        ASSERT_TRUE(player_->initializeAJADevice(0)) << player_->getLastAJAError();
        ASSERT_EQ(player_->activeOutputKind(), c.device == Device::Aja ? kSinkKindAJA : kSinkKindDeckLink);
    }

    // The frame number of the last picture the device was given; -1 before any.
    int64_t lastRecordedFrame() const {
        if (GetParam().device == Device::Aja) {
            const std::vector<aja::TransferRecord> all = driver_->card(0)->transfers();
            return all.empty() ? -1 : all.back().frameNumber;
        }
        const std::vector<OrveloSimDeckLinkFrame> all = test::simulatedDeckLink().frames();
        return all.empty() ? -1 : all.back().frameNumber;
    }
    size_t recordCount() const {
        return GetParam().device == Device::Aja ? driver_->card(0)->transfers().size()
                                                : test::simulatedDeckLink().frames().size();
    }

    // The clip pictures the device was given from record `from` on, and how they met its
    // slots; the DeckLink device's are read once each has reported how it went.
    std::vector<int64_t> judgedFrames(size_t from, test::OutputSlots& slots) const {
        std::vector<int64_t> frames;
        if (GetParam().device == Device::Aja) {
            const std::vector<aja::TransferRecord> all = driver_->card(0)->transfers();
            std::vector<aja::TransferRecord> played;
            for (size_t index = from; index < all.size(); ++index)
                if (all[index].frameNumber >= 0) played.push_back(all[index]);
            // The run's first write meets the flushed ring; its first picture's copies still
            // queued there set when the next ones are shown.
            slots = test::ajaOutputSlots(played, size_t(firstJudged(played) - played.cbegin()));
            for (const auto& record : played) frames.push_back(record.frameNumber);
            return frames;
        }
        std::vector<OrveloSimDeckLinkFrame> played;
        EXPECT_TRUE(test::waitUntil([&] {
            played.clear();
            const std::vector<OrveloSimDeckLinkFrame> all = test::simulatedDeckLink().frames();
            for (size_t index = from; index < all.size(); ++index)
                if (all[index].frameNumber >= 0 && all[index].result != bmdOutputFrameFlushed)
                    played.push_back(all[index]);
            return std::none_of(played.begin(), played.end(), [](const OrveloSimDeckLinkFrame& frame) {
                return frame.result == ORVELO_SIM_DECKLINK_PENDING;
            });
        }));
        const auto judgedFrom = firstJudged(played);
        slots = test::deckLinkOutputSlots(std::vector<OrveloSimDeckLinkFrame>(judgedFrom, played.cend()));
        for (const auto& frame : played) frames.push_back(frame.frameNumber);
        return frames;
    }

    // The first record past the start's tolerance.
    template <typename Record>
    static typename std::vector<Record>::const_iterator firstJudged(const std::vector<Record>& played) {
        auto at = played.begin();
        for (size_t pictures = 0; at != played.end(); ++at) {
            if (at != played.begin() && at->frameNumber != std::prev(at)->frameNumber) ++pictures;
            if (pictures == kStartPictures) break;
        }
        return at;
    }

    std::shared_ptr<InMemoryEngineSettings> settings_ = test::installFreshEngineSettings();
    std::string clip_;
    std::shared_ptr<aja::SimulatedAjaDriver> driver_;
    std::unique_ptr<VideoFilePlayer> player_;
};

TEST_P(ReverseShuttleOnDevice, EverySlotShowsTheNextPictureBackAndNoneIsDropped) {
    const ReverseCase& c = GetParam();
    const int slotsPerPicture = int(c.outputFps / kClipFps);
    // A repeated slot is judged only in a run where the machine kept this process running
    // to within a slot.
    const auto slot = std::chrono::nanoseconds(int64_t(1e9 / c.outputFps));
    // Judged in every attempt, stalled or not.
    std::string firstShort;
    orvelo::test::judgeWhileMachineKeepsTime(slot, [&](const orvelo::test::SchedulingJitterProbe&) {
        attach();
        if (!player_) return;
        VideoFilePlayer& player = *player_;
        ASSERT_TRUE(player.loadVideoFile(clip_));
        ASSERT_TRUE(player.seekToFrame(kFromFrame));
        ASSERT_TRUE(test::waitUntil([&] { return lastRecordedFrame() == kFromFrame; }))
            << "the sought frame reaches the device";
        const size_t before = recordCount();

        player.startReverse(c.step);
        ASSERT_TRUE(player.isReversing());
        // What the operator sees meanwhile.
        uint64_t mostDropped = 0;
        ASSERT_TRUE(test::waitUntil([&] {
            VideoFilePlayer::DeviceMetrics metrics;
            if (player.getDeviceMetrics(metrics)) mostDropped = std::max(mostDropped, metrics.framesDropped);
            return !player.isReversing();
        }));
        EXPECT_EQ(player.getCurrentFrameNumber(), 0);

        test::OutputSlots slots;
        const std::vector<Written> written = runs(judgedFrames(before, slots));
        std::vector<int64_t> pictures;
        for (const Written& w : written) pictures.push_back(w.frame);
        std::vector<int64_t> expected;
        for (int64_t frame = kFromFrame - c.step; frame >= 0; frame -= c.step) expected.push_back(frame);
        EXPECT_EQ(pictures, expected) << "every picture back to the clip's start, once, in order";

        // A picture written for more slots than its share is the device kept waiting for the
        // next; one written for fewer leaves the device a slot short, however idle the machine.
        int heldSlots = 0;
        std::string firstHeld;
        for (size_t index = kStartPictures; index < written.size(); ++index) {
            const int extra = written[index].writes - slotsPerPicture;
            if (extra < 0 && firstShort.empty())
                firstShort = "frame " + std::to_string(written[index].frame) + " written " +
                             std::to_string(written[index].writes) + " times";
            if (extra > 0 && firstHeld.empty())
                firstHeld = "frame " + std::to_string(written[index].frame) + " written " +
                            std::to_string(written[index].writes) + " times";
            heldSlots += std::max(extra, 0);
        }
        EXPECT_EQ(heldSlots, 0) << firstHeld;
        EXPECT_EQ(slots.repeatedSlots, 0) << slots.firstFault;
        EXPECT_EQ(slots.lateFrames, 0) << slots.firstFault;
        EXPECT_EQ(mostDropped, 0u) << "no drop is shown to the operator";
    });
    EXPECT_EQ(firstShort, "") << "every picture fills the slots the output's rate gives it";
}

// The J key pressed while reverse play runs: up the ladder from 2× to 4× and 8×, and back
// down to 2× as J does after its top speed, on a clip long enough for each speed to show
// several pictures. Each speed goes on from the picture last shown, on the same queue: no
// picture is written again for slots beyond its share (as a flushed queue primed afresh,
// or one kept waiting for the new speed's first pictures, would), no slot repeats and no
// drop is counted. (The top speeds decode many frames per picture shown: how they keep
// pace is the reverse shuttle benchmark's to measure, not a test's on a shared machine.)
TEST_P(ReverseShuttleOnDevice, EachSpeedOnTheLadderGoesOnFromThePictureLastShown) {
    const ReverseCase& c = GetParam();
    const int slotsPerPicture = int(c.outputFps / kClipFps);
    const auto slot = std::chrono::nanoseconds(int64_t(1e9 / c.outputFps));
    const std::string clip = shortGopClip(kLadderClipSeconds);
    ASSERT_FALSE(clip.empty()) << "ffmpeg could not make the clip";
    const int64_t from = int64_t(kLadderClipSeconds * kClipFps) - 4;
    // Each press once the device was given a picture this far below the run's start: a
    // few pictures at every speed, and the return to 2× with the clip's start still far off.
    const struct {
        int step;
        int64_t after;
    } presses[] = {{4, 8}, {8, 24}, {2, 64}};
    orvelo::test::judgeWhileMachineKeepsTime(slot, [&](const orvelo::test::SchedulingJitterProbe&) {
        attach();
        if (!player_) return;
        VideoFilePlayer& player = *player_;
        ASSERT_TRUE(player.loadVideoFile(clip));
        ASSERT_TRUE(player.seekToFrame(from));
        ASSERT_TRUE(test::waitUntil([&] { return lastRecordedFrame() == from; }));
        const size_t before = recordCount();

        player.startReverse(2);
        uint64_t mostDropped = 0;
        const auto watchDrops = [&] {
            VideoFilePlayer::DeviceMetrics metrics;
            if (player.getDeviceMetrics(metrics)) mostDropped = std::max(mostDropped, metrics.framesDropped);
        };
        for (const auto& press : presses) {
            ASSERT_TRUE(test::waitUntil([&] {
                watchDrops();
                const int64_t frame = lastRecordedFrame();
                return frame >= 0 && frame <= from - press.after;
            })) << "reverse play reaches the press to "
                << press.step << "x";
            ASSERT_TRUE(player.isReversing())
                << "reverse play is still under way at the press to " << press.step << "x";
            player.startReverse(press.step);
        }
        ASSERT_TRUE(test::waitUntil([&] {
            watchDrops();
            return !player.isReversing();
        }));

        test::OutputSlots slots;
        const std::vector<Written> written = runs(judgedFrames(before, slots));
        ASSERT_FALSE(written.empty());
        for (size_t index = 1; index < written.size(); ++index) {
            const int64_t back = written[index - 1].frame - written[index].frame;
            EXPECT_TRUE(back >= 1 && back <= 8)
                << "frame " << written[index].frame << " follows frame " << written[index - 1].frame;
        }
        EXPECT_EQ(written.back().frame, 0) << "the run goes on to the clip's first frame at 2x";

        int heldSlots = 0;
        std::string firstHeld;
        for (size_t index = kStartPictures; index < written.size(); ++index) {
            const int extra = written[index].writes - slotsPerPicture;
            if (extra > 0 && firstHeld.empty())
                firstHeld = "frame " + std::to_string(written[index].frame) + " written " +
                            std::to_string(written[index].writes) + " times";
            heldSlots += std::max(extra, 0);
        }
        std::string shown;
        for (const Written& w : written) shown += " " + std::to_string(w.frame) + "x" + std::to_string(w.writes);
        EXPECT_EQ(heldSlots, 0) << firstHeld << "; written:" << shown;
        EXPECT_EQ(slots.repeatedSlots, 0) << slots.firstFault;
        EXPECT_EQ(slots.lateFrames, 0) << slots.firstFault;
        EXPECT_EQ(mostDropped, 0u) << "no drop is shown to the operator";
    });
}

using ReverseShuttleEnd = ReverseShuttleOnDevice;

// Reverse play ends on the clip's first frame whatever the step: from a frame whose grid of
// steps passes over frame 0, and after a step up near the clip's start, when the pictures
// already decoded at the step before are kept to the new step's grid and the last stretch,
// counted from frame 0, lies off it. Every picture goes out once, further back than the one
// before, with none of the new grid's left out.
TEST_P(ReverseShuttleEnd, EndsOnTheClipsFirstFrameWhateverTheStep) {
    const struct {
        const char* name;
        int64_t from;
        int step;
        // The step J gives once the device was given a picture at or below `pressAt`; 0 none.
        int pressedStep;
        int64_t pressAt;
        // The pictures in order, when known whatever the machine's pace.
        std::vector<int64_t> expected;
    } cases[] = {
        {"2x from an odd frame", 33, 2, 0, 0, {31, 29, 27, 25, 23, 21, 19, 17, 15, 13, 11, 9, 7, 5, 3, 1, 0}},
        {"5x off the first frame's grid", 23, 5, 0, 0, {18, 13, 8, 3, 0}},
        // Pressed once the last stretch, counted from frame 0, is decoded at 2x on a grid of
        // odd frames: none of its pictures is on the 4x grid but frame 0.
        {"a step up near the start", 97, 2, 4, 41, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        attach();
        if (!player_) return;
        VideoFilePlayer& player = *player_;
        ASSERT_TRUE(player.loadVideoFile(clip_));
        ASSERT_TRUE(player.seekToFrame(c.from));
        ASSERT_TRUE(test::waitUntil([&] { return lastRecordedFrame() == c.from; }));
        const size_t before = recordCount();
        player.startReverse(c.step);
        if (c.pressedStep > 0) {
            ASSERT_TRUE(test::waitUntil([&] {
                const int64_t frame = lastRecordedFrame();
                return !player.isReversing() || (frame >= 0 && frame <= c.pressAt);
            }));
            player.startReverse(c.pressedStep);
        }
        ASSERT_TRUE(test::waitUntil([&] { return !player.isReversing(); }));
        EXPECT_EQ(player.getCurrentFrameNumber(), 0);

        test::OutputSlots slots;
        std::vector<int64_t> pictures;
        for (const Written& w : runs(judgedFrames(before, slots))) pictures.push_back(w.frame);
        ASSERT_FALSE(pictures.empty());
        EXPECT_EQ(pictures.back(), 0) << "the run ends on the clip's first frame";
        // By the step in force, or up to a step more where the last stretch, counted from
        // frame 0, begins.
        const int64_t widestStep = 2 * std::max(c.step, c.pressedStep) - 1;
        for (size_t index = 1; index < pictures.size(); ++index) {
            const int64_t back = pictures[index - 1] - pictures[index];
            EXPECT_TRUE(back >= 1 && back <= widestStep)
                << "frame " << pictures[index] << " follows frame " << pictures[index - 1];
        }
        if (!c.expected.empty()) {
            EXPECT_EQ(pictures, c.expected);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, ReverseShuttleEnd,
                         testing::Values(ReverseCase{"Aja25", Device::Aja, 25, 0},
                                         ReverseCase{"DeckLink25", Device::DeckLink, 25, 0}),
                         [](const testing::TestParamInfo<ReverseCase>& info) { return info.param.name; });

using ReverseShuttleDropReadout = ReverseShuttleOnDevice;

// A frame held back from the AJA card at twice the clip's rate: while the run's first
// picture still fills the flushed ring, the slots the card shows its first copy again are
// the run's start and no drop; later, every slot it shows a picture again is one.
TEST_P(ReverseShuttleDropReadout, CountsEverySlotTheCardRepeatsAfterTheFirstPictureOnce) {
    const ReverseCase& c = GetParam();
    const auto slot = std::chrono::nanoseconds(int64_t(1e9 / c.outputFps));
    const struct {
        const char* name;
        // The run's transfer held back: two to a picture.
        int held;
        // The slots the card repeats for it are judged.
        bool judged;
    } cases[] = {{"the first picture's second copy", 1, false}, {"the third picture's second copy", 5, true}};
    for (const auto& held : cases) {
        SCOPED_TRACE(held.name);
        orvelo::test::judgeWhileMachineKeepsTime(slot, [&](const orvelo::test::SchedulingJitterProbe&) {
            attach(readBandHoldingOne);
            if (!player_) return;
            VideoFilePlayer& player = *player_;
            ASSERT_TRUE(player.loadVideoFile(clip_));
            ASSERT_TRUE(player.seekToFrame(kFromFrame));
            ASSERT_TRUE(test::waitUntil([&] { return lastRecordedFrame() == kFromFrame; }));
            const size_t before = recordCount();
            // Past the ring's queue of three frames: the card runs dry whichever copy it is.
            holdNs = (6 * slot).count();
            transfersSinceArming = 0;
            heldTransfer = held.held;

            player.startReverse(c.step);
            uint64_t mostDropped = 0;
            ASSERT_TRUE(test::waitUntil([&] {
                VideoFilePlayer::DeviceMetrics metrics;
                if (player.getDeviceMetrics(metrics)) mostDropped = std::max(mostDropped, metrics.framesDropped);
                return !player.isReversing();
            }));
            heldTransfer = -1;
            test::OutputSlots slots;
            judgedFrames(before, slots);
            if (held.judged) {
                EXPECT_GT(slots.repeatedSlots, 0) << "the card ran dry for the held frame";
            }
            EXPECT_EQ(mostDropped, uint64_t(slots.repeatedSlots)) << slots.firstFault;
        });
    }
}

INSTANTIATE_TEST_SUITE_P(HeldFrame, ReverseShuttleDropReadout,
                         testing::Values(ReverseCase{"Aja50At2x", Device::Aja, 50, 2}),
                         [](const testing::TestParamInfo<ReverseCase>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(JKeySpeeds, ReverseShuttleOnDevice,
                         testing::Values(ReverseCase{"Aja25At1x", Device::Aja, 25, 1},
                                         ReverseCase{"Aja25At2x", Device::Aja, 25, 2},
                                         // Each picture fills two slots of the faster output.
                                         ReverseCase{"Aja50At2x", Device::Aja, 50, 2},
                                         ReverseCase{"DeckLink25At1x", Device::DeckLink, 25, 1},
                                         ReverseCase{"DeckLink25At2x", Device::DeckLink, 25, 2},
                                         ReverseCase{"DeckLink50At2x", Device::DeckLink, 50, 2}),
                         [](const testing::TestParamInfo<ReverseCase>& info) { return info.param.name; });

}  // namespace
}  // namespace orvelo::engine
