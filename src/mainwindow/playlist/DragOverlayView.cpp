/*
 * Draws the feedback of a row drag on top of the list: a ghost of the dragged row at the cursor
 * and a line where it would land. It changes nothing itself; each repaint reads the view state,
 * the playlist and the drag controller afresh, so all three must outlive it. The state's
 * dragChanged signal triggers the repaint, and an event filter keeps the overlay as large as its
 * canvas.
 */
#include "mainwindow/playlist/DragOverlayView.h"

#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/playlist/DragGeometry.h"
#include "mainwindow/playlist/PlaylistDragController.h"
#include "mainwindow/playlist/PlaylistRowText.h"
#include "model/PlaylistManager.h"
#include "ui/InterfaceScaling.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace orvelo {

namespace {
constexpr double kLineInset = 12.0;
constexpr double kLineHeight = 2.0;
constexpr double kGhostOuterInset = 6.0;
constexpr double kGhostPadding = 12.0;
constexpr double kGhostSpacing = 8.0;
constexpr double kGhostRadius = 6.0;
constexpr double kGhostOpacity = 0.92;
constexpr double kShadowOffset = 3.0;
}  // namespace

DragOverlayView::DragOverlayView(const PlaylistViewState& state, const PlaylistManager& playlist,
                                 const PlaylistDragController& drag, QWidget* canvas)
    : QWidget(canvas), state_(state), playlist_(playlist), drag_(drag) {
    // The overlay covers the whole canvas, so without this it would take the mouse events meant
    // for the rows.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(canvas->rect());
    canvas->installEventFilter(this);
    connect(&state, &PlaylistViewState::dragChanged, this, [this] {
        // Row widgets added to the canvas since the last drag would otherwise lie above the
        // overlay.
        raise();
        update();
    });
}

bool DragOverlayView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void DragOverlayView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The line stays visible over the ghost, which the cursor keeps near it.
    paintGhost(painter);
    paintInsertionLine(painter);
}

void DragOverlayView::paintInsertionLine(QPainter& painter) const {
    const auto y = drag_.insertionLineY();
    if (!y) return;
    painter.fillRect(QRectF(kLineInset, *y, width() - 2 * kLineInset, kLineHeight), orveloAccent());
}

void DragOverlayView::paintGhost(QPainter& painter) const {
    const auto source = state_.dragSourceIndex();
    const auto cursorY = state_.dragCursorY();
    // The index comes from the drag state, so it is checked against the playlist before it is used
    // to fetch the row.
    if (!source || !cursorY || !playlist_.namesRow(*source)) return;
    const PlaylistItem& row = playlist_.items()[*source];
    // Makes the ghost about one row high: a half of 20 gives a box of 40 centred on the cursor.
    const double half = rowApproxHalfHeight(state_.rowMidYs());
    const QRectF box(kGhostOuterInset, *cursorY - half, width() - 2 * kGhostOuterInset, 2 * half);

    painter.save();
    painter.setOpacity(kGhostOpacity);
    QPainterPath shape;
    shape.addRoundedRect(box, kGhostRadius, kGhostRadius);
    // The shadow goes first so that the card covers all but its lower edge.
    painter.fillPath(shape.translated(0, kShadowOffset), QColor(0, 0, 0, 102));
    painter.fillPath(shape, orveloSurface());
    painter.setPen(QPen(orveloAccent(), 1));
    painter.drawPath(shape);

    const double scale = uiFontScaleValue(this);
    QFont caption = font();
    caption.setPointSizeF(10 * scale);
    QFont body = font();
    body.setPointSizeF(13 * scale);
    body.setWeight(QFont::Medium);
    // The room left for the name: the arrow takes its share from the left and the duration from
    // the right.
    QRectF content = box.adjusted(kGhostPadding, 0, -kGhostPadding, 0);

    painter.setFont(caption);
    painter.setPen(orveloAccent());
    const QString arrow = QStringLiteral("↕");
    painter.drawText(content, Qt::AlignVCenter | Qt::AlignLeft, arrow);
    content.setLeft(content.left() + painter.fontMetrics().horizontalAdvance(arrow) + kGhostSpacing);

    const QString duration = formatTime(row.fileInfo.duration);
    painter.setFont(caption);
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(content, Qt::AlignVCenter | Qt::AlignRight, duration);
    content.setRight(content.right() - painter.fontMetrics().horizontalAdvance(duration) - kGhostSpacing);

    // The indices include the dragged row itself, so three rows give "+2 more" and a single row
    // gives no badge.
    const int extra = static_cast<int>(state_.dragSourceIndices().size()) - 1;
    QString badge;
    double badgeWidth = 0;
    if (extra >= 1) {
        // The badge is measured in the heavier weight it is later drawn in. The 12 added to its
        // width leaves 6 on either side of the text.
        caption.setWeight(QFont::DemiBold);
        badge = QStringLiteral("+%1 more").arg(extra);
        badgeWidth = QFontMetricsF(caption).horizontalAdvance(badge) + 12;
    }

    painter.setFont(body);
    painter.setPen(palette().color(QPalette::WindowText));
    // The badge's room is set aside before the name is shortened: 200 of content and a badge of 60
    // leave 200 - 60 - 8 = 132.
    const double nameRoom = content.width() - (badgeWidth > 0 ? badgeWidth + kGhostSpacing : 0);
    const QString name = painter.fontMetrics().elidedText(row.displayName, Qt::ElideMiddle, int(nameRoom));
    painter.drawText(content, Qt::AlignVCenter | Qt::AlignLeft, name);

    if (!badge.isEmpty()) {
        // Measured while the body font is still set, because the next line changes the painter's
        // metrics. The badge thus follows the end of the name as drawn.
        const double nameWidth = painter.fontMetrics().horizontalAdvance(name);
        painter.setFont(caption);
        const double badgeHeight = QFontMetricsF(caption).height() + 4;
        const QRectF pill(content.left() + nameWidth + kGhostSpacing, box.center().y() - badgeHeight / 2, badgeWidth,
                          badgeHeight);
        QColor fill = orveloAccent();
        fill.setAlphaF(0.3);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(pill, badgeHeight / 2, badgeHeight / 2);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(pill, Qt::AlignCenter, badge);
    }
    // Ends the ghost's opacity, so that the insertion line painted next is solid.
    painter.restore();
}

}  // namespace orvelo
