#pragma once

// The programme audio's peak level on channel 1 while the cued clip plays for a moment:
// how the tests see which gain the engine was given.

namespace orvelo {
class VideoPlayer;
}

namespace orvelo::test {

// Plays the parked clip, reads the peak of channel 1 once a few frames have played, pauses
// again; a failure and not a number when it does not play.
float playedPeakLevel(VideoPlayer& player);

// The peaks a row at 0 dB reaches and the ceiling a row at −60 dB stays under.
inline constexpr float kAudibleLevel = 0.05f;
inline constexpr float kMutedCeiling = 0.01f;

}  // namespace orvelo::test
