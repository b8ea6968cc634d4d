// The meters' rules against the texts and limits they are given: the dB-to-height map and
// its inverse, the bar's floor, the twenty segments, the timecode channels and every help text.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "mainwindow/TimecodeAudioChannels.h"
#include "mainwindow/column/AudioMeterGeometry.h"
#include "mainwindow/column/AudioMeterRules.h"
#include "settings/AppSettings.h"

#include "../../settings/SettingsTestStore.h"

namespace orvelo {
namespace {

// The map is piecewise linear through −40 dB at 0, −12 dB at 0.35, −6 dB at 0.675 and 0 dB at 1.
// So −26 dB, halfway between −40 and −12, lands on 0.175.
TEST(AudioMeterRules, DecibelsMapToHeightAndBack) {
    const struct {
        double dB;
        double fraction;
    } table[] = {
        {-60, 0}, {-40, 0}, {-26, 0.175}, {-12, 0.35}, {-6, 0.675}, {0, 1}, {6, 1},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.dB);
        EXPECT_NEAR(meterFraction(c.dB), c.fraction, 1e-12);
        // Outside −40 to 0 dB the map is clamped and has no inverse: −60 dB gives 0, and 0 reads
        // back as −40.
        if (c.dB >= -40 && c.dB <= 0) {
            EXPECT_NEAR(dBAt(c.fraction), c.dB, 1e-9);
        }
    }
    EXPECT_DOUBLE_EQ(dBAt(-0.5), -40);
    EXPECT_DOUBLE_EQ(dBAt(1.5), 0);
}

// Levels are amplitudes, so 0.1 is 20 * log10(0.1) = −20 dB. A level of 0.01 would be exactly −40
// dB but still reads as the −41 floor, as does NaN, while 4.0, about +12 dB, is capped at 0.
TEST(AudioMeterRules, LevelsReadAsBarDecibels) {
    const struct {
        double level;
        double dB;
    } table[] = {
        {0, -41},
        {0.005, -41},
        {0.01, -41},
        {0.1, -20},
        {0.5, 20 * std::log10(0.5)},
        {1.0, 0},
        {4.0, 0},
        {std::numeric_limits<double>::quiet_NaN(), -41},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.level);
        EXPECT_NEAR(meterDB(c.level), c.dB, 1e-9);
    }
    EXPECT_GT(meterDB(0.0101), -41);
}

// Counts the lit segments without checking which they are; the bool from segmentLit() adds as 0 or
// 1.
int litCount(double level, bool muted) {
    int lit = 0;
    for (int segment = 0; segment < kMeterSegmentCount; ++segment) lit += segmentLit(segment, meterDB(level), muted);
    return lit;
}

TEST(AudioMeterRules, SegmentsLightFromTheFloorUp) {
    EXPECT_EQ(litCount(0.0, false), 0);
    EXPECT_EQ(litCount(0.01, false), 0);
    EXPECT_EQ(litCount(0.0101, false), 1) << "just above the floor lights segment 0 (−40 dB)";
    EXPECT_EQ(litCount(1.0, false), 20);
    EXPECT_EQ(litCount(2.0, false), 20);
    EXPECT_EQ(litCount(1.0, true), 0) << "a muted channel lights nothing";
    // Segment 7 starts at 7 / 20 = 0.35 of the height, which is where −12 dB maps, so segments 0
    // to 7 make eight. The level is taken at −11.99 dB so that rounding in pow and log10 can't
    // push it under that edge.
    EXPECT_EQ(litCount(std::pow(10.0, -11.99 / 20.0), false), 8) << "−12 dB reaches the foot of segment 7";
}

// The split is nine green, seven yellow and four red segments, counted from the bottom.
TEST(AudioMeterRules, SegmentColoursRunGreenYellowRed) {
    for (int segment = 0; segment < kMeterSegmentCount; ++segment) {
        SCOPED_TRACE(segment);
        const SegmentTone expected = segment <= 8    ? SegmentTone::green
                                     : segment <= 15 ? SegmentTone::yellow
                                                     : SegmentTone::red;
        EXPECT_EQ(segmentTone(segment), expected);
    }
}

TEST(AudioMeterRules, SegmentsStackWithOnePointGaps) {
    // 123 less 4 for the two end margins and 19 for the gaps leaves 100, so each segment is 5
    // high. Segment 0 then spans 116 to 121, segment 1 ends at 115 and segment 19 starts at 2.
    const double h = 123;
    const double s = (h - 4 - 19) / 20;
    const QRectF bottom = AudioMeterGeometry::segmentRect(0, 10, h);
    EXPECT_DOUBLE_EQ(bottom.bottom(), h - 2);
    EXPECT_DOUBLE_EQ(bottom.height(), s);
    EXPECT_DOUBLE_EQ(bottom.left(), 2);
    EXPECT_DOUBLE_EQ(bottom.width(), 6);
    const QRectF top = AudioMeterGeometry::segmentRect(19, 10, h);
    EXPECT_NEAR(top.top(), 2, 1e-9);
    EXPECT_NEAR(AudioMeterGeometry::segmentRect(1, 10, h).bottom(), bottom.top() - 1, 1e-9);
}

