// The C interface: creating and destroying a player.

#include <new>

#include "engine/PlayerApiSupport.h"

using namespace orvelo::engine;

extern "C" {

orvelo_player* player_create(void) {
    try {
        return handleFor(new VideoFilePlayer());
    } catch (...) {
        return nullptr;
    }
}

void player_destroy(orvelo_player* player) { delete playerFrom(player); }

}  // extern "C"
