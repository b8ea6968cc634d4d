#include "mainwindow/playlist/SidebarDividerDrag.h"

#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/SidebarWidth.h"
#include "settings/AppSettings.h"

#include <algorithm>

namespace orvelo {

void SidebarDividerDrag::dragChanged(double totalWidth, double translation) {
    const UIFontScale scale = settings_.uiFontScale.value();
    if (!state_.dividerDragStartWidth()) {
        state_.setDividerDragStartWidth(effectiveSidebarWidth(totalWidth, state_.storedSidebarWidth(), scale));
    }
    const double minimum = sidebarMinimumWidth(scale);
    const double width = state_.dividerDragStartWidth().value_or(minimum) + translation;
    state_.setStoredSidebarWidth(std::clamp(width, minimum, sidebarMaximumWidth(scale)));
}

void SidebarDividerDrag::dragEnded() { state_.setDividerDragStartWidth(std::nullopt); }

}  // namespace orvelo
