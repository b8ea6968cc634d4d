/*
 * Turns one clip's numbers and codes into the short strings its table cells show. The functions
 * keep no state between calls, and a missing text, size or audio track becomes the dash in kNone.
 * Only the PlaylistItem form of sizeAndBitrate() touches the disk; it hands the byte count to the
 * other form, which does the arithmetic. Lengths and bitrates are rounded by
 * roundedAwayFromZero(), whose empty result means there is no number to show.
 */
#include "tools/transcode/TranscodeClipTexts.h"

#include "model/PlaylistItem.h"

#include <QFileInfo>

#include <cmath>
#include <limits>

namespace orvelo {
namespace {

const QString kNone = QStringLiteral("\u2014");

// A C-locale printf of one double: the table's numbers never take the desktop's decimal comma.
QString formatted(const char* format, double value) { return QString::asprintf(format, value); }

// Nearest integer, halves away from zero; none when it does not fit 64 bits.
std::optional<std::int64_t> roundedAwayFromZero(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const double rounded = std::round(value);
    // The limit lies a little under 2^63, about 9.22e18, because converting a double outside the
    // 64-bit range is undefined.
    if (rounded < -9.2e18 || rounded > 9.2e18) return std::nullopt;
    return std::int64_t(rounded);
}

}  // namespace

QString codecDisplayName(QStringView format) {
    if (format.isEmpty()) return kNone;
    // Lowercased for the comparison alone, so the codes in the table must be lowercase: AVC1
    // matches avc1, while an unmatched code is returned in its given case.
    const QString code = format.toString().toLower();
    struct Name {
        const char* code;
        const char* shown;
    };
    static constexpr Name kNames[] = {
        {"avc1", "H.264/AVC"},     {"h264", "H.264/AVC"},     {"hvc1", "H.265/HEVC"},       {"hev1", "H.265/HEVC"},
        {"hevc", "H.265/HEVC"},    {"ap4h", "ProRes 4444"},   {"ap4x", "ProRes 4444 XQ"},   {"apcn", "ProRes 422"},
        {"apch", "ProRes 422 HQ"}, {"apcs", "ProRes 422 LT"}, {"apco", "ProRes 422 Proxy"}, {"avdh", "DNxHR"},
        {"avdn", "DNxHD"},         {"mjpa", "Motion JPEG"},   {"mjpb", "Motion JPEG"},      {"av01", "AV1"},
        {"vp09", "VP9"},
    };
    for (const Name& name : kNames)
        if (code == QLatin1String(name.code)) return QString::fromLatin1(name.shown);
    return format.toString();
}

QString containerAndPixelFormatText(const VideoFileInfo& info) {
    return (info.containerFormat.isEmpty() ? kNone : info.containerFormat) + QStringLiteral(" \u00B7 ") +
           (info.pixelFormat.isEmpty() ? kNone : info.pixelFormat);
}

QString durationText(double seconds) {
    // Rounds before splitting, so 59.6 s becomes 60 and shows as 1:00, not 0:60.
    const std::optional<std::int64_t> whole = roundedAwayFromZero(seconds);
    if (!whole) return kNone;
    // Integer division truncating toward zero, as the format of a negative length would.
    const std::int64_t minutes = *whole / 60;
    const std::int64_t rest = *whole % 60;
    return QString::asprintf("%lld:%02lld", static_cast<long long>(minutes), static_cast<long long>(rest));
}

// The g conversion also drops trailing zeros: 30000/1001 gives 29.97 and 25.0 gives 25.
QString clipFrameRateText(double framesPerSecond) { return formatted("%.5g", framesPerSecond); }

QString clipResolutionText(const VideoFileInfo& info) {
    return QString::number(info.width) + QStringLiteral("\u00D7") + QString::number(info.height);
}

QString clipAudioText(const VideoFileInfo& info) {
    if (!info.hasAudio) return kNone;
    // Cut, not rounded: 44100 Hz shows as 44 and 47999 Hz as 47.
    const double kilohertz = std::trunc(info.audioSampleRate / 1000.0);
    const QString rate = std::isfinite(kilohertz) ? QString::number(static_cast<long long>(kilohertz)) : kNone;
    return QString::number(info.audioChannels) + QStringLiteral(" ch \u00B7 ") + rate + QStringLiteral(" kHz");
}

SizeAndBitrate sizeAndBitrate(std::optional<std::int64_t> bytes, double durationSeconds) {
    if (!bytes || *bytes < 1) return {kNone, std::nullopt};
    const double size = double(*bytes);
    constexpr double kGigabyte = 1024.0 * 1024.0 * 1024.0;
    constexpr double kMegabyte = 1024.0 * 1024.0;
    SizeAndBitrate result;
    // GB and MB are powers of 1024 here: 1073741824 bytes is 1.00 GB, one byte less is 1024 MB.
    result.size =
        size / kGigabyte >= 1.0 ? formatted("%.2f GB", size / kGigabyte) : formatted("%.0f MB", size / kMegabyte);
    // A NaN length fails this test too and leaves the bitrate empty.
    if (durationSeconds > 0.5) {
        // The bitrate uses decimal megabits, unlike the size: 262144000 bytes (250 MB) over 20 s
        // is 104.86, shown as 105 Mb/s.
        if (const auto megabits = roundedAwayFromZero(size * 8.0 / durationSeconds / 1'000'000.0))
            result.bitrate = QString::number(static_cast<long long>(*megabits)) + QStringLiteral(" Mb/s");
    }
    return result;
}

SizeAndBitrate sizeAndBitrate(const PlaylistItem& item) {
    const QFileInfo file(item.filePath());
    const bool readable = file.exists() && file.isFile();
    return sizeAndBitrate(readable ? std::optional<std::int64_t>(file.size()) : std::nullopt, item.fileInfo.duration);
}

}  // namespace orvelo
