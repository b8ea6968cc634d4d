// The "Audio" page on its own settings store, offscreen, with sound devices the test lists
// (and once the machine's own, on a PulseAudio null sink): what each state shows and
// disables, and what clicks, picks and typing store. With ORVELO_SCREENSHOT_DIR set it
// saves audio-panel-1.0.png and audio-panel-1.25.png with both routing groups open.

#include "../PageTestActions.h"
#include "PulseAudioNullSink.h"
#include "Screenshots.h"
#include "player/SystemAudioDeviceLists.h"
#include "settings/AppSettings.h"
#include "settings/ChannelMaps.h"
#include "settings/SettingsNavigation.h"
#include "settingsui/AudioSettingsPanel.h"
#include "settingsui/DisclosureGroup.h"
#include "settingsui/RoutingGrid.h"
#include "settingsui/UnavailabilityBadge.h"
#include "ui/InterfaceScaling.h"
#include "ui/Theme.h"

#include "../../settings/FakeAudioDevices.h"
#include "../../settings/SettingsTestStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace orvelo {
namespace {

using test::pick;

// The settings name a device by this identifier and the fixture lists its devices under the same
// strings, so a test can store one and expect the page to find it.
const QString kMadi = QStringLiteral("alsa:MADI");
const QString kUsb = QStringLiteral("alsa:USB");
// Two spaces stand on each side of the dash. The title checks compare the full text, so the
// spacing counts.
const QString kTitleDash = QStringLiteral("Channel routing  \u2014  ");

// Pads the given sources with -1, which is silence, up to the 16 entries of a full map: {0, 2}
// becomes 0, 2 and then fourteen times -1. A list of 16 or more comes back as given.
ChannelMap silentAfter(std::initializer_list<qint64> first) {
    ChannelMap map(first);
    while (map.size() < 16) map.push_back(-1);
    return map;
}

// Members are destroyed in reverse order, so the panel goes first, while the settings, navigation
// and store it was built on still exist. A test prepares settings, calls open(), and only then
// reaches widgets through child(), group() and openGrid(), which all look inside the current
// panel.
class AudioPage : public testing::Test {
protected:
    AudioPage() {
        // The first device has six channels so that a page which took the default's real count,
        // and not the fixed two, would fail the lane test.
        devices.outputs = {{QStringLiteral("pulse:Default Six"), QStringLiteral("Six-channel default"), 6},
                           {kUsb, QStringLiteral("USB interface"), 4},
                           {kMadi, QStringLiteral("MADI interface"), 24}};
        // Rates are keyed by device identifier, and the empty key holds those of the system
        // default. An identifier such as "alsa:Unplugged" has no entry here, which the
        // disconnected-device test relies on.
        devices.rates = {{QString(), {44100, 48000}}, {kUsb, {44100, 48000, 96000}}, {kMadi, {48000}}};
    }

