// The "Audio" page's rules as tables: the monitor device's channel count, the rate texts,
// the delay's rounding and steps, the SDI lanes' captions and marks, the Reset buttons,
// the two pickers' choices and the one-write change of a channel map.

#include "settings/AppSettings.h"
#include "settings/ChannelMaps.h"
#include "settingsui/AudioSettingsRules.h"
#include "settingsui/TypedNumber.h"

#include "../../settings/SettingsTestStore.h"

#include <QLocale>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvelo {
namespace {

// The third device reports zero channels to reach the lower bound of the count. The picker test
// uses the first two alone.
const QList<AudioDevice> kDevices = {
    {QStringLiteral("pulse:Null Output"), QStringLiteral("Null Output"), 2},
    {QStringLiteral("alsa:MADI"), QStringLiteral("MADI interface"), 24},
    {QStringLiteral("alsa:Odd"), QStringLiteral("Reports no channels"), 0},
};

// Two different fallbacks meet here: a device that is not found, or no device chosen, counts as
// two channels, while one that is found keeps its own count but never less than one, so 0 becomes
// 1.
TEST(AudioSettingsRules, MonitorDeviceChannels) {
    const struct {
        const char* uid;
        QList<AudioDevice> devices;
        int channels;
    } cases[] = {
        {"", kDevices, 2},                   // the system default, whatever it has
        {"", {}, 2},                         // no device list
        {"pulse:Null Output", kDevices, 2},  //
        {"alsa:MADI", kDevices, 24},         // more than the grid shows
        {"alsa:Odd", kDevices, 1},           // at least one
        {"alsa:Unplugged", kDevices, 2},     // not listed
        {"alsa:madi", kDevices, 2},          // the identifier matches exactly
        {"pulse:Null Output", {}, 2},        // the list could not be read
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uid);
        EXPECT_EQ(monitorDeviceChannels(QString::fromLatin1(c.uid), c.devices), c.channels);
    }
}

// One decimal at most, dropped when it is zero: 48000 gives "48 kHz". 22050 is 22.05 kHz and
// rounds to "22.1 kHz", so that label is not exact.
TEST(AudioSettingsRules, RateLabel) {
    const struct {
        double rate;
        const char* text;
    } cases[] = {
        {44100, "44.1 kHz"},   {48000, "48 kHz"},   {88200, "88.2 kHz"}, {96000, "96 kHz"},
        {176400, "176.4 kHz"}, {192000, "192 kHz"}, {32000, "32 kHz"},   {22050, "22.1 kHz"},
    };
    // Never the locale's decimal comma.
    const QLocale saved;
    // German writes 44,1 with a comma, so a label formatted through the default locale would fail
    // here.
    QLocale::setDefault(QLocale(QLocale::German));
    for (const auto& c : cases) EXPECT_EQ(rateLabel(c.rate), QString::fromLatin1(c.text)) << c.rate;
    // The default locale is shared by the whole process, so it is put back for the tests that run
    // later.
    QLocale::setDefault(saved);
}

// Halves move away from zero on both sides, 12.5 to 13 and -12.5 to -13, and the result is held
// within -500 to 500: -500.5 would round to -501 and is stored as -500.
TEST(AudioSettingsRules, CommittedDelayRoundsHalvesAwayFromZeroAndHoldsTheRange) {
    const struct {
        double typed;
        double stored;
    } cases[] = {
        {123.6, 124}, {123.4, 123}, {12.5, 13},   {-12.5, -13},   {0.5, 1},     {-0.5, -1}, {0.49, 0},
        {-800, -500}, {800, 500},   {500.4, 500}, {-500.5, -500}, {499.5, 500}, {0, 0},     {-0.0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(committedDelayMs(c.typed), c.stored) << c.typed;
    // Needs its own check because -0.0 == 0 is true, so the table above cannot tell them apart.
    // Plain rounding of -0.4 gives -0.0, which would print with a minus sign.
    EXPECT_FALSE(std::signbit(committedDelayMs(-0.4))) << "shown as 0, not -0";
}

// The position is divided by five, rounded and multiplied back: 7 / 5 = 1.4 gives 5, and 7.5 / 5 =
// 1.5 gives 10. For -3 the quotient -0.6 rounds to -1, hence -5.
TEST(AudioSettingsRules, TheSliderMovesInStepsOfFiveMilliseconds) {
    const struct {
        double position;
        double stored;
    } cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 5}, {7, 5}, {7.5, 10}, {-3, -5}, {-2, 0}, {-498, -500}, {500, 500}};
    for (const auto& c : cases) {
        EXPECT_EQ(sliderDelayMs(c.position), c.stored) << c.position;
        // fmod keeps the sign of its first argument, so a negative multiple yields -0.0, which
        // still equals 0.
        EXPECT_EQ(std::fmod(sliderDelayMs(c.position), kDelaySliderStepMs), 0) << c.position;
    }
}

