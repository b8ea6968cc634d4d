/*
 * Produces the label and flags for the written movie's timecode along two paths. One rewrites the
 * source's first timecode sample for the chosen rate, then rebuilds the frame number from its
 * bytes and formats it. The other keeps a label it is given and looks up only the flags. Both
 * start from firstSample and keep nothing between calls.
 */
#include "tools/transcode/MovieTimecode.h"

#include "log/Log.h"
#include "tools/transcode/TimecodeRetiming.h"
#include "tools/transcode/TimecodeTrackReader.h"

namespace orvelo {

QString timecodeLabel(std::int64_t frames, std::int64_t quanta, bool dropFrame) {
    const Hmsf label = hmsf(frames, quanta, dropFrame);
    return QString::asprintf("%02lld:%02lld:%02lld%c%02lld", static_cast<long long>(label.hours),
                             static_cast<long long>(label.minutes), static_cast<long long>(label.seconds),
                             dropFrame ? ';' : ':', static_cast<long long>(label.frames));
}

std::optional<WrittenTimecode> retimedTimecode(const QString& sourcePath, std::uint32_t trackID,
                                               TranscodeFrameRate rate, MediaTime videoDuration) {
    const std::optional<MediaTime> frame = exactFrameDuration(rate);
    const std::optional<std::uint32_t> quanta = timecodeRate(rate);
    const std::optional<TimecodeSample> source = firstSample(sourcePath, trackID);
    const std::optional<TimecodeSample> rewritten =
        source && frame && quanta
            ? rewriteTimecodeSample(*source, *frame, *quanta, dropFrameCapable(rate), videoDuration)
            : std::nullopt;
    if (!rewritten) {
        log::line("TRANSCODE", "timecode track could not be re-timed — dropped");
        return std::nullopt;
    }
    // The uint8_t step matters where char is signed: a byte of 0x80 would otherwise widen to
    // 0xFFFFFF80 and overwrite the higher bytes.
    const auto byte = [&rewritten](int i) { return std::uint32_t(std::uint8_t(rewritten->data[i])); };
    // The sample is big-endian: bytes 00 01 51 80 give 86400, labelled 01:00:00:00 at 24 quanta.
    const auto frameNumber = std::int32_t(byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3));
    return WrittenTimecode{
        timecodeLabel(frameNumber, rewritten->format.frameQuanta, (rewritten->format.flags & kTimecodeDropFrame) != 0),
        rewritten->format.flags};
}

WrittenTimecode passedThroughTimecode(const QString& sourcePath, std::uint32_t trackID, const QString& label) {
    const std::optional<TimecodeSample> source = firstSample(sourcePath, trackID);
    // The label survives even when the flags stay unknown.
    if (!source || source->format.formatType != kTimecodeMediaType) return {label, std::nullopt};
    return {label, source->format.flags};
}

}  // namespace orvelo
