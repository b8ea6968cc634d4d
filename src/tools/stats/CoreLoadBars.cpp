/*
 * Draws a row of load columns from a vector that setLoads replaces as a whole. Painting derives
 * the geometry afresh from the current width and the number of loads, so a resize needs no stored
 * layout.
 */
#include "tools/stats/CoreLoadBars.h"

#include "tools/stats/SystemStatsTexts.h"
#include "ui/Tone.h"

#include <QPainter>

namespace orvelo {

CoreLoadBars::CoreLoadBars(QWidget* parent) : QWidget(parent) {
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CoreLoadBars::setLoads(const std::vector<double>& loads) {
    loads_ = loads;
    update();
}

// Needs at least one load, since the count is a divisor. With 4 loads and a width of 109, the
// three gaps take 9, each column is 25 wide and column 2 starts at 56.
QRectF CoreLoadBars::columnRect(size_t index) const {
    const double count = double(loads_.size());
    const double columnWidth = (width() - kSpacing * (count - 1)) / count;
    return {double(index) * (columnWidth + kSpacing), 0, columnWidth, double(height())};
}

QRectF CoreLoadBars::fillRect(size_t index) const {
    const QRectF column = columnRect(index);
    const double fill = stats::coreColumnFillHeight(column.height(), loads_[index]);
    // y grows downwards, so the top is found from the bottom: a fill of 9 in a column 36 high
    // starts at 27.
    return {column.left(), column.bottom() - fill, column.width(), fill};
}

void CoreLoadBars::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (size_t i = 0; i < loads_.size(); ++i) {
        painter.setBrush(toneColor(Tone::secondary, 0.12));
        // The faint full-height column goes first; the fill is painted over it.
        painter.drawRoundedRect(columnRect(i), 2, 2);
        painter.setBrush(toneColor(stats::usageTone(loads_[i])));
        painter.drawRoundedRect(fillRect(i), 2, 2);
    }
}

}  // namespace orvelo
