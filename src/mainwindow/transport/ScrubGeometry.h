#pragma once

// Where the seek bar's playhead, IN/OUT region and markers lie across a width, and which
// frame a pointer position picks. Shared by the scrub bar and the playhead overlay, so both
// draw the fill and the thumb in the same places. Stateless.

#include <optional>

namespace orvelo {

struct ScrubGeometry {
    double width = 0;
    double maxFrame = 0;  // the clip's last frame index
    std::optional<double> inFrame;
    std::optional<double> outFrame;  // the frame the OUT marker stands on

    // maxFrame, or 1 when it is at most 1.
    double span() const;
    // 0 at or below frame 0, the full width at or beyond the span.
    double xOf(double frame) const;
    double inX() const { return inFrame ? xOf(*inFrame) : 0; }
    double outX() const { return outFrame ? xOf(*outFrame) : width; }
    bool hasRegion() const { return inFrame.has_value() || outFrame.has_value(); }
    // The progress fill from its start up to the playhead, never past OUT.
    double fillStart() const { return hasRegion() ? inX() : 0; }
    double fillWidth(double playheadX) const;
    // The whole frame under a pointer position, halves away from zero, within 0…maxFrame.
    double frameAt(double pointerX) const;
};

}  // namespace orvelo
