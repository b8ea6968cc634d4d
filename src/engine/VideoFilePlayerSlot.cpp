// Building one queue slot on the decoder thread: the picture, its generation, the
// timecodes the outputs carry with it and the audio that belongs to it.

#include <algorithm>

#include "engine/TimecodeMath.h"
#include "engine/VideoFilePlayer.h"
#include "engine/VideoFilePlayerImpl.h"

namespace orvelo::engine {

namespace {

constexpr int32_t kMaxMonitorLanes = 16;

void storeTimecode(std::array<int32_t, 4>& fields, const TimecodeFields& timecode) {
    fields = {timecode.hours, timecode.minutes, timecode.seconds, timecode.frames};
}

}  // namespace

void VideoFilePlayer::Impl::buildSlot(DecodedFrame& slot, const RetainedPixelBuffer& picture, int64_t frame) {
    slot.frameNumber = frame;
    slot.generation = generationAtRunStart;
    slot.picture = picture;

    const VideoFileInfo info = fileInfoSnapshot();
    const double rate = info.frameRate;
    if (rate > 0) {
        // The clip's own timecode: its start timecode plus the frame index.
        const bool dropFrame = info.dropFrame && isDropFrameRate(rate);
        const TimecodeFields timecode = frameToTimecode(frame + info.startFrame, dropFrame, rate);
        storeTimecode(slot.sdiTimecode, timecode);
        storeTimecode(slot.analogLtcTimecode, timecode);
        slot.sdiDropFrame = dropFrame;
        slot.analogLtcDropFrame = dropFrame;
    }

    int64_t sampleFrames = 0;
    if (rate > 0) {
        sampleFrames = audioCadence.next();
    } else if (devicePacingSink != nullptr) {
        sampleFrames = devicePacingSink->samplesPerVideoFrame(uint64_t(std::max<int64_t>(frame, 0)));
    }
    if (sampleFrames < 1) return;

    // Silence of the frame's length until the clip's own audio is decoded with it.
    const int32_t lanes = std::clamp(monitorChannels.load(), 1, kMaxMonitorLanes);
    slot.audio.assign(size_t(sampleFrames) * kSinkAudioBytesPerSampleFrame, 0);
    slot.monitorAudio.assign(size_t(sampleFrames) * size_t(lanes) * sizeof(int32_t), 0);
    slot.monitorLanes = lanes;
}

}  // namespace orvelo::engine
