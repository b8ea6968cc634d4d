#include "TransportLevels.h"

#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "engine/player_api.h"
#include "player/VideoPlayer.h"

namespace orvelo::test {

float playedPeakLevel(VideoPlayer& player) {
    // Not a number: neither quieter nor louder than any level a case compares with.
    constexpr float kNotPlayed = std::numeric_limits<float>::quiet_NaN();
    const std::int64_t start = player.currentFrameNumberLive();
    if (!player.play()) {
        ADD_FAILURE() << "the clip did not play";
        return kNotPlayed;
    }
    std::array<float, 16> levels{};
    float peak = 0;
    // Read once a few frames have played (the run's first blocks are built and metered),
    // however long a busy machine takes to get there; then several times, since the meter
    // also decays between the blocks of this clip.
    constexpr std::int64_t kFramesPlayedFirst = 6;
    if (!QTest::qWaitFor([&] { return player.currentFrameNumberLive() >= start + kFramesPlayedFirst; }, 10'000)) {
        ADD_FAILURE() << "the clip did not play on from frame " << start;
        return kNotPlayed;
    }
    for (int reading = 0; reading < 8; ++reading) {
        QTest::qWait(25);
        player_get_audio_levels(player.playerRef(), levels.data());
        peak = std::max(peak, levels[0]);
    }
    player.pause();
    return peak;
}

}  // namespace orvelo::test
