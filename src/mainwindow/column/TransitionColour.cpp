/*
 * Converts between packed or picked colours and six-digit hex text, rounding each component to a
 * byte.
 */
#include "mainwindow/column/TransitionColour.h"

#include <algorithm>
#include <cmath>

namespace orvelo {

namespace {

int byteOf(double component) {
    if (!std::isfinite(component)) return 0;
    // Clamped before rounding, so the result fits two hex digits; 0.5 gives 127.5, which rounds to
    // 128, or "80".
    return int(std::lround(std::clamp(component * 255.0, 0.0, 255.0)));
}

}  // namespace

QColor transitionColour(std::uint32_t rgb) {
    return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

QString transitionColourHex(const QColor& colour) {
    if (!colour.isValid()) return QStringLiteral("000000");
    const QColor srgb = colour.toExtendedRgb();
    return QString::asprintf("%02X%02X%02X", byteOf(srgb.redF()), byteOf(srgb.greenF()), byteOf(srgb.blueF()));
}

}  // namespace orvelo
