#include "TransportLevels.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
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
    std::int64_t shown = player.currentFrameNumberLive();
    if (!player.play()) {
        ADD_FAILURE() << "the clip did not play";
        return kNotPlayed;
    }
    std::array<float, 16> levels{};
    float peak = 0;
    // Read once the picture has moved on a few times (the run's first blocks are built and
    // metered; a looping clip may wrap meanwhile), however long a busy machine takes to get
    // there, or after a second of a loop one frame long; then several times, since the meter
    // also decays between the blocks of this clip.
    constexpr int kMovesFirst = 6;
    int moves = 0;
    QElapsedTimer playing;
    playing.start();
    const bool played = QTest::qWaitFor(
        [&] {
            const std::int64_t now = player.currentFrameNumberLive();
            if (now != shown) ++moves;
            shown = now;
            const bool oneFrameLoop = moves == 0 && player.isLooping() && playing.elapsed() > 1000;
            return moves >= kMovesFirst || oneFrameLoop;
        },
        10'000);
    if (!played) {
        ADD_FAILURE() << "the clip did not play on from frame " << shown;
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
