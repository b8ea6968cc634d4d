// The Timecode page on its own settings store: each missing capability badging its forms,
// naming the device in their footers and greying their controls with the stored values
// kept; the toggles greying the rows under them; "Relative TC" storing true in all four
// forms; the channel pickers; the level rows storing whole decibels; changes made elsewhere
// showing at once.

#include "TimecodePanelWorld.h"

#include "settingsui/TimecodeLevelRow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace orvelo {
namespace {

using enum TimecodeSection;

// Each test gets a fresh fixture with its own world, which holds the settings store, the
// navigation state and the panel. Data is followed both ways: a test works a widget and reads the
// setting, or changes a setting or capability and reads the widgets. Tests that need known values
// call storeShowValues before makePanel, so the panel starts from them. The section views returned
// by the world give access to one form's badge, footer, toggle, pickers and level row.
class TimecodePage : public ::testing::Test {
protected:
    // Every output on, with values other than the defaults.
    void storeShowValues() {
        // The tests below read these values back as text: channels 3 and 12 as "Channel 3" and
        // "Channel 12", the level -9 as "-9 dBFS". The BNC form alone holds false for its source,
        // so it shows "Embedded TC" while the other three show "Relative TC".
        AppSettings& s = world.settings;
        s.embedSDITimecode.set(true);
        s.sdiTimecodeAbsoluteMode.set(true);
        s.analogLTCAbsoluteMode.set(false);
        s.xlrLtcEnabled.set(true);
        s.xlrLtcChannel.set(3);
        s.xlrLtcRelativeMode.set(true);
        s.xlrLtcLevelDB.set(-18);
        s.outputLTC.set(true);
        s.ltcChannel.set(12);
        s.ltcAbsoluteMode.set(true);
        s.ltcLevelDB.set(-9);
    }

