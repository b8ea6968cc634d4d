#pragma once

// The interface scale (1.0 or 1.25) and how views size their text and controls by it.
// A window's root sets the scale once; any widget below it asks for a text style, a point
// size or a control size, and is re-sized at once when the root's scale changes.
//
// Sizes are in design points: one point is one device-independent pixel, as the layout
// sizes (1280 × 900 window, 1150 minimum width) are.

#include "settings/SettingsEnums.h"

#include <QFont>

#include <optional>

class QWidget;

namespace orvelo {

enum class TextStyle {
    largeTitle,
    title,
    title2,
    title3,
    headline,
    subheadline,
    body,
    callout,
    footnote,
    caption,
    caption2
};
enum class FontDesign { standard, monospaced, rounded, serif };
enum class ControlSize { mini, small, regular, large, extraLarge };

// The default text size of every window at scale 1.0.
inline constexpr double kDefaultTextSize = 13.0;

// The system font at a size in design points.
QFont systemFont(double designPoints, std::optional<QFont::Weight> weight = std::nullopt,
                 std::optional<FontDesign> design = std::nullopt);
// A font's size in design points.
double designPointSize(const QFont& font);

// The font of a text style at a scale.
struct ScaledStyleFont {
    double scale = 1.0;
    TextStyle style = TextStyle::body;
    std::optional<FontDesign> design;
    std::optional<QFont::Weight> weight;
    QFont resolved() const;
};

// A fixed point size at a scale.
struct ScaledSizeFont {
    double scale = 1.0;
    double size = kDefaultTextSize;
    std::optional<QFont::Weight> weight;
    std::optional<FontDesign> design;
    QFont resolved() const;
};

// A control size one step up at scales above 1.0 (two from 1.5), capped at extra large.
struct ScaledControlSize {
    double scale = 1.0;
    ControlSize base = ControlSize::regular;
    ControlSize resolved() const;
};

// The scale a widget reads: the nearest scale set on it or an ancestor, else 1.0.
double uiFontScaleValue(const QWidget* widget);
double scaleFactor(UIFontScale scale);

// Sets the scale of a window's content; at 1.25 the content's default font becomes
// 16.25 points too. Widgets below that asked for scaled sizes are re-sized.
void appFontScale(QWidget* root, UIFontScale scale);
void scaledFont(QWidget* widget, TextStyle style, std::optional<FontDesign> design = std::nullopt,
                std::optional<QFont::Weight> weight = std::nullopt);
void scaledFont(QWidget* widget, double size, std::optional<QFont::Weight> weight = std::nullopt,
                std::optional<FontDesign> design = std::nullopt);
// A control's size sets its minimum height and its text size (a later scaledFont wins); a
// button is as wide as its text and the size's padding.
void scaledControlSize(QWidget* widget, ControlSize base);
// The control size last given to a widget by scaledControlSize, resolved at its scale.
std::optional<ControlSize> controlSize(const QWidget* widget);

}  // namespace orvelo
