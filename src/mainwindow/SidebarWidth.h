#pragma once

// The playlist column's width bounds and the width it takes on screen. The bounds grow
// with the interface scale: the minimum by half the scale's increase, the maximum fully.

#include "settings/SettingsEnums.h"

namespace orvelo {

// 380 at scale 1.0, 427.5 at 1.25.
double sidebarMinimumWidth(UIFontScale scale);
// 560 at scale 1.0, 700 at 1.25.
double sidebarMaximumWidth(UIFontScale scale);
// The stored width clamped to the bounds, and never more than the window leaves beside
// the 701 points the rest of the window needs, unless that falls below the minimum.
double effectiveSidebarWidth(double totalWidth, double storedWidth, UIFontScale scale);

}  // namespace orvelo
