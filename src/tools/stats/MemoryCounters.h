#pragma once

// Memory figures from /proc/meminfo, in bytes, as the kernel counts them:
//   used  = MemTotal − MemAvailable: the page cache and other memory the kernel would give
//           back on demand are not in use;
//   cache = Buffers + Cached + SReclaimable, the caches "free" shows as buff/cache;
//   swap  = SwapTotal − SwapFree, swap in use.

#include <cstdint>
#include <filesystem>
#include <optional>

namespace orvelo::stats {

struct MemoryCounters {
    int64_t totalBytes = 0;
    int64_t usedBytes = 0;
    int64_t cacheBytes = 0;
    int64_t swapUsedBytes = 0;
};

// Nothing when root/proc/meminfo cannot be read or lacks MemTotal or MemAvailable.
std::optional<MemoryCounters> readMemoryCounters(const std::filesystem::path& root);

}  // namespace orvelo::stats
