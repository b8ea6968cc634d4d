#pragma once

// The texts of the transcode window's clip table: codec names, lengths, frame rates, audio,
// picture size, and a file's size on disk with its bitrate. Plain functions, no widgets.

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace orvelo {

struct PlaylistItem;
struct VideoFileInfo;

// "avc1" → "H.264/AVC", "" → "—"; an unknown code stands as it was given.
QString codecDisplayName(QStringView format);
// The container and the pixel format, "mov · yuv420p", each "—" when empty.
QString containerAndPixelFormatText(const VideoFileInfo& info);
// Seconds to "m:ss" rounded to the nearest second; minutes are not capped at 59.
QString durationText(double seconds);
// Up to five significant digits: "23.976", "25".
QString clipFrameRateText(double framesPerSecond);
// "1920×1080".
QString clipResolutionText(const VideoFileInfo& info);
// "2 ch · 44 kHz", or "—" without audio.
QString clipAudioText(const VideoFileInfo& info);

struct SizeAndBitrate {
    QString size;                    // "1.00 GB", "250 MB", or "—"
    std::optional<QString> bitrate;  // "105 Mb/s"; none for a length of 0.5 s or less
    bool operator==(const SizeAndBitrate&) const = default;
};
// Reads the row's file size from the file system at each call.
SizeAndBitrate sizeAndBitrate(const PlaylistItem& item);
// The same for a known size in bytes (none when it could not be read).
SizeAndBitrate sizeAndBitrate(std::optional<std::int64_t> bytes, double durationSeconds);

}  // namespace orvelo
