#pragma once

// How hot the machine runs, from the kernel's thermal zones: each zone's temperature
// against its trip points. A zone at or past its "critical" trip is critical, past "hot"
// serious, past "passive" (where the kernel starts to throttle) fair; the hottest zone
// decides. Without zones the state is nominal.

#include <filesystem>

namespace orvelo::stats {

// The raw values of the states; a view shows any other value as unknown.
enum class ThermalState : int { nominal = 0, fair = 1, serious = 2, critical = 3 };

ThermalState readThermalState(const std::filesystem::path& root);

}  // namespace orvelo::stats
