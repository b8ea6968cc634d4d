/*
 * Turns a playlist item's probed file information into display text. Each function reads just its
 * arguments and constant tables, so calls need no order. Probe values may be missing or not
 * finite, so the duration and sample rate paths check a number before converting it to an integer,
 * and fall back to a fixed text or zero. Durations from frames and from seconds meet in one
 * formatter, which keeps their layout the same.
 */
#include "mainwindow/playlist/ClipInfoText.h"

#include "mainwindow/DisplayLabel.h"
#include "model/Timecode.h"

#include <QFileInfo>

#include <array>
#include <cmath>

namespace orvelo {

namespace {

const QString kDash = QStringLiteral("—");
const QString kUnknownDuration = QStringLiteral("--:--");

struct CodecName {
    const char* code;
    const char* name;
};

// Codes here must be lower case, since the lookup lower-cases its input before comparing; an entry
// with a capital letter would never match.
constexpr std::array kCodecNames{
    CodecName{"avc1", "H.264/AVC"},
    CodecName{"h264", "H.264/AVC"},
    CodecName{"hvc1", "H.265/HEVC"},
    CodecName{"hev1", "H.265/HEVC"},
    CodecName{"hevc", "H.265/HEVC"},
    CodecName{"h265", "H.265/HEVC"},
    CodecName{"avdh", "Avid DNxHR"},
    CodecName{"avdn", "Avid DNxHD"},
    CodecName{"mjpa", "Motion JPEG A"},
    CodecName{"mjpb", "Motion JPEG B"},
    CodecName{"ap4h", "Apple ProRes 4444"},
    CodecName{"ap4x", "Apple ProRes 4444 XQ"},
    CodecName{"apcn", "Apple ProRes 422"},
    CodecName{"apch", "Apple ProRes 422 HQ"},
    CodecName{"apcs", "Apple ProRes 422 LT"},
    CodecName{"apco", "Apple ProRes 422 Proxy"},
    CodecName{"aprh", "Apple ProRes RAW HQ"},
    CodecName{"aprn", "Apple ProRes RAW"},
    CodecName{"av01", "AV1"},
    CodecName{"vp09", "VP9"},
    CodecName{"dvh1", "Dolby Vision"},
    CodecName{"dvhe", "Dolby Vision"},
    CodecName{"mjpg", "Motion JPEG"},
    CodecName{"jpeg", "JPEG"},
};

// Rounds half away from zero, or nothing when the value has no place in 64 bits (a rate
// from a bad probe must not reach an integer conversion).
std::optional<std::int64_t> roundedToInteger(double value) {
    const double rounded = std::round(value);
    // The limit sits just below 2^63, about 9.223e18. Casting a double outside the 64-bit range is
    // undefined in C++, so the test has to precede the cast.
    if (!std::isfinite(rounded) || std::abs(rounded) >= 9.2e18) return std::nullopt;
    return static_cast<std::int64_t>(rounded);
}

// Takes a count that is not negative. 3599 gives "59:59" and 3600 gives "01:00:00"; hours are not
// wrapped at 24, so 90000 gives "25:00:00".
QString wholeSecondsText(std::int64_t seconds) {
    const auto s = static_cast<long long>(seconds);
    if (s < 3600) return QString::asprintf("%02lld:%02lld", s / 60, s % 60);
    return QString::asprintf("%02lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
}

}  // namespace

QString extractFullCodecName(const QString& code) {
    const QString lower = code.toLower();
    for (const CodecName& entry : kCodecNames) {
        if (lower == QLatin1String(entry.code)) return QString::fromUtf8(entry.name);
    }
    // The original code is upper-cased here, so an unlisted "abcd" shows as "ABCD".
    return displayLabel(code.toUpper(), kDash);
}

QString formatDurationWithFrames(std::int64_t frames, double frameRate) {
    // NaN needs its own test because every ordered comparison with it is false, so it would pass
    // the check against 1.0. The floor of 1 also rules out a division by zero.
    const double rate = (std::isnan(frameRate) || frameRate < 1.0) ? 1.0 : frameRate;
    const double count = static_cast<double>(std::max<std::int64_t>(frames, 0));
    // 90 frames at 25 fps are 3.6 seconds and show as "00:04". A quotient too large for the
    // integer conversion shows as "00:00".
    return wholeSecondsText(roundedToInteger(count / rate).value_or(0));
}

QString clipDurationText(const PlaylistItem& item) {
    const VideoFileInfo& info = item.fileInfo;
    // A still counts one stand-in frame at 1 fps, and an audio file or a stream has no frames
    // until a cue: the seconds the row shows are the length then, when the file gives any.
    if (item.isStillItem() || info.totalFrames < 1) {
        const std::optional<std::int64_t> seconds = roundedToInteger(info.duration);
        // The unrounded duration is tested, so 0.4 seconds shows as "00:00" while zero or a
        // negative length counts as unknown. NaN and infinity have already come back as no value.
        if (!seconds || !(info.duration > 0.0)) return kUnknownDuration;
        return wholeSecondsText(*seconds);
    }
    return formatDurationWithFrames(info.totalFrames, info.frameRate);
}

QString videoCodecText(const VideoFileInfo& info) {
    return extractFullCodecName(info.format) + QStringLiteral(" / ") + displayLabel(info.containerFormat, kDash);
}

QString resolutionText(const VideoFileInfo& info) { return QString::asprintf("%dx%d", info.width, info.height); }

QString frameRateText(const VideoFileInfo& info) { return QString::asprintf("%.3f fps", info.frameRate); }

QString startingTimecodeText(const VideoFileInfo& info) {
    const QString text = Timecode::format(info.startFrame, info.frameRate, info.dropFrame);
    // The suffix marks drop-frame timecode, whose numbering skips some frame labels to stay close
    // to clock time.
    return info.dropFrame ? text + QStringLiteral("  (DF)") : text;
}

QString colorSpaceText(const VideoFileInfo& info) { return displayLabel(info.pixelFormat, QStringLiteral("Unknown")); }

QString audioText(const VideoFileInfo& info) {
    if (!info.hasAudio) return QStringLiteral("None");
    const QString channels = QString::number(info.audioChannels) +
                             (info.audioChannels == 1 ? QStringLiteral(" channel") : QStringLiteral(" channels"));
    // A rate that is not a number or beyond 64 bits says nothing useful: name the channels only.
    const double whole = std::trunc(info.audioSampleRate);
    // The same range check as for durations, made on the truncated value: 44100.9 passes and shows
    // as 44100 Hz.
    if (!std::isfinite(whole) || std::abs(whole) >= 9.2e18) return channels + QStringLiteral(" @ unknown rate");
    return channels + QStringLiteral(" @ ") + QString::number(static_cast<std::int64_t>(whole)) + QStringLiteral(" Hz");
}

// Works on the path text alone, so it also answers for a file that no longer exists.
QString fileFolderPath(const PlaylistItem& item) { return QFileInfo(item.filePath()).path(); }

QString memberCountText(qsizetype members) {
    // Only exactly one is singular; an empty folder reads "0 clips".
    if (members == 1) return QStringLiteral("1 clip");
    return QString::asprintf("%lld clips", static_cast<long long>(members));
}

std::optional<QString> webResolutionText(const VideoFileInfo& info) {
    // Both sides must be positive: 1920 by 0 counts as unknown, where resolutionText() alone would
    // print "1920x0".
    if (info.width <= 0 || info.height <= 0) return std::nullopt;
    return resolutionText(info);
}

}  // namespace orvelo
