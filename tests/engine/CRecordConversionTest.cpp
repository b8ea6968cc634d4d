/*
 * Checks the copying of the engine's file and playback records into C records with fixed-length
 * text. Numbers and flags must arrive unchanged, while text too long for its field is cut and
 * still ends in a zero. Labels go through a stricter copy that drops bytes outside printable ASCII
 * and falls back to a dash when nothing is left; file names keep their bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/api/CRecordConversion.h"

namespace orvelo::engine {
namespace {

// The UTF-8 bytes of U+2014, which are themselves outside ASCII: a label of just this dash is
// emptied and then gets it back as the fallback.
const std::string kEmDash = "\xE2\x80\x94";

TEST(CopySanitizedLabel, KeepsPrintableAsciiOnly) {
    struct Case {
        std::string label;
        std::string expected;
    };
    // The 32-byte destination holds 31 characters and the terminator, so 40 letters come out as
    // 31. An accented letter is two bytes in UTF-8 and both are dropped, with nothing put in their
    // place.
    const Case cases[] = {
        {"Rec. 709", "Rec. 709"},
        {"HLG (Rec. 2100)", "HLG (Rec. 2100)"},
        {std::string(40, 'x'), std::string(31, 'x')},
        {"Caf\xC3\xA9 Cr\xC3\xA8me", "Caf Crme"},
        {"a\tb\nc\x7F"
         "d",
         "abcd"},
        {"", kEmDash},
        {"\xE2\x80\x94", kEmDash},
        {"\x01\x02", kEmDash},
    };
    for (const Case& c : cases) {
        char destination[32];
        // Filled with a non-zero byte, so that the terminator can only come from the copy.
        std::memset(destination, 'Z', sizeof destination);
        copySanitizedLabel(c.label, destination, sizeof destination);
        EXPECT_EQ(std::string(destination), c.expected) << c.label;
    }
}

TEST(ConvertFileInfo, CopiesEveryFieldIntoTheFixedRecord) {
    VideoFileInfo info;
    // Longer than the field, as is the 70-character version below: 255 and 63 characters are kept.
    info.filename = std::string(300, 'f');
    info.format = "apch";
    info.containerFormat = "MOV";
    info.pixelFormat = "Rec. 2020";
    info.width = 1920;
    info.height = 1080;
    info.duration = 12.5;
    info.frameRate = 29.97;
    info.totalFrames = 375;
    info.hasAudio = true;
    info.audioChannels = 8;
    info.audioSampleRate = 48000;
    info.fileInfoVersion = std::string(70, 'V');
    info.startFrame = 107892;
    info.dropFrame = true;
    info.hasAlpha = true;

    const CVideoFileInfo record = convertFileInfo(info);
    EXPECT_EQ(std::string(record.filename), std::string(255, 'f'));
    EXPECT_STREQ(record.format, "apch");
    EXPECT_STREQ(record.containerFormat, "MOV");
    EXPECT_STREQ(record.pixelFormat, "Rec. 2020");
    EXPECT_EQ(record.width, 1920);
    EXPECT_EQ(record.height, 1080);
    EXPECT_EQ(record.duration, 12.5);
    EXPECT_EQ(record.frameRate, 29.97);
    EXPECT_EQ(record.totalFrames, 375);
    EXPECT_TRUE(record.hasAudio);
    EXPECT_EQ(record.audioChannels, 8);
    EXPECT_EQ(record.audioSampleRate, 48000.0);
    EXPECT_EQ(std::string(record.fileInfoVersion), std::string(63, 'V'));
    EXPECT_EQ(record.startFrame, 107892);
    EXPECT_TRUE(record.dropFrame);
    EXPECT_TRUE(record.hasAlpha);
}

TEST(ConvertFileInfo, FileNameKeepsItsBytesAsTheyAre) {
    VideoFileInfo info;
    // The literal is split because a "b" straight after \xBC would be read as another hex digit.
    info.filename =
        "Szene \xC3\xBC"
        "ber.mov";
    EXPECT_STREQ(convertFileInfo(info).filename,
                 "Szene \xC3\xBC"
                 "ber.mov");
}

TEST(ConvertPlaybackState, CutsTheTimecodeToFifteenBytes) {
    PlaybackState state;
    state.isPlaying = true;
    state.sourceNotResponding = true;
    state.currentFrame = 42;
    state.currentTime = 1.68;
    state.remainingTime = 8.32;
    // 20 characters, of which the first 15 are kept, ending after "and".
    state.timecode = "00:00:01:17 and more";
    const CPlaybackState record = convertPlaybackState(state);
    EXPECT_TRUE(record.isPlaying);
    EXPECT_FALSE(record.isPaused);
    EXPECT_TRUE(record.sourceNotResponding);
    EXPECT_EQ(record.currentFrame, 42);
    EXPECT_EQ(record.currentTime, 1.68);
    EXPECT_EQ(record.remainingTime, 8.32);
    EXPECT_STREQ(record.timecode, "00:00:01:17 and");
}

}  // namespace
}  // namespace orvelo::engine
