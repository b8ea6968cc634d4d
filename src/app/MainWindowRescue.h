#pragma once

// Keeps the main window off the display that carries the programme output. The
// application object installs it as the settings' main-window rescue, which runs when the
// programme output moves to a display.

#include "ui/ScreenProvider.h"

#include <optional>

namespace orvelo {

class AppSettings;

class MainWindowRescue {
public:
    MainWindowRescue(const AppSettings& settings, const ScreenProvider& screens)
        : settings_(settings), screens_(screens) {}

    // The connected screen whose display number the "display:<n>" output names, if any.
    std::optional<ScreenInfo> programOutputScreen() const;

    // Moves the main window ("ORVELO…", not a Settings window; else the first untitled
    // window) to the first other screen that is not the programme screen, when its frame
    // touches the given screen. Main thread only.
    void evictMainWindow(const ScreenInfo& from) const;

private:
    const AppSettings& settings_;
    const ScreenProvider& screens_;
};

}  // namespace orvelo
