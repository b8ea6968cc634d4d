// The J/L ladders and the AUTO cycle, as tables: each press from each speed, each step of
// the cycle with its undo label, and the project marked modified.

#include <gtest/gtest.h>

#include "TransportWorld.h"

namespace orvelo {
namespace {

using test::clipRow;
using test::transportClip;

// Speeds are stepped first by the two ladder functions alone, then by key presses on a transport
// with a loaded clip, where the player must agree with the shown speed. The AUTO cycle is then
// pressed on a playlist row, and its flags, undo stack and project mark are read after each press.
// State carries over from press to press, so the order of the expected values matters.
TEST(ShuttleLadders, EachPressStepsToTheNextSpeed) {
    struct Step {
        int from;
        int j;
        int l;
    };
    // Changing direction starts at 2 whatever the speed was. At the top the ladders differ: J goes
    // from -32 round to -2, while L goes from 32 to 1, normal play. A speed that is not on the
    // ladder counts as its end, so 3 and 17 give 1 for L and -3 gives -2 for J.
    const Step table[] = {{0, -2, 2},    {1, -2, 2},   {-2, -4, 2}, {-4, -8, 2}, {-8, -16, 2},
                          {-16, -32, 2}, {-32, -2, 2}, {-3, -2, 2}, {2, -2, 4},  {4, -2, 8},
                          {8, -2, 16},   {16, -2, 32}, {32, -2, 1}, {3, -2, 1},  {17, -2, 1}};
    for (const Step& step : table) {
        SCOPED_TRACE(step.from);
        EXPECT_EQ(ShuttleController::nextReverseSpeed(step.from), step.j);
        EXPECT_EQ(ShuttleController::nextForwardSpeed(step.from), step.l);
    }
}

class ShuttleKeys : public testing::Test {
protected:
    test::TransportWorld world;
};

TEST_F(ShuttleKeys, SixPressesOfEachKeyFromRest) {
    world.setRows({clipRow(transportClip())});
    world.activation->handleDoubleClick(0);
    world.settle();
    // From the clip's middle, so that reverse play has frames to show and is still running
    // when it is looked at (from the first frame it ends at once).
    ASSERT_TRUE(world.player->seekToFrame(25));
    world.settle();
    ASSERT_TRUE(world.waitForEngineFrame(25));
    std::vector<int> speeds;
    for (int press = 0; press < 6; ++press) {
        world.shuttle->pressJ();
        speeds.push_back(world.state.jklSpeed());
    }
    EXPECT_EQ(speeds, (std::vector<int>{-2, -4, -8, -16, -32, -2}));
    EXPECT_TRUE(world.player->isReversing());

    world.shuttle->pressL();  // straight from reverse to 2×
    EXPECT_EQ(world.state.jklSpeed(), 2);
    EXPECT_FALSE(world.player->isReversing());
    speeds.clear();
    // L already stands at 2 here, so five presses take it through 32 and round to 1.
    for (int press = 0; press < 5; ++press) {
        world.shuttle->pressL();
        speeds.push_back(world.state.jklSpeed());
    }
    EXPECT_EQ(speeds, (std::vector<int>{4, 8, 16, 32, 1}));
    EXPECT_EQ(world.player->shuttleRateShadow(), 1);
    world.settle();
    // Speed 1 at the end of the ladder is play and not pause, so the engine still runs.
    EXPECT_TRUE(world.engineRolling());
}

class AutoModeCycle : public testing::Test {
protected:
    test::TransportWorld world;
    QUndoStack undo;
};

TEST_F(AutoModeCycle, ThreePressesOnALoopingRowGoThroughFollowFirstAndOffAsUndoableEdits) {
    world.playlist.setUndoStack(&undo);
    PlaylistItem row = clipRow(transportClip());
    row.isLooping = true;
    world.setRows({row, clipRow(transportClip())});
    world.playlist.setCurrentIndex(0);
    // The mark is cleared after the setup and again after each press, so that every press has to
    // raise it by itself.
    world.project->setHasUnsavedChanges(false);

    struct Expected {
        bool next;
        bool first;
        bool active;
        const char* label;
    };
    // The first press also takes the loop off the row. The last two share a label because both
    // switch the same flag, first on and then off.
    const Expected cycle[] = {{true, false, true, "Toggle Auto-Follow"},
                              {false, true, true, "Toggle Auto-First"},
                              {false, false, false, "Toggle Auto-First"}};
    for (int press = 0; press < 3; ++press) {
        SCOPED_TRACE(press);
        world.autoMode->cycleAutoMode();
        const PlaylistItem& now = world.playlist.items()[0];
        EXPECT_EQ(now.autoplayNext, cycle[press].next);
        EXPECT_EQ(now.autoplayFirst, cycle[press].first);
        EXPECT_FALSE(now.isLooping);
        EXPECT_EQ(world.autoMode->autoModeActive(), cycle[press].active);
        // The undo index points past the newest edit, so the one before it is what this press
        // pushed.
        EXPECT_EQ(undo.text(undo.index() - 1), QString::fromLatin1(cycle[press].label));
        EXPECT_TRUE(world.project->hasUnsavedChanges());
        world.project->setHasUnsavedChanges(false);
    }
    // Three presses make three entries, so clearing the loop and setting follow are undone in one
    // step.
    EXPECT_EQ(undo.count(), 3);
}

TEST_F(AutoModeCycle, WithoutACurrentRowNothingChanges) {
    // The row is there but is not made current, so the cycle has nothing to act on.
    world.setRows({clipRow(transportClip())});
    world.autoMode->cycleAutoMode();
    EXPECT_FALSE(world.playlist.items()[0].autoplayNext);
    EXPECT_FALSE(world.autoMode->autoModeActive());
    EXPECT_FALSE(world.project->hasUnsavedChanges());
}

}  // namespace
}  // namespace orvelo
