#include "TransportLevels.h"

#include <QTest>

#include <array>

#include "engine/player_api.h"
#include "player/VideoPlayer.h"

namespace orvelo::test {

float playedPeakLevel(VideoPlayer& player) {
    if (!player.play()) return -1;
    std::array<float, 16> levels{};
    float peak = 0;
    // The meter falls back slowly from the clip before; it is read once that has passed,
    // several times, since it also decays between the blocks of this clip.
    QTest::qWait(400);
    for (int reading = 0; reading < 8; ++reading) {
        QTest::qWait(25);
        player_get_audio_levels(player.playerRef(), levels.data());
        peak = std::max(peak, levels[0]);
    }
    player.pause();
    return peak;
}

}  // namespace orvelo::test
