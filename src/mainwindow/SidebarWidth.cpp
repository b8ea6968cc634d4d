/*
 * Computes the playlist column's width from the window width, the stored width and the interface
 * scale.
 */
#include "mainwindow/SidebarWidth.h"

#include "ui/InterfaceScaling.h"

#include <algorithm>

namespace orvelo {

namespace {
constexpr double kMinimumWidthAtScale1 = 380.0;
constexpr double kMaximumWidthAtScale1 = 560.0;
// What the preview and transport side of the window keeps at least.
constexpr double kRestOfWindowWidth = 701.0;
}  // namespace

double sidebarMinimumWidth(UIFontScale scale) {
    // At 1.25 the factor is 1 + 0.25 / 2 = 1.125, so 380 becomes 427.5.
    return kMinimumWidthAtScale1 * (1.0 + (scaleFactor(scale) - 1.0) / 2.0);
}

double sidebarMaximumWidth(UIFontScale scale) { return kMaximumWidthAtScale1 * scaleFactor(scale); }

double effectiveSidebarWidth(double totalWidth, double storedWidth, UIFontScale scale) {
    const double minimum = sidebarMinimumWidth(scale);
    const double chosen = std::min(std::max(storedWidth, minimum), sidebarMaximumWidth(scale));
    // At scale 1.0 with 500 stored, a 1200 window leaves 499 and gives 499; a 1000 window leaves
    // 299, which is raised to 380.
    return std::min(std::max(totalWidth - kRestOfWindowWidth, minimum), chosen);
}

}  // namespace orvelo
