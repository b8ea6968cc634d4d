// The local output a peer's snapshot points to: a screen other than the main one, chosen by
// name, then by size, then by order; the first AJA card or DeckLink device in the output
// list; nothing for any other kind.
#include "sync/parity/OutputParity.h"

#include "OutputSettingsValues.h"

#include <gtest/gtest.h>

namespace orvelo {
namespace {

using OutputParity::ListedOutput;
using OutputParity::LocalDisplay;
using test::Snapshot;
using test::snapshot;

// Has the same pixels as kThird, so a search by size that failed to skip the main screen would
// stop here instead of reaching "display:7".
const LocalDisplay kMain{.id = 1, .name = "eDP-1", .pixels = "1920x1080", .isPrimary = true};
const LocalDisplay kFirst{.id = 30, .name = "HDMI-1", .pixels = "1280x720"};
// The id is above 2147483647, the largest signed 32-bit value, so it reads back as
// "display:4000000000" only if it is handled as unsigned throughout.
const LocalDisplay kSecond{.id = 4000000000u, .name = "DP-2", .pixels = "3840x2160"};
const LocalDisplay kThird{.id = 7, .name = "DP-3", .pixels = "1920x1080"};

// Holds two AJA cards and two DeckLinks, mixed, so the expected "aja:Kona 5:0" and "bmd:1001" show
// that the first entry of the wanted kind wins, not the first entry of the list.
const std::vector<ListedOutput> kDevices{
    {"display", "display:30"}, {"bmd", "bmd:1001"}, {"aja", "aja:Kona 5:0"}, {"bmd", "bmd:1002"}, {"aja", "aja:Io:1"}};

// An absent name or size (nullopt) and an empty one are different inputs, and the cases use both.
Snapshot display(std::optional<QString> name, std::optional<QString> pixels) {
    return snapshot("display", "fixed", "hd1080p25", "black", false, false, std::move(name), std::move(pixels));
}

struct TargetCase {
    const char* name;
    Snapshot matching;
    std::vector<LocalDisplay> screens;
    std::vector<ListedOutput> devices;
    // The identifier of the chosen output, or nullopt when this machine has none to offer.
    std::optional<QString> expected;
};

void PrintTo(const TargetCase& c, std::ostream* out) { *out << c.name; }

class LocalTarget : public testing::TestWithParam<TargetCase> {};

TEST_P(LocalTarget, FindsTheOutputOfTheSnapshotsKind) {
    const TargetCase& c = GetParam();
    // Screens come first, then devices. Capturing by reference is enough because the parameter
    // outlives the test body.
    const OutputParity::LocalOutputs outputs{[&c] { return c.screens; }, [&c] { return c.devices; }};
    EXPECT_EQ(OutputParity::localTarget(c.matching, outputs), c.expected);
}

// Name beats size: "DP-3" with 3840x2160 picks screen 7, although kSecond has that size. With
// neither matching, the first screen that is not the main one is taken, so {kSecond, kMain,
// kFirst} gives 4000000000. Empty pixels do not match a screen whose pixels are empty too: screen
// 8 is passed over for 30. An "ndi" entry is not found even for an "ndi" snapshot, as only known
// kinds are looked up.
INSTANTIATE_TEST_SUITE_P(
    Outputs, LocalTarget,
    testing::Values(
        TargetCase{"DisplayWithOnlyTheMainScreen", display("eDP-1", "1920x1080"), {kMain}, kDevices, std::nullopt},
        TargetCase{"DisplayWithNoScreens", display(std::nullopt, std::nullopt), {}, kDevices, std::nullopt},
        TargetCase{"DisplayWithoutAMatchTakesTheFirstInScreenOrder",
                   display("VGA-1", "800x600"),
                   {kSecond, kMain, kFirst},
                   {},
                   "display:4000000000"},
        TargetCase{"DisplayByName", display("DP-3", "3840x2160"), {kMain, kFirst, kSecond, kThird}, {}, "display:7"},
        TargetCase{"DisplayByPixelsWhenTheNameIsNotAttached",
                   display("VGA-1", "3840x2160"),
                   {kMain, kFirst, kSecond, kThird},
                   {},
                   "display:4000000000"},
        TargetCase{"DisplayByPixelsWithoutAName",
                   display(std::nullopt, "1920x1080"),
                   {kMain, kFirst, kThird},
                   {},
                   "display:7"},
        TargetCase{"TheMainScreenIsNeverMatchedByName",
                   display("eDP-1", std::nullopt),
                   {kMain, kFirst, kSecond},
                   {},
                   "display:30"},
        TargetCase{"EmptyPixelsMatchNothing",
                   display(std::nullopt, ""),
                   {kMain, kFirst, {.id = 8, .name = "DP-8", .pixels = ""}},
                   {},
                   "display:30"},
        TargetCase{
            "FirstAjaCard", snapshot("aja", "fixed", "hd1080p25", "black"), {kMain, kFirst}, kDevices, "aja:Kona 5:0"},
        TargetCase{"FirstDeckLink", snapshot("bmd", "fixed", "hd1080p25", "black"), {}, kDevices, "bmd:1001"},
        TargetCase{"NoDeckLinkListed",
                   snapshot("bmd", "fixed", "hd1080p25", "black"),
                   {kMain, kFirst},
                   {{"aja", "aja:Kona 5:0"}, {"display", "display:30"}},
                   std::nullopt},
        TargetCase{
            "NoneKind", snapshot("none", "fixed", "hd1080p25", "black"), {kMain, kFirst}, kDevices, std::nullopt},
        TargetCase{"EmptyKind", snapshot("", "fixed", "hd1080p25", "black"), {kMain, kFirst}, kDevices, std::nullopt},
        TargetCase{"UnknownKind",
                   snapshot("ndi", "fixed", "hd1080p25", "black"),
                   {kMain, kFirst},
                   {{"ndi", "ndi:1"}},
                   std::nullopt}),
    [](const testing::TestParamInfo<TargetCase>& info) { return info.param.name; });

// With {} neither provider is set, so localTarget must cope with a missing one. The display
// snapshot exercises the screens, the DeckLink one the device list.
TEST(LocalTargetProviders, AnAbsentListFindsNothing) {
    EXPECT_EQ(OutputParity::localTarget(display(std::nullopt, std::nullopt), {}), std::nullopt);
    EXPECT_EQ(OutputParity::localTarget(snapshot("bmd", "fixed", "hd1080p25", "black"), {}), std::nullopt);
}

}  // namespace
}  // namespace orvelo
