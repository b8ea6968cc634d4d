// The trim edits' arithmetic, the trim texts and the jump targets, as tables: ordinary clips,
// trims beyond the clip, single-frame and empty clips, embedded and drop-frame timecode, and
// rates and seconds that a bad probe or a remote command can bring.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TransportCases.h"
#include "mainwindow/transport/JumpMath.h"
#include "mainwindow/transport/TransportFrames.h"
#include "mainwindow/transport/TrimMath.h"
#include "model/PlaylistItem.h"

namespace orvelo {
namespace {

using test::kInfinity;
using test::kNaN;

// Tables of clips and numbers go through the trim, summary and jump functions, and each result is
// compared with a value worked out by hand. The cases get their rows from this builder, which sets
// length, rate and optional trims; some tests then alter the start timecode or the drop-frame
// flag. Two rules run through the expected values: OUT is exclusive, so the last frame played is
// OUT − 1, and results are held to the file's frames 0 to total − 1. No player or window is
// involved, so the cases do not depend on each other or on order.
PlaylistItem trimClip(std::int64_t total, double rate, std::optional<std::int64_t> in = std::nullopt,
                      std::optional<std::int64_t> out = std::nullopt) {
    VideoFileInfo info;
    info.totalFrames = total;
    info.frameRate = rate;
    // 250 frames at 25 fps give 10 s. A rate of 0, below 0 or NaN fails the comparison, so the
    // duration becomes 0 instead of the result of a bad division.
    info.duration = rate > 0 ? double(total) / rate : 0;
    PlaylistItem row(QUrl::fromLocalFile(QStringLiteral("/clips/a.mov")), info);
    row.inFrame = in;
    row.outFrame = out;
    return row;
}

struct TrimCase {
    const char* name;
    std::int64_t total;
    std::optional<std::int64_t> in;
    std::optional<std::int64_t> out;
    std::int64_t playhead;
    std::int64_t inAfterI;
    std::int64_t outAfterO;
};

TEST(TrimAtPlayhead, KeepsInBeforeOutAndTheFrameUnderThePlayheadPlayed) {
    const TrimCase cases[] = {
        {"plain clip", 250, {}, {}, 100, 100, 101},
        {"O behind IN goes to IN + 1", 250, 100, {}, 80, 80, 101},
        {"I beyond OUT stops at OUT − 1", 250, {}, 200, 230, 199, 231},
        {"last frame", 250, {}, {}, 249, 249, 250},
        {"playhead past the file", 250, {}, {}, 400, 249, 250},
        {"negative playhead", 250, {}, {}, -5, 0, 1},
        {"IN beyond the file: OUT still after it", 250, 300, {}, 100, 100, 301},
        {"single frame", 1, {}, {}, 0, 0, 1},
        {"empty clip", 0, {}, {}, 10, 0, 1},
        {"empty clip with IN", 0, 3, {}, 10, 0, 4},
    };
    for (const TrimCase& c : cases) {
        // The case's name is added to a failure message, which would otherwise show only the two
        // numbers.
        SCOPED_TRACE(c.name);
        const PlaylistItem row = trimClip(c.total, 25, c.in, c.out);
        EXPECT_EQ(inFrameAtPlayhead(row, c.playhead), c.inAfterI);
        EXPECT_EQ(outFrameAtPlayhead(row, c.playhead), c.outAfterO);
    }
}

TEST(TrimOutMarker, StandsOnTheLastFramePlayedHeldToTheFile) {
    // No row and a row without OUT give the same answer: there is no marker to draw.
    EXPECT_EQ(trimOutMarkerFrame(std::nullopt), std::nullopt);
    EXPECT_EQ(trimOutMarkerFrame(trimClip(250, 25)), std::nullopt);
    // OUT 250 marks frame 249. OUT 900 is held to the same frame, and OUT 0, whose last frame
    // would be −1, is held to 0.
    EXPECT_EQ(trimOutMarkerFrame(trimClip(250, 25, {}, 250)), 249.0);
    EXPECT_EQ(trimOutMarkerFrame(trimClip(250, 25, {}, 900)), 249.0);
    EXPECT_EQ(trimOutMarkerFrame(trimClip(250, 25, {}, 0)), 0.0);
    EXPECT_EQ(trimOutMarkerFrame(trimClip(0, 25, {}, 1)), 0.0);
}

struct SummaryCase {
    const char* name;
    PlaylistItem row;
    bool relative;
    const char* summary;
};

TEST(TrimRangeSummary, FollowsTheReadoutModeAndTheClipsTimecode) {
    // OUT 51 is exclusive, so the summary shows frame 50, which is 00:00:02:00 at 25 fps. The
    // start frame of 90,000 adds 90,000 / 25 = 3,600 s, in embedded mode alone.
    PlaylistItem embedded = trimClip(250, 25, 25, 51);
    embedded.fileInfo.startFrame = 90'000;  // 01:00:00:00
    // Drop-frame counting skips the labels ;00 and ;01 at the start of a minute unless the minute
    // is a multiple of ten, so frame 1800 reads 00:01:00;02. OUT 1801 shows that same frame.
    PlaylistItem dropFrame = trimClip(3000, 30000.0 / 1001, 1800, 1801);
    dropFrame.fileInfo.dropFrame = true;
    // The copy differs from the drop-frame row in the flag alone, so the two cases that use it
    // show which mode reads the flag and which goes by the rate.
    PlaylistItem ntscNonDrop = dropFrame;
    ntscNonDrop.fileInfo.dropFrame = false;
    // Trims past the end are held to the last frame: 249 = 9 × 25 + 24, hence 00:00:09:24 on both
    // sides. With an unusable rate, frame 3 of 10 reads as 3 s and the last frame, 9, as 9 s.
    const SummaryCase cases[] = {
        {"embedded, start 0", trimClip(250, 25, 25, 51), false, "IN 00:00:01:00 → OUT 00:00:02:00"},
        {"embedded start timecode", embedded, false, "IN 01:00:01:00 → OUT 01:00:02:00"},
        {"relative ignores the start timecode", embedded, true, "IN 00:00:01:00 → OUT 00:00:02:00"},
        {"no trim", trimClip(250, 25), false, "IN 00:00:00:00 → OUT 00:00:09:24"},
        {"trims beyond the clip", trimClip(250, 25, 400, 900), false, "IN 00:00:09:24 → OUT 00:00:09:24"},
        {"drop-frame clip", dropFrame, false, "IN 00:01:00;02 → OUT 00:01:00;02"},
        {"relative mode asks the rate, not the file", ntscNonDrop, true, "IN 00:01:00;02 → OUT 00:01:00;02"},
        {"non-drop 29.97 in embedded mode", ntscNonDrop, false, "IN 00:01:00:00 → OUT 00:01:00:00"},
        {"empty clip", trimClip(0, 25), false, "IN 00:00:00:00 → OUT 00:00:00:00"},
        {"rate 0 counts one frame a second", trimClip(10, 0, 3), false, "IN 00:00:03:00 → OUT 00:00:09:00"},
        {"rate NaN counts one frame a second", trimClip(10, kNaN, 3), false, "IN 00:00:03:00 → OUT 00:00:09:00"},
    };
    for (const SummaryCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(trimRangeSummary(c.row, c.relative), QString::fromUtf8(c.summary));
    }
}

TEST(PlayableRate, CountsAtLeastOneFrameASecondForAnyProbedRate) {
    // A rate below 1 rises to 1, and so do NaN, infinity and the absurd 1e300: an impossible rate
    // is replaced by 1, not cut down to some highest rate.
    const std::pair<double, double> cases[] = {{25, 25}, {29.97, 29.97}, {0.5, 1},       {0, 1},
                                               {-25, 1}, {kNaN, 1},      {kInfinity, 1}, {1e300, 1}};
    for (const auto& [probed, counted] : cases) EXPECT_EQ(playableRate(probed), counted) << probed;
}

struct RemainingCase {
    const char* name;
    PlaylistItem row;
    double seconds;
    std::optional<std::int64_t> target;
};

// The target is the end of the section minus seconds × rate, held between IN and the last frame
// played. With OUT 800 and 10 s at 25 fps that is 800 − 250 = 550; with IN 700 it stops at 700.
// Zero seconds would land on OUT itself, so it gives 799.
TEST(JumpToRemaining, LandsBeforeOutNeverBeforeIn) {
    // Seconds that cannot become a frame number give no target at all, so the caller can tell them
    // from a jump to frame 0. 1e15 s at 25 fps is 2.5e16 frames, which a 64-bit integer still
    // holds, so it lands on IN; 1e30 s does not fit.
    const RemainingCase cases[] = {
        {"no trims", trimClip(1000, 25), 10, 750},
        {"OUT at 800", trimClip(1000, 25, {}, 800), 10, 550},
        {"IN 700 OUT 800 holds at IN", trimClip(1000, 25, 700, 800), 10, 700},
        {"0 s is the last frame before OUT", trimClip(1000, 25, {}, 800), 0, 799},
        {"longer than the section lands on IN", trimClip(1000, 25, 100, 800), 3600, 100},
        {"OUT beyond the file ends at the file", trimClip(1000, 25, {}, 5000), 1, 975},
        {"negative seconds stop at OUT − 1", trimClip(1000, 25), -10, 999},
        {"rate below 1 counts one frame a second", trimClip(100, 0.5), 10, 90},
        {"single-frame clip", trimClip(1, 25), 5, 0},
        {"empty clip", trimClip(0, 25), 5, 0},
        {"IN beyond the file", trimClip(100, 25, 500), 1, 99},
        {"NaN seconds", trimClip(1000, 25), kNaN, std::nullopt},
        {"infinite seconds", trimClip(1000, 25), kInfinity, std::nullopt},
        {"seconds beyond any frame number", trimClip(1000, 25), 1e30, std::nullopt},
        {"huge but countable seconds land on IN", trimClip(1000, 25, 10), 1e15, 10},
    };
    for (const RemainingCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(remainingJumpTarget(c.row, c.seconds), c.target);
    }
}

struct OffsetCase {
    const char* name;
    PlaylistItem row;
    std::int64_t playhead;
    double seconds;
    std::optional<std::int64_t> target;
};

TEST(JumpByOffset, MovesFromThePlayheadHeldToTheFileNotToTheTrims) {
    // The offset is rounded before it is added, with halves going away from zero: 0.5 s at 25 fps
    // is 12.5 frames, so 100 becomes 113 going forward and 87 going back. At 29.97 fps it is
    // 14.985, so 115. From 900, 30 s would reach 1650, which is held to 999 even though OUT is
    // 500.
    const OffsetCase cases[] = {
        {"half a second at 25 fps rounds 12.5 up", trimClip(1000, 25), 100, 0.5, 113},
        {"half a second at 29.97 fps", trimClip(1000, 29.97), 100, 0.5, 115},
        {"back 30 s from frame 100", trimClip(1000, 25), 100, -30, 0},
        {"forward past the end, beyond OUT", trimClip(1000, 25, {}, 500), 900, 30, 999},
        {"back 0.5 s rounds away from zero", trimClip(1000, 25), 100, -0.5, 87},
        {"rate below 1", trimClip(100, 0.2), 10, 5, 15},
        {"empty clip", trimClip(0, 25), 0, 5, 0},
        {"NaN", trimClip(1000, 25), 100, kNaN, std::nullopt},
        {"minus infinity", trimClip(1000, 25), 100, -kInfinity, std::nullopt},
        {"beyond any frame number", trimClip(1000, 25), 100, -1e30, std::nullopt},
    };
    for (const OffsetCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(offsetJumpTarget(c.row, c.playhead, c.seconds), c.target);
    }
}

TEST(JumpButtons, LabelsHelpAndTheWholeClipRule) {
    EXPECT_EQ(quickJumpLabel(60), QString::fromUtf8("\u2212 1:00"));
    EXPECT_EQ(quickJumpLabel(15), QString::fromUtf8("\u2212 0:15"));
    // Minutes run on past 59 and no hours are shown: 3725 = 62 × 60 + 5. Negative seconds count as
    // 0.
    EXPECT_EQ(quickJumpLabel(3725), QString::fromUtf8("\u2212 62:05"));
    EXPECT_EQ(quickJumpLabel(-4), QString::fromUtf8("\u2212 0:00"));
    EXPECT_EQ(quickJumpHelp(60), QStringLiteral("Jump to the position with 60 seconds remaining"));
    EXPECT_EQ(quickJumpHelp(kNaN), QStringLiteral("Jump to the position with 0 seconds remaining"));
    EXPECT_EQ(offsetJumpHelp(-5), QStringLiteral("Jump back 5 seconds from the current position"));
    EXPECT_EQ(offsetJumpHelp(30), QStringLiteral("Jump forward 30 seconds from the current position"));

    // A 30-second clip, trimmed to 10 s: only the 15-second jump fits the whole clip.
    const PlaylistItem thirtySeconds = trimClip(750, 25, 0, 250);
    // The whole clip lasts 750 / 25 = 30 s, and the button's seconds must be fewer than that, so
    // 30 is refused as well as 60. Measured by the 10 s section, 15 would be refused too.
    EXPECT_FALSE(quickJumpEnabled(thirtySeconds, 60));
    EXPECT_FALSE(quickJumpEnabled(thirtySeconds, 30));
    EXPECT_TRUE(quickJumpEnabled(thirtySeconds, 15));
    EXPECT_FALSE(quickJumpEnabled(std::nullopt, 15));
}

}  // namespace
}  // namespace orvelo
