// Each settings change re-runs exactly the push that watches it, once, also when a burst of
// changes (a project's settings) touches a group several times; what the sender push does
// to the two destinations; the output mode an external display forces.

#include "ControlWorld.h"

#include <gtest/gtest.h>

namespace orvelo {
namespace {

using Push = EngineConfigPushes::Push;

// Records which pushes run, in order, so that a test can compare them with an exact list.
class SettingsPushes : public testing::Test {
protected:
    void SetUp() override {
        world.control->start();
        // Connected after start(), so pushes that run during the start are not recorded.
        QObject::connect(&world.control->pushes(), &EngineConfigPushes::pushRan,
                         [this](Push push) { ran.push_back(push); });
    }

    // The pushes the change re-ran once the main loop moved on.
    std::vector<Push> after(const std::function<void(AppSettings&)>& change) {
        // Clears the record, applies the change and moves the test clock by zero, which runs what
        // is due now without letting any delay pass. The result therefore holds the pushes of this
        // change alone, and a push that waits longer is missing from it.
        ran.clear();
        change(world.transport.settings);
        world.transport.time.advance(std::chrono::milliseconds(0));
        return ran;
    }

    test::ControlWorld world;
    std::vector<Push> ran;
};

TEST_F(SettingsPushes, EachChangeReRunsOnlyThePushThatWatchesIt) {
    struct Case {
        const char* name;
        std::function<void(AppSettings&)> change;
        std::vector<Push> pushes;
    };
    // The cases share one world and build on each other: "same value again" expects no push only
    // because "monitor delay" has already set 12.9. Cases that negate or add to the current value
    // are sure to change it whatever the default is.
    const Case cases[] = {
        {"format", [](AppSettings& s) { s.defaultOutputFormat.set(AJAOutputFormat::hd1080p50); }, {Push::outputFormat}},
        {"mode", [](AppSettings& s) { s.outputMode.set(AJAOutputMode::fixed); }, {Push::outputMode}},
        {"output", [](AppSettings& s) { s.selectedOutputStableID.set(QStringLiteral("aja:2")); }, {Push::outputMode}},
        {"idle content", [](AppSettings& s) { s.idleContent.set(AJAIdleContent::image); }, {Push::idleContent}},
        {"pointer",
         [](AppSettings& s) { s.hideCursorOnExternal.set(!s.hideCursorOnExternal.value()); },
         {Push::pointerHiding}},
        {"idle image", [](AppSettings& s) { s.idleImagePath.set(QStringLiteral("/tmp/idle.png")); }, {Push::idleImage}},
        {"xlr level", [](AppSettings& s) { s.xlrLtcLevelDB.set(-12); }, {Push::timecodeOutputs}},
        {"key and fill",
         [](AppSettings& s) { s.keyFillEnabled.set(!s.keyFillEnabled.value()); },
         {Push::timecodeOutputs}},
        {"buffer", [](AppSettings& s) { s.ramBufferFrames.set(s.ramBufferFrames.value() + 2); }, {Push::bufferDepth}},
        {"osc format", [](AppSettings& s) { s.oscFormat.set(OSCTimecodeFormat::frames); }, {Push::oscSenders}},
        {"status port", [](AppSettings& s) { s.oscStatusPort.set(9100); }, {Push::oscSenders}},
        {"monitor delay", [](AppSettings& s) { s.monitorDelayMs.set(12.9); }, {Push::audioRouting}},
        {"sdi map",
         [](AppSettings& s) {
             s.sdiChannelMap.set({1, 0});
         },
         {Push::audioRouting}},
        {"unwatched", [](AppSettings& s) { s.countdownFormat.set(QStringLiteral("mmss")); }, {}},
        {"same value again", [](AppSettings& s) { s.monitorDelayMs.set(12.9); }, {}},
        {"a burst over three groups",
         [](AppSettings& s) {
             // Six changes in three groups give three pushes, one for each group, and the
             // comparison checks their order too. The host does not wait here, since the port
             // changes with it.
             s.ltcChannel.set(10);
             s.ltcLevelDB.set(-6);
             s.outputLTC.set(!s.outputLTC.value());
             s.oscHost.set(QStringLiteral("10.0.0.9"));
             s.oscPort.set(9001);
             s.monitorSampleRate.set(48000);
         },
         {Push::timecodeOutputs, Push::oscSenders, Push::audioRouting}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An exact comparison: a push too many, a repeated one or another order fails as well as a
        // missing one.
        EXPECT_EQ(after(c.change), c.pushes);
    }
}

TEST_F(SettingsPushes, AHostChangedAloneReachesTheSendersHalfASecondAfterTheLastChange) {
    const std::function<void(AppSettings&)> hostChanges[] = {
        [](AppSettings& s) { s.oscHost.set(s.oscHost.value() + QLatin1Char('1')); },
        [](AppSettings& s) { s.oscStatusHost.set(s.oscStatusHost.value() + QLatin1Char('1')); },
    };
    // The second change comes 400 ms after the first. The 499 ms that follow make 899 ms since the
    // first change but fall one short of 500 since the second, so nothing has run yet; the last
    // millisecond brings the single push.
    for (const auto& change : hostChanges) {
        EXPECT_TRUE(after(change).empty());
        world.transport.time.advance(std::chrono::milliseconds(400));
        EXPECT_TRUE(after(change).empty()) << "a second key starts the wait again";
        world.transport.time.advance(std::chrono::milliseconds(499));
        EXPECT_TRUE(ran.empty());
        world.transport.time.advance(std::chrono::milliseconds(1));
        EXPECT_EQ(ran, std::vector<Push>{Push::oscSenders});
    }
    ran.clear();
    world.transport.settings.oscHost.set(QStringLiteral("10.0.0.8"));
    // The clock is not moved after this call, so the push has to run at once instead of after the
    // half second.
    world.control->pushes().commitOSCHost();
    EXPECT_EQ(ran, std::vector<Push>{Push::oscSenders}) << "Return in the host field";
}

TEST_F(SettingsPushes, StoppedItWatchesNothing) {
    world.control->stop();
    EXPECT_TRUE(after([](AppSettings& s) { s.oscFormat.set(OSCTimecodeFormat::seconds); }).empty());
}

TEST_F(SettingsPushes, TheSenderPushClosesWhatIsOffAndRestartsThePublishingTimers) {
    AppSettings& s = world.transport.settings;
    // Opens both senders first, so that the checks below can tell closing one from closing both.
    after([](AppSettings& settings) {
        settings.oscEnabled.set(true);
        settings.oscHost.set(QStringLiteral("127.0.0.1"));
        settings.oscPort.set(9001);
        settings.oscStatusEnabled.set(true);
        settings.oscStatusHost.set(QStringLiteral("127.0.0.1"));
        settings.oscStatusPort.set(9002);
    });
    EXPECT_TRUE(world.timecodeSender.hasConnection());
    EXPECT_TRUE(world.statusSender.hasConnection());
    // Stopped by hand so that finding the publisher running further down proves that the push
    // restarted it.
    world.control->publisher().stopOSCTimer();

    EXPECT_EQ(after([](AppSettings& settings) { settings.oscEnabled.set(false); }),
              std::vector<Push>{Push::oscSenders});
    EXPECT_FALSE(world.timecodeSender.hasConnection());
    EXPECT_TRUE(world.statusSender.hasConnection());
    EXPECT_TRUE(world.control->publisher().isRunning());

    after([](AppSettings& settings) { settings.oscSendRate.set(OSCSendRate::hz60); });
    // A second divided by 60 is 16,666,666.67 ns, cut to whole nanoseconds.
    EXPECT_EQ(world.control->publisher().oscTimerInterval(), std::chrono::nanoseconds(16666666));
    s.oscStatusEnabled.set(false);
    world.transport.time.advance(std::chrono::milliseconds(0));
    EXPECT_FALSE(world.statusSender.hasConnection());
}

TEST_F(SettingsPushes, AnExternalDisplayAlwaysFollowsTheSource) {
    AppSettings& s = world.transport.settings;
    s.outputMode.set(AJAOutputMode::fixed);
    s.selectedOutputStableID.set(QStringLiteral("display:2"));
    // The setting itself stays fixed and only the effective mode differs, which is why going back
    // to a device below gives fixed again without setting it.
    EXPECT_EQ(world.control->pushes().effectiveOutputMode(), AJAOutputMode::followSource);
    s.selectedOutputStableID.set(QStringLiteral("aja:0"));
    EXPECT_EQ(world.control->pushes().effectiveOutputMode(), AJAOutputMode::fixed);
}

TEST_F(SettingsPushes, SettingsAppliedFromAProjectReapplyTheGroupsTheirKeysName) {
    // With the control stopped, the changes below push nothing by themselves, so a connection can
    // only come from reapplyForKeys().
    world.control->stop();
    AppSettings& s = world.transport.settings;
    s.oscEnabled.set(true);
    s.oscHost.set(QStringLiteral("127.0.0.1"));
    s.oscPort.set(9001);
    // A key of the timecode group alone must leave the senders closed, although the settings would
    // already let one connect. Adding the host's key in the next call opens it.
    world.control->reapplyForKeys({QStringLiteral("appSettings.tc.ltcChannel")});
    EXPECT_FALSE(world.timecodeSender.hasConnection());
    world.control->reapplyForKeys(
        {QStringLiteral("appSettings.tc.ltcChannel"), QStringLiteral("appSettings.osc.host")});
    EXPECT_TRUE(world.timecodeSender.hasConnection());
    EXPECT_TRUE(world.control->publisher().isRunning());
}

TEST_F(SettingsPushes, PerFrameSendingFollowsTheCurrentClipsRate) {
    AppSettings& s = world.transport.settings;
    s.oscEnabled.set(true);
    // Starts from another rate and lets that push run, so that choosing per-frame is a real change
    // with a push of its own.
    s.oscSendRate.set(OSCSendRate::hz10);
    world.transport.time.advance(std::chrono::milliseconds(0));
    s.oscSendRate.set(OSCSendRate::perFrame);
    world.transport.time.advance(std::chrono::milliseconds(0));
    EXPECT_EQ(world.control->publisher().oscTimerInterval(), std::chrono::nanoseconds(33333333)) << "30 without a row";
    world.transport.setRows({test::clipRow(test::transportClip())});
    world.transport.playlist.setCurrentIndex(0);
    // 40 ms a frame is 25 frames a second, the clip's rate. The clock is not moved after the row
    // becomes current, so the timer has to follow the row change directly.
    EXPECT_EQ(world.control->publisher().oscTimerInterval(), std::chrono::milliseconds(40));
}

}  // namespace
}  // namespace orvelo