    QByteArray storedFile() {
        // Reads the raw bytes rather than the settings objects, so a comparison also notices a
        // value that was rewritten in another form. A file that cannot be opened gives an empty
        // array.
        QFile file(world.store.path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    test::TimecodePanelWorld world;
};

TEST_F(TimecodePage, ShowsTheFourFormsInOrderWithTheirRows) {
    TimecodeSettingsPanel& panel = world.makePanel();
    panel.show();
    // Starts below zero so that a first form placed at y = 0 still counts as lower than the one
    // before it.
    int lastTop = -1;
    for (const TimecodeSection section : {sdiATC, analogLTCBNC, xlrLTC, sdiHANCLTC}) {
        QGroupBox* form = panel.form(section);
        // The object name has to equal the section's raw value.
        EXPECT_EQ(form->objectName(), rawValue(section));
        EXPECT_GT(form->y(), lastTop) << "forms follow the page's order";
        lastTop = form->y();
        EXPECT_FALSE(world.section(section).showsBadge());
    }
    EXPECT_EQ(world.section(sdiATC).toggle()->text(), QStringLiteral("Embed timecode in SDI signal (ATC / RP-188)"));
    EXPECT_EQ(world.section(analogLTCBNC).toggle(), nullptr) << "the BNC output is always on";
    EXPECT_EQ(world.section(xlrLTC).toggle()->text(), QStringLiteral("Output LTC on XLR breakout channel"));
    EXPECT_EQ(world.section(sdiHANCLTC).toggle()->text(), QStringLiteral("Output LTC on SDI HANC audio channel"));
    // The two pickers offer separate halves of the sixteen channels, 1 to 8 here and 9 to 16 for
    // the HANC form.
    EXPECT_EQ(test::entryTitles(*world.section(xlrLTC).channel()),
              (QStringList{"Channel 1", "Channel 2", "Channel 3", "Channel 4", "Channel 5", "Channel 6", "Channel 7",
                           "Channel 8"}));
    EXPECT_EQ(test::entryTitles(*world.section(sdiHANCLTC).channel()),
              (QStringList{"Channel 9", "Channel 10", "Channel 11", "Channel 12", "Channel 13", "Channel 14",
                           "Channel 15", "Channel 16"}));
    for (const TimecodeSection section : {sdiATC, analogLTCBNC, xlrLTC, sdiHANCLTC})
        EXPECT_EQ(test::entryTitles(*world.section(section).source()), (QStringList{"Embedded TC", "Relative TC"}));
    EXPECT_EQ(world.section(analogLTCBNC).footer(),
              QStringLiteral("The AJA / Blackmagic device's LTC BNC output is always on."));
}

TEST_F(TimecodePage, AMissingCapabilityBadgesItsFormsAndGreysTheirControlsKeepingTheValues) {
    // One capability is taken away at a time and given back at the end of its pass, so a form that
    // greys in the wrong pass shows up. SDI audio is the one that two forms depend on.
    const struct {
        const char* capability;
        // Holds a pointer to a member function, which is why the navigation object is passed as
        // the first argument when it is called.
        std::function<void(SettingsNavigation&, bool)> set;
        std::vector<TimecodeSection> affected;
    } cases[] = {
        {"SDI audio", &SettingsNavigation::setDeviceSupportsSDIAudio, {sdiATC, sdiHANCLTC}},
        {"LTC BNC", &SettingsNavigation::setDeviceSupportsLTCBNC, {analogLTCBNC}},
        {"XLR LTC", &SettingsNavigation::setDeviceSupportsXLRLTC, {xlrLTC}},
    };
    // All outputs must be on here: a switched-off output greys its rows too, and the check that
    // unaffected controls stay enabled would then fail.
    storeShowValues();
    world.navigation.setAttachedDeviceName(QStringLiteral("Kona 5"));
    world.makePanel().show();
    // Taken once the panel is showing, so the later comparisons cover just what the capability
    // changes do.
    const QByteArray before = storedFile();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capability);
        c.set(world.navigation, false);
        for (const TimecodeSection section : {sdiATC, analogLTCBNC, xlrLTC, sdiHANCLTC}) {
            SCOPED_TRACE(rawValue(section).toStdString());
            // In the "LTC BNC" pass, for example, this is true for analogLTCBNC alone, and the
            // other three forms must stay without a badge and enabled.
            const bool affected = std::ranges::find(c.affected, section) != c.affected.end();
            const test::SectionView view = world.section(section);
            EXPECT_EQ(view.showsBadge(), affected);
            EXPECT_EQ(view.footer().startsWith(QStringLiteral("Not available on the Kona 5 — ")), affected);
            for (QWidget* control : view.controls()) EXPECT_EQ(control->isEnabled(), !affected);
        }
        // Greyed, the controls still show what is stored.
        EXPECT_TRUE(world.section(sdiATC).toggle()->isChecked());
        // These values are read in every pass, whether or not the form is greyed in it, so neither
        // state may disturb them.
        EXPECT_EQ(world.section(xlrLTC).channel()->currentText(), QStringLiteral("Channel 3"));
        EXPECT_EQ(world.section(sdiHANCLTC).channel()->currentText(), QStringLiteral("Channel 12"));
        EXPECT_EQ(world.section(analogLTCBNC).source()->currentText(), QStringLiteral("Embedded TC"));
        EXPECT_EQ(world.section(sdiHANCLTC).level()->valueLabel()->text(), QStringLiteral("-9 dBFS"));
        EXPECT_EQ(storedFile(), before) << "greying changes no setting";

        // Giving the capability back must restore the forms without the panel being made again,
        // and the next pass relies on it.
        c.set(world.navigation, true);
        for (const TimecodeSection section : c.affected) {
            EXPECT_FALSE(world.section(section).showsBadge());
            for (QWidget* control : world.section(section).controls()) EXPECT_TRUE(control->isEnabled());
        }
    }
    EXPECT_EQ(world.settings.xlrLtcChannel.value(), 3);
    EXPECT_EQ(world.settings.ltcLevelDB.value(), -9);
}

TEST_F(TimecodePage, WithoutADeviceNameTheFooterNamesThisOutputDevice) {
    // Set before the panel exists, so the footer has to be right from the first showing and not
    // only after a change.
    world.navigation.setDeviceSupportsSDIAudio(false);
    world.makePanel().show();
    EXPECT_EQ(world.section(sdiATC).footer(),
              QStringLiteral("Not available on this output device — an external display carries no SDI signal to "
                             "embed timecode into."));
    // The name arrives while the panel is showing, and the footer must take it up with the
    // capability unchanged.
    world.navigation.setAttachedDeviceName(QStringLiteral("HDMI-1"));
    EXPECT_EQ(world.section(sdiATC).footer(),
              QStringLiteral("Not available on the HDMI-1 — an external display carries no SDI signal to embed "
                             "timecode into."));
}

// Each toggle greys the rows under it and leaves them showing the stored choice.
TEST_F(TimecodePage, ATogglesOutputOffGreysItsRowsButNotItself) {
    // Switches all outputs on, so that the first tick below turns each one off and the second
    // turns it on again.
    storeShowValues();
    world.makePanel().show();
    // The BNC form is left out because it has no toggle. The settings are held by reference, so
    // each check reads the value as it is after the tick.
    const struct {
        TimecodeSection section;
        Setting<bool>& output;
    } cases[] = {
        {sdiATC, world.settings.embedSDITimecode},
        {xlrLTC, world.settings.xlrLtcEnabled},
        {sdiHANCLTC, world.settings.outputLTC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rawValue(c.section).toStdString());
        const test::SectionView view = world.section(c.section);
        test::tick(*view.toggle());
        EXPECT_FALSE(c.output.value());
        EXPECT_TRUE(view.toggle()->isEnabled());
        for (QWidget* control : view.controls()) {
            // The controls of a view include the toggle itself, which must stay usable or the
            // output could not be switched on again.
            if (control != view.toggle()) {
                EXPECT_FALSE(control->isEnabled());
            }
        }
        // True for all three forms in this table, because storeShowValues stored true as their
        // source.
        EXPECT_EQ(view.source()->currentText(), QStringLiteral("Relative TC")) << "still shows the stored choice";
        test::tick(*view.toggle());
        EXPECT_TRUE(c.output.value());
        for (QWidget* control : view.controls()) EXPECT_TRUE(control->isEnabled());
    }
}

// "Relative TC" is true for the three settings named absolute as for the one named relative.
TEST_F(TimecodePage, RelativeTCStoresTrueAndEmbeddedTCFalseInEveryForm) {
    world.makePanel().show();
    // Whatever the setting's name says, true has to mean "Relative TC", so one table serves all
    // four forms.
    const struct {
        TimecodeSection section;
        Setting<bool>& setting;
    } cases[] = {
        {sdiATC, world.settings.sdiTimecodeAbsoluteMode},
        {analogLTCBNC, world.settings.analogLTCAbsoluteMode},
        {xlrLTC, world.settings.xlrLtcRelativeMode},
        {sdiHANCLTC, world.settings.ltcAbsoluteMode},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rawValue(c.section).toStdString());
        QComboBox& source = *world.section(c.section).source();
        // Picking both entries in turn makes at least one of them a real change, whatever the
        // default is. It also ends on false, so the set(true) that follows is a change the picker
        // has to show.
        test::pick(source, QStringLiteral("Relative TC"));
        EXPECT_TRUE(c.setting.value());
        test::pick(source, QStringLiteral("Embedded TC"));
        EXPECT_FALSE(c.setting.value());
        c.setting.set(true);  // set elsewhere, a project's settings say
        EXPECT_EQ(source.currentText(), QStringLiteral("Relative TC"));
    }
}

