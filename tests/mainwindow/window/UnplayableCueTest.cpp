// Cueing a row whose file cannot be played (empty, random bytes, a header cut short), on a
// real engine with a good clip parked on the output: the window's error alert says why,
// and what is on air stays as it was (the same clip loaded and current, the same picture).
// A file the row's probe lets through but the engine refuses has the engine's reason in
// the alert as soon as the cue fails, and leaves what is on air as it was too.

#include "../playlist/UnplayableFiles.h"
#include "../transport/TransportWorld.h"
#include "engine/player_api.h"
#include "mainwindow/window/ErrorAlert.h"
#include "player/EngineMetadataProbe.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QFileInfo>
#include <QMessageBox>
#include <QTest>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

namespace orvelo {
namespace {

// The picture on the output now, byte for byte; empty when there is none.
std::vector<std::uint8_t> outputPicture(VideoPlayer& player) {
    orvelo_pixel_buffer* picture = player_get_current_frame(player.playerRef());
    if (!picture) return {};
    const std::uint8_t* base = pixel_buffer_get_base_address(picture);
    const std::size_t size = pixel_buffer_get_bytes_per_row(picture) * std::size_t(pixel_buffer_get_height(picture));
    std::vector<std::uint8_t> bytes(base, base + size);
    pixel_buffer_release(picture);
    return bytes;
}

class UnplayableCue : public testing::Test {
protected:
    static void SetUpTestSuite() { installEngineMetadataProbe(); }

    UnplayableCue() {
        QObject::connect(world.player.get(), &VideoPlayer::errorMessageChanged,
                         [this] { world.state.setShowingError(world.player->errorMessage().has_value()); });
    }

    test::TransportWorld world;
    QWidget window;
    ErrorAlert alert{world.state, *world.player, &window};
};

TEST_F(UnplayableCue, TheAlertSaysWhyAndWhatIsOnAirStays) {
    const std::string good = test::transportClip();
    const struct {
        const char* name;
        std::function<void(test::TransportWorld&)> cue;  // of the row at index 1
        bool madeCurrentFirst;                           // the path makes the row current itself
    } paths[] = {
        {"double-click", [](test::TransportWorld& w) { w.activation->handleDoubleClick(1); }, false},
        {"next clip", [](test::TransportWorld& w) { w.navigator->goToNextClip(); }, false},
        {"load of the current row",
         [](test::TransportWorld& w) {
             w.playlist.setCurrentIndex(1);
             w.loader->loadCurrentItem(false);
         },
         true},
        {"play with the row current",
         [](test::TransportWorld& w) {
             w.playlist.setCurrentIndex(1);
             w.playPause->togglePlayPause();
         },
         true},
    };
    for (const test::UnplayableFile& file : test::unplayableFiles()) {
        for (const auto& path : paths) {
            SCOPED_TRACE(std::string(file.name) + ", " + path.name);
            const PlaylistItem bad(QUrl::fromLocalFile(QString::fromStdString(file.path)));
            ASSERT_FALSE(bad.fileInfo.problem.isEmpty());
            world.setRows({test::clipRow(good), bad});
            world.activation->handleDoubleClick(0);
            ASSERT_TRUE(world.settle()) << "the good clip's cue has landed";
            ASSERT_TRUE(world.waitForLoaded(QString::fromStdString(good)));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !outputPicture(*world.player).empty(); }, 10000));
            world.advance(std::chrono::milliseconds(300));
            const std::vector<std::uint8_t> onAir = outputPicture(*world.player);

            path.cue(world);
            world.advance(std::chrono::milliseconds(500));

            ASSERT_NE(alert.box(), nullptr);
            EXPECT_EQ(alert.box()->windowTitle(), "Error");
            EXPECT_TRUE(alert.box()->text().contains(bad.fileInfo.problem)) << alert.box()->text().toStdString();
            EXPECT_TRUE(alert.box()->text().contains(bad.displayName));
            EXPECT_TRUE(world.player->isFileLoaded()) << "nothing is unloaded";
            EXPECT_EQ(world.player->getCurrentFilePath(), QString::fromStdString(good));
            EXPECT_EQ(world.engineFrame(), 0);
            EXPECT_FALSE(world.engineRolling()) << "the parked clip is not started either";
            EXPECT_EQ(outputPicture(*world.player), onAir) << "the output keeps its picture";
            if (!path.madeCurrentFirst) {
                EXPECT_EQ(world.playlist.currentIndex(), 0) << "the clip on air stays the current row";
            }