// No value means the text is not a number as a whole: a unit after the digits spoils it, while
// spaces around it do not. "inf" and "nan" are refused too, although many number parsers accept
// them.
TEST(AudioSettingsRules, ParseDelayText) {
    const QLocale saved;
    const struct {
        QLocale::Language language;
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {QLocale::English, "123.6", 123.6},
        {QLocale::English, " -800 ", -800},
        {QLocale::English, "+80", 80},
        {QLocale::English, "1,000", std::nullopt},  // no grouping in a delay
        {QLocale::English, "", std::nullopt},
        {QLocale::English, "ms", std::nullopt},
        {QLocale::English, "12ms", std::nullopt},
        {QLocale::English, "inf", std::nullopt},
        {QLocale::English, "nan", std::nullopt},
        {QLocale::German, "123,6", 123.6},
        {QLocale::German, "-12,5", -12.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The parser gets only the text and takes the decimal sign from the default locale, so
        // each row sets its own before calling it.
        QLocale::setDefault(QLocale(c.language));
        EXPECT_EQ(parseTypedNumber(QString::fromUtf8(c.text)), c.value);
    }
    QLocale::setDefault(saved);
}

// Lanes count from zero and captions from one. The rows for lanes 7 and 8 sit on the edge of the
// breakout's eight: "SDI+XLR 8" is followed by "SDI 9".
TEST(AudioSettingsRules, LaneLabel) {
    const struct {
        int lane;
        bool breakout;
        const char* text;
    } cases[] = {
        {0, true, "SDI+XLR 1"}, {2, true, "SDI+XLR 3"}, {7, true, "SDI+XLR 8"}, {8, true, "SDI 9"},
        {15, true, "SDI 16"},   {0, false, "SDI 1"},    {7, false, "SDI 8"},    {15, false, "SDI 16"},
    };
    for (const auto& c : cases) EXPECT_EQ(laneLabel(c.lane, c.breakout), QString::fromLatin1(c.text)) << c.lane;
}

// Either rule is enough for a mark. The SDI rule needs its LTC on and the lane to match; the
// breakout rule needs the same and a breakout present as well.
TEST(AudioSettingsRules, LaneTCBadgeTriesTheSDILtcFirstThenTheBreakout) {
    const std::optional<QString> tc = QStringLiteral("TC");
    const struct {
        const char* name;
        int lane;
        // The values in the rows are, in order: SDI LTC on, its channel, breakout LTC on, its
        // channel, breakout present. Channels count from one, so lane 15 matches channel 16.
        LtcLanes ltc;
        std::optional<QString> mark;
    } cases[] = {
        {"SDI LTC on lane 16", 15, {true, 16, false, 8, true}, tc},
        {"SDI LTC off", 15, {false, 16, false, 8, true}, std::nullopt},
        {"another lane than the SDI LTC's", 14, {true, 16, false, 8, true}, std::nullopt},
        {"breakout LTC on lane 3 with a breakout", 2, {false, 16, true, 3, true}, tc},
        {"breakout LTC on lane 3 without one", 2, {false, 16, true, 3, false}, std::nullopt},
        {"breakout LTC off", 2, {false, 16, false, 3, true}, std::nullopt},
        {"lane 4 beside the breakout's 3", 3, {false, 16, true, 3, true}, std::nullopt},
        {"both on the same lane, no breakout: the SDI rule wins", 10, {true, 11, true, 11, false}, tc},
        {"neither on", 0, {false, 1, false, 1, true}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing optionals keeps "no mark" apart from a mark with an empty text.
        EXPECT_EQ(laneTCBadge(c.lane, c.ltc), c.mark);
    }
}

// A map may be shorter than the grid. Index 3 of a three-entry map gives -1, the same as a lane
// stored as silent, so callers need no bounds check of their own.
TEST(AudioSettingsRules, LaneSourceIsSilencePastTheMapsEnd) {
    const ChannelMap map = {3, -1, 15};
    EXPECT_EQ(laneSource(map, 0), 3);
    EXPECT_EQ(laneSource(map, 1), -1);
    EXPECT_EQ(laneSource(map, 2), 15);
    EXPECT_EQ(laneSource(map, 3), -1);
    EXPECT_EQ(laneSource({}, 0), -1);
}

// Both buttons need a map that differs from the default, and one changed entry is enough. The
// second condition is not the same: the monitor's is its audio switch, the SDI's is whether the
// device supports the audio at all.
TEST(AudioSettingsRules, ResetEnablement) {
    ChannelMap changedMonitor = channel_maps::defaultMonitor();
    changedMonitor[1] = 2;
    ChannelMap changedSDI = channel_maps::defaultSDI();
    changedSDI[0] = -1;
    const struct {
        const char* name;
        bool monitorOn;
        ChannelMap monitorMap;
        bool monitorReset;
    } monitorCases[] = {
        {"default map", true, channel_maps::defaultMonitor(), false},
        {"changed map", true, changedMonitor, true},
        {"changed map, monitor off", false, changedMonitor, false},
        {"the SDI default is not the monitor's", true, channel_maps::defaultSDI(), true},
    };
    for (const auto& c : monitorCases)
        EXPECT_EQ(monitorResetEnabled(c.monitorMap, c.monitorOn), c.monitorReset) << c.name;
    const struct {
        const char* name;
        bool supported;
        ChannelMap sdiMap;
        bool sdiReset;
    } sdiCases[] = {
        {"default map", true, channel_maps::defaultSDI(), false},
        {"changed map", true, changedSDI, true},
        {"changed map on an external display", false, changedSDI, false},
        {"the earlier builds' default", true, channel_maps::legacySDI(), true},
    };
    for (const auto& c : sdiCases) EXPECT_EQ(sdiResetEnabled(c.sdiMap, c.supported), c.sdiReset) << c.name;
}

// Builds the expected rows from label and stored value. The order is part of the comparison, since
// the tests compare whole vectors.
std::vector<PickerEntry> entries(std::initializer_list<std::pair<const char*, QVariant>> list) {
    std::vector<PickerEntry> result;
    for (const auto& [label, value] : list) result.push_back({QString::fromUtf8(label), value});
    return result;
}

// "System default" leads with an empty identifier. A stored identifier missing from the list gets
// an extra row at the end, so the picker can still show it as chosen; an empty one gets none, even
// when no devices are listed.
TEST(AudioSettingsRules, OutputDevicePickerEntries) {
    const QList<AudioDevice> two = {kDevices[0], kDevices[1]};
    const struct {
        const char* name;
        QList<AudioDevice> devices;
        const char* stored;
        std::vector<PickerEntry> entries;
    } cases[] = {
        {"system default", two, "",
         entries({{"System default", QString()},
                  {"Null Output", QStringLiteral("pulse:Null Output")},
                  {"MADI interface", QStringLiteral("alsa:MADI")}})},
        {"a listed device", two, "alsa:MADI",
         entries({{"System default", QString()},
                  {"Null Output", QStringLiteral("pulse:Null Output")},
                  {"MADI interface", QStringLiteral("alsa:MADI")}})},
        {"a device not listed", two, "alsa:Unplugged",
         entries({{"System default", QString()},
                  {"Null Output", QStringLiteral("pulse:Null Output")},
                  {"MADI interface", QStringLiteral("alsa:MADI")},
                  {"(disconnected device)", QStringLiteral("alsa:Unplugged")}})},
        {"no list, a stored device",
         {},
         "alsa:MADI",
         entries({{"System default", QString()}, {"(disconnected device)", QStringLiteral("alsa:MADI")}})},
        {"no list, the default", {}, "", entries({{"System default", QString()}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outputDevicePickerEntries(c.devices, QString::fromLatin1(c.stored)), c.entries);
    }
}

// Zero stands for "Auto". A stored rate adds a row only if it is positive and not offered: 32000
// does, while 48000 and -1 leave the three usual rows.
TEST(AudioSettingsRules, SampleRatePickerEntries) {
    const QList<double> rates = {44100, 48000};
    const struct {
        const char* name;
        QList<double> rates;
        double stored;
        std::vector<PickerEntry> entries;
    } cases[] = {
        {"auto", rates, 0, entries({{"Auto (leave device as-is)", 0.0}, {"44.1 kHz", 44100.0}, {"48 kHz", 48000.0}})},
        {"an offered rate", rates, 48000,
         entries({{"Auto (leave device as-is)", 0.0}, {"44.1 kHz", 44100.0}, {"48 kHz", 48000.0}})},
        {"a rate the device lacks", rates, 32000,
         entries({{"Auto (leave device as-is)", 0.0},
                  {"44.1 kHz", 44100.0},
                  {"48 kHz", 48000.0},
                  {"32 kHz  (unsupported)", 32000.0}})},
        {"a negative rate is no rate", rates, -1,
         entries({{"Auto (leave device as-is)", 0.0}, {"44.1 kHz", 44100.0}, {"48 kHz", 48000.0}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sampleRatePickerEntries(c.rates, c.stored), c.entries);
    }
}

// Checks the stored list as well as the setting's value. An index outside the map must change
// nothing and write nothing: {0, 1} with index 5 stays two entries long and is not padded.
TEST(AudioSettingsRules, SetWritesTheWholeMapOnceAndNothingPastItsEnd) {
    test::SettingsTestStore store;
    AppSettings settings(store.store());
    const struct {
        const char* name;
        ChannelMap before;
        int index;
        qint64 value;
        ChannelMap after;
        // Expected change signals. Writing the value an entry already has still counts as one
        // write; only an index out of range gives none.
        int writes;
    } cases[] = {
        {"clip channel 3 on Out 2",
         channel_maps::defaultMonitor(),
         1,
         2,
         {0, 2, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
         1},
        {"silence on Out 2",
         channel_maps::defaultMonitor(),
         1,
         -1,
         {0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
         1},
        {"the value it has, written again", channel_maps::defaultMonitor(), 0, 0, channel_maps::defaultMonitor(), 1},
        {"the last lane",
         channel_maps::defaultMonitor(),
         15,
         15,
         {0, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 15},
         1},
        {"past a short map's end", {0, 1}, 5, 3, {0, 1}, 0},
        {"a negative index", channel_maps::defaultMonitor(), -1, 3, channel_maps::defaultMonitor(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.monitorChannelMap.set(c.before);
        // Created after the map is put in place, so that preparing the case is not counted as a
        // write.
        const QSignalSpy writes(&settings.monitorChannelMap, &SettingBase::changed);
        set(settings.monitorChannelMap, c.index, c.value);
        EXPECT_EQ(writes.count(), c.writes);
        EXPECT_EQ(settings.monitorChannelMap.value(), c.after);
        // Reads the store directly. If nothing were stored under the key, the empty list would
        // have size 0 and the check would fail.
        EXPECT_EQ(store.store().arrayValue(settings.monitorChannelMap.key()).value_or(QVariantList()).size(),
                  c.after.size())
            << "the store holds every entry";
    }
}

}  // namespace
}  // namespace orvelo
