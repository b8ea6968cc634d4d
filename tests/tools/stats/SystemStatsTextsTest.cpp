/*
 * Pins the wording, rounding, colour thresholds and minimum bar sizes of the stats texts by
 * calling the functions directly with plain values. No window, monitor or file takes part. The
 * tables put inputs on both sides of the limits, and some outside the normal range show how such
 * values are held or named.
 */
#include "tools/stats/SystemStatsTexts.h"

#include <gtest/gtest.h>

namespace orvelo::stats {
namespace {

TEST(StatsTexts, UsageColoursAtTheirThresholds) {
    const struct {
        double share;
        Tone tone;
    } cases[] = {{-0.1, Tone::green},   {0, Tone::green},  {0.599, Tone::green}, {0.6, Tone::orange},
                 {0.849, Tone::orange}, {0.85, Tone::red}, {1.3, Tone::red}};
    // A threshold belongs to the higher colour: 0.6 is already orange and 0.85 already red. Shares
    // outside 0 to 1 take the nearest colour.
    for (const auto& c : cases) EXPECT_EQ(usageTone(c.share), c.tone) << c.share;
}

TEST(StatsTexts, CPUValueAndBarSizes) {
    EXPECT_EQ(cpuValueText(0.996), "100%");
    EXPECT_EQ(cpuValueText(1.3), "100%");
    EXPECT_EQ(cpuValueText(-0.1), "0%");
    EXPECT_EQ(cpuValueText(0.424), "42%");
    const struct { double share, width; } bars[] = {{0, 3}, {-0.1, 3}, {0.001, 3}, {0.5, 200}, {1.3, 400}};
    // The fill is held between 3 and the full width: 400 × 0.001 = 0.4 becomes 3, and 400 × 1.3 =
    // 520 becomes 400.
    for (const auto& bar : bars) EXPECT_EQ(usageBarFillWidth(400, bar.share), bar.width) << bar.share;
    EXPECT_EQ(coreColumnFillHeight(36, 0), 2);
    EXPECT_EQ(coreColumnFillHeight(36, 0.5), 18);
}

TEST(StatsTexts, UptimeAtItsEdges) {
    const struct {
        int64_t seconds;
        const char* text;
    } cases[] = {{0, "0m"},          {59, "0m"},       {3599, "59m"},    {3600, "1h 0m"},
                 {86399, "23h 59m"}, {86400, "1d 0h"}, {90061, "1d 1h"}, {10 * 86400 + 7200, "10d 2h"}};
    // Two units at most, with the rest cut off and not rounded: 90061 s is 1 day, 1 hour, 1 minute
    // and 1 second, shown as 1d 1h.
    for (const auto& c : cases) EXPECT_EQ(uptimeText(c.seconds), c.text) << c.seconds;
}

TEST(StatsTexts, BytesInDecimalUnits) {
    const struct {
        int64_t bytes;
        const char* text;
    } cases[] = {{0, "0 bytes"},
                 {1, "1 byte"},
                 {999, "999 bytes"},
                 {1000, "1 KB"},
                 {12'345, "12 KB"},
                 {999'499, "999 KB"},
                 {999'500, "1 MB"},
                 {12'345'678, "12.3 MB"},
                 {1'500'000'000, "1.5 GB"},
                 {500'107'862'016, "500.11 GB"},
                 {4'000'000'000'000, "4 TB"},
                 {2'500'000'000'000'000, "2500 TB"}};
    // KB shows no decimals, MB up to one, GB up to two. 999'500 would round to 1000 KB and so
    // moves up to 1 MB, while TB is the last unit and runs on to 2500.
    for (const auto& c : cases) EXPECT_EQ(byteText(c.bytes), c.text) << c.bytes;
}

TEST(StatsTexts, ThermalStates) {
    const struct {
        int state;
        const char* text;
        Tone tone;
    } cases[] = {{0, "Nominal", Tone::green}, {1, "Fair", Tone::yellow},       {2, "Serious", Tone::orange},
                 {3, "Critical", Tone::red},  {4, "Unknown", Tone::secondary}, {-1, "Unknown", Tone::secondary}};
    for (const auto& c : cases) {
        EXPECT_EQ(thermalLook(c.state).text, c.text);
        EXPECT_EQ(thermalLook(c.state).tone, c.tone);
    }
}

TEST(StatsTexts, DriveBadgesSpaceAndShares) {
    const struct {
        DriveStat drive;
        const char* badge;
        const char* symbol;
        const char* space;
        Tone tone;
        double share;
    } cases[] = {
        {{"/", "/", 1000, 100, true, false, true},
         "Internal",
         "internaldrive",
         "100 bytes free of 1 KB",
         Tone::secondary,
         0.9},
        {{"/m", "m", 1000, 99, false, true, true},
         "External",
         "externaldrive",
         "99 bytes free of 1 KB",
         Tone::orange,
         0.901},
        {{"/n", "n", 2'000'000'000'000, 1'500'000'000'000, false, false, true},
         "Network/Other",
         "externaldrive",
         "1.5 TB free of 2 TB",
         Tone::secondary,
         0.25},
        {{"/z", "z", 0, 0, false, false, true},
         "Network/Other",
         "externaldrive",
         "0 bytes free of 0 bytes",
         Tone::secondary,
         0},
        {{"/s", "s", 0, 0, false, false, false}, "Network/Other", "externaldrive", "unavailable", Tone::secondary, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drive.id);
        EXPECT_EQ(driveBadgeText(c.drive), c.badge);
        EXPECT_EQ(driveSymbol(c.drive), c.symbol);
        EXPECT_EQ(driveSpaceText(c.drive), c.space);
        // Orange starts below a tenth free: 100 of 1000 is not yet low, 99 is. A drive of size 0
        // is not coloured.
        EXPECT_EQ(driveSpaceTone(c.drive), c.tone);
        // (1000 − 99) / 1000 = 0.901; a total of 0 gives 0 rather than a division by zero.
        EXPECT_DOUBLE_EQ(driveUsedShare(c.drive), c.share);
    }
    EXPECT_EQ(memoryShare(500, 1000), 0.5);
    EXPECT_EQ(memoryShare(500, 0), 0);
    // 0.125 is exact in binary, so 0.13 shows that a tie is rounded up.
    EXPECT_EQ(coresCaption(8, {1, 2.5, 0.125}), "8 cores · load average 1.00  2.50  0.13");
    EXPECT_EQ(memoryCaption(2'000'000'000, 0), "cache 2 GB · swap 0 bytes");
}

TEST(StatsTexts, DrivesInternalFirstThenByNameIgnoringCase) {
    std::vector<DriveStat> drives = {{"/1", "b", 1, 0, true},
                                     {"/2", "a", 1, 0, false},
                                     {"/3", "A", 1, 0, true},
                                     {"/4", "C", 1, 0, true},
                                     {"/5", "b", 1, 0, true}};
    sortDrives(drives);
    std::vector<std::string> order;
    for (const DriveStat& drive : drives) order.push_back(drive.id);
    // /2 comes last in spite of its name because it is not internal. /1 and /5 are both "b" and
    // keep their given order.
    EXPECT_EQ(order, (std::vector<std::string>{"/3", "/1", "/5", "/4", "/2"}));
}

}  // namespace
}  // namespace orvelo::stats
