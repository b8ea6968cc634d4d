#pragma once

// Guards of the player's life: a teardown waits for the live frame pushes still inside
// the player and refuses new ones, and a cleanup in progress turns seeks away.
//
// No lock: atomics. A push counts itself in before it checks for a teardown, so that
// the teardown either sees it or refuses it.

#include <atomic>
#include <chrono>
#include <cstdint>

namespace orvelo::engine {

inline constexpr std::chrono::milliseconds kLivePushPatience{2000};

class PlayerLifetime {
public:
    // `patience`: how long a teardown waits for live pushes before it says so.
    explicit PlayerLifetime(std::chrono::milliseconds patience = kLivePushPatience) : patience_(patience) {}

    // Marks one live frame push as inside the player while it lives, so that the
    // teardown waits for it. A push that arrives during the teardown is refused.
    class LivePushScope {
    public:
        explicit LivePushScope(PlayerLifetime& lifetime);
        ~LivePushScope();
        LivePushScope(const LivePushScope&) = delete;
        LivePushScope& operator=(const LivePushScope&) = delete;
        bool admitted() const { return admitted_; }

    private:
        PlayerLifetime& lifetime_;
        bool admitted_;
    };

    // From here on pushes are refused.
    void beginTeardown() { destroying_ = true; }
    // Waits for the pushes still inside; after the patience it says so once and keeps
    // waiting, since a push still inside would otherwise touch freed state.
    void waitForLivePushes() const;
    int32_t livePushesInFlight() const { return livePushesInFlight_; }

    void beginCleanup() { cleanupInProgress_ = true; }
    void endCleanup() { cleanupInProgress_ = false; }
    bool cleanupInProgress() const { return cleanupInProgress_; }

private:
    const std::chrono::milliseconds patience_;
    std::atomic<bool> destroying_{false};
    std::atomic<int32_t> livePushesInFlight_{0};
    std::atomic<bool> cleanupInProgress_{false};
};

}  // namespace orvelo::engine
