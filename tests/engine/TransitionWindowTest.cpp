// The transition window on real clips: the last frames of a clip blended with the first
// frames of the next one, as the paced preview receives them, and the switch entering the
// next clip after the frames the window already showed. The clips are flat greys with a
// frame-number band, so that blended pictures are told apart from either clip's.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ClipChainPlayback.h"
#include "FrameBand.h"
#include "PlaybackTestSupport.h"
#include "TransitionTestPictures.h"
#include "V210Pictures.h"
#include "engine/base/FourCC.h"
#include "engine/picture/TransitionBlend.h"
#include "engine/picture/TransitionSettings.h"
#include "engine/playback/VideoFilePlayer.h"
#include "log/Log.h"

namespace orvelo::engine {
namespace {

using namespace std::chrono_literals;
using test::kFps;

// 8-bit greys of the current (A) and next (B) clips, and their 10-bit codes.
constexpr int kALuma = 200;
constexpr int kBLuma = 40;
// An 8-bit video level times four is its 10-bit code, so A is 800 and B is 160. The gap of 640
// leaves the tolerances below, of 8 or less, far from mixing the two up.
constexpr double kA = kALuma * 4.0;
constexpr double kB = kBLuma * 4.0;
// Black in 10-bit video range, the 8-bit level 16 times four. It lies near B's 160, so tests that
// tell black from B compare against computed levels and not with nearB.
constexpr double kBlack = 64.0;
// A row and a column inside the pictures' flat part, below the band.
constexpr int32_t kBodyRow = 120;
// The middle column of a 320-wide picture, which wipes between top and bottom reach at the same
// time as the rest of their row.
constexpr int32_t kBodyColumn = 160;
constexpr int32_t kBandRows = 24;

// Reports a missing clip with EXPECT, because gtest's ASSERT macros return without a value and
// cannot be used here. The caller goes on with an empty path and fails again at the load.
std::string flatClip(const std::string& rate, double seconds, int luma, int width = 320, int height = 180) {
    const std::string path = test::testMediaPath(test::flatFrameNumberedClip(rate, seconds, luma, width, height));
    EXPECT_FALSE(path.empty());
    return path;
}

// The mean over the whole row evens out small coding differences. It stands for one level only
// where the row is uniform, so slides, wipes and pillarboxed pictures are sampled by column
// instead.
double rowLuma(const PixelBuffer& picture, int32_t line) {
    double sum = 0;
    for (int32_t column = 0; column < picture.width(); ++column) sum += test::v210LumaAt(picture, line, column);
    return sum / picture.width();
}

// The dividing level is 480, halfway between 160 and 800, and a sample exactly on it counts as A.
// This suits pictures with a hard edge between the clips; in a cross-fade it would merely flip at
// the middle.
bool nearB(uint32_t luma) { return std::abs(double(luma) - kB) < std::abs(double(luma) - kA); }

// The share of the body row's columns, or of the body column's rows below the band,
// that show the next clip.
double nextShareAcross(const PixelBuffer& picture) {
    int count = 0;
    for (int32_t column = 0; column < picture.width(); ++column)
        count += nearB(test::v210LumaAt(picture, kBodyRow, column)) ? 1 : 0;
    return double(count) / picture.width();
}
// Starts below the frame-number band, whose marks are not the clip's own grey. In a 180-row
// picture the result therefore tops out at 180 - 24 = 156.
int nextRowsDown(const PixelBuffer& picture) {
    int count = 0;
    for (int32_t line = kBandRows; line < picture.height(); ++line)
        count += nearB(test::v210LumaAt(picture, line, kBodyColumn)) ? 1 : 0;
    return count;
}

// A played into B through a window; the frames the preview was given.
struct Crossing {
    // The tests index both vectors by output position: with a 25-frame A, the entries from 25 on
    // belong to B after the switch and the ones just before it to the window.
    std::vector<test::RecordedFrame> frames;
    std::vector<int64_t> numbers;
};

// Filled by position, as in {b, false, 2.0}, so the order of the fields matters to the tests. A
// bare {b} asks for a plain clip without black or fade.
struct NextClipRequest {
    std::string path;
    bool cueBlack = false;
    double fadeInSeconds = 0;
};

// The caller sets the outgoing transition before this call, since the clip is loaded, pre-rolled
// and played to its end in here. Failures are recorded with EXPECT and the run continues, so
// callers check sizes before they index into the result.
Crossing playAcross(test::ClipChainPlayback& playback, const std::string& current, const NextClipRequest& next) {
    VideoFilePlayer& player = playback.player;
    EXPECT_TRUE(player.loadVideoFile(current));
    // Pre-rolled before playing, so that the decoder, which runs ahead, finds it in time.
    EXPECT_TRUE(player.preloadNextMedia(next.path, "", 0, false, -1, -1, next.cueBlack, next.fadeInSeconds, 0, 0));
    EXPECT_TRUE(player.play());
    // The first end is A's, with the window already part of what was written. The switch is made
    // by the test itself and only after that end.
    EXPECT_TRUE(playback.waitForEnd());
    EXPECT_TRUE(player.switchToNextVideo());
    // A clip cued in black arrives parked instead of playing, so there is no second end to wait
    // for. The snapshot is then taken straight after the switch, and the caller waits for the
    // parked state itself.
    if (!next.cueBlack) {
        EXPECT_TRUE(playback.waitForEnd());
        EXPECT_TRUE(test::waitUntil([&] { return !player.isPlaying(); }, 5s));
    }
    return {playback.frames->framesSnapshot(), playback.numbers()};
}

// The written frames from `from` to `to`, as pictures.
std::vector<RetainedPixelBuffer> pictures(const Crossing& crossing, size_t from, size_t to) {
    std::vector<RetainedPixelBuffer> pictures;
    // The range excludes `to` and is cut at the last recorded frame, so a run that wrote too
    // little gives a shorter vector instead of an index past the end.
    for (size_t n = from; n < to && n < crossing.frames.size(); ++n) pictures.push_back(crossing.frames[n].picture);
    return pictures;
}

TEST(TransitionWindow, EachModeBlendsTheClipsLastFramesWithTheNextClipsFirst) {
    // 0.44 s at 25 fps: an 11-frame window, whose sixth frame is its middle.
    constexpr int64_t kWindow = 11;
    const uint32_t kDipColour = 0x2080E0;
    // A v210 group packs six pixels into four 32-bit words. Word 0 holds Cb, Y and Cr in that
    // order, which is the one the dip check compares.
    const std::array<uint32_t, 4> dipWords = TransitionBlend::packColorWords(kDipColour);
    // Dividing by the window length plus one keeps both pure clips out of the window: frame 0 is
    // at 1/12, frame 5 at 6/12 and frame 10 at 11/12.
    const auto progressOf = [](size_t index) { return double(index + 1) / double(kWindow + 1); };

    const struct {
        const char* name;
        int32_t type;
        int32_t direction;
        std::function<void(const std::vector<RetainedPixelBuffer>&)> check;
    } cases[] = {
        {"cross-fade", kTransitionCrossFade, 0,
         [&](const std::vector<RetainedPixelBuffer>& window) {
             // Starting from A's own level makes the first window frame prove itself too: it has
             // to be darker than an unblended A.
             double previous = kA;
             for (size_t i = 0; i < window.size(); ++i) {
                 // Each frame should fall by 640 / 12, about 53 codes, from roughly 747 at frame 0
                 // to 213 at frame 10. A tolerance of 6 thus catches a blend that is one frame
                 // early or late.
                 const double luma = rowLuma(*window[i], kBodyRow);
                 EXPECT_NEAR(luma, kA + (kB - kA) * progressOf(i), 6.0) << "window frame " << i;
                 EXPECT_LT(luma, previous) << "window frame " << i;
                 previous = luma;
             }
         }},
        {"dip through a colour", kTransitionDip, 0,
         [&](const std::vector<RetainedPixelBuffer>& window) {
             // The word taken from the picture must also be the first of its six-pixel group,
             // otherwise its three components would be in another order than those of dipWords[0].
             // A multiple of four as its position ensures this.
             const test::V210Components colour = test::unpackV210Word(dipWords[0]);
             const test::V210Components middle =
                 test::unpackV210Word(test::v210WordAt(*window[kWindow / 2], kBodyRow, 4 * 20));
             EXPECT_NEAR(middle.first, colour.first, 2.0) << "Cb";
             EXPECT_NEAR(middle.second, colour.second, 2.0) << "Y";
             EXPECT_NEAR(middle.third, colour.third, 2.0) << "Cr";
             // Before the middle the picture is still on its way from A to the colour, so the
             // frame at 1/12 must be brighter than the one at 5/12.
             EXPECT_GT(rowLuma(*window.front(), kBodyRow), rowLuma(*window[kWindow / 2 - 1], kBodyRow));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string a = flatClip("25", 1.0, kALuma);
        const std::string b = flatClip("25", 2.0, kBLuma);
        test::ClipChainPlayback playback(kFps, true);
        log::Recorder recorder;
        playback.player.setOutgoingTransition(c.type, 0.44, c.direction, kDipColour);
        const Crossing crossing = playAcross(playback, a, {b});

        // A's frames up to the window, the window, then B after the frames it showed.
        ASSERT_EQ(crossing.numbers.size(), size_t(25 + 50 - kWindow));
        // With an 11-frame window A is seen alone for 14 outputs, the window takes outputs 14 to
        // 24, and B follows with its frames 11 to 49. That makes 14 + 11 + 39 = 64, the size
        // asserted above.
        std::vector<int64_t> before(crossing.numbers.begin(), crossing.numbers.begin() + 25 - kWindow);
        // The numbers read from the blended outputs 14 to 24 are left out, as two bands are mixed
        // there; the pictures judge that part.
        std::vector<int64_t> after(crossing.numbers.begin() + 25, crossing.numbers.end());
        EXPECT_EQ(before, test::frameRange(0, 25 - kWindow));
        EXPECT_EQ(after, test::frameRange(kWindow, 50));
        c.check(pictures(crossing, 25 - kWindow, 25));

        EXPECT_TRUE(test::loggedWith(
            recorder,
            log::format("[TRANSITION] window begins: type=%d frames=11 (0.44s requested), dir=0, B audio=none",
                        c.type)));
        EXPECT_TRUE(test::loggedWith(recorder,
                                     "[TRANSITION] window completed: 11 frames blended, next clip enters at +11 (its "
                                     "own frames)"));
        // The count has to agree in three places: what the window credited, where the switch
        // enters and where the pre-rolled reader starts. A disagreement would repeat or skip
        // frames of B.
        EXPECT_TRUE(test::loggedWith(recorder, "[SWITCH] cross-fade consumed 11 frames \u2014 entering at 11"));
        EXPECT_TRUE(test::loggedWith(recorder, "[SWITCH] Using pre-rolled reader (start frame 11)"));
    }
}

TEST(TransitionWindow, SlidesAndWipesMoveTheNextClipInFromTheGivenEdge) {
    constexpr int64_t kWindow = 10;
    const struct {
        const char* name;
        int32_t type;
        int32_t direction;
    } cases[] = {
        {"slide from the left", kTransitionSlide, kTransitionFromLeft},
        {"slide from the right", kTransitionSlide, kTransitionFromRight},
        {"wipe from the top", kTransitionWipe, kTransitionFromTop},
        {"wipe from the bottom", kTransitionWipe, kTransitionFromBottom},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string a = flatClip("25", 1.0, kALuma);
        const std::string b = flatClip("25", 2.0, kBLuma);
        test::ClipChainPlayback playback(kFps, true);
        playback.player.setOutgoingTransition(c.type, 0.4, c.direction, 0);
        const Crossing crossing = playAcross(playback, a, {b});
        const std::vector<RetainedPixelBuffer> window = pictures(crossing, 25 - kWindow, 25);
        // Without this check an empty window would pass, since the loop below would have nothing
        // to judge.
        ASSERT_EQ(window.size(), size_t(kWindow));

        const bool horizontal = c.direction == kTransitionFromLeft || c.direction == kTransitionFromRight;
        for (size_t i = 0; i < window.size(); ++i) {
            SCOPED_TRACE(i);
            const PixelBuffer& picture = *window[i];
            const double progress = double(i + 1) / double(kWindow + 1);
            // The direction and not the mode picks the check. The tolerance for the horizontal
            // edge, 6/320 + 0.01, comes to about nine columns of 320.
            if (horizontal) {
                // The edge moves in whole six-pixel groups.
                EXPECT_NEAR(nextShareAcross(picture), progress, 6.0 / 320 + 0.01);
                const bool fromLeft = c.direction == kTransitionFromLeft;
                // Both outer columns hold for the whole window: B shows at its entering edge from
                // the first frame on, and at 10/11 it covers about 291 of 320 columns, so the far
                // edge is still A.
                EXPECT_TRUE(nearB(test::v210LumaAt(picture, kBodyRow, fromLeft ? 0 : 319)));
                EXPECT_FALSE(nearB(test::v210LumaAt(picture, kBodyRow, fromLeft ? 319 : 0)));
            } else {
                // At 2/11 B covers 33 of 180 rows. From the top, 24 of them lie in the band and 9
                // are counted; from the bottom all 33 are, until the limit of 156 is reached.
                const int nextRows = int(std::lround(progress * 180));
                const bool fromTop = c.direction == kTransitionFromTop;
                // Rows from the top cover the band first.
                const int expected = fromTop ? std::max(nextRows - kBandRows, 0) : std::min(nextRows, 180 - kBandRows);
                EXPECT_NEAR(nextRowsDown(picture), expected, 2.0);
                // Coming from the top, B covers 164 rows at most, so row 179 stays A throughout.
                // Coming from the bottom it passes row 24 in the last frame, at 10/11, so the
                // check stops before the edge gets close.
                if (fromTop || progress < 0.8) {
                    EXPECT_FALSE(nearB(test::v210LumaAt(picture, fromTop ? 179 : kBandRows, kBodyColumn)));
                }
            }
        }
    }
}

TEST(TransitionWindow, TheNextClipIsPulledAtItsOwnRateAndEnteredAfterWhatTheWindowShowed) {
    const struct {
        const char* name;
        std::string currentRate;
        double outputFps;
        std::string nextRate;
        // Counted in output frames, which here run at the current clip's rate: one second is 25 or
        // 50 of them. In the first case each output frame advances a 50 fps B by two, hence 50
        // pulled.
        int64_t windowFrames;
        // B frames the window pulls: a faster clip is thinned, a slower one repeats.
        int64_t pulled;
    } cases[] = {
        {"25 into 50 fps", "25", 25.0, "50", 25, 50},
        {"50 into 25 fps", "50", 50.0, "25", 50, 26},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string a = flatClip(c.currentRate, 2.0, kALuma);
        const std::string b = flatClip(c.nextRate, 4.0, kBLuma);
        test::ClipChainPlayback playback(c.outputFps, true);
        log::Recorder recorder;
        playback.player.setOutgoingTransition(kTransitionCrossFade, 1.0, 0, 0);
        const Crossing crossing = playAcross(playback, a, {b});

        EXPECT_TRUE(
            test::loggedWith(recorder, log::format("[TRANSITION] window begins: type=1 frames=%lld (1.00s requested)",
                                                   static_cast<long long>(c.windowFrames))));
        EXPECT_TRUE(test::loggedWith(
            recorder, log::format("[TRANSITION] window completed: %lld frames blended, next clip "
                                  "enters at +%lld (its own frames)",
                                  static_cast<long long>(c.windowFrames), static_cast<long long>(c.pulled))));
        EXPECT_TRUE(test::loggedWith(recorder, log::format("[SWITCH] Using pre-rolled reader (start frame %lld)",
                                                           static_cast<long long>(c.pulled))));
        // The window's luma falls steadily whatever the rates.
        const size_t windowStart = size_t(2 * std::stoi(c.currentRate));  // A lasts 2 s
        const std::vector<RetainedPixelBuffer> window =
            pictures(crossing, windowStart - size_t(c.windowFrames), windowStart);
        ASSERT_EQ(window.size(), size_t(c.windowFrames));
        for (size_t i = 1; i < window.size(); ++i)
            EXPECT_LE(rowLuma(*window[i], kBodyRow), rowLuma(*window[i - 1], kBodyRow) + 1.0) << "frame " << i;
        // Guards the index in the next check. That check asks for at least the pulled count and
        // not for one exact number, because what matters is that no frame from the window returns.
        ASSERT_GT(crossing.numbers.size(), windowStart);
        EXPECT_GE(crossing.numbers[windowStart], c.pulled) << "B goes on after what the window showed";
    }
}

TEST(TransitionWindow, ANextClipOfAnotherRasterIsScaledIntoTheCurrentOnesWithBlackBars) {
    // 4:3 into 16:9: pillarboxed, the bars black rather than B stretched.
    const std::string a = flatClip("25", 1.0, kALuma);
    // At the same height of 180 rows the 4:3 picture needs no resizing, and centring 240 columns
    // in 320 leaves a bar of 40 on each side.
    const std::string b = flatClip("25", 2.0, kBLuma, 240, 180);
    test::ClipChainPlayback playback(kFps, true);
    log::Recorder recorder;
    playback.player.setOutgoingTransition(kTransitionCrossFade, 0.4, 0, 0);
    const Crossing crossing = playAcross(playback, a, {b});

    EXPECT_TRUE(test::loggedWith(
        recorder, "[TRANSITION] cross-format: 240x180 \u2192 320x180 (B @ 25.00 fps into A @ 25.00 fps)"));
    const std::vector<RetainedPixelBuffer> window = pictures(crossing, 15, 25);
    ASSERT_EQ(window.size(), 10u);
    // The last window frame has the most of B in it, so bar and picture are furthest apart there:
    // about 131 against 218. Were B stretched to full width, column 2 would read the higher value
    // and fail.
    const PixelBuffer& last = *window.back();
    EXPECT_EQ(last.width(), 320);
    EXPECT_EQ(last.height(), 180);
    const double progress = 10.0 / 11.0;
    EXPECT_NEAR(test::v210LumaAt(last, kBodyRow, 2), kA + (kBlack - kA) * progress, 8.0) << "a bar";
    EXPECT_NEAR(test::v210LumaAt(last, kBodyRow, 160), kA + (kB - kA) * progress, 8.0) << "the picture";
    EXPECT_TRUE(test::loggedWith(recorder, "[SWITCH] Using pre-rolled reader (start frame 10)"));
}

TEST(TransitionWindow, AStartInBlackNextClipIsJoinedThroughBlackAndArrivesParked) {
    const std::string a = flatClip("25", 1.0, kALuma);
    const std::string b = flatClip("25", 2.0, kBLuma);
    test::ClipChainPlayback playback(kFps, true);
    log::Recorder recorder;
    playback.player.setOutgoingTransition(kTransitionCrossFade, 0.4, 0, 0);
    // With the black cue set, playAcross returns right after the switch, so the states below are
    // waited for and not read at once.
    const Crossing crossing = playAcross(playback, a, {b, true});

    const std::vector<RetainedPixelBuffer> window = pictures(crossing, 15, 25);
    ASSERT_EQ(window.size(), 10u);
    for (size_t i = 0; i < window.size(); ++i)
        EXPECT_NEAR(rowLuma(*window[i], kBodyRow), kA + (kBlack - kA) * double(i + 1) / 11.0, 6.0) << i;
    // The window blended towards black and showed no picture of B, so no frame is credited and B
    // still has its first one to come.
    EXPECT_TRUE(test::loggedWith(recorder, "[TRANSITION] window completed: 10 frames blended, next clip enters at +0"));
    EXPECT_TRUE(test::loggedWith(recorder, "[SWITCH] next clip is start-in-black \u2014 arriving parked, black cued"));
    EXPECT_TRUE(test::waitUntil([&] { return playback.player.isPaused(); }, 5s));
    EXPECT_EQ(playback.player.getCurrentFrameNumber(), 0) << "nothing of the next clip was consumed";
    // Parked on black: the window ended in black and black stays on the output.
    ASSERT_TRUE(test::waitUntil([&] { return test::loggedWith(recorder, "[CUE-BLACK] cued fresh black"); }, 5s));
    // Taken only after the cue was logged, so that the newest recorded frame is the parked black
    // and not the last blended one.
    const test::RecordedFrame parked = playback.frames->framesSnapshot().back();
    ASSERT_TRUE(parked.picture);
    EXPECT_TRUE(test::isLegalBlackV210(*parked.picture));
}

TEST(TransitionWindow, TheNextClipsFadeInRunsInsideTheWindowAndGoesOnAfterTheSwitch) {
    // A dark clip into a bright one that fades in over 2 s (50 of its frames).
    const std::string a = flatClip("25", 1.0, kBLuma);
    const std::string b = flatClip("25", 3.0, kALuma);
    test::ClipChainPlayback playback(kFps, true);
    playback.player.setOutgoingTransition(kTransitionCrossFade, 0.4, 0, 0);
    const Crossing crossing = playAcross(playback, a, {b, false, 2.0});

    // The next clip's level after so many of its frames: 64 + 736 / 50, about 79, for the first,
    // and about 226 for the eleventh.
    const auto fadedNext = [](int64_t shownFrames) { return kBlack + (kA - kBlack) * double(shownFrames) / 50.0; };
    const std::vector<RetainedPixelBuffer> window = pictures(crossing, 15, 25);
    ASSERT_EQ(window.size(), 10u);
    for (size_t i = 0; i < window.size(); ++i) {
        const double progress = double(i + 1) / 11.0;
        // The fade and the blend multiply. Frame 0 expects about 153, below A's 160, because the
        // faded B is still darker than A; by frame 9 the level has risen to about 207.
        EXPECT_NEAR(rowLuma(*window[i], kBodyRow), kB + (fadedNext(int64_t(i) + 1) - kB) * progress, 8.0) << i;
    }
    // After the switch the clip's own fade-in goes on from where the window left it.
    ASSERT_GT(crossing.frames.size(), 26u);
    // Output 25 is the first after the switch and shows B's eleventh frame, about 226. A fade that
    // started over would give about 79, and one that was dropped would give 800.
    EXPECT_NEAR(rowLuma(*crossing.frames[25].picture, kBodyRow), fadedNext(11), 8.0);
}

TEST(TransitionWindow, NoWindowOpensWithoutATransitionOrOnAFollowSourceDevice) {
    const std::string a = flatClip("25", 1.0, kALuma);
    const std::string b = flatClip("25", 2.0, kBLuma);
    const struct {
        const char* name;
        int32_t type;
        double seconds;
    } cases[] = {
        {"type none", kTransitionNone, 1.0},
        {"no length", kTransitionCrossFade, 0.0},
        {"an unknown type", 9, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ClipChainPlayback playback(kFps);
        log::Recorder recorder;
        playback.player.setOutgoingTransition(c.type, c.seconds, 0, 0);
        const Crossing crossing = playAcross(playback, a, {b});
        // With no window, all 25 frames of A and all 50 of B appear, B from its frame 0, so
        // nothing was held back or consumed.
        std::vector<int64_t> expected = test::frameRange(0, 25);
        test::append(expected, test::frameRange(0, 50));
        EXPECT_EQ(crossing.numbers, expected);
        EXPECT_TRUE(recorder.linesTagged("[TRANSITION]").empty());
    }

    // A device that follows each clip's format plays the clips as they are.
    test::RecordedPlayer device = test::loadWithRecordingSink(a);
    log::Recorder recorder;
    device.player->setOutgoingTransition(kTransitionCrossFade, 0.4, 0, 0);
    // A next clip is pre-rolled here as well, so that the missing window cannot be put down to
    // having nothing to blend with.
    ASSERT_TRUE(device.player->preloadNextVideo(b, false, -1, -1, false));
    ASSERT_TRUE(device.player->play());
    ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*device.log) >= 25; }));
    EXPECT_EQ(test::writtenFrameNumbers(*device.log), test::frameRange(0, 25));
    EXPECT_TRUE(recorder.linesTagged("[TRANSITION]").empty());
}

TEST(TransitionWindow, AClipShorterThanItsTransitionBlendsAllItsFrames) {
    // At 25 fps this clip has 10 frames while the transition asks for 50, so the window is cut to
    // the 10 there are and starts on A's first frame.
    const std::string a = flatClip("25", 0.4, kALuma);
    const std::string b = flatClip("25", 2.0, kBLuma);
    test::ClipChainPlayback playback(kFps);
    log::Recorder recorder;
    playback.player.setOutgoingTransition(kTransitionWipe, 2.0, kTransitionFromRight, 0);
    const Crossing crossing = playAcross(playback, a, {b});
    EXPECT_TRUE(test::loggedWith(recorder, "[TRANSITION] window begins: type=4 frames=10 (2.00s requested), dir=1"));
    // Ten blended outputs and then B's frames 10 to 49 make 50, with no output of A on its own.
    ASSERT_EQ(crossing.numbers.size(), 50u);
    EXPECT_EQ(std::vector<int64_t>(crossing.numbers.begin() + 10, crossing.numbers.end()), test::frameRange(10, 50));
}

TEST(TransitionWindow, AStillAsTheNextClipIsBlendedAndEnteredAfterTheWindow) {
    const std::string a = flatClip("25", 1.0, kALuma);
    const std::string still = test::testMediaPath(test::media::pngStill());
    ASSERT_FALSE(still.empty());
    test::ClipChainPlayback playback(kFps);
    playback.player.setDefaultOutputFormat(320, 180, kFps);
    log::Recorder recorder;
    playback.player.setOutgoingTransition(kTransitionCrossFade, 0.4, 0, 0);
    ASSERT_TRUE(playback.player.loadVideoFile(a));
    // The steps of playAcross are written out because the still needs a duration of 1.0 s, where
    // that helper passes 0.
    ASSERT_TRUE(playback.player.preloadNextMedia(still, "", 1.0, false, -1, -1, false, 0, 0, 0));
    ASSERT_TRUE(playback.player.play());
    ASSERT_TRUE(playback.waitForEnd());
    ASSERT_TRUE(playback.player.switchToNextVideo());
    ASSERT_TRUE(playback.waitForEnd());
    EXPECT_TRUE(
        test::loggedWith(recorder, "[TRANSITION] window completed: 10 frames blended, next clip enters at +10"));
    EXPECT_TRUE(test::loggedWith(recorder, "[SWITCH] cross-fade consumed 10 synth frames \u2014 entering at 10"));
    EXPECT_TRUE(test::waitUntil([&] { return !playback.player.isPlaying(); }, 5s));
    // One second of the still counts as 25 frames, 10 of which the window already showed, which
    // leaves 25 + 15 = 40 outputs.
    EXPECT_EQ(playback.numbers().size(), 25u + 25u - 10u);
}

// The next-clip frames the last completed window credited; 0 when none completed.
int64_t framesCreditedByLastWindow(const log::Recorder& recorder) {
    int64_t credited = 0;
    for (const std::string& line : recorder.linesTagged("[TRANSITION]")) {
        const size_t at = line.find("next clip enters at +");
        // 21 is the length of the searched text, so the number starts right after the plus sign;
        // stoll stops at the first character that is no digit. Later lines overwrite earlier ones,
        // which leaves the last window's count.
        if (at != std::string::npos) credited = std::stoll(line.substr(at + 21));
    }
    return credited;
}

TEST(TransitionWindow, AShuttleOrASeekEndsTheWindowAndRewindsTheNextClip) {
    const struct {
        const char* name;
        std::function<void(VideoFilePlayer&)> interrupt;
        const char* reason;
    } cases[] = {
        {"shuttle", [](VideoFilePlayer& player) { player.setPlaybackRate(2); }, "shuttle engaged"},
        {"seek", [](VideoFilePlayer& player) { player.seekToFrame(0); }, "seek"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string a = flatClip("25", 2.0, kALuma);
        const std::string b = flatClip("25", 2.0, kBLuma);
        test::ClipChainPlayback playback(kFps);
        VideoFilePlayer& player = playback.player;
        // A shallow RAM buffer keeps the decoder close to the output, so that it is still
        // inside the window when the interruption comes.
        player.setRamBufferDepth(2);
        log::Recorder recorder;
        player.setOutgoingTransition(kTransitionCrossFade, 0.8, 0, 0);
        ASSERT_TRUE(player.loadVideoFile(a));
        ASSERT_TRUE(player.preloadNextVideo(b, false, -1, -1, false));
        ASSERT_TRUE(player.play());
        // The first tagged line tells that the decoder has entered the window. An interruption
        // before that would find nothing to cancel, and the rewind line awaited below might not
        // come.
        ASSERT_TRUE(test::waitUntil([&] { return !recorder.linesTagged("[TRANSITION]").empty(); }));
        c.interrupt(player);
        ASSERT_TRUE(test::waitUntil(
            [&] {
                return test::loggedWith(recorder, log::format("(%s) \u2014 rewinding next-clip pre-roll", c.reason));
            },
            5s));
        // Brings the shuttle case back to normal speed, so that A plays on to its end. A may open
        // a second window on the way, and the start frame checked below allows for either outcome.
        player.setPlaybackRate(1);
        ASSERT_TRUE(playback.waitForEnd());
        ASSERT_TRUE(player.switchToNextVideo());
        // Entered at its IN after the cancel, or after the frames a later window showed.
        EXPECT_TRUE(
            test::loggedWith(recorder, log::format("[SWITCH] Using pre-rolled reader (start frame %lld)",
                                                   static_cast<long long>(framesCreditedByLastWindow(recorder)))));
        ASSERT_TRUE(playback.waitForEnd());
        const std::vector<int64_t> numbers = playback.numbers();
        ASSERT_FALSE(numbers.empty());
        // B has 50 frames, so its last is 49 wherever it was entered. The final number is
        // therefore judged and not the total, which depends on whether a later window completed.
        EXPECT_EQ(numbers.back(), 49) << "the next clip played to its end";
    }
}

}  // namespace
}  // namespace orvelo::engine