    // Builds a new page from the settings as they are now. A second call deletes the earlier
    // panel, so references taken from it with child() or openGrid() must not be used afterwards.
    AudioSettingsPanel& open() {
        panel = std::make_unique<AudioSettingsPanel>(settings, navigation);
        panel->resize(760, 1000);
        panel->show();
        // Active, so that the keyboard focus moves and a field left commits.
        panel->activateWindow();
        // This is EXPECT and not ASSERT because a fatal assertion can stand only in a function
        // that returns void.
        EXPECT_TRUE(QTest::qWaitForWindowActive(panel.get()));
        return *panel;
    }
    template <typename Widget>
    Widget& child(const char* name) {
        return test::namedChild<Widget>(*panel, name);
    }
    DisclosureGroup& group(const char* name) { return child<DisclosureGroup>(name); }
    // Takes the first RoutingGrid found below the group, whether the group is open or closed. The
    // group must hold one, since the pointer is dereferenced at once.
    RoutingGrid& grid(const char* groupName) { return *group(groupName).findChild<RoutingGrid*>(); }
    // Opens the group as the operator does, by its title line.
    RoutingGrid& openGrid(const char* groupName) {
        DisclosureGroup& disclosure = group(groupName);
        // The title line toggles, so a click on a group that is already open would close it.
        if (!disclosure.isExpanded()) QTest::mouseClick(disclosure.titleLine(), Qt::LeftButton);
        EXPECT_TRUE(disclosure.isExpanded());
        return grid(groupName);
    }
    // An effect that is installed but switched off counts as not faded, so the page may keep the
    // effect object and just disable it.
    static bool faded(const RoutingGrid& routing) {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(routing.graphicsEffect());
        return effect && effect->isEnabled() && qFuzzyCompare(effect->opacity(), 0.45);
    }
    // The texts come in lane order, so an index in the list is the lane's index from zero.
    static QStringList captions(const RoutingGrid& routing) {
        QStringList texts;
        for (int lane = 0; lane < routing.laneCount(); ++lane) texts << routing.laneCaption(lane)->text();
        return texts;
    }
    // On the box itself: a toggle in a wide row is wider than its text.
    static void toggle(QCheckBox& box) { QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(8, box.height() / 2)); }
    // Replaces the text with real key events but does not commit it: the caller must press Return
    // or move the focus away. An empty text leaves the field cleared.
    void type(QLineEdit& field, const QString& text) {
        field.setFocus();
        field.clear();
        QTest::keyClicks(&field, text);
    }

    test::FakeAudioDevices devices;
    test::SettingsTestStore store;
    // Initialised from the store, so the store has to be declared before it.
    AppSettings settings{store.store()};
    SettingsNavigation navigation;
    std::unique_ptr<AudioSettingsPanel> panel;
};

