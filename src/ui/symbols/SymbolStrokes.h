#pragma once

// How a symbol's part is drawn, in the pen's colour.

#include <QPainter>

namespace orvelo {

// Outlines only: the pen draws, the brush stays off.
inline void outlineOnly(QPainter& painter) { painter.setBrush(Qt::NoBrush); }

// Filled shapes only: the brush draws, the pen stays off.
inline void fillOnly(QPainter& painter) {
    painter.setBrush(painter.pen().color());
    painter.setPen(Qt::NoPen);
}

}  // namespace orvelo
