// The loop mode of the clip on air while another row is on its way: over each route that
// puts a row on air (a cue by activation, a load by the index observer, next clip), the
// engine loops as the clip on air says until the new row's clip replaces it, and then as
// that row says; a row the engine refuses leaves the clip on air looping.

#include <gtest/gtest.h>

#include <functional>

#include "TestMedia.h"
#include "TransportWorld.h"

namespace orvelo {
namespace {

using test::clipRow;
using test::transportClipAt;

struct RowRoute {
    const char* name;
    std::function<void(test::TransportWorld&)> takeNextRow;
};

const RowRoute kRowRoutes[] = {
    {"cue", [](test::TransportWorld& world) { world.activation->handleDoubleClick(1); }},
    {"load", [](test::TransportWorld& world) { world.playlist.setCurrentIndex(1); }},
    {"next", [](test::TransportWorld& world) { world.navigator->goToNextClip(); }},
};

enum class NextRowOutcome { plays, refused };

struct OnAirLoopCase {
    bool onAirLoops;
    bool nextLoops;
    NextRowOutcome next;
};

TEST(OnAirLoop, TheClipOnAirKeepsItsLoopModeUntilTheNextRowIsOnAir) {
    const std::string folder = engine::test::scratchFolder() + "/on-air-loop";
    const std::string notMedia = engine::test::writeScratchFile("on-air-loop-notes.mov", "not a movie");
    const OnAirLoopCase cases[] = {
        {true, false, NextRowOutcome::plays},
        {false, true, NextRowOutcome::plays},
        {true, false, NextRowOutcome::refused},
    };
    for (const RowRoute& route : kRowRoutes) {
        for (const OnAirLoopCase& c : cases) {
            SCOPED_TRACE(testing::Message() << route.name << ": on air loops " << c.onAirLoops << ", next loops "
                                            << c.nextLoops << (c.next == NextRowOutcome::refused ? ", refused" : ""));
            test::TransportWorld world;
            PlaylistItem onAir = clipRow(transportClipAt(folder, "on-air.mov"));
            onAir.isLooping = c.onAirLoops;
            PlaylistItem next =
                clipRow(c.next == NextRowOutcome::plays ? transportClipAt(folder, "next.mov") : notMedia);
            next.isLooping = c.nextLoops;
            world.setRows({onAir, next});
            world.activation->handleDoubleClick(0);
            ASSERT_TRUE(world.settle());
            world.playPause->togglePlayPause();
            ASSERT_TRUE(world.settle());
            ASSERT_TRUE(world.engineRolling());
            ASSERT_EQ(world.player->isLooping(), c.onAirLoops);

            route.takeNextRow(world);
            EXPECT_EQ(world.playlist.currentIndex(), 1);
            EXPECT_EQ(world.player->isLooping(), c.onAirLoops) << "the new row is still on its way";

            ASSERT_TRUE(world.settle());
            if (c.next == NextRowOutcome::plays) {
                EXPECT_EQ(world.player->getCurrentFilePath(), next.filePath());
                EXPECT_EQ(world.player->isLooping(), c.nextLoops) << "the new row on air";
            } else {
                EXPECT_EQ(world.player->getCurrentFilePath(), onAir.filePath());
                EXPECT_EQ(world.player->isLooping(), c.onAirLoops) << "the clip on air stays as it was";
            }
        }
    }
}

TEST(OnAirLoop, TheOperatorsLoopToggleOfTheRowOnAirReachesTheEngineAtOnce) {
    test::TransportWorld world;
    world.setRows({clipRow(test::transportClip())});
    world.activation->handleDoubleClick(0);
    ASSERT_TRUE(world.settle());
    ASSERT_FALSE(world.player->isLooping());
    for (const bool looping : {true, false}) {
        PlaylistItem row = world.playlist.items()[0];
        row.isLooping = looping;
        world.playlist.updateItem(row);
        EXPECT_EQ(world.player->isLooping(), looping);
    }
}

}  // namespace
}  // namespace orvelo
