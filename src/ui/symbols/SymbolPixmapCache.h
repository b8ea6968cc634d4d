#pragma once

// A symbol's look at one size, colour and place on the device's pixel grid, drawn once and
// then copied: a screenful of playlist rows draws dozens of symbols, and their paths cost
// the window far more than copies of pixels do.

#include "ui/symbols/SymbolPainter.h"

class QPainter;

namespace orvelo {

// Copies the symbol drawn by `draw` into `square` (painter coordinates) in `color`, exactly
// as drawSymbolPaths would draw it there. False, with nothing drawn, where a copy could
// look different (a rotated or skewed painter, a see-through painter, another way of
// combining colours) or would keep too much (a large symbol, a thread other than the
// window's): the caller draws the paths then.
bool paintCachedSymbol(QPainter& painter, SymbolDrawer draw, const QRectF& square, const QColor& color);

}  // namespace orvelo
