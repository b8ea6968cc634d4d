#include "app/EngineHooks.h"

#include "player/VideoPlayer.h"

namespace orvelo {

EngineHooks& EngineHooks::shared() {
    static EngineHooks hooks = [] {
        EngineHooks made;
        made.shutdownOutputDevice = [] {
            if (VideoPlayer* player = VideoPlayer::currentInstance()) player->shutdownAJADevice();
        };
        return made;
    }();
    return hooks;
}

}  // namespace orvelo
