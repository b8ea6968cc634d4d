// The AJA sink's format questions: the card format of each raster class and rate, the
// reference rates, whether a card can output a format, and whether its reference can
// lock a clip's rate; the wire plans' connectors and routes.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "AjaSinkRig.h"
#include "engine/output/aja/AJADeviceSink.h"
#include "engine/output/aja/AjaWirePlan.h"

namespace orvelo::engine {
namespace {

using devices::aja::AjaFrameRate;
using devices::aja::AjaInputCrosspoint;
using devices::aja::AjaOutputCrosspoint;
using F = devices::aja::AjaVideoFormat;

// One row of the selection table; the raster and rate are what a caller asks for, not necessarily
// a standard format.
struct FormatCase {
    int width;
    int height;
    double fps;
    F expected;
};

// Selection never refuses: an odd raster or rate lands on some card format, and whether the card
// can output it is a separate question. More than 1620 lines means the 4K class. The width then
// goes to the nearest of 1920, 2048, 3840 and 4096, ties to the smaller: 1984 is halfway between
// 1920 and 2048 and counts as 1920, while 1985 counts as 2048.
TEST(AjaSinkFormat, SelectsTheCardFormatByRasterClassAndRate) {
    const FormatCase cases[] = {
        // Every rate column, HD.
        {1920, 1080, 60.0, F::F1080p6000A},
        {1920, 1080, 59.94, F::F1080p5994A},
        {1920, 1080, 50.0, F::F1080p5000A},
        {1920, 1080, 30.0, F::F1080p3000},
        {1920, 1080, 29.97, F::F1080p2997},
        {1920, 1080, 25.0, F::F1080p2500},
        {1920, 1080, 24.0, F::F1080p2400},
        {1920, 1080, 23.976, F::F1080p2398},
        // Rates between the columns.
        {1920, 1080, 48.0, F::F1080p5000A},
        {1920, 1080, 28.0, F::F1080p2997},
        {1920, 1080, 27.4, F::F1080p2398},
        {1920, 1080, 0.0, F::F1080p2398},
        {1920, 1080, -5.0, F::F1080p2398},
        {1920, 1080, 120.0, F::F1080p5000A},
        // Band edges are inclusive.
        {1920, 1080, 59.99, F::F1080p6000A},
        {1920, 1080, 60.01, F::F1080p6000A},
        {1920, 1080, 25.1, F::F1080p2500},
        {1920, 1080, 23.97, F::F1080p2398},
        // The raster classes and their width bands.
        {1984, 1620, 25.0, F::F1080p2500},
        {1985, 1080, 25.0, F::F1080p2K2500},
        {2048, 1080, 59.94, F::F1080p2K5994A},
        {2944, 1080, 24.0, F::F1080p2K2400},
        {3840, 1080, 25.0, F::F1080p2500},
        {3968, 1620, 30.0, F::F1080p3000},
        {3969, 1080, 30.0, F::F1080p2K3000},
        {1920, 1621, 25.0, F::F4x1920x1080p2500},
        {3840, 2160, 59.94, F::F4x1920x1080p5994},
        {3840, 2160, 23.976, F::F4x1920x1080p2398},
        {2048, 2160, 29.97, F::F4x2048x1080p2997},
        {4096, 2160, 60.0, F::F4x2048x1080p6000},
        {4096, 2160, 50.0, F::F4x2048x1080p5000},
    };
    // The raster and rate go into the failure message because the rows have no names and the enum
    // value alone would not tell which one failed.
    for (const FormatCase& c : cases) {
        EXPECT_EQ(AJADeviceSink::selectFormat(c.width, c.height, c.fps), c.expected)
            << c.width << "x" << c.height << " @ " << c.fps;
    }
}

// Stricter than selectFormat: a rate outside the narrow bands gives Unknown instead of a
// neighbour, and 48 and 47.952 have rates of their own. The bands for 24 and 23.976 nearly touch,
// so 23.985 is already 24 while 23.976 is not.
TEST(AjaSinkFormat, MapsRequestedRatesToReferenceRates) {
    const struct {
        double fps;
        AjaFrameRate expected;
    } cases[] = {
        {60.0, AjaFrameRate::R6000},    {59.94, AjaFrameRate::R5994},  {59.93, AjaFrameRate::R5994},
        {50.0, AjaFrameRate::R5000},    {48.0, AjaFrameRate::R4800},   {47.952, AjaFrameRate::R4795},
        {30.0, AjaFrameRate::R3000},    {29.97, AjaFrameRate::R2997},  {25.0, AjaFrameRate::R2500},
        {24.0, AjaFrameRate::R2400},    {24.05, AjaFrameRate::R2400},  {23.985, AjaFrameRate::R2400},
        {23.976, AjaFrameRate::R2398},  {23.955, AjaFrameRate::R2398}, {23.95, AjaFrameRate::Unknown},
        {59.96, AjaFrameRate::Unknown}, {12.0, AjaFrameRate::Unknown}, {0.0, AjaFrameRate::Unknown},
    };
    for (const auto& c : cases) EXPECT_EQ(AJADeviceSink::referenceFrameRateFor(c.fps), c.expected) << c.fps;
}

// Support depends on the opened card and on a limit of 2160 lines that holds even for a 4K card.
// 4096x2161 is refused although selectFormat would still place it in the 4K class.
TEST(AjaSinkFormat, AnHdOnlyCardRefusesUhdAndNoCardGoesAbove2160Lines) {
    test::AjaSinkRig hdOnly(R"({"raster": "HD"})");
    auto hdSink = hdOnly.makeSink();
    EXPECT_FALSE(hdSink->supportsOutputFormat({1920, 1080, 25.0}));  // not opened yet
    ASSERT_TRUE(hdSink->initialize());
    EXPECT_TRUE(hdSink->supportsOutputFormat({1920, 1080, 25.0}));
    EXPECT_TRUE(hdSink->supportsOutputFormat({2048, 1080, 24.0}));
    EXPECT_FALSE(hdSink->supportsOutputFormat({3840, 2160, 25.0}));

    // Configure on the HD card refuses a UHD raster with the format text and stays unready.
    EXPECT_FALSE(hdSink->configure({3840, 2160, 25.0}));
    // The text is pinned because lastError is how a caller learns why configure returned false.
    EXPECT_EQ(hdSink->lastError(), "SetVideoFormat failed on AJA device");
    EXPECT_FALSE(hdSink->isReady());

    // A rig without options simulates a card that takes 4K rasters, so the refusals below come
    // from the line count and not from the card.
    test::AjaSinkRig fourK;
    auto fourKSink = fourK.makeSink();
    ASSERT_TRUE(fourKSink->initialize());
    EXPECT_TRUE(fourKSink->supportsOutputFormat({4096, 2160, 60.0}));
    EXPECT_FALSE(fourKSink->supportsOutputFormat({4096, 2161, 25.0}));
    EXPECT_FALSE(fourKSink->supportsOutputFormat({7680, 4320, 25.0}));
}

// The result is 0 when the reference can lock the clip's rate, 1 when it cannot, and -1 when there
// is no answer: sink not opened, no reference, or a clip rate such as 12 that maps to no reference
// rate. Rates need not be equal: 29.97 locks 23.976, as both are 1000/1001 rates, but 24 does not.
TEST(AjaSinkFormat, ReferenceLockCheckComparesClockFamilies) {
    const struct {
        const char* reference;
        double clipFps;
        int expected;
        // Interlaced references are given in frames, not fields, so 1080i50 reads as 25. The 0.0
        // in the -1 rows is a filler that is not compared.
        double referenceFps;
    } cases[] = {
        {"1080i50", 25.0, 0, 25.0},       {"1080i50", 50.0, 0, 25.0},   {"1080i59.94", 25.0, 1, 29.97},
        {"1080i59.94", 23.976, 0, 29.97}, {"1080p24", 23.976, 1, 24.0}, {"", 25.0, -1, 0.0},
        {"1080i50", 12.0, -1, 0.0},
    };
    for (const auto& c : cases) {
        const std::string reference = *c.reference ? std::string(R"({"reference": ")") + c.reference + R"("})" : "{}";
        test::AjaSinkRig rig(reference);
        auto sink = rig.makeSink();
        double referenceFps = -1;
        EXPECT_EQ(sink->referenceLockCheck(c.clipFps, &referenceFps), -1) << "not opened";
        ASSERT_TRUE(sink->initialize());
        EXPECT_EQ(sink->referenceLockCheck(c.clipFps, &referenceFps), c.expected) << c.reference << " " << c.clipFps;
        if (c.expected >= 0) {
            EXPECT_NEAR(referenceFps, c.referenceFps, 0.01) << c.reference;
        }
        // The rate pointer is optional, and leaving it out must not change the answer.
        EXPECT_EQ(sink->referenceLockCheck(c.clipFps, nullptr), c.expected);
    }
}

TEST(AjaSinkWirePlans, NamesMasksAndRoutesOfEachPlan) {
    using In = AjaInputCrosspoint;
    using Out = AjaOutputCrosspoint;
    const struct {
        // Kept as an int so that 8 and -1, which name no plan, can be cast and shown to give "?",
        // empty masks and no routes.
        int plan;
        const char* name;
        uint32_t transmit;
        // Differs from the transmit mask only for the single-cable plans: they feed all four
        // outputs (0xF) but switch on SDI3 alone (0x4).
        uint32_t routed;
        size_t routes;
        AjaRoute lastRoute;
    } cases[] = {
        {0, "none", 0x0, 0x0, 0, {}},
        {1, "HD on SDI3", 0x4, 0x4, 1, {In::SdiOut3Input, Out::FrameBuffer1Yuv}},
        {2, "single cable 12G on SDI3", 0x4, 0xF, 8, {In::SdiOut4Input, Out::Mux425_2BYuv}},
        {3, "single cable 6G on SDI3", 0x4, 0xF, 8, {In::SdiOut4Input, Out::Mux425_2BYuv}},
        {4, "Square Division, SDI1-4", 0xF, 0xF, 4, {In::SdiOut4Input, Out::FrameBuffer4Yuv}},
        {5, "2SI quad-link 3G Level A, SDI1-4", 0xF, 0xF, 8, {In::SdiOut4Input, Out::Mux425_2BYuv}},
        {6, "2SI dual-link 3G Level B, SDI3+SDI4", 0xC, 0xC, 8, {In::SdiOut4InputDs2, Out::Mux425_2BYuv}},
        {7, "2SI dual-link 3G Level B, SDI1+SDI2", 0x3, 0x3, 8, {In::SdiOut2InputDs2, Out::Mux425_2BYuv}},
        {8, "?", 0x0, 0x0, 0, {}},
        {-1, "?", 0x0, 0x0, 0, {}},
    };
    for (const auto& c : cases) {
        const auto plan = AjaWirePlan(c.plan);
        EXPECT_EQ(wirePlanName(plan), c.name);
        EXPECT_EQ(wirePlanTransmitMask(plan), c.transmit) << c.name;
        EXPECT_EQ(wirePlanRoutedMask(plan), c.routed) << c.name;
        const auto routes = wirePlanConnections(plan);
        // The size must be an ASSERT, since calling back() or front() on an empty list is
        // undefined.
        ASSERT_EQ(routes.size(), c.routes) << c.name;
        if (c.routes > 0) {
            EXPECT_EQ(routes.back(), c.lastRoute) << c.name;
        }
        // Every 2SI plan starts by feeding the muxes from the frame stores' two halves.
        if (c.routes == 8) {
            EXPECT_EQ(routes.front(), AjaRoute(In::Mux425_1AInput, Out::FrameBuffer1Yuv)) << c.name;
        }
    }
}

// Transport names are looked up by number, with 6 as the first value past the known ones. The
// format classes are checked as three independent flags.
TEST(AjaSinkWirePlans, TransportNamesAndFormatClasses) {
    const char* names[] = {"Auto",           "Quad, 2 wires", "Quad, 4 wires", "2SI", "Quarter, 1 wire",
                           "12G/6G, 1 wire", "unknown"};
    for (uint32_t transport = 0; transport <= 6; ++transport) EXPECT_EQ(transportName(transport), names[transport]);

    const struct {
        F format;
        bool fourK;
        // High rate is a property of the 4K class here: 1080p at 60 is false, while 4x1920x1080p
        // at 50 is true.
        bool highRate;
        // True only for single 2048-wide rasters; the 4x2048 formats count as 4K class instead, so
        // no row has both flags set.
        bool twoKWideHd;
    } cases[] = {
        {F::F1080p2500, false, false, false},       {F::F1080p6000A, false, false, false},
        {F::F1080p2K2398, false, false, true},      {F::F1080p2K2500, false, false, true},
        {F::F1080p2K5994A, false, false, true},     {F::F4x1920x1080p2398, true, false, false},
        {F::F4x1920x1080p3000, true, false, false}, {F::F4x1920x1080p5000, true, true, false},
        {F::F4x2048x1080p6000, true, true, false},  {F::F4x2048x1080p2997, true, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isFourKClassFormat(c.format), c.fourK) << int(c.format);
        EXPECT_EQ(isHighRateFormat(c.format), c.highRate) << int(c.format);
        EXPECT_EQ(isTwoKWideHdFormat(c.format), c.twoKWideHd) << int(c.format);
    }
}

}  // namespace
}  // namespace orvelo::engine
