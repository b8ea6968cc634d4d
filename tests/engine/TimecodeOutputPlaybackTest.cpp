/*
 * Plays a short drop-frame clip that crosses midnight into a recording sink and compares the
 * timecode handed to the device with the LTC decoded from the recorded sound. Settings go in
 * through the C API before playback, the sink's log collects the written frames, and the helpers
 * read one channel out of its 16-channel samples. A second test seeks instead of playing and looks
 * at the parked frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "LtcDecode.h"
#include "PlaybackTestSupport.h"
#include "engine/player_api.h"

namespace orvelo::engine {
namespace {

constexpr double kRate = 30000.0 / 1001;
// About 1601.6, so frames cannot all hold the same whole number of samples; frame positions are
// taken from the recorded blocks rather than multiplied out.
constexpr double kSamplesPerClipFrame = 48000 / kRate;

// 29.97 drop-frame with stereo sound, starting one second before midnight.
test::MediaRecipe midnightClip() {
    std::vector<std::string> arguments = test::frameNumberedVideoInput("30000/1001", 3);
    for (const std::string& argument : test::audioRampInput(2, 48000, 3)) arguments.push_back(argument);
    for (const char* argument :
         {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-timecode", "23:59:59;00"})
        arguments.emplace_back(argument);
    return {"ltc-midnight-2997df-stereo.mov", arguments};
}

std::string text(const test::RecordedTimecode& t) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d%c%02d", t.hours, t.minutes, t.seconds, t.dropFrame ? ';' : ':',
                  t.frames);
    return buffer;
}

std::string text(const test::DecodedLtcFrame& t) {
    return text(test::RecordedTimecode{t.hours, t.minutes, t.seconds, t.frames, t.dropFrame, true});
}

// Every LTC frame decoded from `channel` of the written frames equals the timecode the
// device was given with the frame it starts in.
void expectLtcMatches(const std::vector<test::RecordedFrame>& frames, int channel,
                      test::RecordedTimecode test::RecordedFrame::*device, const char* name) {
    test::LtcChannelTap tap(channel);
    std::vector<int64_t> starts;
    // append takes bytes and gives back the sample position at which the block begins, so
    // starts[i] belongs to written frame i.
    for (const test::RecordedFrame& frame : frames)
        starts.push_back(
            tap.append(reinterpret_cast<const uint8_t*>(frame.audio.data()), frame.audio.size() * sizeof(int32_t)));
    const std::vector<test::DecodedLtcFrame> decoded = tap.decode(kSamplesPerClipFrame);
    EXPECT_GE(decoded.size() + 1, frames.size()) << name;
    for (const test::DecodedLtcFrame& ltc : decoded) {
        // Half a frame, 800 samples, is added before the lookup so that an LTC frame found
        // slightly early still goes to its own video frame. With starts at 0, 1602 and 3203, a
        // start of 1600 becomes 2400 and yields index 1; without the shift it would yield 0.
        const auto next =
            std::upper_bound(starts.begin(), starts.end(), ltc.startSample + int64_t(kSamplesPerClipFrame / 2));
        const auto index = size_t(next - starts.begin()) - 1;
        ASSERT_LT(index, frames.size()) << name;
        EXPECT_EQ(text(ltc), text(frames[index].*device)) << name << ", written frame " << index;
    }
}

// The loudest sample of `channel` in the written frames.
int32_t peak(const std::vector<test::RecordedFrame>& frames, int channel) {
    int32_t loudest = 0;
    for (const test::RecordedFrame& frame : frames)
        for (size_t i = size_t(channel); i < frame.audio.size(); i += 16)
            loudest = std::max(loudest, std::abs(frame.audio[i]));
    return loudest;
}

TEST(TimecodeOutputPlayback, LtcOnTheWireEqualsTheDeviceTimecodeThroughMidnightWhateverTheGainAndMute) {
    auto recorded = test::loadWithRecordingSink(test::testMediaPath(midnightClip()),
                                                test::RecordingSinkOptions{.analogBreakoutLTC = true});
    ASSERT_TRUE(recorded.player);
    orvelo_player* handle = reinterpret_cast<orvelo_player*>(recorded.player.get());
    // Programme LTC and SDI on the clip's own timecode; breakout LTC and BNC from zero.
    player_set_ltc_output_enabled(handle, true);
    player_set_xlr_ltc_enabled(handle, true);
    player_set_ltc_level_db(handle, 0);
    player_set_xlr_ltc_absolute_mode(handle, true);
    player_set_analog_ltc_absolute_mode(handle, true);
    // Neither the clip gain nor the mute reach the LTC, nor does the meter see it.
    player_set_clip_gain_db(handle, -60);
    player_set_audio_channel_muted(handle, 15, true);
    {
        std::lock_guard lock(recorded.log->mutex);
        recorded.log->keepAudio = true;
    }
    // Frames written before playback are counted here and cut off later, so that index 0 below is
    // the first frame of the run.
    const size_t before = test::writtenCount(*recorded.log);
    ASSERT_TRUE(test::playFromFullQueue(*recorded.player));
    ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*recorded.log) >= before + 80; }));
    // The levels are read before stop(), so the zero expected for channel 16 is that of a running
    // meter.
    float levels[16] = {};
    player_get_audio_levels(handle, levels);
    recorded.player->stop();

    std::vector<test::RecordedFrame> frames = recorded.log->framesSnapshot();
    frames.erase(frames.begin(), frames.begin() + ptrdiff_t(before));
    // The sink may have gone on past 80 frames before the stop; the wait above ensures there are
    // at least that many.
    frames.resize(80);
    // The gain ramps down across the first block.
    EXPECT_EQ(peak({frames.begin() + 1, frames.end()}, 0), 0) << "the clip's sound is gained down to silence";
    EXPECT_EQ(peak(frames, 15), 2147483647);
    EXPECT_EQ(levels[15], 0.0F);
    // The clip starts at 23:59:59;00, so 30 frames finish that second and index 30 is midnight,
    // while the output counted from zero has reached one second.
    EXPECT_EQ(text(frames[29].timecode), "23:59:59;29");
    EXPECT_EQ(text(frames[30].timecode), "00:00:00;00");
    EXPECT_EQ(text(frames[30].analogLtc), "00:00:01;00");
    expectLtcMatches(frames, 15, &test::RecordedFrame::timecode, "programme channel 16");
    expectLtcMatches(frames, 7, &test::RecordedFrame::analogLtc, "breakout channel 8");
}

TEST(TimecodeOutputPlayback, AParkedFrameGivesTheDeviceItsSdiAndBncTimecode) {
    auto recorded = test::loadWithRecordingSink(test::testMediaPath(midnightClip()));
    ASSERT_TRUE(recorded.player);
    orvelo_player* handle = reinterpret_cast<orvelo_player*>(recorded.player.get());
    player_set_ltc_output_enabled(handle, true);
    player_set_analog_ltc_absolute_mode(handle, true);
    const size_t before = test::writtenCount(*recorded.log);
    ASSERT_TRUE(recorded.player->seekToFrame(45));
    ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*recorded.log) > before; }));
    const test::RecordedFrame parked = recorded.log->framesSnapshot().back();
    // Frame 45 is 30 frames up to midnight plus 15, and one second plus 15 when counted from zero.
    EXPECT_EQ(text(parked.timecode), "00:00:00;15");
    EXPECT_EQ(text(parked.analogLtc), "00:00:01;15");
    EXPECT_TRUE(parked.audioSilent) << "a parked frame carries no LTC";
}

}  // namespace
}  // namespace orvelo::engine
