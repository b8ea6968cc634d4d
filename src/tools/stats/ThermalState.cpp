/*
 * Folds the thermal zones below the given root into one state by taking a maximum twice: over the
 * trips a zone has reached, then over the zones. This relies on the enum's values rising with
 * severity. A zone whose temperature cannot be read adds nothing.
 */
#include "tools/stats/ThermalState.h"

#include "tools/stats/StatsFiles.h"

#include <algorithm>
#include <string>
#include <system_error>

namespace orvelo::stats {
namespace {

ThermalState tripState(std::string_view type) {
    if (type == "critical") return ThermalState::critical;
    if (type == "hot") return ThermalState::serious;
    if (type == "passive") return ThermalState::fair;
    return ThermalState::nominal;
}

// With a temperature of 85000, a passive trip at 80000 and a critical one at 100000, only the
// passive trip is reached and the zone is fair.
ThermalState zoneState(const std::filesystem::path& zone) {
    const std::optional<long long> temperature = readIntegerFile(zone / "temp");
    if (!temperature) return ThermalState::nominal;
    ThermalState state = ThermalState::nominal;
    for (int trip = 0;; ++trip) {
        const std::string prefix = "trip_point_" + std::to_string(trip);
        const std::optional<std::string> type = readSmallFile(zone, prefix + "_type");
        // Trips are read from 0 upwards, and the first number without a type file ends the list.
        if (!type) break;
        const std::optional<long long> limit = readIntegerFile(zone / (prefix + "_temp"));
        std::string name = *type;
        while (!name.empty() && (name.back() == '\n' || name.back() == ' ')) name.pop_back();
        // A trip point of 0 or below is one the firmware left unset.
        if (limit && *limit > 0 && *temperature >= *limit) state = std::max(state, tripState(name));
    }
    return state;
}

}  // namespace

ThermalState readThermalState(const std::filesystem::path& root) {
    std::error_code error;
    ThermalState state = ThermalState::nominal;
    // With the error code passed, a directory that cannot be opened gives an empty range instead
    // of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(root / "sys/class/thermal", error)) {
        if (entry.path().filename().string().starts_with("thermal_zone"))
            state = std::max(state, zoneState(entry.path()));
    }
    return state;
}

}  // namespace orvelo::stats