// Each case opens a page of its own with the device already stored, so this covers what the page
// shows when built. The next test covers a change of device while the page is open.
TEST_F(AudioPage, TheMonitorGridHasALaneForEachOutputOfTheChosenDeviceUpToSixteen) {
    settings.monitorAudioEnabled.set(true);
    const struct {
        const char* name;
        QString uid;
        // The count the device reports, uncut, which also goes into the group's title. It differs
        // from the lanes in the MADI case: 24 channels, 16 lanes.
        int channels;
        int lanes;
    } cases[] = {
        {"the system default counts two, whatever it has", QString(), 2, 2},
        {"a four-channel interface", kUsb, 4, 4},
        {"a 24-channel device shows 16 lanes", kMadi, 24, 16},
        {"a device not connected counts two", QStringLiteral("alsa:Unplugged"), 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.monitorDeviceUID.set(c.uid);
        open();
        // A widget inside a closed group is not visible in any case, so the check on the lane mark
        // below says something only once the group is open.
        RoutingGrid& routing = openGrid("monitorRouting");
        EXPECT_EQ(panel->monitorDeviceChannels(), c.channels);
        EXPECT_EQ(group("monitorRouting").title(),
                  kTitleDash + QStringLiteral("%1-channel output device").arg(c.channels));
        EXPECT_EQ(routing.laneCount(), c.lanes);
        EXPECT_EQ(routing.laneCaption(0)->text(), QStringLiteral("Out 1"));
        // Captions count from one and lanes from zero: with 16 lanes, lane 15 reads "Out 16".
        EXPECT_EQ(routing.laneCaption(c.lanes - 1)->text(), QStringLiteral("Out %1").arg(c.lanes));
        EXPECT_FALSE(routing.laneMark(0)->isVisible()) << "the monitor grid has no marks";
    }
}

// The grid and picker references are taken once and used across the picks, so the page must resize
// the grid it has and not put a new one in its place.
TEST_F(AudioPage, ChoosingAnotherDeviceReadsItsRatesAndResizesTheGrid) {
    settings.monitorAudioEnabled.set(true);
    open();
    RoutingGrid& routing = openGrid("monitorRouting");
    QComboBox& devicePicker = child<QComboBox>("monitorDevicePicker");
    EXPECT_EQ(devicePicker.currentText(), QStringLiteral("System default"));
    EXPECT_EQ(panel->monitorRates(), (QList<double>{44100, 48000}));

    pick(devicePicker, QStringLiteral("USB interface"));
    EXPECT_EQ(settings.monitorDeviceUID.value(), kUsb);
    EXPECT_EQ(panel->monitorRates(), (QList<double>{44100, 48000, 96000}));
    QComboBox& ratePicker = child<QComboBox>("sampleRatePicker");
    // "Auto" comes first and the three USB rates follow, which puts 96 kHz at index 3.
    EXPECT_EQ(ratePicker.count(), 4);
    EXPECT_EQ(ratePicker.itemText(3), QStringLiteral("96 kHz"));
    EXPECT_EQ(routing.laneCount(), 4);

    // A device plugged in while the page is open waits for the page's next appearance.
    devices.outputs.push_back({QStringLiteral("alsa:New"), QStringLiteral("Plugged in later"), 2});
    // Picking another device gives the page an occasion to refresh its list; the new entry must
    // still be missing, and findText returns -1 for that.
    pick(devicePicker, QStringLiteral("MADI interface"));
    EXPECT_EQ(devicePicker.findText(QStringLiteral("Plugged in later")), -1);
    // This deletes the page that devicePicker and routing belong to, so the picker is looked up
    // again on the new one.
    open();
    EXPECT_GE(child<QComboBox>("monitorDevicePicker").findText(QStringLiteral("Plugged in later")), 0);
}

// The stored device and rate belong to hardware that may come back, so showing the page must leave
// both settings as they were.
TEST_F(AudioPage, ADisconnectedDeviceStaysChosenAndItsRatesAreHidden) {
    settings.monitorAudioEnabled.set(true);
    settings.monitorDeviceUID.set(QStringLiteral("alsa:Unplugged"));
    settings.monitorSampleRate.set(96000);
    open();
    QComboBox& devicePicker = child<QComboBox>("monitorDevicePicker");
    EXPECT_EQ(devicePicker.currentText(), QStringLiteral("(disconnected device)"));
    // The text is the same for whatever device is missing; the entry's data keeps the identifier.
    EXPECT_EQ(devicePicker.currentData().toString(), QStringLiteral("alsa:Unplugged"));
    EXPECT_FALSE(child<QComboBox>("sampleRatePicker").isVisible()) << "no rates for a device not present";
    EXPECT_EQ(openGrid("monitorRouting").laneCount(), 2);
    EXPECT_EQ(settings.monitorSampleRate.value(), 96000) << "the stored rate stays";
    EXPECT_EQ(settings.monitorDeviceUID.value(), QStringLiteral("alsa:Unplugged"));
}

// 32000 is not among the default device's rates, so the page has to add an entry to show what is
// stored. That entry comes after the offered rates, which leaves 44.1 kHz at index 1, behind
// "Auto".
TEST_F(AudioPage, SampleRatePicker) {
    settings.monitorAudioEnabled.set(true);
    settings.monitorSampleRate.set(32000);
    open();
    QComboBox& ratePicker = child<QComboBox>("sampleRatePicker");
    ASSERT_TRUE(ratePicker.isVisible());
    EXPECT_EQ(ratePicker.currentText(), QStringLiteral("32 kHz  (unsupported)"));
    EXPECT_EQ(ratePicker.itemText(1), QStringLiteral("44.1 kHz"));

    pick(ratePicker, QStringLiteral("44.1 kHz"));
    EXPECT_EQ(settings.monitorSampleRate.value(), 44100);
    EXPECT_EQ(ratePicker.findText(QStringLiteral("32 kHz  (unsupported)")), -1) << "gone once another is chosen";
    pick(ratePicker, QStringLiteral("Auto (leave device as-is)"));
    // Zero is the stored form of "Auto".
    EXPECT_EQ(settings.monitorSampleRate.value(), 0);
}

// The steps build on one another: the map starts at its default, 0, 1 and then silence, and each
// check expects what the earlier clicks left.
TEST_F(AudioPage, ACellClickStoresThatClipChannelForTheLaneAndLeavesTheRest) {
    settings.monitorAudioEnabled.set(true);
    open();
    RoutingGrid& routing = openGrid("monitorRouting");
    // Created after the page is open, so that only writes caused by the clicks are counted.
    const QSignalSpy writes(&settings.monitorChannelMap, &SettingBase::changed);

    // cell() takes the lane first and the clip channel second, both from zero, so (1, 2) stores
    // the value 2 at index 1 of the map.
    QTest::mouseClick(routing.cell(1, 2), Qt::LeftButton);  // the cell under "3" in row "Out 2"
    EXPECT_EQ(settings.monitorChannelMap.value(), silentAfter({0, 2}));
    EXPECT_EQ(writes.count(), 1) << "the whole list in one write";
    EXPECT_TRUE(routing.cell(1, 2)->isActive());
    // A lane has one source, so choosing channel 3 must switch off the default cell for channel 2.
    EXPECT_FALSE(routing.cell(1, 1)->isActive());
    EXPECT_TRUE(child<QPushButton>("monitorReset").isEnabled());

    // The silence column has the index -1, the same value the map stores.
    QTest::mouseClick(routing.cell(1, -1), Qt::LeftButton);  // "–"
    EXPECT_EQ(settings.monitorChannelMap.value(), silentAfter({0, -1}));
    EXPECT_TRUE(routing.cell(1, -1)->isActive());

    // A press let go outside the cell is no click.
    QTest::mousePress(routing.cell(0, 5), Qt::LeftButton);
    // The point is relative to the cell, so (-5, -5) lies just above and to the left of it. Had
    // this counted as a click, the first entry would now be 5.
    QTest::mouseRelease(routing.cell(0, 5), Qt::LeftButton, {}, QPoint(-5, -5));
    EXPECT_EQ(settings.monitorChannelMap.value(), silentAfter({0, -1}));

    QTest::mouseClick(&child<QPushButton>("monitorReset"), Qt::LeftButton);
    EXPECT_EQ(settings.monitorChannelMap.value(), channel_maps::defaultMonitor());
    EXPECT_FALSE(child<QPushButton>("monitorReset").isEnabled());
}

TEST_F(AudioPage, WithMonitorAudioOffItsRowsAreDisabledAndItsGridIgnoresClicks) {
    settings.monitorAudioEnabled.set(false);
    // The map differs from the default on purpose: with the default map Reset would be disabled
    // anyway, and the check below would not show that the switch does it.
    settings.monitorChannelMap.set(silentAfter({1, 0}));
    open();
    RoutingGrid& routing = openGrid("monitorRouting");  // the title works while the grid is disabled
    EXPECT_TRUE(child<QCheckBox>("monitorToggle").isEnabled());
    EXPECT_FALSE(child<QComboBox>("monitorDevicePicker").isEnabled());
    EXPECT_FALSE(child<QComboBox>("sampleRatePicker").isEnabled());
    EXPECT_FALSE(child<QWidget>("delayRow").isEnabled());
    EXPECT_FALSE(child<QPushButton>("monitorReset").isEnabled()) << "though the map differs";
    EXPECT_TRUE(faded(routing));
    // A click that came through would store 7 in the first entry, as the same click does at the
    // end of the test.
    QTest::mouseClick(routing.cell(0, 7), Qt::LeftButton);
    EXPECT_EQ(settings.monitorChannelMap.value(), silentAfter({1, 0}));

    // The page is not opened again, so the rows, the fade and Reset must follow the setting while
    // it is shown.
    toggle(child<QCheckBox>("monitorToggle"));
    EXPECT_TRUE(settings.monitorAudioEnabled.value());
    EXPECT_TRUE(child<QComboBox>("monitorDevicePicker").isEnabled());
    EXPECT_TRUE(child<QWidget>("delayRow").isEnabled());
    EXPECT_FALSE(faded(routing));
    EXPECT_TRUE(child<QPushButton>("monitorReset").isEnabled());
    QTest::mouseClick(routing.cell(0, 7), Qt::LeftButton);
    EXPECT_EQ(settings.monitorChannelMap.value(), silentAfter({7, 0}));
}

// Both halves matter: a click on empty space must reach the line, and the label holding the text
// must not swallow a click meant for the line.
TEST_F(AudioPage, TheGroupsStartClosedAndTheirWholeTitleLineToggles) {
    open();
    for (const char* name : {"monitorRouting", "sdiRouting"}) {
        SCOPED_TRACE(name);
        DisclosureGroup& disclosure = group(name);
        EXPECT_FALSE(disclosure.isExpanded());
        // The grid exists while the group is closed and is merely hidden, which is why grid() can
        // be called before opening.
        EXPECT_FALSE(grid(name).isVisible());
        QWidget* line = disclosure.titleLine();
        // Far right, past the text.
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(line->width() - 3, line->height() / 2));
        EXPECT_TRUE(disclosure.isExpanded());
        EXPECT_TRUE(grid(name).isVisible());
        // On the title's text.
        QLabel* title = nullptr;
        // The line may hold other labels, so the one with the title is found by how its text
        // begins.
        for (QLabel* label : line->findChildren<QLabel*>())
            if (label->text().startsWith(QStringLiteral("Channel routing"))) title = label;
        ASSERT_NE(title, nullptr);
        QTest::mouseClick(title, Qt::LeftButton);
        EXPECT_FALSE(disclosure.isExpanded());
    }
    EXPECT_EQ(group("sdiRouting").title(), kTitleDash + QStringLiteral("16 SDI lanes"));
}