TEST_F(TimecodePage, TheChannelPickersStoreTheChannelNumber) {
    storeShowValues();
    world.makePanel().show();
    // The number in the title is stored, not the entry's position: "Channel 8" gives 8, though its
    // index is 7, and "Channel 9" gives 9, though it comes first in its picker.
    test::pick(*world.section(xlrLTC).channel(), QStringLiteral("Channel 8"));
    EXPECT_EQ(world.settings.xlrLtcChannel.value(), 8);
    test::pick(*world.section(sdiHANCLTC).channel(), QStringLiteral("Channel 9"));
    EXPECT_EQ(world.settings.ltcChannel.value(), 9);
    world.settings.ltcChannel.set(15);
    EXPECT_EQ(world.section(sdiHANCLTC).channel()->currentText(), QStringLiteral("Channel 15"));
}

TEST_F(TimecodePage, TheLevelSlidersStoreOnlyWholeDecibelsWithinRange) {
    storeShowValues();
    // With the XLR level at -18 and this one at -6, both handles start inside the track and can be
    // dragged either way.
    world.settings.ltcLevelDB.set(-6);
    world.makePanel().show();
    for (const TimecodeSection section : {xlrLTC, sdiHANCLTC}) {
        SCOPED_TRACE(rawValue(section).toStdString());
        Setting<double>& level = section == xlrLTC ? world.settings.xlrLtcLevelDB : world.settings.ltcLevelDB;
        TimecodeLevelRow& row = *world.section(section).level();
        QSlider& slider = *row.slider();
        std::vector<double> stored;
        // Records the value at every change signal, so a fraction stored for a moment during the
        // drag is caught even if the final value is whole.
        QObject::connect(&level, &SettingBase::changed, &row, [&] { stored.push_back(level.value()); });

        // A drag across the whole track, from the handle to beyond each end.
        const int y = slider.height() / 2;
        // Turns the slider's value into a pixel so that the press lands on the handle. On a track
        // from -30 to 0 dB, -18 lies at 12/30, or 0.4 of the width, and -6 at 0.8. The cast to
        // double comes before the division, which would otherwise be done in integers.
        const int start = int(double(slider.value() - slider.minimum()) / (slider.maximum() - slider.minimum()) *
                              (slider.width() - 1));
        QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(start, y));
        // Goes left to 20 pixels outside the widget, then right to 20 pixels past its far edge, so
        // positions out of range are asked for at both ends.
        for (int x = start; x >= -20; x -= 3) QTest::mouseMove(&slider, QPoint(x, y));
        for (int x = -20; x <= slider.width() + 20; x += 3) QTest::mouseMove(&slider, QPoint(x, y));
        QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(slider.width() + 20, y));
        // Every position the slider can take, one after the other.
        for (int position = slider.maximum(); position >= slider.minimum(); --position) slider.setValue(position);

        // There are 31 whole levels from 0 to -30, so the walk down alone makes at least 30
        // changes. Stopping here on too few keeps the loop below from passing over an empty list.
        ASSERT_GT(stored.size(), 30u);
        for (const double value : stored) {
            EXPECT_EQ(value, std::round(value));
            EXPECT_GE(value, -30);
            EXPECT_LE(value, 0);
        }
        // The walk ended at the slider's minimum, so the setting, the label and the handle must
        // all agree on -30.
        EXPECT_EQ(level.value(), -30);
        EXPECT_EQ(row.valueLabel()->text(), QStringLiteral("-30 dBFS"));
        EXPECT_EQ(slider.value(), -30 * TimecodeLevelRow::kSliderStepsPerDB);

        // A change from outside has to move both the label and the handle.
        level.set(-6);
        EXPECT_EQ(row.valueLabel()->text(), QStringLiteral("-6 dBFS"));
        EXPECT_EQ(slider.value(), -6 * TimecodeLevelRow::kSliderStepsPerDB);
        // The set(-6) above was recorded as well, so the list is emptied before the next checks.
        stored.clear();
        // Within the same decibel nothing is stored again and the slider snaps back.
        slider.setValue(-6 * TimecodeLevelRow::kSliderStepsPerDB + 3);
        EXPECT_TRUE(stored.empty());
        EXPECT_EQ(slider.value(), -6 * TimecodeLevelRow::kSliderStepsPerDB);
        // With ten steps to the decibel, five steps below -6 is -6.5, which is stored as -7, while
        // the three steps above it before gave -5.7, which rounds back to -6.
        slider.setValue(-6 * TimecodeLevelRow::kSliderStepsPerDB - 5);
        // Comparing the whole list also proves that a single change was signalled, without -6.5
        // being stored on the way.
        EXPECT_EQ(stored, std::vector<double>{-7}) << "halves away from zero";
    }
}

}  // namespace
}  // namespace orvelo
