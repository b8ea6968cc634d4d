// A simulated AJA card attached to the player as the application attaches it, by its
// stable identifier: idle pictures at the card's rate, a clip played frame by frame
// through the ring with its audio and timecodes, the idle format retried at 1080p on an
// HD-only card, a 4K clip that card refuses, a fixed-output conversion that cannot be
// made, the card unplugged or refusing every frame while playing, and a cued web page refreshed by its pushes, which
// the card holds without a drop while a writer that falls behind in play still counts its drops.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FrameBand.h"
#include "OutputFixtures.h"
#include "PlaybackTestSupport.h"
#include "devices/aja/SimulatedAjaDriver.h"
#include "engine/base/EngineSettings.h"
#include "engine/base/FourCC.h"
#include "engine/output/OutputEnumeration.h"
#include "engine/playback/PlayerParts.h"
#include "log/Log.h"

namespace orvelo::engine {
namespace {

namespace aja = devices::aja;

using namespace std::chrono_literals;

constexpr uint32_t kAudioBytes25 = 1920 * 16 * 4;  // 16 channels of 32-bit samples at 25 fps

// 1 when every sample of the picture's groups is legal black (Y 64, Cb and Cr 512), else 0.
int64_t legalBlack(const uint8_t* v210, int width, int height, size_t rowBytes) {
    const size_t words = size_t((width + 5) / 6) * 4;
    for (int line = 0; line < height; ++line) {
        const uint8_t* row = v210 + rowBytes * size_t(line);
        for (size_t word = 0; word < words; ++word) {
            const uint32_t bits = uint32_t(row[4 * word]) | uint32_t(row[4 * word + 1]) << 8 |
                                  uint32_t(row[4 * word + 2]) << 16 | uint32_t(row[4 * word + 3]) << 24;
            // Samples run Cb Y Cr Y ... through the group: chroma at even places, luma at odd.
            for (size_t place = 0; place < 3; ++place) {
                const uint32_t sample = bits >> (10 * place) & 0x3FF;
                if (sample != ((word * 3 + place) % 2 == 0 ? 512u : 64u)) return 0;
            }
        }
    }
    return 1;
}

// One simulated card of this JSON text, found by the player's own enumeration.
class AttachedAjaCard : public testing::Test {
protected:
    void useCard(const std::string& cardJson) {
        static int file = 0;
        test::useAjaCards("attached-card-" + std::to_string(file++) + ".json", R"({"cards": [)" + cardJson + "]}");
        test::installScreens({{"eDP-1", 1}});
        driver_ = aja::SimulatedAjaDriver::fromEnvironment();
        ASSERT_TRUE(driver_);
        card().setFrameNumberReader(test::readV210FrameBand);
    }
    void TearDown() override {
        player_.reset();
        test::useAjaCards("", "");
        installEngineSettings(nullptr);
    }
    aja::SimulatedAjaCard& card() const { return *driver_->card(0); }
    std::string cardStableId() const {
        for (const OutputDeviceDescriptor& device : enumerateOutputDevices())
            if (device.kind == kSinkKindAJA) return device.stableID;
        return {};
    }
    size_t transferCount() const { return card().transfers().size(); }
    // The card's own count of slots that showed a picture again for want of a new one.
    uint64_t cardDropped() const {
        const auto status = card().autoCirculateStatus(aja::AjaChannel::Channel1);
        return status ? status->framesDropped : 0;
    }

