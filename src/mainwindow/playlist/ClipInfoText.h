#pragma once

// The texts of the information panel's rows, one function per field, shared by the
// single-clip rows and the multi-selection rows. Main thread or any thread: pure functions.

#include "model/PlaylistItem.h"

#include <QString>

#include <cstdint>

namespace orvelo {

// The full name of a codec code ("avc1" → "H.264/AVC"), compared whole after lower-casing;
// an unknown code comes back upper-cased and cleaned, "—" when nothing printable is left.
QString extractFullCodecName(const QString& code);
// "mm:ss" below an hour, "hh:mm:ss" from an hour on, whole seconds rounded half away from
// zero; a negative count reads as 0, a rate below 1 or not a number as 1.
QString formatDurationWithFrames(std::int64_t frames, double frameRate);
// The "Duration:" row: the frame count at the rate, or, for a still and for a file that has
// no frames before its cue (an audio file, a stream), the seconds it lasts; "--:--" when no
// length is known.
QString clipDurationText(const PlaylistItem& item);

QString videoCodecText(const VideoFileInfo& info);
QString resolutionText(const VideoFileInfo& info);
QString frameRateText(const VideoFileInfo& info);
QString startingTimecodeText(const VideoFileInfo& info);
QString colorSpaceText(const VideoFileInfo& info);
// "2 channels @ 48000 Hz" (the rate's fraction dropped; "1 channel"), "None" without audio.
QString audioText(const VideoFileInfo& info);
// The folder that holds the row's file, as a plain path ("/" for a file at the root).
QString fileFolderPath(const PlaylistItem& item);
// A folder's member count: "1 clip", otherwise "n clips".
QString memberCountText(qsizetype members);
// A web row's raster, or nothing while none is known (the panel then says "Output format").
std::optional<QString> webResolutionText(const VideoFileInfo& info);

}  // namespace orvelo
