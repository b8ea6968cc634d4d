/*
 * Empties the engine's preview queue in a single call through a fixed array of slots, and hands
 * each buffer to an EnginePicture together with the current picture and the reported pace.
 */
#include "player/EnginePreviewDrain.h"

#include <algorithm>
#include <array>

namespace orvelo {
namespace {

constexpr int32_t kDrainSlots = 8;

}  // namespace

PreviewDrain drainEnginePreviewFrames(orvelo_player* player, std::vector<EnginePicture>& into) {
    if (player == nullptr) return {};
    std::array<orvelo_pixel_buffer*, kDrainSlots> drained{};
    orvelo_pixel_buffer* current = nullptr;
    double paceFps = 0;
    const int32_t count = player_drain_preview_frames(player, drained.data(), kDrainSlots, &current, &paceFps);
    // The count bounds the array index below: -1 gives no passes and 12 gives 8.
    const int32_t filled = std::clamp(count, 0, kDrainSlots);
    for (int32_t i = 0; i < filled; ++i) {
        if (drained[size_t(i)] != nullptr) into.push_back(EnginePicture::adopt(drained[size_t(i)]));
    }
    return {EnginePicture::adopt(current), paceFps};
}

}  // namespace orvelo
