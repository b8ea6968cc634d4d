// The application's output device over its life, against a simulated AJA card: the stored
// output engaged when the main window first appears, the reason logged when none comes
// up, and quitting giving the card back while the preview plays on.

#include "Patience.h"
#include "app/AppDelegate.h"
#include "app/AppNotifier.h"
#include "app/BrennascopeApp.h"
#include "app/EngineHooks.h"
#include "core/AppTermination.h"
#include "engine/player_api.h"
#include "log/Log.h"
#include "mainwindow/TerminationGate.h"
#include "player/EnginePicture.h"
#include "player/VideoPlayer.h"
#include "settings/AppSettings.h"

#include "../player/PlayerWorld.h"
#include "../player/SimulatedCardRig.h"
#include "ManualTime.h"
#include "TestAppServices.h"

#include <gtest/gtest.h>
#include <QTest>

#include <vector>

namespace orvelo {
namespace {

namespace aja = devices::aja;

bool loggedWith(const log::Recorder& recorder, const std::string& part) {
    for (const std::string& line : recorder.lines())
        if (line.find(part) != std::string::npos) return true;
    return false;
}

TEST(OutputDeviceAtLaunch, TheStoredOutputComesUpWithItsFormatWhenTheWindowFirstAppears) {
    test::SimulatedCardRig rig(R"({"name": "Kona 5"}, {"name": "Io 4K"})");
    test::ManualTime time;
    test::TestAppServices services;
    services.settings.selectedOutputStableID.set(QString::fromStdString(rig.stableId("Io 4K")));
    services.settings.defaultOutputFormat.set(AJAOutputFormat::hd1080p25);
    services.settings.outputMode.set(AJAOutputMode::fixed);
    BrennascopeApp app(services.services());
    app.buildMainWindow();
    ASSERT_NE(app.videoPlayer(), nullptr);
    EXPECT_FALSE(rig.card(1).currentOwner().has_value()) << "engaged before the window appeared";

    log::Recorder recorder;
    app.showMainWindow();
    VideoPlayer& player = *app.videoPlayer();
    EXPECT_TRUE(player.isAJADeviceReady());
    EXPECT_EQ(player.attachedDeviceName(), QStringLiteral("Io 4K"));
    // The default format was in place before the card came up: it idles at 1080p25.
    EXPECT_EQ(rig.card(1).channelSettings(aja::AjaChannel::Channel1).format, aja::AjaVideoFormat::F1080p2500);
    EXPECT_TRUE(recorder.linesTagged("[DEVICE-INIT]").empty());

    // Showing the window again leaves the output alone.
    recorder.clear();
    app.showMainWindow();
    EXPECT_TRUE(recorder.linesTagged("[SINK]").empty());
    EXPECT_TRUE(player.isAJADeviceReady());
}

TEST(OutputDeviceAtLaunch, WithoutADeviceTheReasonIsLoggedAndThePreviewStays) {
    test::ManualTime time;
    test::TestAppServices services;
    services.settings.selectedOutputStableID.set(QStringLiteral("aja:gone"));
    BrennascopeApp app(services.services());
    app.buildMainWindow();
    log::Recorder recorder;
    app.showMainWindow();
    EXPECT_TRUE(loggedWith(recorder, "[DEVICE-INIT] no output device at launch: "));
    EXPECT_FALSE(recorder.contains("[DEVICE-INIT] no output device at launch: unknown reason"));
    EXPECT_FALSE(app.videoPlayer()->isAJADeviceReady());
    EXPECT_EQ(app.videoPlayer()->activeOutputKindString(), "none");
}

TEST(OutputDeviceAtQuit, QuittingGivesTheCardBackAndThePreviewPlaysOn) {
    AppTermination::Scope quitting;
    test::SimulatedCardRig rig(R"({"name": "Kona 5"})");
    test::PlayerWorld world;
    const std::string stableId = rig.stableId("Kona 5");
    world.settings.selectedOutputStableID.set(QString::fromStdString(stableId));
    VideoPlayer player(world.services());
    ASSERT_TRUE(player.initializeAJADevice());
    const std::string clip = test::numberedClipWithTimecode(2);
    ASSERT_TRUE(player.loadVideoFile(QString::fromStdString(clip)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.isFileLoaded(); }, test::kPatienceMs));

    TerminationGate gate;
    AppNotifier notifier;
    const EngineHooks hooks = playerEngineHooks();
    AppDelegate delegate(gate, notifier, hooks);
    delegate.applicationWillTerminate();

    EXPECT_TRUE(AppTermination::flag());
    EXPECT_FALSE(player.isAJADeviceReady());
    EXPECT_EQ(player.activeOutputKindString(), "none");
    // Another program (here another player) can take the card at once.
    orvelo_player* other = player_create();
    EXPECT_TRUE(player_initialize_output_by_stable_id(other, stableId.c_str()));
    player_shutdown_aja_device(other);
    player_destroy(other);

    // The clip plays on in the preview.
    ASSERT_TRUE(player.play());
    std::vector<EnginePicture> frames;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            player.drainPreviewFrames(frames);
            return frames.size() >= 3;
        },
        test::kPatienceMs));
    player.pause();

    // A load while quitting brings no device back.
    log::Recorder recorder;
    ASSERT_TRUE(player.loadVideoFile(QString::fromStdString(clip)));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return recorder.contains("[LOAD-VIDEO] Load result: true"); }, test::kPatienceMs));
    EXPECT_FALSE(recorder.contains("[LOAD-VIDEO] output device not ready, reinitializing..."));
    EXPECT_FALSE(rig.card(0).currentOwner().has_value());
}

}  // namespace
}  // namespace orvelo
