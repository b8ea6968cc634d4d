// What the Output page derives without its widgets: which output counts as selected and
// the "Output to" entries for the machines an operator meets, the DeckLink connectors, the
// formats offered per device, the rate a format runs at, and the texts built from numbers
// and paths.

#include "settingsui/OutputPanelRules.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace orvelo {
namespace {

// The prefix of a stable identifier carries meaning in these tests: isDeckLinkSelection is given
// the string alone, so "bmd:1001" has to be enough to tell a DeckLink from "aja:Kona 5:0" or a
// display.
const OutputTarget kKona{QStringLiteral("Kona 5"), OutputTargetVendor::aja, 0, QStringLiteral("aja:Kona 5:0")};
const OutputTarget kDuo{QStringLiteral("DeckLink Duo 2"), OutputTargetVendor::blackmagic, 0,
                        QStringLiteral("bmd:1001")};
const OutputTarget kMonitor{QStringLiteral("HDMI-1"), OutputTargetVendor::externalDisplay, 0,
                            QStringLiteral("display:518653563")};

// Each machine goes through both functions with the same stored value, because the picker needs an
// entry whose identifier equals the resolved selection. With a display listed before a DeckLink
// and nothing stored, the result is "bmd:1001" although HDMI-1 comes first; with displays alone it
// is empty, and the "Select an output…" entry carries that empty identifier.
TEST(OutputPickerEntries, AlwaysHoldAnEntryForTheSelectionAndNeverChooseADisplayImplicitly) {
    const struct {
        const char* machine;
        QList<OutputTarget> targets;
        QString stored;
        std::vector<PickerEntry> entries;
        // Empty means that nothing is selected; a stored identifier comes back unchanged even when
        // no target has it.
        QString resolved;
    } cases[] = {
        {"nothing stored, an AJA card and a display",
         {kKona, kMonitor},
         {},
         {{"Kona 5 — AJA", kKona.stableID}, {"HDMI-1 — External Display", kMonitor.stableID}},
         kKona.stableID},
        {"nothing stored, a display before a DeckLink in the list",
         {kMonitor, kDuo},
         {},
         {{"HDMI-1 — External Display", kMonitor.stableID}, {"DeckLink Duo 2 — Blackmagic", kDuo.stableID}},
         kDuo.stableID},
        {"nothing stored, displays only",
         {kMonitor},
         {},
         {{"HDMI-1 — External Display", kMonitor.stableID}, {"Select an output…", QString()}},
         {}},
        {"nothing stored, nothing found", {}, {}, {{"No output device connected", QString()}}, {}},
        {"a stored display",
         {kKona, kMonitor},
         kMonitor.stableID,
         {{"Kona 5 — AJA", kKona.stableID}, {"HDMI-1 — External Display", kMonitor.stableID}},
         kMonitor.stableID},
        {"a stored card no longer found",
         {kKona},
         QStringLiteral("aja:Io 4K:1"),
         {{"Kona 5 — AJA", kKona.stableID}, {"(disconnected)", QStringLiteral("aja:Io 4K:1")}},
         QStringLiteral("aja:Io 4K:1")},
        {"a stored DeckLink, nothing found", {}, kDuo.stableID, {{"(disconnected)", kDuo.stableID}}, kDuo.stableID},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outputPickerEntries(c.targets, c.stored), c.entries) << c.machine;
        EXPECT_EQ(resolvedOutputSelection(c.stored, c.targets), c.resolved) << c.machine;
    }
}

// The SDI and display answers need the target list, since an identifier that is not listed has no
// device behind it. The DeckLink answer comes from the identifier alone, which is why the unlisted
// DeckLink case expects false, false, true.
TEST(OutputSelection, SectionsFollowWhatIsSelectedAndWhetherItIsListed) {
    const QList<OutputTarget> listed{kKona, kDuo, kMonitor};
    const struct {
        QString resolved;
        QList<OutputTarget> targets;
        bool sdi, display, deckLink;
    } cases[] = {
        {kKona.stableID, listed, true, false, false},
        {kDuo.stableID, listed, true, false, true},
        {kMonitor.stableID, listed, false, true, false},
        // Not listed: no SDI or display section, but a DeckLink keeps its Key & Fill.
        {kDuo.stableID, {kKona}, false, false, true},
        {kMonitor.stableID, {kKona}, false, false, false},
        {QString(), listed, false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isSDIDeviceSelected(c.resolved, c.targets), c.sdi) << c.resolved.toStdString();
        EXPECT_EQ(isExternalDisplayConnected(c.resolved, c.targets), c.display) << c.resolved.toStdString();
        EXPECT_EQ(isDeckLinkSelection(c.resolved), c.deckLink) << c.resolved.toStdString();
    }
}

