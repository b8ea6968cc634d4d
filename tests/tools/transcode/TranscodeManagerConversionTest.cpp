// The manager with the real conversion, over rows read by the engine's probe: a clip becomes
// a playable ProRes movie beside it and its row switches with its trims at the new rate; a
// source without a picture, with pictures larger than any decoder holds or that is a device
// fails with the conversion's reason and leaves nothing behind.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "OversizedMedia.h"
#include "Patience.h"
#include "model/PlaylistManager.h"
#include "model/ProjectManager.h"
#include "player/EngineMetadataProbe.h"
#include "tools/transcode/TranscodeManager.h"

namespace orvelo {
namespace {

// Runs the manager as the program does, with its default conversion and a probe that reads real
// files; the sources are made by the ffmpeg command.
class TranscodeManagerConversion : public testing::Test {
protected:
    // The probe is global, so it is set once for the suite and emptied afterwards, lest tests that
    // run later in the same program read files through it.
    static void SetUpTestSuite() { installEngineMetadataProbe(); }
    static void TearDownTestSuite() { setMetadataProbe({}); }

    TranscodeManagerConversion() {
        manager.setPlaylist(&playlist);
        manager.setProject(&project);
    }

    // Makes a media file by running ffmpeg with the given input arguments and the file's path
    // last. The row is built from the address alone, with no VideoFileInfo, so its facts come from
    // the installed probe. ffmpeg has to be on the search path.
    PlaylistItem made(const QString& name, const QStringList& inputs) {
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg", QStringList{"-v", "error", "-y"} << inputs << folder.filePath(name));
        EXPECT_TRUE(ffmpeg.waitForFinished(60000));
        EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
        return PlaylistItem(QUrl::fromLocalFile(folder.filePath(name)));
    }

    // Waits with the event loop running, as the manager's results are taken on this thread. A
    // timeout ends only this helper; the checks in the calling test still run and fail on their
    // own.
    void convert(const QList<PlaylistItem>& rows, TranscodeFrameRate rate) {
        manager.start(rows, TranscodePreset::proResHQ, TranscodeResolution::original, rate);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !manager.isRunning(); }, test::kPatienceMs));
    }

    QTemporaryDir folder;
    PlaylistManager playlist;
    ProjectManager project{ProjectServices{}};
    TranscodeManager manager;
};

TEST_F(TranscodeManagerConversion, AClipSwitchesToItsMovieWithItsTrimsAtTheNewRate) {
    PlaylistItem clip = made("Intro.mp4", {"-f", "lavfi", "-i", "testsrc2=d=2:s=320x180:r=25", "-c:v", "libx264",
                                           "-preset", "ultrafast", "-pix_fmt", "yuv420p"});
    // Confirms that the probe has read the source, since the frame numbers below are worked out
    // from 25 frames a second.
    ASSERT_DOUBLE_EQ(clip.fileInfo.frameRate, 25.0);
    clip.inFrame = 10;
    clip.outFrame = 40;
    clip.bookmarks = {TimecodeBookmark{.frame = 25, .note = QStringLiteral("cue")}};
    playlist.setItems({clip});

    convert({clip}, TranscodeFrameRate::fps50);
    EXPECT_EQ(manager.statusByItem().value(clip.id), TranscodeManager::kReplaced);
    ASSERT_EQ(playlist.items().size(), 1);
    const PlaylistItem& row = playlist.items()[0];
    // The chosen rate becomes the tag in the name; with the original rate the name would end in
    // "_ProRes".
    EXPECT_EQ(row.filePath(), folder.filePath("Intro_ProRes_50.mov"));
    EXPECT_EQ(row.displayName, QStringLiteral("Intro_ProRes_50"));
    EXPECT_DOUBLE_EQ(row.fileInfo.frameRate, 50.0);
    // Two seconds at 50 frames a second make 100 frames. Trims and bookmarks keep their time, not
    // their number, so each doubles: 10 to 20, 40 to 80 and 25 to 50.
    EXPECT_EQ(row.fileInfo.totalFrames, 100);
    EXPECT_TRUE(row.fileInfo.problem.isEmpty()) << row.fileInfo.problem.toStdString();
    EXPECT_EQ(row.inFrame, 20);
    EXPECT_EQ(row.outFrame, 80);
    EXPECT_EQ(row.bookmarks[0].frame, 50);
    EXPECT_EQ(row.bookmarks[0].note, QStringLiteral("cue"));
    EXPECT_EQ(manager.finishedCount(), 1);
    EXPECT_TRUE(project.hasUnsavedChanges());
}

