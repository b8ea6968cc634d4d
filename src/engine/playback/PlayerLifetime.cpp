/*
 * Counts live pushes in and out, and lets a teardown poll that count down to zero. beginTeardown()
 * has to come before the wait, or newly admitted pushes could prolong it.
 */
#include "engine/playback/PlayerLifetime.h"

#include <chrono>
#include <thread>

#include "log/Log.h"

namespace orvelo::engine {

namespace {

constexpr auto kLivePushPoll = std::chrono::milliseconds(1);

}  // namespace

PlayerLifetime::LivePushScope::LivePushScope(PlayerLifetime& lifetime) : lifetime_(lifetime) {
    // Both atomics use sequentially consistent order; with a weaker one, push and teardown could
    // each miss the other's write.
    lifetime_.livePushesInFlight_.fetch_add(1);
    admitted_ = !lifetime_.destroying_.load();
}

// A refused push was counted in too, so the count drops whatever admitted() says.
PlayerLifetime::LivePushScope::~LivePushScope() { lifetime_.livePushesInFlight_.fetch_sub(1); }

void PlayerLifetime::waitForLivePushes() const {
    const auto start = std::chrono::steady_clock::now();
    bool reported = false;
    while (livePushesInFlight_.load() > 0) {
        if (!reported && std::chrono::steady_clock::now() - start >= patience_) {
            log::line("PLAYBACK", log::format("teardown still waiting for %d live frame push(es) to finish",
                                              livePushesInFlight_.load()));
            reported = true;
        }
        std::this_thread::sleep_for(kLivePushPoll);
    }
}

}  // namespace orvelo::engine
