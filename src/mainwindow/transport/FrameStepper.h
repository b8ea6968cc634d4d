#pragma once

// The Left and Right arrow steps: the current clip moves by a number of frames and stays
// paused there, the shuttle stopped; a mirroring Backup is told to pause and where the
// playhead now stands. Main thread.

#include <QObject>

#include <cstdint>

#include "mainwindow/transport/TransportContext.h"

namespace orvelo {

class PlayPauseController;
class ShuttleController;

class FrameStepper : public QObject {
    Q_OBJECT
public:
    FrameStepper(TransportContext context, ShuttleController& shuttle, PlayPauseController& playPause,
                 QObject* parent = nullptr);

    // Frames in one second of the current clip (30 without one), rounded, at least 1.
    std::int64_t secondInFrames() const;
    // Moves the playhead by a signed number of frames within the clip, paused. The review
    // mode, the pause and both relays happen even when the playhead cannot move.
    void stepFrame(std::int64_t frames);

private:
    TransportContext context_;
    ShuttleController& shuttle_;
    PlayPauseController& playPause_;
};

}  // namespace orvelo
