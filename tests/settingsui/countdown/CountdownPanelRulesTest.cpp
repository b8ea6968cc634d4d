// What the Countdown page offers without its widgets: the displays and DeckLink outputs
// that may carry a countdown on the machines an operator meets, the format and colour
// rows, and the size a slider position stores.

#include "settingsui/CountdownPanelRules.h"

#include <gtest/gtest.h>

namespace orvelo {
namespace {

// Each screen has a name and a number, and the number is what a "display:" identifier refers to.
const ScreenInfo kLaptop{QStringLiteral("eDP-1"), 11, {}, {}};
const ScreenInfo kStageLeft{QStringLiteral("HDMI-1"), 518653563, {}, {}};
// The largest unsigned 32-bit number, which would turn into -1 if it were read as signed.
const ScreenInfo kStageRight{QStringLiteral("DP-2"), 4294967295u, {}, {}};

const OutputTarget kKona{QStringLiteral("Kona 5"), OutputTargetVendor::aja, 0, QStringLiteral("aja:Kona 5:0")};
// The digits after "bmd:" are the persistent ID that the device rows carry, here 1001.
const OutputTarget kDuoOne{QStringLiteral("DeckLink Duo (1)"), OutputTargetVendor::blackmagic, 0,
                           QStringLiteral("bmd:1001")};
const OutputTarget kDuoTwo{QStringLiteral("DeckLink Duo (2)"), OutputTargetVendor::blackmagic, 1,
                           QStringLiteral("bmd:2002")};
// The same screen as kStageLeft, seen as an output: its identifier ends in that screen's number.
// It must not turn up among the DeckLink devices.
const OutputTarget kMonitor{QStringLiteral("HDMI-1"), OutputTargetVendor::externalDisplay, 0,
                            QStringLiteral("display:518653563")};

TEST(CountdownDisplays, LeaveOutOnlyTheScreenCarryingTheProgramme) {
    // The programme is given as a stable identifier and matched exactly. "display:011" would equal
    // screen 11 if its digits were parsed as a number, yet eDP-1 stays in the list. A programme on
    // a card matches no screen, so all three remain.
    const struct {
        const char* machine;
        QList<ScreenInfo> screens;
        QString programme;
        std::vector<CountdownDisplay> displays;
    } cases[] = {
        {"programme on a card: every screen",
         {kLaptop, kStageLeft, kStageRight},
         kKona.stableID,
         {{11, "eDP-1"}, {518653563, "HDMI-1"}, {4294967295u, "DP-2"}}},
        {"programme on a screen: that screen is missing",
         {kLaptop, kStageLeft, kStageRight},
         QStringLiteral("display:518653563"),
         {{11, "eDP-1"}, {4294967295u, "DP-2"}}},
        {"the number read unsigned, the whole 32 bits",
         {kLaptop, kStageRight},
         QStringLiteral("display:4294967295"),
         {{11, "eDP-1"}}},
        {"only an exact identifier excludes", {kLaptop}, QStringLiteral("display:011"), {{11, "eDP-1"}}},
        {"nothing chosen", {kLaptop}, {}, {{11, "eDP-1"}}},
        {"no screen", {}, {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(countdownDisplays(c.screens, c.programme), c.displays) << c.machine;
        // The picker puts a "Not selected" row with the number 0 ahead of the screens, even when
        // there are none. The numbers are held in 64 bits, so 4294967295 stays positive.
        std::vector<PickerEntry> entries{{QStringLiteral("Not selected"), qint64(0)}};
        for (const CountdownDisplay& display : c.displays) entries.push_back({display.name, qint64(display.id)});
        EXPECT_EQ(countdownDisplayEntries(c.displays), entries) << c.machine;
    }
}

TEST(CountdownBMDDevices, OfferTheDeckLinksButTheProgrammeOneByPersistentID) {
    // This one has the right vendor but the wrong identifier prefix, and the next has the reverse.
    // Both are left out, so a device needs the Blackmagic vendor and a "bmd:" identifier together.
    const OutputTarget oddDeckLink{QStringLiteral("Odd"), OutputTargetVendor::blackmagic, 2,
                                   QStringLiteral("aja:Odd:2")};
    const OutputTarget deckLinkNamedID{QStringLiteral("Mislabelled"), OutputTargetVendor::aja, 1,
                                       QStringLiteral("bmd:3003")};
    const struct {
        const char* machine;
        QList<OutputTarget> outputs;
        QString programme;
        std::vector<CountdownBMDDevice> devices;
    } cases[] = {
        {"programme on the card: both sub-devices",
         {kKona, kDuoOne, kDuoTwo, kMonitor},
         kKona.stableID,
         {{"1001", "DeckLink Duo (1)"}, {"2002", "DeckLink Duo (2)"}}},
        {"programme on the first sub-device: it is missing",
         {kKona, kDuoOne, kDuoTwo, kMonitor},
         kDuoOne.stableID,
         {{"2002", "DeckLink Duo (2)"}}},
        {"no DeckLink at all", {kKona, kMonitor}, {}, {}},
        {"a DeckLink without a \"bmd:\" identifier, an AJA with one: neither", {oddDeckLink, deckLinkNamedID}, {}, {}},
    };
    for (const auto& c : cases) {
        // The devices keep the order of the outputs, and only the sub-device carrying the
        // programme is dropped: with "bmd:1001" chosen, 2002 of the same card is still offered.
        EXPECT_EQ(countdownBMDDevices(c.outputs, c.programme), c.devices) << c.machine;
        // "None" comes first whatever is connected, so a machine without a DeckLink still has one
        // row.
        std::vector<PickerEntry> entries{{QStringLiteral("None"), QString()}};
        for (const CountdownBMDDevice& device : c.devices) entries.push_back({device.name, device.pid});
        EXPECT_EQ(countdownBMDDeviceEntries(c.devices), entries) << c.machine;
    }
}

TEST(CountdownPickerRows, FormatsAndColoursInDeclaredOrderSelectingTheirRawText) {
    // Each row pairs the label shown with the raw text it selects. The comparison covers the order
    // as well, so moving a row fails the test just as renaming one does.
    EXPECT_EQ(countdownFormatEntries(),
              (std::vector<PickerEntry>{{"HH:MM:SS", "hhmmss"}, {"MM:SS", "mmss"}, {"Seconds (SSS)", "seconds"}}));
    EXPECT_EQ(countdownColorEntries(), (std::vector<PickerEntry>{{"White", "white"},
                                                                 {"Yellow", "yellow"},
                                                                 {"Orange", "orange"},
                                                                 {"Red", "red"},
                                                                 {"Green", "green"},
                                                                 {"Blue", "blue"},
                                                                 {"Gray", "gray"}}));
}

TEST(CountdownSliderSize, RoundsToTheNearestHalvesAwayFromZero) {
    // Two cases tell this rounding from its near relatives. 30.5 gives 31, where rounding halves
    // to even would give 30, and -0.5 gives -1, where adding a half and rounding down would give
    // 0. 29.49 shows that anything below the half goes down.
    const struct {
        double position;
        qint64 stored;
    } cases[] = {{29.5, 30}, {29.49, 29}, {8.0, 8}, {50.0, 50}, {149.5, 150}, {30.5, 31}, {-0.5, -1}};
    for (const auto& c : cases) EXPECT_EQ(sliderSize(c.position), c.stored) << c.position;
}

}  // namespace
}  // namespace orvelo
