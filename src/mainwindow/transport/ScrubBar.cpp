/*
 * Paints the seek bar and turns left-button presses into picked frames. The pointer handlers pass
 * the x position through pick(), which maps it with the same geometry the painting uses, moves the
 * playhead and emits frameEdited. A press sets scrubbing_, which lets the move and release
 * handlers act until the release clears it. The setters repaint only on a real change. The free
 * paint functions take a painter and no bar state, so another widget can draw the same playhead.
 */
#include "mainwindow/transport/ScrubBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "mainwindow/ColourOpacity.h"
#include "mainwindow/transport/TransportButtonLook.h"

namespace orvelo {
namespace {

constexpr double kTriangleHeight = 6;
constexpr double kTrimMarkerWidth = 8;
constexpr double kBookmarkWidth = 6;
constexpr double kRegionLineHeight = 2;

QRectF capsule(double x, double centreY, double width, double height) {
    return {x, centreY - height / 2, width, height};
}

}  // namespace

void paintTipDownTriangle(QPainter& painter, QPointF topLeft, double width, const QColor& colour) {
    QPainterPath path;
    path.moveTo(topLeft);
    path.lineTo(topLeft + QPointF(width, 0));
    path.lineTo(topLeft + QPointF(width / 2, kTriangleHeight));
    path.closeSubpath();
    painter.fillPath(path, colour);
}

void paintPlayheadFill(QPainter& painter, const QRectF& fill) {
    const double radius = ScrubBar::kTrackHeight / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(transport_colors::blue());
    painter.drawRoundedRect(fill, radius, radius);
}

void paintPlayheadThumb(QPainter& painter, QPointF centre) {
    const double half = ScrubBar::kThumbSize / 2;
    const QRectF thumb(centre - QPointF(half, half), QSizeF(ScrubBar::kThumbSize, ScrubBar::kThumbSize));
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(Qt::black, 0.2));
    // The shadow is the 14-wide thumb moved 1 down and grown by 0.75 on each side, 15.5 across.
    painter.drawEllipse(thumb.translated(0, 1).adjusted(-0.75, -0.75, 0.75, 0.75));
    painter.setBrush(Qt::white);
    painter.setPen(QPen(transport_colors::blue(), 2));
    // Inset by 1 because the 2-wide pen straddles the outline: a 12-wide ellipse with its ring
    // comes to 14 again.
    painter.drawEllipse(thumb.adjusted(1, 1, -1, -1));
}

ScrubBar::ScrubBar(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(kHitHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ScrubBar::setFrame(double frame) {
    if (frame_ == frame) return;
    frame_ = frame;
    update();
}

void ScrubBar::setMarks(double maxFrame, std::optional<double> inFrame, std::optional<double> outFrame,
                        std::vector<double> bookmarkFrames) {
    if (maxFrame_ == maxFrame && inFrame_ == inFrame && outFrame_ == outFrame && bookmarkFrames_ == bookmarkFrames)
        return;
    maxFrame_ = maxFrame;
    inFrame_ = inFrame;
    outFrame_ = outFrame;
    bookmarkFrames_ = std::move(bookmarkFrames);
    update();
}

void ScrubBar::setHidePlayhead(bool hide) {
    if (hidePlayhead_ == hide) return;
    hidePlayhead_ = hide;
    update();
}

ScrubGeometry ScrubBar::scrubGeometry() const { return {double(width()), maxFrame_, inFrame_, outFrame_}; }

QSize ScrubBar::sizeHint() const { return {200, kHitHeight}; }

void ScrubBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const ScrubGeometry geometry = scrubGeometry();
    const double centreY = height() / 2.0;
    const double playheadX = geometry.xOf(frame_);
    const double radius = kTrackHeight / 2;

    painter.setBrush(withAlpha(transport_colors::gray(), 0.25));
    painter.drawRoundedRect(capsule(0, centreY, geometry.width, kTrackHeight), radius, radius);
    if (!hidePlayhead_)
        paintPlayheadFill(painter, capsule(geometry.fillStart(), centreY, geometry.fillWidth(playheadX), kTrackHeight));
    if (geometry.hasRegion()) paintRegion(painter, geometry, centreY);
    for (const double bookmark : bookmarkFrames_) {
        // In the 22-high bar the centre is 11, so the middle is 2 and the tip at 5, clear of the
        // track's top edge at 9.
        const double middle = centreY - (kTrackHeight / 2 + 7);
        paintTipDownTriangle(painter, {geometry.xOf(bookmark) - kBookmarkWidth / 2, middle - kTriangleHeight / 2},
                             kBookmarkWidth, transport_colors::green());
    }
    // Last, so the thumb lies over the region and the bookmarks.
    if (!hidePlayhead_) paintPlayheadThumb(painter, {playheadX, centreY});
}

void ScrubBar::paintRegion(QPainter& painter, const ScrubGeometry& geometry, double centreY) const {
    const QColor orange = transport_colors::orange();
    // With the centre at 11 the line's middle is 17, so it covers 16 to 18; the markers below
    // start at 16 and their tips reach 22.
    const double lineMiddle = centreY + kTrackHeight / 2 + 4;
    painter.fillRect(QRectF(geometry.inX(), lineMiddle - kRegionLineHeight / 2,
                            std::max(0.0, geometry.outX() - geometry.inX()), kRegionLineHeight),
                     withAlpha(orange, 0.9));
    const double markerTop = centreY + kTrackHeight / 2 + 6 - kTriangleHeight / 2;
    paintTipDownTriangle(painter, {geometry.inX() - kTrimMarkerWidth / 2, markerTop}, kTrimMarkerWidth, orange);
    paintTipDownTriangle(painter, {geometry.outX() - kTrimMarkerWidth / 2, markerTop}, kTrimMarkerWidth, orange);
}

double ScrubBar::pick(double pointerX) {
    const double picked = scrubGeometry().frameAt(pointerX);
    // Set before the signal, so a slot that writes the same frame back returns early in
    // setFrame().
    setFrame(picked);
    emit frameEdited(picked);
    return picked;
}

void ScrubBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const double x = event->position().x();
    scrubbing_ = true;
    dragStartX_ = x;
    dragMoved_ = false;
    // Runs before pick(), so the owner knows of the press before its first frameEdited.
    if (onScrubBegan) onScrubBegan();
    pick(x);
}

void ScrubBar::mouseMoveEvent(QMouseEvent* event) {
    if (!scrubbing_) return;
    const double x = event->position().x();
    const double picked = pick(x);
    // A press at 100 moved to 102 stays a tap; 103 makes it a drag, and dragMoved_ keeps it one if
    // the pointer returns to 101. The playhead follows even within a tap, since pick() ran above.
    if (!dragMoved_ && dragStartX_ && std::abs(x - *dragStartX_) < kTapSlopPx) return;
    dragMoved_ = true;
    if (onScrubChanged) onScrubChanged(picked);
}

void ScrubBar::mouseReleaseEvent(QMouseEvent* event) {
    if (!scrubbing_ || event->button() != Qt::LeftButton) return;
    const double picked = pick(event->position().x());
    // Cleared before the callback, so isPressed() is already false when the owner handles the end.
    scrubbing_ = false;
    dragStartX_.reset();
    if (onScrubEnded) onScrubEnded(picked);
}

}  // namespace orvelo
