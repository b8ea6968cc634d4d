// Comparing this machine's output snapshot with the peer's: the difference labels and their
// order, the 8K format only a DeckLink can carry, key and fill compared between DeckLinks
// only, which differences can be matched here, and the one-line texts shown for a snapshot.
#include "sync/parity/OutputParity.h"

#include "OutputSettingsValues.h"

#include <gtest/gtest.h>

namespace orvelo {
namespace {

using OutputParity::ListedOutput;
using OutputParity::LocalDisplay;
using OutputParity::LocalOutputs;
using test::Snapshot;
using test::snapshot;

// In the cases below this label takes the place of the plain "format" when a DeckLink on 8K faces
// an AJA card. Two DeckLinks that differ only in 8K rate still give "format". The text is matched
// character by character, here and in the unmatchable set.
const QString kEightK = QStringLiteral("format (8K is DeckLink-only)");

// QStringList equality depends on order, so expected also fixes the sequence: device type, mode,
// format, idle content, key & fill.
struct DifferencesCase {
    // Becomes the last part of the test's name, so it must be unique within the table and hold
    // only characters GoogleTest accepts there, such as letters and digits.
    const char* name;
    Snapshot local;
    Snapshot peer;
    QStringList expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// case type. Failures then show the case's name instead of a dump of its bytes.
void PrintTo(const DifferencesCase& c, std::ostream* out) { *out << c.name; }

class Differences : public testing::TestWithParam<DifferencesCase> {};

TEST_P(Differences, ListsTheLabelsInOrder) {
    const DifferencesCase& c = GetParam();
    EXPECT_EQ(OutputParity::differences(c.local, c.peer), c.expected);
}

// Most cases change one thing and leave the rest equal. Key and fill counts only between two
// DeckLinks, and the choice of external key only while keying is on: off/internal against
// off/external gives no label, on/internal against on/external gives "key & fill". "uhd4320p5995"
// is no known format, so despite its 4320 it is reported as "format".
INSTANTIATE_TEST_SUITE_P(
    Labels, Differences,
    testing::Values(
        DifferencesCase{"SameSettings",
                        snapshot("aja", "fixed", "hd1080p25", "black"),
                        snapshot("aja", "fixed", "hd1080p25", "black"),
                        {}},
        DifferencesCase{"DisplayNameAndPixelsNeverCount",
                        snapshot("display", "fixed", "hd1080p25", "black", false, false, "DP-1", "1920x1080"),
                        snapshot("display", "fixed", "hd1080p25", "black", false, false, "HDMI-2", "3840x2160"),
                        {}},
        DifferencesCase{"ADisplayFoundOnOneSideOnly",
                        snapshot("display", "fixed", "hd1080p25", "black", false, false, "DP-1", ""),
                        snapshot("display", "fixed", "hd1080p25", "black"),
                        {}},
        DifferencesCase{"AjaHereDeckLinkWith8KThere",
                        snapshot("aja", "fixed", "uhd2160p2997", "black"),
                        snapshot("bmd", "fixed", "uhd4320p5994", "black"),
                        {"device type", kEightK}},
        DifferencesCase{"DeckLinkWith8KHereAjaWithAnotherFormatThere",
                        snapshot("bmd", "fixed", "uhd4320p50", "black"),
                        snapshot("aja", "fixed", "hd1080p25", "black"),
                        {"device type", kEightK}},
        DifferencesCase{"TwoDeckLinksWithDifferent8KRates", snapshot("bmd", "fixed", "uhd4320p50", "black"),
                        snapshot("bmd", "fixed", "uhd4320p5994", "black"), QStringList{"format"}},
        DifferencesCase{"AnUnknownFormatIsNever8K", snapshot("aja", "fixed", "hd1080p25", "black"),
                        snapshot("aja", "fixed", "uhd4320p5995", "black"), QStringList{"format"}},
        DifferencesCase{"EverythingButKeyAndFillBetweenAjaCards",
                        snapshot("aja", "followSource", "hd1080p25", "black", false, false),
                        snapshot("display", "fixed", "hd1080p50", "image", true, true),
                        {"device type", "mode", "format", "idle content"}},
        DifferencesCase{"KeyAndFillIsComparedOnlyBetweenDeckLinks",
                        snapshot("aja", "fixed", "hd1080p25", "black", false, false),
                        snapshot("aja", "fixed", "hd1080p25", "black", true, true),
                        {}},
        DifferencesCase{"DeckLinksWithKeyAndFillOffAndOneExternalKey",
                        snapshot("bmd", "fixed", "hd1080p25", "black", false, false),
                        snapshot("bmd", "fixed", "hd1080p25", "black", false, true),
                        {}},
        DifferencesCase{"DeckLinksWithKeyAndFillOnOneSide", snapshot("bmd", "fixed", "hd1080p25", "black", true, false),
                        snapshot("bmd", "fixed", "hd1080p25", "black", false, false), QStringList{"key & fill"}},
        DifferencesCase{"DeckLinksKeyingOnDifferentKeyers",
                        snapshot("bmd", "followSource", "hd1080p25", "text", true, false),
                        snapshot("bmd", "fixed", "uhd4320p24", "image", true, true),
                        {"mode", "format", "idle content", "key & fill"}}),
    [](const testing::TestParamInfo<DifferencesCase>& info) { return info.param.name; });

const LocalDisplay kMainScreen{
    .id = 1, .name = QStringLiteral("eDP-1"), .pixels = QStringLiteral("1920x1200"), .isPrimary = true};
// Leaves isPrimary at its default; the case with an external screen needs this one not to count as
// the main screen.
const LocalDisplay kExternalScreen{.id = 2, .name = QStringLiteral("HDMI-1"), .pixels = QStringLiteral("1920x1080")};

// Turns two fixed lists into the provider functions LocalOutputs holds. The lambdas capture by
// value because the result outlives the parameters: kAjaOnly lives as long as the program, and a
// reference capture would dangle.
LocalOutputs outputsOf(std::vector<LocalDisplay> screens, std::vector<ListedOutput> devices) {
    return {[screens] { return screens; }, [devices] { return devices; }};
}

struct MatchableCase {
    const char* name;
    // Written by hand, not computed with differences(), so a case can try a label by itself even
    // where the peer's snapshot would suggest more.
    QStringList differences;
    Snapshot peer;
    // Decides a lone "device type": with true it is matchable even with no outputs at all, with
    // false this machine must have an output of the peer's kind.
    bool fromPrimary;
    LocalOutputs outputs;
    bool expected;
};

void PrintTo(const MatchableCase& c, std::ostream* out) { *out << c.name; }

class Matchable : public testing::TestWithParam<MatchableCase> {};

TEST_P(Matchable, SaysWhetherAnyDifferenceCanBeMatched) {
    const MatchableCase& c = GetParam();
    EXPECT_EQ(OutputParity::matchable(c.differences, c.peer, c.fromPrimary, c.outputs), c.expected);
}

// The peer in most cases; its kind is what a Backup has to find among its own outputs.
const Snapshot kDeckLink8K = snapshot("bmd", "fixed", "uhd4320p5994", "black");
const Snapshot kExternalDisplay = snapshot("display", "fixed", "hd1080p25", "black");
// Built from kMainScreen, so it must stay below it: constants in one file are initialised in order
// of definition. The device list names "display:2" while the only screen is the main one, so a
// display peer must find nothing here; that entry does not stand in for a screen.
const LocalOutputs kAjaOnly = outputsOf({kMainScreen}, {{"aja", "aja:Kona 5:0"}, {"display", "display:2"}});

// One matchable label is enough for true. The 8K label alone gives false, even with fromPrimary
// set, but beside "mode" it gives true, because the mode can still be taken over. "device type"
// with 8K turns from false to true once "bmd:1001" is listed. Idle content needs no output, so it
// is matchable with both lists empty.
INSTANTIATE_TEST_SUITE_P(
    Differences, Matchable,
    testing::Values(
        MatchableCase{"NothingDiffers", {}, kDeckLink8K, false, kAjaOnly, false},
        MatchableCase{"BackupWithoutDeckLinkFacing8K", {"device type", kEightK}, kDeckLink8K, false, kAjaOnly, false},
        MatchableCase{"BackupWithADeckLink",
                      {"device type", kEightK},
                      kDeckLink8K,
                      false,
                      outputsOf({}, {{"aja", "aja:Kona 5:0"}, {"bmd", "bmd:1001"}}),
                      true},
        MatchableCase{"PrimaryWithALoneDeviceType", {"device type"}, kDeckLink8K, true, outputsOf({}, {}), true},
        MatchableCase{"BackupWithALoneDeviceTypeAndNoSuchOutput", {"device type"}, kDeckLink8K, false, kAjaOnly, false},
        MatchableCase{"OnlyThe8KFormat", {kEightK}, kDeckLink8K, true, kAjaOnly, false},
        MatchableCase{"The8KFormatBesideAMode", {kEightK, "mode"}, kDeckLink8K, false, kAjaOnly, true},
        MatchableCase{"IdleContent", {"idle content"}, kDeckLink8K, false, outputsOf({}, {}), true},
        MatchableCase{"DisplayWithOnlyTheMainScreen", {"device type"}, kExternalDisplay, false, kAjaOnly, false},
        MatchableCase{"DisplayWithAnExternalScreen",
                      {"device type"},
                      kExternalDisplay,
                      false,
                      outputsOf({kMainScreen, kExternalScreen}, {}),
                      true}),
    [](const testing::TestParamInfo<MatchableCase>& info) { return info.param.name; });

// Compares the whole set, so a second label added to it fails here as well as a reworded one.
TEST(OutputParityUnmatchable, HoldsOnlyThe8KFormat) { EXPECT_EQ(OutputParity::unmatchable, QSet<QString>{kEightK}); }

// Kinds are matched exactly, with no trimming or case folding: "Bmd" and " aja" come back
// unchanged. An empty kind reads the same as "none".
TEST(OutputParityKindLabel, NamesTheKnownKindsAndShowsOthersAsTheyAre) {
    const std::vector<std::pair<QString, QString>> cases{
        {"aja", "AJA"},        {"bmd", "DeckLink"}, {"display", "External Display"},
        {"none", "No device"}, {"", "No device"},   {"ndi", "ndi"},
        {"Bmd", "Bmd"},        {" aja", " aja"},
    };
    // The quotes in the failure message make an empty kind or a leading space visible.
    for (const auto& [kind, expected] : cases)
        EXPECT_EQ(OutputParity::kindLabel(kind), expected) << '"' << kind.toStdString() << '"';
}

// Only the exact mode "fixed" gives "Fixed" and the format; "loop", "Fixed" and an empty mode all
// read as Follow Source with the format after "idle". A format without a known name is shown raw,
// as "hd720p50" is, and an empty one leaves a trailing space. Idle content and keying stay out of
// the text: the first case sets image and both key flags, and none of them appears.
TEST(OutputParityLabel, GivesTheKindTheModeAndTheFormatsName) {
    const std::vector<std::pair<Snapshot, QString>> cases{
        {snapshot("bmd", "fixed", "uhd2160p2997", "image", true, true), "DeckLink · Fixed UHD 2160p 29.97"},
        {snapshot("aja", "followSource", "hd1080p25", "text"), "AJA · Follow Source · idle 1080p 25"},
        {snapshot("display", "loop", "uhd4320p60", "black"),
         "External Display · Follow Source · idle 8K 4320p 60 (quad SDI)"},
        {snapshot("none", "fixed", "hd720p50", "black"), "No device · Fixed hd720p50"},
        {snapshot("", "", "", "black"), "No device · Follow Source · idle "},
        {snapshot("ndi", "Fixed", "uhd2160p60", "black"), "ndi · Follow Source · idle UHD 2160p 60"},
    };
    for (const auto& [shown, expected] : cases) EXPECT_EQ(OutputParity::label(shown), expected);
    // The separator is a middle dot (U+00B7) between spaces.
    EXPECT_TRUE(OutputParity::label(cases.front().first).contains(QStringLiteral(" \u00B7 ")));
}

}  // namespace
}  // namespace orvelo
