/*
 * Works out the lower panel's height from the interface scale and the widths of its two sections
 * from the panel's width.
 */
#include "mainwindow/column/PreviewColumnLayout.h"

namespace orvelo {

double lowerPanelHeight(UIFontScale scale) { return scale == UIFontScale::x1_25 ? 282.5 : 226.0; }

LowerPanelSplit lowerPanelSplit(double regionWidth) {
    const double contentWidth = regionWidth - 2 * kColumnMargin;
    LowerPanelSplit split;
    // Each section gives up half the gap: a 700-wide region has 668 of content, so 381.44 + 12 +
    // 274.56 fills it exactly.
    split.bookmarksWidth = contentWidth * 0.58 - split.spacing / 2;
    split.audioWidth = contentWidth * 0.42 - split.spacing / 2;
    return split;
}

}  // namespace orvelo
