// A clip's fade-in and fade-out on the pictures that reach the output, and the fade level
// published for the programme audio.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include "FrameBand.h"
#include "PlaybackTestSupport.h"
#include "TransitionTestPictures.h"
#include "V210Pictures.h"
#include "engine/base/FourCC.h"
#include "engine/playback/PlayerParts.h"

namespace orvelo::engine {
namespace {

using namespace std::chrono_literals;

// Holds measurements instead of the picture. The defaults also stand for a null picture or one in
// another format, so meanLuma means something only when v210 is true.
struct ShownPicture {
    bool v210 = false;
    double meanLuma = 0;
    bool legalBlack = false;
};

// Shared by the sink, which the player owns, and the test, which reads it while playback is still
// adding entries. Every access to pictures takes the mutex.
struct ShownLog {
    std::mutex mutex;
    std::vector<ShownPicture> pictures;
};

// The preview, noting the luma of every picture it is given.
class LumaRecordingSink final : public IVideoOutputSink {
public:
    // The wrapped preview is given a small 25 fps format at once, so it has one even before
    // configure is called.
    explicit LumaRecordingSink(std::shared_ptr<ShownLog> log) : log_(std::move(log)) {
        preview_.configure(VideoFormatSpec{320, 180, 25.0, false});
    }
    int kind() const override { return kSinkKindPreview; }
    bool initialize() override { return preview_.initialize(); }
    void shutdown() override { preview_.shutdown(); }
    bool isReady() const override { return preview_.isReady(); }
    bool configure(const VideoFormatSpec& spec) override { return preview_.configure(spec); }
    void waitForNextFrameTime() override { preview_.waitForNextFrameTime(); }
    // Notes the picture, then passes the call on unchanged, so the player sees the preview's own
    // result. Each call adds one entry, even for a null picture, which keeps the log in step with
    // the writes.
    bool writeFrame(const PixelBuffer* picture, const uint8_t* audio, size_t audioBytes) override {
        ShownPicture shown;
        if (picture != nullptr && picture->pixelFormat() == kPixelFormatV210) {
            shown = {true, test::v210MeanLuma(*picture), test::isLegalBlackV210(*picture)};
        }
        {
            // The measuring is done before the lock is taken, so the test's polling is held up
            // only by the push.
            std::lock_guard lock(log_->mutex);
            log_->pictures.push_back(shown);
        }
        return preview_.writeFrame(picture, audio, audioBytes);
    }

private:
    PreviewSink preview_;
    std::shared_ptr<ShownLog> log_;
};

TEST(FadeToBlackPlayback, FadesInFromAndOutToExactBlack) {
    const std::string path = test::testMediaPath(test::frameNumberedClip("25", 2));
    ASSERT_FALSE(path.empty());
    VideoFilePlayer player;
    auto log = std::make_shared<ShownLog>();
    // The recording sink goes in before the clip is loaded, so pictures written from the load
    // onwards are logged too.
    player.parts().sink.installOpened(std::make_unique<LumaRecordingSink>(log));
    ASSERT_TRUE(player.loadVideoFile(path));
    // Ten frames each way at 25 fps.
    player.setFTB(0.4, 0.4);
    ASSERT_TRUE(player.seekToFrame(0));
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(test::waitUntil([&] {
        std::lock_guard lock(log->mutex);
        return log->pictures.size() >= 50;
    }));
    // The fifty entries may include pictures from the cue, so the end of playback is awaited
    // before the last fifty are taken as the clip's two seconds at 25 fps.
    ASSERT_TRUE(test::waitUntil([&] { return !player.isPlaying(); }, 5s));

    std::vector<ShownPicture> shown;
    {
        std::lock_guard lock(log->mutex);
        shown = log->pictures;
    }
    // Played frames, after whatever the cue showed.
    ASSERT_GE(shown.size(), 50u);
    const std::vector<ShownPicture> played(shown.end() - 50, shown.end());
    // An entry that is not v210 has a luma of 0, which would make the comparisons below
    // meaningless, so this stops the test first.
    for (size_t i : {0, 4, 9, 25, 40, 45, 49}) ASSERT_TRUE(played[i].v210) << "a faded picture is v210, frame " << i;

    constexpr double kBlackLuma = 64;
    // Frame 25 lies between the two fades and serves as the full level. Black sits at 64, not 0,
    // so it is subtracted before levels are compared as fractions.
    const double full = played[25].meanLuma - kBlackLuma;
    ASSERT_GT(full, 50) << "the test clip is not dark";
    // Frame 0 shows a tenth of the picture, frame 4 half of it, frame 9 all of it.
    EXPECT_NEAR(played[0].meanLuma - kBlackLuma, full * 0.1, full * 0.05);
    // Fading in, the level is (frame + 1) / 10, so frame 4 gives 5 / 10.
    EXPECT_NEAR(played[4].meanLuma - kBlackLuma, full * 0.5, full * 0.05);
    EXPECT_NEAR(played[9].meanLuma - kBlackLuma, full, full * 0.05);
    // Falling over the last ten frames to legal black on the very last.
    EXPECT_NEAR(played[40].meanLuma - kBlackLuma, full * 0.9, full * 0.05);
    // Fading out, the level is (49 - frame) / 10: 0.9 at frame 40, 0.4 at 45 and 0 at 49.
    EXPECT_NEAR(played[45].meanLuma - kBlackLuma, full * 0.4, full * 0.05);
    // One tenth of the picture is left here, so black is reached on the last frame and not before
    // it.
    EXPECT_FALSE(played[48].legalBlack);
    EXPECT_TRUE(played[49].legalBlack);
    EXPECT_FLOAT_EQ(player.parts().transitions.fadeLevel(), 0) << "the level of the last frame built";
}

TEST(FadeToBlackPlayback, NoFadeLeavesPicturesAndLevelUntouched) {
    const std::string path = test::testMediaPath(test::frameNumberedClip("25", 1));
    ASSERT_FALSE(path.empty());
    VideoFilePlayer player;
    auto log = std::make_shared<ShownLog>();
    player.parts().sink.installOpened(std::make_unique<LumaRecordingSink>(log));
    ASSERT_TRUE(player.loadVideoFile(path));
    player.setFTB(0, 0);
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(test::waitUntil([&] { return !player.isPlaying(); }));
    // Playback has ended, so holding the lock to the end of the test blocks no write. It is
    // released before the player is destroyed, being declared after it.
    std::lock_guard lock(log->mutex);
    ASSERT_GE(log->pictures.size(), 25u);
    // The flag is also false for a picture that is not v210, so this holds whichever format an
    // unfaded picture arrives in.
    EXPECT_FALSE(log->pictures.back().legalBlack);
    EXPECT_FLOAT_EQ(player.parts().transitions.fadeLevel(), 1);
}

TEST(FadeToBlackPlayback, ASinglePictureIsFadedWhateverTheOutputMode) {
    // A flat 8-bit grey of 200 (10-bit 800) below the band, faded in over 25 frames.
    const std::string path = test::testMediaPath(test::flatFrameNumberedClip("25", 2, 200));
    ASSERT_FALSE(path.empty());
    constexpr double kBlackLuma = 64;
    constexpr double kFull = 800 - kBlackLuma;
    const struct {
        const char* name;
        test::RecordingSinkOptions sink;
    } cases[] = {
        {"the preview", {.kind = kSinkKindPreview}},
        {"a device following each clip's format", {.kind = kSinkKindAJA}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::RecordedPlayer recorded = test::playerWithRecordingSink(c.sink);
        // Set before the load, because the checks below read the recorded pictures themselves.
        recorded.log->keepPictures = true;
        VideoFilePlayer& player = *recorded.player;
        ASSERT_TRUE(player.loadVideoFile(path));
        // One second at 25 fps makes 25 frames, and frame n shows (n + 1) / 25 of the picture.
        player.setFTB(1.0, 0);
        const struct {
            int64_t frame;
            double level;
        } cues[] = {{0, 1.0 / 25}, {11, 12.0 / 25}, {30, 1.0}};
        // Above black the grey is 736 codes, so the cues expect about 29 at frame 0, 353 at frame
        // 11 and the full 736 at frame 30, which is past the fade.
        for (const auto& cue : cues) {
            ASSERT_TRUE(player.seekToFrame(cue.frame));
            // The snapshot must outlive the reference taken from it below. The cue's picture is
            // the last entry, as earlier cues stay in the log.
            const std::vector<test::RecordedFrame> frames = recorded.log->framesSnapshot();
            ASSERT_FALSE(frames.empty());
            const PixelBuffer& shown = *frames.back().picture;
            EXPECT_NEAR(test::v210LumaAt(shown, 120, 160) - kBlackLuma, kFull * cue.level, 6.0)
                << "cued at frame " << cue.frame;
            // Compares addresses: the preview must hold the very buffer that went to the output,
            // not an equal copy.
            EXPECT_EQ(player.parts().preview.current().get(), frames.back().picture.get())
                << "the preview shows the faded picture";
        }
    }
}

}  // namespace
}  // namespace orvelo::engine
