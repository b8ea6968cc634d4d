/*
 * Reads three numbers from the start of a small text file afresh on each call.
 */
#include "tools/stats/LoadAverage.h"

#include "tools/stats/StatsFiles.h"

#include <sstream>
#include <string>

namespace orvelo::stats {

std::optional<LoadAverage> readLoadAverage(const std::filesystem::path& root) {
    const std::optional<std::string> text = readSmallFile(root, "proc/loadavg");
    if (!text) return std::nullopt;
    std::istringstream fields(*text);
    LoadAverage averages;
    // Once one extraction fails the later ones fail too, so a single test covers all three and no
    // partly filled result is returned.
    if (!(fields >> averages.one >> averages.five >> averages.fifteen)) return std::nullopt;
    return averages;
}

}  // namespace orvelo::stats
