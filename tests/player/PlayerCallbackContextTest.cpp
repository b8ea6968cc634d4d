// Routing the engine's reports to the object that registered them: the route table's
// limits. Delivery itself is exercised with real clips in the VideoPlayer tests.

#include <gtest/gtest.h>

#include <vector>

#include "engine/player_api.h"

namespace {

// Both reports can share this empty body because the tests only look at whether registration
// succeeds.
void ignoreReport(void*) {}

class PlayerCallbackContext : public testing::Test {
protected:
    // Routes are withdrawn before their players are destroyed, so that no slot stays taken for the
    // next test, which counts on having all 64. The result is ignored, as a player may hold no
    // route by now, like players_[10] below.
    void TearDown() override {
        for (orvelo_player* player : players_) {
            player_set_callback_context(player, nullptr, nullptr, nullptr);
            player_destroy(player);
        }
    }
    orvelo_player* newPlayer() {
        players_.push_back(player_create());
        return players_.back();
    }
    std::vector<orvelo_player*> players_;
};

TEST_F(PlayerCallbackContext, SixtyFourPlayersHoldRoutesAndAWithdrawnOneFreesItsSlot) {
    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE(player_set_callback_context(newPlayer(), ignoreReport, ignoreReport, this)) << i;
    orvelo_player* extra = newPlayer();
    EXPECT_FALSE(player_set_callback_context(extra, ignoreReport, ignoreReport, this));

    // Null callbacks and a null context withdraw the route. That leaves 63 taken, so the extra
    // player refused above now fits, even with one of its two callbacks null.
    EXPECT_TRUE(player_set_callback_context(players_[10], nullptr, nullptr, nullptr));
    EXPECT_TRUE(player_set_callback_context(extra, ignoreReport, nullptr, this));
}

TEST_F(PlayerCallbackContext, RegisteringAgainKeepsThePlayersOneSlot) {
    orvelo_player* player = newPlayer();
    // If each call took a new slot, the 65th would fail. One slot here and 63 below fill the table
    // exactly.
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(player_set_callback_context(player, ignoreReport, ignoreReport, this));
    for (int i = 0; i < 63; ++i)
        ASSERT_TRUE(player_set_callback_context(newPlayer(), ignoreReport, ignoreReport, this));
}

TEST_F(PlayerCallbackContext, ANullPlayerIsRefused) {
    EXPECT_FALSE(player_set_callback_context(nullptr, ignoreReport, ignoreReport, this));
    EXPECT_FALSE(player_set_callback_context(nullptr, nullptr, nullptr, nullptr));
}

}  // namespace
