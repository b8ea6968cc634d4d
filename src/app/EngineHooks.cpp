/*
 * Binds the application's hooks to the engine's C calls and to the current player, which is looked
 * up at each shutdown call, so the hooks may be made before a player exists.
 */
#include "app/EngineHooks.h"

#include "engine/player_api.h"
#include "player/VideoPlayer.h"

namespace orvelo {

EngineHooks playerEngineHooks() {
    EngineHooks hooks;
    hooks.genlockStatus = engineGenlockStatus;
    hooks.setHideCursorOnExternal = [](bool hide) { zk_set_hide_cursor_on_external(hide); };
    hooks.shutdownOutputDevice = [] {
        if (VideoPlayer* player = VideoPlayer::currentInstance()) player->shutdownAJADevice();
    };
    return hooks;
}

int engineGenlockStatus(const QString& outputStableId, char* buffer, int bufferSize) {
    // The temporary UTF-8 bytes live until the engine call returns.
    return int(zk_get_genlock_status(outputStableId.toUtf8().constData(), buffer, bufferSize));
}

}  // namespace orvelo
