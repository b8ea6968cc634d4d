#pragma once

// The countdown's windows for this copy of the program, and the surfaces the coordinator
// switches: the floating window, the full-screen display, the web page and the DeckLink
// output are hooked here.

#include "countdown/CountdownBMDOutput.h"
#include "countdown/CountdownFloatingWindowController.h"
#include "countdown/CountdownPreviewWindowController.h"
#include "countdown/CountdownWebServer.h"

namespace orvelo {

class AppSettings;
class CountdownDisplayWindowController;
class CountdownEngine;
class CountdownSurfaceCoordinator;
class UserDefaults;

class CountdownWindows {
public:
    // Hooks the floating window into the coordinator, until destroyed. The coordinator's
    // start() is called separately, and only by the first copy of the program.
    CountdownWindows(CountdownEngine& engine, AppSettings& settings, UserDefaults& store,
                     CountdownSurfaceCoordinator& coordinator, CountdownDisplayWindowController* display);
    ~CountdownWindows();
    CountdownWindows(const CountdownWindows&) = delete;
    CountdownWindows& operator=(const CountdownWindows&) = delete;

    CountdownFloatingWindowController floating;
    CountdownPreviewWindowController preview;
    CountdownWebServer web;
    CountdownBMDOutput deckLink;

private:
    CountdownSurfaceCoordinator& coordinator_;
};

}  // namespace orvelo
