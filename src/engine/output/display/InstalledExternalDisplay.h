#pragma once

// The external display the application installed through the C interface
// (zk_install_external_display), seen by the sink as an ExternalDisplay: the window
// calls go through the installed table, the refreshes it reports are counted here, and
// the timebase is the engine clock.

#include <memory>

#include "engine/output/display/ExternalDisplay.h"
#include "engine/player_api.h"

namespace orvelo::engine {

// False (nothing changed) for a table with a missing function; null withdraws it.
bool installExternalDisplayOps(const zk_external_display_ops* ops);
// A display over the installed table; null when none is installed.
std::unique_ptr<ExternalDisplay> makeInstalledExternalDisplay();

}  // namespace orvelo::engine
