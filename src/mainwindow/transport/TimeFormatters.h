#pragma once

// The texts of the elapsed, remaining and next-bookmark readouts: whole seconds of a frame
// count, as "MM:SS" (minutes not wrapped at 60) or "HH:MM:SS", at readoutFrameRate().

#include <QString>

#include <cstdint>

#include "mainwindow/TCCenterMode.h"

namespace orvelo {

// What a click on either time readout switches to.
TimeDisplayMode toggledTimeDisplayMode(TimeDisplayMode mode);

// "00:00" or "00:00:00".
QString zeroTimeText(TimeDisplayMode mode);
// "--:--" or "--:--:--": a time that cannot be known, such as what is left of a stream.
QString unknownTimeText(TimeDisplayMode mode);

// Seconds rounded down; a negative count reads as 0.
QString formatElapsed(std::int64_t frame, double fps, TimeDisplayMode mode);
// Seconds to the nearest, halves away from zero; a negative count reads as 0.
QString formatDurationForMode(std::int64_t frames, double frameRate, TimeDisplayMode mode);
// Seconds rounded up; fewer than 2 frames (or a negative count) read as zero.
QString formatRemaining(std::int64_t framesLeft, double fps, TimeDisplayMode mode);

// max(rate, 1), with a rate that is not a finite number read as 1 and one beyond any real
// rate (a bad probe) held at 1000.
double readoutFrameRate(double rate);

}  // namespace orvelo
