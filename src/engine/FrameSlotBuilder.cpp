/*
 * Fills one queue slot for a frame: picture and device timecodes first, then programme and monitor
 * audio of a single length, and the LTC signals last, once both audio blocks have their size. The
 * slot's generation is what later lets the emit loop drop frames from before a seek.
 */
#include "engine/FrameSlotBuilder.h"

#include <algorithm>
#include <cstring>

#include "engine/IDeviceSink.h"

namespace orvelo::engine {

namespace {

constexpr int32_t kMaxMonitorLanes = 16;

// Replaces the old contents, so a reused slot keeps no bytes from an earlier frame.
void copyBlock(const std::vector<int32_t>& block, std::vector<uint8_t>& bytes) {
    bytes.resize(block.size() * sizeof(int32_t));
    std::memcpy(bytes.data(), block.data(), bytes.size());
}

}  // namespace

void FrameSlotBuilder::build(DecodedFrame& slot, const RetainedPixelBuffer& picture, int64_t frame, int64_t generation,
                             const VideoFileInfo& clip, const IDeviceSink* pacingDevice, const SlotAudio& audio) {
    slot.frameNumber = frame;
    slot.generation = generation;
    slot.picture = picture;

    timecode_.stampDeviceTimecodes(slot, frame, clip);
    const double rate = clip.frameRate;

    int64_t sampleFrames = 0;
    if (rate > 0) {
        // The cadence advances once per build when the rate is known; otherwise the pacing device
        // gives the count for this frame number.
        sampleFrames = cadence_.next();
    } else if (pacingDevice != nullptr) {
        sampleFrames = pacingDevice->samplesPerVideoFrame(uint64_t(std::max<int64_t>(frame, 0)));
    }
    // Without a sample count the slot keeps its picture and device timecodes, and its audio is
    // left untouched.
    if (sampleFrames < 1) return;

    const int32_t lanes = std::clamp(monitorChannels_.load(), 1, kMaxMonitorLanes);
    slot.monitorLanes = lanes;
    const MonitorTap monitor{.enabled = false, .lanes = lanes};
    if (audio.programme != nullptr && audio.programme->fillFrameAudio(sampleFrames, audio.clipGain, audio.fadeLevel,
                                                                      monitor, audio.window, audio.stop) > 0) {
        copyBlock(audio.programme->programmeBlock(), slot.audio);
        copyBlock(audio.programme->monitorBlock(), slot.monitorAudio);
    } else {
        // Silence of the same length keeps the audio in step with the picture: 1920 sample frames
        // on 2 lanes make 15360 monitor bytes.
        slot.audio.assign(size_t(sampleFrames) * kSinkAudioBytesPerSampleFrame, 0);
        slot.monitorAudio.assign(size_t(sampleFrames) * size_t(lanes) * sizeof(int32_t), 0);
    }
    const bool xlrBreakout = pacingDevice != nullptr && pacingDevice->supportsAnalogBreakoutLTC();
    timecode_.writeLtcSignals(slot, frame, clip, xlrBreakout);
}

}  // namespace orvelo::engine
