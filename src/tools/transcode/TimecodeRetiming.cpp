/*
 * Turns a frame number into a timecode label and a source timecode sample into one at another
 * rate. rewriteTimecodeSample decodes the stored number, has hmsf turn it into a label at the
 * source rate, scales only the label's frames field, and then runs the arithmetic backwards to get
 * the frame number that shows this label at the new rate. The label is what survives the change,
 * not the count of frames since midnight. No state is kept between calls.
 */
#include "tools/transcode/TimecodeRetiming.h"

#include "log/Log.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvelo {

// Drop frame is handled by adding the skipped numbers back to the count, after which the plain
// division at the end serves both kinds. At 30, frame 1800 gives tens 0 and rest 1800, so 2 *
// (1798 / 1798) = 2 is added, and 1802 divides into one minute and frame 2.
Hmsf hmsf(std::int64_t frames, std::int64_t quanta, bool dropFrame) {
    std::int64_t n = std::max<std::int64_t>(frames, 0);
    const std::int64_t q = std::max<std::int64_t>(quanta, 1);
    if (dropFrame) {
        const std::int64_t dropped = q == 60 ? 4 : 2;
        const std::int64_t perMinute = 60 * q - dropped;
        const std::int64_t perTenMinutes = 10 * perMinute + dropped;
        const std::int64_t tens = n / perTenMinutes;
        const std::int64_t rest = n % perTenMinutes;
        // The first minute of each ten drops nothing and so is `dropped` frames longer than the
        // other nine. Taking `dropped` off the rest first lets one division count the drops: rest
        // 1799 at 30 gives 1797 / 1798 = 0, still in the first minute.
        n += rest > dropped ? dropped * (9 * tens + (rest - dropped) / perMinute) : dropped * 9 * tens;
    }
    return {(n / (q * 3600)) % 24, (n / (q * 60)) % 60, (n / q) % 60, n % q};
}

namespace {

// Each byte goes through uint8_t because char may be signed, and a byte of 0x80 or more would
// otherwise smear ones over the higher bytes. The caller must have checked that there are 4 bytes.
std::int32_t bigEndianInt32(const QByteArray& data) {
    const auto byte = [&data](int i) { return std::uint32_t(std::uint8_t(data[i])); };
    return std::int32_t(byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3));
}

// The inverse of bigEndianInt32. The length is passed explicitly because small frame numbers begin
// with zero bytes.
QByteArray bigEndianBytes(std::int32_t value) {
    const auto bits = std::uint32_t(value);
    const char bytes[4] = {char(bits >> 24), char(bits >> 16), char(bits >> 8), char(bits)};
    return QByteArray(bytes, 4);
}

}  // namespace

std::optional<TimecodeSample> rewriteTimecodeSample(const TimecodeSample& source, MediaTime newFrameDuration,
                                                    std::uint32_t newQuanta, bool dropFrameCapable,
                                                    MediaTime duration) {
    // A 64-bit timecode sample ('tc64') read as 32 bits would give a wrong frame number.
    if (source.format.mediaType != kTimecodeMediaType || source.format.formatType != kTimecodeMediaType ||
        source.data.size() < 4)
        return std::nullopt;
    const std::int64_t sourceQuanta = source.format.frameQuanta;
    const bool sourceDropFrame = (source.format.flags & kTimecodeDropFrame) != 0;
    const Hmsf label = hmsf(bigEndianInt32(source.data), sourceQuanta, sourceDropFrame);

    // A quanta of 0 counts as 1 throughout, so that the last frame of a second is frame 0.
    const std::int64_t q = std::max<std::int64_t>(newQuanta, 1);
    // Only the frames field is scaled: frame 24 at 25 becomes 30 * 24 / 25 = 28.8, rounded to 29
    // at 30.
    const std::int64_t scaled =
        std::llround(double(q) * double(label.frames) / double(std::max<std::int64_t>(sourceQuanta, 1)));
    // Rounding can reach the next second: frame 59 at 60 scales to 23.6 at 24, which rounds to 24,
    // a label that does not exist, so it is held at 23.
    const std::int64_t newFrames = std::min(scaled, q - 1);
    const std::int64_t totalMinutes = label.hours * 60 + label.minutes;
    std::int64_t frameNumber = (totalMinutes * 60 + label.seconds) * q + newFrames;
    const bool dropFrame = sourceDropFrame && dropFrameCapable;
    // Takes out the numbers that hmsf puts back, for each minute but every tenth. 01:00:00;00 at
    // 30 has 60 - 6 = 54 such minutes, so 108000 - 108 = 107892.
    if (dropFrame) frameNumber -= (totalMinutes - totalMinutes / 10) * (q == 60 ? 4 : 2);
    // A very large quanta can take the number past 32 bits, and the sample has room for no more.
    frameNumber = std::clamp<std::int64_t>(frameNumber, std::numeric_limits<std::int32_t>::min(),
                                           std::numeric_limits<std::int32_t>::max());

    TimecodeSample rewritten;
    rewritten.format = {kTimecodeMediaType, kTimecodeMediaType, newFrameDuration, std::uint32_t(q),
                        dropFrame ? kTimecodeDropFrame | kTimecode24HourMax : kTimecode24HourMax};
    rewritten.data = bigEndianBytes(std::int32_t(frameNumber));
    rewritten.duration = duration;
    log::line("TRANSCODE", log::format("timecode %02lld:%02lld:%02lld:%02lld re-timed %lld → %lld fps%s",
                                       static_cast<long long>(label.hours), static_cast<long long>(label.minutes),
                                       static_cast<long long>(label.seconds), static_cast<long long>(label.frames),
                                       static_cast<long long>(sourceQuanta), static_cast<long long>(q),
                                       dropFrame ? " (drop-frame)" : ""));
    return rewritten;
}

}  // namespace orvelo
