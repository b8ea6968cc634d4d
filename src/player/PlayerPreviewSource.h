#pragma once

// The preview's way into one player's engine. The preview's refresh thread drains
// through it while the player lives; the player closes it before destroying its engine,
// and closing waits for a drain in progress, so no drain can reach a destroyed engine.

#include <mutex>
#include <vector>

#include "engine/player_api.h"
#include "player/PreviewFrameSource.h"

namespace orvelo {

class PlayerPreviewSource final : public PreviewFrameSource {
public:
    explicit PlayerPreviewSource(orvelo_player* player) : player_(player) {}

    // From now on drains return nothing.
    void close();

    PreviewDrain drainPreviewFrames(std::vector<EnginePicture>& into) override;

private:
    std::mutex lock_;
    orvelo_player* player_;
};

}  // namespace orvelo
