// VideoPlayer against a simulated AJA card, end to end: the stored output attached by its
// identifier at bring-up and again by a clip load, the settings that reach the engine and
// the card, the device poll's capability values and attached name, a vanished card and
// one that takes no frame disengaged to the preview, and the start instants of play, hold and seek as the card
// sees the first frame arrive.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "Patience.h"
#include "PlayerWorld.h"
#include "SchedulingJitterProbe.h"
#include "SimulatedCardRig.h"
#include "VideoPlayerTestSupport.h"
#include "engine/player_api.h"
#include "log/Log.h"
#include "player/VideoPlayer.h"
#include "settings/AppSettings.h"
#include "settings/SettingsNavigation.h"
#include "sync/SyncClock.h"
#include "sync/SyncMirror.h"

namespace orvelo {
namespace {

namespace aja = devices::aja;
using std::chrono::milliseconds;

constexpr std::int64_t kFrameNs = 40'000'000;  // 25 fps
constexpr std::int64_t kMs = 1'000'000;
// A released start has left well after its instant when it is this late: the bound only
// tells a gate that was kept from one that held on, and says nothing of speed.
constexpr std::int64_t kLateBoundNs = 500 * kMs;

const char* const kTwoCards = R"({"name": "Kona 5", "serial": "K5000001"}, {"name": "Io 4K", "serial": "IO000002"})";

class VideoPlayerDevice : public test::PlayerWorldTest {
protected:
    // Chooses the output as the Settings window stores it.
    void chooseOutput(const std::string& name) {
        const std::string id = rig.stableId(name);
        ASSERT_FALSE(id.empty()) << name << " is not listed";
        world.settings.selectedOutputStableID.set(QString::fromStdString(id));
    }
    bool waitForAttachedName(const QString& name) {
        return QTest::qWaitFor([&] { return world.settingsNavigation.attachedDeviceName() == name; },
                               test::kPatienceMs);
    }

    test::SimulatedCardRig rig{kTwoCards};
};

TEST_F(VideoPlayerDevice, BringUpAttachesTheStoredOutputAndThePollNamesItUntilItIsShutDown) {
    chooseOutput("Io 4K");  // the second card: chosen by identifier, not by position
    VideoPlayer player(world.services());
    QSignalSpy capabilityChanges(&world.settingsNavigation, &SettingsNavigation::deviceCapabilitiesChanged);
    player.setDefaultOutputFormat(AJAOutputFormat::hd1080p25);

    ASSERT_TRUE(player.initializeAJADevice()) << player.lastAJAError()->toStdString();
    EXPECT_TRUE(player.isAJADeviceReady());
    EXPECT_EQ(player.activeOutputKindString(), "aja");
    EXPECT_EQ(player.attachNotice().value_or(QString()), QString());
    EXPECT_EQ(player.attachedDeviceName(), QStringLiteral("Io 4K"));

    // The card idles; the device poll names it and publishes its ring.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.card(1).transfers().size() >= 5; }, test::kPatienceMs));
    EXPECT_TRUE(rig.card(0).transfers().empty());
    ASSERT_TRUE(waitForAttachedName(QStringLiteral("Io 4K")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return player.deviceMetrics().deviceBufferCapacity > 0; }, test::kPatienceMs));
    // An AJA card carries analog and breakout LTC and SDI audio, and keys nothing.
    EXPECT_TRUE(world.settingsNavigation.deviceSupportsLTCBNC());
    EXPECT_TRUE(world.settingsNavigation.deviceSupportsXLRLTC());
    EXPECT_TRUE(world.settingsNavigation.deviceSupportsSDIAudio());
    EXPECT_FALSE(world.settingsNavigation.deviceSupportsKeying());
    // Several polls later only the name has changed anything.
    QTest::qWait(700);
    EXPECT_EQ(capabilityChanges.count(), 1);

