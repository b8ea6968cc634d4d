#pragma once

// One row of the playlist column: a folder, a clip (file, still, audio file, web page) or
// audio attached to the still above. It draws its layout (RowLayout), hosts its drag
// handle and, while renaming, its name field, and acts only through its callbacks: it
// never edits the playlist. It takes no keyboard focus, so the window's key router keeps
// Space, the arrows and Return; only the rename field takes the keyboard while it shows.

#include "mainwindow/playlist/RowClickRule.h"
#include "mainwindow/playlist/RowInputs.h"
#include "mainwindow/playlist/RowLayout.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QLineEdit;

namespace orvelo {

class DragHandle;

class PlaylistItemView final : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMinimumBodyDragDistance = 6.0;

    // scale: the interface scale; coordinateSpace: the widget drags are reported in.
    PlaylistItemView(RowInputs inputs, RowCallbacks callbacks, double scale, QWidget* coordinateSpace,
                     QWidget* parent = nullptr);

    // Takes the row as the list rebuilt it. The callbacks are always taken; the row is
    // repainted only when the inputs differ. Answers whether it repainted.
    bool setRow(RowInputs inputs, RowCallbacks callbacks);
    const RowInputs& inputs() const { return inputs_; }
    RowVariant variant() const { return rowVariant(inputs_.item); }
    const RowLayout& rowLayout() const { return layout_; }
    bool isRowHovered() const { return isRowHovered_; }

    // The button of an action, in row coordinates; empty when the row has none.
    QRectF actionRect(RowAction action) const;
    // The help of whatever lies under a point of the row; empty when none.
    QString toolTipAt(const QPointF& point) const;
    DragHandle* dragHandle() const { return handle_; }
    QLineEdit* renameField() const { return renameField_; }

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void relayout();
    void syncChildren();
    void showRenameField();
    void runAction(RowAction action);
    void click(Qt::KeyboardModifiers modifiers);
    RowAction actionAt(const QPointF& point) const;
    QPointF inSpace(const QPointF& local) const;

    RowInputs inputs_;
    RowCallbacks callbacks_;
    double scale_;
    QPointer<QWidget> coordinateSpace_;
    RowLayout layout_;
    DragHandle* handle_ = nullptr;
    QLineEdit* renameField_ = nullptr;

    // Local state that survives rebuilds of the same row.
    bool isRowHovered_ = false;
    RowClickRule clickRule_;

    // The press in progress.
    struct Press {
        QPointF localAt;
        QPointF spaceAt;
        RowAction action = RowAction::none;
        bool onBody = false;
        bool bodyDragging = false;
    };
    std::optional<Press> press_;
};

}  // namespace orvelo
