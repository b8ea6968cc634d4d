// Which output format an attached device is given: the configured one when the device lists
// it, else the nearest one it lists.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "player/ListedOutputFormat.h"

namespace orvelo {
namespace {

using F = AJAOutputFormat;

TEST(ListedOutputFormat, TheConfiguredFormatOrTheNearestTheDeviceLists) {
    const std::vector<F> fiftyHertzFamily{F::hd1080p25, F::hd1080p50, F::uhd2160p25, F::uhd2160p50};
    const std::vector<F> hdOnly{F::hd1080p25, F::hd1080p2997, F::hd1080p50, F::hd1080p5994};
    const std::vector<F> every = allCases<F>();
    // Each row gives the configured format, what the device lists and the format expected back.
    // The rate is weighed first: for UHD 29.97 with UHD 25 and HD 30 listed, the rates are about
    // 4.97 and 0.03 away, so HD 30 wins despite its raster. The raster decides only between
    // equally near rates, and the order of the formats settles what is still equal.
    const struct {
        const char* name;
        F configured;
        std::vector<F> listed;
        F given;
    } cases[] = {
        {"listed: kept", F::uhd2160p50, fiftyHertzFamily, F::uhd2160p50},
        {"every format listed: kept", F::uhd4320p5994, every, F::uhd4320p5994},
        {"UHD 29.97 on a 25/50 device: UHD 25", F::uhd2160p2997, fiftyHertzFamily, F::uhd2160p25},
        {"UHD 59.94 on a 25/50 device: UHD 50", F::uhd2160p5994, fiftyHertzFamily, F::uhd2160p50},
        {"UHD 29.97 on an HD device: HD at the same rate", F::uhd2160p2997, hdOnly, F::hd1080p2997},
        {"8K 25 on an HD device: HD 25", F::uhd4320p25, hdOnly, F::hd1080p25},
        {"the rate goes before the raster", F::uhd2160p2997, {F::uhd2160p25, F::hd1080p30}, F::hd1080p30},
        {"equally near rates: the nearer raster", F::uhd2160p2997, {F::hd1080p30, F::uhd2160p30}, F::uhd2160p30},
        {"equally near: the earlier format", F::hd1080p2997, {F::hd1080p30, F::uhd2160p30}, F::hd1080p30},
        {"nothing listed: kept", F::uhd2160p2997, {}, F::uhd2160p2997},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The callback stands in for the device: it is asked about one spec at a time, so a match
        // is made on width, height and rate. With an empty list it refuses each spec, and the
        // configured format comes back.
        const F given = listedOutputFormat(c.configured, [&](const OutputFormatSpec& spec) {
            for (F format : c.listed) {
                const OutputFormatSpec listed = outputFormatSpec(format);
                if (listed.width == spec.width && listed.height == spec.height && listed.fps == spec.fps) return true;
            }
            return false;
        });
        // Compared as text so that a failure prints the formats readably.
        EXPECT_EQ(rawValue(given).toStdString(), rawValue(c.given).toStdString());
    }
}

TEST(ListedOutputFormat, ADeviceIsOfferedTheOthersNearestFirst) {
    const std::vector<F> offered = formatsNearestFirst(F::hd1080p2997);
    // One fewer than all formats, together with the zero count below, shows that only the
    // configured format is left out.
    EXPECT_EQ(offered.size() + 1, allCases<F>().size());
    EXPECT_EQ(std::count(offered.begin(), offered.end(), F::hd1080p2997), 0) << "the configured one is not offered";
    // The same rate at the nearer rasters first, then the next nearest rates.
    const std::vector<F> nearest{F::uhd2160p2997, F::uhd4320p2997, F::hd1080p30, F::uhd2160p30,
                                 F::uhd4320p30,   F::hd1080p25,    F::uhd2160p25};
    ASSERT_GE(offered.size(), nearest.size());
    // Only the head of the list is compared; the order of the formats after these seven is left
    // open.
    EXPECT_EQ(std::vector<F>(offered.begin(), offered.begin() + std::ptrdiff_t(nearest.size())), nearest);
}

}  // namespace
}  // namespace orvelo
