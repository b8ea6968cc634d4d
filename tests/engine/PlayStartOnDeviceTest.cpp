// A clip made by ffmpeg, cued (its first frame parked on the output) or only loaded, on a
// simulated AJA card or DeckLink device, and then played at once, as an operator does: from
// the first frame the play writes, every frame slot of the device shows the next frame of
// the clip, each exactly once, with nothing repeated while the decoder gets going, on media
// slow to give its first pictures too; and the drops the play reports are the slots the
// device repeated. A resume from a pause goes on from the frame after the one on the output. A
// cue agreed with a paired machine lands its picture a fixed number of slots after the agreed
// instant.
// Judged from what the device recorded, on its own clock.

#include <DeckLinkAPI.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "DeckLinkSinkRig.h"
#include "FrameBand.h"
#include "JudgeWhileMachineKeepsTime.h"
#include "OutputFixtures.h"
#include "OutputSlots.h"
#include "PlaybackTestSupport.h"
#include "devices/aja/SimulatedAjaDriver.h"
#include "engine/base/EngineClock.h"
#include "engine/base/EngineSettings.h"
#include "engine/base/FourCC.h"
#include "engine/media/ReaderFaults.h"
#include "engine/playback/PlayerParts.h"

namespace orvelo::engine {
namespace {

namespace aja = devices::aja;

enum class Device { Aja, DeckLink };

struct Format {
    const char* name;
    Device device;
    int width;
    int height;
    const char* rate;
    double fps;
};

void PrintTo(const Format& format, std::ostream* out) { *out << format.name; }

// How the clip is readied before Play: cued as a double-click does, or only loaded.
enum class Readied { Cued, Loaded };

constexpr double kClipSeconds = 1;
// The DeckLink device is primed with the first frame and this many copies of it.
constexpr size_t kPrimeCopies = 2;

int64_t readBand(const uint8_t* v210, int width, int height, size_t rowBytes) {
    return test::readFrameBand(v210, kPixelFormatV210, width, height, rowBytes);
}

std::vector<int64_t> frameNumbers(const auto& records) {
    std::vector<int64_t> numbers;
    for (const auto& record : records) numbers.push_back(record.frameNumber);
    return numbers;
}

std::vector<int64_t> clipFrameNumbers(int64_t count) {
    std::vector<int64_t> numbers;
    for (int64_t n = 0; n < count; ++n) numbers.push_back(n);
    return numbers;
}

// A player on a simulated AJA card or DeckLink device, made afresh for each attempt.
class DeviceStart : public testing::Test {
protected:
    void SetUp() override {
        // The DeckLink library is chosen before any output list is read.
        ASSERT_TRUE(hook().loaded());
        test::installScreens({{"eDP-1", 1}});
    }
    // A new player on a device with nothing recorded yet.
    void startAttemptOnDevice(Device device) {
        player_.reset();
        device_ = device;
        if (device == Device::Aja) {
            driver_ = test::useOnlyAjaCard("play-start", readBand);
            ASSERT_TRUE(driver_);
        } else {
            test::useOnlyDeckLinkDevice();
        }
        player_ = std::make_unique<VideoFilePlayer>();
    }
    void TearDown() override {
        player_.reset();
        test::useAjaCards("", "");
        installEngineSettings(nullptr);
    }
    static const test::SimulatedDeckLinkHook& hook() { return test::simulatedDeckLink(); }
    aja::SimulatedAjaCard& card() const { return *driver_->card(0); }

