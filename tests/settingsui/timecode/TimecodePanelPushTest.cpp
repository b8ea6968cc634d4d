// The Timecode page over the main window's control side: a choice made on the page reaches
// the engine through the window's timecode push (which hands the eleven settings to the
// player), as a change from anywhere else does.

#include "ControlWorld.h"
#include "TimecodePanelWorld.h"

#include "settingsui/SettingsScrollProxy.h"
#include "settingsui/TimecodeLevelRow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSlider>

#include <gtest/gtest.h>

namespace orvelo {
namespace {

using Push = EngineConfigPushes::Push;

TEST(TimecodePageOnTheWindow, EachChoiceReRunsTheTimecodePush) {
    test::ControlWorld world;
    // Set before the window's control side starts, so that picking "Embedded TC" in the last case
    // really changes a value. A choice that changed nothing would give no push to see.
    world.transport.settings.analogLTCAbsoluteMode.set(true);
    world.control->start();
    std::vector<Push> ran;
    // Connected after the start, so pushes made while starting up are not recorded.
    QObject::connect(&world.control->pushes(), &EngineConfigPushes::pushRan, [&](Push push) { ran.push_back(push); });
    TimecodeSettingsPanel panel(world.transport.settings, world.transport.settingsNavigation,
                                std::make_unique<SettingsScrollProxy>(nullptr));
    panel.show();
    const auto section = [&](TimecodeSection s) { return test::SectionView{*panel.form(s)}; };

    const struct {
        const char* choice;
        std::function<void()> make;
    } cases[] = {
        {"Relative TC on SDI",
         [&] { test::pick(*section(TimecodeSection::sdiATC).source(), QStringLiteral("Relative TC")); }},
        {"HANC LTC on", [&] { test::tick(*section(TimecodeSection::sdiHANCLTC).toggle()); }},
        {"HANC channel",
         [&] { test::pick(*section(TimecodeSection::sdiHANCLTC).channel(), QStringLiteral("Channel 11")); }},
        {"HANC level", [&] { section(TimecodeSection::sdiHANCLTC).level()->slider()->setValue(-120); }},
        {"Embedded TC on the BNC",
         [&] { test::pick(*section(TimecodeSection::analogLTCBNC).source(), QStringLiteral("Embedded TC")); }},
    };
    // The cases share one page and one store, so their choices add up and are read together at the
    // end.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        ran.clear();
        c.make();
        // Time is manual here, so work put off to the next turn runs only when time is advanced. A
        // step of zero is enough for it.
        world.transport.time.advance(std::chrono::milliseconds(0));
        // Comparing the whole list checks that one choice causes a single timecode push and no
        // push of another kind.
        EXPECT_EQ(ran, std::vector<Push>{Push::timecodeOutputs});
    }
    const TimecodeOutputSettings pushed = TimecodeOutputSettings::fromAppSettings(world.transport.settings);
    EXPECT_TRUE(pushed.sdiAbsolute);
    EXPECT_TRUE(pushed.outputLTC);
    EXPECT_EQ(pushed.ltcChannel, 11);
    // The slider counts in tenths of a decibel, so its position of -120 is stored as -12 dB.
    EXPECT_EQ(pushed.ltcLevelDB, -12);
    EXPECT_FALSE(pushed.analogLTCAbsolute);
}

}  // namespace
}  // namespace orvelo
