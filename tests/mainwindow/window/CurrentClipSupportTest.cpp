// The loaded still keeps its attached audio in step, and an undo brings the engine back to
// the current row's settings.

#include "mainwindow/window/CurrentClipSupport.h"

#include "mainwindow/CurrentItemFileInfo.h"

#include "../transport/TransportWorld.h"
#include "TestMedia.h"
#include "log/Log.h"

#include <gtest/gtest.h>

namespace orvelo {
namespace {

// Checks how the support object and the file-info update keep the engine and the playlist's
// current row in agreement. Tests load generated media through the world, change the playlist or
// the player, and call the support object directly. The outcome is read from the player, the row,
// the last bound audio and the log lines, whose exact text and number matter in several tests. A
// recorder therefore starts, or is cleared, just before the step whose lines are counted.
std::string stillImage() {
    return engine::test::testMediaPath(
        {"window-still.png", {"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=1", "-frames:v", "1"}});
}

std::string audioFile() {
    return engine::test::testMediaPath(
        {"window-audio.wav", {"-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-ac", "2", "-ar", "48000"}});
}

class CurrentClipSupportTest : public testing::Test {
protected:
    PlaylistItem row(const std::string& path) {
        return PlaylistItem(QUrl::fromLocalFile(QString::fromStdString(path)));
    }

    // Still at 0 with its audio at 1 (when asked), cued and bound.
    void cueStill(bool withAudio) {
        PlaylistItem audio = row(audioFile());
        // Ties the audio row to the row above it, which is why it has to follow the still
        // directly.
        audio.audioLinkedToPrev = true;
        QList<PlaylistItem> rows{row(stillImage())};
        if (withAudio) rows.append(audio);
        world.setRows(rows);
        world.activation->handleDoubleClick(0);
        ASSERT_TRUE(world.waitForLoaded(QString::fromStdString(stillImage())));
    }

    test::TransportWorld world;
    CurrentClipSupport support{world.context(), *world.preloader};
};

TEST_F(CurrentClipSupportTest, RemovingTheStillsAudioRebindsItOnceWithNone) {
    // Begins watching before the still is cued, so that the change of current row is seen.
    support.watchCurrentRow();
    cueStill(true);
    ASSERT_EQ(world.state.lastBoundLinkedAudio(), QUrl::fromLocalFile(QString::fromStdString(audioFile())));

    log::Recorder recorder;
    world.playlist.removeItem(1);
    // The row no longer has linked audio while the last bound one is still remembered, and that
    // difference causes the rebind. It leaves one log line and sets the remembered audio to none,
    // so the second call below finds no difference and logs nothing.
    support.rebindLoadedLinkedAudioIfNeeded();
    EXPECT_EQ(recorder.linesTagged("[LINKED-AUDIO]"),
              std::vector<std::string>{"[LINKED-AUDIO] rebinding loaded clip: " + test::fileNameOf(audioFile()) +
                                       " -> none"});
    EXPECT_FALSE(world.state.lastBoundLinkedAudio().has_value());
    EXPECT_TRUE(world.player->isFileLoaded());

    support.rebindLoadedLinkedAudioIfNeeded();
    EXPECT_EQ(recorder.linesTagged("[LINKED-AUDIO]").size(), 1u) << "nothing changed since";
}

// The audio row is linked just as in the still's case, but the row above is a movie, so the call
// leaves the loaded clip alone and logs nothing.
TEST_F(CurrentClipSupportTest, AMovieWithAnAudioRowBelowItNeverRebinds) {
    PlaylistItem audio = row(audioFile());
    audio.audioLinkedToPrev = true;
    world.setRows({test::clipRow(test::transportClip()), audio});
    world.activation->handleDoubleClick(0);
    ASSERT_TRUE(world.waitForLoaded(QString::fromStdString(test::transportClip())));
    log::Recorder recorder;
    support.rebindLoadedLinkedAudioIfNeeded();
    EXPECT_TRUE(recorder.linesTagged("[LINKED-AUDIO]").empty());
}

TEST_F(CurrentClipSupportTest, AnUndoMarksTheProjectAndPushesTheCurrentRowsLoop) {
    PlaylistItem clip = test::clipRow(test::transportClip());
    clip.isLooping = true;
    world.setRows({clip});
    world.playlist.setCurrentIndex(0);
    world.project->setHasUnsavedChanges(false);
    // Set against the row's own loop setting, and after the row has become current, so that a
    // looping player at the end can only be the work of undoRestore. The unsaved flag is cleared
    // beforehand for the same reason.
    world.player->setLooping(false);
    support.undoRestore();
    EXPECT_TRUE(world.project->hasUnsavedChanges());
    EXPECT_TRUE(world.player->isLooping());
}

TEST_F(CurrentClipSupportTest, TheLoadedFilesReadingReachesItsRowOncePerVersion) {
    const std::string clip = test::transportClip();
    world.setRows({test::clipRow(clip)});
    // Recording starts before the cue, because the version line is written while the clip loads.
    log::Recorder recorder;
    world.activation->handleDoubleClick(0);
    ASSERT_TRUE(world.waitForLoaded(QString::fromStdString(clip)));
    const QString version = world.player->fileInfo().fileInfoVersion;
    ASSERT_FALSE(version.isEmpty());
    EXPECT_TRUE(recorder.contains("[METADATA-UPDATE] Version change:  -> " + version.toStdString()));
    EXPECT_EQ(world.playlist.items()[0].fileInfoVersion, version);

    recorder.clear();
    // Called again with the same reading, the update compares versions and stops, leaving one line
    // that says so. The recorder was cleared first, so the whole list can be compared.
    updateCurrentItemFileInfo(world.playlist, *world.player);
    EXPECT_EQ(
        recorder.linesTagged("[METADATA-UPDATE]"),
        std::vector<std::string>{"[METADATA-UPDATE] Skipping update - version unchanged: " + version.toStdString()});

    // An index of −1 means no current row. The update then returns without even the line about an
    // unchanged version.
    world.playlist.setCurrentIndex(-1);
    recorder.clear();
    updateCurrentItemFileInfo(world.playlist, *world.player);
    EXPECT_TRUE(recorder.linesTagged("[METADATA-UPDATE]").empty()) << "no current row: nothing to say";
}

}  // namespace
}  // namespace orvelo
