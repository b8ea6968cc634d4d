/*
 * Maps each tone to a fixed colour, or to the theme's accent, and then scales its alpha by the
 * requested opacity.
 */
#include "ui/Tone.h"

#include "ui/Theme.h"

#include <algorithm>

namespace orvelo {

QColor toneColor(Tone tone, double opacity) {
    QColor color;
    switch (tone) {
    case Tone::primary: color = QColor(255, 255, 255); break;
    // Secondary text: the label colour at 55 % in the dark appearance.
    case Tone::secondary: color = QColor(235, 235, 245, 140); break;
    case Tone::green: color = QColor(50, 215, 75); break;
    case Tone::yellow: color = QColor(255, 214, 10); break;
    case Tone::orange: color = QColor(255, 159, 10); break;
    case Tone::red: color = QColor(255, 69, 58); break;
    case Tone::gray: color = QColor(142, 142, 147); break;
    case Tone::accent: color = orveloAccent(); break;
    }
    // Multiplies rather than replaces, so secondary at 0.5 goes from alpha 140 to about 70;
    // out-of-range opacities are clamped first.
    color.setAlphaF(float(color.alphaF() * std::clamp(opacity, 0.0, 1.0)));
    return color;
}

}  // namespace orvelo
