#pragma once

// The seek bar's track: the playhead, the IN/OUT region with its triangles and the bookmark
// marks, and a press or drag anywhere on it turned into whole frames. It knows nothing of the
// engine: it writes the picked frame back (frameEdited, the two-way binding of the playhead)
// and reports each press through three callbacks; its owner decides what to seek and when.
// A press that has not moved 3 points sideways is a tap: began, then ended, no change.

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "mainwindow/transport/ScrubGeometry.h"

namespace orvelo {

class ScrubBar : public QWidget {
    Q_OBJECT
public:
    static constexpr double kTrackHeight = 4;
    static constexpr double kThumbSize = 14;
    static constexpr int kHitHeight = 22;
    static constexpr double kTapSlopPx = 3;

    explicit ScrubBar(QWidget* parent = nullptr);

    double frame() const { return frame_; }
    void setFrame(double frame);
    // maxFrame, IN, OUT and the bookmark frames, drawn in list order.
    void setMarks(double maxFrame, std::optional<double> inFrame, std::optional<double> outFrame,
                  std::vector<double> bookmarkFrames);
    // While the clip rolls the overlay draws the fill and the thumb instead.
    void setHidePlayhead(bool hide);
    bool hidePlayhead() const { return hidePlayhead_; }

    // Called once at the first pointer event of a press.
    std::function<void()> onScrubBegan;
    // Called for every movement once the press counts as a drag.
    std::function<void(double)> onScrubChanged;
    // Called once when the press ends.
    std::function<void(double)> onScrubEnded;

    ScrubGeometry scrubGeometry() const;
    bool isPressed() const { return scrubbing_; }

    QSize sizeHint() const override;

signals:
    // The picked frame, written on every pointer event before a callback runs.
    void frameEdited(double frame);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double pick(double pointerX);
    void paintRegion(QPainter& painter, const ScrubGeometry& geometry, double centreY) const;

    double frame_ = 0;
    double maxFrame_ = 0;
    std::optional<double> inFrame_;
    std::optional<double> outFrame_;
    std::vector<double> bookmarkFrames_;
    bool hidePlayhead_ = false;
    bool scrubbing_ = false;
    std::optional<double> dragStartX_;
    bool dragMoved_ = false;
};

// The IN/OUT marker (8 × 6) and the bookmark mark (6 × 6): a triangle whose tip points down,
// with its top-left corner at the origin.
void paintTipDownTriangle(QPainter& painter, QPointF topLeft, double width, const QColor& colour);
// The blue progress capsule and the white, blue-ringed thumb with its shadow; shared with the
// playhead overlay so both draw the playhead alike.
void paintPlayheadFill(QPainter& painter, const QRectF& fill);
void paintPlayheadThumb(QPainter& painter, QPointF centre);

}  // namespace orvelo