// LTC channels are stored counting from one: channel 16 is lane 15 and the breakout's channel 3 is
// lane 2. The mark on lane 2 and the "+XLR" captions depend on the device supporting the breakout.
TEST_F(AudioPage, TheSDIGridMarksTheLanesThatCarryLtc) {
    settings.outputLTC.set(true);
    settings.ltcChannel.set(16);
    settings.xlrLtcEnabled.set(true);
    settings.xlrLtcChannel.set(3);
    navigation.setDeviceSupportsXLRLTC(true);
    open();
    RoutingGrid& routing = openGrid("sdiRouting");
    EXPECT_EQ(routing.laneCount(), 16);
    // The breakout covers the first eight lanes. The ninth caption is included to show where
    // "+XLR" stops.
    EXPECT_EQ(captions(routing).mid(0, 9), (QStringList{"SDI+XLR 1", "SDI+XLR 2", "SDI+XLR 3", "SDI+XLR 4", "SDI+XLR 5",
                                                        "SDI+XLR 6", "SDI+XLR 7", "SDI+XLR 8", "SDI 9"}));
    QStringList marked;
    for (int lane = 0; lane < 16; ++lane)
        if (routing.laneMark(lane)->isVisible()) marked << routing.laneCaption(lane)->text();
    EXPECT_EQ(marked, (QStringList{"SDI+XLR 3", "SDI 16"}));
    EXPECT_EQ(routing.laneMark(15)->text(), QStringLiteral("TC"));
    EXPECT_TRUE(routing.laneMark(15)->toolTip().startsWith(
        QStringLiteral("This channel carries an LTC timecode output (Settings → Timecode).")));

    // From here on the settings change under an open page, and marks and captions must follow at
    // once. Each source is taken away separately, so a mark tied to the wrong one would show.
    settings.outputLTC.set(false);
    EXPECT_FALSE(routing.laneMark(15)->isVisible());
    navigation.setDeviceSupportsXLRLTC(false);
    EXPECT_FALSE(routing.laneMark(2)->isVisible()) << "no breakout, no breakout LTC";
    EXPECT_EQ(routing.laneCaption(2)->text(), QStringLiteral("SDI 3"));
}

