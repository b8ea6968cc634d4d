#pragma once

// The transport panel's readout texts, as pure functions of the current row, the playhead
// and the view's flags: elapsed and remaining time, the centre timecode, the countdown to the
// next bookmark and the shuttle pill. No clip, a rate of 0 or below or a playhead that is not a
// number never fail: the texts fall back to their zero forms. A clip that counts no frames (a
// stream) counts its elapsed time and timecode from the playhead alone, and its remaining
// time is unknown.

#include <QString>

#include <cstdint>
#include <optional>

#include "mainwindow/transport/TCCenterMode.h"
#include "mainwindow/transport/TimeFormatters.h"

namespace orvelo {

struct PlaylistItem;
class PlaylistViewState;

struct ReadoutSource {
    const PlaylistItem* row = nullptr;  // the current row, or none
    double scrubFrame = 0;
    bool isResettingPlayback = false;
    TimeDisplayMode timeMode = TimeDisplayMode::minutesSeconds;
    TCCenterMode centerMode = TCCenterMode::embedded;  // the effective mode
};

// The view's fields for the row; the row must outlive the result.
ReadoutSource readoutSource(const PlaylistViewState& state, const std::optional<PlaylistItem>& row);

// scrubFrame to the nearest frame, halves away from zero; 0 for a value that is not a number.
std::int64_t roundedPlayhead(double scrubFrame);

QString displayElapsedText(const ReadoutSource& source);
QString displayRemainingText(const ReadoutSource& source);
// The playhead in seconds; 0 without a row or with a rate of 0 or below.
double displayTime(const ReadoutSource& source);
// The timecode of the frame under the playhead (the seconds only decide whether there is one:
// a value that is not finite reads "00:00:00:00"). Embedded and next-bookmark modes add the
// clip's source start and use its drop-frame flag; relative mode counts from 0 and takes
// drop-frame from the rate.
QString timeToPlaybackTimecode(double seconds, const ReadoutSource& source);
// Time to the next bookmark, holding at zero for half a second past one; "—" when none is ahead.
QString nextBookmarkCountdownText(const ReadoutSource& source);
// "▶▶ 4×" from 2 up, "◀◀ 8×" below 0, nothing at 0 or 1.
std::optional<QString> shuttleIndicatorLabel(int jklSpeed);

}  // namespace orvelo
