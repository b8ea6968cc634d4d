#pragma once

// The preview column's sizes: spacing and margins, the height below which the preview
// disappears, the lower panel's height at each interface scale and its split between the
// bookmark list and the audio section.

#include "settings/SettingsEnums.h"

namespace orvelo {

inline constexpr int kColumnSpacing = 16;
// The platform's default margin around the column and inside the lower panel.
inline constexpr int kColumnMargin = 16;
inline constexpr int kColumnMinimumWidth = 700;
// Below this height the preview block shows nothing, metrics bar included.
inline constexpr int kPreviewMinimumHeight = 44;
inline constexpr int kStatusBarVerticalInset = 8;
inline constexpr double kStatusBarCornerRadius = 6;
inline constexpr double kPreviewCornerRadius = 8;
inline constexpr int kPreviewAreaSpacing = 6;
inline constexpr double kLowerPanelCornerRadius = 12;
inline constexpr int kLowerPanelSpacing = 8;
// A control group without a current row is drawn at this opacity and takes no input.
inline constexpr double kNoRowOpacity = 0.4;

double lowerPanelHeight(UIFontScale scale);

// The lower panel's last row: the bookmark list and the audio section side by side.
struct LowerPanelSplit {
    double bookmarksWidth = 0;
    double spacing = 12;
    double audioWidth = 0;
};
// `regionWidth` is the panel's whole width; its content is that less its two margins.
LowerPanelSplit lowerPanelSplit(double regionWidth);

}  // namespace orvelo
