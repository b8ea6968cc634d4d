// The clip thumbnail on screen: a real frame of a clip made by ffmpeg, taken at the time the
// rule gives and shown in the view; kept for the next view of the same file; the symbols
// for rows without a frame, and a warning for files that give none. With
// ORVELO_SCREENSHOT_DIR set each symbol is also written there.

#include "ColumnWorld.h"
#include "ProbedClip.h"
#include "TestMedia.h"
#include "mainwindow/playlist/ClipThumbnailView.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTest>

namespace orvelo {
namespace {

// A single flat colour lets one pixel at the centre prove which picture is shown. The group size
// of 25 at 25 fps puts a keyframe at least once a second, and std::to_string writes 2 as
// "2.000000", which ffmpeg accepts as a duration.
engine::test::MediaRecipe solid(const char* fileName, const char* colour, double seconds) {
    const std::string source =
        std::string("color=c=") + colour + ":size=320x180:rate=25:duration=" + std::to_string(seconds);
    return {fileName, {"-f", "lavfi", "-i", source, "-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "25"}};
}

// Two seconds of red, then three of blue.
engine::test::MediaRecipe redThenBlue() {
    // At 5 seconds the clip is past the 4.5 second limit, so the frame is taken at 4 seconds,
    // inside the blue part. A grab from the start would show red and fail the test.
    return {"thumb-red-then-blue.mp4",
            {"-f", "lavfi", "-i", "color=c=red:size=320x180:rate=25:duration=2", "-f", "lavfi", "-i",
             "color=c=blue:size=320x180:rate=25:duration=3", "-filter_complex", "[0:v][1:v]concat=n=2:v=1[v]", "-map",
             "[v]", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "25"}};
}

// Runs the event loop until loading ends or ten seconds pass. True means only that loading ended,
// not that there is a picture, so callers check failed() or image() afterwards.
bool waitForPicture(const ClipThumbnailView& view) {
    return QTest::qWaitFor([&] { return !view.isLoading(); }, 10000);
}

TEST(ClipThumbnailView, ShowsTheClipsFrameAtTheRulesTime) {
    const struct {
        const char* name;
        engine::test::MediaRecipe recipe;
        QColor colour;
    } cases[] = {
        {"a short clip shows its start", solid("thumb-red-2s.mp4", "red", 2), Qt::red},
        {"a clip past 4.5 s shows its fourth second", redThenBlue(), Qt::blue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PlaylistItem row = test::probedClip(c.recipe);
        ClipThumbnailView view(row);
        // Checked before any event is processed: the picture is not there yet when the constructor
        // returns.
        EXPECT_TRUE(view.isLoading());
        ASSERT_TRUE(waitForPicture(view));
        EXPECT_FALSE(view.failed());
        ASSERT_EQ(view.image().size(), QSize(320, 180)) << "never enlarged past the clip";
        const QColor centre = view.grab().toImage().pixelColor(view.width() / 2, view.height() / 2);
        // The wide tolerance allows for the lossy trip through H.264 and yuv420p, which shifts
        // pure colours a little. Red and blue differ by 255 in these channels, so they still
        // cannot be confused.
        EXPECT_LT(std::abs(centre.red() - c.colour.red()), 60) << centre.name().toStdString();
        EXPECT_LT(std::abs(centre.blue() - c.colour.blue()), 60) << centre.name().toStdString();
        EXPECT_LT(centre.green(), 60);

        // Built while the first view still exists. It must have its picture straight from the
        // constructor, with no wait in between.
        ClipThumbnailView again(row);
        EXPECT_FALSE(again.isLoading()) << "the picture is kept for the same file and version";
        EXPECT_EQ(again.image(), view.image());
    }

    ClipThumbnailView still(test::probedClip(engine::test::media::pngStill()));
    ASSERT_TRUE(waitForPicture(still));
    EXPECT_EQ(still.image().size(), QSize(320, 180)) << "a still shows its own image";
}

TEST(ClipThumbnailView, RowsWithoutAFrameShowASymbolOrAWarning) {
    test::ColumnWorld world;
    const QString corruptPath = world.files.filePath(QStringLiteral("corrupt.mov"));
    QFile corrupt(corruptPath);
    ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
    // 4096 equal bytes have no movie structure. The file exists and its row carries valid movie
    // information, so the failure can show up only when a frame is read.
    corrupt.write(QByteArray(4096, 'Z'));
    corrupt.close();
    // Otherwise an ordinary clip row, so the globe has to come from its kind.
    PlaylistItem web = world.clip(QStringLiteral("page"));
    web.kind = PlaylistItemKind::web;
    const PlaylistItem sound = test::probedClip(engine::test::media::wavStereo());

    const struct {
        const char* name;
        PlaylistItem row;
        bool failed;
        const char* shot;
    } cases[] = {
        {"a missing file warns at once", world.clip(QStringLiteral("gone.mov"), {}, false), true, "missing"},
        {"a file that is no movie warns once tried",
         PlaylistItem(QUrl::fromLocalFile(corruptPath), test::ColumnWorld::movieInfo()), true, "corrupt"},
        {"an audio file shows the waveform", sound, false, "audio"},
        {"a web row shows the globe", web, false, "web"},
    };
    const QString shots = qEnvironmentVariable("ORVELO_SCREENSHOT_DIR");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClipThumbnailView view(c.row);
        ASSERT_TRUE(waitForPicture(view));
        // No case here has a picture, so failed() is what separates a warning from a plain symbol.
        EXPECT_TRUE(view.image().isNull());
        EXPECT_EQ(view.failed(), c.failed);
        if (!shots.isEmpty()) view.grab().save(shots + QStringLiteral("/thumbnail-%1.png").arg(c.shot));
    }
}

TEST(ClipThumbnailView, TheFourthSecondIsTakenOnlyPastFourAndAHalfSeconds) {
    // The limit is exclusive: 4.5 still takes the start and 4.6 takes second 4. Longer clips stay
    // at 4 however long they run. The results 0 and 4 are exact in a double, so plain equality is
    // enough.
    for (const auto& [duration, seconds] : {std::pair{0.0, 0.0}, {4.5, 0.0}, {4.6, 4.0}, {3600.0, 4.0}}) {
        EXPECT_EQ(ClipThumbnailView::grabSeconds(duration), seconds) << duration;
    }
}

}  // namespace
}  // namespace orvelo
