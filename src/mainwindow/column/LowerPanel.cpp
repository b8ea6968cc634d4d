/*
 * Lays out a fixed-height panel with empty places that the setters fill later through fill(). The
 * constructor builds the rows and puts a stretch at the end of each, so views inserted by index
 * land before it. Two inputs drive the geometry: a change of the interface scale sets the panel's
 * height, and a resize divides its width between the bookmark and audio areas.
 */
#include "mainwindow/column/LowerPanel.h"

#include "mainwindow/column/ColumnPainting.h"
#include "mainwindow/column/PreviewColumnLayout.h"
#include "settings/AppSettings.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orvelo {
namespace {

constexpr int kTopRowSpacing = 16;

}  // namespace

LowerPanel::LowerPanel(AppSettings& settings, QWidget* parent)
    : QWidget(parent), settings_(settings), topRow_(new QHBoxLayout), bookmarksArea_(new QWidget(this)),
      audioArea_(new QWidget(this)), bookmarksLayout_(new QVBoxLayout(bookmarksArea_)),
      audioLayout_(new QVBoxLayout(audioArea_)) {
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kColumnMargin, kColumnMargin, kColumnMargin, kColumnMargin);
    layout->setSpacing(kLowerPanelSpacing);

    topRow_->setSpacing(kTopRowSpacing);
    // The stretch exists before any view does, so the setters must insert by index; a view
    // appended with addWidget would end up behind it.
    topRow_->addStretch(1);
    layout->addLayout(topRow_);

    auto* separator = new QWidget(this);
    separator->setFixedHeight(1);
    separator->setAutoFillBackground(true);
    QPalette separatorPalette = separator->palette();
    separatorPalette.setColor(QPalette::Window, QColor(255, 255, 255, 25));
    separator->setPalette(separatorPalette);
    layout->addWidget(separator);

    const LowerPanelSplit split;
    auto* bottomRow = new QHBoxLayout;
    bottomRow->setSpacing(int(split.spacing));
    for (QVBoxLayout* area : {bookmarksLayout_, audioLayout_}) {
        area->setContentsMargins(0, 0, 0, 0);
        area->setSpacing(kLowerPanelSpacing);
        area->addStretch(1);
    }
    // The areas are aligned to the top and so are not stretched to the row's height; placeSplit
    // caps them instead.
    bottomRow->addWidget(bookmarksArea_, 0, Qt::AlignTop);
    bottomRow->addWidget(audioArea_, 0, Qt::AlignTop);
    bottomRow->addStretch(1);
    layout->addLayout(bottomRow, 1);

    connect(&settings_.uiFontScale, &SettingBase::changed, this, &LowerPanel::applyScale);
    applyScale();
}

// Replaces the view in a slot and deletes the earlier one, so callers must not keep a pointer to a
// replaced view. Passing nullptr just empties the slot. The early return matters for the same view
// given twice: without it the view would be deleted and then inserted.
void LowerPanel::fill(QWidget*& slot, QBoxLayout* layout, int index, QWidget* view) {
    if (slot == view) return;
    delete slot;
    slot = view;
    if (view == nullptr) return;
    view->setParent(this);
    layout->insertWidget(index, view);
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    view->show();
}

// Index 0 holds whichever row is set first: if the transition row is already there, inserting the
// jumps row pushes it to index 1. The meters and the volume row work the same way.
void LowerPanel::setJumpsRow(QWidget* view) { fill(jumps_, topRow_, 0, view); }

// The transition row follows the jumps row, which keeps its ideal width.
void LowerPanel::setTransitionRow(QWidget* view) { fill(transition_, topRow_, jumps_ ? 1 : 0, view); }

void LowerPanel::setBookmarksSection(QWidget* view) { fill(bookmarks_, bookmarksLayout_, 0, view); }

void LowerPanel::setMetersView(QWidget* view) { fill(meters_, audioLayout_, 0, view); }

// The volume row sits under the meters.
void LowerPanel::setVolumeRow(QWidget* view) { fill(volume_, audioLayout_, meters_ ? 1 : 0, view); }

// Rounding up keeps a fractional height from cutting off the last pixel row.
void LowerPanel::applyScale() { setFixedHeight(int(std::ceil(lowerPanelHeight(settings_.uiFontScale.value())))); }

// Needs the panel's current size, so it runs from resizeEvent. Widths are rounded down so that the
// two areas never add up to more than the computed split, and a negative share becomes 0.
void LowerPanel::placeSplit() {
    const LowerPanelSplit split = lowerPanelSplit(width());
    const int rowHeight = height() - 2 * kColumnMargin;
    bookmarksArea_->setFixedWidth(std::max(0, int(std::floor(split.bookmarksWidth))));
    audioArea_->setFixedWidth(std::max(0, int(std::floor(split.audioWidth))));
    bookmarksArea_->setMaximumHeight(rowHeight);
    audioArea_->setMaximumHeight(rowHeight);
}

void LowerPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeSplit();
}

void LowerPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor surface = orveloSurface();
    surface.setAlphaF(0.5f);
    paintRoundedFill(painter, QRectF(rect()), kLowerPanelCornerRadius, surface);
}

}  // namespace orvelo
