/*
 * Builds the clip table's view and its heading row with a select-all box. Both hold a reference to
 * the same model, which must outlive them: ticks go to the model, and its signals bring back the
 * box's state and the column widths. Sizes come from the delegate's measurements, so headings,
 * cells and boxes line up. Widths are worked out again when the model's data or the font changes,
 * and row height when the font does.
 */
#include "tools/transcode/TranscodeClipTable.h"

#include "tools/transcode/TranscodeClipDelegate.h"
#include "tools/transcode/TranscodeClipTableModel.h"
#include "ui/InterfaceScaling.h"
#include "ui/Tone.h"

#include <QCheckBox>
#include <QEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace orvelo {
namespace {

using Model = TranscodeClipTableModel;
using Delegate = TranscodeClipDelegate;

// Asks the model's heading alignment, so the model alone decides which columns are widened to fit
// their texts.
bool isCentred(const Model& model, int column) {
    return model.headerData(column, Qt::Horizontal, Qt::TextAlignmentRole)
        .value<Qt::Alignment>()
        .testFlag(Qt::AlignHCenter);
}

}  // namespace

TranscodeClipTableHeader::TranscodeClipTableHeader(TranscodeClipTableModel& model, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), model_(model), selectAll_(new QCheckBox(this)) {
    scaledFont(this, TextStyle::caption2, std::nullopt, QFont::DemiBold);
    setSectionsClickable(false);
    setHighlightSections(false);
    selectAll_->setObjectName(QStringLiteral("selectAllCheckBox"));
    selectAll_->setToolTip(QStringLiteral("Select / deselect all"));
    selectAll_->setFocusPolicy(Qt::NoFocus);
    // `clicked` fires for the user's clicks and not for setChecked, so the update from
    // selectionChanged below does not come back as a new request.
    connect(selectAll_, &QCheckBox::clicked, &model_, &TranscodeClipTableModel::setAllSelected);
    connect(&model_, &TranscodeClipTableModel::selectionChanged, this,
            [this] { selectAll_->setChecked(model_.allSelected()); });
    // The box is a child widget and not part of a section, so it must be moved by hand when
    // sections change size.
    connect(this, &QHeaderView::sectionResized, this, &TranscodeClipTableHeader::placeCheckBox);
    // Shows the state the model already has; the signal reports only later changes.
    selectAll_->setChecked(model_.allSelected());
}

// Room for the taller of text and box, the inset above and below, and 1 pixel for the divider.
QSize TranscodeClipTableHeader::sizeHint() const {
    const int text = fontMetrics().height();
    const int box = selectAll_->sizeHint().height();
    return {QHeaderView::sizeHint().width(), std::max(text, box) + 2 * kVerticalInset + 1};
}

// Replaces the base drawing entirely, so background, divider and text are all done here.
void TranscodeClipTableHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    painter->save();
    painter->fillRect(rect, palette().color(QPalette::Window));
    // The divider under the heading row.
    painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), QColor(255, 255, 255, 38));
    // The same side margins as the delegate's cells, so a heading stands over its column's text.
    // The bottom pixel is left to the divider.
    QRect text = rect.adjusted(Delegate::kColumnSpacing / 2, 0, -Delegate::kColumnSpacing / 2, -1);
    // The last column swaps its half spacing for the row inset, as its cells do.
    if (logicalIndex == Model::playback) text.setRight(rect.right() - Delegate::kRowInset);
    painter->setFont(font());
    painter->setPen(toneColor(Tone::secondary));
    const auto alignment =
        model()->headerData(logicalIndex, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>();
    painter->drawText(text, int(alignment),
                      model()->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString());
    painter->restore();
}

void TranscodeClipTableHeader::resizeEvent(QResizeEvent* event) {
    QHeaderView::resizeEvent(event);
    placeCheckBox();
}

// A new font changes the height from sizeHint, so the layout has to ask again, and the box has to
// be centred anew.
void TranscodeClipTableHeader::changeEvent(QEvent* event) {
    QHeaderView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        placeCheckBox();
    }
}

