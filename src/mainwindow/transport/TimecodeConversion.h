#pragma once

// Typed timecode and the clip: what the operator typed normalised to a timecode, and that
// timecode turned into seconds from the clip's first frame in the centre readout's mode.

#include <QString>

#include <cstdint>
#include <optional>

namespace orvelo {

struct PlaylistItem;

// Only the typed numerals count, aligned from the right (the last eight, as hh mm ss ff),
// each pair held to its range. No numeral gives the clip's first frame: its start timecode,
// or 00:00:00:00 in relative mode or without a clip (30 fps, no drop-frame).
QString smartParseTimecode(const QString& text, const std::optional<PlaylistItem>& row, bool relativeMode);

// How a timecode text maps onto the clip.
struct TimecodeTarget {
    std::int64_t absoluteFrame = 0;  // the frame count the text names
    std::int64_t linearFrame = 0;    // the clip's frame, held to the clip
    double seconds = 0;              // linearFrame at the clip's playable rate
    double rate = 1;
    bool dropFrame = false;
    // "REL (Playback mode)", "REL" (a value below the clip's start timecode) or "ABS".
    QString modeLabel;
};

// Nothing unless the text holds four timecode fields. In relative mode the text counts from
// the clip's first frame; otherwise it is the file's timecode, read as relative when it lies
// below the clip's start timecode. The trims do not limit it.
std::optional<TimecodeTarget> timecodeTarget(const QString& text, const PlaylistItem& row, bool relativeMode);

// The drop-frame reading of the clip's timecode in the readout's mode.
bool timecodeDropFrame(const PlaylistItem& row, bool relativeMode);

}  // namespace orvelo
