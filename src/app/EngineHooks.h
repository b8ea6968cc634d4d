#pragma once

// The few engine calls the application shell makes. Shutting the output down goes to the
// current player. Set once by the services wiring (or a test), before any other thread
// reads them; the defaults below do nothing.

#include <QString>

#include <functional>

namespace orvelo {

struct EngineHooks {
    // zk_set_hide_cursor_on_external
    std::function<void(bool hide)> setHideCursorOnExternal = [](bool) {};
    // zk_get_genlock_status: 1 locked (reference text in the buffer), 0 unlocked, else no
    // answer (-1 by default, which the sync link reports as "n/a").
    std::function<int(const QString& outputStableId, char* buffer, int bufferSize)> genlockStatus =
        [](const QString&, char*, int) { return -1; };
    // The current player's shutdownAJADevice(), when a player exists.
    std::function<void()> shutdownOutputDevice = [] {};
};

// The hooks of the running application: the engine's genlock answer and cursor setting,
// and the output shutdown going to the current player.
EngineHooks playerEngineHooks();

// The engine's answer for genlockStatus: the reference state of the output with that
// stable identifier, attached or not.
int engineGenlockStatus(const QString& outputStableId, char* buffer, int bufferSize);

}  // namespace orvelo
