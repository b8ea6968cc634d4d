#include "engine/output/TimecodeOutputs.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/LtcWriter.h"
#include "engine/audio/ProgrammeAudio.h"
#include "engine/output/IVideoOutputSink.h"

namespace orvelo::engine {

namespace {

constexpr int kBreakoutChannels = 8;
constexpr double kQuietestLevelDb = -60;
constexpr int32_t kHoursPerDay = 24;
// From this rate up (rates that round above 30) LTC counts frame pairs.
constexpr double kFramePairLtcRate = 30.5;

float linearLevel(double db) {
    // Written so that a level that is not a number becomes the quietest.
    const double clamped = db >= kQuietestLevelDb ? std::min(db, 0.0) : kQuietestLevelDb;
    return float(std::pow(10.0, clamped / 20.0));
}

void storeTimecode(std::array<int32_t, 4>& fields, const TimecodeFields& timecode) {
    fields = {timecode.hours, timecode.minutes, timecode.seconds, timecode.frames};
}

}  // namespace

void TimecodeOutputs::setLTCChannel(int channel) { audioLtcChannel_ = std::clamp(channel, 1, kProgrammeChannels) - 1; }

void TimecodeOutputs::setXLRLTCChannel(int channel) { xlrLtcChannel_ = std::clamp(channel, 1, kBreakoutChannels) - 1; }

void TimecodeOutputs::setLTCLevelDB(double db) { audioLtcLevel_ = linearLevel(db); }

void TimecodeOutputs::setXLRLTCLevelDB(double db) { xlrLtcLevel_ = linearLevel(db); }

TimecodeFields TimecodeOutputs::timecodeAt(Output output, int64_t frame, const VideoFileInfo& clip,
                                           bool& dropFrame) const {
    const double rate = clip.frameRate;
    int64_t count = frame;
    if (countsFromZero_[index(output)]) {
        dropFrame = isDropFrameRate(rate);
    } else {
        count += clip.startFrame;
        // The clip's own flag, but only a drop-frame rate can count drop-frame.
        dropFrame = clip.dropFrame && isDropFrameRate(rate);
    }
    TimecodeFields timecode = frameToTimecode(count, dropFrame, rate);
    // A start near midnight plus a long clip runs past 23:59:59; timecode wraps there.
    timecode.hours %= kHoursPerDay;
    return timecode;
}

void TimecodeOutputs::stampDeviceTimecodes(DecodedFrame& slot, int64_t frame, const VideoFileInfo& clip) const {
    if (!(clip.frameRate > 0)) return;
    storeTimecode(slot.sdiTimecode, timecodeAt(Output::Sdi, frame, clip, slot.sdiDropFrame));
    storeTimecode(slot.analogLtcTimecode, timecodeAt(Output::AnalogLtc, frame, clip, slot.analogLtcDropFrame));
}

void TimecodeOutputs::writeLtcSignals(DecodedFrame& slot, int64_t frame, const VideoFileInfo& clip,
                                      bool hasXlrBreakout) {
    if (slot.audio.size() < kSinkAudioBytesPerSampleFrame) return;
    if (audioLtcEnabled_)
        writeLtcSignal(slot, Output::AudioLtc, frame, clip, audioLtcChannel_, audioLtcLevel_, audioLtcPolarity_);
    if (xlrLtcEnabled_ && hasXlrBreakout)
        writeLtcSignal(slot, Output::XlrLtc, frame, clip, xlrLtcChannel_, xlrLtcLevel_, xlrLtcPolarity_);
}

void TimecodeOutputs::writeLtcSignal(DecodedFrame& slot, Output output, int64_t frame, const VideoFileInfo& clip,
                                     int32_t channel, float level, int32_t& polarity) const {
    bool dropFrame = false;
    TimecodeFields timecode = clip.frameRate > 0 ? timecodeAt(output, frame, clip, dropFrame) : TimecodeFields{};
    LtcSpan span = LtcSpan::Whole;
    if (clip.frameRate >= kFramePairLtcRate) {
        // LTC's frame field counts no higher than 39: above 30 fps it runs at half the
        // rate, one word over each pair of frames, numbered by the pair.
        span = timecode.frames % 2 == 0 ? LtcSpan::FirstHalf : LtcSpan::SecondHalf;
        timecode.frames /= 2;
    }
    const auto sampleFrames = int64_t(slot.audio.size() / kSinkAudioBytesPerSampleFrame);
    writeLTCToChannel(reinterpret_cast<int32_t*>(slot.audio.data()), sampleFrames, channel, timecode, dropFrame,
                      polarity, level, span);
}

}  // namespace orvelo::engine