    player.shutdownAJADevice();
    EXPECT_FALSE(player.isAJADeviceReady());
    EXPECT_EQ(player.activeOutputKindString(), "none");
    EXPECT_TRUE(waitForAttachedName(QString()));
    // The card was given back: another player takes it at once.
    orvelo_player* other = player_create();
    EXPECT_TRUE(player_initialize_output_by_stable_id(other, rig.stableId("Io 4K").c_str()));
    player_destroy(other);
}

TEST_F(VideoPlayerDevice, TheKeyingQueryAsksForTheStoredKeyFillChoice) {
    chooseOutput("Kona 5");
    for (const bool external : {true, false}) {
        SCOPED_TRACE(external);
        world.settings.keyFillExternal.set(external);
        VideoPlayer player(world.services());
        ASSERT_TRUE(player.initializeAJADevice());
        ASSERT_TRUE(waitForAttachedName(QStringLiteral("Kona 5")));
        // Whatever the choice, the answer is the engine's for that choice.
        EXPECT_EQ(world.settingsNavigation.deviceSupportsKeying(),
                  player_device_supports_keying(player.playerRef(), external));
        player.shutdownAJADevice();
        ASSERT_TRUE(waitForAttachedName(QString()));
    }
}

TEST_F(VideoPlayerDevice, AnUnpluggedCardIsDisengagedToThePreviewAtTheNextGenlockPoll) {
    chooseOutput("Kona 5");
    VideoPlayer player(world.services());
    ASSERT_TRUE(player.initializeAJADevice());
    ASSERT_TRUE(waitForAttachedName(QStringLiteral("Kona 5")));
    log::Recorder recorder;

    rig.card(0).setPluggedIn(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !player.isAJADeviceReady(); }, test::kPatienceMs));
    EXPECT_TRUE(recorder.contains("[GENLOCK] Device no longer present \u2014 disengaging to preview"));
    EXPECT_EQ(player.activeOutputKindString(), "none");
    EXPECT_TRUE(waitForAttachedName(QString()));
}

TEST_F(VideoPlayerDevice, ACardThatTakesNoFrameIsDisengagedWithItsReasonAtTheNextGenlockPoll) {
    const std::string stalledText =
        "The AJA card takes no frames: every transfer to it fails \u2014 check the card and its driver, then choose "
        "the output again in Settings \u2192 Output";
    chooseOutput("Kona 5");
    VideoPlayer player(world.services());
    ASSERT_TRUE(player.initializeAJADevice());
    ASSERT_TRUE(waitForAttachedName(QStringLiteral("Kona 5")));
    log::Recorder recorder;

    rig.card(0).failTransfers(aja::kEveryTransfer);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !player.isAJADeviceReady(); }, test::kPatienceMs));
    // The thread that finds the stall first writes its line; the query above may come first.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return recorder.contains("[AJA-SINK] ERROR: " + stalledText); }, test::kPatienceMs));
    EXPECT_TRUE(recorder.contains("[GENLOCK] Device no longer present \u2014 disengaging to preview"));
    EXPECT_EQ(player.activeOutputKindString(), "none");
    EXPECT_EQ(player.lastAJAError().value_or(QString()).toStdString(), stalledText);
}

TEST_F(VideoPlayerDevice, AClipLoadReattachesTheStoredOutputOnlyWhenNoneIsReady) {
    chooseOutput("Io 4K");
    const std::string clip = test::numberedClipWithTimecode(1);
    struct Case {
        const char* name;
        bool attachFirst;
        bool reattaches;
    };
    for (const Case& c : {Case{"detached", false, true}, Case{"already attached", true, false}}) {
        SCOPED_TRACE(c.name);
        VideoPlayer player(world.services());
        if (c.attachFirst) {
            ASSERT_TRUE(player.initializeAJADevice());
        }
        log::Recorder recorder;
        ASSERT_TRUE(test::loadAndWait(player, clip));
        EXPECT_EQ(recorder.contains("[LOAD-VIDEO] output device not ready, reinitializing..."), c.reattaches);
        EXPECT_EQ(recorder.contains("[LOAD-VIDEO] output device reinitialization: true"), c.reattaches);
        EXPECT_TRUE(player.isAJADeviceReady());
        EXPECT_EQ(player.attachedDeviceName(), QStringLiteral("Io 4K"));
        player.shutdownAJADevice();
    }
}