// Only the scale column grows with the interface scale, from 26 to 32.5; the bars share what is
// left of the 400. At scale 1 that is 400 − 30 − 15 gaps of 2 = 340, or 21.25 for each of sixteen
// bars.
TEST(AudioMeterRules, ScaleAndBarsShareTheirHeightAndTheWidth) {
    for (const double scale : {1.0, 1.25}) {
        SCOPED_TRACE(scale);
        const AudioMeterGeometry geometry(400, 150, scale, 12);
        EXPECT_DOUBLE_EQ(geometry.scaleColumnWidth(), 26 * scale);
        EXPECT_DOUBLE_EQ(geometry.barHeight(), 150 - 5 - 2 - 12);
        EXPECT_EQ(geometry.scaleArea().top(), geometry.barRect(9).top());
        EXPECT_DOUBLE_EQ(geometry.numberRect(3).top(), geometry.barRect(3).bottom() + 2);
        EXPECT_DOUBLE_EQ(geometry.barRect(0).left(), 26 * scale + 4);
        EXPECT_NEAR(geometry.barRect(15).right(), 400, 1e-9);
        EXPECT_NEAR(geometry.barRect(1).left() - geometry.barRect(0).right(), 2, 1e-9);
        EXPECT_EQ(geometry.channelAt(geometry.barRect(7).center()), 7);
        EXPECT_EQ(geometry.channelAt(QPointF(1, 1)), -1);
        EXPECT_EQ(geometry.channelAt(geometry.numberRect(7).center()), -1) << "the number is no switch";
        EXPECT_EQ(geometry.meterAt(geometry.numberRect(7).center()), 7) << "but it shows the help text";
        // A mark sits at (1 − fraction) * barHeight − 5: −12 dB has the fraction 0.35, and with a
        // bar height of 131 its offset is 80.15.
        EXPECT_DOUBLE_EQ(geometry.markOffset(-12), 0.65 * geometry.barHeight() - 5);
        EXPECT_DOUBLE_EQ(geometry.markOffset(0), -5);
    }
}

// The store must stay declared above the settings, which are built on it and have to be destroyed
// before it.
struct TimecodeWorld {
    test::SettingsTestStore store;
    AppSettings settings{store.store()};
    void set(bool sdi, qint64 sdiChannel, bool xlr, qint64 xlrChannel) {
        settings.outputLTC.set(sdi);
        settings.ltcChannel.set(sdiChannel);
        settings.xlrLtcEnabled.set(xlr);
        settings.xlrLtcChannel.set(xlrChannel);
    }
};

// Settings count channels from 1 and the result from 0, so 16 becomes 15. The channel of an output
// that is switched off is ignored, and two outputs on the same channel give one entry.
TEST(AudioMeterRules, TimecodeChannelsComeFromBothOutputs) {
    TimecodeWorld world;
    const struct {
        bool sdi;
        qint64 sdiChannel;
        bool xlr;
        qint64 xlrChannel;
        QSet<int> channels;
    } table[] = {
        {false, 16, false, 8, {}},    {true, 16, false, 8, {15}}, {false, 16, true, 8, {7}},
        {true, 16, true, 8, {15, 7}}, {true, 8, true, 8, {7}},
    };
    for (const auto& c : table) {
        world.set(c.sdi, c.sdiChannel, c.xlr, c.xlrChannel);
        EXPECT_EQ(timecodeAudioChannels(world.settings), c.channels);
    }
    world.set(true, 16, true, 16);
    const TimecodeChannelUse both = timecodeChannelUse(world.settings, 15);
    EXPECT_TRUE(both.sdi && both.xlr);
    EXPECT_EQ(ltcChannelLabel(both), "SDI + XLR TC");
    EXPECT_EQ(ltcChannelLabel({true, false}), "SDI TC");
    EXPECT_EQ(ltcChannelLabel({false, true}), "XLR TC");
    EXPECT_FALSE(timecodeChannelUse(world.settings, 14).any());
}

// Timecode wording wins over mute and level. Levels up to 0.0001 read as silent, yet 0.005 is
// given as −46.0 dBFS although the bar's own decibels stop at −41, so the text can't be built from
// meterDB().
TEST(AudioMeterRules, HelpTextsSayWhatEachBarCarries) {
    const struct {
        int ch;
        bool sdi;
        bool xlr;
        bool muted;
        double level;
        const char* text;
    } table[] = {
        {15, true, true, true, 0.5, "Channel 16: carries SMPTE LTC on both SDI HANC and XLR breakout outputs."},
        {15, true, false, true, 0.5, "Channel 16: SDI LTC (SMPTE TC on SDI HANC channel 16) — not program audio."},
        {7, false, true, false, 0, "Channel 8: XLR LTC (SMPTE TC on analog breakout channel 8) — not program audio."},
        {0, false, false, true, 0.5, "Channel 1: muted — click to unmute"},
        {1, false, false, false, 0.00005, "Channel 2: silent — click to mute"},
        {1, false, false, false, 0.0001, "Channel 2: silent — click to mute"},
        {2, false, false, false, 0.005, "Channel 3: -46.0 dBFS — click to mute"},
        {3, false, false, false, 1.0, "Channel 4: 0.0 dBFS — click to mute"},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ltcChannelHelp(c.ch, c.sdi, c.xlr, c.muted, c.level), QString::fromUtf8(c.text));
    }
}

}  // namespace
}  // namespace orvelo
