/*
 * Paints one route as a single clickable line: dot, label, tag and chevron. The fixed parts are
 * laid out from both edges inwards, and the label gets the space between them, shortened if need
 * be. Tones, tag and strike-through come from tcOutputRowLook, computed from the model at each
 * paint, so setModel has only the model to store. sizeHint repeats the same sums with a sample
 * tag, and the two must stay in step.
 */
#include "mainwindow/column/TCOutputRow.h"

#include "mainwindow/column/ColumnPainting.h"
#include "ui/symbols/SymbolPainter.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace orvelo {
namespace {

constexpr double kRowDot = 7;
constexpr double kRowItemSpacing = 8;
constexpr double kMinimumGap = 4;
constexpr double kRowPadX = 6;
constexpr double kRowPadY = 4;
constexpr double kChipPadX = 5;
constexpr double kChipPadY = 1;
constexpr double kRowChevronPoints = 9;

}  // namespace

TCOutputRow::TCOutputRow(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QString::fromUtf16(kTCOutputRowHelp));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    followInterfaceScale(this);
}

void TCOutputRow::setModel(TCOutputRowModel model) {
    if (model_ == model) return;
    model_ = std::move(model);
    // The label is painted by hand, so assistive tools can learn it only through the accessible
    // name.
    setAccessibleName(model_.label);
    updateGeometry();
    update();
}

QSize TCOutputRow::sizeHint() const {
    const QFont label = columnFont(this, TextStyle::caption);
    const QFont tag = columnFont(this, TextStyle::caption2, FontDesign::monospaced, QFont::DemiBold);
    const double chevron = scaledPoints(this, kRowChevronPoints);
    // The tag is measured as "n/a" on a chip, whatever the row shows, so the hint does not change
    // with the tag. With a label of 50, a tag of 20 and a chevron of 9 the width is 136.
    // paintEvent then starts the label at 21 and ends its space at 71, which leaves exactly 50.
    const double width = 2 * kRowPadX + kRowDot + kRowItemSpacing + textWidth(label, model_.label) + kRowItemSpacing +
                         kMinimumGap + textWidth(tag, QStringLiteral("n/a")) + 2 * kChipPadX + kRowItemSpacing +
                         chevron;
    const double height = 2 * kRowPadY + std::max(lineHeight(label), lineHeight(tag) + 2 * kChipPadY);
    return {int(std::ceil(width)), int(std::ceil(height))};
}

void TCOutputRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    // The hover fill is painted first so that it lies behind the rest.
    if (isHovered_) paintRoundedFill(painter, bounds, 4, toneColor(Tone::gray, 0.18));
    const TCOutputRowLook look = tcOutputRowLook(model_);
    const double middle = bounds.height() / 2;

    double x = kRowPadX;
    paintDot(painter, QRectF(x, middle - kRowDot / 2, kRowDot, kRowDot), toneColor(look.dotTone, look.dotOpacity));
    x += kRowDot + kRowItemSpacing;

    // Right side first: chevron, then the tag, so that the label gets what is left.
    const double chevron = scaledPoints(this, kRowChevronPoints);
    double right = bounds.width() - kRowPadX;
    paintSymbol(painter, QStringLiteral("chevron.right"),
                QRectF(right - chevron, middle - chevron / 2, chevron, chevron), toneColor(Tone::secondary, 0.6));
    right -= chevron + kRowItemSpacing;

    // The font is chosen before the tag is measured, since chip and plain tags differ in design
    // and weight.
    const QFont tagFont = look.tagOnChip
                              ? columnFont(this, TextStyle::caption2, FontDesign::monospaced, QFont::DemiBold)
                              : columnFont(this, TextStyle::caption2);
    const double tagWidth = std::ceil(textWidth(tagFont, look.tag));
    const double tagHeight = lineHeight(tagFont);
    if (look.tagOnChip) {
        // The chip grows outwards from the text by its padding on each side, with its right edge
        // at the current limit.
        const QRectF chip(right - tagWidth - 2 * kChipPadX, middle - tagHeight / 2 - kChipPadY,
                          tagWidth + 2 * kChipPadX, tagHeight + 2 * kChipPadY);
        paintRoundedFill(painter, chip, 3, toneColor(look.tagTone, 0.15));
        paintText(painter, chip.adjusted(kChipPadX, 0, 0, 0), tagFont, toneColor(look.tagTone), look.tag);
        right = chip.left();
    } else {
        paintText(painter, QRectF(right - tagWidth, 0, tagWidth, bounds.height()), tagFont, toneColor(look.tagTone),
                  look.tag);
        right -= tagWidth;
    }
    // sizeHint counts the same 4 + 8 between label and tag; changing one alone would cut the label
    // short or leave a hole.
    right -= kMinimumGap + kRowItemSpacing;

    const QFont labelFont = columnFont(this, TextStyle::caption);
    // In a very narrow row the tag can reach past the label's start, and the limit of 0 keeps the
    // space from going negative.
    const double labelSpace = std::max(0.0, right - x);
    // Eliding in the middle keeps both the start and the end of a long label readable.
    const QString label = QFontMetricsF(labelFont).elidedText(model_.label, Qt::ElideMiddle, labelSpace);
    const QRectF labelBox(x, 0, labelSpace, bounds.height());
    paintText(painter, labelBox, labelFont, toneColor(look.labelTone), label);
    if (look.struckThrough) {
        // The line is measured on the shortened label, so it ends with the visible text and not at
        // the edge of the free space.
        const double width = std::min(labelSpace, textWidth(labelFont, label));
        painter.setPen(QPen(toneColor(Tone::secondary, 0.5), 1));
        painter.drawLine(QPointF(x, middle), QPointF(x + width, middle));
    }
}

void TCOutputRow::enterEvent(QEnterEvent* event) {
    // The flag only changes the painting, so each change needs an update to show.
    isHovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TCOutputRow::leaveEvent(QEvent* event) {
    isHovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

}  // namespace orvelo
