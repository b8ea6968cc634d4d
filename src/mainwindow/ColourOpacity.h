#pragma once

// A colour made translucent, as the window's painted views draw it.

#include <QColor>

namespace orvelo {

// The colour with its own alpha scaled by the opacity (0…1).
inline QColor withOpacity(QColor colour, double opacity) {
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

// The colour with its alpha replaced by the given one (0…1).
inline QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(float(alpha));
    return colour;
}

}  // namespace orvelo
