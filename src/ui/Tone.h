#pragma once

// The named colours the views' status rules choose from, kept apart from their shades so
// that the rules stay testable; the widgets turn a tone into a colour here.

#include <QColor>

namespace orvelo {

enum class Tone { primary, secondary, green, yellow, orange, red, gray, accent };

// The dark appearance's shade of the tone at the opacity (0…1).
QColor toneColor(Tone tone, double opacity = 1.0);

}  // namespace orvelo
