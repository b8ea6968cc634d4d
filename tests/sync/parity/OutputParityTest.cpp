// This machine's output snapshot from its settings and screens: every field per output
// kind, and which screen a stored "display:<n>" identifier names, malformed ones included.
#include "sync/parity/OutputParity.h"

#include "settings/AppSettings.h"

#include "../../settings/SettingsTestStore.h"
#include "OutputSettingsValues.h"

#include <gtest/gtest.h>

namespace orvelo {
namespace {

using OutputParity::LocalDisplay;
using test::kDisplay;
using test::OutputSettings;
using test::Snapshot;
using test::snapshot;

// The main screen carries id 11, the number most of the malformed identifiers below would yield if
// parsed loosely. VGA-1 has a null QString for its pixels, which Qt treats as equal to "".
const std::vector<LocalDisplay> kScreens{
    {.id = 11, .name = QStringLiteral("HDMI-1"), .pixels = QStringLiteral("1920x1080"), .isPrimary = true},
    {.id = 4000000000u, .name = QStringLiteral("DP-2"), .pixels = QStringLiteral("3840x2160"), .isPrimary = false},
    {.id = 7, .name = QStringLiteral("VGA-1"), .pixels = QString(), .isPrimary = false},
};

struct SnapshotCase {
    const char* name;
    // Passed to localSnapshot separately from the stored selection, so a case can let the two
    // disagree, such as kind "none" with a display still selected.
    QString kind;
    OutputSettings settings;
    Snapshot expected;
};

class LocalSnapshot : public testing::TestWithParam<SnapshotCase> {};

TEST_P(LocalSnapshot, FillsEveryFieldFromTheSettingsAndTheSelectedScreen) {
    const SnapshotCase& c = GetParam();
    // Declared before the settings built on its store, so it is destroyed after them.
    test::SettingsTestStore fixture;
    AppSettings settings(fixture.store());
    c.settings.writeTo(settings);

    EXPECT_EQ(OutputParity::localSnapshot(c.kind, settings, kScreens), c.expected);
}

// The other fields keep their defaults, which is why the expected snapshots read "fixed",
// "hd1080p25" and "black".
const OutputSettings kOnDisplay{.selectedOutput = QStringLiteral("display:4000000000")};
// Expected whenever no screen is found: the kind stays "display", while the display's name and
// pixels are absent rather than empty.
const Snapshot kPlainDisplay = snapshot(kDisplay, "fixed", "hd1080p25", "black");

// Only digits that fit in 32 bits name a screen. 4294967307 is 2^32 + 11 and would wrap round to
// 11, the main screen; "+11", " 11" and "11x" must not reach it either. A screen without a mode
// still counts as found, so its pixels are "" and not absent. The external key flag is recorded as
// stored even while key and fill is off.
INSTANTIATE_TEST_SUITE_P(
    Fields, LocalSnapshot,
    testing::Values(
        SnapshotCase{"AjaFixed",
                     "aja",
                     {.mode = AJAOutputMode::fixed, .format = AJAOutputFormat::uhd2160p2997},
                     snapshot("aja", "fixed", "uhd2160p2997", "black")},
        SnapshotCase{"DeckLinkFollowingWithKeyAndFill",
                     "bmd",
                     {.mode = AJAOutputMode::followSource,
                      .format = AJAOutputFormat::uhd4320p5994,
                      .idle = AJAIdleContent::text,
                      .keyFill = true,
                      .keyFillExternal = true},
                     snapshot("bmd", "followSource", "uhd4320p5994", "text", true, true)},
        SnapshotCase{"ExternalKeyWithoutKeyAndFill",
                     "bmd",
                     {.idle = AJAIdleContent::image, .keyFillExternal = true},
                     snapshot("bmd", "fixed", "hd1080p25", "image", false, true)},
        SnapshotCase{"DisplayFound", kDisplay, kOnDisplay,
                     snapshot(kDisplay, "fixed", "hd1080p25", "black", false, false, "DP-2", "3840x2160")},
        SnapshotCase{"DisplayFoundWithoutAMode",
                     kDisplay,
                     {.selectedOutput = "display:7"},
                     snapshot(kDisplay, "fixed", "hd1080p25", "black", false, false, "VGA-1", "")},
        SnapshotCase{"DisplayNotAttached", kDisplay, {.selectedOutput = "display:12"}, kPlainDisplay},
        SnapshotCase{"DisplayPrefixAlone", kDisplay, {.selectedOutput = "display:"}, kPlainDisplay},
        SnapshotCase{"DisplayLetters", kDisplay, {.selectedOutput = "display:abc"}, kPlainDisplay},
        SnapshotCase{"DisplayDigitsThenLetters", kDisplay, {.selectedOutput = "display:11x"}, kPlainDisplay},
        SnapshotCase{"DisplaySigned", kDisplay, {.selectedOutput = "display:+11"}, kPlainDisplay},
        SnapshotCase{"DisplaySpaced", kDisplay, {.selectedOutput = "display: 11"}, kPlainDisplay},
        SnapshotCase{"DisplayBeyond32Bits", kDisplay, {.selectedOutput = "display:4294967307"}, kPlainDisplay},
        SnapshotCase{"DisplayPrefixInOtherCase", kDisplay, {.selectedOutput = "Display:11"}, kPlainDisplay},
        SnapshotCase{"NoDisplaySelected", kDisplay, {.selectedOutput = "bmd:0"}, kPlainDisplay},
        SnapshotCase{"NoneKindLeavesTheDisplayOut", "none", kOnDisplay,
                     snapshot("none", "fixed", "hd1080p25", "black")},
        SnapshotCase{"AjaKindLeavesTheDisplayOut", "aja", kOnDisplay, snapshot("aja", "fixed", "hd1080p25", "black")},
        SnapshotCase{"EmptyKindLeavesTheDisplayOut", "", kOnDisplay, snapshot("", "fixed", "hd1080p25", "black")}),
    [](const testing::TestParamInfo<SnapshotCase>& info) { return info.param.name; });

// Unlike the search for a peer's target, reading back a stored selection may return the main
// screen.
TEST(LocalDisplaySelected, FindsTheMainScreenTooAndTheFirstOfTwoWithOneNumber) {
    std::vector<LocalDisplay> screens = kScreens;
    // Repeats id 11 at the end of the list, so the result must be HDMI-1, the earlier entry.
    screens.push_back({.id = 11, .name = QStringLiteral("HDMI-2"), .pixels = {}, .isPrimary = false});

    EXPECT_EQ(LocalDisplay::selected(QStringLiteral("display:11"), screens), kScreens[0]);
    EXPECT_EQ(LocalDisplay::selected(QStringLiteral("display:11"), {}), std::nullopt);
}

// QString's number conversions return 0 on failure, so a result used without checking for success
// would pick the screen numbered 0.
TEST(LocalDisplaySelected, APrefixWithoutANumberNamesNoScreen) {
    // A screen numbered 0 must not be taken for an empty or unreadable number.
    std::vector<LocalDisplay> screens = kScreens;
    screens.push_back({.id = 0, .name = QStringLiteral("DP-0"), .pixels = {}, .isPrimary = false});

    // "display:DP-0" holds the name of the added screen, but only a number after the prefix can
    // select one.
    for (const char* stored : {"display:", "display:abc", "display:DP-0"})
        EXPECT_EQ(LocalDisplay::selected(QString::fromLatin1(stored), screens), std::nullopt) << stored;
}

}  // namespace
}  // namespace orvelo
