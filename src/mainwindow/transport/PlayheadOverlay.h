#pragma once

// The moving playhead laid over the seek bar while the clip rolls: the progress fill and the
// thumb, placed on every screen refresh at the frame the engine last emitted (read from the
// engine's atomic frame counter, not from the player's published state). A GUI-thread timer
// at the screen's refresh rate drives it, so nothing of the view is touched from another
// thread. It runs only while active, draws nothing while inactive or smaller than 9 × 5, and
// takes no pointer events: the scrub bar under it keeps all interaction.

#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

#include "mainwindow/transport/ScrubGeometry.h"

namespace orvelo {

class PlayheadOverlay : public QWidget {
    Q_OBJECT
public:
    // The engine's current frame; read once per refresh.
    using FrameSource = std::function<std::int64_t()>;

    explicit PlayheadOverlay(FrameSource frameSource, QWidget* parent = nullptr);

    void setMarks(double maxFrame, std::optional<double> inFrame, std::optional<double> outFrame);
    // Starts the refresh tick, or stops it and hides the fill and the thumb at once.
    void setActive(bool active);
    bool isActive() const { return active_; }
    bool isTicking() const { return timer_.isActive(); }
    // The fill and the thumb are on show.
    bool isShowing() const { return placement_.has_value(); }

    // One refresh: reads the engine's frame and moves the fill and the thumb to it.
    void tick();

    // Where the last refresh put the fill and the thumb's centre, in widget coordinates.
    struct Placement {
        QRectF fill;
        QPointF thumbCentre;
        friend bool operator==(const Placement&, const Placement&) = default;
    };
    const std::optional<Placement>& placement() const { return placement_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // A new width moves the fill and the thumb at once, not only on the next refresh.
    void resizeEvent(QResizeEvent* event) override;

private:
    int refreshIntervalMs() const;

    FrameSource frameSource_;
    ScrubGeometry marks_;
    bool active_ = false;
    QTimer timer_;
    std::optional<Placement> placement_;
};

}  // namespace orvelo
