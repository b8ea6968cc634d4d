/*
 * Reads the first number of proc/uptime below the given root and ignores what follows it.
 */
#include "tools/stats/SystemUptime.h"

#include "tools/stats/StatsFiles.h"

#include <sstream>
#include <string>

namespace orvelo::stats {

std::optional<double> readSystemUptime(const std::filesystem::path& root) {
    const std::optional<std::string> text = readSmallFile(root, "proc/uptime");
    if (!text) return std::nullopt;
    std::istringstream fields(*text);
    double seconds = 0;
    // Text without a leading number, or with a negative one, counts as unreadable.
    if (!(fields >> seconds) || seconds < 0) return std::nullopt;
    return seconds;
}

}  // namespace orvelo::stats
