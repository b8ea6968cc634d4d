// Seeks land on exact frames, stopped, playing and paused: read back from the picture
// band of what reached the output.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "JudgeWhileMachineKeepsTime.h"
#include "PlaybackTestSupport.h"
#include "engine/playback/PlayerParts.h"
#include "log/Log.h"

namespace orvelo::engine {
namespace {

using namespace std::chrono_literals;
using test::tenSecondClip;

// Seeks a player in its stopped, playing and paused states and judges each seek by the frame
// numbers its recording sink wrote, alongside the player's own counter. PacedPlayer puts a
// recording sink at 25 frames a second into the player before loading the clip, and keeps the log
// the tests read. The tests note how many frames were written before an action and then look only
// at what came after. Stopped seeks are checked as soon as the call returns, while paused and
// playing ones are waited for.
struct PacedPlayer {
    VideoFilePlayer player;
    std::shared_ptr<test::RecordingSinkLog> log = std::make_shared<test::RecordingSinkLog>();
    explicit PacedPlayer(const std::string& path) {
        player.parts().sink.installOpened(std::make_unique<test::RecordingPreviewSink>(25.0, log));
        // An ASSERT returns from its function and cannot be used in a constructor, so a failed
        // load is only recorded here and the test body carries on.
        EXPECT_TRUE(player.loadVideoFile(path));
    }
};

TEST(Seeking, StoppedSeeksShowTheExactFrame) {
    struct Case {
        const char* name;
        // Chooses the call: target is seconds for seekToTime when true, otherwise a frame number
        // for seekToFrame.
        bool byTime;
        double target;
        int64_t shown;
    };
    // Frames run from 0 to 249 at 25 a second, so 4.0 s is frame 100. 10.0 s would be frame 250,
    // one past the last, and has to land on 249.
    const Case cases[] = {
        {"mid-GOP frame", false, 137, 137},
        {"before the start", false, -5, 0},
        {"past the end", false, 260, 249},
        {"last frame", false, 249, 249},
        {"by time", true, 4.0, 100},
        {"the clip's duration lands on the last frame", true, 10.0, 249},
        {"past the duration", true, 11.0, 249},
    };
    auto recorded = test::loadWithRecordingSink(tenSecondClip());
    ASSERT_TRUE(recorded.player);
    VideoFilePlayer& player = *recorded.player;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case and before the seek, so that the clamp message is looked for
        // among this case's lines.
        log::Recorder recorder;
        const bool sought = c.byTime ? player.seekToTime(c.target) : player.seekToFrame(int64_t(c.target));
        ASSERT_TRUE(sought);
        EXPECT_EQ(player.getCurrentFrameNumber(), c.shown);
        // There is no wait here: a stopped seek must have written its frame by the time it
        // returns.
        const auto written = test::writtenFrameNumbers(*recorded.log);
        ASSERT_FALSE(written.empty());
        EXPECT_EQ(written.back(), c.shown);
        // The clamp message is expected only for frame seeks that were moved, here -5 to 0 and 260
        // to 249. Time seeks past the end are judged by their frame alone.
        if (!c.byTime && int64_t(c.target) != c.shown) {
            EXPECT_TRUE(recorder.contains("[FRAME-SEEK] Requested frame " + std::to_string(int64_t(c.target)) +
                                          " clamped to " + std::to_string(c.shown)));
        }
    }
    // A stopped seek leaves the player ready to play from the sought frame.
    ASSERT_TRUE(player.seekToFrame(240));
    // Counted after the seek has written frame 240, so that write is left out. Play must then
    // write 240 again, giving ten frames, 240 to 249.
    const size_t from = test::writtenCount(*recorded.log);
    ASSERT_TRUE(player.play());
    // Nothing calls stop: the player has to leave the playing state by itself at the end of the
    // clip.
    ASSERT_TRUE(test::waitUntil([&] { return !player.isPlaying(); }));
    const auto all = test::writtenFrameNumbers(*recorded.log);
    const std::vector<int64_t> played(all.begin() + from, all.end());
    ASSERT_EQ(played.size(), 10u);
    EXPECT_EQ(played.front(), 240);
    EXPECT_EQ(played.back(), 249);
}

TEST(Seeking, SeekWhilePlayingContinuesFromTheSoughtFrame) {
    PacedPlayer paced(tenSecondClip());
    VideoFilePlayer& player = paced.player;
    ASSERT_TRUE(player.play());
    // Frames must be on record before the seek, since the check below looks at the one written
    // just before the landing.
    ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*paced.log) >= 10; }));
    ASSERT_TRUE(player.seekToFrame(200));
    ASSERT_TRUE(test::waitUntil([&] { return player.getCurrentFrameNumber() >= 205; }));
    player.stop();
    const auto written = test::writtenFrameNumbers(*paced.log);
    const auto landing = std::find(written.begin(), written.end(), 200);
    ASSERT_NE(landing, written.end());
    ASSERT_NE(landing, written.begin());
    // Playing straight through would also reach 200, but with 199 before it. A frame below 100
    // there proves the jump, and shows that no frame from in between was written on the way.
    EXPECT_LT(*(landing - 1), 100) << "nothing between the frames before the seek and its landing frame";
    // From the landing on, each number must be one more than the last, so a dropped or repeated
    // frame fails.
    for (auto it = landing + 1; it != written.end(); ++it) ASSERT_EQ(*it, *(it - 1) + 1);
}

