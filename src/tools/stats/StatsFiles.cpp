/*
 * Reads the kernel's small text files whole and, for those that hold one number, parses that text
 * strictly. Both public functions go through readWhole, so a failed open or read gives nothing,
 * never partial text.
 */
#include "tools/stats/StatsFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace orvelo::stats {
namespace {

std::optional<std::string> readWhole(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buffer[4096];
    // Reads on until read() returns 0 instead of asking for the size first, because files under
    // /proc report a size of 0.
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0) break;
        text.append(buffer, size_t(got));
    }
    ::close(fd);
    return text;
}

}  // namespace

std::optional<std::string> readSmallFile(const std::filesystem::path& root, std::string_view relative) {
    // `relative` must not begin with a slash: joining an absolute path would drop `root`.
    return readWhole(root / relative);
}

std::optional<long long> readIntegerFile(const std::filesystem::path& file) {
    const std::optional<std::string> text = readWhole(file);
    if (!text) return std::nullopt;
    const char* begin = text->data();
    const char* end = begin + text->size();
    while (begin < end && (*begin == ' ' || *begin == '\t')) ++begin;
    long long value = 0;
    const auto [next, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || next == begin) return std::nullopt;
    // Blanks and newlines may follow the number, nothing else: "42\n" gives 42, "42 kB" gives
    // nothing.
    for (const char* rest = next; rest < end; ++rest) {
        if (*rest != ' ' && *rest != '\t' && *rest != '\n') return std::nullopt;
    }
    return value;
}

}  // namespace orvelo::stats
