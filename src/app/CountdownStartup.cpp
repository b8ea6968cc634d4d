#include "app/CountdownStartup.h"

#include "countdown/CountdownSurfaceCoordinator.h"

namespace orvelo {

CountdownWindows::CountdownWindows(CountdownEngine& engine, AppSettings& settings, UserDefaults& store,
                                   CountdownSurfaceCoordinator& coordinator)
    : floating(engine, settings, store), preview(engine, settings, store), coordinator_(coordinator) {
    coordinator.surfaces().floating = [this](bool enabled) {
        if (enabled)
            floating.show();
        else
            floating.hide();
    };
}

CountdownWindows::~CountdownWindows() { coordinator_.surfaces().floating = nullptr; }

}  // namespace orvelo
