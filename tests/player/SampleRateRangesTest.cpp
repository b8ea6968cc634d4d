/*
 * Runs expandSampleRateRanges over a table of reported ranges and compares each result, order
 * included, with the exact list of rates expected.
 */
#include "player/SampleRateRanges.h"

#include <gtest/gtest.h>

namespace orvelo {
namespace {

TEST(SampleRateRanges, OfferSingleRatesAndTheStandardRatesInsideRanges) {
    struct Case {
        const char* what;
        std::vector<devices::sound::SampleRateRange> ranges;
        QList<double> rates;
    };
    // Results ascend without duplicates: 44100 given alone and again inside 8000 to 192000 appears
    // once. A single rate such as 32000 is kept, yet the range 8000 to 32000 yields nothing.
    const Case cases[] = {
        {"nothing reported", {}, {}},
        {"a range of one rate", {{48000, 48000}}, {48000}},
        {"a rate and a wide range", {{44100, 44100}, {8000, 192000}}, {44100, 48000, 88200, 96000, 176400, 192000}},
        {"unsorted single rates", {{96000, 96000}, {44100, 44100}, {32000, 32000}}, {32000, 44100, 96000}},
        {"limits are inside the range", {{48000, 96000}}, {48000, 88200, 96000}},
        {"a range below every standard rate", {{8000, 32000}}, {}},
        {"a rate a range repeats", {{48000, 48000}, {8000, 48000}}, {44100, 48000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(expandSampleRateRanges(c.ranges), c.rates);
    }
}

}  // namespace
}  // namespace orvelo
