#pragma once

namespace orvelo {

class UserDefaults;

// Moves "appSettings.defaultsVersion" to 2 once. A store written by an earlier build keeps
// that build's defaults for seven settings: each is written only when it has no stored value.
// Returns the store for chaining into the loading that must follow it.
const UserDefaults& runDefaultsMigration(UserDefaults& store);

}  // namespace orvelo