// Reset follows other rules here than in the monitor group: switching device audio off blocks the
// cells but leaves Reset usable. The map starts as one that differs from the default, or Reset
// would be disabled for that reason.
TEST_F(AudioPage, WithDeviceAudioOffTheSDIGridIgnoresClicksButResetStillWorks) {
    settings.deviceAudioEnabled.set(false);
    settings.sdiChannelMap.set(channel_maps::legacySDI());
    open();
    RoutingGrid& routing = openGrid("sdiRouting");
    EXPECT_TRUE(child<QCheckBox>("deviceAudioToggle").isEnabled());
    EXPECT_TRUE(faded(routing));
    QTest::mouseClick(routing.cell(0, 4), Qt::LeftButton);
    EXPECT_EQ(settings.sdiChannelMap.value(), channel_maps::legacySDI());

    QPushButton& reset = child<QPushButton>("sdiReset");
    ASSERT_TRUE(reset.isEnabled());
    QTest::mouseClick(&reset, Qt::LeftButton);
    EXPECT_EQ(settings.sdiChannelMap.value(), channel_maps::defaultSDI());
    EXPECT_FALSE(reset.isEnabled());
    // A faded grid still has to show the new map: by default lane 10 takes clip channel 10.
    EXPECT_TRUE(routing.cell(9, 9)->isActive());

    toggle(child<QCheckBox>("deviceAudioToggle"));
    EXPECT_TRUE(settings.deviceAudioEnabled.value());
    EXPECT_FALSE(faded(routing));
    QTest::mouseClick(routing.cell(0, 4), Qt::LeftButton);
    EXPECT_EQ(settings.sdiChannelMap.value()[0], 4);
}

