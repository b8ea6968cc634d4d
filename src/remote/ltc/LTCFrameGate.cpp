/*
 * Tests a new reading by stepping an earlier one forward to its time and comparing the labels.
 * admit replaces the last reading on every call, but the last passed one only on a pass. endSample
 * must not fall between calls, since the gap is an unsigned difference.
 */
#include "remote/ltc/LTCFrameGate.h"

#include <cmath>

namespace orvelo {

namespace {

// Longer than this, the rate's rounding (29.97 read as 30) could miss by a frame.
constexpr double kLongestBridgeSeconds = 2.0;

double framesPerSecond(const LTCFrame& frame) { return frame.dropFrame ? 30000.0 / 1001.0 : double(frame.fps); }

}  // namespace

bool LTCFrameGate::admit(const LTCFrame& frame, Step step, std::uint64_t endSample) {
    const Reading reading{frame, endSample};
    const bool passes = step != Step::overlapping &&
                        ((step == Step::inStep && leadsTo(lastRead_, reading)) || leadsTo(lastPassed_, reading));
    // Stored even when refused, so that this frame can confirm the next.
    lastRead_ = reading;
    if (passes) lastPassed_ = reading;
    return passes;
}

bool LTCFrameGate::leadsTo(const std::optional<Reading>& earlier, const Reading& reading) const {
    if (!earlier || earlier->frame.fps != reading.frame.fps || earlier->frame.dropFrame != reading.frame.dropFrame)
        return false;
    const double fps = framesPerSecond(reading.frame);
    // At 48000 Hz and 25 fps, 1920 samples make 1 frame and 5760 make 3.
    const double elapsedFrames = double(reading.endSample - earlier->endSample) / sampleRate_ * fps;
    const auto steps = std::llround(elapsedFrames);
    if (steps < 1 || double(steps) > kLongestBridgeSeconds * fps) return false;
    LTCFrame expected = earlier->frame;
    for (long long step = 0; step < steps; ++step) expected = expected.advancedByOneFrame();
    return reading.frame == expected;
}

}  // namespace orvelo