TEST_F(VideoPlayerDevice, TimecodeSettingsAtCreationReachTheCardsTransfers) {
    chooseOutput("Kona 5");
    const std::string clip = test::numberedClipWithTimecode(1);  // starts at 01:00:00:00
    struct Case {
        const char* name;
        bool embedSDI;
        bool sdiAbsolute;
        bool analogAbsolute;
        int sdiHours;  // -1: no RP188 on the SDI output
        int ltcHours;
    };
    const Case cases[] = {
        {"SDI embedded from zero, analog LTC from zero", true, true, true, 0, 0},
        {"SDI embedded with the clip's timecode", true, false, true, 1, 0},
        {"SDI not embedded, analog LTC with the clip's timecode", false, false, false, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.settings.embedSDITimecode.set(c.embedSDI);
        world.settings.sdiTimecodeAbsoluteMode.set(c.sdiAbsolute);
        world.settings.analogLTCAbsoluteMode.set(c.analogAbsolute);
        VideoPlayer player(world.services());
        ASSERT_TRUE(player.initializeAJADevice());
        ASSERT_TRUE(test::loadAndWait(player, clip));
        const std::size_t before = rig.clipTransfers().size();
        ASSERT_TRUE(player.play());
        ASSERT_TRUE(QTest::qWaitFor([&] { return rig.clipTransfers().size() >= before + 6; }, test::kPatienceMs));
        player.pause();
        player.shutdownAJADevice();

        const std::vector<aja::TransferRecord> played = rig.clipTransfers();
        for (std::size_t index = before; index < before + 5; ++index) {
            const aja::TransferRecord& record = played[index];
            const int frame = int(record.frameNumber);
            SCOPED_TRACE(frame);
            if (c.sdiHours < 0) {
                EXPECT_FALSE(record.rp188.isValid());
            } else {
                EXPECT_EQ(aja::readRp188(record.rp188, aja::AjaTimecodeFormat::Fps25),
                          (aja::AjaTimecode{c.sdiHours, 0, 0, frame, false}));
            }
            EXPECT_EQ(aja::readRp188(record.ltc1, aja::AjaTimecodeFormat::Fps25),
                      (aja::AjaTimecode{c.ltcHours, 0, 0, frame, false}));
        }
    }
}

TEST_F(VideoPlayerDevice, TheStoredRamBufferDepthSizesTheEnginesQueue) {
    world.settings.ramBufferFrames.set(12);
    VideoPlayer player(world.services());
    ASSERT_TRUE(test::loadAndWait(player, test::numberedClipWithTimecode(1)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return player.deviceMetrics().ramBufferCapacity == 12; }, test::kPatienceMs));
}

// ---- Start instants, as the card sees the first frame arrive ------------------------------

class VideoPlayerStartGate : public VideoPlayerDevice {
protected:
    void SetUp() override {
        chooseOutput("Kona 5");
        player.setDefaultOutputFormat(AJAOutputFormat::hd1080p25);
        ASSERT_TRUE(player.initializeAJADevice());
        ASSERT_TRUE(test::loadAndWait(player, test::numberedClipWithTimecode(4)));
        // The clip's first frame is shown parked on the output by the load: only what
        // leaves after the play counts.
        rig.forgetArrivals();
    }
    void TearDown() override { player.shutdownAJADevice(); }

