/*
 * Checks how transition and fade settings are limited when stored, and how bright a frame is
 * during a fade. The settings are tested directly and again through the C functions of a player,
 * which must end in the same stored values. The fade level is a pure function of the frame number,
 * the clip's range and the two fade lengths.
 */
#include "engine/picture/TransitionSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/api/PlayerApiSupport.h"
#include "engine/playback/PlayerParts.h"
#include "engine/playback/VideoFilePlayer.h"

namespace orvelo::engine {
namespace {

// Seconds are held to 0 to 30, the direction to 0 to 3, and the colour keeps its low 24 bits. The
// type is stored as given, so 9 stays 9. NaN needs its own case because every ordered comparison
// with it is false; it must become 0.
TEST(TransitionSettings, OutgoingTransitionIsClampedAsStored) {
    struct Case {
        int32_t type;
        double seconds;
        int32_t direction;
        uint32_t colour;
        int32_t storedType;
        double storedSeconds;
        int32_t storedDirection;
        uint32_t storedColour;
    };
    const Case cases[] = {
        {kTransitionCrossFade, 1.5, 1, 0x123456, kTransitionCrossFade, 1.5, 1, 0x123456},
        {kTransitionWipe, 45, 7, 0xFF00FF00, kTransitionWipe, 30, 3, 0x00FF00},
        {9, -2, -1, 0, 9, 0, 0, 0},
        {kTransitionDip, std::numeric_limits<double>::quiet_NaN(), 2, 0xFFFFFF, kTransitionDip, 0, 2, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        TransitionSettings settings;
        settings.setOutgoingTransition(c.type, c.seconds, c.direction, c.colour);
        EXPECT_EQ(settings.type(), c.storedType) << c.seconds;
        EXPECT_EQ(settings.seconds(), c.storedSeconds) << c.seconds;
        EXPECT_EQ(settings.direction(), c.storedDirection) << c.direction;
        EXPECT_EQ(settings.colour(), c.storedColour) << c.colour;
    }
}

TEST(TransitionSettings, FadeLengthsReachThePlayerThroughTheCInterfaceClamped) {
    VideoFilePlayer player;
    // The fade-in comes first, the fade-out second: 45 is cut to 30 and -1 is raised to 0.
    player_set_ftb(handleFor(&player), 45, -1);
    EXPECT_EQ(player.parts().transitions.fadeInSeconds(), 30);
    EXPECT_EQ(player.parts().transitions.fadeOutSeconds(), 0);
    player_set_outgoing_transition(handleFor(&player), kTransitionSlide, 0.5, 3, 0xABCDEF);
    EXPECT_EQ(player.parts().transitions.type(), kTransitionSlide);
    EXPECT_EQ(player.parts().transitions.seconds(), 0.5);
    EXPECT_EQ(player.parts().transitions.direction(), 3);
    EXPECT_EQ(player.parts().transitions.colour(), 0xABCDEFu);
}

TEST(FadeLevel, RisesFromInAndFallsToBlackOnTheLastFrame) {
    struct Case {
        const char* what;
        int64_t frame;
        FadeRange range;
        double fadeIn;
        double fadeOut;
        float level;
    };
    // The range lists IN, OUT, the clip's frame count and its frame rate, with -1 for a mark that
    // is not set. OUT is exclusive, so the trimmed clip ends on frame 59.
    const FadeRange whole{-1, -1, 100, 25};
    const FadeRange trimmed{10, 60, 100, 25};
    // A fade-in counts the current frame, so its first frame is 1/25 and not black. A fade-out
    // counts the frames still to come: frame 75 of 100 has 24 left, giving 24/25, and frame 99 has
    // none. In the overlap case both fades give 2/25, and the result stays 2/25 instead of their
    // product.
    const Case cases[] = {
        {"first frame of a 1 s fade-in", 0, whole, 1, 0, 1.0F / 25},
        {"second frame", 1, whole, 1, 0, 2.0F / 25},
        {"last frame of the fade-in", 24, whole, 1, 0, 1},
        {"after the fade-in", 25, whole, 1, 0, 1},
        {"IN of a trimmed clip", 10, trimmed, 1, 0, 1.0F / 25},
        {"before IN never fades in", 5, trimmed, 1, 0, 1},
        {"25 frames before the end", 75, whole, 0, 1, 24.0F / 25},
        {"last frame is black", 99, whole, 0, 1, 0},
        {"last frame before OUT is black", 59, trimmed, 0, 1, 0},
        {"OUT beyond the clip ends at the clip", 99, {-1, 500, 100, 25}, 0, 1, 0},
        {"overlapping fades take the darker", 1, {-1, -1, 4, 25}, 1, 1, 2.0F / 25},
        {"past the end stays black", 120, whole, 0, 1, 0},
        {"no rate, no fade", 0, {-1, -1, 100, 0}, 1, 1, 1},
        {"no fades", 0, whole, 0, 0, 1},
        {"a fade shorter than a frame lasts one frame", 0, whole, 0.001, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(fadeLevelAt(c.frame, c.range, c.fadeIn, c.fadeOut), c.level, 1e-6) << c.what;
    }
}

}  // namespace
}  // namespace orvelo::engine
