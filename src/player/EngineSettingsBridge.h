#pragma once

namespace orvelo {

class UserDefaults;

// The engine keeps its few user-defaults keys (output recovery flags, routing and padding
// switches) in the application's store from now on. The store must outlive the engine.
void installEngineSettingsBridge(UserDefaults& store);

}  // namespace orvelo
