#pragma once

// Draws the cells of the transcode clip table: the tick box, one- and two-line texts in the
// table's text styles at the window's interface scale, and the playback column's progress
// bar, rating badge or status text. Row backgrounds and the dividers between rows too.

#include <QStyledItemDelegate>

namespace orvelo {

class TranscodeClipDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Space between columns, split over both sides of each cell, and the row's side insets.
    static constexpr int kColumnSpacing = 8;
    static constexpr int kRowInset = 12;
    static constexpr int kRowVerticalInset = 5;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The height of a row at an interface scale: the clip cell's two lines and the insets.
    static int rowHeight(double scale);
    // The tick column's width: the inset before the box, the box and half a spacing.
    static int tickColumnWidth(const QWidget* widget);
    // The width of a text cell's content at an interface scale: the wider of its lines.
    static int textWidth(const QModelIndex& index, double scale);
};

}  // namespace orvelo
