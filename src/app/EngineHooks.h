#pragma once

// The few engine calls the application shell makes. Shutting the output down goes to the
// current player; the cursor and genlock calls belong to the output devices, which the
// engine does not drive yet: until then the cursor setting is only remembered and the
// genlock state reads "no answer". Set once, before any other thread reads them.

#include <QString>

#include <functional>

namespace orvelo {

struct EngineHooks {
    static EngineHooks& shared();

    // zk_set_hide_cursor_on_external
    std::function<void(bool hide)> setHideCursorOnExternal = [](bool) {};
    // zk_get_genlock_status: 1 locked (reference text in the buffer), 0 unlocked, else no answer.
    std::function<int(const QString& outputStableId, char* buffer, int bufferSize)> genlockStatus =
        [](const QString&, char*, int) { return -1; };
    // The current player's shutdownAJADevice(), when a player exists.
    std::function<void()> shutdownOutputDevice;
};

}  // namespace orvelo
