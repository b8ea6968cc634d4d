/*
 * Checks how timecode is stamped and encoded for one video frame after another, with clip data
 * made by hand instead of a media file. The tests configure a TimecodeOutputs directly or a player
 * through the C API, let a FrameSlotBuilder fill slots, then read the SDI and BNC fields or decode
 * the LTC from one of the 16 channels. The outputs object carries what lasts from one run to the
 * next, and startRun() comes before the first build().
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "LtcDecode.h"
#include "RecordingSink.h"
#include "engine/audio/MonitorAudio.h"
#include "engine/base/TimecodeMath.h"
#include "engine/output/FrameSlotBuilder.h"
#include "engine/output/TimecodeOutputs.h"
#include "engine/playback/PlayerParts.h"
#include "engine/playback/VideoFilePlayer.h"
#include "engine/player_api.h"

namespace orvelo::engine {
namespace {

using Fields = std::array<int32_t, 4>;

// For 01:00:00:00 at 30000/1001 a non-drop clip starts at frame 108000; counted as drop-frame it
// would be 107892, so the flag and the start count have to agree.
VideoFileInfo clipAt(double rate, const TimecodeFields& start, bool dropFrame) {
    VideoFileInfo clip;
    clip.frameRate = rate;
    clip.dropFrame = dropFrame;
    // A non-drop clip at a drop-frame rate counts its start at the whole rate.
    clip.startFrame = timecodeToFrameCount(start, dropFrame ? rate : std::round(rate));
    return clip;
}

std::string text(const Fields& f, bool drop) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d%c%02d", f[0], f[1], f[2], drop ? ';' : ':', f[3]);
    return buffer;
}

TEST(TimecodeOutputs, EachOutputCountsFromItsOwnSource) {
    struct Case {
        const char* name;
        double rate;
        TimecodeFields start;
        bool clipDropFrame;
        bool countFromZero;
        int64_t frame;
        const char* expected;
    };
    // Counting from zero takes drop-frame from the rate and leaves the clip's flag aside: the
    // third row has a false flag and still expects ;02. On the clip's own timecode the flag
    // decides, as in the non-drop 29.97 row. The last row adds two hours to 23, which is 25 and
    // wraps to 01:00:00:00.
    const Case cases[] = {
        {"own start 01:00:00:00", 25, {1, 0, 0, 0}, false, false, 0, "01:00:00:00"},
        {"zero count ignores the start", 25, {1, 0, 0, 0}, false, true, 0, "00:00:00:00"},
        {"29.97 from zero drops", 30000.0 / 1001, {1, 0, 0, 0}, false, true, 1800, "00:01:00;02"},
        {"30 from zero", 30, {}, false, true, 1800, "00:01:00:00"},
        {"23.976 is never drop-frame", 24000.0 / 1001, {}, true, true, 1440, "00:01:00:00"},
        {"a non-drop 29.97 clip keeps its flag", 30000.0 / 1001, {}, false, false, 1800, "00:01:00:00"},
        {"59.94 drop-frame clip", 60000.0 / 1001, {}, true, false, 3600, "00:01:00;04"},
        {"past midnight wraps", 25, {23, 59, 59, 24}, false, false, 1, "00:00:00:00"},
        {"a long clip wraps again", 25, {23, 0, 0, 0}, false, false, 25 * 3600 * 2, "01:00:00:00"},
    };
    for (const Case& c : cases) {
        const VideoFileInfo clip = clipAt(c.rate, c.start, c.clipDropFrame);
        for (int output = 0; output < 2; ++output) {
            TimecodeOutputs outputs;
            // The other output keeps the opposite flag, so that each is seen to read its own.
            outputs.setSDITimecodeAbsoluteMode(output == 0 ? c.countFromZero : !c.countFromZero);
            outputs.setAnalogLTCAbsoluteMode(output == 1 ? c.countFromZero : !c.countFromZero);
            DecodedFrame slot;
            outputs.stampDeviceTimecodes(slot, c.frame, clip);
            if (output == 0)
                EXPECT_EQ(text(slot.sdiTimecode, slot.sdiDropFrame), c.expected) << c.name << " (SDI)";
            else
                EXPECT_EQ(text(slot.analogLtcTimecode, slot.analogLtcDropFrame), c.expected) << c.name << " (BNC)";
        }
    }
}

// Builds `count` slots from `first` on, as the decoder does, and keeps what they carry.
struct BuiltRun {
    // sdi, sdiDrop and frameStarts grow together, one entry per built slot, so one index addresses
    // the same video frame in all three. frameStarts holds sample positions within the tap.
    std::vector<Fields> sdi;
    std::vector<bool> sdiDrop;
    std::vector<int64_t> frameStarts;
    test::LtcChannelTap tap{15};
};

BuiltRun buildRun(TimecodeOutputs& outputs, const VideoFileInfo& clip, int64_t first, int64_t count,
                  const IDeviceSink* device = nullptr, int channel = 15) {
    // The monitor and builder are new for each call, while outputs belongs to the caller, so what
    // continues between two runs is what outputs keeps.
    MonitorAudio monitor;
    FrameSlotBuilder builder(outputs, monitor);
    builder.startRun(clip.frameRate);
    BuiltRun run;
    run.tap = test::LtcChannelTap(channel);
    for (int64_t frame = first; frame < first + count; ++frame) {
        DecodedFrame slot;
        builder.build(slot, {}, frame, 1, clip, device, {});
        run.sdi.push_back(slot.sdiTimecode);
        run.sdiDrop.push_back(slot.sdiDropFrame);
        run.frameStarts.push_back(run.tap.append(slot.audio.data(), slot.audio.size()));
    }
    return run;
}

// Each LTC frame libltc reads equals the SDI timecode of the video frame it starts in;
// above 30 fps LTC runs at half the rate and numbers the frame pair.
void expectLtcMatchesSdi(const BuiltRun& run, double rate, const std::string& name) {
    // The pairs are 50, 59.94 and 60; 29.97 and 30 stay single. At 50 fps one video frame is 960
    // samples and one LTC frame 1920.
    const bool pairs = std::lround(rate) > 30;
    const double samplesPerFrame = 48000.0 / rate;
    const std::vector<test::DecodedLtcFrame> decoded = run.tap.decode(samplesPerFrame * (pairs ? 2 : 1));
    // libltc needs the first frame to learn the bit rate.
    EXPECT_GE(decoded.size() + 1, run.sdi.size() / (pairs ? 2 : 1)) << name;
    std::map<size_t, int> seen;
    for (const test::DecodedLtcFrame& ltc : decoded) {
        const auto next = std::upper_bound(run.frameStarts.begin(), run.frameStarts.end(),
                                           ltc.startSample + int64_t(samplesPerFrame / 2));
        const auto index = size_t(next - run.frameStarts.begin()) - 1;
        // Should the position lie before the first start, the subtraction above wraps to a huge
        // index and the check stops here.
        ASSERT_LT(index, run.sdi.size()) << name;
        ++seen[index];
        Fields expected = run.sdi[index];
        if (pairs) {
            // SDI frame number 48 at 50 fps has to be LTC frame 24, and ;04 at 59.94 becomes ;02.
            // An odd number would mean the LTC frame began on the second half of a pair.
            EXPECT_EQ(expected[3] % 2, 0) << name << ": a pair starts on an even frame, not " << index;
            expected[3] /= 2;
        }
        const Fields ltcFields{ltc.hours, ltc.minutes, ltc.seconds, ltc.frames};
        EXPECT_EQ(text(ltcFields, ltc.dropFrame), text(expected, run.sdiDrop[index])) << name << ", frame " << index;
    }
    // Together with the count checked above, this leaves room for at most one video frame or pair
    // without LTC: at most one may be missing from the decoded frames, and no two may share a
    // start.
    for (const auto& [index, times] : seen) EXPECT_EQ(times, 1) << name << ", frame " << index;
}

struct RateCase {
    const char* name;
    double rate;
    bool dropFrame;
};

constexpr RateCase kRates[] = {
    {"23.976", 24000.0 / 1001, false},    {"24", 24, false}, {"25", 25, false}, {"29.97 DF", 30000.0 / 1001, true},
    {"29.97 NDF", 30000.0 / 1001, false}, {"30", 30, false}, {"50", 50, false}, {"59.94 DF", 60000.0 / 1001, true},
    {"59.94 NDF", 60000.0 / 1001, false}, {"60", 60, false},
};

TEST(TimecodeOutputs, LtcInAProgrammeChannelEqualsTheSdiTimecodeAcrossMidnightAndMinutes) {
    for (const RateCase& r : kRates) {
        const int32_t nominal = int32_t(std::lround(r.rate));
        // Two seconds before midnight and two seconds before a minute that drops frame numbers.
        for (const TimecodeFields start : {TimecodeFields{23, 59, 58, 0}, TimecodeFields{0, 0, 58, 0}}) {
            const std::string name = std::string(r.name) + (start.hours == 23 ? " at midnight" : " at a minute");
            TimecodeOutputs outputs;
            outputs.setLTCOutputEnabled(true);
            const BuiltRun run = buildRun(outputs, clipAt(r.rate, start, r.dropFrame), 0, 4 * nominal);

            const Fields lastBefore{start.hours, start.minutes, 59, nominal - 1};
            const bool midnight = start.hours == 23;
            // Drop-frame counting skips the first frame numbers of every minute but each tenth.
            const Fields firstAfter{0, midnight ? 0 : 1, 0, !midnight && r.dropFrame ? nominal / 15 : 0};
            EXPECT_EQ(text(run.sdi[size_t(2 * nominal - 1)], r.dropFrame), text(lastBefore, r.dropFrame)) << name;
            // At 29.97 nominal is 30, so the boundary lies at index 60 of 120. There nominal / 15
            // gives the skipped labels, 2 at 30 and 4 at 60. Midnight opens minute 0, a tenth
            // minute, so nothing is skipped.
            EXPECT_EQ(text(run.sdi[size_t(2 * nominal)], r.dropFrame), text(firstAfter, r.dropFrame)) << name;
            expectLtcMatchesSdi(run, r.rate, name);
        }
    }
}

TEST(TimecodeOutputs, LtcStaysContinuousAcrossARestartedRun) {
    // A seek or a loop starts a new run; the wave carries on from where it stood.
    TimecodeOutputs outputs;
    outputs.setLTCOutputEnabled(true);
    const VideoFileInfo clip = clipAt(25, {10, 0, 0, 0}, false);
    const BuiltRun first = buildRun(outputs, clip, 0, 3);
    const BuiltRun second = buildRun(outputs, clip, 100, 3);
    // LTC changes polarity at the start of each bit, so the last sample of one frame and the first
    // of the next have opposite signs. The jump from frame 2 to frame 100 changes the digits but
    // must not break that.
    EXPECT_EQ(first.tap.samples().back() > 0, second.tap.samples().front() < 0);
}

orvelo_player* asHandle(VideoFilePlayer& player) { return reinterpret_cast<orvelo_player*>(&player); }

// What the player's frame builder writes into each programme channel for one frame.
std::vector<int32_t> channelPeaks(VideoFilePlayer& player, const IDeviceSink* device = nullptr) {
    // The parts belong to the player, so this builds with the settings last made through the API,
    // and no file is loaded or played.
    PlayerParts parts = player.parts();
    parts.slotBuilder.startRun(25);
    DecodedFrame slot;
    parts.slotBuilder.build(slot, {}, 0, 1, clipAt(25, {1, 0, 0, 0}, false), device, {});
    std::vector<int32_t> peaks(16, 0);
    const auto* samples = reinterpret_cast<const int32_t*>(slot.audio.data());
    // The samples are interleaved by 16, so i % 16 is the channel. Starting from 0, max sees the
    // positive half of the wave, and a silent channel stays 0.
    for (size_t i = 0; i < slot.audio.size() / sizeof(int32_t); ++i)
        peaks[i % 16] = std::max(peaks[i % 16], samples[i]);
    return peaks;
}

// The expectation covers all 16 channels, so a signal left in a second channel fails the
// comparison; onlyChannel(0, 0) stands for complete silence.
std::vector<int32_t> onlyChannel(int channel, int32_t peak) {
    std::vector<int32_t> peaks(16, 0);
    peaks[size_t(channel)] = peak;
    return peaks;
}

TEST(TimecodeOutputSetters, ClampChannelsAndLevels) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        int32_t channel;
        double db;
        int expectedChannel;
        int32_t expectedPeak;
    };
    // Channels are numbered from 1 in the API and from 0 in the peaks, so 9 lands at index 8, and
    // 0 and 20 are held to 1 and 16. Levels are held between -60 and 0 dB: -80 gives 10^(-60/20) =
    // 0.001 of 2147483647, cut to 2147483, and NaN ends at the same floor.
    const Case ltcCases[] = {
        {0, 3, 0, 2147483647},
        {20, -80, 15, 2147483},
        {9, nan, 8, 2147483},
        {16, 0, 15, 2147483647},
    };
    // XLR channels stop at 8, so 9 is held to index 7 here, where programme LTC accepts it.
    const Case xlrCases[] = {{9, -60, 7, 2147483}, {0, 6, 0, 2147483647}, {-5, 0, 0, 2147483647}};

    VideoFilePlayer player;
    EXPECT_EQ(channelPeaks(player), onlyChannel(0, 0)) << "LTC is off until asked for";
    player_set_ltc_output_enabled(asHandle(player), true);
    const std::vector<int32_t> defaults = channelPeaks(player);
    EXPECT_NEAR(defaults[15], 0.501187 * 2147483647.0, 200.0) << "channel 16 at -6 dB by default";
    for (const Case& c : ltcCases) {
        player_set_ltc_channel(asHandle(player), c.channel);
        player_set_ltc_level_db(asHandle(player), c.db);
        EXPECT_EQ(channelPeaks(player), onlyChannel(c.expectedChannel, c.expectedPeak))
            << "channel " << c.channel << " at " << c.db << " dB";
    }
    // Programme LTC goes off first so that a remaining peak can come from the XLR output alone.
    player_set_ltc_output_enabled(asHandle(player), false);

    test::RecordingSink breakout(test::RecordingSinkOptions{.analogBreakoutLTC = true});
    test::RecordingSink noBreakout;
    player_set_xlr_ltc_enabled(asHandle(player), true);
    EXPECT_EQ(channelPeaks(player, &noBreakout), onlyChannel(0, 0)) << "no breakout, no XLR LTC";
    EXPECT_EQ(channelPeaks(player), onlyChannel(0, 0)) << "no device, no XLR LTC";
    const std::vector<int32_t> xlrDefaults = channelPeaks(player, &breakout);
    EXPECT_NEAR(xlrDefaults[7], 0.316228 * 2147483647.0, 200.0) << "breakout channel 8 at -10 dB by default";
    for (const Case& c : xlrCases) {
        player_set_xlr_ltc_channel(asHandle(player), c.channel);
        player_set_xlr_ltc_level_db(asHandle(player), c.db);
        EXPECT_EQ(channelPeaks(player, &breakout), onlyChannel(c.expectedChannel, c.expectedPeak))
            << "XLR channel " << c.channel << " at " << c.db << " dB";
    }
}

TEST(TimecodeOutputSetters, SelectEachOutputsSource) {
    // Clip start 01:00:00:00; frame 0 shows 01:00:00:00 on its own timecode and
    // 00:00:00:00 counted from zero.
    VideoFilePlayer player;
    orvelo_player* handle = asHandle(player);
    test::RecordingSink breakout(test::RecordingSinkOptions{.analogBreakoutLTC = true});
    player_set_ltc_output_enabled(handle, true);
    player_set_xlr_ltc_enabled(handle, true);
    player_set_ltc_channel(handle, 16);
    player_set_xlr_ltc_channel(handle, 1);
    // Within each pair the modes are opposite, SDI against BNC and programme against XLR, so a
    // setter that reached its neighbour would show. True counts from zero.
    player_set_sdi_timecode_absolute_mode(handle, true);
    player_set_analog_ltc_absolute_mode(handle, false);
    player_set_ltc_absolute_mode(handle, true);
    player_set_xlr_ltc_absolute_mode(handle, false);

    PlayerParts parts = player.parts();
    parts.slotBuilder.startRun(25);
    test::LtcChannelTap programme(15);
    test::LtcChannelTap xlr(0);
    DecodedFrame first;
    for (int64_t frame = 0; frame < 4; ++frame) {
        DecodedFrame slot;
        parts.slotBuilder.build(slot, {}, frame, 1, clipAt(25, {1, 0, 0, 0}, false), &breakout, {});
        programme.append(slot.audio.data(), slot.audio.size());
        xlr.append(slot.audio.data(), slot.audio.size());
        // Moving the slot has to wait until both taps have read its audio.
        if (frame == 0) first = std::move(slot);
    }
    EXPECT_EQ(text(first.sdiTimecode, false), "00:00:00:00");
    EXPECT_EQ(text(first.analogLtcTimecode, false), "01:00:00:00");
    const auto hoursOf = [](const test::LtcChannelTap& tap) {
        // 1920 is 48000 / 25. The -1 below matches neither expected hour, so a channel with no
        // readable LTC fails.
        const std::vector<test::DecodedLtcFrame> decoded = tap.decode(1920);
        return decoded.empty() ? -1 : decoded.back().hours;
    };
    EXPECT_EQ(hoursOf(programme), 0);
    EXPECT_EQ(hoursOf(xlr), 1);
}

}  // namespace
}  // namespace orvelo::engine
