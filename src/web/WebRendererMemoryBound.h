#pragma once

// The most memory one web page's renderer process may hold. A page that allocates without
// end would otherwise grow its renderer until the machine runs short and the playout
// itself suffers: past the bound its renderer is ended, as a crashed one would be. The
// resident size is read from /proc, which costs a few microseconds, so the main thread
// checks it itself.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>

namespace orvelo {

class WebRendererMemoryBound {
public:
    // Far above what an ordinary page needs, well below what would starve the playout.
    static constexpr std::int64_t kDefaultLimitBytes = std::int64_t{1024} * 1024 * 1024;
    // At 200 MB/s a page grows by about 50 MB between two checks.
    static constexpr std::chrono::milliseconds kCheckInterval{250};

    explicit WebRendererMemoryBound(std::int64_t limitBytes = kDefaultLimitBytes) : limitBytes_(limitBytes) {}

    std::int64_t limitBytes() const { return limitBytes_; }

    // Ends the process `pid` when it holds more than the bound: returns the bytes it held
    // then, or none when it is within the bound, gone or not a process.
    std::optional<std::int64_t> endIfOver(pid_t pid) const;

    // The resident size of the process `pid`; none when it cannot be read (gone).
    static std::optional<std::int64_t> residentBytes(pid_t pid);

private:
    std::int64_t limitBytes_;
};

}  // namespace orvelo
