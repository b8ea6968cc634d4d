/*
 * Paints a checkable button by hand as a sidebar row: highlight first, then symbol, then title.
 * sizeHint and paintEvent share the same inset constants, so the space asked for matches what is
 * drawn. The symbol grows with the interface font scale, and the row grows with the taller of
 * symbol and text.
 */
#include "settingsui/SettingsSidebarRow.h"

#include "ui/InterfaceScaling.h"
#include "ui/Theme.h"
#include "ui/symbols/SymbolPainter.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace orvelo {
namespace {
constexpr int kInsetX = 8;
constexpr int kInsetY = 6;
// The symbol's column keeps this width at every scale, so titles start at the same x: 8 + 22 + 8 =
// 38.
constexpr int kSymbolFrameWidth = 22;
constexpr int kSymbolTextSpacing = 8;
constexpr double kSymbolPoints = 14;
constexpr double kCornerRadius = 6;
constexpr double kHighlightOpacity = 0.18;
}  // namespace

SettingsSidebarRow::SettingsSidebarRow(SettingsTab tab, QWidget* parent) : QPushButton(title(tab), parent), tab_(tab) {
    // Clicking does not toggle the row, as nextCheckState does nothing; the checked state comes
    // from setChecked.
    setCheckable(true);
    // A plain button: it takes no keyboard focus from the panel's fields.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::ArrowCursor);
}

double SettingsSidebarRow::symbolSize() const { return kSymbolPoints * uiFontScaleValue(this); }

QSize SettingsSidebarRow::sizeHint() const {
    // Rounded up so that a fractional symbol is not cut: at scale 1.25, 14 points become 17.5,
    // then 18, and the row is at least 18 + 12 = 30 high.
    const int contentHeight = std::max(fontMetrics().height(), int(std::ceil(symbolSize())));
    const int width = kInsetX * 2 + kSymbolFrameWidth + kSymbolTextSpacing + fontMetrics().horizontalAdvance(text());
    return {width, contentHeight + kInsetY * 2};
}

void SettingsSidebarRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    QColor accent = orveloAccent();
    if (isChecked()) {
        QColor highlight = accent;
        highlight.setAlphaF(kHighlightOpacity);
        QPainterPath shape;
        shape.addRoundedRect(area, kCornerRadius, kCornerRadius);
        painter.fillPath(shape, highlight);
    }
    const QColor ink = isChecked() ? accent : palette().color(QPalette::WindowText);
    const double side = symbolSize();
    // Centred in its column: at scale 1 the left edge is 8 + (22 - 14) / 2 = 12. A symbol wider
    // than 22 overhangs the column equally on both sides.
    const QRectF symbolBox(kInsetX + (kSymbolFrameWidth - side) / 2, (area.height() - side) / 2, side, side);
    paintSymbol(painter, symbolName(tab_), symbolBox, ink);
    const QRectF textBox = area.adjusted(kInsetX + kSymbolFrameWidth + kSymbolTextSpacing, 0, -kInsetX, 0);
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
}

}  // namespace orvelo