// The support flag changes twice while the page is open. Unlike device audio being switched off,
// missing support also disables Reset, and getting support back must undo all of it without
// touching the stored values.
TEST_F(AudioPage, OnAnExternalDisplayDeviceAudioIsMarkedUnavailable) {
    settings.deviceAudioEnabled.set(true);
    settings.sdiChannelMap.set(channel_maps::legacySDI());
    open();
    auto& badge = *panel->findChild<UnavailabilityBadge*>();
    QLabel& footer = child<QLabel>("deviceAudioFooter");
    EXPECT_FALSE(badge.isVisible());
    EXPECT_TRUE(footer.text().startsWith(QStringLiteral("Routes clip channels onto the AJA / Blackmagic device's")));

    navigation.setDeviceSupportsSDIAudio(false);
    RoutingGrid& routing = openGrid("sdiRouting");
    EXPECT_TRUE(badge.isVisible());
    EXPECT_EQ(badge.text(), QStringLiteral("Not available on this device"));
    EXPECT_EQ(footer.text(), QStringLiteral("Not available on this output — an external display has no SDI embedded "
                                            "audio channels. Clip audio plays through the Monitor output above "
                                            "instead."));
    EXPECT_FALSE(child<QCheckBox>("deviceAudioToggle").isEnabled());
    // Disabled but still checked: the page must not write "off" just because the output cannot
    // carry the audio.
    EXPECT_TRUE(child<QCheckBox>("deviceAudioToggle").isChecked()) << "the stored value stays";
    EXPECT_TRUE(faded(routing));
    EXPECT_FALSE(child<QPushButton>("sdiReset").isEnabled());
    QTest::mouseClick(routing.cell(0, 4), Qt::LeftButton);
    EXPECT_EQ(settings.sdiChannelMap.value(), channel_maps::legacySDI());

    navigation.setDeviceSupportsSDIAudio(true);
    EXPECT_FALSE(badge.isVisible());
    EXPECT_FALSE(faded(routing));
    EXPECT_TRUE(child<QPushButton>("sdiReset").isEnabled());
}