TEST_F(TranscodeManagerConversion, ASourceWithoutAPictureFailsAndLeavesNothingBehind) {
    // A sine tone in a WAV file has sound but no picture for the conversion to work on.
    const PlaylistItem sound = made("Voice.wav", {"-f", "lavfi", "-i", "sine=d=1"});
    playlist.setItems({sound});
    convert({sound}, TranscodeFrameRate::original);
    EXPECT_EQ(manager.statusByItem().value(sound.id), QStringLiteral("Failed: no video track"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"Voice.wav"});
    // The whole row is compared, id included, so a failure may not touch any part of it.
    EXPECT_EQ(playlist.items()[0], sound);
    EXPECT_EQ(manager.finishedCount(), 0);
}

TEST_F(TranscodeManagerConversion, ASourceNoConversionCanReadFailsSayingWhatToDo) {
    // One arg() call fills both places, because it replaces every occurrence of the
    // lowest-numbered marker.
    const QString tooLarge = QStringLiteral(
        "is too large to transcode: its pictures are %1 \u00d7 %1 pixels, and ORVELO transcodes pictures of up to "
        "about "
        "16000 \u00d7 16000. Scale it down with another program, or replace it.");
    const struct {
        const char* name;
        QString fileName;
        std::string madeAt;  // empty: a link to /dev/zero
        QString reason;
    } cases[] = {
        {"a y4m movie claiming 100000 \u00d7 100000", "Huge.y4m", engine::test::y4mClaiming(100000, 100000),
         tooLarge.arg(100000)},
        {"an AVI movie claiming 100000 \u00d7 100000", "Huge.avi", engine::test::aviClaiming(100000, 100000),
         tooLarge.arg(100000)},
        {"a PNG claiming 30000 \u00d7 30000", "Huge.png", engine::test::pngClaiming(30000, 30000), tooLarge.arg(30000)},
        {"a link to /dev/zero",
         "Zero.mov",
         {},
         "is not a media file but a device, whose data never ends. Transcode the media file itself."},
    };
    // Each case gets a folder of its own, so the listing can demand that the source is the only
    // entry left.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir caseFolder;
        const QString source = caseFolder.filePath(c.fileName);
        // The claimed sizes stand in made-up files that are copied in, while the device is reached
        // through a link with an ordinary movie name.
        ASSERT_TRUE(c.madeAt.empty() ? QFile::link("/dev/zero", source)
                                     : QFile::copy(QString::fromStdString(c.madeAt), source));
        const PlaylistItem row(QUrl::fromLocalFile(source));
        playlist.setItems({row});
        convert({row}, TranscodeFrameRate::original);
        // The status is put together as the prefix, the source's full path in curly quotes, and
        // then the reason, which reads on as the rest of the sentence.
        EXPECT_EQ(
            manager.statusByItem().value(row.id).toStdString(),
            (TranscodeManager::kFailedPrefix + QStringLiteral("\u201c%1\u201d ").arg(source) + c.reason).toStdString());
        // A link to a device is not listed as a plain file, so System is needed for the "Zero.mov"
        // case.
        EXPECT_EQ(QDir(caseFolder.path()).entryList(QDir::Files | QDir::System), QStringList{c.fileName});
        EXPECT_EQ(playlist.items()[0], row);
        EXPECT_EQ(manager.finishedCount(), 0);
    }
}

}  // namespace
}  // namespace orvelo
