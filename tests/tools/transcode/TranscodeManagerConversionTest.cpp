// The manager with the real conversion, over rows read by the engine's probe: a clip becomes
// a playable ProRes movie beside it and its row switches with its trims at the new rate; a
// source without a picture fails with the conversion's reason and leaves nothing behind.

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "Patience.h"
#include "model/PlaylistManager.h"
#include "model/ProjectManager.h"
#include "player/EngineMetadataProbe.h"
#include "tools/transcode/TranscodeManager.h"

namespace orvelo {
namespace {

class TranscodeManagerConversion : public testing::Test {
protected:
    static void SetUpTestSuite() { installEngineMetadataProbe(); }
    static void TearDownTestSuite() { setMetadataProbe({}); }

    TranscodeManagerConversion() {
        manager.setPlaylist(&playlist);
        manager.setProject(&project);
    }

    PlaylistItem made(const QString& name, const QStringList& inputs) {
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg", QStringList{"-v", "error", "-y"} << inputs << folder.filePath(name));
        EXPECT_TRUE(ffmpeg.waitForFinished(60000));
        EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
        return PlaylistItem(QUrl::fromLocalFile(folder.filePath(name)));
    }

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
    ASSERT_DOUBLE_EQ(clip.fileInfo.frameRate, 25.0);
    clip.inFrame = 10;
    clip.outFrame = 40;
    clip.bookmarks = {TimecodeBookmark{.frame = 25, .note = QStringLiteral("cue")}};
    playlist.setItems({clip});

    convert({clip}, TranscodeFrameRate::fps50);
    EXPECT_EQ(manager.statusByItem().value(clip.id), TranscodeManager::kReplaced);
    ASSERT_EQ(playlist.items().size(), 1);
    const PlaylistItem& row = playlist.items()[0];
    EXPECT_EQ(row.filePath(), folder.filePath("Intro_ProRes_50.mov"));
    EXPECT_EQ(row.displayName, QStringLiteral("Intro_ProRes_50"));
    EXPECT_DOUBLE_EQ(row.fileInfo.frameRate, 50.0);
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
    const PlaylistItem sound = made("Voice.wav", {"-f", "lavfi", "-i", "sine=d=1"});
    playlist.setItems({sound});
    convert({sound}, TranscodeFrameRate::original);
    EXPECT_EQ(manager.statusByItem().value(sound.id), QStringLiteral("Failed: no video track"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"Voice.wav"});
    EXPECT_EQ(playlist.items()[0], sound);
    EXPECT_EQ(manager.finishedCount(), 0);
}

}  // namespace
}  // namespace orvelo
