/*
 * Paints the readout and gauges as one row of pieces and answers tooltip requests for them.
 * layoutPieces is the single source of geometry: sizeHint, helpAt and paintEvent each call it
 * afresh, so the size, the hover areas and the drawing cannot drift apart. setModel is the way in
 * for new data and asks for a new layout when the width may have changed.
 */
#include "mainwindow/column/PlaybackMetricsView.h"

#include "mainwindow/column/ColumnPainting.h"

#include <QHelpEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace orvelo {
namespace {

constexpr double kReadoutDot = 7;
constexpr double kInnerSpacing = 6;
constexpr double kPartSpacing = 10;
constexpr double kBarWidth = 80;
constexpr double kBarHeight = 8;
constexpr double kBarRadius = 2;

}  // namespace

PlaybackMetricsView::PlaybackMetricsView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    followInterfaceScale(this);
}

void PlaybackMetricsView::setModel(PlaybackMetricsModel model) {
    if (model_ == model) return;
    // Compared before the model is moved in below. Tone and opacity changes of the readout need
    // just a repaint. The monospaced flag affects the width too, but fpsReadout clears it for the
    // idle text alone, so mainText differs then as well.
    const bool resized = model_.gauges != model.gauges || model_.readout.mainText != model.readout.mainText ||
                         model_.readout.nativeText != model.readout.nativeText;
    model_ = std::move(model);
    if (resized) updateGeometry();
    update();
}

// Builds the pieces from left to right with x as the running edge. addText advances x by the
// text's width alone; gaps are added by the code around it, before the next piece. The dot spans 0
// to 7, for example, so the main text starts at 13.
std::vector<PlaybackMetricsView::Piece> PlaybackMetricsView::layoutPieces() const {
    const QFont plain = columnFont(this, TextStyle::caption2);
    const QFont mono = columnFont(this, TextStyle::caption2, FontDesign::monospaced);
    // The plain and monospaced fonts can differ in height; the taller one sets the row, and dots
    // and bars are centred in it.
    const double rowHeight = std::max(lineHeight(plain), lineHeight(mono));
    std::vector<Piece> pieces;
    double x = 0;
    const auto addText = [&](const QString& text, const QColor& color, bool monospaced, const QString& help) {
        // Rounded up so that a fractional width does not clip the last glyph.
        const double width = std::ceil(textWidth(monospaced ? mono : plain, text));
        pieces.push_back({Piece::Kind::text, QRectF(x, 0, width, rowHeight), color, text, monospaced, 0, help});
        x += width;
    };

    const FpsReadout& readout = model_.readout;
    pieces.push_back({Piece::Kind::dot,
                      QRectF(x, (rowHeight - kReadoutDot) / 2, kReadoutDot, kReadoutDot),
                      toneColor(readout.dotTone, readout.dotOpacity),
                      {},
                      false,
                      0,
                      readout.help});
    x += kReadoutDot + kInnerSpacing;
    addText(readout.mainText, toneColor(readout.mainTone), readout.monospaced, readout.help);
    if (!readout.nativeText.isEmpty()) {
        x += kInnerSpacing;
        addText(readout.nativeText, toneColor(Tone::secondary), false, readout.help);
    }

    // Every piece of a gauge carries the gauge's help, so hovering over the label, bar, count or
    // drop text shows the same text.
    const auto addGauge = [&](const BufferGauge& gauge) {
        x += kPartSpacing;
        addText(gauge.label, toneColor(Tone::secondary), false, gauge.help);
        x += kInnerSpacing;
        pieces.push_back({Piece::Kind::bar,
                          QRectF(x, (rowHeight - kBarHeight) / 2, kBarWidth, kBarHeight),
                          toneColor(gauge.fillTone),
                          {},
                          false,
                          gauge.fill,
                          gauge.help});
        x += kBarWidth + kInnerSpacing;
        addText(gauge.countText, toneColor(Tone::secondary), true, gauge.help);
        if (!gauge.droppedText.isEmpty()) {
            x += kInnerSpacing;
            addText(gauge.droppedText, toneColor(Tone::red), false, gauge.help);
        }
    };
    if (model_.gauges.ram) addGauge(*model_.gauges.ram);
    if (model_.gauges.device) addGauge(*model_.gauges.device);
    if (model_.gauges.droppedWarning) {
        x += kPartSpacing;
        addText(model_.gauges.droppedWarning->text, toneColor(Tone::red), false, model_.gauges.droppedWarning->help);
    }
    return pieces;
}

// Takes the furthest right and bottom edges, so no gap is counted after the last piece.
QSize PlaybackMetricsView::sizeHint() const {
    const std::vector<Piece> pieces = layoutPieces();
    double width = 0;
    double height = 0;
    for (const Piece& piece : pieces) {
        width = std::max(width, piece.box.right());
        height = std::max(height, piece.box.bottom());
    }
    return {int(std::ceil(width)), int(std::ceil(height))};
}

// Works in widget coordinates. paintEvent shifts the row vertically but not horizontally, so the x
// positions match as they are. A point in a gap between pieces finds nothing and gives an empty
// string.
QString PlaybackMetricsView::helpAt(const QPoint& point) const {
    for (const Piece& piece : layoutPieces()) {
        // The vertical extent is the whole row, so a point beside a thin bar still finds it.
        const QRectF column(piece.box.left(), 0, piece.box.width(), height());
        if (column.contains(point)) return piece.help;
    }
    return {};
}

bool PlaybackMetricsView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        showHelp(this, help, helpAt(help->pos()));
        // The tooltip event ends here, even when helpAt found no text.
        return true;
    }
    return QWidget::event(event);
}

void PlaybackMetricsView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Centres the row when the widget is taller than its hint: height 20 with a hint of 14 shifts
    // it down by 3.
    const double offsetY = (height() - sizeHint().height()) / 2.0;
    painter.translate(0, offsetY);
    const QFont plain = columnFont(this, TextStyle::caption2);
    const QFont mono = columnFont(this, TextStyle::caption2, FontDesign::monospaced);
    for (const Piece& piece : layoutPieces()) {
        switch (piece.kind) {
        case Piece::Kind::dot: paintDot(painter, piece.box, piece.color); break;
        case Piece::Kind::text:
            paintText(painter, piece.box, piece.monospaced ? mono : plain, piece.color, piece.text);
            break;
        case Piece::Kind::bar:
            // The faint track is drawn at full width first and the filled part over it, so an
            // empty gauge is still visible.
            paintRoundedFill(painter, piece.box, kBarRadius, toneColor(Tone::secondary, 0.25));
            if (piece.fill > 0) {
                QRectF filled = piece.box;
                // A fill of 0.25 covers 20 of the bar's 80 units.
                filled.setWidth(piece.box.width() * piece.fill);
                paintRoundedFill(painter, filled, kBarRadius, piece.color);
            }
            break;
        }
    }
}

}  // namespace orvelo