            // The same refusal again is shown again.
            alert.box()->button(QMessageBox::Ok)->click();
            ASSERT_EQ(alert.box(), nullptr);
            world.playlist.setCurrentIndex(0);
            path.cue(world);
            EXPECT_NE(alert.box(), nullptr);
            alert.box()->button(QMessageBox::Ok)->click();
        }
    }
}

TEST_F(UnplayableCue, TheEnginesReasonForAFailedCueIsInTheAlert) {
    const std::string huge = engine::test::testMediaPath(engine::test::media::pngAbovePixelLimit());
    ASSERT_FALSE(huge.empty());
    const PlaylistItem still(QUrl::fromLocalFile(QString::fromStdString(huge)));
    ASSERT_TRUE(still.fileInfo.problem.isEmpty()) << "only the engine judges the picture";
    EXPECT_EQ(still.fileInfo.width, 16000) << "the row reads the header";
    const std::string good = test::transportClip();
    world.setRows({test::clipRow(good), still});
    world.activation->handleDoubleClick(0);
    ASSERT_TRUE(world.settle());
    ASSERT_EQ(alert.box(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !outputPicture(*world.player).empty(); }, 10000));
    const std::vector<std::uint8_t> onAir = outputPicture(*world.player);

    world.activation->handleDoubleClick(1);
    ASSERT_TRUE(world.settle());

    ASSERT_NE(alert.box(), nullptr);
    const QString name = QFileInfo(QString::fromStdString(huge)).fileName();
    EXPECT_TRUE(alert.box()->text().startsWith(
        QStringLiteral("\u201c%1\u201d was not cued: \u201c%1\u201d is too large: 16000 \u00d7 16000 pixels, "
                       "the limit is 200 megapixels.")
            .arg(name)))
        << alert.box()->text().toStdString();
    // The engine refused it before letting go of anything: the clip on air stays, parked.
    EXPECT_TRUE(world.player->isFileLoaded());
    EXPECT_EQ(world.player->getCurrentFilePath(), QString::fromStdString(good));
    EXPECT_EQ(world.engineFrame(), 0);
    EXPECT_FALSE(world.engineRolling());
    EXPECT_EQ(outputPicture(*world.player), onAir) << "the output keeps its picture";
}

// The load of the current row (as an arrival does) follows up with a seek to its start and,
// with auto-play, a start: neither may fall on the clip on air when the engine refused the row.
TEST_F(UnplayableCue, AnEngineRefusedLoadLeavesTheParkedClipWhereItStands) {
    const std::string huge = engine::test::testMediaPath(engine::test::media::pngAbovePixelLimit());
    ASSERT_FALSE(huge.empty());
    const std::string good = test::transportClip();
    world.settings.autoPlayOnLoad.set(true);
    world.setRows({test::clipRow(good), PlaylistItem(QUrl::fromLocalFile(QString::fromStdString(huge)))});
    world.activation->handleDoubleClick(0);
    ASSERT_TRUE(world.settle());
    world.advance(std::chrono::milliseconds(300));
    world.player->pause();
    ASSERT_TRUE(world.settle());
    ASSERT_TRUE(world.player->seekToFrame(20));
    ASSERT_TRUE(world.waitForEngineFrame(20));

    world.playlist.setCurrentIndex(1);
    world.loader->loadCurrentItem(false);
    ASSERT_TRUE(world.settle());
    world.advance(std::chrono::milliseconds(500));
    ASSERT_TRUE(world.settle());

    ASSERT_NE(alert.box(), nullptr);
    EXPECT_EQ(world.player->getCurrentFilePath(), QString::fromStdString(good));
    EXPECT_EQ(world.engineFrame(), 20) << "the clip on air was sought";
    EXPECT_FALSE(world.engineRolling()) << "the clip on air was started";
}

}  // namespace
}  // namespace orvelo
