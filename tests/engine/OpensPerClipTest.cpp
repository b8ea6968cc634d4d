// How often each kind of clip has its file opened (and probed): parking the first frame,
// playing, pre-rolling as the next clip and switching to it. A movie's pictures read
// through the open the load or pre-roll made; the clip's sound has a demuxer of its own,
// since it reads ahead of the pictures.

#include <gtest/gtest.h>

#include "OpenCounter.h"
#include "PlaybackTestSupport.h"
#include "engine/VideoFilePlayerImpl.h"

namespace orvelo::engine {
namespace {

constexpr size_t kFramesPlayed = 3;

TEST(OpensPerClip, EachFileIsOpenedOncePerLoadAndOncePerSoundReader) {
    struct Case {
        const char* name;
        test::MediaRecipe recipe;
        int toPark;
        int toLoadAndPlay;
        int toPreRoll;
        int toSwitch;
    };
    const Case cases[] = {
        {"movie", test::media::proRes4444Opaque(), 1, 1, 1, 0},
        {"movie with two sound tracks", test::media::twoAudioTracks(), 1, 2, 2, 1},
        {"still", test::media::pngStill(), 1, 1, 1, 0},
        {"audio file", test::media::wavStereo(), 1, 2, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = test::testMediaPath(c.recipe);
        ASSERT_FALSE(path.empty());
        {
            VideoFilePlayer player;
            test::OpenCounter counter;
            ASSERT_TRUE(player.preloadAndShowFirstFrame(path, 0));
            player.impl().joinFirstFrameWork();
            ASSERT_TRUE(player.getCurrentFrameAsPixelBuffer());
            EXPECT_EQ(counter.opens(), c.toPark) << "to park the first frame";
        }
        {
            auto recorded = test::playerWithRecordingSink();
            VideoFilePlayer& player = *recorded.player;
            test::OpenCounter counter;
            ASSERT_TRUE(player.loadVideoFile(path));
            ASSERT_TRUE(player.play());
            ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*recorded.log) >= kFramesPlayed; }));
            EXPECT_EQ(counter.opens(), c.toLoadAndPlay) << "to load and play";
            player.stop();
        }
        {
            auto recorded = test::playerWithRecordingSink();
            VideoFilePlayer& player = *recorded.player;
            test::OpenCounter counter;
            ASSERT_TRUE(player.preloadNextMedia(path, "", 0, false, -1, -1, false, 0, 0, 0));
            EXPECT_EQ(counter.opens(), c.toPreRoll) << "to pre-roll as the next clip";
            counter.reset();
            ASSERT_TRUE(player.switchToNextVideo());
            ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*recorded.log) >= kFramesPlayed; }));
            EXPECT_EQ(counter.opens(), c.toSwitch) << "to switch to it and play";
            player.stop();
        }
    }
}

}  // namespace
}  // namespace orvelo::engine