TEST(Seeking, SeekWhilePausedShowsTheSoughtFrameOnceAndResumesAfterIt) {
    PacedPlayer paced(tenSecondClip());
    VideoFilePlayer& player = paced.player;
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*paced.log) >= 5; }));
    // The pause has to take effect before the count is taken, or a late frame of the play would
    // pass for the landing frame.
    ASSERT_TRUE(test::pauseAndAwaitIt(player));
    const size_t beforeSeek = test::writtenCount(*paced.log);
    ASSERT_TRUE(player.seekToFrame(60));
    ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*paced.log) > beforeSeek; }));
    // Five frame periods at 25 a second, long enough for a player that kept running to write a
    // second frame.
    std::this_thread::sleep_for(200ms);
    ASSERT_EQ(test::writtenCount(*paced.log), beforeSeek + 1) << "only the landing frame shows while paused";
    EXPECT_EQ(test::writtenFrameNumbers(*paced.log).back(), 60);
    EXPECT_EQ(player.getCurrentFrameNumber(), 60);
    EXPECT_TRUE(player.isPaused());

    ASSERT_TRUE(player.play());
    // Six frames from beforeSeek on: the landing frame 60, written while paused, and 61 to 65
    // after the resume. Unlike play after a stopped seek, the resume must not write the sought
    // frame again.
    ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*paced.log) >= beforeSeek + 6; }));
    player.stop();
    const auto written = test::writtenFrameNumbers(*paced.log);
    for (size_t i = beforeSeek; i < beforeSeek + 6; ++i) EXPECT_EQ(written[i], 60 + int64_t(i - beforeSeek));
}

// MPEG program and transport streams may land a backward seek on the key frame after
// the wanted time; a very long GOP makes the walk from the key frame long. Each shows
// exactly the frame the counter reports, stopped, paused and playing.
TEST(Seeking, SeeksShowTheCountedFrameInContainersThatLandLate) {
    const test::MediaRecipe fixtures[] = {test::media::mpeg2ProgramStream(), test::media::h264TransportStream(),
                                          test::media::h264VeryLongGop()};
    // Ascending, so the step back comes when the paused round starts at 1 after at least three
    // frames have played.
    const int64_t targets[] = {1, 37, 101, 160, 199};
    for (const test::MediaRecipe& fixture : fixtures) {
        SCOPED_TRACE(fixture.fileName);
        const std::string path = test::testMediaPath(fixture);
        ASSERT_FALSE(path.empty());

        auto stopped = test::loadWithRecordingSink(path);
        for (const int64_t target : targets) {
            SCOPED_TRACE("stopped at " + std::to_string(target));
            ASSERT_TRUE(stopped.player->seekToFrame(target));
            EXPECT_EQ(stopped.player->getCurrentFrameNumber(), target);
            EXPECT_EQ(test::writtenFrameNumbers(*stopped.log).back(), target);
        }

        PacedPlayer paced(path);
        VideoFilePlayer& player = paced.player;
        ASSERT_TRUE(player.play());
        ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*paced.log) >= 3; }));
        ASSERT_TRUE(test::pauseAndAwaitIt(player));
        for (const int64_t target : targets) {
            SCOPED_TRACE("paused at " + std::to_string(target));
            const size_t before = test::writtenCount(*paced.log);
            ASSERT_TRUE(player.seekToFrame(target));
            // A paused seek may return before its frame is written, so the last entry is read only
            // once the count has grown.
            ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*paced.log) > before; }));
            EXPECT_EQ(test::writtenFrameNumbers(*paced.log).back(), target);
            EXPECT_EQ(player.getCurrentFrameNumber(), target);
        }
        // From the start, so that a machine slow to take the seeks never lets the play reach the end first.
        ASSERT_TRUE(player.seekToFrame(0));
        ASSERT_TRUE(player.play());
        for (const int64_t target : {int64_t(37), int64_t(160)}) {
            SCOPED_TRACE("playing at " + std::to_string(target));
            // A writer the machine holds back longer than a frame drops frames, as it should:
            // judged in a run where it kept time.
            orvelo::test::judgeWhileMachineKeepsTime(40ms, [&](const orvelo::test::SchedulingJitterProbe&) {
                // Taken inside the lambda so that each run looks only at its own writes. The
                // paused round has already put 37 and 160 in this log, and a search from the
                // beginning would find those instead.
                const size_t before = test::writtenCount(*paced.log);
                ASSERT_TRUE(player.seekToFrame(target));
                // Waiting three frames past the target leaves a few numbers after the landing for
                // the consecutive check.
                ASSERT_TRUE(test::waitUntil([&] { return player.getCurrentFrameNumber() >= target + 3; }));
                const auto written = test::writtenFrameNumbers(*paced.log);
                const auto landing = std::find(written.begin() + before, written.end(), target);
                ASSERT_NE(landing, written.end());
                for (auto it = landing + 1; it != written.end(); ++it) ASSERT_EQ(*it, *(it - 1) + 1);
            });
        }
        player.stop();
    }
}

}  // namespace
}  // namespace orvelo::engine