    // Clip pictures the device was given, from record `from` on.
    std::vector<aja::TransferRecord> cardClipFrames(size_t from) const {
        const std::vector<aja::TransferRecord> all = card().transfers();
        std::vector<aja::TransferRecord> clip;
        for (size_t index = from; index < all.size(); ++index)
            if (all[index].frameNumber >= 0) clip.push_back(all[index]);
        return clip;
    }
    // Clip pictures the device was given from record `from` on, but for those a new timeline
    // flushed before they were shown.
    std::vector<OrveloSimDeckLinkFrame> deckLinkClipFrames(size_t from) const {
        const std::vector<OrveloSimDeckLinkFrame> all = hook().frames();
        std::vector<OrveloSimDeckLinkFrame> clip;
        for (size_t index = from; index < all.size(); ++index)
            if (all[index].frameNumber >= 0 && all[index].result != bmdOutputFrameFlushed) clip.push_back(all[index]);
        return clip;
    }
    size_t recordCount() const { return device_ == Device::Aja ? card().transfers().size() : hook().frames().size(); }
    bool cuedFrameReachedDevice() const {
        return device_ == Device::Aja ? !cardClipFrames(0).empty() : !deckLinkClipFrames(0).empty();
    }
    // The clip frames the device was given from record `from` on, in order.
    std::vector<int64_t> clipFramesSince(size_t from) const {
        return device_ == Device::Aja ? frameNumbers(cardClipFrames(from)) : frameNumbers(deckLinkClipFrames(from));
    }
    // The highest clip frame the device was given from record `from` on; -1 before any.
    int64_t highestFrameSince(size_t from) const {
        const std::vector<int64_t> numbers = clipFramesSince(from);
        return numbers.empty() ? -1 : *std::max_element(numbers.begin(), numbers.end());
    }
    // A clip of `seconds` at the format, loaded and cued: its first frame is on the output.
    void cueFlatClip(const Format& format, double seconds) {
        VideoFilePlayer& player = *player_;
        player.setDefaultOutputFormat(format.width, format.height, format.fps);
        ASSERT_TRUE(player.initializeAJADevice(0)) << player.getLastAJAError();
        const std::string clip =
            test::testMediaPath(test::flatFrameNumberedClip(format.rate, seconds, 128, format.width, format.height));
        ASSERT_TRUE(player.preloadAndShowFirstFrame(clip, 0));
        player.awaitFirstFrame();
        ASSERT_TRUE(test::waitUntil([&] { return cuedFrameReachedDevice(); }));
    }

    // From record `before` on, the play's frames reached the device's slots one after the
    // other, each once, with none repeated or late: the clip's `total` frames, after the
    // copies a DeckLink device is primed with.
    void expectEverySlotShowsTheNextFrameOnce(size_t before, int64_t total) const {
        test::OutputSlots slots;
        if (device_ == Device::Aja) {
            const std::vector<aja::TransferRecord> played = cardClipFrames(before);
            EXPECT_EQ(frameNumbers(played), clipFrameNumbers(total));
            slots = test::ajaOutputSlots(played);
            EXPECT_EQ(slots.frames, total);
        } else {
            // Every frame has left the screen and reported how it went.
            ASSERT_TRUE(test::waitUntil([&] {
                const std::vector<OrveloSimDeckLinkFrame> played = deckLinkClipFrames(before);
                return std::none_of(played.begin(), played.end(), [](const OrveloSimDeckLinkFrame& frame) {
                    return frame.result == ORVELO_SIM_DECKLINK_PENDING;
                });
            }));
            const std::vector<OrveloSimDeckLinkFrame> played = deckLinkClipFrames(before);
            slots = test::deckLinkOutputSlots(played);
            // The copies the device is primed with show the cued picture on until the next frame's slot.
            ASSERT_GT(played.size(), kPrimeCopies);
            std::vector<int64_t> numbers = frameNumbers(played);
            EXPECT_EQ(std::vector<int64_t>(numbers.begin(), numbers.begin() + kPrimeCopies + 1),
                      std::vector<int64_t>(kPrimeCopies + 1, 0));
            numbers.erase(numbers.begin(), numbers.begin() + kPrimeCopies);
            EXPECT_EQ(numbers, clipFrameNumbers(total));
            EXPECT_EQ(slots.frames, total + int64_t(kPrimeCopies));
        }
        EXPECT_EQ(slots.repeatedSlots, 0) << slots.firstFault;
        EXPECT_EQ(slots.lateFrames, 0) << slots.firstFault;
    }

