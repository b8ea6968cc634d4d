// The transport panel's readout texts and time formatters, as tables: trims, drop-frame and
// embedded start timecodes, single-frame clips, streams that count no frames, rates that are
// 0, not numbers or absurd, and the countdown to the next bookmark.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TransportCases.h"
#include "mainwindow/transport/BookmarkMath.h"
#include "mainwindow/transport/TCCenterMode.h"
#include "mainwindow/transport/TimeFormatters.h"
#include "mainwindow/transport/TransportReadouts.h"
#include "model/PlaylistItem.h"

namespace orvelo {
namespace {

using test::kInfinity;
using test::kNaN;
using test::withBookmarks;

constexpr auto kMinutes = TimeDisplayMode::minutesSeconds;
constexpr auto kHours = TimeDisplayMode::hoursMinutesSeconds;

// A total of 0 frames stands for a stream in the tables below; leaving in and out empty makes the
// whole clip the section.
PlaylistItem readoutClip(double rate, std::int64_t total, std::optional<std::int64_t> in = std::nullopt,
                         std::optional<std::int64_t> out = std::nullopt) {
    VideoFileInfo info;
    info.frameRate = rate;
    info.totalFrames = total;
    PlaylistItem row(QUrl::fromLocalFile(QStringLiteral("/media/clip.mov")), info);
    row.inFrame = in;
    row.outFrame = out;
    return row;
}

// The source keeps a pointer to the row and no copy, so the row must outlive it. The tables
// therefore refer to named rows declared above them; passing a temporary from readoutClip would
// leave the pointer dangling.
ReadoutSource at(const PlaylistItem& row, double frame, TimeDisplayMode mode = kMinutes,
                 TCCenterMode centre = TCCenterMode::embedded) {
    return {&row, frame, false, mode, centre};
}

TEST(TimeFormatters, RoundEachReadoutItsOwnWay) {
    struct Case {
        const char* name;
        QString text;
        const char* expected;
    };
    // Elapsed truncates: 4499 / 25 = 179.96 reads 02:59. Duration goes to the nearest second: 265
    // / 25 = 10.6 gives 11, 262 / 25 = 10.48 gives 10. Remaining rounds up, 26 / 25 = 1.04 giving
    // 2, except that a single frame reads zero. Where the rate falls back to 1, 90 frames are 90
    // s. The largest count is capped: 150000000000000 minutes are 9e15 seconds, far less than the
    // 9.2e18 passed in.
    const Case table[] = {
        {"elapsed rounds down", formatElapsed(4499, 25, kMinutes), "02:59"},
        {"elapsed of a negative count", formatElapsed(-30, 25, kMinutes), "00:00"},
        {"minutes are not wrapped at 60", formatElapsed(90 * 60 * 25, 25, kMinutes), "90:00"},
        {"hours", formatElapsed(3725 * 25, 25, kHours), "01:02:05"},
        {"duration rounds halves away from zero", formatDurationForMode(265, 25, kMinutes), "00:11"},
        {"duration just below a half", formatDurationForMode(262, 25, kMinutes), "00:10"},
        {"remaining rounds up", formatRemaining(26, 25, kMinutes), "00:02"},
        {"remaining of 2 frames", formatRemaining(2, 25, kMinutes), "00:01"},
        {"remaining of 1 frame reads zero", formatRemaining(1, 25, kHours), "00:00:00"},
        {"remaining of a negative count", formatRemaining(-13, 25, kMinutes), "00:00"},
        {"a rate below 1 counts as 1", formatElapsed(90, 0.5, kMinutes), "01:30"},
        {"a rate that is not a number counts as 1", formatElapsed(90, kNaN, kMinutes), "01:30"},
        {"an infinite rate counts as 1", formatRemaining(90, kInfinity, kMinutes), "01:30"},
        {"an absurd rate is held at 1000", formatElapsed(5000, 1e300, kMinutes), "00:05"},
        {"the largest count stays defined", formatElapsed(std::numeric_limits<std::int64_t>::max(), 1, kMinutes),
         "150000000000000:00"},
    };
    for (const Case& c : table) EXPECT_EQ(c.text, QString::fromUtf8(c.expected)) << c.name;
}

// Remaining rounds up but ignores an excess of a third of a frame: 300 / 29.97 is 10.01 s and
// reads 10, not 11. A playhead that is not a number counts as frame 0, which leaves all 265 frames
// or 11 s, and one far beyond the clip reads like the last frame.
TEST(TransportReadouts, ElapsedAndRemainingFollowTheSection) {
    const PlaylistItem plain = readoutClip(25, 265);
    const PlaylistItem trimmed = readoutClip(25, 265, 100, 200);
    const PlaylistItem single = readoutClip(25, 1);
    // A stream counts no frames: it has played what the playhead says, and no end is known.
    const PlaylistItem stream = readoutClip(25, 0);
    // A 10 s still at 29.97: 300 frames, a third of a frame beyond 10 s.
    const PlaylistItem still2997 = readoutClip(30000.0 / 1001, 300);
    struct Case {
        const char* name;
        ReadoutSource source;
        const char* elapsed;
        const char* remaining;
    };
    // Elapsed counts from frame 0 and not from IN, so frame 50 of the trimmed clip reads 2 s. The
    // last frame adds itself and rounds: 264 becomes 265 / 25 = 10.6 and reads 11, while 263 is
    // cut to 10. OUT is exclusive, so 199 ends the section 100 to 200 and reads 200 / 25 = 8.
    // Remaining counts to OUT, but before IN it stays at the section's 100 frames, 4 s.
    const Case table[] = {
        {"frame 263 of 265", at(plain, 263), "00:10", "00:01"},
        {"the last frame counts itself and rounds", at(plain, 264), "00:11", "00:00"},
        {"the playhead rounds halves away from zero", at(plain, 262.5), "00:10", "00:01"},
        {"before IN the whole section remains", at(trimmed, 50), "00:02", "00:04"},
        {"the section's last frame counts itself", at(trimmed, 199), "00:08", "00:00"},
        {"past the section nothing remains", at(trimmed, 230), "00:09", "00:00"},
        {"a single-frame clip", at(single, 0), "00:00", "00:00"},
        {"a stream", at(stream, 60), "00:02", "--:--"},
        {"a stream in hours mode", at(stream, 25 * 3725, kHours), "01:02:05", "--:--:--"},
        {"a stream before its first frame", at(stream, -3), "00:00", "--:--"},
        {"a 10 s still at 29.97 reads its length at its first frame", at(still2997, 0), "00:00", "00:10"},
        {"a playhead that is not a number", at(plain, kNaN), "00:00", "00:11"},
        {"a playhead far beyond the clip", at(plain, 1e300), "00:11", "00:00"},
        {"hours mode", at(plain, 263, kHours), "00:00:10", "00:00:01"},
    };
    for (const Case& c : table) {
        EXPECT_EQ(displayElapsedText(c.source), QString::fromUtf8(c.elapsed)) << c.name;
        EXPECT_EQ(displayRemainingText(c.source), QString::fromUtf8(c.remaining)) << c.name;
    }
}

TEST(TransportReadouts, ZeroFormsWithoutAClipAndWhileACueResets) {
    const ReadoutSource none{nullptr, 40, false, kHours, TCCenterMode::embedded};
    EXPECT_EQ(displayElapsedText(none), "00:00:00");
    EXPECT_EQ(displayRemainingText(none), "00:00:00");
    EXPECT_EQ(timeToPlaybackTimecode(1.0, none), "00:00:00:00");
    EXPECT_EQ(nextBookmarkCountdownText(none), QStringLiteral("\u2014"));
    EXPECT_EQ(displayTime(none), 0);

    const PlaylistItem trimmed = readoutClip(25, 265, 100, 200);
    ReadoutSource resetting = at(trimmed, 150);
    // The playhead stays at 150, where 50 frames or 2 s would remain; the flag makes elapsed and
    // remaining treat the section as unplayed, with 100 frames or 4 s to go.
    resetting.isResettingPlayback = true;
    EXPECT_EQ(displayElapsedText(resetting), "00:00");
    EXPECT_EQ(displayRemainingText(resetting), "00:04") << "the whole section";
    EXPECT_EQ(timeToPlaybackTimecode(0, resetting), "00:00:06:00") << "the centre still shows the playhead";
}

TEST(TransportReadouts, CentreTimecodeByMode) {
    PlaylistItem dropFrame = readoutClip(30000.0 / 1001.0, 108000);
    // Drop-frame at 29.97 gives one hour 30 * 3600 - 108 = 107892 frames, so this start is exactly
    // 01:00:00;00.
    dropFrame.fileInfo.startFrame = 107892;
    dropFrame.fileInfo.dropFrame = true;
    PlaylistItem pal = readoutClip(25, 100);
    pal.fileInfo.startFrame = 90000;
    PlaylistItem palClaimingDropFrame = pal;  // metadata that claims drop-frame at a rate that has none
    palClaimingDropFrame.fileInfo.dropFrame = true;
    const PlaylistItem zeroRate = readoutClip(0, 100);
    const PlaylistItem nanRate = readoutClip(kNaN, 100);
    const PlaylistItem stream = readoutClip(25, 0);
    PlaylistItem hugeStart = readoutClip(25, 100);
    hugeStart.fileInfo.startFrame = std::numeric_limits<std::int64_t>::max();
    struct Case {
        const char* name;
        double seconds;
        ReadoutSource source;
        const char* expected;
    };
    // The seconds only have to be finite; the frame comes from the playhead. Drop-frame needs the
    // flag and a fitting rate, and skips the labels ;00 and ;01 at the first minute, so frame 1800
    // reads 00:01:00;02. At 25 fps, 30 frames are 1 s and 5 frames, and a start of 90000 adds one
    // hour. A playhead of 500 in 100 frames is held at 99, which is 3 s and 24 frames; a stream
    // has no length to hold it to.
    const Case table[] = {
        {"embedded drop-frame start", 0, at(dropFrame, 0), "01:00:00;00"},
        {"relative drop-frame counts from zero", 0, at(dropFrame, 0, kMinutes, TCCenterMode::relative), "00:00:00;00"},
        {"relative mode crossing a dropped minute", 0, at(dropFrame, 1800, kMinutes, TCCenterMode::relative),
         "00:01:00;02"},
        {"relative at 25 fps is never drop-frame", 0, at(palClaimingDropFrame, 30, kMinutes, TCCenterMode::relative),
         "00:00:01:05"},
        {"embedded at 25 fps adds the start", 0, at(pal, 30), "01:00:01:05"},
        {"next-bookmark mode reads like embedded", 0, at(pal, 30, kMinutes, TCCenterMode::nextBookmark), "01:00:01:05"},
        {"the seconds do not pick the frame", 99, at(pal, 30, kMinutes, TCCenterMode::relative), "00:00:01:05"},
        {"the playhead is clamped to the clip", 0, at(pal, 500, kMinutes, TCCenterMode::relative), "00:00:03:24"},
        {"seconds that are not finite", kInfinity, at(pal, 30), "00:00:00:00"},
        {"seconds that are not a number", kNaN, at(pal, 30), "00:00:00:00"},
        {"a rate of zero", 0, at(zeroRate, 30), "00:00:00:00"},
        {"a rate that is not a number", 0, at(nanRate, 30), "00:00:00:00"},
        {"a stream shows the playhead", 0, at(stream, 30, kMinutes, TCCenterMode::relative), "00:00:01:05"},
        {"a stream before its first frame", 0, at(stream, -3, kMinutes, TCCenterMode::relative), "00:00:00:00"},
    };
    for (const Case& c : table)
        EXPECT_EQ(timeToPlaybackTimecode(c.seconds, c.source), QString::fromUtf8(c.expected)) << c.name;
    // Adding 30 to the largest 64-bit value would overflow, which is undefined for signed
    // integers. The check asks only for some text and does not fix which.
    EXPECT_FALSE(timeToPlaybackTimecode(0, at(hugeStart, 30)).isEmpty()) << "a start at the limit stays defined";
}

TEST(TransportReadouts, NextBookmarkCountdown) {
    // The bookmarks are given out of order, so the answer at frame 40 has to be 100 and not the
    // first one listed.
    const PlaylistItem row = withBookmarks(readoutClip(25, 500), {300, 100});
    const PlaylistItem none = readoutClip(25, 500);
    struct Case {
        const char* name;
        ReadoutSource source;
        std::optional<std::int64_t> frames;
        const char* text;
    };
    // A bookmark just passed is held for half a second: 12.5 frames at 25 fps round to 13, so 113
    // still gives -13 and 114 moves on to 300 with 186 left. Negative counts read as zero;
    // positive ones round up, 60 / 25 = 2.4 giving 3 and 186 / 25 = 7.44 giving 8.
    const Case table[] = {
        {"before the first", at(row, 40), 60, "00:03"},
        {"on the bookmark", at(row, 100), 0, "00:00"},
        {"held for half a second past it", at(row, 105), -5, "00:00"},
        {"the last frame of the half second", at(row, 113), -13, "00:00"},
        {"then the next one", at(row, 114), 186, "00:08"},
        {"in hours mode", at(row, 114, kHours), 186, "00:00:08"},
        {"past the last by more than half a second", at(row, 314), std::nullopt, "\u2014"},
        {"a clip without bookmarks", at(none, 0), std::nullopt, "\u2014"},
    };
    for (const Case& c : table) {
        EXPECT_EQ(framesToNextBookmark(c.source.row->bookmarks, roundedPlayhead(c.source.scrubFrame), 25), c.frames)
            << c.name;
        EXPECT_EQ(nextBookmarkCountdownText(c.source), QString::fromUtf8(c.text)) << c.name;
    }
    EXPECT_EQ(framesToNextBookmark(row.bookmarks, 101, kNaN), -1) << "a bad rate counts half a second as 1 frame";
    EXPECT_EQ(framesToNextBookmark(row.bookmarks, 102, kNaN), 198);
}

// The sign picks the arrows and the number is shown without it. Standing still and normal speed
// give an empty optional, which is not the same as an empty label.
TEST(TransportReadouts, ShuttlePill) {
    struct Case {
        int speed;
        std::optional<QString> label;
    };
    const Case table[] = {
        {0, std::nullopt},
        {1, std::nullopt},
        {2, QStringLiteral("\u25B6\u25B6 2\u00D7")},
        {16, QStringLiteral("\u25B6\u25B6 16\u00D7")},
        {-2, QStringLiteral("\u25C0\u25C0 2\u00D7")},
        {-32, QStringLiteral("\u25C0\u25C0 32\u00D7")},
    };
    for (const Case& c : table) EXPECT_EQ(shuttleIndicatorLabel(c.speed), c.label) << c.speed;
}

// Next-bookmark mode needs a row with a bookmark and otherwise falls back to embedded, so the
// centre has a timecode to show. Relative mode is kept even without a row.
TEST(TransportReadouts, CentreModeCycleAndEffectiveMode) {
    const std::optional<PlaylistItem> plain = readoutClip(25, 100);
    const std::optional<PlaylistItem> marked = withBookmarks(readoutClip(25, 100), {10});
    EXPECT_EQ(effectiveTCMode(TCCenterMode::nextBookmark, std::nullopt), TCCenterMode::embedded);
    EXPECT_EQ(effectiveTCMode(TCCenterMode::nextBookmark, plain), TCCenterMode::embedded);
    EXPECT_EQ(effectiveTCMode(TCCenterMode::nextBookmark, marked), TCCenterMode::nextBookmark);
    EXPECT_EQ(effectiveTCMode(TCCenterMode::relative, std::nullopt), TCCenterMode::relative);

    EXPECT_EQ(tcCenterModeLabel(TCCenterMode::nextBookmark), "NEXT BOOKMARK");
}

}  // namespace
}  // namespace orvelo