    std::shared_ptr<InMemoryEngineSettings> settings_ = test::installFreshEngineSettings();
    std::shared_ptr<aja::SimulatedAjaDriver> driver_;
    std::unique_ptr<VideoFilePlayer> player_ = std::make_unique<VideoFilePlayer>();
};

TEST_F(AttachedAjaCard, IdlesAtTheCardsRateThenPlaysAClipFrameByFrame) {
    useCard(R"({"name": "Kona 5", "serial": "K5000001"})");
    VideoFilePlayer& player = *player_;
    player.setDefaultOutputFormat(1920, 1080, 25);
    ASSERT_TRUE(player.initializeOutputByStableID(cardStableId().c_str())) << player.getLastAJAError();
    EXPECT_EQ(player.activeOutputKind(), kSinkKindAJA);
    EXPECT_EQ(player.getAttachedDeviceName(), "Kona 5");
    EXPECT_EQ(player.getAttachNotice(), "");

    // Idle pictures: one per frame slot of the card, never two in one.
    ASSERT_TRUE(test::waitUntil([&] { return transferCount() >= 20; }));
    const std::vector<aja::TransferRecord> idle = card().transfers();
    for (size_t index = 1; index < idle.size(); ++index)
        EXPECT_GT(idle[index].verticalInterrupt, idle[index - 1].verticalInterrupt) << index;
    EXPECT_LE(idle.back().verticalInterrupt - idle.front().verticalInterrupt, 2 * (idle.size() - 1))
        << "idle pictures miss most of the card's frame slots";

    // A clip: every frame once, in order, each with its audio block and its timecode.
    player.setSDITimecodeEmbedEnabled(true);
    player.setSDITimecodeAbsoluteMode(true);
    ASSERT_TRUE(player.loadVideoFile(test::testMediaPath(test::flatFrameNumberedClip("25", 1, 128, 1920, 1080))));
    EXPECT_FALSE(player.parts().idleOutput.running());
    const size_t before = transferCount();
    ASSERT_TRUE(test::playFromFullQueue(player));
    ASSERT_TRUE(test::waitUntil([&] {
        const auto records = card().transfers();
        return std::any_of(records.begin() + std::ptrdiff_t(before), records.end(),
                           [](const aja::TransferRecord& r) { return r.frameNumber == 24; });
    }));
    VideoFilePlayer::DeviceMetrics metrics;
    ASSERT_TRUE(player.getDeviceMetrics(metrics));
    player.stop();

    const std::vector<aja::TransferRecord> all = card().transfers();
    std::vector<aja::TransferRecord> played;
    for (size_t index = before; index < all.size(); ++index)
        if (all[index].frameNumber >= 0) played.push_back(all[index]);
    ASSERT_GE(played.size(), 25u);
    for (int n = 0; n < 25; ++n) {
        SCOPED_TRACE(n);
        const aja::TransferRecord& record = played[size_t(n)];
        EXPECT_EQ(record.frameNumber, n);
        EXPECT_EQ(record.audioBytes, kAudioBytes25);
        EXPECT_EQ(aja::readRp188(record.rp188, aja::AjaTimecodeFormat::Fps25),
                  (aja::AjaTimecode{0, 0, n / 25, n % 25, false}));
    }
    EXPECT_EQ(metrics.framesDropped, 0u);
}

TEST_F(AttachedAjaCard, AnHdOnlyCardIdlesAt1080pAfterTheRetry) {
    useCard(R"({"name": "Io HD", "raster": "HD"})");
    log::Recorder recorder;
    ASSERT_TRUE(player_->initializeAJADevice(0)) << player_->getLastAJAError();
    EXPECT_TRUE(test::loggedWith(recorder, "[IDLE] configure 3840x2160@29.970 failed ("));
    EXPECT_TRUE(test::loggedWith(recorder, "\u2014 retrying idle at 1080p"));
    EXPECT_EQ(player_->getLastAJAError(), "");
    EXPECT_TRUE(player_->parts().idleOutput.running());
    ASSERT_TRUE(test::waitUntil([&] { return transferCount() >= 5; }));
    EXPECT_EQ(card().transfers().back().videoBytes,
              uint32_t(PixelBuffer::bytesPerRowFor(kPixelFormatV210, 1920) * 1080));
}

TEST_F(AttachedAjaCard, AnHdOnlyCardRefusingTheLoaded4KClipLeavesThePreview) {
    useCard(R"({"name": "Io HD", "raster": "HD"})");
    ASSERT_TRUE(player_->loadVideoFile(test::testMediaPath(test::flatFrameNumberedClip("25", 0.4, 128, 3840, 2160))));
    log::Recorder recorder;
    EXPECT_FALSE(player_->initializeAJADevice(0));
    EXPECT_TRUE(test::loggedWith(recorder, "[SINK] device configure() rejected current clip: "));
    EXPECT_NE(player_->getLastAJAError(), "");
    EXPECT_EQ(player_->activeOutputKind(), kSinkKindPreview);
    EXPECT_TRUE(player_->parts().sink.isReady());
    // The card was given back: it can be attached again at once.
    player_->unloadFile();
    EXPECT_TRUE(player_->initializeAJADevice(0)) << player_->getLastAJAError();
}

TEST_F(AttachedAjaCard, AFixedOutputConversionThatCannotBeMadeSendsBlackOfTheCardsRasterAndSaysSoOnce) {
    useCard(R"({"name": "Kona 5"})");
    card().setFrameNumberReader(legalBlack);
    VideoFilePlayer& player = *player_;
    player.setDefaultOutputFormat(1920, 1080, 25);
    player.setAJAOutputMode(true);
    ASSERT_TRUE(player.initializeOutputByStableID(cardStableId().c_str())) << player.getLastAJAError();
    ASSERT_TRUE(player.loadVideoFile(test::testMediaPath(test::flatFrameNumberedClip("25", 2, 128, 1280, 720))));
    const uint32_t cardRasterBytes = uint32_t(PixelBuffer::bytesPerRowFor(kPixelFormatV210, 1920) * 1080);
    const std::string status =
        "The 1280x720 picture cannot be fitted into the fixed output format 1920x1080: the output shows black";
    // Neither converter can fit a picture any more.
    player.parts().sink.fixedFrameConverter().teardown();
    player.parts().producerConverter.teardown();

    log::Recorder recorder;
    const size_t before = transferCount();
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(test::waitUntil([&] { return transferCount() >= before + 25; }));
    EXPECT_EQ(player.getLastAJAError(), status);
    player.stop();
    const std::vector<aja::TransferRecord> failing = card().transfers();
    for (size_t index = before; index < failing.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(failing[index].videoBytes, cardRasterBytes);
        EXPECT_EQ(failing[index].frameNumber, 1) << "not legal black";
    }
    EXPECT_EQ(recorder.linesTagged("[FrameConverter]").size(), 1u);
    EXPECT_TRUE(
        recorder.contains("[FrameConverter] conversion of 1280x720 to the fixed output 1920x1080 "
                          "failed \u2014 sending black until it works again"));

    // Set up again, the converters fit the clip's pictures and the status is clear.
    player.setDefaultOutputFormat(1920, 1080, 25);
    const size_t working = transferCount();
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(test::waitUntil([&] { return transferCount() >= working + 10; }));
    player.stop();
    const std::vector<aja::TransferRecord> fitted = card().transfers();
    EXPECT_EQ(fitted.back().videoBytes, cardRasterBytes);
    EXPECT_EQ(fitted.back().frameNumber, 0) << "still black";
    EXPECT_EQ(player.getLastAJAError(), "");
}

TEST_F(AttachedAjaCard, UnpluggingTheCardMidPlayDetachesToThePreview) {
    useCard(R"({"name": "Kona 5"})");
    VideoFilePlayer& player = *player_;
    player.setDefaultOutputFormat(1920, 1080, 25);
    ASSERT_TRUE(player.initializeAJADevice(0)) << player.getLastAJAError();
    ASSERT_TRUE(player.loadVideoFile(test::testMediaPath(test::flatFrameNumberedClip("25", 1, 128, 1920, 1080))));
    ASSERT_TRUE(player.play());
    const size_t before = transferCount();
    ASSERT_TRUE(test::waitUntil([&] { return transferCount() >= before + 5; }));

    card().setPluggedIn(false);
    EXPECT_TRUE(test::waitUntil([&] { return !player.isAJADevicePresentLive(); }));
    log::Recorder recorder;
    player.shutdownAJADevice();
    EXPECT_TRUE(test::loggedWith(recorder, "[SINK] detach to preview: stopping output threads, releasing device"));
    EXPECT_TRUE(test::loggedWith(recorder, "[SINK] detach to preview: done"));
    EXPECT_EQ(player.activeOutputKind(), kSinkKindPreview);
    EXPECT_FALSE(player.isPlaying());
    // The clip plays on in the preview.
    EXPECT_TRUE(player.play());
    player.stop();
}

TEST_F(AttachedAjaCard, ACardThatRefusesEveryFrameCountsThemDroppedAndGivesWayToThePreview) {
    const std::string stalledText =
        "The AJA card takes no frames: every transfer to it fails \u2014 check the card and its driver, then choose "
        "the output again in Settings \u2192 Output";
    useCard(R"({"name": "Kona 5"})");
    VideoFilePlayer& player = *player_;
    player.setDefaultOutputFormat(1920, 1080, 25);
    ASSERT_TRUE(player.initializeAJADevice(0)) << player.getLastAJAError();
    ASSERT_TRUE(player.loadVideoFile(test::testMediaPath(test::flatFrameNumberedClip("25", 3, 128, 1920, 1080))));
    ASSERT_TRUE(player.play());
    const size_t before = transferCount();
    ASSERT_TRUE(test::waitUntil([&] { return transferCount() >= before + 5; }));

    log::Recorder recorder;
    card().failTransfers(aja::kEveryTransfer);
    ASSERT_TRUE(test::waitUntil([&] { return !player.isAJADevicePresentLive(); }, std::chrono::seconds(2)));
    EXPECT_FALSE(player.isAJADeviceReady());
    EXPECT_EQ(player.getLastAJAError(), stalledText);
    // The thread that finds the stall first writes its line; the query above may come first.
    EXPECT_TRUE(test::waitUntil([&] { return recorder.contains("[AJA-SINK] ERROR: " + stalledText); }));
    VideoFilePlayer::DeviceMetrics metrics;
    EXPECT_TRUE(test::waitUntil([&] { return player.getDeviceMetrics(metrics) && metrics.framesDropped >= 12; }))
        << "every refused frame counts as dropped: " << metrics.framesDropped;

    // What the application's presence poll does with a device that is no longer there.
    player.shutdownAJADevice();
    EXPECT_EQ(player.activeOutputKind(), kSinkKindPreview);
    EXPECT_EQ(player.getLastAJAError(), stalledText) << "the reason stays for the operator";
    int errors = 0;
    for (const std::string& line : recorder.linesTagged("[AJA-SINK]"))
        errors += line.rfind("[AJA-SINK] ERROR: ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(errors, 1) << "the stall is logged once";
    EXPECT_TRUE(player.play());
    player.stop();
}

// A web page cued on the card, its renderer pushing a new picture every 100 ms and putting
// the newest on the output after a push at most every 0.25 s, as the application's does;
// then stopped seeks. Between single pictures the card shows the one it has again at every
// slot and counts each as dropped: that is the cued picture held on the output, no loss,
// and the operator's count stays 0. Played, a writer kept off the card for longer than its
// ring lasts leaves the ring empty, and those drops are counted.
TEST_F(AttachedAjaCard, ACuedPageRefreshedByItsPushesCountsNoDropsWhileAStalledWriterInPlayDoes) {
    using Clock = std::chrono::steady_clock;
    useCard(R"({"name": "Kona 5"})");
    VideoFilePlayer& player = *player_;
    player.setDefaultOutputFormat(1920, 1080, 29.97);
    ASSERT_TRUE(player.initializeAJADevice(0)) << player.getLastAJAError();
    const std::string page = "/shows/lobby.orveloweb";
    log::Recorder recorder;
    ASSERT_TRUE(player.preloadAndShowFirstFrame(page, 0));
    ASSERT_TRUE(
        test::waitUntil([&] { return recorder.contains("[FIRST-FRAME] synth cued at frame 0 (blackout=no)"); }));

    VideoFilePlayer::DeviceMetrics metrics;
    uint64_t mostDropped = 0;
    const auto noteDropped = [&] {
        EXPECT_TRUE(player.getDeviceMetrics(metrics));
        mostDropped = std::max(mostDropped, metrics.framesDropped);
    };
    const uint64_t cardDroppedAtCue = cardDropped();
    // The renderer pushes and refreshes on a thread of its own while the window polls.
    std::vector<int64_t> refreshed;
    std::atomic<bool> rendering{true};
    std::thread renderer([&] {
        Clock::time_point lastRefresh = Clock::now() - 1s;
        const Clock::time_point end = Clock::now() + 1500ms;
        for (int64_t push = 1; Clock::now() < end; ++push) {
            const int32_t pushed = player.pushLiveSynthFrame(page, test::bandedBgraPicture(push, 1920, 1080));
            EXPECT_EQ(pushed, 3);
            if (pushed == 3 && Clock::now() - lastRefresh >= 250ms) {
                EXPECT_TRUE(player.refreshCuedLiveSynth());
                lastRefresh = Clock::now();
                refreshed.push_back(push);
            }
            std::this_thread::sleep_for(100ms);
        }
        rendering = false;
    });
    while (rendering) {
        noteDropped();
        std::this_thread::sleep_for(2ms);
    }
    renderer.join();
    for (const int64_t frame : {90, 30}) {
        ASSERT_TRUE(player.seekToFrame(frame));
        noteDropped();
        std::this_thread::sleep_for(300ms);
    }
    EXPECT_GT(cardDropped(), cardDroppedAtCue + 30) << "the card held the cued page meanwhile";
    EXPECT_EQ(mostDropped, 0u);
    std::vector<int64_t> onCard;
    for (const aja::TransferRecord& record : card().transfers()) onCard.push_back(record.frameNumber);
    for (const int64_t push : refreshed)
        EXPECT_NE(std::find(onCard.begin(), onCard.end(), push), onCard.end()) << "refresh of push " << push;

    // Past the start's suppressed frames, with the ring filled again.
    const size_t beforePlay = transferCount();
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(test::waitUntil([&] {
        const int32_t level =
            player.parts().sink.ask(0, [](const IDeviceSink& device) { return device.deviceBufferLevel(); });
        return transferCount() >= beforePlay + 45 && level >= 4;
    }));
    const uint64_t cardDroppedInPlay = cardDropped();
    player.parts().sink.ask(0, [](const IDeviceSink&) {
        std::this_thread::sleep_for(1s);
        return 0;
    });
    EXPECT_GT(cardDropped(), cardDroppedInPlay) << "the ring ran empty";
    EXPECT_TRUE(test::waitUntil([&] { return player.getDeviceMetrics(metrics) && metrics.framesDropped > 0; }))
        << "the drops of the stalled writer are counted";
    player.stop();
}

}  // namespace
}  // namespace orvelo::engine
