/*
 * Checks the gate that frame pushes pass through on their way to the engine player. With a player
 * set, a push returns the engine's own answer; with none it returns 0. The owner clears the player
 * before destroying it, and clearing must wait for a push still using the handle.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/player_api.h"
#include "web/LiveSynthPushGate.h"

namespace orvelo {
namespace {

struct Picture {
    orvelo_pixel_buffer* buffer = pixel_buffer_create(PIXEL_FORMAT_BGRA, 64, 36);
    ~Picture() { pixel_buffer_release(buffer); }
};

TEST(LiveSynthPushGateTest, ClosedGateReturnsZero) {
    LiveSynthPushGate gate;
    Picture picture;
    EXPECT_EQ(gate.push("page.orveloweb", picture.buffer), 0);
}

TEST(LiveSynthPushGateTest, PushAfterTeardownNeverReachesTheEngine) {
    LiveSynthPushGate gate;
    Picture picture;
    orvelo_player* player = player_create();
    ASSERT_NE(player, nullptr);
    gate.setPlayerRef(player);
    // Compared with a direct call, so the test does not depend on which code the engine answers.
    EXPECT_EQ(gate.push("page.orveloweb", picture.buffer),
              player_push_live_synth_frame(player, "page.orveloweb", picture.buffer));
    gate.setPlayerRef(nullptr);
    player_destroy(player);
    // The handle is gone; a push that reached the engine would use freed memory.
    EXPECT_EQ(gate.push("page.orveloweb", picture.buffer), 0);
}

TEST(LiveSynthPushGateTest, TeardownWaitsForPushesInProgress) {
    LiveSynthPushGate gate;
    orvelo_player* player = player_create();
    ASSERT_NE(player, nullptr);
    gate.setPlayerRef(player);
    std::atomic<bool> running{true};
    std::atomic<int> pushes{0};
    std::thread pusher([&] {
        Picture picture;
        while (running) {
            gate.push("page.orveloweb", picture.buffer);
            ++pushes;
        }
    });
    while (pushes < 100) std::this_thread::yield();
    // The other thread is pushing without pause by now, so this call competes with a push.
    gate.setPlayerRef(nullptr);
    player_destroy(player);
    // A further hundred pushes must return after the player is destroyed.
    const int before = pushes;
    while (pushes < before + 100) std::this_thread::yield();
    running = false;
    pusher.join();
}

}  // namespace
}  // namespace orvelo
