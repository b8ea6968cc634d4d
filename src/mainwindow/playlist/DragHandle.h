#pragma once

// The grip at the left of folder and clip rows: three bars that darken under the pointer
// (with the open-hand cursor), and the row's handle drag, reported once the pointer moved
// at least 4 points, in the coordinates of the widget the handle is told to report in.

#include "mainwindow/playlist/RowInputs.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace orvelo {

class DragHandle final : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMinimumDragDistance = 4.0;

    explicit DragHandle(QWidget* parent = nullptr);

    bool isHovering() const { return isHovering_; }
    // The widget whose coordinates the drag values are given in.
    void setCoordinateSpace(QWidget* space) { coordinateSpace_ = space; }
    std::function<void(const RowDragValue&)> onDragChanged;
    std::function<void(const RowDragValue&)> onDragEnded;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setHovering(bool hovering);
    QPointF inSpace(const QPointF& local) const;

    bool isHovering_ = false;
    QPointer<QWidget> coordinateSpace_;
    std::optional<QPointF> pressedAt_;  // in the coordinate space
    bool dragging_ = false;
};

}  // namespace orvelo
