#pragma once

// Reading the kernel's small text files (/proc, /sys) under a root folder, so that the
// samplers run on a fixture tree as well as on "/".

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvelo::stats {

// The whole file at root/relative, or nothing when it cannot be read.
std::optional<std::string> readSmallFile(const std::filesystem::path& root, std::string_view relative);
// The file's first line read as a whole decimal number (surrounding spaces allowed).
std::optional<long long> readIntegerFile(const std::filesystem::path& file);

}  // namespace orvelo::stats
