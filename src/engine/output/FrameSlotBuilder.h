#pragma once

// Turns one decoded picture into a frame queue slot: its generation, the timecodes the
// outputs carry with it and the audio that belongs to it.
//
// No lock: the audio cadence belongs to the decoder thread; the monitor's settings are
// atomics; the timecode outputs read their settings once per frame.

#include <cstdint>

#include "engine/audio/AudioCadence.h"
#include "engine/audio/ProgrammeAudio.h"
#include "engine/base/DecodedFrame.h"
#include "engine/media/VideoFileInfo.h"
#include "engine/output/TimecodeOutputs.h"

namespace orvelo::engine {

class IDeviceSink;
class MonitorAudio;

// The sound a slot is built with: the clip's programme audio (none: silence) at its gain
// and fade level, and the step of a transition window the frame belongs to.
struct SlotAudio {
    ProgrammeAudio* programme = nullptr;
    float clipGain = 1.0F;
    float fadeLevel = 1.0F;
    WindowAudioStep* window = nullptr;
    const std::atomic<bool>* stop = nullptr;
};

class FrameSlotBuilder {
public:
    // `timecode` and `monitor` outlive the builder; the monitor's lanes and their sources
    // shape each frame's monitor block.
    FrameSlotBuilder(TimecodeOutputs& timecode, MonitorAudio& monitor) : timecode_(timecode), monitor_(monitor) {}

    // The audio cadence starts again at the clip's rate.
    void startRun(double fps) { cadence_.setRate(fps); }
    // Fills `slot` for `frame` of `clip`: a clip without a rate takes the pacing
    // device's audio cadence (none without one); without programme audio the frame
    // carries silence of its length. The LTC signals are written last, over the finished
    // programme audio (so never gained, muted, faded or metered), and only into a
    // breakout the pacing device has.
    void build(DecodedFrame& slot, const RetainedPixelBuffer& picture, int64_t frame, int64_t generation,
               const VideoFileInfo& clip, const IDeviceSink* pacingDevice, const SlotAudio& audio);

private:
    TimecodeOutputs& timecode_;
    AudioCadence cadence_;
    MonitorAudio& monitor_;
};

}  // namespace orvelo::engine
