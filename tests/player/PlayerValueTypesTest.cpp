/*
 * Checks how the engine's fixed-size C records become Qt values, and how two pieces of shared
 * state change. The record tests fill a zeroed struct, convert it and compare the result field by
 * field, including text that fills its array with no terminator. The meter and termination tests
 * work on state reached through static calls, so what one test leaves there can be seen by
 * another.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <cstring>

#include "core/AppTermination.h"
#include "player/AudioMeterState.h"
#include "player/PlaybackState.h"
#include "player/VideoFileInfoRecord.h"

namespace orvelo {
namespace {

// Gives every field a value other than zero, false or empty, so that a field the conversion
// forgets shows up as a mismatch. Tests that need a variation change their own copy.
CVideoFileInfo fullRecord() {
    CVideoFileInfo record{};
    // The two escapes are the UTF-8 bytes of é. The space after them matters, since a hex escape
    // takes in every hex digit that follows it.
    std::strcpy(record.filename, "Caf\xc3\xa9 opener.mov");
    std::strcpy(record.format, "apch");
    std::strcpy(record.containerFormat, "MOV");
    std::strcpy(record.pixelFormat, "Rec. 709");
    record.width = 1920;
    record.height = 1080;
    record.duration = 12.5;
    record.frameRate = 25.0;
    // 12.5 s at 25 fps is 312.5, so 312 whole frames.
    record.totalFrames = 312;
    record.hasAudio = true;
    record.audioChannels = 16;
    record.audioSampleRate = 48000.0;
    std::strcpy(record.fileInfoVersion, "5F0C8D1E-7A7B-4C8A-9E64-2B3E7B1D0A11");
    record.startFrame = 90000;
    record.dropFrame = true;
    record.hasAlpha = true;
    return record;
}

TEST(VideoFileInfoFromRecord, CopiesEveryFieldAndDecodesUtf8) {
    const VideoFileInfo info = videoFileInfoFrom(fullRecord());
    EXPECT_EQ(info.filename, QString::fromUtf8("Café opener.mov"));
    EXPECT_EQ(info.format, "apch");
    EXPECT_EQ(info.containerFormat, "MOV");
    EXPECT_EQ(info.pixelFormat, "Rec. 709");
    EXPECT_EQ(info.width, 1920);
    EXPECT_EQ(info.height, 1080);
    // Exact comparison of doubles holds because the values are copied without arithmetic.
    EXPECT_EQ(info.duration, 12.5);
    EXPECT_EQ(info.frameRate, 25.0);
    EXPECT_EQ(info.totalFrames, 312);
    EXPECT_TRUE(info.hasAudio);
    EXPECT_EQ(info.audioChannels, 16);
    EXPECT_EQ(info.audioSampleRate, 48000.0);
    EXPECT_EQ(info.fileInfoVersion, "5F0C8D1E-7A7B-4C8A-9E64-2B3E7B1D0A11");
    EXPECT_EQ(info.startFrame, 90000);
    EXPECT_TRUE(info.dropFrame);
    EXPECT_TRUE(info.hasAlpha);
}

TEST(VideoFileInfoFromRecord, TextsWithoutTerminatorStopAtTheirField) {
    CVideoFileInfo record = fullRecord();
    // Fills the whole array and leaves no zero byte, so a plain C string read would run on into
    // the memory after it. The expected lengths, 256 and 32, are the sizes of the two arrays.
    std::memset(record.filename, 'a', sizeof record.filename);
    std::memset(record.format, 'b', sizeof record.format);
    const VideoFileInfo info = videoFileInfoFrom(record);
    EXPECT_EQ(info.filename, QString(256, 'a'));
    EXPECT_EQ(info.format, QString(32, 'b'));
    EXPECT_EQ(info.containerFormat, "MOV");
}

TEST(VideoFileInfoFromRecord, ValuesDifferingOnlyInVersionAreNotEqual) {
    CVideoFileInfo other = fullRecord();
    std::strcpy(other.fileInfoVersion, "00000000-0000-0000-0000-000000000000");
    // Two separate conversions of the same record must be equal first; only then does the
    // inequality below come from the version alone.
    EXPECT_EQ(videoFileInfoFrom(fullRecord()), videoFileInfoFrom(fullRecord()));
    EXPECT_NE(videoFileInfoFrom(fullRecord()), videoFileInfoFrom(other));
}

TEST(VideoFileInfoFromRecord, UnloadedValueIsEmptyAt25Fps) {
    VideoFileInfo expected;
    expected.frameRate = 25.0;
    EXPECT_EQ(unloadedVideoFileInfo(), expected);
    // The engine's all-zero record (no player) is not the unloaded value.
    EXPECT_NE(videoFileInfoFrom(CVideoFileInfo{}), unloadedVideoFileInfo());
}

TEST(PlaybackStateFromRecord, CopiesFieldsAndTimecode) {
    CPlaybackState record{};
    record.isPlaying = true;
    record.sourceNotResponding = true;
    record.currentFrame = 1234;
    // The numbers agree at 25 fps: 49.36 × 25 = 1234, and 49 s and 9 frames is 49 × 25 + 9 = 1234.
    record.currentTime = 49.36;
    record.remainingTime = 10.64;
    std::strcpy(record.timecode, "00:00:49:09");
    const PlaybackState state = playbackStateFrom(record);
    EXPECT_TRUE(state.isPlaying);
    // Left false by the zeroed record, which shows that the playing flag does not leak into the
    // paused one.
    EXPECT_FALSE(state.isPaused);
    EXPECT_TRUE(state.sourceNotResponding);
    EXPECT_EQ(state.currentFrame, 1234);
    EXPECT_EQ(state.currentTime, 49.36);
    EXPECT_EQ(state.remainingTime, 10.64);
    EXPECT_EQ(state.currentTimecode, "00:00:49:09");

    std::memset(record.timecode, '9', sizeof record.timecode);  // no terminator
    EXPECT_EQ(playbackStateFrom(record).currentTimecode, QString(16, '9'));
}

TEST(PlaybackStateFromRecord, InitialValueShowsZeroTimecode) {
    const PlaybackState initial;
    EXPECT_FALSE(initial.isPlaying);
    EXPECT_FALSE(initial.isPaused);
    EXPECT_EQ(initial.currentTimecode, "00:00:00:00");
    PlaybackState moved = initial;
    // One changed field is enough to make two states unequal.
    moved.currentFrame = 1;
    EXPECT_NE(moved, initial);
}

TEST(AudioMeterStateTest, HoldsSixteenLevelsAndPublishesOnlyChanges) {
    AudioMeterState& meters = AudioMeterState::shared();
    EXPECT_EQ(meters.levels().size(), 16u);
    // The instance is shared and may hold levels from earlier use. They are cleared before the spy
    // is attached, so this change is not counted.
    meters.setLevels({});
    QSignalSpy published(&meters, &AudioMeterState::levelsChanged);

    AudioMeterState::Levels levels{};
    levels[15] = 0.5f;
    meters.setLevels(levels);
    // The same levels again publish nothing, so the count stays at 1.
    meters.setLevels(levels);
    EXPECT_EQ(published.count(), 1);
    EXPECT_EQ(meters.levels()[15], 0.5f);

    meters.zeroLevel(15);
    EXPECT_EQ(meters.levels()[15], 0.0f);
    EXPECT_EQ(published.count(), 2);
    meters.zeroLevel(15);  // already 0
    // Valid channels are 0 to 15. An index just past either end is ignored: it neither fails nor
    // publishes.
    meters.zeroLevel(16);
    meters.zeroLevel(-1);
    EXPECT_EQ(published.count(), 2);
}

TEST(AppTerminationTest, FlagStartsFalseAndOnlyRises) {
    AppTermination::Scope quitting;
    EXPECT_FALSE(AppTermination::flag());
    AppTermination::raiseFlag();
    EXPECT_TRUE(AppTermination::flag());
    // Raising twice leaves the flag true, so it is set and not toggled.
    AppTermination::raiseFlag();
    EXPECT_TRUE(AppTermination::flag());
}

}  // namespace
}  // namespace orvelo
