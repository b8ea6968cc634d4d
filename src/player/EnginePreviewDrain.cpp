#include "player/EnginePreviewDrain.h"

#include <algorithm>
#include <array>

namespace orvelo {
namespace {

constexpr int32_t kDrainSlots = 8;

// The C interface's picture handle is the engine's picture; each arrives with a
// reference of its own, which the wrapper takes over.
RetainedPixelBuffer adoptPicture(orvelo_pixel_buffer* handle) {
    return RetainedPixelBuffer::adopt(reinterpret_cast<PixelBuffer*>(handle));
}

}  // namespace

PreviewDrain drainEnginePreviewFrames(orvelo_player* player, std::vector<RetainedPixelBuffer>& into) {
    if (player == nullptr) return {};
    std::array<orvelo_pixel_buffer*, kDrainSlots> slots{};
    orvelo_pixel_buffer* current = nullptr;
    double paceFps = 0;
    const int32_t count = player_drain_preview_frames(player, slots.data(), kDrainSlots, &current, &paceFps);
    const int32_t filled = std::clamp(count, 0, kDrainSlots);
    for (int32_t i = 0; i < filled; ++i) {
        if (slots[size_t(i)] != nullptr) into.push_back(adoptPicture(slots[size_t(i)]));
    }
    return {adoptPicture(current), paceFps};
}

}  // namespace orvelo
