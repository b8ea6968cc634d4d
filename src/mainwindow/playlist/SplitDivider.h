#pragma once

// The vertical divider between the playlist column and the rest of the window: a 1-point
// line in a 9-point-wide grip that shows the left-right resize cursor and drags the
// column's width (SidebarDividerDrag) once the pointer moved one point.

#include <QWidget>

#include <functional>
#include <optional>

namespace orvelo {

class SidebarDividerDrag;

class SplitDivider final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHitWidth = 9;

    // totalWidth: the window's total width, read as the drag goes on.
    SplitDivider(SidebarDividerDrag& drag, std::function<double()> totalWidth, QWidget* parent = nullptr);

    QSize sizeHint() const override { return QSize(kHitWidth, 10); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    SidebarDividerDrag& drag_;
    std::function<double()> totalWidth_;
    std::optional<double> pressedAtX_;  // global
    bool dragging_ = false;
};

}  // namespace orvelo
