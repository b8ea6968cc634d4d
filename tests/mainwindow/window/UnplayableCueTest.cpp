// Cueing a row whose file cannot be played (empty, random bytes, a header cut short), on a
// real engine with a good clip parked on the output: the window's error alert says why,
// and what is on air stays as it was (the same clip loaded and current, the same picture).
// A file the row's probe lets through but the engine refuses (pixels that do not decode, a
// first picture that gets no answer) has the engine's reason in the alert as soon as the cue
// fails; one the engine refuses before it lets go of anything leaves what is on air too.

#include "../playlist/UnplayableFiles.h"
#include "../transport/TransportWorld.h"
#include "StallingFifo.h"
#include "StallingFuseFile.h"
#include "engine/media/MediaSource.h"
#include "engine/player_api.h"
#include "mainwindow/window/ErrorAlert.h"
#include "player/EngineMetadataProbe.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QFileInfo>
#include <QMessageBox>
#include <QTest>
#include <QWidget>

#include <sys/stat.h>
#include <unistd.h>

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
            EXPECT_TRUE(alert.box()->text().contains(QString::fromUtf8(file.reasonPart)))
                << alert.box()->text().toStdString();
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

// A PNG whose header is sound and whose pixel data is not: only decoding its pixels finds out.
std::string pngWithDamagedPixels() {
    std::string bytes = test::fileBytes(engine::test::testMediaPath(engine::test::media::pngStill()));
    const std::size_t data = bytes.find("IDAT");
    if (data == std::string::npos || data + 40 > bytes.size()) return {};
    for (std::size_t at = data + 4; at < data + 40; ++at) bytes[at] = char(0xFF);
    return engine::test::writeScratchFile("damaged-pixels.png", bytes);
}

TEST_F(UnplayableCue, TheEnginesReasonForAFailedCueIsInTheAlert) {
    const std::string damaged = pngWithDamagedPixels();
    ASSERT_FALSE(damaged.empty());
    const PlaylistItem still(QUrl::fromLocalFile(QString::fromStdString(damaged)));
    ASSERT_TRUE(still.fileInfo.problem.isEmpty()) << "the header is sound: only the engine finds the fault";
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
    const QString name = QFileInfo(QString::fromStdString(damaged)).fileName();
    EXPECT_TRUE(alert.box()->text().startsWith(
        QStringLiteral("\u201c%1\u201d was not cued: \u201c%1\u201d is not a picture ORVELO can read").arg(name)))
        << alert.box()->text().toStdString();
    // The engine refused it before letting go of anything: the clip on air stays, parked.
    EXPECT_TRUE(world.player->isFileLoaded());
    EXPECT_EQ(world.player->getCurrentFilePath(), QString::fromStdString(good));
    EXPECT_EQ(world.engineFrame(), 0);
    EXPECT_FALSE(world.engineRolling());
    EXPECT_EQ(outputPicture(*world.player), onAir) << "the output keeps its picture";
}

// The engine's read deadline at one second while it lives.
struct ShortReadDeadline {
    ShortReadDeadline() { engine::setMediaReadTimeLimit(std::chrono::milliseconds(1000)); }
    ~ShortReadDeadline() { engine::setMediaReadTimeLimit(engine::kMediaReadTimeLimit); }
    ShortReadDeadline(const ShortReadDeadline&) = delete;
    ShortReadDeadline& operator=(const ShortReadDeadline&) = delete;
};

