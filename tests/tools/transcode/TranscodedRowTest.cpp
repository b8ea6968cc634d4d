// A row switched to its converted movie: what it keeps, its display name, and its frame
// positions carried over to the movie's rate.

#include <gtest/gtest.h>

#include "tools/transcode/TranscodedRow.h"

namespace orvelo {
namespace {

// At 25 frames per second the trims lie at 10 and 20 seconds and the first bookmark at 15. The
// bookmark at frame 1 is there for rounding, because halving the rate puts it at 0.5.
PlaylistItem clipAt(double frameRate) {
    VideoFileInfo info;
    info.frameRate = frameRate;
    PlaylistItem row(QUrl::fromLocalFile(QStringLiteral("/Show/Intro.mp4")), info);
    row.inFrame = 250;
    row.outFrame = 500;
    row.bookmarks = {TimecodeBookmark{.frame = 375, .note = {}}, TimecodeBookmark{.frame = 1, .note = {}}};
    row.isLooping = true;
    row.gainDB = -6;
    row.triggerTC = QStringLiteral("10:00:00:00");
    return row;
}

// Positions are multiplied by the new rate over the old one, so that they keep their place in
// time: from 25 to 50, frame 250 becomes 500. The old rate comes from the row and the new one from
// the info passed in.
TEST(TranscodedRow, FramePositionsFollowTheNewRateOnlyWhenItReallyChanged) {
    struct Case {
        double from;
        double to;
        std::int64_t in;
        std::int64_t out;
        std::int64_t bookmark;
        std::int64_t halfBookmark;  // frame 1 of the old rate, rounded half away from zero
    };
    const Case cases[] = {
        {25.0, 50.0, 500, 1000, 750, 2},  {25.0, 25.0, 250, 500, 375, 1},
        {25.0, 25.005, 250, 500, 375, 1},  // a probe's rounding, not a new rate
        {50.0, 25.0, 125, 250, 188, 1},    // 187.5 and 0.5 round away from zero
        {0.0, 50.0, 250, 500, 375, 1},     // an unknown rate scales nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        const PlaylistItem old = clipAt(c.from);
        VideoFileInfo info;
        info.frameRate = c.to;
        info.fileInfoVersion = QStringLiteral("v2");
        const PlaylistItem row = transcodedRow(old, QStringLiteral("/Show/Intro_ProRes.mov"), info);
        EXPECT_EQ(row.inFrame, c.in);
        EXPECT_EQ(row.outFrame, c.out);
        EXPECT_EQ(row.bookmarks[0].frame, c.bookmark);
        EXPECT_EQ(row.bookmarks[1].frame, c.halfBookmark);
        // A bookmark keeps its id although its frame moves, whereas the row itself gets a new id.
        EXPECT_EQ(row.bookmarks[0].id, old.bookmarks[0].id);
        EXPECT_NE(row.id, old.id);
        EXPECT_EQ(row.filename, QStringLiteral("Intro_ProRes.mov"));
        EXPECT_EQ(row.fileInfo, info);
        EXPECT_EQ(row.fileInfoVersion, QStringLiteral("v2"));
        EXPECT_TRUE(row.isLooping);
        EXPECT_EQ(row.gainDB, -6);
        EXPECT_EQ(row.triggerTC, old.triggerTC);
    }
}

// A display name equal to the old file name, with or without its extension, counts as automatic
// and becomes the new file's base name. Other text is kept as typed.
TEST(TranscodedRow, OnlyANameTheOperatorGaveIsKept) {
    struct Case {
        const char* displayName;
        const char* expected;
    };
    const Case cases[] = {
        {"Intro.mp4", "Intro_ProRes"},
        {"Intro", "Intro_ProRes"},
        {"Opening titles", "Opening titles"},
    };
    for (const Case& c : cases) {
        PlaylistItem old = clipAt(25);
        old.displayName = QString::fromUtf8(c.displayName);
        const PlaylistItem row = transcodedRow(old, QStringLiteral("/Show/Intro_ProRes.mov"), old.fileInfo);
        EXPECT_EQ(row.displayName, QString::fromUtf8(c.expected)) << c.displayName;
    }
}

// The rate doubles here, so positions are being scaled; a missing trim must stay missing and not
// turn into frame 0.
TEST(TranscodedRow, UnsetTrimsStayUnset) {
    PlaylistItem old = clipAt(25);
    old.inFrame.reset();
    old.outFrame.reset();
    VideoFileInfo info;
    info.frameRate = 50;
    const PlaylistItem row = transcodedRow(old, QStringLiteral("/Show/Intro_ProRes.mov"), info);
    EXPECT_FALSE(row.inFrame.has_value());
    EXPECT_FALSE(row.outFrame.has_value());
}

}  // namespace
}  // namespace orvelo
