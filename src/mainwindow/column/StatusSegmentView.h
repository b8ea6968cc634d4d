#pragma once

// One painted group of the device status bar: an optional divider, then symbols and texts
// side by side, each with its own colour and help. The device indicator, the genlock group
// and the fixed-output notice are each one of these.

#include "ui/InterfaceScaling.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

namespace orvelo {

struct StatusRun {
    // A symbol's name when `isSymbol`, else the text.
    QString text;
    QColor color;
    TextStyle style = TextStyle::caption;
    bool isSymbol = false;
    // Shown while the pointer is over this run; the segment's help otherwise.
    QString help;
    friend bool operator==(const StatusRun&, const StatusRun&) = default;
};

struct StatusSegment {
    bool leadingDivider = false;
    double spacing = 4;
    std::vector<StatusRun> runs;
    QString help;
    friend bool operator==(const StatusSegment&, const StatusSegment&) = default;
};

class StatusSegmentView final : public QWidget {
    Q_OBJECT
public:
    explicit StatusSegmentView(QWidget* parent = nullptr);

    // Repaints only when the segment differs from the one shown.
    void setSegment(StatusSegment segment);
    const StatusSegment& segment() const { return segment_; }
    // A clickable segment shows the pointing hand and reports clicks.
    void setClickable(bool clickable);
    // The help shown at a point of the widget.
    QString helpAt(const QPoint& point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void clicked();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Placed {
        QRectF box;
        const StatusRun* run;
    };
    std::vector<Placed> placeRuns() const;
    double runWidth(const StatusRun& run) const;

    StatusSegment segment_;
    bool clickable_ = false;
};

}  // namespace orvelo
