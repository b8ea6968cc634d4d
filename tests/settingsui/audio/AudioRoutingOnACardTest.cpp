// A routing change made on the "Audio" page reaches the engine: the page's SDI grid is
// clicked, the window's settings pushes hand the new map to a real player on a simulated
// AJA card, and a clip with a tone of its own loudness on each of its four channels plays;
// each SDI lane then carries the tone of the clip channel chosen for it, and the lanes
// given silence or a channel the clip lacks carry nothing.

#include "PlayerWorld.h"
#include "SimulatedCardRig.h"
#include "TestMedia.h"
#include "VideoPlayerTestSupport.h"
#include "countdown/CountdownEngine.h"
#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/control/EngineConfigPushes.h"
#include "mainwindow/control/StatusPublisher.h"
#include "model/PlaylistManager.h"
#include "model/ProjectManager.h"
#include "player/VideoPlayer.h"
#include "remote/osc/OSCSender.h"
#include "settingsui/AudioSettingsPanel.h"
#include "settingsui/DisclosureGroup.h"
#include "settingsui/RoutingGrid.h"
#include "sync/SyncEngine.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace orvelo {
namespace {

namespace aja = devices::aja;

// The loudness of clip channels 1 to 4, each a sine of its own pitch.
constexpr std::array<double, 4> kToneLevels = {0.1, 0.2, 0.4, 0.8};

// 2 s, 25 fps, 1920 × 1080 (a raster the card takes with 16 audio channels), frame-numbered.
std::string fourToneClip() {
    std::vector<std::string> arguments = engine::test::frameNumberedFlatInput("25", 2, 128, 1920, 1080);
    arguments.insert(arguments.end(),
                     {"-f", "lavfi", "-i",
                      "aevalsrc=0.1*sin(2*PI*440*t)|0.2*sin(2*PI*550*t)|0.4*sin(2*PI*660*t)|0.8*sin(2*PI*770*t)"
                      ":s=48000:d=2",
                      "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-g", "25", "-c:a", "pcm_s16le",
                      "-shortest"});
    return engine::test::testMediaPath({"settings-audio-four-tones-1080p.mov", arguments});
}

// The loudest sample of each SDI lane over the clip's frames, as a fraction of full scale.
std::array<double, 16> lanePeaks(const std::vector<aja::TransferRecord>& transfers) {
    std::array<double, 16> peaks{};
    for (const aja::TransferRecord& record : transfers)
        for (std::size_t lane = 0; lane < peaks.size(); ++lane)
            peaks[lane] = std::max(peaks[lane], record.audioPeaks[lane] / 2147483648.0);
    return peaks;
}

class AudioRoutingOnACard : public test::PlayerWorldTest {
protected:
    test::SimulatedCardRig rig{R"({"name": "Kona 5", "serial": "K5000001"})"};
    VideoPlayer player{world.services()};
    // What the window puts between the settings and the player.
    PlaylistViewState viewState{world.store.store()};
    PlaylistManager playlist;
    ProjectManager project{ProjectServices{}};
    SyncEngine syncEngine;
    OSCSender timecodeSender;
    OSCSender statusSender;
    CountdownEngine countdown{world.settings};
    StatusPublisher publisher{{viewState, playlist, project, player, world.settings, world.syncMirror, syncEngine},
                              {timecodeSender, statusSender},
                              countdown};
    EngineConfigPushes pushes{world.settings, player, timecodeSender, statusSender, publisher, {}};
};

TEST_F(AudioRoutingOnACard, EachLaneCarriesTheClipChannelClickedForIt) {
    const std::string clip = fourToneClip();
    ASSERT_FALSE(clip.empty()) << "ffmpeg could not make the clip";
    world.settings.selectedOutputStableID.set(QString::fromStdString(rig.stableId("Kona 5")));
    ASSERT_TRUE(player.initializeAJADevice());
    pushes.applyAudioRouting();
    pushes.watchSettings();

    AudioSettingsPanel panel(world.settings, world.settingsNavigation);
    panel.resize(760, 1000);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    auto* group = panel.findChild<DisclosureGroup*>(QStringLiteral("sdiRouting"));
    QTest::mouseClick(group->titleLine(), Qt::LeftButton);
    RoutingGrid& grid = *group->findChild<RoutingGrid*>();

    QSignalSpy pushed(&pushes, &EngineConfigPushes::pushRan);
    // Lane (0-based) and the column clicked in its row: a clip channel (0-based) or -1, "–".
    const std::array<std::pair<int, int>, 6> clicks = {{{0, 2}, {1, -1}, {2, 0}, {3, -1}, {5, 3}, {6, 1}}};
    for (const auto& [lane, column] : clicks) QTest::mouseClick(grid.cell(lane, column), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pushed.isEmpty(); }, test::kPatienceMs));
    EXPECT_EQ(pushed.takeFirst().at(0).value<EngineConfigPushes::Push>(), EngineConfigPushes::Push::audioRouting);

    // Lanes 4 and 7 to 15 keep the default map: clip channels 5 and 8 to 16, which the clip lacks.
    std::array<double, 16> expected{};
    expected[0] = kToneLevels[2];
    expected[2] = kToneLevels[0];
    expected[5] = kToneLevels[3];
    expected[6] = kToneLevels[1];

    // The play is judged once every routed lane has sounded or the clip's last frame has gone
    // out. Counting transfers would not do: the cued first frame repeats, silent, on every slot
    // until the play starts, which on a busy machine takes many of them.
    const auto everyRoutedLaneSounded = [&] {
        const std::array<double, 16> peaks = lanePeaks(rig.clipTransfers());
        for (std::size_t lane = 0; lane < peaks.size(); ++lane)
            if (expected[lane] != 0 && peaks[lane] == 0) return false;
        return true;
    };
    constexpr std::int64_t kLastClipFrame = 49;
    const auto lastFrameWentOut = [&] {
        const std::vector<aja::TransferRecord> transfers = rig.clipTransfers();
        return std::any_of(transfers.begin(), transfers.end(),
                           [](const aja::TransferRecord& record) { return record.frameNumber >= kLastClipFrame; });
    };
    ASSERT_TRUE(test::loadAndWait(player, clip));
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(QTest::qWaitFor([&] { return everyRoutedLaneSounded() || lastFrameWentOut(); }, test::kPatienceMs));
    player.pause();
    player.shutdownAJADevice();

    const std::array<double, 16> peaks = lanePeaks(rig.clipTransfers());
    for (std::size_t lane = 0; lane < peaks.size(); ++lane) {
        SCOPED_TRACE(grid.laneCaption(int(lane))->text().toStdString());
        if (expected[lane] == 0)
            EXPECT_EQ(peaks[lane], 0) << "a lane left silent carries nothing";
        else
            EXPECT_NEAR(peaks[lane], expected[lane], 0.01) << "the tone of the clip channel chosen";
    }
}

}  // namespace
}  // namespace orvelo
