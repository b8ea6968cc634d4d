#pragma once

// The GPUs' utilisation, from what the kernel exposes under /sys/class/drm: amdgpu's
// gpu_busy_percent. A card that does not report a busy share (other drivers) is left out.

#include <filesystem>
#include <string>
#include <vector>

namespace orvelo::stats {

struct GPUStat {
    // "gpu" followed by the card's 0-based position among the cards.
    std::string id;
    // The card's product name, else its driver's name, else "GPU " and its 1-based position.
    std::string name;
    int utilizationPercent = 0;
    bool operator==(const GPUStat&) const = default;
};

// The cards "cardN" of root/sys/class/drm in the order of N; empty when there is no such
// folder.
std::vector<GPUStat> sampleGPUs(const std::filesystem::path& root);

}  // namespace orvelo::stats
