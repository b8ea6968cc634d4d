#pragma once

// The drag of the divider between the playlist column and the rest of the window: it
// starts from the width the column has on screen (not the stored one, which the window
// may not be honouring), follows the drag's whole translation clamped to the scale's
// bounds, and stores every new width at once.

namespace orvelo {

class AppSettings;
class PlaylistViewState;

class SidebarDividerDrag {
public:
    SidebarDividerDrag(PlaylistViewState& state, AppSettings& settings) : state_(state), settings_(settings) {}

    // The window's total width as the drag goes on, and the pointer's horizontal travel
    // since the drag began.
    void dragChanged(double totalWidth, double translation);
    void dragEnded();

private:
    PlaylistViewState& state_;
    AppSettings& settings_;
};

}  // namespace orvelo
