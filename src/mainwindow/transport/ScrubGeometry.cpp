/*
 * Converts between frames and x positions on one linear scale, the width divided by span().
 */
#include "mainwindow/transport/ScrubGeometry.h"

#include <algorithm>
#include <cmath>

namespace orvelo {

double ScrubGeometry::span() const { return maxFrame > 1 ? maxFrame : 1.0; }

double ScrubGeometry::xOf(double frame) const {
    // Written as a negation so that NaN also lands at 0.
    if (!(frame > 0)) return 0;
    return std::min(frame, span()) / span() * width;
}

double ScrubGeometry::fillWidth(double playheadX) const {
    if (!hasRegion()) return std::clamp(playheadX, 0.0, width);
    return std::max(0.0, std::min(playheadX, outX()) - inX());
}

double ScrubGeometry::frameAt(double pointerX) const {
    if (!(width > 0) || std::isnan(pointerX)) return 0;
    const double picked = std::round(span() * std::clamp(pointerX, 0.0, width) / width);
    // A one-frame clip has span 1 but maxFrame 0, so 1 is cut to 0.
    return std::min(maxFrame > 0 ? maxFrame : 0.0, picked);
}

}  // namespace orvelo
