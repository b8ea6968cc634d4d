/*
 * Collects the file's "key: number" lines into a map, then computes the counters from the keys it
 * needs, so the order of the lines does not matter. Only the total and the available memory are
 * required; other absent keys count as 0.
 */
#include "tools/stats/MemoryCounters.h"

#include "tools/stats/StatsFiles.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <string>

namespace orvelo::stats {

std::optional<MemoryCounters> readMemoryCounters(const std::filesystem::path& root) {
    const std::optional<std::string> text = readSmallFile(root, "proc/meminfo");
    if (!text) return std::nullopt;
    std::map<std::string, int64_t, std::less<>> kibibytes;
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        // Extraction stops after the number and ignores the unit: "MemTotal: 16384 kB" stores
        // 16384, which bytes() returns as 16777216.
        std::istringstream value(line.substr(colon + 1));
        int64_t amount = 0;
        if (value >> amount) kibibytes[line.substr(0, colon)] = amount;
    }
    const auto bytes = [&](std::string_view key) -> std::optional<int64_t> {
        const auto found = kibibytes.find(key);
        if (found == kibibytes.end()) return std::nullopt;
        return found->second * 1024;
    };
    const auto total = bytes("MemTotal");
    const auto available = bytes("MemAvailable");
    if (!total || !available) return std::nullopt;
    MemoryCounters counters;
    counters.totalBytes = *total;
    // Keeps the used figure between nothing and the total even if more is reported available than
    // exists.
    counters.usedBytes = std::clamp<int64_t>(*total - *available, 0, *total);
    counters.cacheBytes =
        bytes("Buffers").value_or(0) + bytes("Cached").value_or(0) + bytes("SReclaimable").value_or(0);
    // Without a SwapTotal line the difference could fall below zero, so it is held at 0.
    counters.swapUsedBytes = std::max<int64_t>(bytes("SwapTotal").value_or(0) - bytes("SwapFree").value_or(0), 0);
    return counters;
}

}  // namespace orvelo::stats
