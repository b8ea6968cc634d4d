#include "web/WebRenderCoordinator.h"

#include "player/VideoPlayer.h"

namespace orvelo {

VideoPlayer* WebRenderCoordinator::player() const { return player_; }

void WebRenderCoordinator::setPlayer(VideoPlayer* player) { player_ = player; }

void WebRenderCoordinator::stopAll() {
    // Renderers start only once web-page rows can be cued; until then none is running.
}

}  // namespace orvelo
