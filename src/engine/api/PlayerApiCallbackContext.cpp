// The C interface: clip-ended and gate-ready reports routed to the object that asked for
// them. The engine's own reports are plain functions without arguments, so each
// registered player is given a route of its own: a fixed slot whose two argument-free
// trampolines the engine calls, and which hands the report on with the slot's context.

#include <array>
#include <cstddef>
#include <mutex>
#include <utility>

#include "engine/player_api.h"
#include "log/Log.h"

namespace {

constexpr std::size_t kRouteCount = 64;

struct Route {
    // Held while a report is handed on, so that withdrawing a route waits for a report in
    // flight and no report reaches a context after its withdrawal returned.
    std::mutex lock;
    orvelo_player* owner = nullptr;
    player_context_callback videoEnded = nullptr;
    player_context_callback gateReady = nullptr;
    void* context = nullptr;
};

struct RouteTable {
    std::mutex lock;  // taken before any route's lock
    std::array<Route, kRouteCount> routes;
    // Slots are handed out round-robin so that a freed slot is the last to be reused: a
    // report already on its way through an old trampoline then finds the slot empty.
    std::size_t nextFree = 0;
};

RouteTable& table() {
    static RouteTable* shared = new RouteTable;  // never destroyed: engine threads may report at exit
    return *shared;
}

enum class Report { videoEnded, gateReady };

template <std::size_t Slot, Report Kind>
void trampoline() {
    Route& route = table().routes[Slot];
    std::lock_guard guard(route.lock);
    const player_context_callback callback = Kind == Report::videoEnded ? route.videoEnded : route.gateReady;
    if (callback != nullptr) callback(route.context);
}

template <Report Kind, std::size_t... Slots>
constexpr std::array<player_callback, kRouteCount> trampolines(std::index_sequence<Slots...>) {
    return {&trampoline<Slots, Kind>...};
}

constexpr auto kVideoEndedTrampolines = trampolines<Report::videoEnded>(std::make_index_sequence<kRouteCount>{});
constexpr auto kGateReadyTrampolines = trampolines<Report::gateReady>(std::make_index_sequence<kRouteCount>{});

// The slot the player holds, else a free one; kRouteCount when every slot is taken.
std::size_t slotFor(RouteTable& shared, orvelo_player* player) {
    for (std::size_t i = 0; i < kRouteCount; ++i)
        if (shared.routes[i].owner == player) return i;
    for (std::size_t step = 0; step < kRouteCount; ++step) {
        const std::size_t i = (shared.nextFree + step) % kRouteCount;
        if (shared.routes[i].owner == nullptr) {
            shared.nextFree = (i + 1) % kRouteCount;
            return i;
        }
    }
    return kRouteCount;
}

void withdraw(RouteTable& shared, orvelo_player* player) {
    player_set_video_ended_callback(player, nullptr);
    player_set_gate_ready_callback(player, nullptr);
    for (Route& route : shared.routes) {
        if (route.owner != player) continue;
        std::lock_guard guard(route.lock);
        route.owner = nullptr;
        route.videoEnded = nullptr;
        route.gateReady = nullptr;
        route.context = nullptr;
    }
}

}  // namespace

extern "C" {

bool player_set_callback_context(orvelo_player* player, player_context_callback video_ended,
                                 player_context_callback gate_ready, void* context) {
    if (player == nullptr) return false;
    RouteTable& shared = table();
    std::lock_guard tableGuard(shared.lock);
    if (video_ended == nullptr && gate_ready == nullptr) {
        withdraw(shared, player);
        return true;
    }
    const std::size_t slot = slotFor(shared, player);
    if (slot == kRouteCount) {
        orvelo::log::error("CALLBACK-SETUP", orvelo::log::format("ERROR: all %zu report routes are taken; this "
                                                                 "player's reports are not delivered",
                                                                 kRouteCount));
        return false;
    }
    {
        Route& route = shared.routes[slot];
        std::lock_guard guard(route.lock);
        route.owner = player;
        route.videoEnded = video_ended;
        route.gateReady = gate_ready;
        route.context = context;
    }
    player_set_video_ended_callback(player, kVideoEndedTrampolines[slot]);
    player_set_gate_ready_callback(player, kGateReadyTrampolines[slot]);
    return true;
}

}  // extern "C"
