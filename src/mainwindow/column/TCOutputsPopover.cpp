/*
 * Builds the popup's widgets once and afterwards only refills, places and paints them. setRows
 * gives the rows their models, and showBelow scales, sizes and positions the window before showing
 * it. Hiding leads to hideEvent, the one place that emits dismissed, so after a row click
 * dismissed arrives before rowClicked.
 */
#include "mainwindow/column/TCOutputsPopover.h"

#include "mainwindow/column/ColumnPainting.h"
#include "mainwindow/column/TCOutputRow.h"
#include "ui/InterfaceScaling.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace orvelo {
namespace {

constexpr int kPopoverPadding = 12;
constexpr int kPopoverSpacing = 8;
constexpr int kPopoverMinimumWidth = 320;
constexpr int kAnchorGap = 4;
// The dark popover material: a little lighter than the surface it opens over.
const QColor kPopoverBackground(44, 44, 46);

QLabel* popoverCaption(const QString& text, TextStyle style, std::optional<QFont::Weight> weight, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    scaledFont(label, style, std::nullopt, weight);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, toneColor(Tone::secondary));
    label->setPalette(palette);
    return label;
}

}  // namespace

TCOutputsPopover::TCOutputsPopover(QWidget* parent) : QWidget(parent, Qt::Popup) {
    setFocusPolicy(Qt::NoFocus);
    setMinimumWidth(kPopoverMinimumWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPopoverPadding, kPopoverPadding, kPopoverPadding, kPopoverPadding);
    layout->setSpacing(kPopoverSpacing);
    layout->addWidget(popoverCaption(QString::fromUtf16(kTCOutputsTitle), TextStyle::caption, QFont::DemiBold, this));
    for (TCOutputRow*& row : rows_) {
        row = new TCOutputRow(this);
        // The capture copies the pointer out of the array slot, so each handler keeps its own row
        // after the loop ends.
        connect(row, &TCOutputRow::clicked, this, [this, row] {
            // Copied before hide(), which emits dismissed synchronously: a handler that refills
            // the rows there cannot change what rowClicked reports.
            const TCOutputRowModel model = row->model();
            hide();
            emit rowClicked(model);
        });
        layout->addWidget(row);
    }
    auto* divider = new QWidget(this);
    divider->setFixedHeight(1);
    // A plain child widget paints no background by itself; without this the Window colour set
    // below would not show.
    divider->setAutoFillBackground(true);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::Window, toneColor(Tone::secondary, 0.35));
    divider->setPalette(dividerPalette);
    layout->addWidget(divider);
    auto* legend = new QHBoxLayout;
    legend->addWidget(popoverCaption(QString::fromUtf16(kTCOutputsLegend), TextStyle::caption2, std::nullopt, this));
    legend->addStretch(1);
    legend->addWidget(popoverCaption(QString::fromUtf16(kTCOutputsClickHint), TextStyle::caption2, std::nullopt, this));
    layout->addLayout(legend);
}

void TCOutputsPopover::setRows(const TCOutputRowModels& rows) {
    for (std::size_t index = 0; index < rows.size(); ++index) rows_[index]->setModel(rows[index]);
}

void TCOutputsPopover::showBelow(const QWidget* anchor) {
    // The popover takes the anchor's interface scale, being a window of its own.
    appFontScale(this, uiFontScaleValue(anchor) == 1.0 ? UIFontScale::x1 : UIFontScale::x1_25);
    // Runs after the scale is applied, so the size comes from the scaled contents.
    adjustSize();
    // A popup is placed in screen coordinates, hence the mapping. An anchor 24 high gives the
    // local point (0, 28).
    move(anchor->mapToGlobal(QPoint(0, anchor->height() + kAnchorGap)));
    show();
}

void TCOutputsPopover::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kPopoverBackground);
    painter.setPen(toneColor(Tone::secondary, 0.3));
    // The half-pixel inset centres the line on the outermost pixels: at width 320 the edges lie at
    // x 0.5 and 319.5.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void TCOutputsPopover::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    emit dismissed();
}

}  // namespace orvelo