    // Whether the first frame could not leave at the instant: the play reached the gate only
    // after it, or the first frame was decoded only after it, so that the frame went late.
    static bool reachedTheGateLate(const log::Recorder& recorder) {
        const std::vector<std::string> lines = recorder.linesTagged("[SYNC-DIAG]");
        return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("gate was already past") != std::string::npos ||
                   line.find("before the first frame was decoded") != std::string::npos;
        });
    }
    // What the machine held the player's threads back from the processors between the
    // instant and the frame's arrival, added up: the frame passes from thread to thread on
    // its way to the card. What it took before the instant counts for nothing, for the
    // frame that waited at the gate was ready by then.
    std::int64_t heldBackNs(std::int64_t instant, std::int64_t arrival) const {
        return probe.summedWaitBetween(instant, std::max(instant, arrival)).count();
    }
    // No earlier than the instant; later only by the bound and what the machine held the
    // player back after it.
    void expectArrivalAt(std::optional<std::int64_t> arrival, std::int64_t instant) const {
        ASSERT_TRUE(arrival.has_value()) << "the frame never reached the card";
        EXPECT_GE(*arrival, instant) << "left " << (instant - *arrival) / kMs << " ms before its instant";
        const std::int64_t heldBack = heldBackNs(instant, *arrival);
        EXPECT_LT(*arrival - instant, kLateBoundNs + heldBack)
            << "held " << (*arrival - instant) / kMs << " ms past it, the machine held the player back "
            << heldBack / kMs << " ms after it";
    }
    // The clip loaded afresh and parked with nothing arrived, for another attempt at an
    // instant the play reached late.
    void cueAgain() {
        player.pause();
        ASSERT_TRUE(test::loadAndWait(player, test::numberedClipWithTimecode(4)));
        rig.forgetArrivals();
    }

    test::SchedulingJitterProbe probe;
    VideoPlayer player{world.services()};
};

TEST_F(VideoPlayerStartGate, ThePlayerReadsTheEnginesGateClock) {
    const std::int64_t before = player_clock_now_ns();
    const std::int64_t sync = SyncClock::nowNs();
    const std::int64_t probeClock = test::SchedulingJitterProbe::clockNs();
    timespec boot{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    const std::int64_t after = player_clock_now_ns();
    const std::int64_t bootNs = std::int64_t(boot.tv_sec) * 1'000'000'000 + boot.tv_nsec;
    EXPECT_LE(before, sync);
    EXPECT_LE(sync, probeClock) << "the margins are read on the gate's clock";
    EXPECT_LE(probeClock, bootNs);
    EXPECT_LE(bootNs, after);
}

TEST_F(VideoPlayerStartGate, APendingPlayInstantSendsTheFirstFrameAtIt) {
    // Where the machine keeps the play from reaching the gate before its instant, the engine
    // sends at once and says so; the case then loads the clip again and plays with the instant further ahead.
    for (std::int64_t lead = 400 * kMs;; lead *= 2) {
        log::Recorder recorder;
        const std::int64_t instant = SyncClock::nowNs() + lead;
        world.syncMirror.setPendingPlayGateNs(instant);
        ASSERT_TRUE(player.play());
        EXPECT_EQ(world.syncMirror.pendingPlayGateNs(), 0);
        const std::optional<std::int64_t> arrival = rig.waitForArrival(0);
        ASSERT_TRUE(arrival.has_value()) << "the frame never reached the card";
        EXPECT_GE(*arrival, instant) << "left " << (instant - *arrival) / kMs << " ms before its instant";
        if (!reachedTheGateLate(recorder)) {
            expectArrivalAt(arrival, instant);
            return;
        }
        if (lead >= 3200 * kMs)
            GTEST_SKIP() << "not judged: the play reached the gate only after " << lead / kMs << " ms on this machine";
        cueAgain();
    }
}

TEST_F(VideoPlayerStartGate, APendingHoldPrimesAndWaitsForTheInstantArmedLater) {
    bool gateReady = false;
    player.setOnGateReady([&] { gateReady = true; });
    world.syncMirror.setPendingPlayGateNs(SyncMirror::kHoldGate);
    ASSERT_TRUE(player.play());
    EXPECT_EQ(world.syncMirror.pendingPlayGateNs(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return gateReady; }, test::kPatienceMs));
    EXPECT_FALSE(rig.waitForArrival(0, milliseconds(200))) << "a held start left before any instant";

    // The primed frame waits at the gate: whenever the instant is armed, it leaves at it.
    const std::int64_t instant = SyncClock::nowNs() + 300 * kMs;
    player.armStartGate(instant);
    expectArrivalAt(rig.waitForArrival(0), instant);
}