    std::shared_ptr<InMemoryEngineSettings> settings_ = test::installFreshEngineSettings();
    Device device_ = Device::Aja;
    std::shared_ptr<aja::SimulatedAjaDriver> driver_;
    std::unique_ptr<VideoFilePlayer> player_;
};

class PlayStartOnDevice : public DeviceStart, public testing::WithParamInterface<std::tuple<Format, Readied>> {
protected:
    static const Format& format() { return std::get<Format>(GetParam()); }
    void startAttempt() { startAttemptOnDevice(format().device); }
};

TEST_P(PlayStartOnDevice, EverySlotFromTheFirstPlayedFrameShowsTheNextFrameOnce) {
    const Format& format = this->format();
    // A repeated or late slot is judged only in a run where the machine kept this process
    // running to within a slot.
    const auto slot = std::chrono::nanoseconds(int64_t(1e9 / format.fps));
    orvelo::test::judgeWhileMachineKeepsTime(slot, [&](const orvelo::test::SchedulingJitterProbe&) {
        startAttempt();
        if (!player_) return;
        VideoFilePlayer& player = *player_;
        player.setDefaultOutputFormat(format.width, format.height, format.fps);
        ASSERT_TRUE(player.initializeAJADevice(0)) << player.getLastAJAError();
        ASSERT_EQ(player.activeOutputKind(), format.device == Device::Aja ? kSinkKindAJA : kSinkKindDeckLink);

        const std::string clip = test::testMediaPath(
            test::flatFrameNumberedClip(format.rate, kClipSeconds, 128, format.width, format.height));
        const bool cued = std::get<Readied>(GetParam()) == Readied::Cued;
        ASSERT_TRUE(cued ? player.preloadAndShowFirstFrame(clip, 0) : player.loadVideoFile(clip));
        const int64_t total = player.parts().clipInfo.totalFrames();
        ASSERT_GE(total, int64_t(kClipSeconds * format.fps) - 1);
        // The operator plays as soon as the cued frame is on the output (the idle black before
        // it reads as a numbered picture too, so the cue's own work is waited for first). The
        // DeckLink device is primed with the loaded clip's first frame even without a cue; a
        // load alone parks nothing on the AJA card, which goes on showing what it had.
        if (cued) player.awaitFirstFrame();
        if (cued || format.device == Device::DeckLink) {
            ASSERT_TRUE(test::waitUntil([&] { return cuedFrameReachedDevice(); }));
        }
        const size_t before = recordCount();

        ASSERT_TRUE(player.play());
        ASSERT_TRUE(test::waitUntil([&] { return !player.isPlaying(); }));

        expectEverySlotShowsTheNextFrameOnce(before, total);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Formats, PlayStartOnDevice,
    testing::Combine(testing::Values(Format{"Aja720p50", Device::Aja, 1280, 720, "50", 50},
                                     Format{"Aja1080p25", Device::Aja, 1920, 1080, "25", 25},
                                     Format{"Aja1080p50", Device::Aja, 1920, 1080, "50", 50},
                                     Format{"DeckLink720p50", Device::DeckLink, 1280, 720, "50", 50},
                                     Format{"DeckLink1080p25", Device::DeckLink, 1920, 1080, "25", 25}),
                     testing::Values(Readied::Cued, Readied::Loaded)),
    [](const testing::TestParamInfo<std::tuple<Format, Readied>>& info) {
        return std::string(std::get<Format>(info.param).name) +
               (std::get<Readied>(info.param) == Readied::Cued ? "Cued" : "Loaded");
    });

// Media slow to give its first pictures, as a busy machine or a slow share makes it, but
// giving them steadily: the play waits for the queue to fill for as long as pictures keep
// coming, though that takes longer than a second, and then every slot of the device shows
// the next frame once.
class SlowSourceAtPlayStart : public DeviceStart, public testing::WithParamInterface<Format> {};

TEST_P(SlowSourceAtPlayStart, StartsWithTheQueueFullAndRepeatsNoSlot) {
    const Format& format = GetParam();
    constexpr double kSeconds = 2;
    // The play's first reads each take this long: together longer than a second.
    static constexpr int kSlowReads = 12;
    static constexpr auto kSlowRead = std::chrono::milliseconds(150);
    const auto slot = std::chrono::nanoseconds(int64_t(1e9 / format.fps));
    orvelo::test::judgeWhileMachineKeepsTime(slot, [&](const orvelo::test::SchedulingJitterProbe&) {
        startAttemptOnDevice(format.device);
        if (!player_) return;
        cueFlatClip(format, kSeconds);
        const int64_t total = player_->parts().clipInfo.totalFrames();
        const size_t before = recordCount();
        auto reads = std::make_shared<std::atomic<int>>(0);
        ScopedReaderFaults slowMedia([reads](const ReaderCallSite& site) -> ReaderFaultAction {
            if (site.call != ReaderCall::Read || reads->fetch_add(1) >= kSlowReads) return {};
            return {ReaderFault::Stall, kSlowRead};
        });
        log::Recorder recorder;
        ASSERT_TRUE(player_->play());
        ASSERT_TRUE(test::waitUntil([&] { return !player_->isPlaying(); }));

        EXPECT_EQ(slowMedia.faultsGiven(), kSlowReads);
        const std::optional<test::ColdStartFill> fill = test::coldStartFill(recorder);
        ASSERT_TRUE(fill);
        EXPECT_FALSE(fill->gaveUp);
        EXPECT_EQ(fill->decoded, fill->capacity);
        EXPECT_GT(fill->waitedMs, 1000) << "the slow reads were waited for";
        expectEverySlotShowsTheNextFrameOnce(before, total);
    });
}

INSTANTIATE_TEST_SUITE_P(Formats, SlowSourceAtPlayStart,
                         testing::Values(Format{"Aja1080p50", Device::Aja, 1920, 1080, "50", 50},
                                         Format{"DeckLink1080p25", Device::DeckLink, 1920, 1080, "25", 25}),
                         [](const testing::TestParamInfo<Format>& info) { return std::string(info.param.name); });

// The drops a play reports count from its first played frame on: what the device did
// while it held the cued picture is not the play's, and every slot the device repeats
// after the start and every frame it refuses just after it is reported once, as the
// device's own record has it.
struct StartDropCase {
    const char* name;
    Device device;
    // Transfers that fail once the first played frames are on the device.
    uint32_t failedTransfers;
};

class DropsAtPlayStart : public DeviceStart {};

TEST_F(DropsAtPlayStart, CountFromTheFirstPlayedFrameOn) {
    const Format format{"720p25", Device::Aja, 1280, 720, "25", 25};
    constexpr double kSeconds = 4;
    // Read while the clip still plays: at its end the device goes idle and starts afresh.
    constexpr int64_t kJudgedAtFrame = 40;
    const StartDropCase cases[] = {
        {"AJA, a clean start", Device::Aja, 0},
        {"AJA, three transfers fail just after the start", Device::Aja, 3},
        {"DeckLink, a clean start", Device::DeckLink, 0},
    };
    for (const StartDropCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto slot = std::chrono::nanoseconds(int64_t(1e9 / format.fps));
        orvelo::test::judgeWhileMachineKeepsTime(slot, [&](const orvelo::test::SchedulingJitterProbe&) {
            startAttemptOnDevice(c.device);
            if (!player_) return;
            cueFlatClip(format, kSeconds);
            const size_t before = recordCount();
            ASSERT_TRUE(player_->play());
            uint64_t refusedBefore = 0;
            if (c.failedTransfers > 0) {
                ASSERT_TRUE(test::waitUntil([&] { return highestFrameSince(before) >= 2; }));
                refusedBefore = card().failedTransferCount();
                card().failTransfers(c.failedTransfers);
            }
            ASSERT_TRUE(test::waitUntil([&] { return highestFrameSince(before) >= kJudgedAtFrame; }));
            VideoFilePlayer::DeviceMetrics metrics;
            ASSERT_TRUE(player_->getDeviceMetrics(metrics));
            ASSERT_TRUE(player_->isPlaying()) << "judged while the clip plays";
            const test::OutputSlots slots = c.device == Device::Aja
                                                ? test::ajaOutputSlots(cardClipFrames(before))
                                                : test::deckLinkOutputSlots(deckLinkClipFrames(before));
            const uint64_t refused = c.failedTransfers > 0 ? card().failedTransferCount() - refusedBefore : 0;
            EXPECT_EQ(refused, c.failedTransfers);
            EXPECT_EQ(metrics.framesDropped, uint64_t(slots.repeatedSlots) + refused) << slots.firstFault;
            if (c.failedTransfers == 0) {
                EXPECT_EQ(metrics.framesDropped, 0u);
            }
        });
    }
}

// A pause flushes the frames the device held past the one on the output, while the decoder
// has gone on ahead of it. Play resumes with the frame after the one on the output: never
// that frame again, and none skipped, whether the pause was plain or a seek was made in it.
// Outputs resumed together (a Primary and its Backup) then show one frame at each slot.
class ResumeFromPause : public DeviceStart {};

TEST_F(ResumeFromPause, PlaysOnFromTheFrameAfterTheOneOnTheOutput) {
    const Format format{"720p25", Device::Aja, 1280, 720, "25", 25};
    constexpr int64_t kSoughtWhilePaused = 60;
    const struct {
        const char* name;
        Device device;
        bool seekWhilePaused;
    } cases[] = {
        {"AJA, a plain pause", Device::Aja, false},
        {"AJA, a seek while paused", Device::Aja, true},
        {"DeckLink, a plain pause", Device::DeckLink, false},
        {"DeckLink, a seek while paused", Device::DeckLink, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startAttemptOnDevice(c.device);
        VideoFilePlayer& player = *player_;
        cueFlatClip(format, 4);
        ASSERT_TRUE(player.play());
        ASSERT_TRUE(test::waitUntil([&] { return player.getCurrentFrameNumber() >= 15; }));
        ASSERT_TRUE(test::pauseAndAwaitIt(player));
        // The decoder fills its queue meanwhile.
        ASSERT_TRUE(test::waitUntil([&] { return player.parts().frameQueue.size() >= 8; }));
        if (c.seekWhilePaused) {
            const size_t beforeSeek = recordCount();
            ASSERT_TRUE(player.seekToFrame(kSoughtWhilePaused));
            // The player names the sought frame as it sends it; on a busy machine the device
            // takes it, and a DeckLink device its priming copies, a moment later.
            const size_t copies = c.device == Device::Aja ? 1 : kPrimeCopies + 1;
            ASSERT_TRUE(test::waitUntil([&] {
                const std::vector<int64_t> given = clipFramesSince(beforeSeek);
                return size_t(std::count(given.begin(), given.end(), kSoughtWhilePaused)) >= copies;
            }));
            ASSERT_EQ(player.getCurrentFrameNumber(), kSoughtWhilePaused);
        }
        const int64_t onAir = player.getCurrentFrameNumber();
        const size_t before = recordCount();

        ASSERT_TRUE(player.play());
        ASSERT_TRUE(test::waitUntil([&] { return highestFrameSince(before) >= onAir + 6; }));
        player.stop();

        // Each picture once, as copies of one only fill its slots.
        std::vector<int64_t> pictures = clipFramesSince(before);
        pictures.erase(std::unique(pictures.begin(), pictures.end()), pictures.end());
        ASSERT_GE(pictures.size(), 5u);
        const std::vector<int64_t> expected{onAir + 1, onAir + 2, onAir + 3, onAir + 4, onAir + 5};
        EXPECT_EQ(std::vector<int64_t>(pictures.begin(), pictures.begin() + 5), expected);
    }
}

// A cue agreed with a paired machine: its picture reaches the card a fixed number of slots
// (the opening time, 320 ms at 25p) after the agreed instant, however long the clip took to
// open, so that two cards change clip in one slot; a command made while it waits lands it
// at once.
TEST_F(DeviceStart, AnAgreedCueLandsItsPictureAFixedNumberOfSlotsAfterTheAgreedInstant) {
    const Format format{"720p25", Device::Aja, 1280, 720, "25", 25};
    // Near the clip's start, so that it is read in well under the opening time even under a
    // sanitizer; not the first, which the cue before shows.
    static constexpr int64_t kCuedFrame = 1;
    static constexpr uint64_t kSlotsToLanding = 8;
    const struct {
        const char* name;
        std::chrono::milliseconds opening;
        bool seekWhileWaiting;
    } cases[] = {
        {"a clip that opens at once", std::chrono::milliseconds(0), false},
        {"a clip that takes 60 ms to open", std::chrono::milliseconds(60), false},
        {"a seek while the picture waits", std::chrono::milliseconds(0), true},
    };
    const auto slot = std::chrono::nanoseconds(int64_t(1e9 / format.fps));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        orvelo::test::judgeWhileMachineKeepsTime(slot / 4, [&](const orvelo::test::SchedulingJitterProbe&) {
            startAttemptOnDevice(Device::Aja);
            VideoFilePlayer& player = *player_;
            cueFlatClip(format, 4);
            const size_t before = recordCount();
            ScopedReaderFaults slowOpen([&c](const ReaderCallSite& site) -> ReaderFaultAction {
                if (site.call != ReaderCall::Open || c.opening.count() == 0) return {};
                return {ReaderFault::Stall, c.opening};
            });
            // Agreed in the middle of a slot, as a paired machine's deadline is.
            const uint64_t ticked = *card().outputVerticalInterruptCount(aja::AjaChannel::Channel1);
            while (*card().outputVerticalInterruptCount(aja::AjaChannel::Channel1) == ticked) {
            }
            const int64_t agreedNs = engineClockNs() + int64_t(slot.count()) / 2;
            const uint64_t agreedSlot = ticked + 1;
            const std::string clip =
                test::testMediaPath(test::flatFrameNumberedClip(format.rate, 4, 128, format.width, format.height));
            log::Recorder log;
            player.landNextParkedFrameAfter(agreedNs);
            ASSERT_TRUE(player.preloadAndShowFirstFrame(clip, kCuedFrame));
            if (c.seekWhileWaiting) {
                ASSERT_TRUE(player.seekToFrame(kCuedFrame + 10));
            }
            ASSERT_TRUE(player.awaitFirstFrame());
            // A machine too busy to read the picture by its landing shows it when read, and says so.
            const std::vector<std::string> lines = log.lines();
            const bool readInTime = std::none_of(lines.begin(), lines.end(), [](const std::string& line) {
                return line.find("after its agreed landing: shown at once") != std::string::npos;
            });

            const std::vector<aja::TransferRecord> given = cardClipFrames(before);
            const auto landed = std::find_if(given.begin(), given.end(), [](const aja::TransferRecord& record) {
                return record.frameNumber == kCuedFrame;
            });
            ASSERT_NE(landed, given.end());
            if (c.seekWhileWaiting) {
                if (readInTime) {
                    EXPECT_LT(landed->verticalInterrupt, agreedSlot + kSlotsToLanding) << "not held for the seek";
                }
            } else {
                EXPECT_GE(landed->verticalInterrupt, agreedSlot + kSlotsToLanding);
                if (readInTime) {
                    EXPECT_EQ(landed->verticalInterrupt, agreedSlot + kSlotsToLanding);
                }
            }
        });
    }
}

}  // namespace
}  // namespace orvelo::engine
