#pragma once

// How each round transport button looks in each state: its symbol, the text style that
// sizes the symbol, its frame, the colour and opacity of its circle, the label's scale and
// whether it casts a shadow. The views only draw what these say.

#include <QColor>
#include <QString>

#include "ui/InterfaceScaling.h"

namespace orvelo {

// The system colours of the dark appearance that the transport uses.
namespace transport_colors {
QColor gray();
QColor orange();
QColor red();
QColor green();
QColor blue();
// Secondary text on the dark surface.
QColor secondary();
}  // namespace transport_colors

struct RoundButtonLook {
    QString symbol;
    TextStyle symbolStyle = TextStyle::title2;
    int frame = 50;  // square, in points
    QColor fill;     // opaque; drawn at fillOpacity
    double fillOpacity = 0.8;
    double labelScale = 1.0;
    bool shadow = false;

    friend bool operator==(const RoundButtonLook&, const RoundButtonLook&) = default;
};

// hasTarget: a previous (or next) clip exists.
RoundButtonLook previousButtonLook(bool hasTarget);
RoundButtonLook nextButtonLook(bool hasTarget);
RoundButtonLook reverseShuttleButtonLook(int jklSpeed);
RoundButtonLook forwardShuttleButtonLook(int jklSpeed);
// playing: playing and not paused.
RoundButtonLook playPauseButtonLook(bool playing);

}  // namespace orvelo
