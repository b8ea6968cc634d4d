/*
 * Measures, places and paints a row of texts and symbols after an optional divider, and finds the
 * help text for a point. Painting and help lookup both use the boxes from placeRuns, so the
 * pointer meets the same runs that are seen. The boxes are computed on each call from the current
 * segment, fonts and height, and nothing has to be invalidated when these change. sizeHint adds up
 * the same widths separately, so a change to the spacing has to be made in both places.
 */
#include "mainwindow/column/StatusSegmentView.h"

#include "mainwindow/column/ColumnPainting.h"
#include "ui/symbols/SymbolPainter.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace orvelo {
namespace {

constexpr double kDividerHeight = 12;
// The status bar's default spacing, between the divider and what follows it.
constexpr double kDividerGap = 8;

}  // namespace

StatusSegmentView::StatusSegmentView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    followInterfaceScale(this);
}

void StatusSegmentView::setSegment(StatusSegment segment) {
    if (segment_ == segment) return;
    segment_ = std::move(segment);
    // The size policy is fixed, so the layout gives new content its room only after being told
    // that the size hint changed.
    updateGeometry();
    update();
}

void StatusSegmentView::setClickable(bool clickable) {
    clickable_ = clickable;
    if (clickable) {
        setCursor(Qt::PointingHandCursor);
    } else {
        unsetCursor();
    }
}

double StatusSegmentView::runWidth(const StatusRun& run) const {
    const QFont font = columnFont(this, run.style);
    // A symbol takes a square as wide as its font's line is high. Widths are rounded up to whole
    // units.
    return run.isSymbol ? std::ceil(lineHeight(font)) : std::ceil(textWidth(font, run.text));
}

std::vector<StatusSegmentView::Placed> StatusSegmentView::placeRuns() const {
    std::vector<Placed> placed;
    // The divider is 1 wide and its gap 8, so the first run starts at 9, or at 0 without a
    // divider.
    double x = segment_.leadingDivider ? 1 + kDividerGap : 0;
    for (const StatusRun& run : segment_.runs) {
        const double width = runWidth(run);
        // The box keeps a pointer into segment_.runs, so the result must not be held across a
        // setSegment call.
        placed.push_back({QRectF(x, 0, width, height()), &run});
        x += width + segment_.spacing;
    }
    return placed;
}

QSize StatusSegmentView::sizeHint() const {
    double width = segment_.leadingDivider ? 1 + kDividerGap : 0;
    double tallest = kDividerHeight;
    for (const StatusRun& run : segment_.runs) {
        width += runWidth(run);
        tallest = std::max(tallest, lineHeight(columnFont(this, run.style)));
    }
    // Spacing goes between runs only; the test keeps size() - 1 from wrapping round when there are
    // none. With a divider, runs of 20 and 30 and a spacing of 4, the width is 9 + 50 + 4 = 63,
    // and placeRuns likewise ends at 63.
    if (!segment_.runs.empty()) width += segment_.spacing * double(segment_.runs.size() - 1);
    return {int(std::ceil(width)), int(std::ceil(tallest))};
}

QString StatusSegmentView::helpAt(const QPoint& point) const {
    // A point in a gap or over the divider, or on a run without help of its own, gets the
    // segment's help.
    for (const Placed& placed : placeRuns())
        if (placed.box.contains(point) && !placed.run->help.isEmpty()) return placed.run->help;
    return segment_.help;
}

bool StatusSegmentView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        showHelp(this, help, helpAt(help->pos()));
        return true;
    }
    return QWidget::event(event);
}

void StatusSegmentView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (segment_.leadingDivider) {
        const double top = (height() - kDividerHeight) / 2;
        painter.fillRect(QRectF(0, top, 1, kDividerHeight), QColor(255, 255, 255, 40));
    }
    for (const Placed& placed : placeRuns()) {
        const QFont font = columnFont(this, placed.run->style);
        if (placed.run->isSymbol) {
            const double side = placed.box.width();
            // The run's box spans the full height, so the symbol's square is centred in it
            // vertically.
            const QRectF box(placed.box.left(), (height() - side) / 2, side, side);
            paintSymbol(painter, placed.run->text, box.adjusted(1, 1, -1, -1), placed.run->color);
        } else {
            paintText(painter, placed.box, font, placed.run->color, placed.run->text);
        }
    }
}

void StatusSegmentView::mouseReleaseEvent(QMouseEvent* event) {
    // The release must fall inside the widget, so dragging off it before letting go cancels the
    // click.
    if (clickable_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
    QWidget::mouseReleaseEvent(event);
}

}  // namespace orvelo
