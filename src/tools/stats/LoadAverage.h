#pragma once

// The 1-, 5- and 15-minute load averages, as getloadavg reads them from /proc/loadavg.

#include <filesystem>
#include <optional>

namespace orvelo::stats {

struct LoadAverage {
    double one = 0;
    double five = 0;
    double fifteen = 0;
    bool operator==(const LoadAverage&) const = default;
};

// The three averages of root/proc/loadavg; nothing unless all three are there.
std::optional<LoadAverage> readLoadAverage(const std::filesystem::path& root);

}  // namespace orvelo::stats
