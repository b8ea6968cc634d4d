#pragma once

// The transcode window's clip table: a heading row with the select-all checkbox and one row
// per listed clip. A click anywhere on a row ticks or unticks it, except while a run is in
// progress; the heading's checkbox works at any time. The clip column takes the width left;
// a centred column widens to its widest text at the interface scale, never below its set width.

#include <QHeaderView>
#include <QTableView>

class QCheckBox;

namespace orvelo {

class TranscodeClipTableModel;

// The heading row: the column titles in small semibold secondary text and the checkbox that
// ticks or unticks every row.
class TranscodeClipTableHeader final : public QHeaderView {
    Q_OBJECT
public:
    static constexpr int kVerticalInset = 6;

    TranscodeClipTableHeader(TranscodeClipTableModel& model, QWidget* parent = nullptr);
    QCheckBox* selectAllCheckBox() const { return selectAll_; }
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void placeCheckBox();

    TranscodeClipTableModel& model_;
    QCheckBox* selectAll_;
};

class TranscodeClipTable final : public QTableView {
    Q_OBJECT
public:
    TranscodeClipTable(TranscodeClipTableModel& model, QWidget* parent = nullptr);
    TranscodeClipTableHeader* header() const { return header_; }
    // The narrowest the table may be: every fixed column and the clip column's minimum.
    int minimumContentWidth() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    int sectionWidth(int column) const;
    void applyColumnWidths();
    void applyRowHeight();

    TranscodeClipTableModel& model_;
    TranscodeClipTableHeader* header_;
};

}  // namespace orvelo
