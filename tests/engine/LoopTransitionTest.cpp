// A looping clip with a transition wraps through its own IN: the IN is pre-rolled before
// the window, the window blends the clip's last frames with its first, and the pre-rolled
// reader carries on after them without a reader restart.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "ClipChainPlayback.h"
#include "PlaybackTestSupport.h"
#include "engine/picture/TransitionSettings.h"
#include "engine/playback/PlayerParts.h"
#include "log/Log.h"

namespace orvelo::engine {
namespace {

using namespace std::chrono_literals;
using test::clip25;
using test::kFps;

// Plays until `frames` frames have been written, then stops.
std::vector<int64_t> playLooping(test::ClipChainPlayback& playback, size_t frames) {
    // ASSERT_* needs a function that returns void, so a failed start or a timed-out wait is
    // recorded here and the caller still gets whatever numbers were written.
    EXPECT_TRUE(playback.player.play());
    EXPECT_TRUE(test::waitUntil([&] { return test::writtenCount(*playback.frames) >= frames; }, 30s));
    playback.player.stop();
    std::vector<int64_t> numbers = playback.numbers();
    // The sink may take more frames between the wait and the stop; they are cut off. The min keeps
    // a run that fell short at its own length, since a plain resize would pad it with zeros that
    // read as frame 0.
    numbers.resize(std::min(numbers.size(), frames));
    return numbers;
}

// What a loop of `in` to `out` with a window of `window` frames shows: the first pass from
// `in`, then passes that start after the window's frames; window frames read as anything.
bool showsLoopThroughWindows(const std::vector<int64_t>& numbers, int64_t in, int64_t out, int64_t window) {
    // With in 5, out 35 and window 10 this checks 5 to 24, skips ten, then checks 15 to 24 and
    // skips ten, over and over. An empty list passes, so the length has to be checked by the
    // caller, as playLooping's wait does.
    int64_t expected = in;
    size_t n = 0;
    while (n < numbers.size()) {
        for (; expected < out - window && n < numbers.size(); ++expected, ++n)
            if (numbers[n] != expected) return false;
        // This step alone moves n on when no plain frame lies between two windows: with 0 to 10
        // and a window of 5, expected restarts at 5, which is already out - window. The window
        // must therefore be above zero. Running past the end just ends the loop.
        n += size_t(window);  // blended frames
        expected = in + window;
    }
    return true;
}

TEST(LoopTransition, ALoopingClipWrapsThroughItsOwnInWithoutARestart) {
    const struct {
        const char* name;
        double clipSeconds;
        int64_t in;
        int64_t out;
        double transitionSeconds;
        int64_t window;
    } cases[] = {
        {"whole clip", 2.0, -1, -1, 0.4, 10},
        {"trimmed", 2.0, 5, 35, 0.4, 10},
        // The window takes at most half the loop.
        {"a loop shorter than the transition", 0.4, -1, -1, 1.0, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ClipChainPlayback playback(kFps);
        VideoFilePlayer& player = playback.player;
        log::Recorder recorder;
        ASSERT_TRUE(player.loadVideoFile(clip25(c.clipSeconds)));
        player.setLooping(true);
        player.setLoopRange(c.in, c.out);
        player.setOutgoingTransition(kTransitionCrossFade, c.transitionSeconds, 0, 0);
        // An IN or OUT of -1 means untrimmed: frame 0, and the clip's length in frames, 50 for the
        // 2-second clip.
        const int64_t in = std::max<int64_t>(c.in, 0);
        const int64_t out = c.out > 0 ? c.out : int64_t(c.clipSeconds * kFps);
        // Parked on IN first; the seek shows that frame once before playing.
        if (in > 0) {
            ASSERT_TRUE(player.seekToFrame(in));
        }
        // One number more than three full lengths, 91 for the trimmed case, leaves 90 once the
        // parked frame is erased. Later passes are shorter by the window, so this covers several
        // wraps.
        std::vector<int64_t> numbers = playLooping(playback, size_t(3 * (out - in)) + 1);
        if (in > 0) numbers.erase(numbers.begin());

        EXPECT_TRUE(showsLoopThroughWindows(numbers, in, out, c.window)) << testing::PrintToString(numbers);
        // The log has to bear out the wrap as well: in the shortest case only the first five
        // numbers are compared, and a plain loop from 0 to 9 would pass that check too.
        EXPECT_TRUE(test::loggedWith(
            recorder,
            log::format("[LOOP-TRANSITION] pre-rolled the clip's own IN (frame %lld)", static_cast<long long>(in))));
        EXPECT_TRUE(test::loggedWith(
            recorder, log::format("[TRANSITION] window begins: type=1 frames=%lld", static_cast<long long>(c.window))));
        EXPECT_TRUE(test::loggedWith(recorder, ", LOOP into the clip's own IN"));
        EXPECT_TRUE(test::loggedWith(
            recorder,
            log::format("[LOOP-TRANSITION] wrapped through the window: carrying on at frame %lld (IN %lld + %lld)",
                        static_cast<long long>(in + c.window), static_cast<long long>(in),
                        static_cast<long long>(c.window))));
        EXPECT_FALSE(test::loggedWith(recorder, "looping to IN")) << "no plain loop";
        EXPECT_FALSE(test::loggedWith(recorder, "restarting for LOOP")) << "no reader restart";
    }
}

TEST(LoopTransition, PlainLoopsWhereNoLoopPreRollApplies) {
    const struct {
        const char* name;
        bool nextClipInSlot;
        int32_t type;
    } cases[] = {
        {"a next clip holds the slot", true, kTransitionCrossFade},
        {"no transition", false, kTransitionNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ClipChainPlayback playback(kFps);
        VideoFilePlayer& player = playback.player;
        log::Recorder recorder;
        ASSERT_TRUE(player.loadVideoFile(clip25(1.0)));
        player.setLooping(true);
        // The length stays at 0.4 s in both cases, so in the second one the type alone rules the
        // transition out.
        player.setOutgoingTransition(c.type, 0.4, 0, 0);
        if (c.nextClipInSlot) {
            ASSERT_TRUE(player.preloadNextVideo(clip25(2.0), false, -1, -1, false));
        }
        const std::vector<int64_t> numbers = playLooping(playback, 60);

        // With no blended frames every number is known: 60 writes of a 25-frame clip are two whole
        // passes and the first ten frames of a third.
        std::vector<int64_t> expected = test::frameRange(0, 25);
        test::append(expected, test::frameRange(0, 25));
        test::append(expected, test::frameRange(0, 10));
        EXPECT_EQ(numbers, expected);
        EXPECT_TRUE(recorder.linesTagged("[LOOP-TRANSITION]").empty());
        EXPECT_TRUE(recorder.linesTagged("[TRANSITION]").empty());
        if (c.nextClipInSlot) {
            // Two wraps have gone by and the next clip is still waiting, so looping did not use it
            // up.
            EXPECT_TRUE(player.hasPreloadedNextVideo());
        }
    }
}

TEST(LoopTransition, TheLoopPreRollIsNeverTakenForANextClip) {
    test::ClipChainPlayback playback(kFps);
    VideoFilePlayer& player = playback.player;
    log::Recorder recorder;
    player.setRamBufferDepth(2);
    ASSERT_TRUE(player.loadVideoFile(clip25(2.0)));
    player.setLooping(true);
    player.setOutgoingTransition(kTransitionCrossFade, 0.4, 0, 0);
    ASSERT_TRUE(player.play());
    // The first tagged line shows that the loop's pre-roll has come into play; before it, the
    // checks below would hold for an empty slot as well.
    ASSERT_TRUE(test::waitUntil([&] { return !recorder.linesTagged("[LOOP-TRANSITION]").empty(); }));

    EXPECT_FALSE(player.hasPreloadedNextVideo());
    player.clearNextVideoPreload();
    EXPECT_TRUE(player.parts().nextSlot.holdsLoopPreroll()) << "a clear leaves it";
    EXPECT_FALSE(player.switchToNextVideo());
    EXPECT_TRUE(test::loggedWith(recorder,
                                 "[SWITCH] slot holds the loop's own pre-roll, not a next clip \u2014 no seamless "
                                 "switch"));
    // The decoder may arm it again at once: the clip still loops through a transition.
    EXPECT_FALSE(player.hasPreloadedNextVideo());
    EXPECT_TRUE(player.isPlaying()) << "the clip on air plays on";
}

TEST(LoopTransition, SwitchingLoopingOffDropsThePreRollAndTheClipEnds) {
    test::ClipChainPlayback playback(kFps);
    VideoFilePlayer& player = playback.player;
    log::Recorder recorder;
    // A short queue keeps the decoder close behind what is written, so that switching looping off
    // can still reach it ahead of the window.
    player.setRamBufferDepth(2);
    ASSERT_TRUE(player.loadVideoFile(clip25(2.0)));
    player.setLooping(true);
    player.setOutgoingTransition(kTransitionCrossFade, 0.4, 0, 0);
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(test::waitUntil([&] { return !recorder.linesTagged("[LOOP-TRANSITION]").empty(); }));
    player.setLooping(false);
    ASSERT_TRUE(playback.waitForEnd());
    // Which line appears depends on how far playback had come when looping went off, so either one
    // will do.
    EXPECT_TRUE(test::loggedWith(recorder, "[LOOP-TRANSITION] pre-roll dropped (loop or transition switched off)") ||
                test::loggedWith(recorder, "(loop switched off) \u2014 rewinding next-clip pre-roll"));
    EXPECT_FALSE(player.parts().nextSlot.holdsLoopPreroll());
    // The 2-second clip has frames 0 to 49; a wrap would have gone on from frame 10 after the
    // window.
    EXPECT_EQ(playback.numbers().back(), 49) << "the clip ran to its end";
}

}  // namespace
}  // namespace orvelo::engine