// The rows run in order on one field, and some depend on the row before: "abc" and the empty text
// expect 500 because "9000" was held to 500 just above them.
TEST_F(AudioPage, TheDelayFieldStoresWholeMillisecondsInRangeWhenCommitted) {
    settings.monitorAudioEnabled.set(true);
    settings.monitorDelayMs.set(40);
    open();
    QLineEdit& field = child<QLineEdit>("delayField");
    EXPECT_EQ(field.text(), QStringLiteral("40"));
    const struct {
        const char* typed;
        bool byReturn;
        double stored;
        const char* shown;
    } cases[] = {
        {"123.6", true, 124, "124"}, {"-800", true, -500, "-500"},
        {"12.4", false, 12, "12"},    // leaving the field commits too, rounded and held alike
        {"9000", false, 500, "500"},  //
        {"abc", true, 500, "500"},    // not a number: the stored delay shows again
        {"", false, 500, "500"},     {"-0.4", true, 0, "0"},
    };
    // Any widget that can take the focus would do. The picker is enabled because monitor audio is
    // on, and a disabled widget could not take it.
    QWidget& elsewhere = child<QComboBox>("monitorDevicePicker");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // This also brings the focus back to the field after a round that ended by leaving it.
        type(field, QString::fromLatin1(c.typed));
        if (c.byReturn)
            QTest::keyClick(&field, Qt::Key_Return);
        else
            elsewhere.setFocus();
        EXPECT_EQ(settings.monitorDelayMs.value(), c.stored);
        EXPECT_EQ(field.text(), QString::fromLatin1(c.shown));
    }
}

// Each position must land on the nearest multiple of five: 123 stores 125, -2 stores 0, -3 stores
// -5, 498 stores 500 and 7 stores 5.
TEST_F(AudioPage, TheSliderStoresMultiplesOfFiveAndTheFieldFollowsIt) {
    settings.monitorAudioEnabled.set(true);
    open();
    QSlider& slider = child<QSlider>("delaySlider");
    QLineEdit& field = child<QLineEdit>("delayField");
    EXPECT_EQ(slider.minimum(), -500);
    EXPECT_EQ(slider.maximum(), 500);
    for (int position : {123, -2, -3, 498, 7}) {
        SCOPED_TRACE(position);
        slider.setValue(position);
        const double stored = settings.monitorDelayMs.value();
        EXPECT_EQ(std::fmod(stored, 5.0), 0);
        // Half a step is the furthest a position can be from its nearest multiple, so this rules
        // out rounding in one fixed direction.
        EXPECT_LE(std::abs(stored - position), 2.5);
        // The handle must jump to the stored value as well, or it would point at a delay that is
        // not in force.
        EXPECT_EQ(slider.value(), int(stored));
        EXPECT_EQ(field.text(), QString::number(stored));
    }
    // Dragged from one end to the other.
    slider.setSliderDown(true);
    // A stride of seven mostly misses the multiples of five, so the drag has to be rounded on the
    // way: the second position, -493, must store -495.
    for (int position = -500; position <= 500; position += 7) {
        slider.setSliderPosition(position);
        EXPECT_EQ(std::fmod(settings.monitorDelayMs.value(), 5.0), 0) << position;
    }
    slider.setSliderDown(false);

    // The field shown follows a typed commit, and the slider the field.
    type(field, QStringLiteral("-123"));
    QTest::keyClick(&field, Qt::Key_Return);
    // A typed delay is exact to the millisecond. If the slider treated being moved by the page as
    // a move by the user, it would round this to -125.
    EXPECT_EQ(slider.value(), -123);
}

// The column is 96 pixels wide at scale 1 and 96 × 1.25 = 120 at the larger one. The same column
// widget is watched throughout, so it must be resized in place and shrink back again.
TEST_F(AudioPage, TheLabelColumnGrowsWithTheInterfaceScale) {
    open();
    RoutingGrid& routing = openGrid("sdiRouting");
    const QWidget* column = routing.laneCaption(0)->parentWidget();
    EXPECT_EQ(column->width(), 96);
    appFontScale(panel.get(), UIFontScale::x1_25);
    // The new width may arrive only after events are processed, so the check waits for it and
    // prints the width reached if it fails.
    EXPECT_TRUE(QTest::qWaitFor([&] { return column->width() == 120; })) << column->width();
    appFontScale(panel.get(), UIFontScale::x1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return column->width() == 96; })) << column->width();
    EXPECT_EQ(routing.cell(0, 0)->size(), QSize(24, 20));
}

