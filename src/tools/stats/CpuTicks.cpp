/*
 * Parses processor counters into snapshots and turns two snapshots into loads. Nothing is
 * remembered between calls: the caller keeps the earlier snapshot and passes it with the newer
 * one. Entries are paired by their position in the vectors, not by processor number.
 */
#include "tools/stats/CpuTicks.h"

#include "tools/stats/StatsFiles.h"

#include <sstream>
#include <string>

namespace orvelo::stats {

std::optional<std::vector<CoreTicks>> readCoreTicks(const std::filesystem::path& root) {
    const std::optional<std::string> text = readSmallFile(root, "proc/stat");
    if (!text) return std::nullopt;
    std::vector<CoreTicks> cores;
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line)) {
        // "cpu " is the sum over all processors; "cpuN" is one.
        if (line.size() < 4 || line.compare(0, 3, "cpu") != 0 || line[3] < '0' || line[3] > '9') continue;
        std::istringstream fields(line);
        std::string name;
        uint64_t user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
        fields >> name >> user >> nice >> system >> idle;
        // A line without all of the first four counters is skipped, so it takes up no position.
        if (!fields) continue;
        // Older kernels stop before these.
        fields >> iowait >> irq >> softirq >> steal;
        // The sums are made in 64 bits and then cut to their low 32 bits. Counters missing from
        // the line count as 0.
        cores.push_back(
            {uint32_t(user), uint32_t(system + irq + softirq + steal), uint32_t(idle + iowait), uint32_t(nice)});
    }
    if (cores.empty()) return std::nullopt;
    return cores;
}

std::vector<double> coreLoads(const std::vector<CoreTicks>& previous, const std::vector<CoreTicks>& now) {
    std::vector<double> loads;
    loads.reserve(now.size());
    for (size_t i = 0; i < now.size(); ++i) {
        if (i >= previous.size()) {
            loads.push_back(0.0);
            continue;
        }
        // Unsigned subtraction carries across a wrap: from 4294967290 to 5 gives 11.
        const double user = uint32_t(now[i][0] - previous[i][0]);
        const double system = uint32_t(now[i][1] - previous[i][1]);
        const double idle = uint32_t(now[i][2] - previous[i][2]);
        const double nice = uint32_t(now[i][3] - previous[i][3]);
        const double total = user + system + idle + nice;
        // Differences of 30 user, 10 system, 50 idle and 10 nice give 50 / 100 = 0.5; the test
        // avoids dividing by zero when nothing moved.
        loads.push_back(total > 0 ? (user + system + nice) / total : 0.0);
    }
    return loads;
}

}  // namespace orvelo::stats
