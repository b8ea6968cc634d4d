#include "engine/FrameSlotBuilder.h"

#include <algorithm>
#include <cstring>

#include "engine/IDeviceSink.h"
#include "engine/TimecodeMath.h"

namespace orvelo::engine {

namespace {

constexpr int32_t kMaxMonitorLanes = 16;

void copyBlock(const std::vector<int32_t>& block, std::vector<uint8_t>& bytes) {
    bytes.resize(block.size() * sizeof(int32_t));
    std::memcpy(bytes.data(), block.data(), bytes.size());
}

void storeTimecode(std::array<int32_t, 4>& fields, const TimecodeFields& timecode) {
    fields = {timecode.hours, timecode.minutes, timecode.seconds, timecode.frames};
}

}  // namespace

void FrameSlotBuilder::build(DecodedFrame& slot, const RetainedPixelBuffer& picture, int64_t frame, int64_t generation,
                             const VideoFileInfo& clip, const IDeviceSink* pacingDevice, const SlotAudio& audio) {
    slot.frameNumber = frame;
    slot.generation = generation;
    slot.picture = picture;

    const double rate = clip.frameRate;
    if (rate > 0) {
        // The clip's own timecode: its start timecode plus the frame index.
        const bool dropFrame = clip.dropFrame && isDropFrameRate(rate);
        const TimecodeFields timecode = frameToTimecode(frame + clip.startFrame, dropFrame, rate);
        storeTimecode(slot.sdiTimecode, timecode);
        storeTimecode(slot.analogLtcTimecode, timecode);
        slot.sdiDropFrame = dropFrame;
        slot.analogLtcDropFrame = dropFrame;
    }

    int64_t sampleFrames = 0;
    if (rate > 0) {
        sampleFrames = cadence_.next();
    } else if (pacingDevice != nullptr) {
        sampleFrames = pacingDevice->samplesPerVideoFrame(uint64_t(std::max<int64_t>(frame, 0)));
    }
    if (sampleFrames < 1) return;

    const int32_t lanes = std::clamp(monitorChannels_.load(), 1, kMaxMonitorLanes);
    slot.monitorLanes = lanes;
    const MonitorTap monitor{.enabled = false, .lanes = lanes};
    if (audio.programme != nullptr && audio.programme->fillFrameAudio(sampleFrames, audio.clipGain, audio.fadeLevel,
                                                                      monitor, audio.window, audio.stop) > 0) {
        copyBlock(audio.programme->programmeBlock(), slot.audio);
        copyBlock(audio.programme->monitorBlock(), slot.monitorAudio);
        return;
    }
    slot.audio.assign(size_t(sampleFrames) * kSinkAudioBytesPerSampleFrame, 0);
    slot.monitorAudio.assign(size_t(sampleFrames) * size_t(lanes) * sizeof(int32_t), 0);
}

}  // namespace orvelo::engine
