// Typed timecode normalised and converted to the clip's seconds, the next-bookmark distance,
// the order of added bookmarks and a bookmark row's timecode, as tables: embedded start
// timecodes, drop-frame, the readout's relative mode, clips past their ends, single-frame
// and empty clips and rates a bad probe can report.

#include <gtest/gtest.h>

#include <limits>

#include "TransportCases.h"
#include "mainwindow/transport/BookmarkMath.h"
#include "mainwindow/transport/TimecodeConversion.h"
#include "mainwindow/transport/TransportReadouts.h"
#include "model/PlaylistItem.h"

namespace orvelo {
namespace {

using test::kNaN;
using test::withBookmarks;

// Rows built from nothing but a frame count, a rate, a start frame and a drop-frame flag are put
// through the timecode and bookmark functions, with no player or window. Typed text is first
// normalised to four pairs, and such text is then turned into a frame counted from the clip's
// start and its seconds. The bookmark functions work on the same clip-based frames and show them
// with or without the embedded start. Rates that cannot be used count as one frame a second
// throughout.
constexpr double kNtsc = 30000.0 / 1001;

// The start is given in frames: 90'000 at 25 fps is 3600 seconds, or 01:00:00:00. The drop-frame
// flag stays off unless asked for, even at 29.97, and some cases depend on that.
PlaylistItem timecodeClip(std::int64_t total, double rate, std::int64_t startFrame = 0, bool dropFrame = false) {
    VideoFileInfo info;
    info.totalFrames = total;
    info.frameRate = rate;
    info.startFrame = startFrame;
    info.dropFrame = dropFrame;
    return PlaylistItem(QUrl::fromLocalFile(QStringLiteral("/clips/a.mov")), info);
}

struct ParseCase {
    const char* name;
    const char* typed;
    // Empty means that no clip is there, and the text is then read at 30 fps.
    std::optional<PlaylistItem> row;
    bool relative;
    const char* normalised;
};

TEST(SmartParseTimecode, AlignsTheTypedDigitsFromTheRightAndHoldsEachPair) {
    const PlaylistItem at25 = timecodeClip(250, 25);
    const PlaylistItem hourStart = timecodeClip(250, 25, 90'000);
    const PlaylistItem ntscDrop = timecodeClip(3000, kNtsc, 0, true);
    // Digits alone count, the last eight of them, filled with zeros on the left and cut into
    // pairs. 00:00:05:101 has nine digits, so the first drops out and 00005101 reads as
    // 00:00:51:01. Pairs too large are held, not carried: 67 seconds become 59. Drop-frame has no
    // labels 00 and 01 at the start of a minute except each tenth, so 00:01:00 with frame 00 moves
    // on to 02.
    const ParseCase cases[] = {
        {"frames held to 24 at 25 fps", "1234", at25, true, "00:00:12:24"},
        {"frames kept at 50 fps", "1234", timecodeClip(250, 50), true, "00:00:12:34"},
        {"one digit", "5", at25, true, "00:00:00:05"},
        {"separators do not count", "1:2:3:4", timecodeClip(250, 50), true, "00:00:12:34"},
        {"every pair held", "12:34:56:78", at25, true, "12:34:56:24"},
        {"minutes and seconds held to 59", "00997799", at25, true, "00:59:59:24"},
        {"only the last eight digits", "123456789", at25, true, "23:45:59:24"},
        {"a digit typed after the opened text", "00:00:05:101", at25, true, "00:00:51:01"},
        {"drop-frame skips labels at a minute", "00010000", ntscDrop, false, "00:01:00;02"},
        {"drop-frame tenth minute keeps 00", "00100000", ntscDrop, false, "00:10:00;00"},
        {"relative mode asks the rate for drop-frame", "10000", timecodeClip(3000, kNtsc), true, "00:01:00;02"},
        {"no digit, embedded: the clip's start", "abc", hourStart, false, "01:00:00:00"},
        {"no digit, relative: frame 0", "", hourStart, true, "00:00:00:00"},
        {"no clip: 30 fps", "1234", std::nullopt, false, "00:00:12:29"},
        {"no clip, no digit", "", std::nullopt, false, "00:00:00:00"},
        {"rate NaN reads one frame a second", "1234", timecodeClip(10, kNaN), true, "00:00:12:00"},
        {"other numerals count as zero pairs", "١٢٣٤", at25, true, "00:00:00:00"},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both texts are decoded as UTF-8, which the case with other numerals needs.
        EXPECT_EQ(smartParseTimecode(QString::fromUtf8(c.typed), c.row, c.relative), QString::fromUtf8(c.normalised));
    }
}

struct ConvertCase {
    const char* name;
    const char* text;
    PlaylistItem row;
    bool relative;
    // Empty means that the text is refused, and the label and seconds beside it are then not
    // looked at.
    std::optional<std::int64_t> linear;
    const char* label;
    double seconds;
};

TEST(TimecodeTarget, ReadsTheTextInTheReadoutsModeHeldToTheClip) {
    const PlaylistItem hourStart = timecodeClip(250, 25, 90'000);
    // With a start of 90'000, 01:00:05:00 is frame 90'125 and so 125 into the clip. 00:00:05:00 is
    // frame 125, below the start, so it is taken as an offset and gives 125 as well, but labelled
    // REL. The drop-frame label 00:01:00;02 is 60 * 30 + 2 less the 2 skipped labels, so 1800. One
    // minute at 25 fps is 1500 and is held to 249.
    const ConvertCase cases[] = {
        {"relative mode", "00:00:01:00", timecodeClip(250, 25), true, 25, "REL (Playback mode)", 1.0},
        {"embedded timecode after the start", "01:00:05:00", hourStart, false, 125, "ABS", 5.0},
        {"below the start reads as relative", "00:00:05:00", hourStart, false, 125, "REL", 5.0},
        {"past the end is the last frame", "00:01:00:00", timecodeClip(250, 25), true, 249, "REL (Playback mode)",
         249 / 25.0},
        {"the trims do not hold it", "00:00:09:00", timecodeClip(250, 25), false, 225, "ABS", 9.0},
        {"drop-frame label", "00:01:00;02", timecodeClip(3000, kNtsc, 0, true), false, 1800, "ABS", 1800 / kNtsc},
        {"rate below 1 counts one frame a second", "00:00:05:00", timecodeClip(100, 0.5), true, 5,
         "REL (Playback mode)", 5.0},
        {"single-frame clip", "00:00:05:00", timecodeClip(1, 25), true, 0, "REL (Playback mode)", 0.0},
        {"empty clip", "00:00:05:00", timecodeClip(0, 25), true, 0, "REL (Playback mode)", 0.0},
        {"three fields", "00:05:00", timecodeClip(250, 25), true, std::nullopt, "", 0},
        {"not a number", "00:aa:00:00", timecodeClip(250, 25), true, std::nullopt, "", 0},
    };
    for (const ConvertCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<TimecodeTarget> target = timecodeTarget(QString::fromUtf8(c.text), c.row, c.relative);
        // The two must agree on whether there is a target, which makes reading the expected frame
        // below valid.
        ASSERT_EQ(target.has_value(), c.linear.has_value());
        if (!target) continue;
        EXPECT_EQ(target->linearFrame, *c.linear);
        EXPECT_EQ(target->modeLabel, QString::fromUtf8(c.label));
        EXPECT_DOUBLE_EQ(target->seconds, c.seconds);
    }
}

struct NextCase {
    const char* name;
    PlaylistItem row;
    double playhead;
    // Bookmark minus playhead, so negative when it lies behind, and empty when none is left to
    // count to.
    std::optional<std::int64_t> frames;
};

TEST(FramesToNextBookmark, CountsABookmarkUnderHalfASecondBehindAsNext) {
    const PlaylistItem three = withBookmarks(timecodeClip(1000, 25), {600, 480, 495});
    // The grace is half the rate, rounded: 12.5 gives 13 frames, 14.985 gives 15 and 11.988 gives
    // 12. At 500 the bookmark at 495 is 5 behind and still counts. At 509 it is 14 behind, so 600
    // is next, 91 ahead. A playhead of 508.5 must round to 509, as 508 would still find 495 within
    // the grace.
    const NextCase cases[] = {
        {"13 frames of grace at 25 fps", three, 500, -5},
        {"past the grace the next one ahead", three, 509, 91},
        {"the playhead rounded halves away from zero", three, 508.5, 91},
        {"exactly on a bookmark", withBookmarks(timecodeClip(1000, 25), {200}), 200, 0},
        {"15 frames of grace at 29.97", withBookmarks(timecodeClip(1000, 29.97), {100}), 115, -15},
        {"12 frames of grace at 23.976", withBookmarks(timecodeClip(1000, 23.976), {100}), 113, std::nullopt},
        {"past the last bookmark", three, 700, std::nullopt},
        {"no bookmarks", timecodeClip(1000, 25), 0, std::nullopt},
        {"rate NaN: one frame of grace", withBookmarks(timecodeClip(10, kNaN), {4}), 5, -1},
    };
    for (const NextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(framesToNextBookmark(c.row.bookmarks, roundedPlayhead(c.playhead), c.row.fileInfo.frameRate),
                  c.frames);
    }
}

TEST(InsertBookmarkByFrame, OrdersByFrameAndPutsTheNewerAfterItsTwins) {
    QList<TimecodeBookmark> bookmarks;
    TimecodeBookmark first;
    first.frame = 100;
    TimecodeBookmark twin;
    twin.frame = 100;
    TimecodeBookmark earlier;
    earlier.frame = 20;
    // The two bookmarks on frame 100 can be told apart by their ids alone, so the checks below
    // compare ids. An insert that put equals in front would swap them.
    insertBookmarkByFrame(bookmarks, first);
    insertBookmarkByFrame(bookmarks, twin);
    insertBookmarkByFrame(bookmarks, earlier);
    ASSERT_EQ(bookmarks.size(), 3);
    EXPECT_EQ(bookmarks[0].id, earlier.id);
    EXPECT_EQ(bookmarks[1].id, first.id);
    EXPECT_EQ(bookmarks[2].id, twin.id);
}

struct RowTimecodeCase {
    const char* name;
    PlaylistItem row;
    // Counted from the clip's first frame, without the embedded start.
    std::int64_t frame;
    bool relative;
    const char* timecode;
};

TEST(BookmarkTimecode, HoldsTheFrameToTheClipInTheReadoutsBase) {
    // The frame is held to the clip before the start is added: 1800 in a clip of 250 becomes 249,
    // which is 8 * 30 + 9 and reads 00:00:08;09. In an empty clip 40 becomes 0, leaving the start
    // timecode. In relative mode the rate decides on drop-frame, so the semicolon appears although
    // the clip's flag is off.
    const RowTimecodeCase cases[] = {
        {"relative frame 0", timecodeClip(250, 25, 90'000), 0, true, "00:00:00:00"},
        {"relative at a drop-frame rate", timecodeClip(250, kNtsc), 0, true, "00:00:00;00"},
        {"embedded: the clip's start timecode", timecodeClip(250, 25, 90'000), 0, false, "01:00:00:00"},
        {"embedded drop-frame clip", timecodeClip(250, kNtsc, 0, true), 1800, false, "00:00:08;09"},
        {"past the clip: its last frame", timecodeClip(250, 25), 900, true, "00:00:09:24"},
        {"before the clip: its first frame", timecodeClip(250, 25), -3, true, "00:00:00:00"},
        {"empty clip", timecodeClip(0, 25, 90'000), 40, false, "01:00:00:00"},
    };
    for (const RowTimecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TimecodeBookmark bookmark;
        bookmark.frame = c.frame;
        EXPECT_EQ(bookmarkTimecode(c.row, bookmark, c.relative), QString::fromUtf8(c.timecode));
    }
}

}  // namespace
}  // namespace orvelo