// A movie whose header answers and whose pictures stop answering: its row is read and it
// opens, then the picture the cue parks on gets no answer within the read deadline.
TEST_F(UnplayableCue, AFirstPictureThatGetsNoAnswerIsReportedAndTheWindowGoesOn) {
    // Every picture a key frame of its own, large enough that the header's reads stop well
    // before the pictures near the end; no sound, whose reads would come first.
    const std::string movie =
        engine::test::testMediaPath({"header-first-mjpeg.mov",
                                     {"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=25:duration=2", "-c:v", "mjpeg",
                                      "-q:v", "2", "-movflags", "+faststart"}});
    ASSERT_FALSE(movie.empty());
    engine::test::StallingFuseFile mounted(movie, "stops-after-open-" + std::to_string(::getpid()) + ".mov");
    if (!mounted.usable()) GTEST_SKIP() << mounted.whyNotUsable();
    const ShortReadDeadline deadline;

    PlaylistItem stalling(QUrl::fromLocalFile(QString::fromStdString(mounted.path())));
    ASSERT_TRUE(stalling.fileInfo.problem.isEmpty()) << stalling.fileInfo.problem.toStdString();
    ASSERT_EQ(stalling.fileInfo.totalFrames, 50);
    stalling.inFrame = 45;
    const std::string good = test::transportClip();
    world.setRows({test::clipRow(good), stalling});
    world.activation->handleDoubleClick(0);
    ASSERT_TRUE(world.settle());
    ASSERT_TRUE(world.waitForLoaded(QString::fromStdString(good)));

    mounted.stallFrom(std::int64_t(QFileInfo(QString::fromStdString(movie)).size() / 2));
    world.activation->handleDoubleClick(1);
    // The window stays live while the engine's read waits in the file system.
    ASSERT_TRUE(QTest::qWaitFor([&] { return mounted.readsWaiting() > 0; }, 10000)) << "the cue never read a picture";
    bool turned = false;
    QMetaObject::invokeMethod(
        world.player.get(), [&turned] { turned = true; }, Qt::QueuedConnection);
    QTest::qWait(100);
    EXPECT_TRUE(turned);
    EXPECT_EQ(alert.box(), nullptr) << "nothing is said before the deadline";

    ASSERT_TRUE(world.settle());
    ASSERT_NE(alert.box(), nullptr);
    const QString name = QFileInfo(QString::fromStdString(mounted.path())).fileName();
    EXPECT_TRUE(alert.box()->text().startsWith(
        QStringLiteral("\u201c%1\u201d was not cued: \u201c%1\u201d is not responding: a read got no answer within "
                       "1 s. Check that its drive or network share responds")
            .arg(name)))
        << alert.box()->text().toStdString();
    EXPECT_FALSE(world.engineRolling()) << "nothing starts";

    // The window goes on: the good clip cues again once the file system answers.
    mounted.release();
    alert.box()->button(QMessageBox::Ok)->click();
    world.activation->handleDoubleClick(0);
    ASSERT_TRUE(world.settle());
    EXPECT_EQ(alert.box(), nullptr);
    EXPECT_TRUE(world.waitForLoaded(QString::fromStdString(good)));
    // The engine lets go of the file before its file system goes.
    world.player->unloadFile();
    ASSERT_TRUE(world.settle());
}

// A pipe read while nothing was writing to it is unplayable, and its reason says to load it
// again: nothing else ever reads a pipe again, so its cue does, and once a writer sends a
// stream the cue lands on it.
TEST_F(UnplayableCue, APipeThatFoundNoWriterIsReadAgainByItsCue) {
    const std::string stream =
        engine::test::testMediaPath({"feed-2s.ts",
                                     {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25:duration=2", "-c:v",
                                      "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-f", "mpegts"}});
    ASSERT_FALSE(stream.empty());
    const std::string pipePath = engine::test::scratchFolder() + "/feed-" + std::to_string(::getpid()) + ".ts";
    ASSERT_EQ(::mkfifo(pipePath.c_str(), 0600), 0);
    PlaylistItem pipe = [&] {
        const ShortReadDeadline deadline;
        return PlaylistItem(QUrl::fromLocalFile(QString::fromStdString(pipePath)));
    }();
    ASSERT_FALSE(pipe.fileInfo.problem.isEmpty()) << "nothing was writing to the pipe";
    const std::string good = test::transportClip();
    world.setRows({test::clipRow(good), pipe});
    world.activation->handleDoubleClick(0);
    ASSERT_TRUE(world.settle());
    ASSERT_TRUE(world.waitForLoaded(QString::fromStdString(good)));

    const std::size_t bytes = std::size_t(QFileInfo(QString::fromStdString(stream)).size());
    engine::test::StallingFifo writer(pipePath, stream, bytes);
    world.activation->handleDoubleClick(1);
    ASSERT_TRUE(world.settle());

    EXPECT_EQ(alert.box(), nullptr) << alert.box()->text().toStdString();
    EXPECT_TRUE(world.waitForLoaded(QString::fromStdString(pipePath)));
    EXPECT_EQ(world.playlist.currentIndex(), 1);
    writer.closeWriter();
    world.player->unloadFile();
    ASSERT_TRUE(world.settle());
}

// The load of the current row (as an arrival does) follows up with a seek to its start and,
// with auto-play, a start: neither may fall on the clip on air when the engine refused the row.
TEST_F(UnplayableCue, AnEngineRefusedLoadLeavesTheParkedClipWhereItStands) {
    const std::string damaged = pngWithDamagedPixels();
    ASSERT_FALSE(damaged.empty());
    const std::string good = test::transportClip();
    world.settings.autoPlayOnLoad.set(true);
    world.setRows({test::clipRow(good), PlaylistItem(QUrl::fromLocalFile(QString::fromStdString(damaged)))});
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