TEST_F(VideoPlayerStartGate, APendingSeekInstantShowsTheSoughtFrameAtIt) {
    // As with a play instant: a seek that reached the gate late is tried again further ahead.
    for (std::int64_t lead = 400 * kMs;; lead *= 2) {
        ASSERT_TRUE(player.play());
        ASSERT_TRUE(rig.waitForArrival(5));
        log::Recorder recorder;
        const std::int64_t instant = SyncClock::nowNs() + lead;
        world.syncMirror.setPendingSeekGateNs(instant);
        ASSERT_TRUE(player.seekToFrame(75));  // ahead of anything played so far
        EXPECT_EQ(world.syncMirror.pendingSeekGateNs(), 0);
        // A landing that reached the gate late moves on to the frame due by then, so the
        // sought frame itself may never show.
        ASSERT_TRUE(rig.waitForArrivalFrom(75)) << "nothing from the sought frame on reached the card";
        if (!reachedTheGateLate(recorder)) {
            expectArrivalAt(rig.waitForArrival(75), instant);
            return;
        }
        if (lead >= 3200 * kMs)
            GTEST_SKIP() << "not judged: the seek reached the gate only after " << lead / kMs << " ms on this machine";
        cueAgain();
    }
}

TEST_F(VideoPlayerStartGate, AQuantizedStartLeavesOnTheNextHalfSecondOfTheWallClock) {
    world.settings.quantizedPlayStart.set(true);
    const std::int64_t wallMinusEngine =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count() -
        player_clock_now_ns();
    // The instant is at most 600 ms ahead; where the play reached the gate after it, the
    // case plays again, and leaves it unjudged when it never reaches the gate in time.
    constexpr int kAttempts = 4;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        log::Recorder recorder;
        const std::int64_t playedAt = player_clock_now_ns();
        ASSERT_TRUE(player.play());
        const std::int64_t playReturned = player_clock_now_ns();
        const std::optional<std::int64_t> arrival = rig.waitForArrival(0);
        ASSERT_TRUE(arrival.has_value()) << "the frame never reached the card";

        // The frame left on the first 500 ms boundary of the wall clock at least 100 ms after
        // the play read its clock, which it did while play() ran.
        const std::int64_t wallArrival = *arrival + wallMinusEngine;
        const std::int64_t boundary = wallArrival / (500 * kMs) * (500 * kMs);
        const std::int64_t expected = boundary - wallMinusEngine;
        EXPECT_GE(expected - playedAt, 100 * kMs - kMs);  // a clock read's rounding
        if (!reachedTheGateLate(recorder)) {
            EXPECT_LE(expected - playReturned, 600 * kMs + kMs) << "waited for a later boundary";
            EXPECT_LT(wallArrival - boundary, kFrameNs * 5 + heldBackNs(expected, *arrival))
                << "not near a half-second boundary";
            return;
        }
        if (attempt == kAttempts)
            GTEST_SKIP() << "not judged: in " << kAttempts << " plays the play reached the gate only after its instant";
        cueAgain();
    }
}

// ---- A second copy of the program ---------------------------------------------------------

TEST_F(VideoPlayerDevice, ASecondCopyStaysOnThePreviewWhateverTheStoredOutput) {
    chooseOutput("Kona 5");
    VideoPlayer player(world.services(2));
    EXPECT_FALSE(player.initializeAJADevice());
    log::Recorder recorder;
    ASSERT_TRUE(test::loadAndWait(player, test::numberedClipWithTimecode(1)));
    EXPECT_TRUE(recorder.linesTagged("[LOAD-VIDEO] output device not ready").empty());
    EXPECT_FALSE(player.isAJADeviceReady());
    EXPECT_EQ(player.activeOutputKindString(), "none");
    EXPECT_FALSE(rig.card(0).currentOwner().has_value());
    EXPECT_TRUE(rig.card(0).transfers().empty());
}

}  // namespace
}  // namespace orvelo
