// The C interface of the external display: its windowing side and the pointer setting.

#include <atomic>

#include "engine/output/display/InstalledExternalDisplay.h"
#include "engine/player_api.h"

namespace {

std::atomic<bool> gHideCursorWanted{false};

}  // namespace

extern "C" {

bool zk_install_external_display(const zk_external_display_ops* ops) {
    return orvelo::engine::installExternalDisplayOps(ops);
}

void zk_set_hide_cursor_on_external(bool hide) { gHideCursorWanted.store(hide); }

bool zk_hide_cursor_on_external(void) { return gHideCursorWanted.load(); }

}  // extern "C"