// The settings bring many states into one picture: a rate the USB device lacks, a negative delay,
// a silent lane, two LTC marks and a faded SDI grid. Nothing is compared here; the test makes sure
// the page can be built and laid out this way.
TEST_F(AudioPage, Screenshot) {
    settings.monitorAudioEnabled.set(true);
    settings.monitorDeviceUID.set(kUsb);
    settings.monitorSampleRate.set(32000);
    settings.monitorDelayMs.set(-35);
    settings.monitorChannelMap.set(silentAfter({0, 1, 2, -1}));
    settings.outputLTC.set(true);
    settings.ltcChannel.set(16);
    settings.xlrLtcEnabled.set(true);
    settings.xlrLtcChannel.set(3);
    settings.deviceAudioEnabled.set(false);
    navigation.setDeviceSupportsXLRLTC(true);
    // As the application looks.
    applyDarkAppearance(*qApp);
    for (const auto& [scale, name] :
         {std::pair{UIFontScale::x1, "audio-panel-1.0"}, std::pair{UIFontScale::x1_25, "audio-panel-1.25"}}) {
        open();
        appFontScale(panel.get(), scale);
        openGrid("monitorRouting");
        openGrid("sdiRouting");
        // expandedTo takes the larger value in each direction: the width is at least 760, and the
        // height is whatever the hint asks for with both groups open.
        panel->resize(panel->sizeHint().expandedTo(QSize(760, 0)));
        test::saveScreenshotIfAsked(*panel, QString::fromLatin1(name));
    }
}

// The machine's own sound devices: a PulseAudio server of the test's own with its null sink.
TEST(AudioPageOnTheMachine, ListsTheNullSinkWithItsRatesAndChannels) {
    // A machine without the program, or one where the server cannot start, skips the test and does
    // not fail it.
    if (!test::PulseAudioNullSink::isInstalled()) GTEST_SKIP() << "the pulseaudio program is not installed";
    test::PulseAudioNullSink server;
    if (!server.isRunning()) GTEST_SKIP() << "no sound server could run here: " << server.failure();
    installSystemAudioDeviceLists();
    test::SettingsTestStore store;
    AppSettings settings(store.store());
    SettingsNavigation navigation;
    settings.monitorAudioEnabled.set(true);
    {
        // The inner block destroys the panel before the device lists are taken away at the end.
        AudioSettingsPanel panel(settings, navigation);
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        auto* devicePicker = panel.findChild<QComboBox*>(QStringLiteral("monitorDevicePicker"));
        // Searches by the stored identifier and not by the label, and returns -1 if the sink is
        // missing.
        const int index = devicePicker->findData(QStringLiteral("pulse:Null Output"));
        ASSERT_GE(index, 0) << "the null sink is listed";
        devicePicker->setCurrentIndex(index);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
        // signal is sent by hand to make the page store the pick.
        emit devicePicker->activated(index);
        EXPECT_EQ(settings.monitorDeviceUID.value(), QStringLiteral("pulse:Null Output"));
        EXPECT_EQ(panel.monitorDeviceChannels(), 2);
        // The server may offer further rates, so the test asks for this one and not for an exact
        // list.
        EXPECT_TRUE(panel.monitorRates().contains(48000.0));
        auto* ratePicker = panel.findChild<QComboBox*>(QStringLiteral("sampleRatePicker"));
        EXPECT_TRUE(ratePicker->isVisible());
        EXPECT_GE(ratePicker->findText(QStringLiteral("48 kHz")), 0);
    }
    AudioDeviceLists::install(nullptr);
}

}  // namespace
}  // namespace orvelo
