#pragma once

// The clip's timecode on the four outputs: SDI embedded timecode and the LTC connector
// (BNC) of the device, handed to the sink with each frame, and LTC as an audio signal in
// a programme channel and on a channel of the analogue breakout (XLR). Each output
// carries the clip's own timecode (its start timecode plus the frame index) or counts
// from 00:00:00:00 at the clip's first frame. Hours wrap at 24: timecode has no 24th hour.
//
// The settings are single atomics stored by the main thread and read once per frame by
// the decoder thread, so frames already queued keep what they were built with. The LTC
// polarities belong to the decoder thread alone; they are never reset, so the LTC stays
// continuous across clips, seeks and loops.

#include <atomic>
#include <cstdint>

#include "engine/base/DecodedFrame.h"
#include "engine/base/TimecodeMath.h"
#include "engine/media/VideoFileInfo.h"

namespace orvelo::engine {

class TimecodeOutputs {
public:
    enum class Output { Sdi, AudioLtc, AnalogLtc, XlrLtc };

    // The device's copy is set by the player; this is the engine's.
    void setSDITimecodeEmbedEnabled(bool enabled) { sdiEmbedEnabled_ = enabled; }
    bool sdiTimecodeEmbedEnabled() const { return sdiEmbedEnabled_; }
    // Absolute: count from 00:00:00:00 at the clip's first frame; otherwise the clip's own timecode.
    void setSDITimecodeAbsoluteMode(bool absolute) { countsFromZero_[index(Output::Sdi)] = absolute; }
    void setLTCAbsoluteMode(bool absolute) { countsFromZero_[index(Output::AudioLtc)] = absolute; }
    void setAnalogLTCAbsoluteMode(bool absolute) { countsFromZero_[index(Output::AnalogLtc)] = absolute; }
    void setXLRLTCAbsoluteMode(bool absolute) { countsFromZero_[index(Output::XlrLtc)] = absolute; }
    void setLTCOutputEnabled(bool enabled) { audioLtcEnabled_ = enabled; }
    void setXLRLTCEnabled(bool enabled) { xlrLtcEnabled_ = enabled; }
    // Channel 1..16 of the programme audio; out of range is clamped.
    void setLTCChannel(int channel);
    // Channel 1..8 of the breakout; out of range is clamped.
    void setXLRLTCChannel(int channel);
    // -60..0 dB; out of range (and not a number) is clamped.
    void setLTCLevelDB(double db);
    void setXLRLTCLevelDB(double db);

    // The timecode `output` carries at `frame` of `clip` (a clip with a rate), and whether
    // it counts drop-frame.
    TimecodeFields timecodeAt(Output output, int64_t frame, const VideoFileInfo& clip, bool& dropFrame) const;
    // The SDI and BNC values of `frame` into `slot`; none for a clip without a rate.
    void stampDeviceTimecodes(DecodedFrame& slot, int64_t frame, const VideoFileInfo& clip) const;
    // Decoder thread, once the slot's programme audio is final: the enabled LTC signals
    // replace what their channels carry. The XLR signal only where `hasXlrBreakout`.
    void writeLtcSignals(DecodedFrame& slot, int64_t frame, const VideoFileInfo& clip, bool hasXlrBreakout);

private:
    static constexpr int index(Output output) { return static_cast<int>(output); }
    void writeLtcSignal(DecodedFrame& slot, Output output, int64_t frame, const VideoFileInfo& clip, int32_t channel,
                        float level, int32_t& polarity) const;

    std::atomic<bool> sdiEmbedEnabled_{true};
    std::atomic<bool> countsFromZero_[4] = {false, false, false, false};
    std::atomic<bool> audioLtcEnabled_{false};
    std::atomic<bool> xlrLtcEnabled_{false};
    // Zero-based channels.
    std::atomic<int32_t> audioLtcChannel_{15};
    std::atomic<int32_t> xlrLtcChannel_{7};
    // Linear amplitudes: -6 dB and -10 dB.
    std::atomic<float> audioLtcLevel_{0.501187f};
    std::atomic<float> xlrLtcLevel_{0.316228f};
    int32_t audioLtcPolarity_ = 1;
    int32_t xlrLtcPolarity_ = 1;
};

}  // namespace orvelo::engine
