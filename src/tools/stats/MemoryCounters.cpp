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
    const auto active = bytes("Active");
    if (!total || !active) return std::nullopt;
    MemoryCounters counters;
    counters.totalBytes = *total;
    counters.activeBytes = *active;
    counters.wiredBytes = bytes("Unevictable").value_or(0) + bytes("SUnreclaim").value_or(0) +
                          bytes("KernelStack").value_or(0) + bytes("PageTables").value_or(0);
    counters.compressedBytes = bytes("Zswap").value_or(0);
    return counters;
}

int64_t usedBytes(const MemoryCounters& counters, int64_t totalBytes) {
    return std::min(counters.wiredBytes + counters.activeBytes + counters.compressedBytes, totalBytes);
}

}  // namespace orvelo::stats
