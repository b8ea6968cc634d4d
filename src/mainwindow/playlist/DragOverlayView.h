#pragma once

// The two drag overlays over the list's rows: the insertion line where a drop would land,
// and a ghost of the grabbed row centred on the cursor (with "+N more" for a body drag of
// several rows). Covers the list's canvas, takes no mouse hits, and repaints when the drag
// state changes.

#include <QWidget>

namespace orvelo {

class PlaylistDragController;
class PlaylistManager;
class PlaylistViewState;

class DragOverlayView final : public QWidget {
    Q_OBJECT
public:
    DragOverlayView(const PlaylistViewState& state, const PlaylistManager& playlist, const PlaylistDragController& drag,
                    QWidget* canvas);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void paintInsertionLine(QPainter& painter) const;
    void paintGhost(QPainter& painter) const;

    const PlaylistViewState& state_;
    const PlaylistManager& playlist_;
    const PlaylistDragController& drag_;
};

}  // namespace orvelo
