#pragma once

// The time since the machine started, from /proc/uptime.

#include <filesystem>
#include <optional>

namespace orvelo::stats {

// Seconds since boot; nothing when root/proc/uptime cannot be read.
std::optional<double> readSystemUptime(const std::filesystem::path& root);

}  // namespace orvelo::stats
