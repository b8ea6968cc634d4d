/*
 * Shows a capsule with a coloured dot and a text while it has a model, and hides itself without
 * one. setModel drives visibility, size and repainting together; sizeHint and paintEvent share the
 * same insets, so the text fits the width asked for.
 */
#include "mainwindow/column/SyncStatusPillView.h"

#include "mainwindow/column/ColumnPainting.h"
#include "mainwindow/column/ColumnTone.h"

#include <QPainter>

#include <cmath>

namespace orvelo {
namespace {

constexpr double kDotSide = 6;
constexpr double kInsetX = 8;
constexpr double kGap = 5;

}  // namespace

SyncStatusPillView::SyncStatusPillView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    followInterfaceScale(this);
    // The pill starts hidden here because setModel returns early when the first model is also
    // empty.
    setVisible(false);
}

void SyncStatusPillView::setModel(std::optional<SyncStatusPillModel> model) {
    if (model_ == model) return;
    model_ = std::move(model);
    setVisible(model_.has_value());
    updateGeometry();
    update();
}

QSize SyncStatusPillView::sizeHint() const {
    if (!model_) return {0, 0};
    const QFont font = columnFont(this, TextStyle::caption2);
    // Insets, dot and gap take 16 + 6 + 5 = 27, so a text 50 wide gives 77.
    const double width = 2 * kInsetX + kDotSide + kGap + textWidth(font, model_->text);
    return {int(std::ceil(width)), int(std::ceil(lineHeight(font) + 4))};
}

void SyncStatusPillView::paintEvent(QPaintEvent*) {
    if (!model_) return;
    QPainter painter(this);
    const QRectF bounds = QRectF(rect());
    // A radius of half the height makes the ends fully round at any scale.
    paintRoundedFill(painter, bounds, bounds.height() / 2, toneColor(Tone::secondary, 0.15));
    const Tone tone = model_->connected ? Tone::green : Tone::orange;
    paintDot(painter, QRectF(kInsetX, (height() - kDotSide) / 2, kDotSide, kDotSide), toneColor(tone));
    const double textLeft = kInsetX + kDotSide + kGap;
    paintText(painter, QRectF(textLeft, 0, width() - textLeft, height()), columnFont(this, TextStyle::caption2),
              toneColor(Tone::primary), model_->text);
}

}  // namespace orvelo