// Uses the tick section's position in the viewport plus the row inset, as the row boxes do. The
// divider's pixel is left out of the centring: a height of 25 and a box of 16 give (24 - 16) / 2 =
// 4.
void TranscodeClipTableHeader::placeCheckBox() {
    const QSize box = selectAll_->sizeHint();
    selectAll_->setGeometry(sectionViewportPosition(Model::tick) + Delegate::kRowInset,
                            (height() - 1 - box.height()) / 2, box.width(), box.height());
}

TranscodeClipTable::TranscodeClipTable(TranscodeClipTableModel& model, QWidget* parent)
    : QTableView(parent), model_(model), header_(new TranscodeClipTableHeader(model, this)) {
    setHorizontalHeader(header_);
    // Must come before applyColumnWidths: the header has no sections to size until it has a model.
    setModel(&model_);
    setItemDelegate(new TranscodeClipDelegate(this));
    verticalHeader()->hide();
    // The delegate draws the dividers itself.
    setShowGrid(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(false);
    // A click anywhere in a row toggles it, since the tick box is only painted and takes no clicks
    // of its own.
    connect(this, &QTableView::clicked, &model_, [this](const QModelIndex& index) { model_.toggle(index.row()); });
    // The rows' texts decide the centred columns' widths.
    connect(&model_, &QAbstractItemModel::modelReset, this, &TranscodeClipTable::applyColumnWidths);
    // A changed text can be wider or narrower than before, so changed data counts as much as a
    // reset.
    connect(&model_, &QAbstractItemModel::dataChanged, this, &TranscodeClipTable::applyColumnWidths);
    applyColumnWidths();
    applyRowHeight();
}

// The clip column has no fixed width and counts with its least one, colName plus spacing. The
// scroll bar's width is included even while it is hidden, so that its appearance does not push
// columns out of view.
int TranscodeClipTable::minimumContentWidth() const {
    int width = Model::colName + Delegate::kColumnSpacing;
    for (int column = 0; column < Model::columnCount_; ++column)
        if (column != Model::clip) width += sectionWidth(column);
    return width + verticalScrollBar()->sizeHint().width();
}

void TranscodeClipTable::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The delegate measures with the interface scale, so both row height and column widths are
        // out of date after a font change.
        applyRowHeight();
        applyColumnWidths();
        updateGeometries();
    }
}

// A column's width: its content and half the spacing on each side; the last also the row's inset.
int TranscodeClipTable::sectionWidth(int column) const {
    if (column == Model::tick) return Delegate::tickColumnWidth(this);
    int content = Model::contentWidth(Model::Column(column));
    // Short texts that must show whole, such as "2 ch · 48 kHz", outgrow their set width at the
    // larger text size.
    if (isCentred(model_, column)) {
        // Takes the widest text of all rows but never less than the set width: a set width of 70
        // and a text of 83 give 83, and 91 with the spacing.
        const double scale = uiFontScaleValue(this);
        for (int row = 0; row < model_.rowCount(); ++row)
            content = std::max(content, Delegate::textWidth(model_.index(row, column), scale));
    }
    const int width = content + Delegate::kColumnSpacing;
    // The last column keeps half a spacing on the left and has the row inset on the right: a
    // content of 100 gives 108 - 4 + 12 = 116, matching the delegate's content rectangle.
    return column == Model::playback ? width - Delegate::kColumnSpacing / 2 + Delegate::kRowInset : width;
}

// The clip column takes whatever width is left. The others are Fixed, which stops the user from
// dragging them but still lets resizeSection work.
void TranscodeClipTable::applyColumnWidths() {
    for (int column = 0; column < Model::columnCount_; ++column) {
        if (column == Model::clip) {
            header_->setSectionResizeMode(column, QHeaderView::Stretch);
        } else {
            header_->setSectionResizeMode(column, QHeaderView::Fixed);
            header_->resizeSection(column, sectionWidth(column));
        }
    }
    // The horizontal scroll bar is off, so the minimum width must follow the columns, or some
    // could end up out of reach.
    setMinimumWidth(minimumContentWidth());
}

// One height for every row, taken from the scale and not from each row's content.
void TranscodeClipTable::applyRowHeight() {
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(Delegate::rowHeight(uiFontScaleValue(this)));
}

}  // namespace orvelo
