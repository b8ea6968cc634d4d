#pragma once

// Per-processor tick counters from /proc/stat and the busy share between two readings.
// The kernel's counters are 64-bit; they are kept modulo 2^32, and differences are taken
// in that arithmetic, so a counter that wrapped still gives its small forward difference.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace orvelo::stats {

// user, system, idle, nice. Linux counts more kinds of time: iowait is idle time, irq,
// softirq and steal are time the processor was kept from the user's work, counted as
// system time; guest time is already inside user and nice.
using CoreTicks = std::array<uint32_t, 4>;

// The "cpuN" lines of root/proc/stat in file order; nothing when the file cannot be read
// or holds no processor line.
std::optional<std::vector<CoreTicks>> readCoreTicks(const std::filesystem::path& root);
// The busy share (0…1) of each processor of `now`; 0 for a processor without an entry in
// `previous` and for one whose counters did not move.
std::vector<double> coreLoads(const std::vector<CoreTicks>& previous, const std::vector<CoreTicks>& now);

}  // namespace orvelo::stats