// Each connector is one bit of the mask, and its entry carries that bit as its value. Entries run
// from the lowest bit up, so the lowest bit present is the default connector.
TEST(DeckLinkConnectors, ComeInConnectorOrderAndAnUnchosenConnectorReadsAsTheFirst) {
    EXPECT_EQ(connectorEntries(0), std::vector<PickerEntry>{});
    EXPECT_EQ(connectorEntries(1 | 2 | 32 | 64), (std::vector<PickerEntry>{{"SDI", 1}, {"HDMI", 2}, {"S-Video", 32}}))
        << "bits beyond the six connectors name none";
    // The mask is 28 here, without the SDI bit, so the list starts at Optical SDI with value 4.
    EXPECT_EQ(connectorEntries(4 | 8 | 16),
              (std::vector<PickerEntry>{{"Optical SDI", 4}, {"Component", 8}, {"Composite", 16}}));

    // A stored 0 means that no connector was chosen. For mask 3 it resolves to 1, the first entry;
    // a stored 4 stays 4 although no entry has that value, and with no entries at all the result
    // is 0.
    const struct {
        qint64 stored;
        qint64 mask;
        qint64 selection;
    } cases[] = {
        {0, 2, 2},                     // a single connector, none chosen: that connector
        {0, 1 | 2, 1},                 // none chosen: the first present
        {2, 1 | 2, 2}, {4, 1 | 2, 4},  // a stored connector the device does not offer stays as stored
        {0, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(connectorSelection(c.stored, connectorEntries(c.mask)), c.selection) << c.stored << " " << c.mask;
}

// The DeckLink list is the AJA list's 16 formats' worth plus eight more, and it ends in 4320p. The
// front and back checks pin the order in which the picker shows them.
TEST(OutputFormats, EightKOnlyOnADeckLinkAndEachFormatAtItsFamilyRate) {
    const std::vector<AJAOutputFormat> onAja = formatChoices(false);
    const std::vector<AJAOutputFormat> onDeckLink = formatChoices(true);
    ASSERT_EQ(onAja.size(), 16u);
    ASSERT_EQ(onDeckLink.size(), 24u);
    EXPECT_EQ(onAja.front(), AJAOutputFormat::hd1080p2398);
    EXPECT_EQ(onAja.back(), AJAOutputFormat::uhd2160p60);
    EXPECT_EQ(onDeckLink.back(), AJAOutputFormat::uhd4320p60);

    // Rates are the rounded decimals, not exact fractions: 24000/1001 is about 23.97602 and would
    // fail the comparison with 23.976.
    const std::pair<AJAOutputFormat, double> rates[] = {
        {AJAOutputFormat::hd1080p2398, 23.976}, {AJAOutputFormat::hd1080p2997, 29.97},
        {AJAOutputFormat::uhd2160p24, 24.0},    {AJAOutputFormat::uhd2160p5994, 59.94},
        {AJAOutputFormat::uhd4320p25, 25.0},    {AJAOutputFormat::uhd4320p60, 60.0},
    };
    for (const auto& [format, rate] : rates)
        EXPECT_DOUBLE_EQ(frameRate(format), rate) << displayName(format).toStdString();
}

// German writes a decimal comma, so a label built with the default locale would read "59,94 fps"
// and fail here.
TEST(RefFpsLabel, WholeRatesWithoutDecimalsOthersWithTwoAndAFullStopInEveryLanguage) {
    // A default-constructed QLocale takes the current default, which is process-wide and has to be
    // put back for later tests. The checks in between are EXPECTs, so a failing one still reaches
    // the restoring line.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Two decimals round, so 23.976 becomes "23.98 fps"; zero and negative rates have no number to
    // show.
    const std::pair<double, const char*> cases[] = {
        {25.0, "25 fps"},     {60.0, "60 fps"},      {59.94, "59.94 fps"},   {23.976, "23.98 fps"},
        {29.97, "29.97 fps"}, {0.0, "unknown-rate"}, {-1.0, "unknown-rate"},
    };
    for (const auto& [fps, label] : cases) EXPECT_EQ(refFpsLabel(fps), QString::fromUtf8(label)) << fps;
    QLocale::setDefault(before);
}

TEST(FreeRunMessage, NamesTheReferenceFamilyAndTheHeldFormat) {
    EXPECT_EQ(freeRunMessage(59.94, AJAOutputFormat::hd1080p25),
              QStringLiteral("A genlock reference (59.94 fps family) is connected, but 1080p 25 runs in a different "
                             "clock family and can't lock to it. If you proceed, the device will free-run at this "
                             "format — not synced to house reference."));
}

// Comparing leading characters is not enough: "/home/anna/logo.png" begins with "/home/ann" and
// would turn into "~a/logo.png". The match has to end at a folder boundary.
TEST(IdleImageDisplayPath, ShortensTheHomeFolderOnlyWhenThePathIsInsideIt) {
    const QString home = QStringLiteral("/home/ann");
    // A missing path and an empty one read the same, so the row never shows a blank.
    const std::pair<std::optional<QString>, const char*> cases[] = {
        {std::nullopt, "No image selected"},
        {QString(), "No image selected"},
        {QStringLiteral("/home/ann/Pictures/logo.png"), "~/Pictures/logo.png"},
        {QStringLiteral("/home/anna/logo.png"), "/home/anna/logo.png"},
        {QStringLiteral("/srv/show/logo.png"), "/srv/show/logo.png"},
    };
    for (const auto& [path, shown] : cases)
        EXPECT_EQ(idleImageDisplayPath(path, home), QString::fromUtf8(shown)) << path.value_or("none").toStdString();
}

}  // namespace
}  // namespace orvelo
