// The metrics bar's and the timecode indicator's rules against their texts and limits: the
// four readout states and the health dot, the two gauges' fills and colours, the dropped
// warning's threshold, the route counts, row labels, badges and the Settings place each
// row opens, and the lower panel's sizes.

#include <gtest/gtest.h>

#include "../../settings/SettingsTestStore.h"
#include "mainwindow/column/PlaybackMetricsRules.h"
#include "mainwindow/column/PreviewColumnLayout.h"
#include "mainwindow/column/TimecodeOutputRoutes.h"
#include "player/PlaybackState.h"
#include "player/VideoPlayer.h"
#include "settings/AppSettings.h"

namespace orvelo {
namespace {

// Checks how playback state, device counters and settings become the metrics bar's readout and
// gauges, the timecode route rows and the lower panel's sizes. The readout goes through two steps,
// metricsInputs gathering the raw values and fpsReadout turning them into a state, texts and a
// tone. The route tests share a fixture with a settings store and a set of device flags: they
// change either one, then compute the states afresh, as the results are plain values that do not
// follow later changes. Expected texts are spelled out, so rewording a rule means editing them
// here too.
PlaybackState playing() {
    PlaybackState state;
    state.isPlaying = true;
    return state;
}

TEST(FpsReadout, FourStatesInOrder) {
    // Both isPlaying and isPaused are set, so the paused row proves that a pause outranks the
    // playing flag even with a good device rate of 25.
    PlaybackState paused = playing();
    paused.isPaused = true;
    struct Case {
        const char* name;
        bool loaded;
        PlaybackState playback;
        double deviceFPS;
        double smoothness;
        double native;
        AJAOutputMode mode;
        FpsReadoutState state;
        Tone dot;
        double dotOpacity;
        QString main;
        // The trailing underscore keeps this text apart from the numeric native rate above.
        QString native_;
        QString help;
    };
    const QString warming =
        QStringLiteral("Warming up — showing target output rate until the device sampler stabilises (~2 s).");
    // The order matters: the idle row has a playing state and a device rate of 25, yet not being
    // loaded decides first. A device rate of 1.0 is not taken as a measurement. With a fixed
    // output the target 59.94 stands in for it, and with followSource and a native rate of 0 there
    // is no target, so the state is unknown. Once live, the smoothness picks the dot: 0.54 gives
    // red, 0.6 yellow and 0.85 green. A native rate of 0 leaves its text empty.
    const Case cases[] = {
        {"idle", false, playing(), 25, 1, 25, AJAOutputMode::followSource, FpsReadoutState::idle, Tone::secondary, 0.4,
         "Idle — no clip loaded", "", ""},
        {"paused", true, paused, 25, 1, 25, AJAOutputMode::followSource, FpsReadoutState::unknown, Tone::secondary, 0.4,
         "— fps", "(native 25.00)", ""},
        {"no rate yet, no target", true, playing(), 1.0, 1, 0, AJAOutputMode::followSource, FpsReadoutState::unknown,
         Tone::secondary, 0.4, "— fps", "", ""},
        {"warming to the fixed rate", true, playing(), 1.0, 1, 25, AJAOutputMode::fixed, FpsReadoutState::warmingUp,
         Tone::green, 1, "59.94 fps", "(native 25.00)", warming},
        {"live, fair", true, playing(), 24.98, 0.6, 25, AJAOutputMode::followSource, FpsReadoutState::live,
         Tone::yellow, 1, "24.98 fps", "(native 25.00)", "Measured at the AJA SDI emit path. Smoothness: 60%."},
        {"live, healthy", true, playing(), 25, 0.85, 25, AJAOutputMode::followSource, FpsReadoutState::live,
         Tone::green, 1, "25.00 fps", "(native 25.00)", "Measured at the AJA SDI emit path. Smoothness: 85%."},
        {"live, poor", true, playing(), 23.1, 0.54, 0, AJAOutputMode::followSource, FpsReadoutState::live, Tone::red, 1,
         "23.10 fps", "", "Measured at the AJA SDI emit path. Smoothness: 54%."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixed format is the same for every row, but it shows only in the row whose mode is
        // fixed; the others take their target from the native rate.
        const MetricsInputs inputs =
            metricsInputs(c.loaded, c.playback, c.deviceFPS, c.native, c.mode, AJAOutputFormat::uhd2160p5994);
        const FpsReadout readout = fpsReadout(inputs, c.deviceFPS, c.smoothness);
        EXPECT_EQ(readout.state, c.state);
        EXPECT_EQ(readout.dotTone, c.dot);
        EXPECT_DOUBLE_EQ(readout.dotOpacity, c.dotOpacity);
        EXPECT_EQ(readout.mainText, c.main);
        EXPECT_EQ(readout.nativeText, c.native_);
        EXPECT_EQ(readout.help, c.help);
    }
}

TEST(BufferGauges, FillsColoursAndCountTexts) {
    struct Case {
        const char* name;
        BufferGauge gauge;
        double fill;
        Tone tone;
        QString count;
        QString dropped;
    };
    // The two gauges colour in opposite directions. RAM warns when low: 1/6 is about 0.17 and
    // yellow, while 2/10 is exactly 0.2 and already green. The device ring warns when full: 9/10
    // is yellow and 1.0 red. A capacity of 0 is raised to 1, giving 0/1 instead of a division by
    // zero. With 12 of 8 the fill stops at 1.0 while the text keeps the real 12/8.
    const Case cases[] = {
        {"empty RAM ring of no size", ramBufferGauge(0, 0), 0, Tone::yellow, "0/1", ""},
        {"RAM below a fifth", ramBufferGauge(1, 6), 1.0 / 6, Tone::yellow, "1/6", ""},
        {"RAM at a fifth", ramBufferGauge(2, 10), 0.2, Tone::green, "2/10", ""},
        {"device comfortable", deviceBufferGauge(4, 8, 2), 0.5, Tone::green, "4/8", ""},
        {"device nine tenths", deviceBufferGauge(9, 10, 3), 0.9, Tone::yellow, "9/10", "⚠ 3 dropped"},
        {"device over its size", deviceBufferGauge(12, 8, 0), 1.0, Tone::red, "12/8", ""},
        {"device ring of one", deviceBufferGauge(1, 1, 0), 1.0, Tone::red, "1/1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(c.gauge.fill, c.fill);
        EXPECT_EQ(c.gauge.fillTone, c.tone);
        EXPECT_EQ(c.gauge.countText, c.count);
        // The dropped text is empty for a count of zero and is expected only on the device gauge.
        EXPECT_EQ(c.gauge.droppedText, c.dropped);
    }
    EXPECT_EQ(ramBufferGauge(0, 0).label, QStringLiteral("RAM buffer"));
    // Only the closing sentence of each help text is fixed here; its beginning may change without
    // failing this test.
    EXPECT_TRUE(ramBufferGauge(0, 0).help.endsWith(QStringLiteral("Configure depth in Settings → Playback.")));
    EXPECT_EQ(deviceBufferGauge(0, 8, 0).label, QStringLiteral("Device buffer"));
    EXPECT_TRUE(deviceBufferGauge(0, 8, 0).help.endsWith(
        QStringLiteral("\"Dropped\" counts underruns where the host didn't deliver in time.")));
}

TEST(MetricsGauges, DeviceRingOrDroppedWarningOnlyWhileLoaded) {
    DeviceMetrics display;  // an external display: no device ring
    display.ramBufferLevel = 3;
    display.ramBufferCapacity = 6;
    display.framesDropped = 2;
    // Compared with a default-constructed value, so this fails if any gauge or warning appears
    // before a clip is loaded, even though the RAM counters are filled in.
    EXPECT_EQ(metricsGauges(false, display), MetricsGauges{}) << "nothing while not loaded";
    MetricsGauges shown = metricsGauges(true, display);
    EXPECT_TRUE(shown.ram.has_value());
    EXPECT_FALSE(shown.device.has_value());
    EXPECT_FALSE(shown.droppedWarning.has_value()) << "two dropped frames are not yet shown";

    // Three is the first count that raises the warning; two, just above, stays silent.
    display.framesDropped = 3;
    shown = metricsGauges(true, display);
    // An ASSERT, because the next lines dereference the optional.
    ASSERT_TRUE(shown.droppedWarning.has_value());
    EXPECT_EQ(shown.droppedWarning->text, QStringLiteral("⚠ 3 dropped"));
    EXPECT_EQ(shown.droppedWarning->help,
              QStringLiteral("Frames that missed their refresh slot on the external display — the machine can't keep "
                             "up (close other apps, or lower the clip resolution)."));

    // The copy keeps the three dropped frames, so the ring capacity is the only difference from
    // the display. A capacity of 1 is enough to count as a card and move the dropped count from
    // the warning into the gauge.
    DeviceMetrics card = display;
    card.deviceBufferCapacity = 1;
    shown = metricsGauges(true, card);
    ASSERT_TRUE(shown.device.has_value());
    EXPECT_FALSE(shown.droppedWarning.has_value()) << "the device gauge carries the dropped count itself";
    EXPECT_EQ(shown.device->droppedText, QStringLiteral("⚠ 3 dropped"));
}

class TimecodeRoutes : public testing::Test {
protected:
    test::SettingsTestStore store;
    // The settings are built on the store above, so the store must stay declared first: members
    // are constructed in declaration order and destroyed in reverse.
    AppSettings settings{store.store()};
    SettingsNavigation caps;
};

TEST_F(TimecodeRoutes, CountsFollowTheDeviceFlagsAndTheSettings) {
    // Before the first device poll every route counts as available.
    EXPECT_EQ(tcOutputsIndicatorText(tcOutputStates(caps, settings)), QStringLiteral("TC 2/5"));
    EXPECT_EQ(tcOutputsIndicatorHelp(tcOutputStates(caps, settings)),
              QStringLiteral("2 of 5 timecode outputs active — click for details."));

    // An external display: only the OSC route exists.
    caps.setDeviceSupportsSDIAudio(false);
    caps.setDeviceSupportsLTCBNC(false);
    caps.setDeviceSupportsXLRLTC(false);
    EXPECT_EQ(tcOutputsIndicatorText(tcOutputStates(caps, settings)), QStringLiteral("TC 0/1"));
    settings.oscEnabled.set(true);
    EXPECT_EQ(tcOutputsIndicatorText(tcOutputStates(caps, settings)), QStringLiteral("TC 1/1"));

    // SDI embedding switched on without SDI audio does not count.
    caps.setDeviceSupportsLTCBNC(true);
    settings.embedSDITimecode.set(true);
    settings.outputLTC.set(true);
    const TCOutputStates states = tcOutputStates(caps, settings);
    // The first value is availability and the second the switch. ATC is switched on but has no SDI
    // audio to travel on, so it enters neither count; the analog LTC and OSC make up the 2 of 2.
    EXPECT_EQ(states[0], (TCOutputState{false, true}));
    EXPECT_EQ(states[1], (TCOutputState{true, true})) << "the analog LTC is on whenever it exists";
    EXPECT_EQ(tcOutputsActiveCount(states), 2);
    EXPECT_EQ(tcOutputsAvailableCount(states), 2);
}

TEST_F(TimecodeRoutes, RowsLabelsBadgesAndTheirSettingsPlace) {
    settings.oscHost.set(QStringLiteral("127.0.0.1"));
    settings.oscPort.set(9000);
    settings.oscAddress.set(QStringLiteral("/timecode"));
    // The two LTC channels differ, so a label that read the other route's channel would fail.
    settings.ltcChannel.set(15);
    settings.xlrLtcChannel.set(3);
    // These four switches feed the badges of the first four rows in order: the two set to true
    // give R, the two set to false give E. The OSC row has no such switch and shows C.
    settings.sdiTimecodeAbsoluteMode.set(true);
    settings.analogLTCAbsoluteMode.set(false);
    settings.ltcAbsoluteMode.set(true);
    settings.xlrLtcRelativeMode.set(false);
    const TCOutputRowModels rows = tcOutputRows(caps, settings);
    struct Expected {
        QString label;
        QString badge;
        SettingsTab tab;
        std::optional<TimecodeSection> section;
    };
    // In the order of the route rows. The OSC row is the odd one out: it leads to the countdown
    // tab and names no timecode section.
    const Expected expected[] = {
        {"SDI ATC (RP-188 in VANC)", "R", SettingsTab::timecode, TimecodeSection::sdiATC},
        {"Analog LTC (BNC) — always on", "E", SettingsTab::timecode, TimecodeSection::analogLTCBNC},
        {"LTC on SDI HANC channel 15", "R", SettingsTab::timecode, TimecodeSection::sdiHANCLTC},
        {"LTC on XLR breakout channel 3", "E", SettingsTab::timecode, TimecodeSection::xlrLTC},
        {"OSC countdown → 127.0.0.1:9000 /timecode", "C", SettingsTab::countdown, std::nullopt},
    };
    // The loop runs over the rule's rows, so the expected table needs an entry for each route;
    // adding a route without one would read past its end.
    for (std::size_t index = 0; index < rows.size(); ++index) {
        SCOPED_TRACE(index + 1);
        EXPECT_EQ(rows[index].label, expected[index].label);
        EXPECT_EQ(rows[index].badge, expected[index].badge);
        EXPECT_EQ(rows[index].tab, expected[index].tab);
        EXPECT_EQ(rows[index].section, expected[index].section);
    }
}

// Builds a row with just the fields that the look depends on in these tests. The tab and section
// keep their defaults.
TCOutputRowModel routeRow(bool active, bool available, const QString& badge) {
    TCOutputRowModel row;
    row.label = QStringLiteral("x");
    row.active = active;
    row.available = available;
    row.badge = badge;
    return row;
}

TEST(TimecodeRouteLook, EachStateOfARow) {
    // The badge is shown as the tag, on its chip, only for a route that is both active and
    // available; the two looks below replace it with a word.
    const TCOutputRowLook on = tcOutputRowLook(routeRow(true, true, QStringLiteral("R")));
    EXPECT_EQ(on.dotTone, Tone::green);
    EXPECT_EQ(on.labelTone, Tone::primary);
    EXPECT_EQ(on.tag, QStringLiteral("R"));
    EXPECT_TRUE(on.tagOnChip);
    EXPECT_FALSE(on.struckThrough);

    const TCOutputRowLook off = tcOutputRowLook(routeRow(false, true, QStringLiteral("E")));
    EXPECT_EQ(off.dotTone, Tone::secondary);
    EXPECT_DOUBLE_EQ(off.dotOpacity, 0.3);
    EXPECT_EQ(off.labelTone, Tone::secondary);
    EXPECT_EQ(off.tag, QStringLiteral("off"));
    EXPECT_FALSE(off.tagOnChip);

    // Active but unavailable: the missing device feature wins over the switch, so the tag is n/a
    // in orange rather than the badge or "off".
    const TCOutputRowLook missing = tcOutputRowLook(routeRow(true, false, QStringLiteral("E")));
    EXPECT_EQ(missing.dotTone, Tone::orange);
    EXPECT_DOUBLE_EQ(missing.dotOpacity, 0.5);
    EXPECT_EQ(missing.labelTone, Tone::secondary);
    EXPECT_TRUE(missing.struckThrough);
    EXPECT_EQ(missing.tag, QStringLiteral("n/a"));
    EXPECT_EQ(missing.tagTone, Tone::orange);
}

TEST(LowerPanelLayout, HeightPerScaleAndASplitThatAddsUp) {
    EXPECT_DOUBLE_EQ(lowerPanelHeight(UIFontScale::x1), 226);
    // 226 * 1.25 = 282.5. The rule keeps the half point, and rounding is left to the widget.
    EXPECT_DOUBLE_EQ(lowerPanelHeight(UIFontScale::x1_25), 282.5);
    for (const double width : {700.0, 1000.0, 1433.0}) {
        SCOPED_TRACE(width);
        const LowerPanelSplit split = lowerPanelSplit(width);
        const double content = width - 32;
        // The shares 0.58 and 0.42 add up to 1 and each side gives up 6, so the spacing has to be
        // 12 for the sum to hold. At a width of 1000 the content is 968: 555.44 + 12 + 400.56 =
        // 968.
        EXPECT_DOUBLE_EQ(split.bookmarksWidth, content * 0.58 - 6);
        EXPECT_DOUBLE_EQ(split.audioWidth, content * 0.42 - 6);
        EXPECT_DOUBLE_EQ(split.bookmarksWidth + split.spacing + split.audioWidth, content);
    }
}

}  // namespace
}  // namespace orvelo
