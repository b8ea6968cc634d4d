/*
 * Connects the countdown's outputs to the coordinator: each slot filled here turns an on-or-off
 * request into calls on the matching window, server or device, until the destructor empties the
 * slots.
 */
#include "app/CountdownStartup.h"

#include "countdown/CountdownDisplayWindowController.h"
#include "countdown/CountdownSurfaceCoordinator.h"

namespace orvelo {

CountdownWindows::CountdownWindows(CountdownEngine& engine, AppSettings& settings, UserDefaults& store,
                                   CountdownSurfaceCoordinator& coordinator, CountdownDisplayWindowController* display)
    : floating(engine, settings, store), preview(engine, settings, store), web(engine), deckLink(engine),
      coordinator_(coordinator) {
    coordinator.surfaces().web = [this](bool enabled, quint16 port, const QString& interfaceIP) {
        web.setEnabled(enabled, port, interfaceIP);
    };
    coordinator.surfaces().bmd = [this](bool enabled, const QString& subDevice, bool use5994) {
        deckLink.setEnabled(enabled, subDevice, use5994);
    };
    // Without a display controller the slot is left as it was. The display ID is set for a hide
    // request too, not only before a show.
    if (display) {
        coordinator.surfaces().display = [display](quint32 displayID, bool show) {
            display->setCurrentDisplayID(displayID);
            if (show)
                display->show(displayID);
            else
                display->hide();
        };
    }
    coordinator.surfaces().floating = [this](bool enabled) {
        if (enabled)
            floating.show();
        else
            floating.hide();
    };
}

// The hooks for the web page, DeckLink and floating window capture this; cleared, they cannot
// reach destroyed members.
CountdownWindows::~CountdownWindows() {
    coordinator_.surfaces().floating = nullptr;
    coordinator_.surfaces().display = nullptr;
    coordinator_.surfaces().web = nullptr;
    coordinator_.surfaces().bmd = nullptr;
}

}  // namespace orvelo
