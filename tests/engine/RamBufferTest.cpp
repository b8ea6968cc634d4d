// The RAM buffer's depth and fill, through the C interface as the application sees it.

#include <gtest/gtest.h>

#include "PlaybackTestSupport.h"
#include "engine/playback/PlayerParts.h"
#include "engine/player_api.h"

namespace orvelo::engine {
namespace {

// Sets a RAM buffer depth through the C functions and reads level and capacity back, first on a
// player with nothing loaded, then around a live page and a playing clip. The C handle is the
// VideoFilePlayer's own address cast to another type, so both interfaces act on one object.
orvelo_player* handleOf(VideoFilePlayer& player) { return reinterpret_cast<orvelo_player*>(&player); }

// Both start at -1, so a capacity the call left unwritten cannot match an expected one.
struct Status {
    int32_t level = -1;
    int32_t capacity = -1;
};

Status ramBufferStatus(VideoFilePlayer& player) {
    Status status;
    player_get_ram_buffer_status(handleOf(player), &status.level, &status.capacity);
    return status;
}

TEST(RamBuffer, DepthIsClampedToTwoThrough256) {
    VideoFilePlayer player;
    EXPECT_EQ(ramBufferStatus(player).capacity, 16);
    for (const auto& [asked, capacity] : {std::pair{1, 2}, {-5, 2}, {8, 8}, {1000, 256}}) {
        player_set_ram_buffer_depth(handleOf(player), asked);
        EXPECT_EQ(ramBufferStatus(player).capacity, capacity) << asked;
        EXPECT_EQ(ramBufferStatus(player).level, 0);
    }
}

TEST(RamBuffer, LivePageKeepsThreeFramesAndTheDepthReturnsAtTheNextPlay) {
    auto recorded = test::loadWithRecordingSink(test::testMediaPath(test::frameNumberedClip("25", 2)));
    ASSERT_TRUE(recorded.player);
    VideoFilePlayer& player = *recorded.player;
    const VideoFileInfo movie = player.getFileInfo();
    const std::string moviePath = player.getCurrentFilePath();

    // A live page as the current clip.
    player.parts().synth.setCurrent(true);
    player.parts().clipInfo.store(movie, "/shows/lobby.orveloweb");
    player_set_ram_buffer_depth(handleOf(player), 30);
    EXPECT_EQ(ramBufferStatus(player).capacity, 3);

    player.parts().synth.setCurrent(false);
    player.parts().clipInfo.store(movie, moviePath);
    // Two seconds at 25 fps give 50 frames, more than the 30 asked for, so the depth and not the
    // clip's length has to be what caps the level.
    recorded.sink->holdWaits(true);
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(test::waitUntil([&] { return ramBufferStatus(player).level >= 20; }));
    const Status playing = ramBufferStatus(player);
    EXPECT_EQ(playing.capacity, 30);
    EXPECT_LE(playing.level, 30);
    recorded.sink->holdWaits(false);
    player.stop();
}

}  // namespace
}  // namespace orvelo::engine
