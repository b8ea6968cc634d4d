#pragma once

// Memory figures from /proc/meminfo, in bytes. Linux has no "wired" or "compressor" count
// of its own; they are mapped once, here:
//   wired      = Unevictable (which holds Mlocked) + SUnreclaim + KernelStack + PageTables,
//                memory that cannot be paged out or reclaimed;
//   active     = Active;
//   compressed = Zswap, the compressed pool (0 where the kernel does not report it).

#include <cstdint>
#include <filesystem>
#include <optional>

namespace orvelo::stats {

struct MemoryCounters {
    int64_t totalBytes = 0;
    int64_t wiredBytes = 0;
    int64_t activeBytes = 0;
    int64_t compressedBytes = 0;
};

// Nothing when root/proc/meminfo cannot be read or lacks MemTotal or Active.
std::optional<MemoryCounters> readMemoryCounters(const std::filesystem::path& root);
// Wired + active + compressed, never more than `totalBytes`.
int64_t usedBytes(const MemoryCounters& counters, int64_t totalBytes);

}  // namespace orvelo::stats
