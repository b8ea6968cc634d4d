/*
 * Assembles one slot in a fixed order: identity and picture, device timecodes, the audio length,
 * the programme and monitor blocks, then the LTC signals. The length in sample frames is settled
 * first because both audio buffers of a silent frame are sized from it. Monitor settings are taken
 * once into a MonitorTap, so the lane count stored in the slot is the one its monitor block is
 * filled or zeroed with.
 */
#include "engine/output/FrameSlotBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/MonitorAudio.h"
#include "engine/output/IDeviceSink.h"

namespace orvelo::engine {

namespace {

// Carries the samples over as raw bytes in the machine's own byte order; the resize comes first
// because memcpy needs the room.
void copyBlock(const std::vector<int32_t>& block, std::vector<uint8_t>& bytes) {
    bytes.resize(block.size() * sizeof(int32_t));
    std::memcpy(bytes.data(), block.data(), bytes.size());
}

// The monitor's settings as the block builder takes them, read once per frame.
MonitorTap monitorTap(const MonitorAudio& monitor) {
    MonitorTap tap{.enabled = monitor.enabled(), .lanes = monitor.laneCount()};
    for (int32_t lane = 0; lane < kProgrammeChannels; ++lane) tap.map[size_t(lane)] = monitor.sourceChannel(lane);
    return tap;
}

// For the diagnostics: the absolute values of lane 0 summed at every 16th sample frame.
double lane0Energy(const std::vector<int32_t>& block, int32_t lanes) {
    double energy = 0;
    // Lanes are interleaved, so a step of lanes x 16 stays on lane 0: with 2 lanes it reads
    // elements 0, 32, 64. Converting to double before abs keeps the most negative int32 from
    // overflowing.
    for (size_t i = 0; i < block.size(); i += size_t(lanes) * 16) energy += std::abs(double(block[i]));
    return energy;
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
        sampleFrames = cadence_.next();
    } else if (pacingDevice != nullptr) {
        // A negative frame number is raised to 0 first, since the unsigned cast would turn -1 into
        // a huge index.
        sampleFrames = pacingDevice->samplesPerVideoFrame(uint64_t(std::max<int64_t>(frame, 0)));
    }
    // Without a length, as for a clip with no rate and no pacing device, the slot has its picture
    // and device timecodes, and neither audio nor LTC is written.
    if (sampleFrames < 1) return;

    const MonitorTap monitor = monitorTap(monitor_);
    slot.monitorLanes = monitor.lanes;
    MonitorDiagnostics& diagnostics = monitor_.diagnostics();
    // A fill that returns 0 or less is treated like a missing programme, so the frame still gets
    // audio of the right length.
    if (audio.programme != nullptr && audio.programme->fillFrameAudio(sampleFrames, audio.clipGain, audio.fadeLevel,
                                                                      monitor, audio.window, audio.stop) > 0) {
        copyBlock(audio.programme->programmeBlock(), slot.audio);
        copyBlock(audio.programme->monitorBlock(), slot.monitorAudio);
        // The check spares the energy sum, which walks the block, while diagnostics are off.
        if (diagnostics.enabled())
            diagnostics.noteBlock(monitor.lanes, monitor.enabled, sampleFrames,
                                  lane0Energy(audio.programme->monitorBlock(), monitor.lanes));
    } else {
        // For 1920 sample frames and 2 monitor lanes this makes 1920 x 64 = 122880 programme bytes
        // and 1920 x 2 x 4 = 15360 monitor bytes.
        slot.audio.assign(size_t(sampleFrames) * kSinkAudioBytesPerSampleFrame, 0);
        slot.monitorAudio.assign(size_t(sampleFrames) * size_t(monitor.lanes) * sizeof(int32_t), 0);
        diagnostics.noteBlock(monitor.lanes, monitor.enabled, 0, 0.0);
    }
    const bool xlrBreakout = pacingDevice != nullptr && pacingDevice->supportsAnalogBreakoutLTC();
    timecode_.writeLtcSignals(slot, frame, clip, xlrBreakout);
}

}  // namespace orvelo::engine
