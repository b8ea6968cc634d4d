#include "web/WebRendererMemoryBound.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>

namespace orvelo {

std::optional<std::int64_t> WebRendererMemoryBound::residentBytes(pid_t pid) {
    if (pid <= 0) return std::nullopt;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/statm", int(pid));
    const int file = ::open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0) return std::nullopt;
    char text[128];
    const ssize_t length = ::read(file, text, sizeof text - 1);
    ::close(file);
    if (length <= 0) return std::nullopt;
    text[length] = '\0';
    // Sizes in pages: the whole program, then the part resident.
    long long total = 0;
    long long resident = 0;
    if (std::sscanf(text, "%lld %lld", &total, &resident) != 2) return std::nullopt;
    return std::int64_t(resident) * ::sysconf(_SC_PAGESIZE);
}

std::optional<std::int64_t> WebRendererMemoryBound::endIfOver(pid_t pid) const {
    const std::optional<std::int64_t> resident = residentBytes(pid);
    if (!resident || *resident <= limitBytes_) return std::nullopt;
    // Nothing of the page is worth saving, and a page this busy allocating might not
    // answer a gentler request in time.
    if (::kill(pid, SIGKILL) != 0) return std::nullopt;
    return resident;
}

}  // namespace orvelo
