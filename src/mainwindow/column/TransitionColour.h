#pragma once

// The dip colour between the colour well and the row's text "RRGGBB".

#include <QColor>
#include <QString>

#include <cstdint>

namespace orvelo {

// An opaque sRGB colour from a 24-bit 0xRRGGBB value.
QColor transitionColour(std::uint32_t rgb);
// Six upper-case hex digits. Each component is rounded from 0…255 and clamped there, so a
// wide-gamut pick outside sRGB still gives a text the engine and the project read back;
// an invalid colour or a component that is not a number gives black for it.
QString transitionColourHex(const QColor& colour);

}  // namespace orvelo
