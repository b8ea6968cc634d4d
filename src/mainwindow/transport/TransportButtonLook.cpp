/*
 * Turns a target flag, a signed shuttle speed or a playing flag into a complete RoundButtonLook,
 * keeping no state between calls. The step and shuttle buttons each go through a private builder
 * that fixes their common size and text style, while play/pause fills in its larger look directly.
 */
#include "mainwindow/transport/TransportButtonLook.h"

namespace orvelo {

namespace transport_colors {
QColor gray() { return QColor(142, 142, 147); }
QColor orange() { return QColor(255, 159, 10); }
QColor red() { return QColor(255, 69, 58); }
QColor green() { return QColor(48, 209, 88); }
QColor blue() { return QColor(10, 132, 255); }
// An alpha of 153 out of 255 makes this 60 % opaque.
QColor secondary() { return QColor(235, 235, 245, 153); }
}  // namespace transport_colors

namespace {

constexpr double kActiveOpacity = 0.85;
constexpr double kIdleOpacity = 0.8;

// Without a target the circle fades from 0.8 to 0.3 and the symbol shrinks to 0.9. The values are
// positional, so they must follow the field order of RoundButtonLook.
RoundButtonLook clipStepLook(const char* symbol, bool hasTarget) {
    return {QString::fromLatin1(symbol), TextStyle::title2,     50,   transport_colors::gray(),
            hasTarget ? 0.8 : 0.3,       hasTarget ? 1.0 : 0.9, false};
}

RoundButtonLook shuttleLook(const char* symbol, bool engaged, const QColor& engagedColour) {
    return {QString::fromLatin1(symbol),
            TextStyle::title2,
            50,
            engaged ? engagedColour : transport_colors::gray(),
            engaged ? kActiveOpacity : kIdleOpacity,
            1.0,
            false};
}

}  // namespace

RoundButtonLook previousButtonLook(bool hasTarget) { return clipStepLook("backward.end.fill", hasTarget); }

RoundButtonLook nextButtonLook(bool hasTarget) { return clipStepLook("forward.end.fill", hasTarget); }

RoundButtonLook reverseShuttleButtonLook(int jklSpeed) {
    return shuttleLook("backward.fill", jklSpeed < 0, transport_colors::orange());
}

// Lights up from speed 2: a speed of 1 stays gray, and so does -4, which lights the reverse button
// instead.
RoundButtonLook forwardShuttleButtonLook(int jklSpeed) {
    return shuttleLook("forward.fill", jklSpeed >= 2, transport_colors::blue());
}

RoundButtonLook playPauseButtonLook(bool playing) {
    return {playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"),
            TextStyle::largeTitle,
            70,
            playing ? transport_colors::red() : transport_colors::green(),
            kActiveOpacity,
            1.0,
            true};
}

}  // namespace orvelo
